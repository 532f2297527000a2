// The bot helicopter: its reset, action timers and the application of its AI's control record.
#include "game/ai/bot/ObjBotHeli.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"

namespace ORV {

// Runs a bot-flown helicopter by turning its AI's control record into engine input, aim, weapon
// triggers and evasive maneuvers. Each frame, UpdateLogic runs the AI, ApplyControls hands the
// result to the parts, and the engine, snap part and any playing maneuver shape the next pose.
// UpdateMovement then collects the probes and copies the pose that the next UpdateLogic takes as
// the previous one. The turn accumulators, aim angles and current threat are shared between these
// steps, so their order matters.
COrv7ObjBotHeli::COrv7ObjBotHeli() {
  m_nKind = kObjKindBotHeli;
  m_nCategory = 5;
  m_ai.m_pOwner = this;
  m_engine.SetOwner(this);
  m_engine.SetHeliOwner(this);
  m_maneuver.SetOwner(this);
  m_online.SetOwner(this);
  m_pOnline = &m_online;
  m_snap.SetOwner({COrv7ObjPlayerHeliPtr::kBotHeli, this});
  m_behavior.SetOwner(this);
}

void COrv7ObjBotHeli::Setup() {
  COrv7ObjBase::Setup();
  const void* pRecord = nullptr;
  size_t uSize = 0;
  // Peer data: a member slot outside the session's 16 has no record.
  const int32_t nMember = m_pOnline ? m_pOnline->m_nMemberIndex : -1;
  // Without an online part the lookup still runs, with member -1. When no record is found, the
  // current data stays in force.
  if (!m_pOnline || (nMember >= 0 && nMember < 16)) {
    if (FindBotHeliDataRecord(nMember, &pRecord, &uSize)) ApplyHeliDataRecord(pRecord, uSize);
  }
  m_behavior.SetOwner(this);
}

void COrv7ObjBotHeli::BindComponents() {
  COrv7ObjBase::BindComponents();
  m_equipment.BuildLoadout(this);
  m_equipment.ApplyAmmo();
}

bool COrv7ObjBotHeli::IsGunFiring() const {
  const auto* pGun = static_cast<const COrv7ObjEquipment_Bullet*>(m_equipment.m_pGun);
  return pGun && pGun->m_bFireHeld && pGun->m_bHeatLatch == 0;
}

void COrv7ObjBotHeli::UpdateAim() {
  // The lower and upper limits may come in either order, because fmin and fmax sort them before
  // the clamp.
  m_fAimPitch = std::clamp(m_fAimPitch + m_snap.m_fPitchCorrection, std::fmin(m_data.fGunPitchLower, m_data.fGunPitchUpper),
                           std::fmax(m_data.fGunPitchLower, m_data.fGunPitchUpper));
  // The correction goes whole to the aim or whole to the body, never split. With a limit of 0.5,
  // an aim of 0.45 and a correction of 0.1, the sum 0.55 is too far, so the aim stays at 0.45 and
  // the body turns by 0.1.
  if (std::fabs(m_fAimYaw + m_snap.m_fYawCorrection) < m_data.fGunYawLimit) m_fAimYaw += m_snap.m_fYawCorrection;
  else m_afTurn[1] += m_snap.m_fYawCorrection;
}

void COrv7ObjBotHeli::UpdateWeaponDirection(float fPitchOffset, float fYawOffset) {
  const zylib::Vector4& f = m_current.m_mtxRotation.row[2];
  // With the nose almost vertical the forward row has no usable heading, so zero is taken.
  const float h = (std::fabs(f.x) < 1.0f / 65536.0f && std::fabs(f.z) < 1.0f / 65536.0f ? 0.0f : std::atan2(f.x, f.z)) +
                  m_fAimYaw + fYawOffset;
  const float p = m_fAimPitch + fPitchOffset;
  // Pitch is measured from the horizon, not from the body, since only the body's heading enters. A
  // heading of 90 degrees with zero pitch gives (1, 0, 0).
  m_vWeaponDirection = {std::sin(h) * std::cos(p), std::sin(p), std::cos(h) * std::cos(p), 0.0f};
}

// The pointer refers to m_online, so it is cleared before that part is destroyed.
COrv7ObjBotHeli::~COrv7ObjBotHeli() { m_pOnline = nullptr; }

void COrv7ObjBotHeli::Reset() {
  COrv7ObjBase::Reset();
  m_ai.Reset();
  m_engine.Reset();
  m_equipment.ResetAll();
  m_fAimPitch = kAimPitchRest;
  m_fAimYaw = 0.0f;
  m_threat.Clear();
  m_fHoldPhase = 1.0f;
  m_fSinceEvasive = kNoEvasive;
  m_nEvasiveStep = 0;
  m_snap.Reset();
  m_behavior.Reset();
  m_behavior.SetOwner(this);
  m_maneuver.Reset();
  m_uState = 3;
  // Reads the aim angles, so it has to follow their reset above.
  UpdateWeaponDirection(0.0f, 0.0f);
  for (Util::CTimer& t : m_aActionTimers) t = Util::CTimer();
}

float COrv7ObjBotHeli::GetHeliCachedGroundHeight() const { return GetGroundHeight(m_current.m_vPosition); }

int32_t COrv7ObjBotHeli::UpdateMovement(float fDelta) {
  const int32_t n = COrv7ObjBase::UpdateMovement(fDelta);
  m_ai.FetchProbes();
  UpdateWeaponDirection(m_snap.m_fStickY, m_snap.m_fStickX);
  m_snapshot.Assign(m_current);
  m_behavior.Update(fDelta);
  return n;
}

void COrv7ObjBotHeli::Activate() {
  COrv7ObjBase::Activate();
  // Both older poses start equal to the current one, so the first frame sees no jump from a stale
  // pose.
  m_previous.Assign(m_current);
  m_snapshot.Assign(m_current);
}

void COrv7ObjBotHeli::GetStatusRecord(uint8_t* pOut) {
  if (!pOut) return;
  std::memset(pOut, 0, kStatusRecordSize);
  pOut[0] = static_cast<uint8_t>(static_cast<int32_t>(m_life.m_fMaxHp));
  pOut[1] = static_cast<uint8_t>(static_cast<int32_t>(GetAttributeRate()));
}

bool COrv7ObjBotHeli::ApplyHeliDataRecord(const void* pRecord, size_t uSize) {
  // The record is read into a copy, so a failed read leaves both the data and the engine's
  // parameters as they were.
  SOrv7HeliData d = m_data;
  if (!ReadHeliDataRecord(pRecord, uSize, &d)) return false;
  m_data = d;
  m_engine.SetParameters(d.flight);
  return true;
}

float COrv7ObjBotHeli::GetActionTimer(int32_t nIndex) {
  return nIndex >= 0 && nIndex < kActionTimers ? m_aActionTimers[nIndex].GetTime() : 0.0f;
}

void COrv7ObjBotHeli::UpdateActionTimers(float fDelta) {
  // Timers advance only where this machine has authority over the battle.
  if (!COrv7PlayMode::HasAuthority() || !IsBot()) return;
  for (Util::CTimer& t : m_aActionTimers) t.Update(fDelta);
}

void COrv7ObjBotHeli::StartActionTimer(float fValue) {
  // The float carries a timer index and is cut toward zero, so 0.9 and -0.5 both select timer 0.
  // An index out of range starts nothing.
  const int32_t n = static_cast<int32_t>(fValue);
  if (n >= 0 && n < kActionTimers) m_aActionTimers[n].StartCountUp(1);
}

void COrv7ObjBotHeli::FindThreat() {
  struct Best {
    const SOrv7HeliData& data;
    COrv7Arms* p = nullptr;
    float t = kNoEvasive;
  } best{m_data};
  // Picks the missile with the shortest time to arrival, judged by distance over its own speed:
  // 600 units away at 300 a second counts as 2 seconds. Times outside the data's window are passed
  // over, and a missile without speed is skipped to avoid dividing by zero.
  ForEachIncomingMissile(
      this,
      [](void* c, COrv7Arms* p, float d) {
        Best& b = *static_cast<Best*>(c);
        const float fSpeed = p->m_vVelocity.Length3();
        if (!(fSpeed > 0.0f)) return;
        const float t = d / fSpeed;
        if (t >= b.data.fIncomingShortest && t <= b.data.fIncomingLongest && t < b.t) {
          b.t = t;
          b.p = p;
        }
      },
      &best);
  if (best.p) m_threat.Set(best.p);
  else m_threat.Clear();
}

void COrv7ObjBotHeli::HoldHeading(float fDelta) {
  m_afTurn[1] += EaseYawOffset(&m_fAimYaw, &m_fHoldPhase, &m_fHoldStartYaw, m_data.fViewEaseRate, m_data.fViewEaseCurve, fDelta);
}

bool COrv7ObjBotHeli::CanStartEvasive() {
  // The step is clamped because it indexes the cooldown table.
  const int32_t nStep = m_nEvasiveStep < 0 ? 0 : (m_nEvasiveStep > kMaxEvasiveStep ? kMaxEvasiveStep : m_nEvasiveStep);
  return !m_maneuver.IsPlaying() && m_threat.Get() && m_fSinceEvasive > m_data.afEvasionCooldown[nStep];
}

void COrv7ObjBotHeli::StartEvasive() {
  // Must read the elapsed time before it is zeroed below. An evasion begun within the chain time
  // moves one step along the cooldown table, up to the last; a later one starts again at step 0.
  if (m_fSinceEvasive < m_data.fEvasionChainTime)
    m_nEvasiveStep = m_nEvasiveStep + 1 > kMaxEvasiveStep ? kMaxEvasiveStep : m_nEvasiveStep + 1;
  else
    m_nEvasiveStep = 0;
  COrv7Arms* pThreat = m_threat.Get();
  if (pThreat) m_vThreatPosition = pThreat->m_current.m_vPosition;
  m_fSinceEvasive = 0.0f;
  // A roll of exactly zero goes right.
  const bool bLeft = m_ai.GetControl().fRoll < 0.0f;
  m_maneuver.Start(bLeft ? 31 : 30, this);
  COrv7MissionEventSink::Get().OnHeliEvasion(this, pThreat, bLeft ? 1 : 0);
}

void COrv7ObjBotHeli::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  // HoldHeading and UpdateAim add to these during the frame, so they have to start from zero.
  m_afTurn[0] = m_afTurn[1] = m_afTurn[2] = 0.0f;
  m_bHeadingHold = m_bYawAllowed = 1;
  m_previous.Assign(m_snapshot);
  // Cleared before ApplyControls sets them, so a frame that skips the controls fires nothing.
  m_equipment.ClearFireFlags();
  StoreCurrentPosition();
  m_ai.Update(fDelta);
  ApplyControls(fDelta);
  m_engine.Update(fDelta);
  m_vVelocity = m_engine.m_velocity;
  SetTarget(m_ai.GetTarget());
  // 8, 9. The aim follows the snap part's corrections within the data's limits; a yaw beyond
  // the aim's limit turns the body instead.
  m_equipment.UpdateAll(fDelta);
  m_snap.Update(fDelta);
  UpdateAim();
  // The body turned by the frame's accumulators: heading, then pitch, then roll.
  if (m_afTurn[0] != 0.0f || m_afTurn[1] != 0.0f || m_afTurn[2] != 0.0f) {
    zylib::EulerAngles a;
    zylib::MatrixToEulerAngles(&a, m_next.m_mtxRotation);
    a.pitch += m_afTurn[0];
    a.yaw += m_afTurn[1];
    a.roll += m_afTurn[2];
    zylib::MatrixRotationYXZ(&m_next.m_mtxRotation, a);
  }
  if (!m_maneuver.IsPlaying()) {
    // Counting stops once the chain time is reached, so the value also stays put at its reset
    // level if that is no shorter.
    if (m_fSinceEvasive < m_data.fEvasionChainTime) m_fSinceEvasive += fDelta;
  } else {
    // While the missile exists its position is refreshed; once it is gone, the last known position
    // keeps steering the playback.
    if (COrv7Arms* pThreat = m_threat.Get()) m_vThreatPosition = pThreat->m_current.m_vPosition;
    // The playback is steered at the threat and places the helicopter.
    m_maneuver.m_vTargetPosition = {m_vThreatPosition.x, m_vThreatPosition.y, m_vThreatPosition.z, 1.0f};
    m_maneuver.Update(fDelta);
    // Replaces the pose built above, so body turns made this frame have no effect during a
    // playback.
    m_next.m_vPosition = m_maneuver.m_vPosition;
    m_next.m_mtxRotation = m_maneuver.m_mtxRotation;
    // The aim turns toward the threat's elevation, 15 degrees a second, within its limits.
    const zylib::Vector4 d = {m_vThreatPosition.x - m_current.m_vPosition.x, m_vThreatPosition.y - m_current.m_vPosition.y,
                              m_vThreatPosition.z - m_current.m_vPosition.z, 0.0f};
    const float fLevel = std::sqrt(d.x * d.x + d.z * d.z);
    // At zero distance there is no direction to aim along, so the pitch is left alone.
    if (fLevel > 0.0f || d.y != 0.0f) {
      const float fStep = 0.2617994f * fDelta;
      // At 60 frames a second one step is a quarter of a degree, so a 10 degree difference takes
      // about 40 frames.
      const float fTurn = std::clamp(std::atan2(d.y, fLevel) - m_fAimPitch, -fStep, fStep);
      const float fPitch = m_fAimPitch + fTurn;
      if (fPitch >= m_data.fGunPitchLower && fPitch <= m_data.fGunPitchUpper) m_fAimPitch = fPitch;
    }
  }
  // 12.
  m_engine.ApplyLimits(fDelta);
  // The answers are collected by FetchProbes in UpdateMovement.
  m_ai.RequestProbes();
  UpdateActionTimers(fDelta);
}

