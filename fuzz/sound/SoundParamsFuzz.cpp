// The sound parameter block and a parameter tree's entry table from arbitrary bytes: every float
// field of the block, and the child lookup from every entry for the keys the table holds.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "sound/SoundParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  COrv7SoundParams* p = COrv7SoundParams::Create(pData, uSize);
  volatile float fSum = 0.0f;
  if (p) {
    for (size_t off = 0; off <= uSize + 4; ++off) fSum = fSum + p->GetFloat(off, 0.0f);
    delete p;
  }
  const SParamTree tree{pData, uSize};
  const int32_t nEntries = uSize >= 8 ? static_cast<int32_t>(std::min<size_t>((uSize - 8) / 8, 64)) : 0;
  for (int32_t i = -1; i <= nEntries; ++i) {
    for (int32_t k = 0; k < nEntries; ++k) {
      uint32_t uKey;
      std::memcpy(&uKey, pData + 8 + 8 * k, 4);
      const int32_t n = FindParamChild(&tree, i, uKey, 0);
      if (n != -1 && (n < 0 || static_cast<size_t>(n) >= (uSize - 8) / 8)) __builtin_trap();
      FindParamChild(&tree, i, uKey, k);
    }
  }
  return 0;
}
