/*
 * Runs a weapon shot as a pair: the weapon object holds its poses, age, owner and target, and a
 * behaviour with its own state record decides how it flies. Launch fills the weapon first, since
 * the behaviour then seeds its record from the weapon's type, shot serial and owner. Poses travel
 * from the record's next pose to the weapon's, and CommitTransform makes that pose current and
 * copies both back to the record. CanHit judges whether an object may be struck, hits go out
 * through the arms manager, and OnHit passes an impact to the behaviour. Render draws the pose
 * through an actor shared by weapons of the same type.
 */
#include "game/arms/Arms.h"

#include "engine/model/Actor.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsBlastRequest.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/Camera.h"
#include "game/arms/ArmsCarriers.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "render/CameraSet.h"
#include "sound/ArmsSound.h"

namespace ORV {

namespace {
// Copies only rotation and position, and needs a valid output pointer.
void CopyPose(const zylib::CZyLocator& from, zylib::CZyLocator* pOut) {
  pOut->m_mtxRotation = from.m_mtxRotation;
  pOut->m_vPosition = from.m_vPosition;
}
}  // namespace

// ---- behaviour base ----

int32_t StepArmsRandom(uint32_t* puState) {
  *puState = *puState * 1103515245u + 12345u;
  // Returns bits 16 to 30, so 0 to 32767, while the full 32-bit state stays with the caller. A
  // state of 1 becomes 1103527590 and yields 16838.
  return static_cast<int32_t>((*puState >> 16) & 0x7FFFu);
}

// The same serial and owner give the same seed, which makes a shot's random sequence repeatable.
// Negative inputs wrap harmlessly as unsigned.
int32_t MakeArmsSeed(int32_t nSerial, const COrv7ObjBase* pOwner) {
  uint32_t u = static_cast<uint32_t>(nSerial);
  if (pOwner) u += static_cast<uint32_t>(pOwner->m_nUnitId) + static_cast<uint32_t>(pOwner->m_nMemberIndex);
  // Each round feeds the 15-bit result back in as the whole state, so the final seed lies between
  // 0 and 32767.
  for (int32_t i = 0; i < 3; ++i) u = static_cast<uint32_t>(StepArmsRandom(&u));
  return static_cast<int32_t>(u);
}

COrv7ArmsBehavior::COrv7ArmsEffectDummyObj::COrv7ArmsEffectDummyObj(COrv7ObjBase* pOwner) : m_pOwner(pOwner) {
  m_nKind = kObjKindArms;
}

// Key 2 gives the event point for classes 1 to 3, and key 3 the position for class 1 with w set to
// 0. Any other pair leaves the output as it was, so the caller should initialise it.
void COrv7ArmsBehavior::COrv7ArmsEffectDummyObj::GetVectorValue(int32_t nKey, zylib::Vector4* pOut) const {
  if (!pOut) return;
  if (nKey == 2 && (m_nArmsClass == 1 || m_nArmsClass == 2 || m_nArmsClass == 3)) *pOut = m_vEvent;
  else if (nKey == 3 && m_nArmsClass == 1) *pOut = {m_current.m_vPosition.x, m_current.m_vPosition.y, m_current.m_vPosition.z, 0.0f};
}

void COrv7ArmsBehavior::COrv7ArmsEffectDummyObj::GetMatrixValue(int32_t nKey, zylib::Matrix44* pOut) const {
  if (pOut && nKey == 4 && m_nArmsClass == 1) pOut->SetRotationTranslationV(m_current.m_mtxRotation, m_current.m_vPosition);
}

COrv7ArmsBehavior::~COrv7ArmsBehavior() {
  // The sound reads the weapon: it ends with the behaviour.
  if (COrv7ArmsSoundBase* pSound = GetSound()) pSound->SetPhase(kTaskFinished);
  ClearSound();
}

// Only forgets the sound and does not stop it. Callers that want it to end set its phase first.
void COrv7ArmsBehavior::ClearSound() {
  m_uSoundId = 0;
  m_uSoundSerial = 0;
  m_pSound = nullptr;
}

// The sound can end before the weapon does, so the stored pointer is returned only while the two
// id words still match a live sound.
COrv7ArmsSoundBase* COrv7ArmsBehavior::GetSound() const {
  const uint32_t auId[2] = {m_uSoundId, m_uSoundSerial};
  return IsSoundObjectLive(m_pSound, auId) ? m_pSound : nullptr;
}

// Advances the seed in the state record, so the order of calls decides which number each caller
// gets. Without a record it returns 0.
int32_t COrv7ArmsBehavior::NextRandom() {
  if (!m_pState) return 0;
  uint32_t u = static_cast<uint32_t>(m_pState->nSeed);
  const int32_t n = StepArmsRandom(&u);
  m_pState->nSeed = static_cast<int32_t>(u);
  return n;
}

void COrv7ArmsBehavior::Bind(void*, SArmsBehaviorState* pState) { m_pState = pState; }

// Expects the weapon's own launch fields to be set already. A null weapon is stored as such and
// nothing else happens.
void COrv7ArmsBehavior::Launch(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) {
  m_pWeapon = pWeapon;
  if (!pWeapon) return;
  Bind(pWeapon->GetStateParams(), static_cast<SArmsBehaviorState*>(pWeapon->GetBehaviorState()));
  if (SArmsBehaviorState* s = m_pState) {
    // Both poses start at the spawn point, so the first frame shows no movement.
    s->current.m_mtxRotation = s->next.m_mtxRotation = spawn.rotation;
    s->current.m_vPosition = s->next.m_vPosition = spawn.position;
    s->bAlive = 1;
    s->nFinished = 0;
    s->fAge = 0.0f;
    s->nTypeId = pWeapon->m_nTypeId;
    // nSeed0 keeps the starting value while NextRandom moves nSeed on.
    s->nSeed0 = s->nSeed = MakeArmsSeed(pWeapon->m_nShotSerial, pWeapon->GetOwner());
  }
  // Start runs before the commit, so a pose it puts in the weapon's next transform becomes current
  // at once.
  Start(spawn, pWeapon);
  pWeapon->CommitTransform();
  // Any sound reference from an earlier launch is dropped first, because CreateArmsSound may
  // return null.
  ClearSound();
  if (COrv7ArmsSoundBase* pSound = CreateArmsSound(pWeapon)) {
    m_uSoundId = pSound->GetIdWord(0);
    m_uSoundSerial = pSound->GetIdWord(1);
    m_pSound = pSound;
  }
}

// Ends a shot whose age passes 180 or which falls below a height of -500. Both limits are strict,
// so an age of exactly 180 still flies.
bool COrv7ArmsBehavior::IsExpired() const {
  return m_pState && (m_pState->fAge > 180.0f || m_pState->current.m_vPosition.y < -500.0f);
}

// Any one of three reasons is enough: the behaviour's own end flag, the record's finished mark, or
// expiry. Without a state record only the flag counts.
bool COrv7ArmsBehavior::IsFinished() const {
  return m_bEnded != 0 || (m_pState && m_pState->nFinished != 0) || IsExpired();
}

void COrv7ArmsBehavior::GetLocator(zylib::CZyLocator* pOut) const {
  if (m_pState && pOut) CopyPose(m_pState->current, pOut);
}

void COrv7ArmsBehavior::Start(const SArmsSpawnRecord&, COrv7ArmsTemplate*) { ++m_anCalls[kStart]; }
void COrv7ArmsBehavior::Move(float) { ++m_anCalls[kMove]; }

// Marks the record as no longer alive and ends the sound, but sets neither of the flags IsFinished
// reads. A second call finds no sound left to end.
void COrv7ArmsBehavior::Finish() {
  ++m_anCalls[kFinish];
  if (m_pState) m_pState->bAlive = 0;
  if (COrv7ArmsSoundBase* pSound = GetSound()) pSound->SetPhase(kTaskFinished);
  ClearSound();
}

// Remembers only the latest object struck. Damage and the end of the shot are not decided here.
void COrv7ArmsBehavior::OnImpact(const SArmsHitRecord& hit, int32_t) {
  ++m_anCalls[kOnImpact];
  m_pLastImpactObject = hit.pObject;
}

void COrv7ArmsBehavior::UpdateGuidance(float fDelta) {
  ++m_anCalls[kUpdateGuidance];
  if (!m_pState || !m_pWeapon) return;
  m_pState->fFrameTime = fDelta;
  // IsExpired reads this copy of the age and not the weapon's, so the limit depends on guidance
  // being run.
  m_pState->fAge = m_pWeapon->m_fAge;
  m_pState->bHitTests = (m_pWeapon->m_uFlags & COrv7Arms::kLiveShot) ? 1 : 0;
}

void COrv7ArmsBehavior::Update(float) { ++m_anCalls[kUpdate]; }

// Hands over the next pose only. The weapon's current pose waits for CommitTransform.
void COrv7ArmsBehavior::ApplyToObject(float) {
  ++m_anCalls[kApplyToObject];
  if (m_pState && m_pWeapon) CopyPose(m_pState->next, &m_pWeapon->m_next);
}

// The opposite direction to ApplyToObject, and it overwrites both poses in the record.
void COrv7ArmsBehavior::SyncFromObject() {
  ++m_anCalls[kSyncFromObject];
  if (!m_pState || !m_pWeapon) return;
  CopyPose(m_pWeapon->m_next, &m_pState->next);
  CopyPose(m_pWeapon->m_current, &m_pState->current);
}

int32_t COrv7ArmsBehavior::CreateEffect(uint32_t uPhase, COrv7ArmsEffectDummyObj* pDummy) {
  if (!m_pWeapon) return -1;
  // The effect follows the dummy if one is given, otherwise the weapon. The cast gives both
  // branches of the conditional a common pointer type.
  return m_pWeapon->CreateEffect(uPhase, pDummy ? static_cast<COrv7ArmsEffectObj*>(pDummy) : m_pWeapon);
}

// Captures the shot's identity and pose by value for an effect. The event point is zeroed for the
// caller to fill in, and the type, kind and class keep their old values when there is no weapon.
void COrv7ArmsBehavior::MakeEffectDummy(COrv7ArmsEffectDummyObj* pOut) const {
  if (!pOut) return;
  pOut->m_pOwner = m_pWeapon ? m_pWeapon->GetOwner() : nullptr;
  pOut->m_pTarget = nullptr;
  pOut->m_pHit = nullptr;
  pOut->m_vEvent = {0.0f, 0.0f, 0.0f, 0.0f};
  if (m_pWeapon) {
    pOut->m_nTypeId = m_pWeapon->m_nTypeId;
    pOut->m_nKind = m_pWeapon->m_nKind;
    pOut->m_nArmsClass = m_pWeapon->GetArmsClass();
  }
  if (m_pState) CopyPose(m_pState->current, &pOut->m_current);
}

namespace {
// Teams are bit masks, and two sides match when they share a bit. Team 1 against side 3 matches
// and team 1 against side 2 does not. A side with the top bit set matches every team, even team 0.
bool SameSide(int32_t nTeam, const COrv7ObjBase* pObj) {
  return ((static_cast<uint32_t>(nTeam) | 0x80000000u) & static_cast<uint32_t>(pObj->m_nSide)) != 0;
}
COrv7Obj_Dfm* DfmOf(COrv7ObjBase* pObj) { return pObj ? pObj->GetDfm() : nullptr; }
bool ManeuverPlaying(COrv7ObjBase* pObj) {
  const COrv7Obj_Dfm* pDfm = DfmOf(pObj);
  return pDfm && ObjWorld().IsDfmManeuverPlaying(pDfm);
}
}  // namespace

// Applies its filters in order: same side, protected player, helicopter in a manoeuvre, then the
// target's Dfm flag. The first refusal decides. A null object counts as hittable.
bool COrv7ArmsBehavior::CanHit(COrv7ObjBase* pObj, bool bStrict) const {
  if (!pObj) return true;
  COrv7ObjBase* pOwner = m_pWeapon ? m_pWeapon->GetOwner() : nullptr;
  const int32_t nType = m_pWeapon ? m_pWeapon->m_nTypeId : 0;
  const int32_t nTeam = m_pWeapon ? m_pWeapon->m_nTeam : 0;
  // Type 24 skips the whole same-side filter.
  if (SameSide(nTeam, pObj) && nType != 24) {
    bool bDfmFire = false;
    if (pOwner && pOwner->IsPlayer()) {
      COrv7ObjBase* pPlayer = ArmsPlayerByClass(pOwner);
      const COrv7Obj_Dfm* pDfm = pPlayer ? ObjWorld().GetPlayerDfm(pPlayer) : nullptr;
      bDfmFire = pDfm && ((ArmsDfmFlags(pDfm) & 0x2u) != 0 || pOwner->IsInDfm());
    }
    // Outside mission rules a same-side target also needs state bit 0x2.
    if (!COrv7PlayMode::IsMissionRules() && (pObj->m_uState & 0x2u) == 0) return false;
    if (!bDfmFire) {
      // In the normal case only shots owned by a player or another player can strike their own
      // side. A shot with no owner cannot.
      if (!pOwner || !(pOwner->IsPlayer() || pOwner->IsOtherPlayer())) return false;
    } else {
      const int32_t nClass = m_pWeapon ? m_pWeapon->GetArmsClass() : 0;
      // During the player's Dfm only bullets, four listed types and missiles without a target may
      // strike their own side. The weapon is used unchecked because bDfmFire can only be true when
      // its owner was found through it.
      const bool bAllowed = nClass == COrv7Arms::kBullet || nType == 18 || nType == 22 || nType == 54 ||
                            nType == 57 || (nClass == COrv7Arms::kMissile && !m_pWeapon->GetTarget());
      if (!bAllowed) return false;
    }
  }
  if (pObj->IsPlayer()) {
    const COrv7ObjBase* pPlayer = ArmsPlayerByClass(pObj);
    // While this flag is set, the player can be hit only by an owner with state bit 0x8000, so an
    // ownerless shot is refused as well.
    if (pPlayer && ObjWorld().IsPlayerFlagB(pPlayer) && !(pOwner && (pOwner->m_uState & 0x8000u))) return false;
  }
  const bool bOtherHeli = pObj->IsOtherPlayer() && pObj->m_nCategory == 5;
  const bool bPlayerHeli = pObj->m_nKind == kObjKindPlayerHeli;
  if ((bOtherHeli || bPlayerHeli) && ManeuverPlaying(pObj)) return false;
  const COrv7Obj_Dfm* pDfm = DfmOf(pObj);
  // Targets without a Dfm, or without flag 0x40, are hittable from here on. The rest deals only
  // with flagged ones.
  if (!pDfm || (ArmsDfmFlags(pDfm) & 0x40u) == 0) return true;
  // Passing bStrict opens the one exception and does not narrow the test: without it a flagged
  // target is refused outright. With it, the owner must be chasing this very object, carry flag
  // 0x20 and have target status 2 or 3.
  if (!bStrict) return false;
  COrv7Obj_Dfm* pOwnerDfm = DfmOf(pOwner);
  if (!pOwnerDfm || !ObjWorld().IsDfmChasing(pOwnerDfm, pObj) || (ArmsDfmFlags(pOwnerDfm) & 0x20u) == 0) return false;
  const int32_t nState = ObjWorld().GetDfmTargetStatus(pOwnerDfm);
  return nState == 2 || nState == 3;
}

// Goes to the manager's HitObject, with the kill state sent as a float. The manager's own
// ReportHit is reached from ApplyHit, which carries damage. Both do nothing without a manager or
// weapon.
void COrv7ArmsBehavior::ReportHit(const SHitReport& hit) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pManager || !m_pWeapon) return;
  pManager->HitObject(m_pWeapon, hit.pObject, hit.position, hit.nKind, static_cast<float>(hit.nKillState));
}

