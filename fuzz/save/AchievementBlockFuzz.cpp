// Achievement block of older local files: a record followed by {L, stream}
// and the CRC. The first four input bytes are L as given (random lengths), the
// rest is the stream; half the inputs are deflated first so real streams (and
// bombs) reach the inflation and the entry walk.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/NameHash.h"
#include "save/SaveProperty.h"

namespace {
volatile uint32_t g_uSink = 0;
void Unlock(int32_t n) { g_uSink = g_uSink + static_cast<uint32_t>(n); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 5) return 0;
  COrv7SaveProperty::SetAchievementUnlockRoutine(Unlock);
  static COrv7SaveProperty* s_pRecord = new COrv7SaveProperty();
  std::vector<uint8_t> stream(pData + 5, pData + nSize);
  if (pData[4] & 1) {
    uLongf n = compressBound(stream.size());
    std::vector<uint8_t> z(n);
    if (compress(z.data(), &n, stream.data(), stream.size()) == Z_OK) {
      z.resize(n);
      stream.swap(z);
    }
  }
  uint32_t uL;
  std::memcpy(&uL, pData, 4);
  if (pData[4] & 2) uL = static_cast<uint32_t>(stream.size());
  std::vector<uint8_t> v(COrv7SaveProperty::kRecordSize - 4);
  uint32_t u = 0;
  s_pRecord->Reset();
  std::vector<uint8_t> full(COrv7SaveProperty::kRecordSize);
  s_pRecord->Write(full.data(), &u);
  std::memcpy(v.data(), full.data(), v.size());
  const size_t at = v.size();
  v.resize(at + 4 + stream.size() + 4);
  std::memcpy(v.data() + at, &uL, 4);
  if (!stream.empty()) std::memcpy(v.data() + at + 4, stream.data(), stream.size());
  const uint32_t uCrc = CalcCrc32Buffer(v.data(), static_cast<uint32_t>(v.size() - 4));
  std::memcpy(v.data() + v.size() - 4, &uCrc, 4);
  uint32_t uOffset = 0;
  if (s_pRecord->ReadRecord(v.data(), &uOffset, static_cast<uint32_t>(v.size()), COrv7SaveProperty::kVersion, 1))
    s_pRecord->ReadAchievementBlock(v.data(), &uOffset, static_cast<uint32_t>(v.size()));
  return 0;
}
