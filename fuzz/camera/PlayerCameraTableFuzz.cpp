// The player-camera table registered from an item of any size and content: every record copied
// out (and the out-of-range indices that fall back to the first), every byte of each read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/camera/PlayerCameraParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 64 * 1024) return 0;
  const std::vector<uint8_t> item(pData, pData + nSize);  // exact size: reads past it are caught
  PlayerCameraTable::Register(item.empty() ? nullptr : item.data(), nSize);
  const int32_t nCount = PlayerCameraTable::GetCount();
  if (static_cast<size_t>(nCount) != nSize / PlayerCameraTable::kRecordSize) std::abort();
  uint32_t uSum = 0;
  for (int32_t n = -1; n <= nCount; ++n) {
    PlayerCameraParameters record;
    const bool bCopied = PlayerCameraTable::CopyRecord(n, &record);
    if (bCopied != (nCount > 0)) std::abort();
    if (!bCopied) continue;
    const int32_t nExpected = (n < 0 || n >= nCount) ? 0 : n;
    if (std::memcmp(&record, item.data() + static_cast<size_t>(nExpected) * PlayerCameraTable::kRecordSize,
                    sizeof(record)) != 0) {
      std::abort();
    }
    unsigned char bytes[sizeof(record)];
    std::memcpy(bytes, &record, sizeof(record));
    for (unsigned char b : bytes) uSum += b;
  }
  volatile uint32_t uSink = uSum;
  (void)uSink;
  PlayerCameraTable::Register(nullptr, 0);
  return 0;
}
