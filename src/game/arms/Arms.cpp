#include "game/arms/Arms.h"

#include "engine/model/Actor.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/Camera.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjManager.h"

namespace ORV {

namespace {
void CopyPose(const zylib::CZyLocator& from, zylib::CZyLocator* pOut) {
  pOut->m_mtxRotation = from.m_mtxRotation;
  pOut->m_vPosition = from.m_vPosition;
}
}  // namespace

// ---- behaviour base ----

struct SArmsBehaviorState {
  zylib::CZyLocator locator;
};

COrv7ArmsBehavior::~COrv7ArmsBehavior() {
  m_pRecord = nullptr;
  m_pWeapon = nullptr;
  m_bEnded = 0;
}

void COrv7ArmsBehavior::Bind(COrv7ArmsTemplate* pWeapon, void* pRecord) {
  m_pWeapon = pWeapon;
  m_pRecord = pRecord;
}

void COrv7ArmsBehavior::Start(const SArmsSpawnRecord&, COrv7ArmsTemplate*) { ++m_anCalls[kStart]; }
void COrv7ArmsBehavior::Move(float) { ++m_anCalls[kMove]; }
bool COrv7ArmsBehavior::IsFinished() const { return m_bEnded != 0; }
void COrv7ArmsBehavior::GetLocator(zylib::CZyLocator* pOut) const {
  if (m_pRecord) CopyPose(static_cast<const SArmsBehaviorState*>(m_pRecord)->locator, pOut);
}
void COrv7ArmsBehavior::Finish() { ++m_anCalls[kFinish]; }
void COrv7ArmsBehavior::OnImpact(const SArmsHitRecord& hit, int32_t) {
  ++m_anCalls[kOnImpact];
  m_pLastImpactObject = hit.pObject;
}
void COrv7ArmsBehavior::UpdateGuidance(float) { ++m_anCalls[kUpdateGuidance]; }
void COrv7ArmsBehavior::Update(float) { ++m_anCalls[kUpdate]; }
void COrv7ArmsBehavior::ApplyToObject(float) { ++m_anCalls[kApplyToObject]; }
void COrv7ArmsBehavior::SyncFromObject() { ++m_anCalls[kSyncFromObject]; }

// ---- weapon object ----

COrv7Arms::COrv7Arms(uint32_t uType) {
  m_nTypeId = static_cast<int32_t>(uType);
  m_nKind = kObjKindArms;
  m_nCategory = kObjCategoryArms;
}

void COrv7Arms::GetLocator(zylib::CZyLocator* pOut) const { CopyPose(m_current, pOut); }

void COrv7Arms::Launch(const SArmsSpawnRecord& spawn) {
  m_uFlags |= kLaunched;
  m_nSerial = COrv7Obj::TakeSerial();
  m_nTypeId = spawn.nType;
  m_current.m_mtxRotation = spawn.rotation;
  m_current.m_vPosition = spawn.position;
  m_next.m_mtxRotation = spawn.rotation;
  m_next.m_vPosition = spawn.position;
  m_nShotSerial = spawn.nSerial;
  m_uLockKind = spawn.uLockKind;
  m_uSalvoIndex = static_cast<uint8_t>(spawn.nSalvoIndex & 0xFF);
  m_fAge = 0.0f;
  COrv7ObjManager* pObjects = CurrentObjManager();
  m_pTarget = pObjects ? pObjects->GetObj(spawn.nTargetId) : nullptr;
  m_pOwner = pObjects ? pObjects->GetObj(spawn.nOwnerId) : nullptr;
  m_pShooter = GetShooterObject(GetOwner());
  m_targetHandle = COrv7ObjHandle();
  m_ownerHandle = COrv7ObjHandle();
  if (m_pTarget) m_targetHandle.Set(m_pTarget);
  if (m_pOwner) m_ownerHandle.Set(m_pOwner);
  m_nTeam = m_pOwner ? m_pOwner->m_nSide : 0;
}

// ---- template base ----

COrv7Actor* COrv7ArmsTemplate::GetModel() const {
  const COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  const COrv7ArmsResource* pResource = pManager ? pManager->GetResource() : nullptr;
  return pResource ? pResource->GetModel(this) : nullptr;
}

bool COrv7ArmsTemplate::IsFinished() const { return GetBehaviorBase()->IsFinished(); }

void COrv7ArmsTemplate::Launch(const SArmsSpawnRecord& spawn) {
  COrv7Arms::Launch(spawn);
  m_next.m_mtxRotation = spawn.rotation;
  m_next.m_vPosition = spawn.position;
  m_current = m_next;
  ResetParams();
  GetBehavior()->Start(spawn, this);
}

void COrv7ArmsTemplate::Terminate() {
  GetBehavior()->Finish();
  m_uFlags &= ~kLaunched;
}

void COrv7ArmsTemplate::UpdateGuidance(float fDelta) { GetBehavior()->UpdateGuidance(fDelta); }
void COrv7ArmsTemplate::Move(float fDelta) { GetBehavior()->Move(fDelta); }
void COrv7ArmsTemplate::Update(float fDelta) {
  m_fAge += fDelta;
  GetBehavior()->Update(fDelta);
}
void COrv7ArmsTemplate::ApplyBehavior(float fDelta) { GetBehavior()->ApplyToObject(fDelta); }
void COrv7ArmsTemplate::CheckActivation() { GetBehavior()->CheckActivation(); }
void COrv7ArmsTemplate::GetLocator(zylib::CZyLocator* pOut) const { GetBehaviorBase()->GetLocator(pOut); }
bool COrv7ArmsTemplate::IsHoming() const { return GetBehaviorBase()->IsHoming(); }
void COrv7ArmsTemplate::SetTarget(int32_t a, int32_t b) { GetBehavior()->SetTarget(a, b); }

void COrv7ArmsTemplate::CommitTransform() {
  GetBehavior()->SyncPosition();
  m_current = m_next;
  GetBehavior()->SyncFromObject();
}

const zylib::CZyLocator* COrv7ArmsTemplate::GetState() const {
  const void* p = GetBehaviorBase()->GetArmsObj();
  return p ? &static_cast<const SArmsBehaviorState*>(p)->locator : &m_current;
}

void COrv7ArmsTemplate::OnHit(COrv7ObjBase* pObj, const zylib::Vector4& hit, int32_t nValue, float fValue,
                              int32_t nNotify) {
  const SArmsHitRecord record = {{hit.x, hit.y, hit.z, hit.w}, {0.0f, 0.0f, 0.0f, 0.0f}, pObj, nValue, fValue, 0};
  GetBehavior()->OnImpact(record, nNotify);
}

void COrv7ArmsTemplate::Render(const ::CameraView* pView) {
  COrv7Actor* pActor = GetModel();
  if (!pActor) return;
  zylib::CZyLocator locator;
  CopyPose(m_current, &locator);
  if (GetBehaviorBase()->IsActive()) GetLocator(&locator);
  // The part-animation track, level of detail and draw belong to the actor builder (not built).
  pActor->m_vPosition = locator.m_vPosition;
  if (pView) {
    const zylib::Vector4& a = pView->GetAnchorPosition();
    pActor->Translate(zylib::Vector4{-a.x, -a.y, -a.z, 0.0f});
  }
}

// ---- shared operations ----

COrv7ObjBase* GetShooterObject(COrv7ObjBase* pOwner) {
  // Units carry no mount reference yet: with or without a unit the owner fires for itself.
  return pOwner;
}

bool ApplyDfmVersusDamageFactor(COrv7ObjBase* pAttacker, COrv7ObjBase* pVictim, float* pfDamage) {
  if (!pAttacker || !pVictim || !pfDamage || COrv7PlayMode::IsMissionRules()) return false;
  if (!pAttacker->IsPlayer() || !pVictim->IsOtherPlayer()) return false;
  COrv7Obj_Dfm* pDfm = pAttacker->GetDfm();
  if (!pDfm || (pDfm->m_uFlags & 0x1u) == 0) return false;
  if (pAttacker->GetTarget() != pVictim) return false;
  *pfDamage *= 0.1f;
  return true;
}

}  // namespace ORV
