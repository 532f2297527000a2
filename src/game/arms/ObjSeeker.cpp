/*
 * Drives the seeker heads behind the player's lock-on: a head takes a target, turns toward it step
 * by step in the frame of a view locator, and locks once it points closely enough. StartLock
 * begins tracking; Update then checks the target, applies the hold flag and runs the step for the
 * current state, where Track calls the virtual TryLock. A lost target sends the seeker back to
 * idle through Init. The derived seekers refresh their own view before the base update, or put a
 * dwell time before the lock.
 */
#include "game/arms/ObjSeeker.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "core/math/Random.h"
#include "game/arms/ObjLockon.h"
#include "game/camera/CameraMath.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/arms/ArmsCarriers.h"

namespace ORV {

namespace {

constexpr float kTiny = zylib::kTinyThreshold;
constexpr float kTwoPi = 6.28318530718f;

bool AllTiny(const zylib::Vector4& v) {
  return std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny;
}

zylib::Vector4 Normalised(zylib::Vector4 v) {
  if (!AllTiny(v)) {
    const float f = 1.0f / v.Length3();
    v.x *= f;
    v.y *= f;
    v.z *= f;
  }
  return v;
}

// Both vectors must be unit length. Rounding can push the dot product just past 1, where acos
// gives NaN.
float AngleBetween(const zylib::Vector4& a, const zylib::Vector4& b) {
  return std::acos(std::clamp(a.Dot3(b), -1.0f, 1.0f));
}

// v turned about the unit axis k by the angle.
zylib::Vector4 Turned(const zylib::Vector4& v, const zylib::Vector4& k, float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  zylib::Vector4 kv;
  kv.Cross(k, v);
  const float fDot = k.Dot3(v) * (1.0f - c);
  return {v.x * c + kv.x * s + k.x * fDot, v.y * c + kv.y * s + k.y * fDot, v.z * c + kv.z * s + k.z * fDot, v.w};
}

COrv7ObjBase* LocalPlayer() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

// The player's locator, or null without a player.
const zylib::CZyLocator* PlayerLocator() {
  COrv7ObjBase* pPlayer = LocalPlayer();
  return pPlayer ? &pPlayer->m_current : nullptr;
}

}  // namespace

SMultiLockSeekerParams GetMultiLockSeekerParams(int32_t) {
  // The weapon tuner keeps no multi-lock records yet: every type has the defaults.
  return SMultiLockSeekerParams{};
}

// A null owner or a kind of -1 means "keep the current one", so Reset and the dead-target path in
// Update clear the lock without detaching the seeker from its lock-on.
void COrv7Obj_Seeker::Init(int32_t nWeaponKind, COrv7Obj_Lockon* pOwner) {
  COrv7Obj_Lockon* pKeptOwner = pOwner ? pOwner : m_pOwner;
  const int32_t nKind = nWeaponKind == -1 ? m_nWeaponKind : nWeaponKind;
  m_vHeadDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  m_vSavedDirection = {0.0f, 0.0f, 0.0f, 0.0f};
  m_nState = kIdle;
  m_nIndex = -1;
  m_fLockDelay = 0.0f;
  m_fTrackRate = 0.0f;
  m_target = COrv7ObjHandle();
  m_fLockTime = 0.0f;
  m_fRange = 0.0f;
  m_fCone = 0.0f;
  m_bHold = 0;
  m_nWeaponKind = nKind;
  m_pOwner = pKeptOwner;
}

void COrv7Obj_Seeker::StartLock(const COrv7ObjHandle& target, float fRate, float fRange, float fCone,
                                int32_t nIndex) {
  COrv7ObjBase* pObj = target.Get();
  if (!pObj) return;
  m_nState = kTracking;
  m_vHeadDirection = {0.0f, 0.0f, 1.0f, m_vHeadDirection.w};
  m_nIndex = nIndex;
  m_fLockDelay = 0.0f;
  m_fTrackRate = fRate;
  m_target.Set(pObj);
  m_fRange = fRange;
  m_fCone = fCone;
}

zylib::Vector4 COrv7Obj_Seeker::TargetDirectionOf(COrv7ObjBase* pObj) {
  const zylib::CZyLocator* pView = GetViewLocator();
  if (!pObj || !pView) return {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Matrix44 view;
  // The inverse of the view's pose takes the aim point into the view frame, where (0, 0, 1) is
  // straight ahead.
  view.SetRotationTranslationV(pView->GetMatrix(), pView->GetPosition());
  view.Invert();
  const zylib::Vector4& aim = *pObj->GetAimPosition();
  zylib::Vector4 v{aim.x, aim.y, aim.z, 1.0f};
  view.TransformVector4(&v);
  v.w = 0.0f;
  return Normalised(v);
}

// Succeeds from kTracking only, so the owner's callback and the tutorial event come once per lock.
// Clearing the delay lets Track store the head direction in the same call.
bool COrv7Obj_Seeker::TryLock(float fAngle, const COrv7ObjHandle& target) {
  if (!target.Get() || m_nState != kTracking || std::fabs(fAngle) > kLockAngle) return false;
  m_nState = kLocked;
  m_fLockDelay = 0.0f;
  m_fLockTime = 0.0f;
  if (m_pOwner) m_pOwner->OnSeekerLocked(this);
  SendTutorialEvent(kEventLockGained);
  return true;
}

void COrv7Obj_Seeker::Update(float fDelta) {
  m_fLockDelay = std::max(0.0f, m_fLockDelay - fDelta);
  if (COrv7ObjBase* pTarget = m_target.Get()) {
    // This wipe sets the state to idle before CheckTarget runs, so a target that dies or goes
    // inactive sends no lock-lost event.
    if ((pTarget->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) != 0 || !pTarget->HasState(COrv7ObjBase::kActive))
      Init(-1, nullptr);
  }
  if (!CheckTarget()) {
    if (m_nState == kLocked) SendTutorialEvent(kEventLockLost);
    Reset();
  }
  UpdateHold();
  switch (m_nState) {
    case kTracking: Track(fDelta); break;
    case kLocked:
      m_fLockTime += fDelta;
      m_vHeadDirection = TargetDirection();
      break;
    case kHeldTracking:
    case kHeldLocked: Wander(fDelta); break;
    default: break;
  }
}

void COrv7Obj_Seeker::Track(float fDelta) {
  const float fStep = m_fTrackRate * fDelta;
  const zylib::Vector4 t = TargetDirection();
  zylib::Vector4 h = Normalised(m_vHeadDirection);
  zylib::Vector4 axis;
  axis.Cross(h, t);
  const float fAngle = AngleBetween(t, h);
  if (fAngle > m_fCone) {
    m_nState = kIdle;
    return;
  }
  // Rate times kTurnScale is radians per second: a rate of 1000 gives 2.23, or about 0.037 per
  // update at 60 Hz.
  const float fMaxTurn = fStep * kTurnScale;
  float fTurn = fAngle;
  // A target beyond this step gets the largest turn and no lock attempt. Otherwise the head swings
  // the full angle, but TryLock judges the angle from before the turn: with a step of 0.37 and an
  // angle of 0.2, the head lands on target now and can lock in a later update.
  if (fAngle > fMaxTurn && m_nState == kTracking) fTurn = fMaxTurn;
  else TryLock(fAngle, m_target);
  // Parallel vectors give a zero axis, about which no turn is defined.
  if (!AllTiny(axis)) h = Turned(h, Normalised(axis), fTurn);
  h = Normalised(h);
  if (!(m_fLockDelay > 0.0f)) {
    m_vHeadDirection.x = h.x;
    m_vHeadDirection.y = h.y;
    m_vHeadDirection.z = h.z;
  }
}

// In the held states m_fLockTime is a jitter timer. Past 0.05 s the head jumps to the saved
// direction tilted by up to 4 degrees (0.0698132 rad) and spun about the forward axis; starting
// from the saved direction keeps the offsets from adding up.
void COrv7Obj_Seeker::Wander(float fDelta) {
  m_fLockTime += fDelta;
  if (!(m_fLockTime > 0.05f)) return;
  const float a = static_cast<float>(CrtRand()) / 32767.0f * 0.0698132f;
  const float b = static_cast<float>(CrtRand()) / 32767.0f * kTwoPi;
  zylib::Vector4 v = Turned(m_vSavedDirection, {1.0f, 0.0f, 0.0f, 0.0f}, a);
  v = Turned(v, {0.0f, 0.0f, 1.0f, 0.0f}, b);
  v.w = 0.0f;
  m_vHeadDirection = v;
  m_fLockTime = 0.0f;
}

bool COrv7Obj_Seeker::IsInView(COrv7ObjBase* pObj, float fRange, float fCone) {
  const COrv7ObjBase* pPlayer = LocalPlayer();
  if (!pObj || !pPlayer || !pObj->CanLockOn(nullptr) || !pObj->IsLockable()) return false;
  const zylib::Vector4& aim = *pObj->GetAimPosition();
  const zylib::Vector4& at = pPlayer->GetPosition();
  const zylib::Vector4 d{aim.x - at.x, aim.y - at.y, aim.z - at.z, 0.0f};
  if (!AllTiny(d) && d.Dot3(d) > fRange * fRange) return false;
  // A tracking seeker skips the view cone here because Track tests the cone against the moving
  // head.
  if (m_nState == kTracking) return true;
  const float a = AngleBetween({0.0f, 0.0f, 1.0f, 0.0f}, TargetDirectionOf(pObj));
  if (a > fCone) {
    if (m_nState == kLocked) SendTutorialEvent(kEventLockLost);
    return false;
  }
  return true;
}

// Setting the hold flag parks a tracking or locked seeker and saves its head. Release restores the
// head but resumes in kTracking, so an earlier lock must be won again.
void COrv7Obj_Seeker::UpdateHold() {
  if (m_nState == kIdle) return;
  if (IsHeld() && !m_bHold) {
    m_vHeadDirection = m_vSavedDirection;
    m_nState = kTracking;
  } else if ((m_nState == kTracking || m_nState == kLocked) && m_bHold) {
    m_fLockTime = 0.0f;
    m_nState = m_nState == kLocked ? kHeldLocked : kHeldTracking;
    m_vSavedDirection = m_vHeadDirection;
  }
}

const zylib::CZyLocator* COrv7Obj_Seeker::GetViewLocator() { return PlayerLocator(); }

float COrv7Obj_Seeker::GetTrackError() {
  if (m_nState == kIdle || !m_target.Get() || std::fabs(m_fCone) < kTiny) return 0.0f;
  return std::clamp(AngleBetween(Normalised(m_vHeadDirection), TargetDirection()) / m_fCone, 0.0f, 1.0f);
}

bool COrv7Obj_Seeker::ProjectMarker(zylib::Vector2* pScreen) {
  if (!pScreen || m_nState == kIdle || m_fLockDelay > 0.0f) return false;
  COrv7ObjBase* pTarget = m_target.Get();
  const zylib::CZyLocator* pView = GetViewLocator();
  if (!pTarget || !pView) return false;
  const zylib::Vector4& from = pView->GetPosition();
  const zylib::Vector4& aim = *pTarget->GetAimPosition();
  const zylib::Vector4 d{aim.x - from.x, aim.y - from.y, aim.z - from.z, 0.0f};
  // Placing the point at the target's distance along the head makes the marker meet the aim point
  // as the head comes to bear.
  const float fDistance = d.Length3();
  const zylib::Vector4 head = pView->GetMatrix().RotateVector({m_vHeadDirection.x, m_vHeadDirection.y,
                                                               m_vHeadDirection.z, 0.0f});
  const zylib::Vector4 p{from.x + head.x * fDistance, from.y + head.y * fDistance, from.z + head.z * fDistance, 1.0f};
  return WorldToScreen(pScreen, p, false) != 0;
}

// The view is refreshed first because the base update measures the target direction in it.
void COrv7Obj_SeekerGPB::Update(float fDelta) {
  // The arms manager predicts no bomb impact point yet: the view is the player's.
  if (const zylib::CZyLocator* pPlayer = PlayerLocator()) m_view.Assign(*pPlayer);
  COrv7Obj_Seeker::Update(fDelta);
}

// The caller's rate is ignored; 10000 allows about 0.37 rad per update at 60 Hz.
void COrv7Obj_SeekerHeli4AGM::StartLock(const COrv7ObjHandle& target, float, float fRange, float fCone,
                                        int32_t nIndex) {
  COrv7Obj_Seeker::StartLock(target, 10000.0f, fRange, fCone, nIndex);
}

void COrv7Obj_SeekerHeli4AGM::Update(float fDelta) {
  if (COrv7ObjBase* pPlayer = LocalPlayer()) pPlayer->GetFireLocator(&m_view, 0);
  COrv7Obj_Seeker::Update(fDelta);
}

bool COrv7Obj_SeekerXAAM::IsSpecialMode() {
  COrv7ObjBase* p = ArmsPlayerByKind(LocalPlayer());
  const COrv7Obj_Dfm* pDfm = p ? ObjWorld().GetPlayerDfm(p) : nullptr;
  return pDfm && ((ArmsDfmFlags(pDfm) & 0x2u) != 0 || (ObjWorld().GetPlayerAsmFlags(p) & 0x60u) != 0);
}

// Reset also arrives here, as Init is virtual, so losing the target clears the dwell.
void COrv7Obj_SeekerXAAM::Init(int32_t nWeaponKind, COrv7Obj_Lockon* pOwner) {
  COrv7Obj_Seeker::Init(nWeaponKind, pOwner);
  const SMultiLockSeekerParams params = GetMultiLockSeekerParams(m_nWeaponKind);
  m_fLockDelaySetting = params.fLockDelay;
  m_fDwellNeeded = params.fDwell;
  m_fDwell = 0.0f;
}

void COrv7Obj_SeekerXAAM::StartLock(const COrv7ObjHandle& target, float fRate, float fRange, float fCone,
                                    int32_t nIndex) {
  COrv7Obj_Seeker::StartLock(target, fRate, fRange, fCone, nIndex);
  if (m_nState != kIdle && IsSpecialMode()) {
    m_fLockDelay = m_fLockDelaySetting;
    m_fTrackRate = 1000.0f;
  }
}

bool COrv7Obj_SeekerXAAM::TryLock(float fAngle, const COrv7ObjHandle& target) {
  if (IsSpecialMode() && m_fDwell < m_fDwellNeeded) return false;
  return COrv7Obj_Seeker::TryLock(fAngle, target);
}

void COrv7Obj_SeekerXAAM::Update(float fDelta) {
  COrv7Obj_Seeker::Update(fDelta);
  // Dwell grows only after the lock delay has run out. It is added after the base update, so
  // TryLock sees the new value one update later.
  if (IsSpecialMode() && (m_nState == kTracking || IsHeld()) && !(m_fLockDelay > 0.0f)) m_fDwell += fDelta;
}

float COrv7Obj_SeekerXAAM::GetTrackError() {
  if (!IsSpecialMode()) return COrv7Obj_Seeker::GetTrackError();
  // In special mode the value rises toward 1 as the dwell fills, while the base value falls toward
  // 0 as the head closes in.
  if (m_nState == kIdle || std::fabs(m_fDwellNeeded) < kTiny) return 0.0f;
  return std::clamp(m_fDwell / m_fDwellNeeded, 0.0f, 1.0f);
}

}  // namespace ORV
