/*
 * Drives an aircraft's weapon slots and links them to the rest of the game. A slot's Update turns
 * trigger flags, ammunition and cooldown into a launch request. What a slot needs from outside,
 * such as the arms manager, camera, lock-on or mission tables, it asks of the shared world object
 * behind Get(), so Install redirects the slots in one step. Where a manager, model or record is
 * absent, the world methods mostly answer a neutral 0, false or null. Initialize has to run before
 * the first Update, because it clears the flags and its Setup call fills the ammunition.
 */
#include "game/arms/ObjEquipment.h"

#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraGameDirector.h"
#include "game/effect/Effect.h"
#include "engine/model/Actor.h"
#include "game/object/core/ObjBase.h"
#include "game/arms/ArmsCarriers.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/arms/ObjLockon.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ObjSeeker.h"
#include "save/SettingParamList.h"
#include "core/math/Matrix.h"
#include "app/info/InfoTables.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/ArmsSkillCategory.h"
#include "save/progression/SkillManager.h"
#include "save/StatsManager.h"
#include "game/object/core/HudRequests.h"
#include "sound/Sound.h"
#include "engine/model/ActorBuilder.h"
#include "engine/model/ActorSkeleton.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/arms/classes/ArmsClassTable.h"

#include <cmath>

namespace {
// Texture group of mission actors.
constexpr int32_t kWeaponModelGroup = 152;
COrv7ObjEquipmentWorld s_defaultWorld;
// Never null: it starts at the default and Install puts the default back when given null, so Get()
// can dereference it without a test.
COrv7ObjEquipmentWorld* s_pWorld = &s_defaultWorld;

// 999 passes unchanged and 1000 becomes 999. kUnlimited would also become 999 here, which is why
// SetAmmo looks for an unlimited maximum before it caps anything.
uint32_t CapAmmo(uint32_t u) { return u >= 1000u ? COrv7ObjEquipment::kAmmoCap : u; }

// The weapon slots and lock-on of an owner that is a player (its IsPlayer), else null.
ORV::COrv7ObjEquipmentPlayerUnit* PlayerWeapons(const ORV::COrv7ObjBase* pOwner) {
  // The null test comes before IsPlayer, so callers may pass no owner. The cast only drops const
  // for the ObjWorld call, which takes a mutable object.
  return pOwner && pOwner->IsPlayer() ? ORV::ObjWorld().GetPlayerWeapons(const_cast<ORV::COrv7ObjBase*>(pOwner)) : nullptr;
}
ORV::COrv7Obj_Lockon* PlayerLockon(const ORV::COrv7ObjBase* pOwner) {
  return pOwner && pOwner->IsPlayer() ? ORV::ObjWorld().GetPlayerLockon(const_cast<ORV::COrv7ObjBase*>(pOwner)) : nullptr;
}
}  // namespace

// ---- services ----

bool COrv7ObjEquipmentWorld::CreateGenerator(const COrv7ArmsLaunchInfo& shot, COrv7ObjEquipment* pSlot,
                                             SArmsGeneratorHandle* pHandle) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pManager) {
    // Resetting the handle keeps an id from an earlier launch from being taken for this failed
    // one: IsGeneratorRunning then answers false at once.
    if (pHandle) *pHandle = SArmsGeneratorHandle{};
    return false;
  }
  return pManager->CreateGenerator(shot, pSlot, pHandle);
}

bool COrv7ObjEquipmentWorld::IsGeneratorRunning(const SArmsGeneratorHandle& handle) {
  if (!handle.bValid) return false;
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  // The handle holds an id, not a pointer, so it may outlive its launcher. Once the manager no
  // longer finds the id the answer is false, even though bValid is still set.
  return pManager && pManager->FindGeneratorById(handle.nId) != nullptr;
}

void COrv7ObjEquipmentWorld::StopGenerator(SArmsGeneratorHandle* pHandle) {
  if (!pHandle) return;
  if (pHandle->bValid) {
    if (COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance()) {
      // Only bit 0 is cleared; the launcher itself is not deleted here and stays with the manager.
      // If the id is no longer found nothing is changed in the manager, and the handle is reset in
      // either case.
      if (COrv7ArmsGenerator* g = pManager->FindGeneratorById(pHandle->nId)) g->m_uFlags &= ~1u;
    }
  }
  *pHandle = SArmsGeneratorHandle{};
}

float COrv7ObjEquipmentWorld::GetFireInterval(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner) {
  return ORV::GetArmsFireInterval(nWeaponType, pOwner);
}

bool COrv7ObjEquipmentWorld::IsLocalPlayer(const ORV::COrv7ObjBase* pOwner) { return pOwner && pOwner->IsPlayer(); }

