// A composite-effect block loaded into the slot the first byte picks, every element, key and
// vertex block read and every element's animation sampled at a few times, unloaded.
#include <cmath>

#include "EffectFilesFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const int32_t nSlot = pData[0] % 4;
  effectfuzz::Block block(pData + 1, nSize - 1);
  Effector::CBCF& bcf = Effector::CBCF::Get();
  if (bcf.Load(nSlot, block.Data(), block.size)) {
    uint32_t sum = 0;
    for (int32_t j = 0; j < bcf.GetEntryCount(nSlot); ++j) {
      const int32_t n = nSlot * Effector::kSlotSpan + j;
      const int32_t nElements = bcf.GetElementCount(n);
      const int32_t nKeys = bcf.GetKeyCount(n);
      for (int32_t i = 0; i < nElements && i < 64; ++i) {
        sum += static_cast<uint32_t>(bcf.GetElementDefinitionIndex(n, i) + bcf.GetVertexCount(n, i) +
                                     bcf.GetVertexListSlot(n, i));
        if (const uint8_t* v = bcf.GetVertexBlock(n, i)) sum += v[0];
        for (int32_t k : {-1, 0, nKeys - 1, nKeys})
          if (const uint8_t* p = bcf.GetKey(n, i, k)) sum += p[15];
        zylib::Matrix44 pose;
        for (float t : {-1.0f, 0.0f, 0.49f, 3.5f, 1.0e9f, NAN, INFINITY}) sum += static_cast<uint32_t>(bcf.SampleAnimation(t, n, i, &pose));
      }
      sum += static_cast<uint32_t>(bcf.FindKey(static_cast<uint32_t>(Effector::ReadI32(bcf.GetEntry(n)))));
    }
    volatile uint32_t keep = sum;
    (void)keep;
    bcf.Unload(nSlot);
  }
  bcf.Reset();
  return 0;
}
