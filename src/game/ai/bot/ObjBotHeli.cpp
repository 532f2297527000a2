// The bot helicopter: its reset, action timers and the application of its AI's control record.
#include "game/ai/bot/ObjBotHeli.h"

#include <cmath>
#include <cstring>

#include "core/math/Locator.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"

namespace ORV {

COrv7ObjBotHeli::COrv7ObjBotHeli() {
  m_nKind = kObjKindBotHeli;
  m_nCategory = 5;
  m_ai.m_pOwner = this;
  m_engine.SetOwner(this);
  m_engine.SetHeliOwner(this);
  m_maneuver.SetOwner(this);
  m_online.SetOwner(this);
  m_pOnline = &m_online;
}

COrv7ObjBotHeli::~COrv7ObjBotHeli() { m_pOnline = nullptr; }

void COrv7ObjBotHeli::Reset() {
  COrv7ObjBase::Reset();
  m_ai.Reset();
  m_engine.Reset();
  m_fAimPitch = kAimPitchRest;
  m_fAimYaw = 0.0f;
  m_threat.Clear();
  m_fHoldPhase = 1.0f;
  m_fSinceEvasive = kNoEvasive;
  m_nEvasiveStep = 0;
  m_maneuver.Reset();
  m_uState = 3;
  for (Util::CTimer& t : m_aActionTimers) t = Util::CTimer();
}

float COrv7ObjBotHeli::GetHeliCachedGroundHeight() const { return GetGroundHeight(m_current.m_vPosition); }

int32_t COrv7ObjBotHeli::UpdateMovement(float fDelta) {
  const int32_t n = COrv7ObjBase::UpdateMovement(fDelta);
  m_ai.FetchProbes();
  m_snapshot.Assign(m_current);
  return n;
}

void COrv7ObjBotHeli::Activate() {
  COrv7ObjBase::Activate();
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
  if (!COrv7PlayMode::HasAuthority() || !IsBot()) return;
  for (Util::CTimer& t : m_aActionTimers) t.Update(fDelta);
}

void COrv7ObjBotHeli::StartActionTimer(float fValue) {
  const int32_t n = static_cast<int32_t>(fValue);
  if (n >= 0 && n < kActionTimers) m_aActionTimers[n].StartCountUp(1);
}

void COrv7ObjBotHeli::FindThreat() {
  struct Best {
    const SOrv7HeliData& data;
    COrv7Arms* p = nullptr;
    float t = kNoEvasive;
  } best{m_data};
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
  const int32_t nStep = m_nEvasiveStep < 0 ? 0 : (m_nEvasiveStep > kMaxEvasiveStep ? kMaxEvasiveStep : m_nEvasiveStep);
  return !m_maneuver.IsPlaying() && m_threat.Get() && m_fSinceEvasive > m_data.afEvasionCooldown[nStep];
}

void COrv7ObjBotHeli::StartEvasive() {
  if (m_fSinceEvasive < m_data.fEvasionChainTime)
    m_nEvasiveStep = m_nEvasiveStep + 1 > kMaxEvasiveStep ? kMaxEvasiveStep : m_nEvasiveStep + 1;
  else
    m_nEvasiveStep = 0;
  COrv7Arms* pThreat = m_threat.Get();
  if (pThreat) m_vThreatPosition = pThreat->m_current.m_vPosition;
  m_fSinceEvasive = 0.0f;
  const bool bLeft = m_ai.GetControl().fRoll < 0.0f;
  m_maneuver.Start(bLeft ? 31 : 30, this);
  COrv7MissionEventSink::Get().OnHeliEvasion(this, pThreat, bLeft ? 1 : 0);
}

void COrv7ObjBotHeli::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  m_afTurn[0] = m_afTurn[1] = m_afTurn[2] = 0.0f;
  m_bHeadingHold = m_bYawAllowed = 1;
  m_previous.Assign(m_snapshot);
  StoreCurrentPosition();
  m_ai.Update(fDelta);
  ApplyControls(fDelta);
  m_engine.Update(fDelta);
  m_vVelocity = m_engine.m_velocity;
  SetTarget(m_ai.GetTarget());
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
    if (m_fSinceEvasive < m_data.fEvasionChainTime) m_fSinceEvasive += fDelta;
  } else {
    if (COrv7Arms* pThreat = m_threat.Get()) m_vThreatPosition = pThreat->m_current.m_vPosition;
    m_maneuver.Update(fDelta);
  }
  // 12.
  m_ai.RequestProbes();
  UpdateActionTimers(fDelta);
}

void COrv7ObjBotHeli::ApplyControls(float fDelta) {
  if (m_uObjFlags & kControlHold) return;
  const SBotHeliControl& c = m_ai.GetControl();
  // 1. The sticks turned into the body frame by the aim yaw; the collective split.
  const float cs = std::cos(m_fAimYaw), sn = std::sin(m_fAimYaw);
  const float fPitch = c.fPitch * cs + c.fRoll * sn;
  const float fRoll = c.fRoll * cs - c.fPitch * sn;
  float fYaw = -c.fYaw;
  const float fThrottle = c.fCollective >= 0.0f ? c.fCollective : 0.0f;
  const float fBrake = c.fCollective >= 0.0f ? 0.0f : -c.fCollective;
  // 3. Aiming holds the heading: no yaw of its own (the snap part's lock is not built: the
  // heading hold runs while the sticks are centred). Released, the heading hold runs.
  if (c.IsHeld(SBotHeliControl::kAim)) {
    fYaw = 0.0f;
    if (c.fPitch == 0.0f && c.fRoll == 0.0f) HoldHeading(fDelta);
    else m_fHoldPhase = 1.0f;
  } else {
    if (m_bHeadingHold) HoldHeading(fDelta);
    else m_fHoldPhase = 1.0f;
    if (!m_bYawAllowed) fYaw = 0.0f;
  }
  // 4.
  m_engine.SetPitchInput(fPitch);
  m_engine.SetRollInput(fRoll);
  m_engine.SetYawInput(fYaw);
  m_engine.SetThrottleInput(fThrottle);
  m_engine.SetBrakeInput(fBrake);
  // 6, 7.
  if (m_maneuver.IsPlaying()) return;
  FindThreat();
  if (c.IsPressed(SBotHeliControl::kEvasive) && CanStartEvasive()) StartEvasive();
}

}  // namespace ORV
