// The script control component (COrv7Obj_Gunner): handlers, script tasks, timed bursts, aim, host
// carrying, riders, scripted damage and the physics component.
#include <cmath>
#include <cstdio>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjOnlineStealth.h"
#include "game/object/ObjPhysics.h"

namespace ORV {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;
// Shared by all script controls; until it is set, CallHandler and StartHandler return 3 without
// running anything.
IOrv7ScriptHandlerCaller* s_pCaller = nullptr;
// The model part the clock drives, and its frames a second.
constexpr int32_t kClockPart = 226;
constexpr float kClockFrameRate = 29.999998f;

bool HasClockPart(const COrv7Actor* pActor) {
  if (!pActor) return false;
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s)
    if (const COrv7ActorModel* p = pActor->GetSlot(s); p && p->HasClipKey(kClockPart)) return true;
  return false;
}

// Takes a direction out of the space of m: the rows are the object's axes, so local (0, 0, 1)
// comes back as row[2]. Translation is ignored and w is 0.
zylib::Vector4 Turn(const zylib::Matrix34& m, const zylib::Vector4& v) {
  return {v.x * m.row[0].x + v.y * m.row[1].x + v.z * m.row[2].x, v.x * m.row[0].y + v.y * m.row[1].y + v.z * m.row[2].y,
          v.x * m.row[0].z + v.y * m.row[1].z + v.z * m.row[2].z, 0.0f};
}

// Into the space of m (the transpose).
zylib::Vector4 TurnBack(const zylib::Matrix34& m, const zylib::Vector4& v) {
  // Each component is v projected on one row, which undoes Turn only while the rows are
  // perpendicular and of unit length.
  return {v.x * m.row[0].x + v.y * m.row[0].y + v.z * m.row[0].z, v.x * m.row[1].x + v.y * m.row[1].y + v.z * m.row[1].z,
          v.x * m.row[2].x + v.y * m.row[2].y + v.z * m.row[2].z, 0.0f};
}

