// Bytes as an aircraft's part-animation record: an accepted record is copied whole and every
// field is read back through the authority and ramp helpers; the bytes after the record fill the
// plane's gauges, and the part animation steps over an actor without slots: every part value and
// instrument stays within -1..1. The input is never written.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../common/FuzzInput.h"
#include "engine/model/Actor.h"
#include "game/object/ObjAnimation.h"
#include "game/object/ObjAnimationData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<uint8_t> bytes(pData, pData + nSize);
  std::vector<uint8_t> work = bytes;
  ORV::COrv7ObjAnimationPartData data;
  const bool bSet = data.Set(work.data(), work.size());
  if (bSet && (work.size() < 96 || work[1] != 1 || work[2] != 0 || work[3] != 1)) std::abort();
  const ORV::SPartAnimData& d = data.Get();
  fuzzinput::TouchBytes(&d, sizeof d);
  float f = data.GetAuthority(d.fAuthoritySpeedA) + data.GetAuthority(d.fAuthoritySpeedB);
  for (int32_t i = 0; i < 2; ++i) {
    f += ORV::PartAnim::Ramp(d.afFlapSpeed[i], d.afFlapSpeed[0], d.afFlapSpeed[1]);
    f += ORV::PartAnim::Ramp(d.afDoorSpeed[i], d.afDoorSpeed[0], d.afDoorSpeed[1]);
  }
  f += ORV::PartAnim::StepCompass(ORV::PartAnim::CompassPhase(d.fRotorRate), d.fMinAuthority, d.fGearTime);
  fuzzinput::Touch(&f, 1);

  static ORV::COrv7Actor* s_pActor = new ORV::COrv7Actor();
  ORV::COrv7ObjAnimation anim;
  anim.SetPartData(work.data(), work.size());
  if (bSet && std::memcmp(&anim.m_partData.Get(), &d, sizeof d) != 0) std::abort();
  anim.Initialize(s_pActor);
  const size_t uRest = work.size() > 96 ? work.size() - 96 : 0;
  if (uRest > 0)
    std::memcpy(&anim.m_gauges, work.data() + 96, uRest < sizeof anim.m_gauges ? uRest : sizeof anim.m_gauges);
  anim.m_in.uControl = uRest > 0 ? work[96] : 0;
  anim.m_in.uEvent = uRest > 1 ? work[97] : 0;
  anim.m_anValue[2] = uRest > 2 ? work[98] % 4 - 1 : 0;
  anim.SetCockpitView(uRest > 3 && (work[99] & 1) != 0);
  for (int32_t k = 0; k < 3; ++k) anim.Update(0.016f * static_cast<float>(k + 1), s_pActor);
  for (int32_t i = 0; i < ORV::COrv7ObjAnimation::kValueCount; ++i)
    if (!(std::fabs(anim.GetValue(i)) <= 1.0f)) std::abort();
  for (int32_t i = 0; i < ORV::COrv7ObjAnimation::kInstrumentCount; ++i)
    if (!(std::fabs(anim.GetInstrument(i)) <= 1.0f)) std::abort();
  if (work != bytes) std::abort();
  return 0;
}
