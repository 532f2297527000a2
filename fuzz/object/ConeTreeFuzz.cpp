// Bytes as a cone tree: the manager loads what lies inside, sweeps and tests points against
// every cone; the tree is never written.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzInput.h"
#include "game/object/ConeRadarManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<uint8_t> bytes(pData, pData + nSize);
  std::vector<uint8_t> work = bytes;
  COrv7ConeRadarManager& mgr = COrv7ConeRadarManager::GetInstance();
  mgr.Load(work.data(), work.size());
  if (mgr.GetCount() > mgr.GetCapacity()) std::abort();
  mgr.UpdateAll(0.25f);
  for (int32_t i = 0; i < mgr.GetCount(); ++i) {
    const COrv7ConeRadar& c = *mgr.GetCone(i);
    fuzzinput::Touch(&c.fX, 11);
    fuzzinput::TouchBytes(&c.uFlags, 4);
    for (int32_t nMode = 1; nMode <= 3; ++nMode) {
      mgr.m_nMode = nMode;
      fuzzinput::g_uSink = fuzzinput::g_uSink + (mgr.FindContaining(c.vApex) != nullptr);
    }
  }
  const COrv7ConeRadarReader tree(work.data(), work.size());
  for (int32_t n = 0; n < tree.GetTopLevelEnd(); ++n) fuzzinput::g_uSink = fuzzinput::g_uSink + tree.GetKey(n);
  if (work != bytes) std::abort();
  mgr.Reset();
  return 0;
}
