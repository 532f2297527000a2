// The statistics switch's reader, apart from the rest of the mode so the fuzz build can take it
// without the app library.
#include "app/modes/ModeOfflineResult.h"

#include "save/platform/StatsUploader.h"

int32_t COrv7ModeOfflineResult::ParseOptionDigit(const void* pData, uint32_t uSize) {
  if (!pData || uSize == 0) return 0;
  const char sz[2] = {*static_cast<const char*>(pData), 0};
  return COrv7StatsUploader::ParseOptionDigit(sz);
}