float Dot(const zylib::Vector4& a, const zylib::Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
zylib::Vector4 Cross(const zylib::Vector4& a, const zylib::Vector4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
bool Normalise(zylib::Vector4* v) {
  const float l = std::sqrt(Dot(*v, *v));
  // Written as a negated test so that NaN fails too. On failure v is unchanged, and the callers
  // choose their own fallback.
  if (!(l > 0.0f) || !std::isfinite(l)) return false;
  v->x /= l;
  v->y /= l;
  v->z /= l;
  v->w = 0.0f;
  return true;
}

// With both inputs nearly zero the direction is only rounding noise, so the angle is 0 instead of
// an arbitrary atan2 result.
float SmallAngle(float a, float b) { return std::fabs(a) < 1.5258789e-5f && std::fabs(b) < 1.5258789e-5f ? 0.0f : std::atan2(a, b); }

bool IsListedInGunnerMission(const COrv7ObjBase* pObj) {
  COrv7GunnerMissionControl* pGunner = COrv7GunnerMissionControl::GetCurrent();
  if (!pGunner || !pObj) return false;
  return pGunner->GetSequencer().IsBound(pObj);
}

}  // namespace

COrv7Obj_Gunner::COrv7Obj_Gunner(COrv7ObjBase* pOwner) : m_pOwner(pOwner) {}

// The physics component belongs to this object; Setup creates it.
COrv7Obj_Gunner::~COrv7Obj_Gunner() { delete m_pPhysics; }

void COrv7Obj_Gunner::SetHandlerCaller(IOrv7ScriptHandlerCaller* pCaller) { s_pCaller = pCaller; }
IOrv7ScriptHandlerCaller* COrv7Obj_Gunner::GetHandlerCaller() { return s_pCaller; }

const char* COrv7Obj_Gunner::InterfaceClassFor(const COrv7ObjBase* pObj) {
  switch (pObj ? pObj->m_nKind : -1) {
    case kObjKindHuman: return "HumanIF";
    case kObjKindGunner: return "GunnerIF";
    case kObjKindGunnerGround: return "VehicleIF";
    default: return "ObjectIF";
  }
}

void COrv7Obj_Gunner::Setup() {
  if (!m_pOwner) return;
  m_pOwner->m_attribute.ApplyCategoryFlags(m_pOwner);
  // An owner still pending activation gets no physics; a later Setup can create it once the flag
  // is gone. The null test keeps a repeated Setup from leaking the first one.
  if (!m_pPhysics && (m_pOwner->m_attribute.m_uFlags & COrv7Obj_Attribute::kPendingActivation) == 0)
    m_pPhysics = new COrv7Obj_Physics(m_pOwner);
  m_bModelClock = HasClockPart(m_pOwner->GetActor());
  Reset();
}

// Handlers, weapon code, host and name survive a reset. Riders are only forgotten here, not
// deactivated as in DetachRiders.
void COrv7Obj_Gunner::Reset() {
  for (FireRequest& r : m_aFire) r = FireRequest{};
  m_vTargetOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  m_vFireOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  m_fClockTime = 0.0f;
  m_bClockEnabled = false;
  m_vAimDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  m_uEventWord |= 0x1u;
  if (m_pPhysics) m_pPhysics->Reset();
  m_nRiders = 0;
  m_fPostMoveReset = m_fPostMoveTimer = 3.0f;
}

// Registering only fills the slot, and a second call for the same slot replaces the first. The
// caller is not needed until the handler runs.
bool COrv7Obj_Gunner::SetHandler(int32_t nIndex, bool bAsTask, int32_t nValue) {
  if (nIndex < 0 || nIndex >= kCallbacks) {
    std::fprintf(stderr, "script control: handler index %d outside 0..2 ignored\n", nIndex);
    return false;
  }
  m_aHandlers[nIndex] = {true, bAsTask, nValue};
  return true;
}

// A result of 3 means that nothing was called: bad slot, no handler set or no caller. Otherwise
// the caller's own result is passed on. StartHandler differs only in the last argument, which asks
// for a task.
int32_t COrv7Obj_Gunner::CallHandler(int32_t nSlot, const char* pszLabel) {
  if (nSlot < 0 || nSlot >= kCallbacks || !m_aHandlers[nSlot].bSet || !s_pCaller) return 3;
  return s_pCaller->CallHandler(m_pOwner, nSlot, InterfaceClassFor(m_pOwner), pszLabel, false);
}

int32_t COrv7Obj_Gunner::StartHandler(int32_t nSlot, const char* pszLabel) {
  if (nSlot < 0 || nSlot >= kCallbacks || !m_aHandlers[nSlot].bSet || !s_pCaller) return 3;
  return s_pCaller->CallHandler(m_pOwner, nSlot, InterfaceClassFor(m_pOwner), pszLabel, true);
}

void COrv7Obj_Gunner::ApplyMissionMarks(int32_t nPlayType) {
  if (!m_pOwner) return;
  if ((nPlayType == 5 && m_pOwner->GetActor()) || (nPlayType == 4 && m_pOwner->m_nSide == 1))
    m_pOwner->m_attribute.m_uFlags |= COrv7Obj_Attribute::kTargetable;
}

// Where a kind tests both, a pilot mission wins over play type 5: kind 1 gives 33 for pilot, else
// 65 for type 5, else 34. An unknown kind stores -1, and Update then launches nothing. A human
// owner receives the kind itself, not the code.
void COrv7Obj_Gunner::SetWeapon(int32_t nKind) {
  const bool bPilot = COrv7PlayMode::IsPilotMission();
  const bool bType5 = CurrentMissionPlayType() == 5;
  int32_t nId = -1;
  switch (nKind) {
    case 1: nId = bPilot ? 33 : (bType5 ? 65 : 34); break;
    case 2: nId = bPilot ? 31 : (bType5 ? 64 : 32); break;
    case 3: nId = bPilot ? 36 : 35; break;
    case 4: nId = bType5 ? 63 : 55; break;
    case 5: nId = bType5 ? 61 : 44; break;
    case 6: nId = 54; break;
    case 7: nId = 56; break;
    case 8: nId = bType5 ? 62 : 44; break;
    default: break;
  }
  m_nWeaponCode = nId;
  if (COrv7ObjHuman* pHuman = COrv7ObjHuman::Cast(m_pOwner)) pHuman->SetHeldWeapon(nKind);
}

// The interval is both the delay before the first shot and the gap between shots. State 0 is a
// free slot, 1 waits for the first shot and 2 is firing; an interval of zero or less starts in 2
// and fires once an update. Returns false for bad input or when no slot is free.
bool COrv7Obj_Gunner::AddFireBurst(float fInterval, int32_t nCount, int32_t nSubKind, bool bFlag) {
  if (!std::isfinite(fInterval) || nCount < 0) return false;
  for (FireRequest& r : m_aFire) {
    if (r.nState != 0) continue;
    r = FireRequest{};
    r.fFirst = fInterval;
    r.nCount = nCount;
    r.nSubKind = nSubKind;
    r.bWarning = bFlag;
    r.nState = fInterval > 0.0f ? 1 : 2;
    r.fRemaining = fInterval > 0.0f ? fInterval : 0.0f;
    return true;
  }
  return false;
}

bool COrv7Obj_Gunner::AddFireRequest(float fFirst, float fSecond, int32_t nCount, bool bWarning) {
  // Checked before anything is added, so a bad value cannot leave a half-filled request in the
  // table.
  if (!std::isfinite(fSecond)) return false;
  if (!AddFireBurst(fFirst, nCount, 0, bWarning)) return false;
  for (FireRequest& r : m_aFire)
    if (r.nState != 0 && r.nFired == 0 && r.fFirst == fFirst && r.fSecond == 0.0f) r.fSecond = fSecond;
  return true;
}

// A name too long for the buffer is cut and still terminated; null stores an empty name.
void COrv7Obj_Gunner::SetName(const char* pszName) {
  std::snprintf(m_szName, sizeof(m_szName), "%s", pszName ? pszName : "");
}

void COrv7Obj_Gunner::UpdateMovement(float /*fDelta*/) {
  if (m_pPhysics) m_pPhysics->ReadResult();
  if (!m_pOwner) return;
  if ((m_pOwner->m_attribute.m_uFlags & COrv7Obj_Attribute::kHasParent) != 0 && m_pOwner->m_pParent &&
      IsListedInGunnerMission(m_pOwner->m_pParent))
    m_pOwner->UpdateTransform(false);
}

void COrv7Obj_Gunner::Update(float fDelta) {
  // Physics steps even for a dead owner; death stops only the bursts below.
  if (m_pPhysics) m_pPhysics->Step(fDelta);
  if (!m_pOwner || m_pOwner->m_life.IsDead()) return;
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  for (FireRequest& r : m_aFire) {
    if (r.nState == 0) continue;
    if (r.nState == 1 && r.fRemaining <= 0.0f) {
      r.fRemaining = 0.0f;
      r.nState = 2;
    }
    if (r.nState == 2 && r.fRemaining <= 0.0f) {
      if (r.nFired < r.nCount) {
        // Counted before the template is looked up, so a burst without a valid weapon still runs
        // out and frees its slot.
        ++r.nFired;
        // Time overshot is dropped, so gaps round up to whole updates. With 0.25 s and updates of
        // 0.1 s the rest goes 0.15, 0.05, -0.05, and the next shot comes three updates after the
        // last.
        r.fRemaining = r.fFirst;
        const SArmsTemplate* pTemplate =
            pArms && m_nWeaponCode >= 0 ? pArms->GetTemplate(static_cast<uint32_t>(m_nWeaponCode)) : nullptr;
        if (pTemplate) {
          COrv7ArmsLaunchInfo shot;
          shot.Init(m_nWeaponCode, m_pOwner, m_pOwner->GetTarget());
          if (r.bWarning && pTemplate->nClass == 1) shot.uLockKind = 4;
          else if (r.bWarning && pTemplate->nClass == 3) shot.uLockKind = 6;
          ++m_nShots;
          m_pOwner->Fire(&shot);
        }
      }
      // Outside the shot test, so a count of 0 also frees its slot; the last shot frees it in the
      // same update.
      if (r.nFired >= r.nCount) {
        r = FireRequest{};
        continue;
      }
    }
    r.fRemaining -= fDelta;
  }
}

// The offset is in the target's own axes and turns with it: (0, 0, 2) stays 2 units ahead of the
// aim position whichever way the target faces.
zylib::Vector4 COrv7Obj_Gunner::GetTargetAimPoint(COrv7ObjBase* pTarget) const {
  if (!pTarget) return {0.0f, 0.0f, 0.0f, 1.0f};
  const zylib::Vector4* pAim = pTarget->GetAimPosition();
  zylib::Vector4 p = pAim ? *pAim : pTarget->m_current.m_vPosition;
  const zylib::Vector4 off = Turn(pTarget->m_current.m_mtxRotation, m_vTargetOffset);
  return {p.x + off.x, p.y + off.y, p.z + off.z, 1.0f};
}

zylib::Vector4 COrv7Obj_Gunner::GetAimPoint() {
  if (COrv7ObjBase* t = m_pOwner ? m_pOwner->GetTarget() : nullptr) return GetTargetAimPoint(t);
  if (!m_pOwner) return {0.0f, 0.0f, 0.0f, 1.0f};
  const zylib::Vector4& p = m_pOwner->m_current.m_vPosition;
  const zylib::Vector4& f = m_pOwner->m_current.m_mtxRotation.row[2];
  return {p.x + f.x, p.y + f.y, p.z + f.z, 1.0f};
}

void COrv7Obj_Gunner::Aim(float fDelta) {
  COrv7ObjBase* o = m_pOwner;
  if (!o || o->m_nKind == kObjKindHuman) return;
  COrv7ObjBase* t = o->GetTarget();
  // Without a target the wish is the owner's own forward, which becomes (0, 0, 1) in local space,
  // so the aim swings back to straight ahead.
  zylib::Vector4 want = o->m_current.m_mtxRotation.row[2];
  if (t) {
    const zylib::Vector4 aim = GetTargetAimPoint(t);
    const zylib::Vector4* pCentre = o->GetAimPosition();
    const zylib::Vector4 c = pCentre ? *pCentre : o->m_current.m_vPosition;
    want = {aim.x - c.x, aim.y - c.y, aim.z - c.z, 0.0f};
  }
  // The stored direction is local to the owner, so the aim turns along with the body and only the
  // difference has to be caught up.
  want = TurnBack(o->m_current.m_mtxRotation, want);
  // Fails when the aim point coincides with the owner's centre; the previous direction then stays.
  if (Normalise(&want)) {
    // Category 5 snaps onto its target at once. The others, and category 5 without a target, turn
    // gradually.
    if (t && o->m_nCategory == 5) {
      m_vAimDirection = want;
    } else {
      zylib::Vector4& d = m_vAimDirection;
      // Rounding can push the dot product of two unit vectors past 1, where acos would give NaN.
      float fAngle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot(d, want))));
      if (!std::isfinite(fAngle)) fAngle = 0.0f;
      // At most a quarter turn a second, 9 degrees for an update of 0.1 s, and never more than the
      // angle left, so the aim does not overshoot.
      const float fStep = std::fmin(fAngle, kHalfPi * fDelta);
      zylib::Vector4 axis = Cross(d, want);
      if (!Normalise(&axis)) {
        // Straight behind: any perpendicular, the vertical one first.
        axis = Cross(d, {0.0f, 1.0f, 0.0f, 0.0f});
        if (!Normalise(&axis)) axis = {1.0f, 0.0f, 0.0f, 0.0f};
      }
      if (fStep > 0.0f) {
        // Rodrigues' formula: turns d about the axis by fStep.
        const float c = std::cos(fStep), s = std::sin(fStep);
        const zylib::Vector4 k = Cross(axis, d);
        const float kd = Dot(axis, d) * (1.0f - c);
        d = {d.x * c + k.x * s + axis.x * kd, d.y * c + k.y * s + axis.y * kd, d.z * c + k.z * s + axis.z * kd, 0.0f};
      }
      // Renormalised after each turn, or rounding errors would build up over many small steps.
      if (!Normalise(&d)) d = {0.0f, 0.0f, 1.0f, 0.0f};
    }
  }
  const zylib::Vector4& d = m_vAimDirection;
  // Straight ahead must give 0: d = (0, 0, 1) gives -pi/2 + pi/2 = 0, d = (1, 0, 0) gives pi/2 and
  // straight behind gives pi.
  o->SetGroundParamB(std::atan2(-d.z, d.x) + kHalfPi);
  o->SetGroundParamC(std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.y))));
  o->UpdateBonePose(fDelta);
}