void COrv7ArmsBehavior::ApplyHit(const SHitApply& hit) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pManager || !m_pWeapon) return;
  pManager->ReportHit(m_pWeapon, hit.pTarget, hit.nKind, hit.position, hit.fDamage);
}

void COrv7ArmsBehavior::FillBlastRequest(SArmsBlastRequest* pOut, const zylib::Vector4& position, float fRadius,
                                         float fDamage, float fDelay, COrv7ObjBase* pExcluded) const {
  *pOut = SArmsBlastRequest{};
  // The request starts from defaults, so fields not set here keep them. Without a weapon the owner
  // is null and the type 0.
  pOut->pOwner = m_pWeapon ? m_pWeapon->m_ownerHandle.Get() : nullptr;
  pOut->position = {position.x, position.y, position.z, 1.0f};
  pOut->fRadius = fRadius;
  pOut->fDamage = fDamage;
  pOut->fDelay = fDelay;
  pOut->nWeaponType = m_pWeapon ? m_pWeapon->m_nTypeId : 0;
  pOut->pExcluded = pExcluded;
  pOut->fSpeed = kArmsBlastSpeed;
}

// ---- weapon object ----

COrv7Arms::COrv7Arms(uint32_t uType) {
  m_nTypeId = static_cast<int32_t>(uType);
  m_nKind = kObjKindArms;
  m_nCategory = kObjCategoryArms;
}