void COrv7ObjEquipmentWorld::RaiseCameraEvent(int32_t nEvent) {
  if (ORV::COrv7CameraGameDirector* p = ORV::COrv7CameraGameDirector::GetInstance()) p->RaiseEvent(nEvent);
}

void COrv7ObjEquipmentWorld::PlayVibration(uint32_t uPattern) {
  ORV::ObjWorld().PlayVibrationPattern(uPattern);
}

int32_t COrv7ObjEquipmentWorld::GetLaunchPoints(const ORV::COrv7ObjBase* pOwner, int32_t nKey, int32_t nCount,
                                                zylib::Matrix44** ppOut) {
  const ORV::COrv7Actor* pActor = pOwner ? pOwner->GetActor() : nullptr;
  // Without an owner or a model the count is 0 and ppOut is left unwritten, so callers must use no
  // more entries than the returned number.
  return pActor ? pActor->GetAttachPointMatrices(0, ppOut, nKey, nCount, -1, 0, 0) : 0;
}

void COrv7ObjEquipmentWorld::GetOwnerRootMatrix(const ORV::COrv7ObjBase* pOwner, zylib::Matrix44* pOut) {
  pOut->SetIdentity();
  if (!pOwner) return;
  // The model's root follows the owner's locator.
  const zylib::CZyLocator& l = pOwner->m_current;
  // Rotation rows get w 0 and the position row w 1, which makes an affine matrix with its
  // translation in row 3. GetLauncherPose reads launcher matrices in the same layout.
  for (int k = 0; k < 3; ++k) pOut->row[k] = zylib::Vector4{l.m_mtxRotation.row[k].x, l.m_mtxRotation.row[k].y,
                                                            l.m_mtxRotation.row[k].z, 0.0f};
  pOut->row[3] = zylib::Vector4{l.m_vPosition.x, l.m_vPosition.y, l.m_vPosition.z, 1.0f};
}

bool COrv7ObjEquipmentWorld::GetPlayerGunLocator(const ORV::COrv7ObjBase* pOwner, zylib::CZyLocator* pOut) {
  const ORV::COrv7ObjEquipmentPlayerUnit* p = PlayerWeapons(pOwner);
  const ::COrv7ObjEquipment* pGun = p ? p->m_pGun : nullptr;
  // On false pOut is untouched. The cannon's Update relies on this: it ignores the result, and its
  // request then keeps the locator it already had.
  if (!pGun || !pOut) return false;
  pGun->GetLauncherPose(&pOut->m_mtxRotation, &pOut->m_vPosition, 0);
  return true;
}

namespace {
// Word 16 (heat) of the type's bullet record, or 17 (cool); words 18 and 19 while the owner is the
// local player in DFM. A type without a bullet record, or a value that is not a finite number of
// 0 or more, answers the default.
float GunHeatWord(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner, int32_t nWord, float fDefault) {
  const ORV::SArmsParamArea* pArea = ORV::GetArmsParamArea(nWeaponType);
  if (!pArea || pArea->eKind != ORV::EArmsBlockKind::kBullet) return fDefault;
  const bool bDfm = pOwner && pOwner->IsPlayer() && const_cast<ORV::COrv7ObjBase*>(pOwner)->IsInDfm();
  // The DFM pair lies two words after the normal one, so heat word 16 becomes 18 and cool word 17
  // becomes 19. A new caller must pass a word whose DFM twin has the same offset.
  const float f = ORV::ArmsWordFloat(pArea->Block(0), nWord + (bDfm ? 2 : 0));
  // The finite test is needed besides the sign test, since positive infinity would pass f >= 0 and
  // give a gun that never reaches its limit. A stored 0 is accepted as a real value and does not
  // fall back to the default.
  return std::isfinite(f) && f >= 0.0f ? f : fDefault;
}
}  // namespace

float COrv7ObjEquipmentWorld::GetGunHeatTime(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner) {
  // These two types answer 0, meaning no overheating, before any record is read, so heat words in
  // their records have no effect. GetGunCoolTime makes no such exception.
  if (nWeaponType == 1 || nWeaponType == 26) return 0.0f;
  return GunHeatWord(nWeaponType, pOwner, 16, 8.0f);
}

float COrv7ObjEquipmentWorld::GetGunCoolTime(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner) {
  return GunHeatWord(nWeaponType, pOwner, 17, 5.0f);
}

bool COrv7ObjEquipmentWorld::IsGunHeatSuppressed() {
  const COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent();
  if (!p) return false;
  const COrv7FlightMissionControl::FlagEntry& e = p->m_overheatCancel;
  // The index is checked against both ends of the flag list before it is read. A negative or too
  // large index therefore means heat is not suppressed, and otherwise the flag must equal nFirst
  // exactly.
  return e.nFlag >= 0 && e.nFlag < p->m_missionFlag.GetCount() && p->m_missionFlag.GetValueByIndex(e.nFlag) == e.nFirst;
}

