// Bytes as an aircraft's part-animation record: an accepted record is copied whole and every
// field is read back through the authority and ramp helpers; the input is never written.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../common/FuzzInput.h"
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
  if (work != bytes) std::abort();
  return 0;
}
