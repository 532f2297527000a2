// Input: the block itself, copied into a buffer of exactly its size. The fix-up either refuses
// it untouched or fixes it once (a second fix-up changes nothing); then every selection the
// counts allow goes through the cursor, and each entry and field it hands out is read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/frontend/QxGroupedBlock.h"

namespace {

volatile uint8_t g_sink;

void Touch(const uint8_t* p, size_t n) {
  uint8_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= p[i];
  g_sink = x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<uint8_t> block(pData, pData + nSize);
  const std::vector<uint8_t> original(block);
  uint8_t* p = block.data();
  const bool bFixed = FixUpGroupedBlock(p, nSize);
  if (!bFixed) {
    if (block != original) std::abort();  // refused blocks stay untouched
    return 0;
  }
  const std::vector<uint8_t> once(block);
  if (!FixUpGroupedBlock(p, nSize) || block != once) std::abort();
  SetGroupedBlock(p, nSize);
  const uint32_t nGroups = nSize >= kGroupedBlockHeader ? static_cast<uint32_t>(p[4] | (p[5] << 8)) : 0;
  // Past the counts too, so the cursor's own checks are exercised.
  for (uint32_t g = 0; g <= nGroups && g < 64; ++g) {
    for (uint32_t e = 0; e < 64; ++e) {
      SelectGroup(g);
      SelectEntry(e);
      const uint8_t* pEntry = GetSelectedEntry();
      if (!pEntry) continue;
      if (pEntry < p || pEntry + kGroupedBlockEntry > p + nSize) std::abort();
      Touch(pEntry, kGroupedBlockEntry);
      for (uint32_t nField : {4u, 12u, 24u, 28u}) {
        const uint8_t* pTarget = GetEntryField(pEntry, nField);
        if (!pTarget) continue;
        if (pTarget < p || pTarget >= p + nSize) std::abort();
        Touch(pTarget, 1);
      }
    }
  }
  SetGroupedBlock(nullptr, 0);
  return 0;
}
