// The player flight model flown on a fuzzed flight-parameter record: the input cuts into the
// record blob (the aircraft package item, 90-word layout) and the stick bytes. A record the
// loader takes is flown for two seconds at 60 Hz from level flight at 3000 m and 600 km/h, in
// both control modes, each frame's five controls from the stick bytes (cycled); speed, position
// and attitude must stay finite every frame.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/FuzzInput.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/object/core/ObjBase.h"
#include "save/SettingParamList.h"

namespace {

bool Finite(const zylib::Vector4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

float Control(const std::vector<uint8_t>& stick, size_t i, bool bSigned) {
  if (stick.empty()) return bSigned ? 0.0f : 0.5f;
  const float f = static_cast<float>(stick[i % stick.size()]) / 255.0f;
  return bSigned ? f * 2.0f - 1.0f : f;
}

void Fly(const ORV::FlightParameters& record, const std::vector<uint8_t>& stick, bool bStandard) {
  GetCurrentSettingParamList().Clear();
  ORV::COrv7ObjBase owner;
  ORV::COrv6FlightEnginePlayer engine;
  owner.m_next.m_mtxRotation.SetIdentity();
  owner.m_next.m_vPosition = {0.0f, 3000.0f, 0.0f, 1.0f};
  engine.SetOwner(&owner);
  engine.m_standardControl = bStandard;
  engine.m_params = record;
  engine.Reset();
  const float fSpeed = 600.0f * ORV::FlightParameters::kKmhToMs;
  engine.m_speed = fSpeed;
  engine.m_localVelocity.z = fSpeed;
  for (size_t f = 0; f < 120; ++f) {
    engine.SetPitchInput(Control(stick, 5 * f, true));
    engine.SetRollInput(Control(stick, 5 * f + 1, true));
    engine.SetYawInput(Control(stick, 5 * f + 2, true));
    engine.SetThrottleInput(Control(stick, 5 * f + 3, false));
    engine.SetBrakeInput(Control(stick, 5 * f + 4, false));
    engine.Step(1.0f / 60.0f, true);
    if (!std::isfinite(engine.m_speed) || !Finite(owner.m_next.m_vPosition)) std::abort();
    for (const zylib::Vector4& r : owner.m_next.m_mtxRotation.row)
      if (!Finite(r)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 4096) return 0;
  const auto items = fuzzinput::Split(pData, nSize, 2);
  const std::vector<uint8_t>& blob = items[0];
  ORV::FlightParameters record;
  if (!record.LoadBlobV90(blob.empty() ? nullptr : blob.data(), blob.size())) return 0;
  Fly(record, items[1], true);
  Fly(record, items[1], false);
  return 0;
}