void COrv7Obj_Gunner::PostUpdate(float fDelta) {
  Aim(fDelta);
  if (!m_bModelClock) return;
  if (m_bClockEnabled) m_fClockTime += fDelta;
  // The frame is set even while the clock is stopped, so the part holds its place; 2 seconds is
  // about frame 60.
  if (COrv7Actor* pActor = m_pOwner ? m_pOwner->GetActor() : nullptr)
    pActor->SetPartAnimFrame(kClockPart, m_fClockTime * kClockFrameRate, -1);
}

// Deactivates an activated owner whose actor stays culled for the whole reset time without a
// break, 3 seconds after Reset. One update in which this does not hold starts the wait again. A
// timer at zero or below switches the check off.
void COrv7Obj_Gunner::PostMoveCheck(float fDelta) {
  if (!m_pOwner || !(m_fPostMoveTimer > 0.0f)) return;
  const COrv7Actor* pActor = m_pOwner->GetActor();
  if (m_pOwner->HasState(COrv7ObjBase::kActivated) && pActor && (pActor->m_uFlags & COrv7Actor::kCulled) != 0)
    m_fPostMoveTimer -= fDelta;
  else
    m_fPostMoveTimer = m_fPostMoveReset;
  if (m_fPostMoveTimer < 0.0f) m_pOwner->Deactivate();
}

