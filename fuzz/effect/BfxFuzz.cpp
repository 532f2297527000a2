// An effect-definition block loaded into the slot the first byte picks (with a path file
// beside it for the flip-book look-ups), walked, unloaded.
#include "EffectFilesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const int32_t nSlot = pData[0] % 4;  // 3 is refused
  effectfuzz::Block block(pData + 1, nSize - 1);
  Effector::CBFX& bfx = Effector::CBFX::Get();
  if (bfx.Load(block.Data(), block.size, nSlot)) {
    volatile uint32_t sum = effectfuzz::WalkDefinitions();
    (void)sum;
    for (int32_t i : {-1, 0, 1, 9999, 10000, 20000, 20001, 32767}) (void)bfx.GetEntry(i);
    bfx.Unload(nSlot);
  }
  bfx.Reset();
  return 0;
}