void COrv7Arms::GetLocator(zylib::CZyLocator* pOut) const { CopyPose(m_current, pOut); }

// Fills in the weapon side only, and the behaviour is started by the template's override. Owner
// and target arrive as ids and become null if there is no object manager or no such object.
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
  // Keeps the low byte, so a salvo index of 256 wraps to 0.
  m_uSalvoIndex = static_cast<uint8_t>(spawn.nSalvoIndex & 0xFF);
  m_fAge = 0.0f;
  COrv7ObjManager* pObjects = CurrentObjManager();
  m_pTarget = pObjects ? pObjects->GetObj(spawn.nTargetId) : nullptr;
  m_pOwner = pObjects ? pObjects->GetObj(spawn.nOwnerId) : nullptr;
  m_pShooter = GetShooterObject(GetOwner());
  // The handles are emptied first because they are set only for objects that were found. A
  // relaunched weapon would otherwise keep its previous target or owner.
  m_targetHandle = COrv7ObjHandle();
  m_ownerHandle = COrv7ObjHandle();
  if (m_pTarget) m_targetHandle.Set(m_pTarget);
  if (m_pOwner) m_ownerHandle.Set(m_pOwner);
  // The side is copied at launch, so CanHit goes on judging by it even if the owner changes side
  // later.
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
  // Parameters are reset before the behaviour launches, since it binds to them and its Start may
  // change them.
  ResetParams();
  GetBehaviorBase()->Launch(spawn, this);
}

