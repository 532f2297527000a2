// The statistics switch's reader, apart from the rest of the mode so the fuzz build can take it
// without the app library.
#include "app/modes/ModeOfflineResult.h"

int32_t COrv7ModeOfflineResult::ParseOptionDigit(const void* pData, uint32_t uSize) {
  if (!pData || uSize == 0) return 0;
  switch (*static_cast<const char*>(pData)) {
    case '0': return 1;
    case '1': return 2;
    case '2': return 3;
    default: return 0;
  }
}