void COrv7ObjEquipmentWorld::OnGunFiring(float fDelta) {
  if (ORV::COrv7CameraGameDirector* p = ORV::COrv7CameraGameDirector::GetInstance()) p->OnGunFiring(fDelta);
}

void COrv7ObjEquipmentWorld::OnGunIdle(float fDelta) {
  if (ORV::COrv7CameraGameDirector* p = ORV::COrv7CameraGameDirector::GetInstance()) p->OnGunIdle(fDelta);
}

void COrv7ObjEquipmentWorld::RequestHudMessage(int32_t nMessage) {
  ::RequestHudMessage(nMessage);
}

bool COrv7ObjEquipmentWorld::HasLock(const ORV::COrv7ObjBase* pOwner) {
  const ORV::COrv7Obj_Lockon* p = PlayerLockon(pOwner);
  return p && p->HasLock();
}

ORV::COrv7ObjBase* COrv7ObjEquipmentWorld::GetLockedTarget(const ORV::COrv7ObjBase* pOwner) {
  const ORV::COrv7Obj_Lockon* p = PlayerLockon(pOwner);
  // The lock is tested first, so a target that seeker 0 holds without having locked it is not
  // reported. The result can still be null if the seeker's target reference is empty.
  if (!p || !p->IsSeekerLocked(0)) return nullptr;
  const ORV::COrv7Obj_Seeker* s = p->GetSeeker(p->m_nSeekerMode, 0);
  return s ? s->m_target.Get() : nullptr;
}

float COrv7ObjEquipmentWorld::GetMissileReloadTime(int32_t nWeaponType, const ORV::COrv7ObjBase* pOwner) {
  const ORV::SArmsLockParams* p = ORV::GetArmsLockParams(nWeaponType, pOwner);
  return p ? p->afReload[0] : 0.0f;
}

bool COrv7ObjEquipmentWorld::IsFastReload() { return GetCurrentSettingParamList().GetValue(110) == 1; }

uint32_t COrv7ObjEquipmentWorld::GetPlayerAircraftId() {
  return static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
}

int32_t COrv7ObjEquipmentWorld::GetAircraftCategory(uint32_t uAircraftId) {
  const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
  // Without the aircraft table the answer is 0, which callers read as a jet because only 3 to 6
  // name other categories.
  return p ? p->GetParam(uAircraftId, 0) : 0;
}

int32_t COrv7ObjEquipmentWorld::FindWeaponIndex(uint32_t uAircraftId, int32_t nWeaponId) {
  const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
  // 0 is also the index of the first weapon, so the result alone does not tell a caller that the
  // weapon was found.
  return p ? p->FindWeaponIndex(uAircraftId, nWeaponId) : 0;
}

int32_t COrv7ObjEquipmentWorld::GetAircraftWeaponCount(uint32_t uAircraftId, int32_t nIndex) {
  const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
  return p ? p->GetSlotValue(uAircraftId, nIndex) : 0;
}

int32_t COrv7ObjEquipmentWorld::GetPlayerArmsId() { return COrv7Property::GetPlayerArmsId(); }

void COrv7ObjEquipmentWorld::SetPlayerSpecialVariant(const ORV::COrv7ObjBase* pOwner, int32_t nVariant) {
  if (pOwner && pOwner->IsPlayer()) ORV::ObjWorld().SetPlayerSpecialVariant(const_cast<ORV::COrv7ObjBase*>(pOwner), nVariant);
}

void COrv7ObjEquipmentWorld::ShowMeshGroup(const ORV::COrv7ObjBase* pOwner, int32_t nGroup, bool bShown) {
  if (ORV::COrv7Actor* pActor = pOwner ? pOwner->GetActor() : nullptr) pActor->SetMeshGroupState(nGroup, bShown ? 1 : 0, 0);
}

int32_t COrv7ObjEquipmentWorld::SetDisplayMode(const ORV::COrv7ObjBase* pOwner, int32_t nMode) {
  ORV::COrv7Actor* pActor = pOwner ? pOwner->GetActor() : nullptr;
  if (!pActor) return 0;
  // The old mode has to be read before the new one is set, so that a caller can restore it later.
  // Without a model nothing changes and 0 is returned.
  const int32_t nOld = pActor->GetDisplayMode();
  pActor->SetDisplayMode(nMode);
  return nOld;
}

bool COrv7ObjEquipmentWorld::IsOwnerInverted(const ORV::COrv7ObjBase* pOwner) {
  return pOwner && pOwner->IsUpAxisTiltedOver(90.0f);
}