void COrv7ArmsTemplate::Terminate() {
  GetBehavior()->Finish();
  m_uFlags &= ~kLaunched;
}

void COrv7ArmsTemplate::UpdateGuidance(float fDelta) { GetBehavior()->UpdateGuidance(fDelta); }
void COrv7ArmsTemplate::Move(float fDelta) { GetBehavior()->Move(fDelta); }
void COrv7ArmsTemplate::Update(float fDelta) {
  // Age grows before the behaviour's update, which therefore sees the new value.
  m_fAge += fDelta;
  GetBehavior()->Update(fDelta);
}
void COrv7ArmsTemplate::ApplyBehavior(float fDelta) { GetBehavior()->ApplyToObject(fDelta); }
void COrv7ArmsTemplate::CheckActivation() { GetBehavior()->CheckActivation(); }
void COrv7ArmsTemplate::GetLocator(zylib::CZyLocator* pOut) const { GetBehaviorBase()->GetLocator(pOut); }
bool COrv7ArmsTemplate::IsHoming() const { return GetBehaviorBase()->IsHoming(); }
void COrv7ArmsTemplate::SetTarget(int32_t a, int32_t b) { GetBehavior()->SetTarget(a, b); }

// The order matters: SyncPosition runs while the old current pose is still there, then next
// becomes current, and last the record receives both. Afterwards the weapon's two poses are equal.
void COrv7ArmsTemplate::CommitTransform() {
  GetBehavior()->SyncPosition();
  m_current = m_next;
  GetBehavior()->SyncFromObject();
}