// Stores the owner's present pose relative to the host, as an offset in the host's axes plus
// angles, for FollowHost to apply. Both current poses must be valid at this moment. A null host
// ends the following but leaves the flags as they are.
void COrv7Obj_Gunner::SetHost(COrv7ObjBase* pHost) {
  m_pHost = pHost;
  COrv7ObjBase* o = m_pOwner;
  if (!o || !pHost) return;
  const zylib::Vector4& op = o->m_current.m_vPosition;
  const zylib::Vector4& hp = pHost->m_current.m_vPosition;
  const zylib::Matrix34& hr = pHost->m_current.m_mtxRotation;
  o->m_vAttachOffset = TurnBack(hr, {op.x - hp.x, op.y - hp.y, op.z - hp.z, 0.0f});
  const zylib::Vector4 f = TurnBack(hr, o->m_current.m_mtxRotation.row[2]);
  const zylib::Vector4 r = TurnBack(hr, o->m_current.m_mtxRotation.row[0]);
  const zylib::Vector4 u = TurnBack(hr, o->m_current.m_mtxRotation.row[1]);
  o->m_afAttachExtra[0] = std::asin(std::fmax(-1.0f, std::fmin(1.0f, f.y)));
  o->m_afAttachExtra[1] = SmallAngle(f.x, f.z);
  o->m_afAttachExtra[2] = SmallAngle(r.y, u.y);
  o->m_afAttachExtra[3] = 0.0f;
  // Must be read before the next line sets the flag, or it would always be 1. FollowHost uses it
  // to tell whether the owner was already carried.
  m_uKeep = (o->m_attribute.m_uFlags & COrv7Obj_Attribute::kCutsceneCarried) != 0 ? 1 : 0;
  o->m_attribute.m_uFlags |= COrv7Obj_Attribute::kCutsceneCarried | COrv7Obj_Attribute::kListed;
}