bool COrv7ObjEquipmentWorld::IsOwnerInDfm(const ORV::COrv7ObjBase* pOwner) {
  return pOwner && const_cast<ORV::COrv7ObjBase*>(pOwner)->IsInDfm();
}

void COrv7ObjEquipmentWorld::PlaySpecialVibration() { ORV::ObjWorld().PlaySpecialWeaponVibration(); }

namespace {
const ORV::COrv7ActorSkeleton* OwnerSkeleton(const ORV::COrv7ObjBase* pOwner) {
  const ORV::COrv7Actor* pActor = pOwner ? pOwner->GetActor() : nullptr;
  // Model slot 0 is the one GetLaunchPoints searches too, so entries and matrices for the same key
  // come from the same model.
  return pActor ? pActor->GetSlotSkeleton(0) : nullptr;
}
}  // namespace

const ORV::MntNodeEntry* COrv7ObjEquipmentWorld::GetLaunchPointEntry(const ORV::COrv7ObjBase* pOwner, int32_t nKey) {
  const ORV::COrv7ActorSkeleton* pSkel = OwnerSkeleton(pOwner);
  // A negative key is turned away before the cast, which would make -1 the key 0xFFFFFFFF.
  if (!pSkel || nKey < 0) return nullptr;
  return pSkel->GetAttachPoint(pSkel->FindAttachPoint(static_cast<uint32_t>(nKey), 0));
}

bool COrv7ObjEquipmentWorld::GetLaunchSubPoint(const ORV::COrv7ObjBase* pOwner, const ORV::MntNodeEntry* pEntry,
                                               int32_t nSub, zylib::Matrix44* pOut) {
  const ORV::COrv7ActorSkeleton* pSkel = OwnerSkeleton(pOwner);
  if (!pSkel || !pEntry || !pOut || nSub < 0 || nSub >= pEntry->GetChildCount()) return false;
  // The entry must be one of this skeleton's (the owner's model may have been rebuilt).
  const int32_t nEntries = pSkel->GetAttachPointCount();
  // The entries are treated as one contiguous array beginning at entry 0, so a pointer comparison
  // is enough to show whether pEntry belongs to this skeleton.
  const ORV::MntNodeEntry* pFirst = pSkel->GetAttachPoint(0);
  if (!pFirst || pEntry < pFirst || pEntry >= pFirst + nEntries) return false;
  // Children are stored in the same entry array, one after the other. With a first child of 12,
  // sub-point 2 is entry 14, which must still be below the entry count.
  const int32_t nChild = static_cast<int32_t>(pEntry->GetFirstChild()) + nSub;
  if (nChild >= nEntries) return false;
  const uint16_t uNode = pSkel->GetAttachPoint(nChild)->GetNodeIndex();
  // The node index comes from model data, so it is checked against the node count before the
  // matrix lookup. pOut is written only after all these tests have passed.
  const zylib::Matrix44* pLocal = uNode < pSkel->GetNodeCount() ? pSkel->GetLocalMatrix(uNode) : nullptr;
  if (!pLocal) return false;
  *pOut = *pLocal;
  return true;
}

uint32_t COrv7ObjEquipmentWorld::GetAsmState(const ORV::COrv7ObjBase* pOwner) {
  if (!pOwner || !pOwner->IsPlayer()) return 0;
  return ORV::ObjWorld().GetPlayerAsmFlags(const_cast<ORV::COrv7ObjBase*>(pOwner));
}

void COrv7ObjEquipmentWorld::StartWeaponEffect(const ORV::COrv7ObjBase* pOwner, int32_t nEffect) {
  if (pOwner) CEffect::StartPointEffectWithSkill(nEffect, pOwner, false);
}

void COrv7ObjEquipmentWorld::ClearHudParamFlag(uint32_t uFlag) { ClearHudFlag(uFlag); }

int32_t COrv7ObjEquipmentWorld::CountLockedSeekers(const ORV::COrv7ObjBase* pOwner) {
  const ORV::COrv7Obj_Lockon* p = PlayerLockon(pOwner);
  return p ? p->CountLockableTargets() : 0;
}

ORV::COrv7ObjBase* COrv7ObjEquipmentWorld::GetSeekerTarget(const ORV::COrv7ObjBase* pOwner, int32_t nSeeker) {
  const ORV::COrv7Obj_Lockon* p = PlayerLockon(pOwner);
  // Same path as GetLockedTarget, for a seeker chosen by the caller; nSeeker 0 gives the same
  // answer. The seeker is looked up under the lock-on's current mode, so the same number can mean
  // another seeker after a mode change.
  if (!p || !p->IsSeekerLocked(nSeeker)) return nullptr;
  const ORV::COrv7Obj_Seeker* s = p->GetSeeker(p->m_nSeekerMode, nSeeker);
  return s ? s->m_target.Get() : nullptr;
}

