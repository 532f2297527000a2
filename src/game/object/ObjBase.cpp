/*
 * Keeps a game object's state bits, poses, target and owned parts, and gives the default steps
 * that derived kinds build on. Movement and rotation write m_next, while GetForward and
 * GetRotationAngles read m_current, until UpdateTransform copies one to the other. Update runs
 * PreUpdate, UpdateBody and PostUpdate in that order, and UpdateBody calls UpdateLogic only if
 * UpdateState reports the object active. Object id and generation together tell whether a stored
 * target still means the same object.
 */
#include "game/object/ObjBase.h"

#include <cmath>

#include "engine/model/Actor.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjManager.h"
#include "game/mission/PlayMode.h"

namespace ORV {

namespace {

// Set before any dynamic initialisation, so objects built as statics get proper serials too. The
// counter has no lock, so serials must not be taken on two threads at once.
constinit int32_t g_nSerialCounter = 1;

void SetIdentityPose(zylib::CZyLocator& pose) {
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

// A component that is not a number, infinite or of magnitude 2^24 or more.
bool IsBad(float f) { return !std::isfinite(f) || std::fabs(f) >= 16777216.0f; }
bool IsBad3(const zylib::Vector4& v) { return IsBad(v.x) || IsBad(v.y) || IsBad(v.z); }

}  // namespace

int32_t COrv7Obj::TakeSerial() { return g_nSerialCounter++; }

COrv7Obj::COrv7Obj() : m_nSerial(TakeSerial()) {
  SetIdentityPose(m_current);
  SetIdentityPose(m_next);
}

COrv7ObjBase::COrv7ObjBase() {
  m_nCategory = kObjCategoryNone;
  m_nKind = kObjKindBase;
  // The parts point back at this object, so a memberwise copy would have parts that still point at
  // the original.
  m_life.m_pOwner = this;
  m_attribute.m_pOwner = this;
  m_effect.m_pOwner = this;
  m_collision.m_pOwner = this;
  Reset();  // the base's own Reset: no derived part exists yet
}

COrv7ObjBase::~COrv7ObjBase() {
  // Virtual calls from here reach the base's own Release.
  Release();
  m_loopSound = {{0, 0}, nullptr};
  m_secondSound = {{0, 0}, nullptr};
}

bool COrv7ObjBase::IsFlag10Target() {
  if (m_pFlight && (m_pFlight->m_uFlags & 0x8u) != 0) return false;
  if ((m_attribute.m_uFlags & 0x403800u) != 0) return false;
  return (m_attribute.m_uFlags & 0x10u) != 0;
}

// Activate grants kLockOnAllowed to objects that are not auto-controlled, so being on radar alone
// is not enough for a lock.
bool COrv7ObjBase::CanLockOn(const int32_t* pRadarContext) {
  return IsTargetable() && IsOnRadar(pRadarContext) && HasState(kLockOnAllowed);
}

bool COrv7ObjBase::IsOnRadar(const int32_t* pRadarContext) {
  if ((pRadarContext && pRadarContext[0] != 0) || COrv7PlayMode::IsMissionRules()) return HasState(kOnRadar);
  return HasState(kCloseRange);
}

bool COrv7ObjBase::IsTargetable() {
  return (m_attribute.m_uStatus & 0x1u) == 0 && (m_attribute.m_uFlags & 0x40u) != 0 && m_life.IsAlive() &&
         HasState(kActive) && !HasState(kNotTargetable);
}

int32_t COrv7ObjBase::SetTarget(COrv7ObjBase* pObj) {
  m_target.Set(pObj);
  OnTargetChanged();
  return 0;
}

int32_t COrv7ObjBase::SetTargetByUnit(int32_t nUnit, int32_t nMember) {
  m_target.SetByUnit(nUnit, nMember);
  OnTargetChanged();
  return 0;
}

int32_t COrv7ObjBase::SetTargetBySlot(int32_t nId) {
  m_target.SetBySlot(nId);
  OnTargetChanged();
  return 0;
}

const zylib::Vector4* COrv7ObjBase::GetAimPosition() {
  if (m_nCategory == kObjCategoryAircraft || m_nCategory == kObjCategoryHeli) return &m_current.m_vPosition;
  return &m_model.m_vCentre;
}

// A bad value sends the object to the origin instead of keeping the old position, so it is not
// carried into later steps.
void COrv7ObjBase::SetNextPosition(const zylib::Vector4& v) {
  if (IsBad3(v)) {
    m_next.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    return;
  }
  m_next.m_vPosition = {v.x, v.y, v.z, 1.0f};
}

// Yaw, pitch and roll are applied in that fixed order; another order gives another pose. A bad
// angle leaves the identity even when bReset is false, so the earlier rotation is lost.
void COrv7ObjBase::Rotate(const zylib::Vector4& angles, bool bReset) {
  if (IsBad3(angles)) {
    m_next.m_mtxRotation.SetIdentity();
    return;
  }
  if (bReset) m_next.m_mtxRotation.SetIdentity();
  m_next.RotateY(angles.y);
  m_next.RotateX(angles.x);
  m_next.RotateZ(angles.z);
}

// All rows are tested before the store, so m_next gets the whole matrix or the identity, not a
// mix.
void COrv7ObjBase::SetNextMatrix(const zylib::Matrix34& m) {
  for (const zylib::Vector4& row : m.row) {
    if (IsBad3(row)) {
      m_next.m_mtxRotation.SetIdentity();
      return;
    }
  }
  m_next.m_mtxRotation = m;
}

zylib::Vector4* COrv7ObjBase::GetNextPosition(zylib::Vector4* pOut) {
  *pOut = m_next.m_vPosition;
  return pOut;
}

zylib::Vector4* COrv7ObjBase::GetRotationAngles(zylib::Vector4* pOut) {
  zylib::EulerAngles a;
  zylib::MatrixToEulerAngles(&a, m_current.m_mtxRotation);
  *pOut = {a.pitch, a.yaw, a.roll, 0.0f};
  return pOut;
}

float* COrv7ObjBase::GetForward(float* pOut) {
  const zylib::Vector4& f = m_current.m_mtxRotation.row[2];
  pOut[0] = f.x;
  pOut[1] = f.y;
  pOut[2] = f.z;
  return pOut;
}

zylib::CZyLocator* COrv7ObjBase::GetFireLocator(zylib::CZyLocator* pOut, int32_t) {
  pOut->Assign(m_current);
  return pOut;
}

void COrv7ObjBase::SetModelVisible(bool bShow, bool bSecond) {
  if (COrv7Actor* pActor = GetActor()) {
    // The first switch hides, so its sense is inverted: bShow true writes 0. The second is written
    // as given.
    pActor->m_abDisplaySwitch[0] = bShow ? 0 : 1;
    pActor->m_abDisplaySwitch[1] = bSecond ? 1 : 0;
  }
}

void COrv7ObjBase::Setup() {
  BindComponents();
  m_uState |= kSetUp;
}

void COrv7ObjBase::Restart() {
  m_nGeneration = 0;
  m_nPerLife = 0;
  Reset();
}

void COrv7ObjBase::Reset() {
  // Keeps just kSetUp: the object is inactive until Activate, but still counts as set up.
  m_uState &= kSetUp;
  m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  m_deathTimer.Stop();
  m_lockOnTimer.Stop();
}

void COrv7ObjBase::BindComponents() {
  if (m_pFlight) return;  // the mission-data part is not built yet
  if (m_pScriptControl) {
    m_pScriptControl->Setup();
    return;
  }
  m_attribute.ApplyCategoryFlags(this);
}

void COrv7ObjBase::Release() {
  delete m_pFlight;
  m_pFlight = nullptr;
  delete m_pScriptControl;
  m_pScriptControl = nullptr;
  StopSounds();
  // Moves the generation away from the one that targets stored, so IsTargeting stops matching
  // them. The deleted pointers are null by now, so the destructor can run this again.
  m_nGeneration = 255;
}

void COrv7ObjBase::Update(float fDelta) {
  PreUpdate(fDelta, 0);
  UpdateBody(fDelta, 0);
  PostUpdate(fDelta);
}

int32_t COrv7ObjBase::UpdateMovement(float fDelta) {
  if (fDelta > 0.0f) {
    // Velocity 250 along z with fDelta 0.02 moves m_next by 5; m_current stays behind until
    // UpdateTransform.
    zylib::Vector4 p = m_next.m_vPosition;
    p.x += m_vVelocity.x * fDelta;
    p.y += m_vVelocity.y * fDelta;
    p.z += m_vVelocity.z * fDelta;
    SetNextPosition(p);
  }
  return 0;
}

void COrv7ObjBase::SyncModel(int32_t nValue, const zylib::CZyLocator& pose, COrv7ObjBase*) {
  m_model.UpdateActorPose(nValue, pose);
}

void COrv7ObjBase::UpdateAfterMove(float) {}

bool COrv7ObjBase::Destroy(uint32_t, float fEffectScale) {
  m_fEffectScale = fEffectScale;
  // Repeated calls change the effect scale but do not restart the death timer.
  if (!HasState(kDying)) {
    m_uState |= kDying;
    m_deathTimer.Start(0.0f, 1);
  }
  return true;
}

void COrv7ObjBase::PostMoveCheck(float fDelta) {
  if (m_pScriptControl) m_pScriptControl->PostMoveCheck(fDelta);
}

void COrv7ObjBase::Activate() {
  m_uState |= kActive | kActivated;
  if (!IsAutoControlled()) m_uState |= kLockOnAllowed;
}

// kLockOnAllowed survives, but IsTargetable also asks for kActive, so a deactivated object cannot
// be locked.
void COrv7ObjBase::Deactivate() { m_uState &= ~(kActive | kActivated | kDying); }

void COrv7ObjBase::Fire(const void*) {}  // no arms manager makes launchers yet

bool COrv7ObjBase::UpdateState(float) {
  if (m_pParent && (m_attribute.m_uFlags & 0x800u) != 0) m_uState |= kAttached;
  return HasState(kActive);
}

void COrv7ObjBase::UpdateBody(float fDelta, int32_t) {
  if (UpdateState(fDelta)) UpdateLogic(fDelta, 0);
}

void COrv7ObjBase::PostUpdate(float) {
  // The attached mark that UpdateState sets ends with the update and has to be set again in the
  // next one.
  m_uState &= ~kAttached;
  m_lastTarget = m_target.m_handle;
}

COrv7Obj_Flight* COrv7ObjBase::EnsureFlight() {
  if (!m_pFlight) m_pFlight = new COrv7Obj_Flight(this);
  return m_pFlight;
}

// Null means a script control already exists, unlike EnsureFlight, which returns the existing
// part. Release deletes both.
COrv7Obj_Gunner* COrv7ObjBase::EnsureScriptControl() {
  if (m_pScriptControl) return nullptr;
  m_pScriptControl = new COrv7Obj_Gunner(this);
  return m_pScriptControl;
}

void COrv7ObjBase::RenewSerial() {
  m_nSerial = TakeSerial();
  ++m_nGeneration;
  // The mission events store the new generation as the slot's hold value.
  if (COrv7ObjManager* pManager = CurrentObjManager()) {
    // The slot is written only while it still holds this object, so a reused slot keeps the hold
    // value of its new object.
    if (pManager->GetObj(m_nObjId) == this && m_nObjId >= 0) pManager->SetHoldValue(m_nObjId, m_nGeneration);
  }
}

void COrv7ObjBase::SaveActiveBits() {
  // The shift needs the saved bits to lie two places above the active ones in the enum. Saving
  // twice without a restore stores the cleared bits, and the restore then leaves the object
  // inactive.
  m_uState = (m_uState & ~(kSavedActive | kSavedActivated)) | ((m_uState & (kActive | kActivated)) << 2);
  m_uState &= ~(kActive | kActivated);
}

void COrv7ObjBase::RestoreActiveBits() {
  m_uState = (m_uState & ~(kActive | kActivated)) | ((m_uState & (kSavedActive | kSavedActivated)) >> 2);
  m_uState &= ~(kSavedActive | kSavedActivated);
}

bool COrv7ObjBase::IsNpc() const {
  return !IsPlayer() && !IsOtherPlayer() && !IsBot() && (m_attribute.m_uFlags & 0x4u) == 0;
}

bool COrv7ObjBase::IsLocallyControlled() const {
  // Online without authority only the player qualifies; offline or with authority, bots and
  // objects with control bit 0x1 do as well.
  return IsPlayer() || (!(COrv7PlayMode::IsOnline() && !COrv7PlayMode::HasAuthority()) && (IsBot() || (m_attribute.m_uControl & 0x1u) != 0));
}

bool COrv7ObjBase::IsLockable() const {
  return !HasState(kHiddenByPath) && (m_attribute.m_uStatus & 0x44u) == 0;
}

bool COrv7ObjBase::IsTargeting(const COrv7ObjBase* pOther) const {
  return pOther && m_target.m_nId == pOther->m_nObjId && m_target.m_nGeneration == pOther->m_nGeneration;
}

void COrv7ObjBase::ClearTarget() {
  m_target.Reset();
  OnTargetChanged();
}

float COrv7ObjBase::GetSpeed() const {
  if (std::fabs(m_vVelocity.x) < zylib::kTinyThreshold && std::fabs(m_vVelocity.y) < zylib::kTinyThreshold &&
      std::fabs(m_vVelocity.z) < zylib::kTinyThreshold)
    return 0.0f;
  return std::sqrt(m_vVelocity.Dot3(m_vVelocity));
}

// Taken from the two poses and not from m_vVelocity, so it must run before UpdateTransform makes
// them equal. Going from z 100 to 105 in 0.02 s gives 250.
zylib::Vector4* COrv7ObjBase::GetStepVelocity(float fDelta, zylib::Vector4* pOut) const {
  if (!(fDelta > 0.0f)) {
    *pOut = {0.0f, 0.0f, 0.0f, 0.0f};
    return pOut;
  }
  const zylib::Vector4& n = m_next.m_vPosition;
  const zylib::Vector4& c = m_current.m_vPosition;
  *pOut = {(n.x - c.x) / fDelta, (n.y - c.y) / fDelta, (n.z - c.z) / fDelta, 0.0f};
  return pOut;
}

bool COrv7ObjBase::HitsSegment(const zylib::Vector4& a, const zylib::Vector4& b) const {
  if (!HasState(kActivated)) return false;
  const COrv7Actor* pActor = GetActor();
  // An object without hit points lets the segment through if it has flag 0x2, an actor of a draw
  // type other than 4 and a model mode other than 1.
  if (m_life.m_fHitPoints <= 0.0f && (m_attribute.m_uFlags & 0x2u) != 0 && pActor && pActor->m_nDrawType != 4 &&
      m_model.m_nMode != 1)
    return false;
  return m_model.HitsSegment(a, b);
}

bool COrv7ObjBase::ContainsPoint(const zylib::Vector4& p, float fRadius) const {
  return HasState(kActivated) && m_model.ContainsPoint(p, fRadius);
}

void COrv7ObjBase::StopSounds() {
  // No sound object exists yet, so no reference is still valid: both are only cleared.
  m_loopSound = {{0, 0}, nullptr};
  m_secondSound = {{0, 0}, nullptr};
}

void COrv7ObjBase::OnCreateCompleted() {
  if (GetActor()) SyncModel(0, m_current, this);
}

void COrv7ObjBase::UpdateTransform(bool bResetVelocity) {
  m_current.Assign(m_next);
  if (bResetVelocity) m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
}

void COrv7ObjBase::DestroyWithDelay(float fSeconds) {
  if (fSeconds < 0.0f) fSeconds = 0.0f;
  if (COrv7Actor* pActor = GetActor()) pActor->m_fDamagedFrame = 30.0f * fSeconds;
  Destroy(0x800000u, fSeconds);
}

bool COrv7ObjBase::IsUpAxisTiltedOver(float fDegrees) const {
  // For a unit up axis, its y is the cosine of the tilt. With fDegrees 60 the limit is 0.5: a tilt
  // of 70 degrees gives 0.34 and true, one of 30 degrees gives 0.87 and false.
  return std::cos(fDegrees * 0.017453292f) > m_current.m_mtxRotation.row[1].y;
}

COrv7ObjAircraft::COrv7ObjAircraft(uint32_t uTypeId) {
  m_nKind = kObjKindAircraft;
  m_nCategory = kObjCategoryAircraft;
  m_nTypeId = static_cast<int32_t>(uTypeId);
}

}  // namespace ORV