void COrv7Obj_Gunner::FollowHost(float /*fDelta*/) {
  COrv7ObjBase* o = m_pOwner;
  if (!o || !m_pHost) return;
  if (CurrentObjManager() == GetObjManager(1)) o->m_attribute.m_uFlags &= ~COrv7Obj_Attribute::kCutsceneCarried;
  else if (m_uKeep) o->m_attribute.m_uFlags |= COrv7Obj_Attribute::kCutsceneCarried;
  // Uses the host's next pose, not its current one, so the owner does not trail behind; the host's
  // next pose has to be worked out first.
  const zylib::CZyLocator& h = m_pHost->m_next;
  const zylib::Vector4 off = Turn(h.m_mtxRotation, o->m_vAttachOffset);
  o->m_next.m_vPosition = {h.m_vPosition.x + off.x, h.m_vPosition.y + off.y, h.m_vPosition.z + off.z, 1.0f};
  o->m_next.m_mtxRotation = h.m_mtxRotation;
  if (o->m_afAttachExtra[1] != 0.0f) o->m_next.RotateY(o->m_afAttachExtra[1]);
}

void COrv7Obj_Gunner::ApplyDamageAt(const zylib::Vector4& position, int32_t nWeaponKind, float fValue) {
  if (!m_pOwner || !std::isfinite(fValue)) return;
  SArmsImpactData impact;
  impact.Clear();
  impact.uKind = nWeaponKind == 0 ? 2u : (nWeaponKind == 2 ? 75u : 33u);
  impact.fX = position.x;
  impact.fY = position.y;
  impact.fZ = position.z;
  impact.fDamage = fValue;
  m_pOwner->OnDamage(&impact, 0);
}

