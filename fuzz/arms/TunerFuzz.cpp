// Tuning records of any size into both tuners: the input cut into a player-side and an NPC
// record, each handed over in a buffer of exactly its size; every tuned value and parameter
// area is read back, then the run-time readers of the lock-on and guns answer for every weapon
// type with each unit of a small world (and none) as the shooter, the shooters' airframe classes
// from the input: every parameter block and sampler is there, every value read.
#include <cstring>
#include <memory>
#include <vector>

#include "common/FuzzInput.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ArmsNpcTuner.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsTuner.h"
#include "ArmsFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pData, nSize, 2);
  ORV::ResetArmsParamAreas();
  ORV::ResetArmsTunedValues();
  for (size_t i = 0; i < 2; ++i) {
    const size_t n = items[i].size();
    std::unique_ptr<uint8_t[]> buf(new uint8_t[n ? n : 1]);
    if (n) std::memcpy(buf.get(), items[i].data(), n);
    const void* p = n ? buf.get() : nullptr;
    const uint32_t u = static_cast<uint32_t>(n);
    if (i == 0) ORV::COrv7ArmsNewTuner::GetInstance().Apply(p, u);
    else COrv7ArmsNpcTuner::GetInstance().Load(p, u);
  }
  fuzzinput::TouchBytes(&ORV::GetArmsTunedValues(), sizeof(ORV::SArmsTunedValues));
  for (int32_t t = 0; t < 76; ++t) {
    if (const ORV::SArmsParamArea* a = ORV::GetArmsParamArea(t)) fuzzinput::TouchBytes(a->auWords, sizeof a->auWords);
  }
  armsfuzz::World& world = armsfuzz::GetWorld();
  world.Reset(0);
  for (int32_t i = 0; i < 4; ++i) world.units[i].m_nAircraftClass = nSize > 0 ? (pData[i % nSize] >> 4) % 6 : 0;
  float afColour[4];
  ORV::GetArmsMissileLightColour(afColour);
  afColour[3] = ORV::GetArmsDfmDamageFactor();
  fuzzinput::Touch(afColour, 4);
  for (int32_t t = 0; t < ORV::kArmsTypeCount; ++t) {
    const float* pSampler = ORV::GetLockSampler(t);
    if (!pSampler) std::abort();
    fuzzinput::Touch(pSampler, 1);
    const float afGun[2] = {ORV::GetGunValueA(t), ORV::GetGunValueB(t)};
    fuzzinput::Touch(afGun, 2);
    for (int32_t u = -1; u < 4; ++u) {
      const ORV::COrv7ObjBase* pShooter = u < 0 ? nullptr : &world.units[u];
      const ORV::SArmsLockParams* pLock = ORV::GetArmsLockParams(t, pShooter);
      if (!pLock) std::abort();
      fuzzinput::TouchBytes(pLock, sizeof *pLock);
      const float afLock[2] = {ORV::GetLockValue(t, pShooter), ORV::GetArmsFireInterval(t, pShooter)};
      fuzzinput::Touch(afLock, 2);
      fuzzinput::g_uSink = fuzzinput::g_uSink + (ORV::IsLockFlagSet(t, pShooter) ? 1u : 0u);
    }
  }
  return 0;
}
