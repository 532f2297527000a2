/*
 * Passes the NPC tuning record from Load through Apply to ORV::ApplyArmsNpcTuning, on one tuner
 * built at first use.
 */
#include "game/arms/ArmsNpcTuner.h"

COrv7ArmsNpcTuner& COrv7ArmsNpcTuner::GetInstance() {
  static COrv7ArmsNpcTuner s_tuner;
  return s_tuner;
}
bool COrv7ArmsNpcTuner::Load(const void* pData, uint32_t uSize) {
  m_uLoadedSize = pData ? uSize : 0;
  return Apply(pData, uSize);
}
bool COrv7ArmsNpcTuner::Apply(const void* pRecord, uint32_t uSize) { return ORV::ApplyArmsNpcTuning(pRecord, uSize); }
