// A path block loaded, every entry and particle read through the index and key look-ups, and
// a definition block whose flip-book definitions look the paths up.
#include "EffectFilesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  effectfuzz::Block block(pData, nSize);
  Effector::CBSO& bso = Effector::CBSO::Get();
  if (bso.Load(block.Data(), block.size)) {
    uint32_t sum = 0;
    for (int32_t j = -1; j <= bso.GetEntryCount(); ++j) {
      const uint8_t* e = bso.GetEntry(j);
      if (!e) continue;
      sum += static_cast<uint32_t>(bso.FindIndex(static_cast<uint32_t>(Effector::ReadI32(e))));
      for (int32_t p = -1; p <= bso.GetParticleCount(j) && p < 256; ++p)
        if (const uint8_t* q = bso.GetParticle(j, p)) sum += q[7];
    }
    volatile uint32_t keep = sum;
    (void)keep;
  }
  bso.Reset();
  return 0;
}
