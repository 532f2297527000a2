#include "game/unit/UnitKinds.h"

#include "game/mission/PlayMode.h"
#include "game/object/ObjPlayer.h"

namespace ORV {

namespace {

constexpr uint32_t kNoControlHold = COrv7UnitPlayer::kRespawn | COrv7UnitPlayer::kMissionEnd;
constexpr uint32_t kTimedReasons = COrv7UnitPlayer::kRespawn | COrv7UnitPlayer::kUnlockDelay;
constexpr float kUnlockDelaySeconds = 5.0f;

}  // namespace

void COrv7UnitNpc::Update(float fDelta) {
  if ((m_uFlags & (kFinished | kExcluded)) != 0 || m_nMembers <= 0 || !IsLocallyControlled(false)) return;
  UpdateOrders(fDelta);
  UpdateDamagePercent();
}

COrv7ObjPlayer* COrv7UnitPlayer::GetAircraft() const { return COrv7ObjPlayer::From(GetMemberObj(0)); }

void COrv7UnitPlayer::SetAircraftHold(bool bOn) const {
  COrv7ObjPlayer* p = GetAircraft();
  if (!p) return;
  if (bOn)
    p->SetControlHold(true);
  else
    p->ClearControlHold(true);
}

void COrv7UnitPlayer::Reset() {
  COrv7Unit::Reset();
  m_uHoldReasons = 0;
  m_uRespawnHold = 0;
  m_holdTimer.StartCountUp(0);
}

void COrv7UnitPlayer::OnMissionEnd() {
  COrv7Unit::OnMissionEnd();
  Hold(kMissionEnd);
}

void COrv7UnitPlayer::Hold(uint32_t uReasons) {
  m_uHoldReasons |= uReasons;
  if ((m_uActionFlags & 0x2u) == 0) SetActionFlags(m_uActionFlags | 0x2u, -1.0f);
  if ((m_uHoldReasons & kNoControlHold) == 0) SetAircraftHold(true);
}

void COrv7UnitPlayer::HoldTimed(uint32_t uReasons, float fSeconds) {
  Hold(uReasons);
  if (fSeconds >= 0.0f) {
    m_holdTimer.Start(fSeconds, 1);
  } else {
    m_holdTimer.Start(0.0f, 0);
  }
}

void COrv7UnitPlayer::HoldForRespawn(float fSeconds, bool bActionBit0) {
  HoldTimed(kRespawn, fSeconds);
  if (bActionBit0) {
    m_uRespawnHold |= 0x1u;
    m_uActionFlags |= 0x1u;
  } else {
    m_uRespawnHold &= ~0x1u;
    m_uActionFlags &= ~0x1u;
  }
  SetActionFlags(m_uActionFlags, -1.0f);
}

void COrv7UnitPlayer::Release(uint32_t uReasons) {
  m_uHoldReasons &= ~uReasons;
  if (m_uHoldReasons != 0)
    SetAircraftHold((m_uHoldReasons & kNoControlHold) == 0);
  else
    ReleaseAll();
}

void COrv7UnitPlayer::ReleaseAll() {
  if ((m_uActionFlags & 0x2u) != 0) {
    uint32_t u = m_uActionFlags & ~0x2u;
    if ((m_uRespawnHold & 0x1u) != 0) {
      u &= ~0x1u;
      m_uRespawnHold &= ~0x1u;
    }
    SetActionFlags(u, -1.0f);
  }
  SetAircraftHold(false);
}

void COrv7UnitPlayer::LockInput(bool a, bool b, bool c) {
  if (COrv7PlayMode::IsMissionRules()) Hold(kInputLock);
  if (COrv7ObjPlayer* p = GetAircraft()) p->LockInput(a, b, c);
}

void COrv7UnitPlayer::UnlockInput(bool a, bool b, bool c) {
  Release(kInputLock);
  if (COrv7PlayMode::IsMissionRules()) HoldTimed(kUnlockDelay, kUnlockDelaySeconds);
  if (COrv7ObjPlayer* p = GetAircraft()) p->UnlockInput(a, b, c);
}

void COrv7UnitPlayer::StartPhase(int32_t nPhase) {
  ResetAll();
  m_nReleaseAllowed = 0;
  StartOrder(FindPhaseOrder(nPhase));
}

void COrv7UnitPlayer::RespawnAt(const zylib::Vector4& position, float fYaw) {
  ResetAll();
  m_nReleaseAllowed = 0;
  Appear(position, {0.0f, fYaw, 0.0f});
}

void COrv7UnitPlayer::Update(float fDelta) {
  if (m_nMembers <= 0 || (m_uFlags & kExcluded) != 0) return;
  const COrv7ObjBase* pFirst = GetMemberObj(0);
  if (!pFirst) return;
  m_next.m_mtxRotation = pFirst->m_next.m_mtxRotation;
  m_next.m_vPosition = pFirst->m_next.m_vPosition;
  UpdateOrders(fDelta);
  m_holdTimer.Update(fDelta);
  if ((m_uHoldReasons & kTimedReasons) != 0 && m_holdTimer.IsStopped()) Release(kTimedReasons);
  if (m_uHoldReasons == 0) ReleaseAll();
}

}  // namespace ORV