ORV::COrv7ObjBase* COrv7ObjEquipmentWorld::GetOwnerTarget(ORV::COrv7ObjBase* pOwner) {
  return pOwner ? pOwner->GetTarget() : nullptr;
}

void COrv7ObjEquipmentWorld::SetLockonWeapon(const ORV::COrv7ObjBase* pOwner, int32_t nWeaponType,
                                             bool bResetSeekers) {
  if (ORV::COrv7Obj_Lockon* p = PlayerLockon(pOwner)) p->SetWeapon(nWeaponType, bResetSeekers);
}

bool COrv7ObjEquipmentWorld::CheckSkillEffect(int32_t nEffect, float* pValue) {
  COrv7SkillManager& m = COrv7SkillManager::Get();
  if (!m.CheckEffect(nEffect)) return false;
  // GetEffectValue takes no effect number, so it belongs directly after the CheckEffect call for
  // this effect. When the effect does not apply, pValue keeps what the caller put in it.
  if (pValue) *pValue = m.GetEffectValue();
  return true;
}

bool COrv7ObjEquipmentWorld::HasSkillManager() { return true; }

int32_t COrv7ObjEquipmentWorld::GetSkillWeaponClass(int32_t nWeaponType) { return GetArmsSkillCategory(nWeaponType); }

void COrv7ObjEquipmentWorld::PlaySoundCue(int32_t nBank, int32_t nCue, int32_t nVolume) {
  if (COrv7Sound* pSound = GetSoundManager()) pSound->PlayOneShot(nBank, nCue, nVolume);
}

void COrv7ObjEquipmentWorld::OnWeaponChanged() {}

namespace {
ORV::COrv7ObjBase* PlayerOf(const ORV::COrv7ObjBase* p) { return ORV::ArmsPlayerByKind(p); }
// Covers kStateGun, kStateMissile and kStateSpecial; a new state word needs this bound raised, or
// its reads give 0 and its writes are dropped.
bool IsWeaponWord(int32_t n) { return n >= 0 && n < 3; }
}  // namespace

int32_t COrv7ObjEquipmentWorld::GetWeaponState(const ORV::COrv7ObjBase* pOwner, int32_t nWhich) {
  const ORV::COrv7ObjBase* p = PlayerOf(pOwner);
  // 0 is also the idle state, so an owner that is not a player, or a word out of range, looks like
  // an idle weapon.
  return p && IsWeaponWord(nWhich) ? ORV::ObjWorld().GetPlayerWeaponState(p, nWhich) : 0;
}

void COrv7ObjEquipmentWorld::SetWeaponState(ORV::COrv7ObjBase* pOwner, int32_t nWhich, int32_t nState) {
  ORV::COrv7ObjBase* p = PlayerOf(pOwner);
  if (!p || !IsWeaponWord(nWhich)) return;
  ORV::ObjWorld().SetPlayerWeaponState(p, nWhich, nState);
}

int32_t COrv7ObjEquipmentWorld::GetReportedWeaponState(const ORV::COrv7ObjBase* pOwner, int32_t nWhich) {
  const ORV::COrv7ObjBase* p = PlayerOf(pOwner);
  return p && IsWeaponWord(nWhich) ? ORV::ObjWorld().GetPlayerReportedWeaponState(p, nWhich) : 0;
}

bool COrv7ObjEquipmentWorld::IsWeaponInhibited(const ORV::COrv7ObjBase* pOwner, int32_t nWhich, int32_t nVariant) {
  const ORV::COrv7ObjBase* p = PlayerOf(pOwner);
  return p && ORV::ObjWorld().IsPlayerWeaponInhibited(p, nWhich, nVariant);
}

ORV::COrv7Actor* COrv7ObjEquipmentWorld::CreateWeaponModel(int32_t nIndex) {
  if (nIndex < 0 || nIndex >= ORV::COrv7ObjEquipmentPlayerUnit::kWeaponModels) return nullptr;
  CDplPackage* pPackage = nullptr;
  if (nIndex == 0) {
    ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetMissionResourceGroup();
    ORV::COrv7Resource* r = pGroup ? pGroup->FindResource(ORV::MakeDplListResourceKey(10), true) : nullptr;
    // The kind must be checked before the static_cast, which does no test of its own, and the
    // package is taken only from a resource that has finished loading.
    if (r && r->GetKind() == ORV::kResourceKindDpl && r->IsLoaded()) pPackage = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  } else {
    pPackage = ORV::ObjWorld().GetPlayerAircraftPackage();
  }
  if (!pPackage || !pPackage->IsBegun()) return nullptr;
  // The model index doubles as the sub-package number in both packages: 0 takes sub-package 0 of
  // the weapon package, while 3 takes sub-package 3 of the aircraft package.
  CDplPackage* pSub = pPackage->GetSubPackage(static_cast<uint32_t>(nIndex));
  if (!pSub) return nullptr;
  ORV::COrv7Actor* pActor = nullptr;
  // pActor starts as null, so if the builder produces no actor the caller receives null, just as
  // for a missing package.
  ORV::COrv7ActorBuilder::GetInstance().CreateActorFromModelSets(&pActor, pSub, nullptr, nullptr, kWeaponModelGroup);
  return pActor;
}