void COrv7ObjBotHeli::ApplyControls(float fDelta) {
  // Returns before any engine input is set, and also skips the threat search and evasion.
  if (m_uObjFlags & kControlHold) return;
  const SBotHeliControl& c = m_ai.GetControl();
  // 1. The sticks turned into the body frame by the aim yaw; the collective split.
  const float cs = std::cos(m_fAimYaw), sn = std::sin(m_fAimYaw);
  // With the aim yawed 90 degrees, cosine 0 and sine 1, a pitch stick of 1 becomes a roll of -1,
  // so the stick acts relative to the aim.
  const float fPitch = c.fPitch * cs + c.fRoll * sn;
  const float fRoll = c.fRoll * cs - c.fPitch * sn;
  float fYaw = -c.fYaw;
  // One signed collective feeds two inputs that are never both above zero: -0.4 gives throttle 0
  // and brake 0.4.
  const float fThrottle = c.fCollective >= 0.0f ? c.fCollective : 0.0f;
  const float fBrake = c.fCollective >= 0.0f ? 0.0f : -c.fCollective;
  // 2. The snap part takes the AI's lead.
  if (m_snap.m_target.nKind != COrv7ObjPlayerHeliSnapPtr::kNone) m_snap.StickToOffset(c.fYaw, c.fAimLead);
  // 3. Aiming holds the heading: no yaw of its own; the heading hold runs without a lock or with
  // the sticks centred. Released, the heading hold runs and the snap part stops.
  if (c.IsPressed(SBotHeliControl::kAim)) m_snap.Start();
  if (c.IsHeld(SBotHeliControl::kAim)) {
    fYaw = 0.0f;
    if (m_snap.m_target.nKind == COrv7ObjPlayerHeliSnapPtr::kNone || (c.fPitch == 0.0f && c.fRoll == 0.0f)) HoldHeading(fDelta);
    else m_fHoldPhase = 1.0f;
  } else {
    // UpdateLogic sets this flag and m_bYawAllowed to 1 before the AI runs, so a block on either
    // lasts one frame unless repeated.
    if (m_bHeadingHold) HoldHeading(fDelta);
    else m_fHoldPhase = 1.0f;
    if (!m_bYawAllowed) fYaw = 0.0f;
    m_snap.Stop();
  }
  // 4.
  m_engine.SetPitchInput(fPitch);
  m_engine.SetRollInput(fRoll);
  m_engine.SetYawInput(fYaw);
  m_engine.SetThrottleInput(fThrottle);
  m_engine.SetBrakeInput(fBrake);
  // 5. Gun; missiles from launcher 0 while button 2 is down, else from launcher 1 on button 4.
  if (::COrv7ObjEquipment* pGun = m_equipment.m_pGun) {
    pGun->m_bFirePressed = c.IsPressed(SBotHeliControl::kGun) ? 1 : 0;
    pGun->m_bFireHeld = c.IsHeld(SBotHeliControl::kGun) ? 1 : 0;
  }
  const bool bGround = c.IsHeld(SBotHeliControl::kMissileA2G);
  m_equipment.SelectSlot(bGround ? 0 : 1);
  const uint32_t uMissile = bGround ? SBotHeliControl::kMissileA2G : SBotHeliControl::kMissileA2A;
  // The range check guards the launcher array. During a maneuver the launcher's fire flags are not
  // set here.
  if (!m_maneuver.IsPlaying() && m_equipment.m_nSelected >= 0 && m_equipment.m_nSelected < COrv7ObjEquipmentHeliBotUnit::kSelectable) {
    if (::COrv7ObjEquipment* pLauncher = m_equipment.m_apSelectable[m_equipment.m_nSelected]) {
      pLauncher->m_bFirePressed = c.IsPressed(uMissile) ? 1 : 0;
      pLauncher->m_bFireHeld = c.IsHeld(uMissile) ? 1 : 0;
    }
  }
  // 6, 7.
  if (m_maneuver.IsPlaying()) return;
  // Runs just before the evasion test so that the test sees this frame's threat. During a playback
  // the return above keeps the threat it began with.
  FindThreat();
  if (c.IsPressed(SBotHeliControl::kEvasive) && CanStartEvasive()) StartEvasive();
}

}  // namespace ORV
