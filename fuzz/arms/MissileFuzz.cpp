// A missile (or a vertically launched one) from a fuzzed launch record and parameter words,
// flown 60 frames against a moving target: the input gives the launch-mode, lock, assist and
// kind bytes, the shooter's and target's roles, the launch pose and velocity, the target's
// position and velocity, the peer latency and the 35 parameter words. After every frame the
// missile is finished or its pose, speed and rates are finite.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/FuzzInput.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsBehavior_VLSMissile.h"
#include "ArmsFuzzWorld.h"

namespace {

using ORV::SArmsMissileView;
using zylib::Vector4;

// Ties one behavior to the state it works on. Bind runs in the constructor body, once both members
// exist, and points the behavior at the same auParams that Fly fills later, so the words can
// change without a second Bind.
template <class Behavior, class State>
class Weapon : public ORV::COrv7ArmsTemplate {
public:
  explicit Weapon(int32_t nType) {
    m_nTypeId = nType;
    m_nArmsClass = kMissile;
    behavior.Bind(state.auParams, &state);
  }
  ORV::COrv7ArmsBehavior* GetBehaviorBase() override { return &behavior; }
  ORV::COrv7ArmsBehavior* GetBehavior() override { return &behavior; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t, ORV::COrv7ArmsEffectObj*) override { return -1; }
  void* GetStateParams() override { return state.auParams; }
  void* GetBehaviorState() override { return &state; }
  State state;
  Behavior behavior;
};

class MissileWorld : public ORV::COrv7ArmsMissileWorld {
public:
  // Gives the same latency for whichever member is asked about. Fly sets it from raw input bytes,
  // so it may be NaN, infinite or negative.
  bool GetMemberLatency(const ORV::COrv7ObjBase*, float* pf) override {
    *pf = fLatency;
    return true;
  }
  float fLatency = 0.0f;
};

bool Finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Passes over a finished weapon, so only a live one must hold finite values. The loop covers the
// three rotation rows of the next pose and the matching visual rows.
template <class W>
void Check(W& w) {
  if (w.IsDone()) return;
  const ORV::SArmsBehaviorState& s = w.state;
  const SArmsMissileView& m = w.state.view;
  bool bOk = Finite(s.current.m_vPosition) && Finite(s.next.m_vPosition) && std::isfinite(m.fSpeed) &&
             std::isfinite(m.fAcceleration) && std::isfinite(m.fTurnRate);
  for (int i = 0; i < 3; ++i) bOk = bOk && Finite(s.next.m_mtxRotation.row[i]) && Finite(m.visualRows[i]);
  if (!bOk) std::abort();
}

// Byte 0 is the launch mode, byte 1 the lock, assist and finishing-shot bits, byte 2 the behavior
// and type, byte 3 the roles, byte 4 the play mode and intercept assist. The floats start at
// offset 5, the words at 5 + 64 = 69.
constexpr size_t kHead = 5;
constexpr size_t kFloats = 16;
// Both kinds of missile take this many words, so auParams of either state must have room for them.
constexpr size_t kWords = ORV::kVlsBlockWords;

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

template <class W>
void Fly(W& w, const uint8_t* pData, armsfuzz::World& world) {
  const uint8_t* f = pData + kHead;
  const uint8_t* pWords = f + kFloats * 4;
  std::memcpy(w.state.auParams, pWords, kWords * 4);
  fuzzinput::TouchBytes(w.state.auParams, sizeof w.state.auParams);
  // Bits 0-1 pick the shooter and bits 2-3 the target, which may be the same unit: 0x0D gives
  // units 1 and 3, 0x05 gives unit 1 twice.
  armsfuzz::Unit& owner = world.units[pData[3] & 3];
  armsfuzz::Unit& target = world.units[(pData[3] >> 2) & 3];
  ORV::SArmsSpawnRecord r;
  r.rotation.SetIdentity();
  r.rotation.SetRotationX(ReadFloat(f));
  r.position = {ReadFloat(f + 4), ReadFloat(f + 8), ReadFloat(f + 12), 1.0f};
  r.launcherVelocity = {ReadFloat(f + 16), ReadFloat(f + 20), ReadFloat(f + 24), 0.0f};
  target.m_current.m_mtxRotation.SetIdentity();
  target.m_current.m_vPosition = {ReadFloat(f + 28), ReadFloat(f + 32), ReadFloat(f + 36), 1.0f};
  const Vector4 v = {ReadFloat(f + 40), ReadFloat(f + 44), ReadFloat(f + 48), 0.0f};
  target.m_vVelocity = v;
  static_cast<MissileWorld&>(ORV::GetArmsMissileWorld()).fLatency = ReadFloat(f + 52);
  ORV::GetArmsMissileTuning().fLatencyFactor = ReadFloat(f + 56);
  ORV::GetArmsMissileTuning().fInterceptNearDistance = ReadFloat(f + 60);
  r.nType = w.m_nTypeId;
  r.nSerial = 1;
  r.nOwnerId = owner.m_nObjId;
  r.nTargetId = (pData[3] & 0x10) ? -1 : target.m_nObjId;
  r.uLaunchMode = pData[0];
  r.uLockShot = pData[1] & 1;
  r.uAssist = (pData[1] >> 1) & 1;
  if (pData[1] & 4) w.m_uFlags |= ORV::COrv7Arms::kFinishingShot;
  w.m_uFlags |= ORV::COrv7Arms::kLiveShot;
  w.Launch(r);
  Check(w);
  constexpr float dt = 1.0f / 30.0f;
  for (int i = 0; i < 60 && !w.IsDone(); ++i) {
    // The velocity is the step between the two poses over dt, read before CommitTransform is
    // called: a step of 0.5 along x gives 15 per second.
    const Vector4 a = w.m_current.m_vPosition, b = w.m_next.m_vPosition;
    w.m_vVelocity = {(b.x - a.x) / dt, (b.y - a.y) / dt, (b.z - a.z) / dt, 0.0f};
    w.CommitTransform();
    w.UpdateGuidance(dt);
    w.Move(dt);
    // IsDone is asked again after each stage, so a missile that ends in Move skips the rest of its
    // frame.
    if (!w.IsDone()) w.Update(dt);
    if (!w.IsDone()) w.ApplyBehavior(dt);
    target.m_current.m_vPosition.x += v.x * dt;
    target.m_current.m_vPosition.y += v.y * dt;
    target.m_current.m_vPosition.z += v.z * dt;
    Check(w);
  }
  w.GetBehavior()->Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static MissileWorld* s_pMissileWorld = [] {
    auto* p = new MissileWorld;
    ORV::SetArmsMissileWorld(p);
    return p;
  }();
  (void)s_pMissileWorld;
  if (nSize < kHead + kFloats * 4 + kWords * 4) return 0;
  armsfuzz::World& world = armsfuzz::GetWorld();
  world.Reset(0);
  // Has to follow Reset, which sets a play mode of its own.
  COrv7PlayMode::Set((pData[4] & 1) != 0, (pData[4] & 2) != 0, (pData[4] & 4) != 0);
  // Has to come before Fly, which writes the latency factor and near distance into this tuning.
  ORV::ResetArmsMissileTuning();
  ORV::GetArmsMissileTuning().bInterceptAssist = (pData[4] & 8) ? 1 : 0;
  static const int32_t kTypes[8] = {7, 8, 9, 12, 24, 25, 29, 43};
  // The top bit picks type 30 whatever the low bits are; otherwise bits 0-2 index kTypes, so 0x83
  // flies type 30 and 0x03 type 12.
  if (pData[2] & 0x80) {
    Weapon<ORV::COrv7ArmsBehavior_VLSMissile, ORV::SArmsVlsMissileState> w(30);
    Fly(w, pData, world);
  } else {
    Weapon<ORV::COrv7ArmsBehavior_Missile, ORV::SArmsMissileState> w(kTypes[pData[2] & 7]);
    Fly(w, pData, world);
  }
  return 0;
}
