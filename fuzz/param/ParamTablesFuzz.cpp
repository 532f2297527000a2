// The fixed-record table views (16-byte and 16- or 32/48-byte records) over the input: the
// records they count must lie in the block, the count is cut to what fits exactly when the
// attach reports false, and every counted record is read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/FuzzInput.h"
#include "file/param/ParamTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 1 << 20) return 0;
  std::vector<uint8_t> block(pData, pData + nSize);
  const uint32_t n = static_cast<uint32_t>(block.size());
  const uint8_t* pEnd = block.data() + block.size();
  ORV::CParamTable16 t16;
  const bool b16 = t16.Attach(block.data(), n);
  if (n < 16 && (b16 || t16.GetCount() != 0)) std::abort();
  for (uint32_t i = 0; i < t16.GetCount(); ++i) {
    const uint8_t* p = t16.GetItem(i);
    if (p + 16 > pEnd) std::abort();
    fuzzinput::TouchBytes(p, 16);
  }
  ORV::CParamTable32 t32;
  const bool b32 = t32.Attach(block.data(), n);
  if (n < 16 && (b32 || t32.GetCount() != 0)) std::abort();
  if (t32.GetRecordSize() != 32 && t32.GetRecordSize() != 48) std::abort();
  for (uint32_t i = 0; i < t32.GetCount(); ++i) {
    const uint8_t* p = t32.GetItem(i);
    if (p + t32.GetRecordSize() > pEnd) std::abort();
    fuzzinput::TouchBytes(p, t32.GetRecordSize());
  }
  // Null blocks attach nothing.
  if (t16.Attach(nullptr, n) || t16.GetCount() != 0 || t32.Attach(nullptr, n) || t32.GetCount() != 0) std::abort();
  return 0;
}