// Prefers the behaviour's record and falls back to the weapon's own pose. The pointer refers to
// live data that later frames change.
const zylib::CZyLocator* COrv7ArmsTemplate::GetState() const {
  const SArmsBehaviorState* p = GetBehaviorBase()->GetArmsObj();
  return p ? &p->current : &m_current;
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
  // The weapon's pose is copied in first because GetLocator writes nothing when the behaviour has
  // no state record.
  if (GetBehaviorBase()->IsActive()) GetLocator(&locator);
  // The player's animated weapon parts run with the weapon's age, 30 frames a second.
  if (m_pOwner && m_pOwner->IsPlayer() && (pActor->m_uFlags & kAnimatedWeaponFlag) != 0)
    pActor->SetPartAnimFrame(kAnimatedWeaponTrack, m_fAge * 30.0f, -1);
  for (int i = 0; i < 3; ++i) pActor->m_mtxRotation.row[i] = locator.m_mtxRotation.row[i];
  pActor->m_vPosition = locator.m_vPosition;
  // The weapons of a type share their actor: every slot's matrices take this weapon's pose before
  // the level of detail reads them (they hold the last weapon's, moved to its camera anchor).
  pActor->UpdateMatricesNow(-2);
  pActor->UpdateLodAndVisibility(&COrv7CameraSet::GetInstance().m_vOrigin, nullptr, 0);
  // Drawn relative to the camera anchor; the move runs the chosen slots' render passes.
  if (pView) {
    // Subtracting the anchor keeps the drawn coordinates small near the camera: a weapon at x 1000
    // with the anchor at 990 is drawn at 10. Without a view it stays at its world position.
    const zylib::Vector4& a = pView->GetAnchorPosition();
    pActor->Translate(zylib::Vector4{-a.x, -a.y, -a.z, 0.0f});
  }
  pActor->Draw(-1);
}

// ---- shared operations ----

COrv7ObjBase* GetShooterObject(COrv7ObjBase* pOwner) {
  // Units carry no mount reference yet: with or without a unit the owner fires for itself.
  return pOwner;
}

// Cuts damage to a tenth, so 50 becomes 5, when the player strikes another player outside mission
// rules with flag 0x1 set on the player's Dfm. It returns true only if the damage was changed.
bool ApplyDfmVersusDamageFactor(COrv7ObjBase* pAttacker, COrv7ObjBase* pVictim, float* pfDamage) {
  if (!pAttacker || !pVictim || !pfDamage || COrv7PlayMode::IsMissionRules()) return false;
  if (!pAttacker->IsPlayer() || !pVictim->IsOtherPlayer()) return false;
  COrv7Obj_Dfm* pDfm = pAttacker->GetDfm();
  if (!pDfm || (ArmsDfmFlags(pDfm) & 0x1u) == 0) return false;
  // The reduction covers only the attacker's current target, and other victims take full damage.
  if (pAttacker->GetTarget() != pVictim) return false;
  *pfDamage *= 0.1f;
  return true;
}

}  // namespace ORV
