// The player helicopter flown on a fuzzed helicopter data record: the input cuts into the
// record (the aircraft package item) and the stick bytes. A record the reader takes is flown for
// two seconds at 60 Hz from a hover at 500 m with its own ground clearance, each frame's four
// controls from the stick bytes (cycled). While the record's values are of a size a record can
// mean (|x| < 1e6), position, velocity and attitude must stay finite every frame; any other
// record must still fly without a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/FuzzInput.h"
#include "game/flight/FlightEngineHeli.h"
#include "game/flight/HeliData.h"
#include "game/object/core/ObjBase.h"

namespace {

bool Finite(const zylib::Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Flies from its current pose and commits the next one each frame, as the player's helicopter.
class Heli : public ORV::COrv7ObjBase, public ORV::COrv7HeliFlightOwner {
public:
  Heli() {
    m_current.m_mtxRotation.SetIdentity();
    m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
    m_next.Assign(m_current);
  }
  bool IsPlayer() const override { return true; }
  const zylib::CZyLocator* GetHeliFlightPose() const override { return &m_current; }
  float GetHeliCachedGroundHeight() const override { return 0.0f; }
  float GetHeliMinGroundClearance() const override { return fMinClearance; }
  bool IsHeliBandExempt() override { return false; }
  bool IsHeliSnapActive() const override { return false; }
  float fMinClearance = 3.0f;
};

float Control(const std::vector<uint8_t>& stick, size_t i, bool bSigned) {
  if (stick.empty()) return 0.0f;
  const float f = static_cast<float>(stick[i % stick.size()]) / 255.0f;
  return bSigned ? f * 2.0f - 1.0f : f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 4096) return 0;
  const auto items = fuzzinput::Split(pData, nSize, 2);
  ORV::SOrv7HeliData d{};
  if (!ORV::ReadHeliDataRecord(items[0].empty() ? nullptr : items[0].data(), items[0].size(), &d)) return 0;
  bool bPlausible = true;
  const float* pf = &d.flight.forwardAccel;
  for (size_t i = 0; i < sizeof(d.flight) / sizeof(float); ++i) bPlausible = bPlausible && std::fabs(pf[i]) < 1e6f;
  bPlausible = bPlausible && std::fabs(d.fMinGroundClearance) < 1e6f;
  Heli heli;
  heli.fMinClearance = d.fMinGroundClearance;
  ORV::COrv7FlightEnginePlayerHeli engine;
  engine.SetOwner(&heli);
  engine.SetHeliOwner(&heli);
  engine.SetParameters(d.flight);
  engine.Reset();
  const std::vector<uint8_t>& stick = items[1];
  for (size_t f = 0; f < 120; ++f) {
    engine.SetPitchInput(Control(stick, 4 * f, true));
    engine.SetRollInput(Control(stick, 4 * f + 1, true));
    engine.SetYawInput(Control(stick, 4 * f + 2, true));
    engine.SetThrottleInput(Control(stick, 4 * f + 3, true));
    engine.Update(1.0f / 60.0f);
    heli.m_current.Assign(heli.m_next);
    if (!bPlausible) continue;
    if (!Finite(heli.m_next.m_vPosition) || !Finite(engine.m_velocity) || !std::isfinite(engine.m_bodyLean))
      std::abort();
    for (const zylib::Vector4& r : heli.m_next.m_mtxRotation.row)
      if (!Finite(r)) std::abort();
  }
  return 0;
}
