// The statistics switch: the first item of its package, handed over in a buffer of exactly its
// size (an empty input stands for a package without items). The digit read is one of 0..3 and
// depends on the first byte alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/modes/ModeOfflineResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::unique_ptr<uint8_t[]> item(nSize ? new uint8_t[nSize] : nullptr);
  if (nSize) std::memcpy(item.get(), pData, nSize);
  const int32_t nDigit = COrv7ModeOfflineResult::ParseOptionDigit(item.get(), static_cast<uint32_t>(nSize));
  int32_t nExpected = 0;
  if (nSize && pData[0] >= '0' && pData[0] <= '2') nExpected = pData[0] - '0' + 1;
  if (nSize && pData[0] == 0x8F) nExpected = 1;
  if (nDigit != nExpected) std::abort();
  return 0;
}