bool COrv7ObjEquipmentWorld::IsMissionRules() { return COrv7PlayMode::IsMissionRules(); }

int32_t COrv7ObjEquipmentWorld::GetMissionId() { return COrv7PlayMode::GetCurrentMissionId(); }

int32_t COrv7ObjEquipmentWorld::GetDifficulty() { return COrv7PlayRecord::GetDifficulty(); }

bool COrv7ObjEquipmentWorld::IsMissionFollowOn(int32_t nMission) {
  return ORV::COrv7MissionInformation::GetInstance().IsFlag0(nMission);
}

int32_t COrv7ObjEquipmentWorld::GetFollowingMission(int32_t nMission) {
  return ORV::COrv7MissionInformation::GetInstance().GetFollowingRecordId(nMission);
}

void COrv7ObjEquipmentWorld::GetAmmoFactors(int32_t nMission, float* pfFirst, float* pfSecond) {
  // The record's two weapon quantity factors (a missing record reads 0; the caller takes what is
  // not a usable factor as 1).
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  // A mission without a record gives 1 for both factors, the neutral value. A 0 stored in an
  // existing record is passed on unchanged, so callers still have to handle it.
  const bool bRecord = info.FindRecord(nMission) != nullptr;
  if (pfFirst) *pfFirst = bRecord ? info.GetFloat44(nMission) : 1.0f;
  if (pfSecond) *pfSecond = bRecord ? info.GetFloat48(nMission) : 1.0f;
}

bool COrv7ObjEquipmentWorld::GetMissionEntry(int32_t nMission, uint32_t uAircraftId, SMissionEntry* pOut) {
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  const ORV::COrv7AircraftInformation* pAircraft = ORV::COrv7AircraftInformation::GetInstance();
  if (!pOut || !pAircraft || !pAircraft->Exists(uAircraftId)) return false;
  const int32_t nBase = static_cast<int32_t>(uAircraftId);
  // The entry must be known to exist before its index is used. Up to this point pOut has not been
  // written, so a false result leaves the caller's structure as it was.
  if (!info.FindAircraftEntry(nMission, nBase)) return false;
  const int32_t nEntry = info.FindAircraftEntryIndex(nMission, nBase);
  *pOut = SMissionEntry{};
  for (int32_t i = 0; i < 4; ++i) {
    pOut->anWeaponType[i] = info.GetAircraftEntryPairKey(nMission, nEntry, i);
    pOut->anWeaponCount[i] = info.GetAircraftEntryPairValue(nMission, nEntry, i);
  }
  // The two ints after the pairs; a negative count gives none.
  const int32_t nMissiles = info.GetAircraftEntry44(nMission, nEntry);
  const int32_t nFlares = info.GetAircraftEntry48(nMission, nEntry);
  // 0 is kept as a real count and differs from -1, which stands for no count given: an entry value
  // of -5 becomes -1, but 0 stays 0.
  pOut->nMissileCount = nMissiles >= 0 ? nMissiles : -1;
  pOut->nFlareCount = nFlares >= 0 ? nFlares : -1;
  return true;
}

bool COrv7ObjEquipmentWorld::GetDfmLaunchState(const ORV::COrv7ObjBase* pOwner, uint32_t* pState) {
  // Cleared before any exit, so the state reads 0 both when DFM is inactive and when it is active
  // without a circle. A caller tells the two apart by the return value.
  if (pState) *pState = 0;
  ORV::COrv7Obj_Dfm* pDfm = pOwner ? const_cast<ORV::COrv7ObjBase*>(pOwner)->GetDfm() : nullptr;
  if (!pDfm || (ORV::ArmsDfmFlags(pDfm) & 0x2u) == 0) return false;
  // pState is tested last, so a null pointer only skips the store. A missing circle does not
  // change the result, which depends on the active bit alone.
  if (uint32_t uCircle = 0; ORV::ObjWorld().GetDfmCircleFlags(pDfm, &uCircle) && pState) *pState = uCircle;
  return true;
}

void COrv7ObjEquipmentWorld::PlayDfmLaunchVibration(bool bInner) {
  ORV::ObjWorld().PlayMissileFireVibration(bInner);
}

void COrv7ObjEquipmentWorld::SetHudDisplayFlag(uint32_t uFlag) { SetHudFlag(uFlag); }