// Places the impact 10 units from the owner, turning its forward axis about the vertical: 1 is
// behind, 2 and 3 the two sides, anything else ahead. With forward (0, 0, 1), direction 2 gives an
// offset of (10, 0, 0) and direction 3 gives (-10, 0, 0).
void COrv7Obj_Gunner::ApplyDamage(int32_t nDirection, int32_t nWeaponKind, float fValue) {
  if (!m_pOwner) return;
  float fTurn = 0.0f;
  if (nDirection == 1) fTurn = kPi;
  else if (nDirection == 2) fTurn = kHalfPi;
  else if (nDirection == 3) fTurn = -kHalfPi;
  const zylib::Vector4& f = m_pOwner->m_current.m_mtxRotation.row[2];
  const float c = std::cos(fTurn), s = std::sin(fTurn);
  const zylib::Vector4& p = m_pOwner->m_current.m_vPosition;
  ApplyDamageAt({p.x + (f.x * c + f.z * s) * 10.0f, p.y + f.y * 10.0f, p.z + (-f.x * s + f.z * c) * 10.0f, 1.0f},
                nWeaponKind, fValue);
}

void COrv7Obj_Gunner::AddRider(COrv7ObjBase* pObj) {
  if (!pObj) return;
  // An object already listed is not added again, so one RemoveRider is enough to take it off. A
  // full list drops the newcomer silently.
  for (int32_t i = 0; i < m_nRiders; ++i)
    if (m_aRiders[i].IsObject(pObj)) return;
  if (m_nRiders < kRiders) m_aRiders[m_nRiders++].Set(pObj);
}

void COrv7Obj_Gunner::RemoveRider(COrv7ObjBase* pObj) {
  for (int32_t i = 0; i < m_nRiders; ++i) {
    if (!m_aRiders[i].IsObject(pObj)) continue;
    // Close the gap, since the loops here rely on the first m_nRiders entries being the ones in
    // use; the order is kept.
    for (int32_t j = i + 1; j < m_nRiders; ++j) m_aRiders[j - 1] = m_aRiders[j];
    --m_nRiders;
    return;
  }
}

void COrv7Obj_Gunner::DetachRiders() {
  for (int32_t i = 0; i < m_nRiders; ++i) {
    // A handle may no longer give an object, so each one is tested before use.
    if (COrv7ObjBase* p = m_aRiders[i].Get()) {
      p->Deactivate();
      p->m_pParent = nullptr;
    }
  }
  m_nRiders = 0;
  if (!m_pOwner) return;
  // The owner may itself ride on a parent. It leaves that list first, because the list is reached
  // through the parent pointer cleared next.
  if (COrv7ObjBase* pParent = m_pOwner->m_pParent; pParent && pParent->m_pScriptControl)
    pParent->m_pScriptControl->RemoveRider(m_pOwner);
  m_pOwner->m_pParent = nullptr;
  m_pOwner->Deactivate();
}

void COrv7Obj_Gunner::OnDestroyed() {
  // The script hears of the death first, while the riders are still listed and untouched.
  if (m_aHandlers[0].bSet) {
    if (m_aHandlers[0].bAsTask) StartHandler(0, "callback ObjDead");
    else CallHandler(0, "callback ObjDead");
  }
  for (int32_t i = 0; i < m_nRiders; ++i) {
    COrv7ObjBase* p = m_aRiders[i].Get();
    // Only activated humans share the owner's fate; other riders are just dropped from the list.
    if (!p || !p->HasState(COrv7ObjBase::kActivated) || p->m_nKind != kObjKindHuman) continue;
    if (p->m_life.IsDead()) {
      p->Deactivate();
    } else if (p->m_pScriptControl && m_pOwner) {
      // One point more than the rider has left, so the damage passed on exceeds its hit points
      // whatever they are.
      p->m_pScriptControl->ApplyDamageAt(m_pOwner->m_current.m_vPosition, 2, p->m_life.m_fHitPoints + 1.0f);
    }
  }
  m_nRiders = 0;
}

}  // namespace ORV