void COrv7ObjEquipmentWorld::CountDfmLaunch() { COrv7StatsManager::GetInstance().CountDfmLaunch(); }

bool COrv7ObjEquipmentWorld::IsOnlinePlay() { return COrv7PlayMode::IsOnline(); }

bool COrv7ObjEquipmentWorld::IsPlayerHelicopter(const ORV::COrv7ObjBase* pObj) {
  // A helicopter that is neither a player, another player nor a bot answers false, whatever its
  // category.
  return pObj && (pObj->IsPlayer() || pObj->IsOtherPlayer() || pObj->IsBot()) &&
         pObj->GetCategory() == ORV::kObjCategoryHeli;
}

int32_t COrv7ObjEquipmentWorld::SMissionEntry::CountFor(int32_t nType) const {
  // The search stops at the first match and does not add up duplicates: types 5, 9, 5 with counts
  // 2, 4, 6 give 2 for type 5.
  for (int32_t i = 0; i < 4; ++i)
    if (anWeaponType[i] == nType) return anWeaponCount[i];
  return 0;
}

COrv7ObjEquipmentWorld& COrv7ObjEquipmentWorld::Get() { return *s_pWorld; }

// The object is borrowed, not owned, so it has to stay alive until another one, or null, is
// installed. Slots call Get() each time they need it, so a change takes effect from their next
// call.
void COrv7ObjEquipmentWorld::Install(COrv7ObjEquipmentWorld* pWorld) { s_pWorld = pWorld ? pWorld : &s_defaultWorld; }

// ---- base ----

void COrv7ObjEquipment::SetAmmo(uint32_t uCount, uint32_t uMax) {
  // The maximum alone decides: with an unlimited maximum uCount is ignored and both fields take
  // kUnlimited.
  if (uMax == kUnlimited) {
    m_uAmmo = m_uMaxAmmo = kUnlimited;
  } else {
    m_uAmmo = CapAmmo(uCount);
    m_uMaxAmmo = CapAmmo(uMax);
    // Both values are capped before they are compared: a count of 1200 with a maximum of 50
    // becomes 999 and then 50.
    if (m_uAmmo > m_uMaxAmmo) m_uAmmo = m_uMaxAmmo;
  }
  // This virtual call makes a change of ammunition act on firing too: cannon and flare lose their
  // remaining cooldown, and the gatling gun stops its running launcher.
  ResetLaunchers();
}

void COrv7ObjEquipment::AddAmmo(int32_t n) {
  if (m_uMaxAmmo == kUnlimited) {
    m_uAmmo = kUnlimited;
    return;
  }
  // The sum is formed in 64 bits so that it can go negative: 3 units minus 5 gives -2 and is
  // stored as 0, where unsigned arithmetic would wrap to a huge count. At the other end, 48 plus 5
  // with a maximum of 50 gives 50.
  const int64_t v = static_cast<int64_t>(m_uAmmo) + n;
  if (v <= 0) m_uAmmo = 0;
  else m_uAmmo = v > static_cast<int64_t>(m_uMaxAmmo) ? m_uMaxAmmo : static_cast<uint32_t>(v);
}

void COrv7ObjEquipment::Initialize() {
  m_bFirePressed = 0;
  m_bFireHeld = 0;
  // Cleared directly, so OnDeselect does not run. The slot has to be selected again before a
  // cannon or flare will fire.
  m_bSelected = 0;
  Setup();
}

bool COrv7ObjEquipment::IsOwnerLocalPlayer() const { return COrv7ObjEquipmentWorld::Get().IsLocalPlayer(m_pOwner); }

// The equipment set's weapon models are not kept yet: model 0 for every slot of the player.
COrv7ObjEquipment_Main::COrv7ObjEquipment_Main(int32_t nKind, int32_t nWeaponType, ORV::COrv7ObjBase* pOwner)
    : COrv7ObjEquipment(nKind, nWeaponType, pOwner) {}

COrv7ObjEquipment_Sub::COrv7ObjEquipment_Sub(int32_t nSubIndex, int32_t nKind, int32_t nWeaponType,
                                             ORV::COrv7ObjBase* pOwner)
    : COrv7ObjEquipment(nKind, nWeaponType, pOwner), m_nSubIndex(nSubIndex) {}

// ---- cannon ----

float COrv7ObjEquipment_Cannon::GetFireInterval() const {
  return COrv7ObjEquipmentWorld::Get().GetFireInterval(m_nWeaponType, m_pOwner);
}

void COrv7ObjEquipment_Cannon::Setup() {
  SetAmmo(kUnlimited, kUnlimited);
  m_fCooldown = 0.0f;
}

void COrv7ObjEquipment_Cannon::Update(float fDelta) {
  // The press flag is only read here, not cleared, so as long as it stays set the cannon fires
  // again each time the cooldown runs out.
  if (m_bFirePressed && m_bSelected && m_uAmmo != 0 && !(m_fCooldown > 0.0f)) {
    COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
    COrv7ArmsLaunchInfo shot;
    shot.Init(m_nWeaponType, m_pOwner, nullptr);
    // Only the local player's shot is moved to the gun's launcher pose; other owners fire from the
    // locator that Init set up.
    if (IsOwnerLocalPlayer()) world.GetPlayerGunLocator(m_pOwner, &shot.locator);
    world.CreateGenerator(shot, nullptr, nullptr);
    AddAmmo(-1);
    // Set before the countdown below, so the tick of the shot already counts. With an interval of
    // 0.1 and ticks of 0.04 the rest is 0.06, 0.02 and 0, and the fourth tick fires again.
    m_fCooldown = GetFireInterval();
  }
  if (m_fCooldown > 0.0f) {
    m_fCooldown -= fDelta;
    if (m_fCooldown < 0.0f) m_fCooldown = 0.0f;
  }
}

// ---- flare dispenser ----

void COrv7ObjEquipment_Flare::Setup() {
  SetAmmo(kUnlimited, kUnlimited);
  m_fCooldown = 0.0f;
}

void COrv7ObjEquipment_Flare::Update(float fDelta) {
  // A negative value would never count down and never equal 0, so without this clamp the dispenser
  // could not fire again.
  if (m_fCooldown < 0.0f) m_fCooldown = 0.0f;
  if (m_fCooldown > 0.0f) {
    m_fCooldown -= fDelta;
    if (m_fCooldown < 0.0f) m_fCooldown = 0.0f;
  }
  // The exact comparison with 0 works because the clamps above turn any negative rest into 0.
  // Since the countdown comes first, the tick that ends the wait can already fire.
  if (!(m_bFirePressed && m_bSelected && m_uAmmo != 0 && m_fCooldown == 0.0f)) return;
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  COrv7ArmsLaunchInfo shot;
  shot.Init(m_nWeaponType, m_pOwner, nullptr);
  if (m_nWeaponType == 72) shot.nTargetCount = 3;
  // Passing the slot itself ties the launcher to this dispenser, while the cannon passes null. No
  // handle is kept, so the slot cannot stop a launch once it is requested.
  world.CreateGenerator(shot, this, nullptr);
  AddAmmo(-1);
  // The last unit starts no cooldown, so a dispenser that is refilled afterwards can fire on its
  // next Update. Unlimited ammunition never reaches 0 and always waits.
  if (m_uAmmo != 0) m_fCooldown = world.GetFireInterval(m_nWeaponType, m_pOwner);
}

// ---- gatling gun ----

void COrv7ObjEquipment_GatlingGun::ResetLaunchers() {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  // SetAmmo calls this, so setting ammunition during a burst ends it; if the trigger is still
  // held, the next Update starts a new launcher.
  if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
}

float COrv7ObjEquipment_GatlingGun::GetFireInterval() const {
  return COrv7ObjEquipmentWorld::Get().GetFireInterval(m_nWeaponType, m_pOwner);
}

void COrv7ObjEquipment_GatlingGun::Setup() { SetAmmo(kUnlimited, kUnlimited); }

void COrv7ObjEquipment_GatlingGun::Update(float /*fDelta*/) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  // The gun follows the held flag alone and tests neither selection nor ammunition. Event 17 is
  // raised on each tick without the trigger, not just once on release.
  if (!m_bFireHeld) {
    if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
    world.RaiseCameraEvent(17);
    return;
  }
  // Keeps a single launcher per slot for as long as the trigger is held, and replaces it if the
  // manager has dropped it meanwhile. Camera event and vibration are requested again on each
  // firing tick.
  if (!world.IsGeneratorRunning(m_generator)) {
    COrv7ArmsLaunchInfo shot;
    shot.Init(m_nWeaponType, m_pOwner, nullptr);
    world.CreateGenerator(shot, this, &m_generator);
  }
  world.RaiseCameraEvent(16);
  world.PlayVibration(3);
}

zylib::Vector4* COrv7ObjEquipment::GetLauncherPose(zylib::Matrix34* pRotation, zylib::Vector4* pPosition,
                                                   int32_t nLauncher) const {
  zylib::Matrix44 m;
  // The base GetLauncherMatrix writes nothing, so the matrix has to start out defined. A slot
  // without an override then yields zero rotation rows and the position 0, 0, 0 with w 1.
  m.SetZero();
  GetLauncherMatrix(&m, nLauncher, -1);
  for (int32_t i = 0; i < 3; ++i) pRotation->row[i] = m.row[i];
  *pPosition = {m.row[3].x, m.row[3].y, m.row[3].z, 1.0f};
  return pPosition;
}
