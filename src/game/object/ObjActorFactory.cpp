/*
 * Chooses the packages for an object, builds its actor through the shared actor builder and hands
 * it to the object's model component. Packages come from the provider that ActorPackages()
 * returns, the default one here unless another is installed. BuildObjActor branches on the kind of
 * object, helpers turn sub-packages into an actor, and PutActor swaps it in. A missing package
 * travels through the helpers as null, so a failed build leaves the object's present actor in
 * place. The texture id base outlives a single call and must be back at 0 after a build that sets
 * it.
 */
#include "game/object/ObjActorFactory.h"

#include "engine/frontend/QxTexture.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "file/dpl/DplPackage.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/PlayerSwitchManager.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayer.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/object/info/AircraftInformation.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "sound/Sound.h"

namespace ORV {

namespace {

// The kind is tested before the downcast, which is valid only for a DPL resource. A resource that
// is not loaded, or whose package has not begun, counts as absent, so callers have just null to
// test for.
CDplPackage* PackageOf(COrv7Resource* r) {
  if (!r || r->GetKind() != kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
  return p->IsBegun() ? p : nullptr;
}

CDplPackage* FindIn(COrv7ResourceManager* pGroup, ResourceKey uKey) {
  return pGroup ? PackageOf(pGroup->FindResource(uKey, true)) : nullptr;
}

// Holds no state: each call looks the package up again, so a mission or aircraft change shows at
// the next build.
class CDefaultActorPackages final : public IOrv7ActorPackages {
public:
  CDplPackage* GetMissionPackage() override {
    const uint32_t uId = COrv7GameResourceLoader::GetCurrentMissionDplId();
    // An id of 0 means no current mission package, and no key is made from it.
    return uId ? FindIn(COrv7ResourceManager::GetMissionResourceGroup(), MakeDplResourceKey(uId)) : nullptr;
  }
  CDplPackage* GetHangarPackage() override {
    const uint32_t uId = COrv7GameResourceLoader::GetCurrentMissionSubDplId();
    return uId ? FindIn(COrv7ResourceManager::GetHangarResourceGroup(), MakeDplResourceKey(uId)) : nullptr;
  }
  CDplPackage* GetAircraftPackage() override { return PackageOf(GetGameResource().FindPlayerAircraftPackageA()); }
  CDplPackage* GetModelResource() override { return PackageOf(GetGameResource().FindPlayerAircraftDpl()); }
  CDplPackage* GetCockpitPackage() override {
    // An entry that exists but is not loaded or begun also comes back as null, so it too falls
    // through to the cut-scene group.
    if (CDplPackage* p = FindIn(COrv7ResourceManager::GetMissionResourceGroup(), MakeDplListResourceKey(10)))
      return p;
    return FindIn(COrv7ResourceManager::GetCutsceneCommonResourceGroup(), MakeDplResourceKey(kCockpitDplId));
  }
  CDplPackage* GetHangarCockpitPackage() override {
    return FindIn(COrv7ResourceManager::GetHangarResourceGroup(), MakeDplResourceKey(kCockpitDplId));
  }
  // Both outputs are written even when the result is false, and one of them may then be non-null.
  // Callers must go by the return value.
  bool GetMemberResources(int32_t nSlot, CDplPackage** ppFirst, CDplPackage** ppSecond) override {
    IOrv7GameResource& res = GetGameResource();
    *ppFirst = PackageOf(res.FindPlayerAircraftPackageByPlayerA(nSlot));
    *ppSecond = PackageOf(res.FindPlayerAircraftPackageByPlayerB(nSlot));
    return *ppFirst && *ppSecond;
  }
  bool GetSwitchResources(int32_t nMember, CDplPackage** ppFirst, CDplPackage** ppSecond) override {
    COrv7PlayerSwitchManager& m = COrv7PlayerSwitchManager::GetInstance();
    *ppFirst = PackageOf(m.FindRecordOtherPackageD(nMember));
    *ppSecond = PackageOf(m.FindRecordOtherPackageE(nMember));
    return *ppFirst && *ppSecond;
  }
  int32_t GetLocalMemberSlot() override { return COrv7NetGame::GetOwnPlayerNo(); }
};

// Returns a reference to the pointer so that SetActorPackages can assign through it. The installed
// object is not owned and must outlive its use here.
IOrv7ActorPackages*& Installed() {
  static IOrv7ActorPackages* s_p = nullptr;
  return s_p;
}

// Passes null on, so callers can chain a lookup and a sub-package without a test between them.
CDplPackage* Sub(CDplPackage* p, uint32_t i) { return p ? p->GetSubPackage(i) : nullptr; }

// The actor of a model id from a model set and its textures.
COrv7Actor* ActorFromSet(CDplPackage* pModels, CDplPackage* pTextures, int32_t nGroup, int32_t nModelId) {
  // Only the models are required here; null textures go on to the builder.
  if (!pModels) return nullptr;
  COrv7ActorBuilder& b = COrv7ActorBuilder::GetInstance();
  // The builder is a shared instance that keeps the sets between calls, so they must be set right
  // before the create call or the model id would be looked up in the sets of an earlier build.
  b.SetModelSets(pModels, pTextures, nGroup);
  COrv7Actor* pActor = nullptr;
  if (!b.CreateActorFromSet(&pActor, nModelId)) return nullptr;
  return pActor;
}

// The actor of a model id from a package's model-set and texture sub-packages.
COrv7Actor* ActorFromSets(CDplPackage* pPackage, uint32_t uModels, uint32_t uTextures, int32_t nGroup,
                          int32_t nModelId) {
  return ActorFromSet(Sub(pPackage, uModels), Sub(pPackage, uTextures), nGroup, nModelId);
}

COrv7Actor* ActorFromModelSets(CDplPackage* pA, CDplPackage* pB, CDplPackage* pC, int32_t nGroup) {
  // One set is enough to build from; the builder receives the absent ones as null.
  if (!pA && !pB && !pC) return nullptr;
  COrv7Actor* pActor = nullptr;
  COrv7ActorBuilder::GetInstance().CreateActorFromModelSets(&pActor, pA, pB, pC, nGroup);
  return pActor;
}

// Puts the actor into the model component; an actor it held before is deleted.
void PutActor(COrv7ObjBase* pObj, COrv7Actor* pActor) {
  // A null actor means the build failed, and returning here keeps the old actor instead of leaving
  // the object without one.
  if (!pObj || !pActor) return;
  // The comparison protects an actor that is put into the component holding it already: it must
  // not be deleted and then set.
  if (COrv7Actor* pOld = pObj->m_model.m_pActor; pOld && pOld != pActor) delete pOld;
  pObj->m_model.SetActor(pActor);
}

int32_t MemberSlotOf(const COrv7ObjBase* pObj) { return pObj->m_pOnline ? pObj->m_pOnline->m_nMemberIndex : -1; }

// Values outside 1..nLast select sub-package 0. With nLast 3, a parameter of 3 stays 3 while 4 and
// -1 both become 0.
int32_t CockpitIndex(int32_t nParam, int32_t nLast) { return nParam >= 1 && nParam <= nLast ? nParam : 0; }

// Steps 4 to 7 of the player's build: the cockpit, the extra actors, the part data and the banks.
void BuildPlayerExtras(COrv7ObjPlayer* pPlayer, uint32_t uAircraftId, CDplPackage* pAircraft, CDplPackage* pCockpit,
                       int32_t nCockpitIndex, int32_t nGroup, bool bFixedBankSlots) {
  // Clearing all slots first matters when the new aircraft has fewer sub-packages than the last: a
  // slot that is not refilled below stays null instead of keeping the old aircraft's actor.
  ReleasePlayerExtraActors(pPlayer);
  if (CDplPackage* pSub = Sub(pCockpit, static_cast<uint32_t>(nCockpitIndex)))
    pPlayer->m_apExtraActor[0] = ActorFromModelSets(pSub, nullptr, nullptr, nGroup);
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  // Parameter 0 equal to 1 adds a fourth extra actor. Without aircraft information the count is 3.
  const int32_t nExtras = pInfo && pInfo->GetParam(uAircraftId, 0) == 1 ? 4 : 3;
  // Slot and sub-package share the index i. Sub-package 0 is left out because the main actor is
  // built from it, and slot 0 holds the cockpit.
  for (int32_t i = 1; i <= nExtras; ++i)
    if (CDplPackage* pSub = Sub(pAircraft, static_cast<uint32_t>(i)))
      pPlayer->m_apExtraActor[i] = ActorFromModelSets(pSub, nullptr, nullptr, nGroup);
  if (!pAircraft) return;
  if (const void* pData = pAircraft->GetItemData(6))
    pPlayer->m_partAnimation.SetPartData(pData, pAircraft->GetItemSize(6));
  COrv7Sound* pSound = GetSoundManager();
  if (!pSound) return;
  // A bank already in slot 3 sends the pair to 8 and 9 unless the slots are fixed. Item 16 (k = 1)
  // then loads into slot 9, otherwise into slot 4.
  const uint32_t uFirst = !bFixedBankSlots && pSound->HasBank(3) ? 8u : 3u;
  for (uint32_t k = 0; k < 2; ++k)
    if (const void* pBank = pAircraft->GetItemData(15 + k))
      pSound->LoadBank(pBank, pAircraft->GetItemSize(15 + k), uFirst + k);
}

}  // namespace

void ReleasePlayerExtraActors(COrv7ObjPlayer* pPlayer) {
  if (!pPlayer) return;
  // The loop variable is a reference, so the null lands in the array itself. That makes a second
  // call harmless, and builds and releases can both call this freely.
  for (COrv7Actor*& p : pPlayer->m_apExtraActor) {
    delete p;
    p = nullptr;
  }
}

IOrv7ActorPackages& ActorPackages() {
  static CDefaultActorPackages s_default;
  return Installed() ? *Installed() : s_default;
}

void SetActorPackages(IOrv7ActorPackages* pPackages) { Installed() = pPackages; }

int32_t GetMemberResourceGroup(int32_t nSlot) {
  // The provider is asked for the local slot only when nSlot is -1; an explicit slot does not
  // depend on it.
  return GetMemberResourceGroup(nSlot, nSlot == -1 ? ActorPackages().GetLocalMemberSlot() : -1);
}

// The first match wins: the switch bit counts only for objects that are neither the player,
// another player nor a bot. nModelId is used in the last branch alone.
void BuildObjActor(COrv7ObjBase* pObj, int32_t nModelId) {
  if (!pObj) return;
  if (pObj->IsPlayer()) {
    BuildPlayerActor(pObj);
  } else if (pObj->IsOtherPlayer() || pObj->IsBot()) {
    BuildOnlineMemberActor(pObj);
  } else if (pObj->m_attribute.m_uSwitch & 0x1u) {
    BuildSwitchPlayerActor(pObj);
  } else {
    PutMissionActor(pObj, nModelId);
  }
}

bool PutMissionActor(COrv7ObjBase* pObj, int32_t nModelId) {
  // The object is tested before the build, since an actor made for a null object would have no
  // owner to delete it.
  COrv7Actor* pActor = pObj ? GetMissionActor(nModelId) : nullptr;
  PutActor(pObj, pActor);
  return pActor != nullptr;
}

bool PutHangarActor(COrv7ObjBase* pObj, int32_t nModelId) {
  COrv7Actor* pActor = pObj ? GetHangarActor(nModelId) : nullptr;
  PutActor(pObj, pActor);
  return pActor != nullptr;
}

bool HoldsMissionModel(int32_t nModelId) {
  // Reads the same sub-package 4 that GetMissionActor takes its models from, so the two indices
  // must change together. No actor is built.
  return COrv7ActorBuilder::HoldsSet(Sub(ActorPackages().GetMissionPackage(), 4), nModelId);
}

bool HoldsHangarModel(int32_t nModelId) {
  return COrv7ActorBuilder::HoldsSet(Sub(ActorPackages().GetHangarPackage(), 0), nModelId);
}

COrv7Actor* GetMissionActor(int32_t nModelId) {
  return ActorFromSets(ActorPackages().GetMissionPackage(), 4, 5, kActorGroupMission, nModelId);
}

COrv7Actor* GetMissionActorB(int32_t nModelId) {
  return ActorFromSets(ActorPackages().GetMissionPackage(), 0, 1, kActorGroupMap, nModelId);
}

COrv7Actor* GetHangarActor(int32_t nModelId) {
  return ActorFromSets(ActorPackages().GetHangarPackage(), 0, 1, kActorGroupMission, nModelId);
}

void SetMissionModelActor(COrv7ObjBase* pObj, int32_t nModelId) {
  if (!pObj) return;
  // Gives no result: when nothing can be built the object keeps its old actor and the caller is
  // not told.
  PutActor(pObj, ActorFromSets(ActorPackages().GetMissionPackage(), 31, 32, kActorGroupMission, nModelId));
}

COrv7Actor* BuildActorFromLibrary(CDplPackage* pModels, CDplPackage* pTextures, int32_t nGroup, int32_t nModelId,
                                  uint32_t uTextureIdBase) {
  if (!pModels || !pTextures) return nullptr;
  // The base stays in force for later texture work, so it is reset below whether or not the build
  // gave an actor. Do not add a return between the two calls.
  QxTextureSetIdBase(uTextureIdBase);
  COrv7Actor* pActor = ActorFromSet(pModels, pTextures, nGroup, nModelId);
  QxTextureSetIdBase(0);
  return pActor;
}

COrv7Actor* BuildMapObjActor(int32_t nModelId, CDplPackage* pPackage) {
  // The order is the reverse of the mission and hangar sets: here the models are in sub-package 1
  // and the textures in 0.
  return ActorFromSets(pPackage, 1, 0, kActorGroupMap, nModelId);
}

void BuildActorFromModelSet(COrv7ObjBase* pObj, int32_t nMemberSlot, CDplPackage* pModelSet) {
  if (!pObj || !pModelSet) return;
  PutActor(pObj, ActorFromModelSets(pModelSet, nullptr, nullptr, GetMemberResourceGroup(nMemberSlot)));
}

void BuildPlayerActorFromSets(COrv7ObjBase* pObj, int32_t nMemberSlot, uint32_t uAircraftId,
                              CDplPackage* pAircraftPackage, CDplPackage* pModelResource,
                              CDplPackage* pExtraResource) {
  // The cast also turns a null object into null, so one test covers both cases.
  auto* pPlayer = dynamic_cast<COrv7ObjPlayer*>(pObj);
  if (!pPlayer) return;
  const int32_t nGroup = GetMemberResourceGroup(nMemberSlot);
  PutActor(pObj, ActorFromModelSets(Sub(pAircraftPackage, 0), Sub(pModelResource, 0), Sub(pExtraResource, 0), nGroup));
  // Must follow PutActor, which may have deleted the actor the part animation was using, and must
  // precede BuildPlayerExtras, which supplies the part data.
  pPlayer->m_partAnimation.Initialize(pObj->GetActor());
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  // The upper limit is 3 here but 4 in BuildPlayerActor, so a parameter of 4 gives cockpit 0 in
  // this build and cockpit 4 in that one.
  const int32_t nCockpit = CockpitIndex(pInfo ? pInfo->GetParam(uAircraftId, 3) : 0, 3);
  BuildPlayerExtras(pPlayer, uAircraftId, pAircraftPackage, ActorPackages().GetHangarCockpitPackage(), nCockpit,
                    nGroup, true);
}

void BuildPlayerActor(COrv7ObjBase* pObj) {
  IOrv7ActorPackages& packages = ActorPackages();
  CDplPackage* pAircraft = packages.GetAircraftPackage();
  auto* pPlayer = dynamic_cast<COrv7ObjPlayer*>(pObj);
  // Without the aircraft package nothing changes. A missing model resource does not stop the
  // build; it only goes in as a null set.
  if (!pAircraft || !pPlayer) return;
  CDplPackage* pModel = packages.GetModelResource();
  const int32_t nGroup = GetMemberResourceGroup(-1);
  PutActor(pObj, ActorFromModelSets(Sub(pAircraft, 0), Sub(pModel, 0), nullptr, nGroup));
  pPlayer->m_partAnimation.Initialize(pObj->GetActor());
  const uint32_t uAircraftId = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  const int32_t nCockpit = CockpitIndex(pInfo ? pInfo->GetParam(uAircraftId, 3) : 0, 4);
  BuildPlayerExtras(pPlayer, uAircraftId, pAircraft, packages.GetCockpitPackage(), nCockpit, nGroup, false);
}

void BuildOnlineMemberActor(COrv7ObjBase* pObj) {
  if (!pObj || !(pObj->IsOtherPlayer() || pObj->IsBot())) return;
  const int32_t nSlot = MemberSlotOf(pObj);
  CDplPackage* pFirst = nullptr;
  CDplPackage* pSecond = nullptr;
  if (nSlot == -1 || !ActorPackages().GetMemberResources(nSlot, &pFirst, &pSecond)) return;
  // Gives each slot its own range of 65536 ids, so two members flying the same aircraft do not
  // build under one base. Slot 2 starts at 0x20000.
  QxTextureSetIdBase(static_cast<uint32_t>(nSlot) << 16);
  COrv7Actor* pActor = ActorFromModelSets(Sub(pFirst, 0), Sub(pSecond, 0), nullptr, GetMemberResourceGroup(nSlot));
  QxTextureSetIdBase(0);
  PutActor(pObj, pActor);
  // Works on the actor held by the object, so it has to come after PutActor. If the build failed,
  // it sets the groups of the old actor again.
  SelectLoadoutMeshes(pObj);
}

// A result of 0 is both a real index and the fallback, so callers cannot tell a first-weapon
// choice from a missing record.
int32_t GetLoadoutMeshIndex(const COrv7ObjBase* pObj) {
  if (!pObj) return 0;
  const SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetPlayer(MemberSlotOf(pObj));
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  if (!pRecord || !pInfo) return 0;
  const uint32_t uAircraft = COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(pRecord->nBaseNumber),
                                                                      static_cast<uint32_t>(pRecord->nVariant));
  // The first match wins when an aircraft lists an id twice: ids 5, 9, 9, 2 with choice 9 give 1.
  for (int32_t i = 0; i < 4; ++i)
    if (pInfo->GetWeaponId(uAircraft, i) == pRecord->nArmsId) return i;
  return 0;
}

void SelectLoadoutMeshes(COrv7ObjBase* pObj) {
  if (!pObj || !(pObj->IsOtherPlayer() || pObj->IsBot())) return;
  COrv7Actor* pActor = pObj->GetActor();
  if (!pActor) return;
  const int32_t nIndex = GetLoadoutMeshIndex(pObj);
  // All four groups are hidden before one is shown, so a changed choice leaves no earlier loadout
  // visible. Index 2 ends with only group 130 on.
  for (int32_t g = 128; g <= 131; ++g) pActor->SetMeshGroupState(g, 0, -1);
  pActor->SetMeshGroupState(128 + nIndex, 1, -1);
}

void BuildSwitchPlayerActor(COrv7ObjBase* pObj) {
  if (!pObj || !(pObj->m_attribute.m_uSwitch & 0x1u)) return;
  CDplPackage* pFirst = nullptr;
  CDplPackage* pSecond = nullptr;
  // The index comes from the object itself, not from its online component as in MemberSlotOf, and
  // the textures go under the mission group instead of a member group.
  if (!ActorPackages().GetSwitchResources(pObj->m_nMemberIndex, &pFirst, &pSecond)) return;
  PutActor(pObj, ActorFromModelSets(Sub(pFirst, 0), Sub(pSecond, 0), nullptr, kActorGroupMission));
}

void ReleaseObjActor(COrv7ObjBase* pObj) {
  if (!pObj) return;
  if (pObj->IsPlayer()) {
    ReleasePlayerActor(pObj);
    return;
  }
  if (COrv7Actor* pActor = pObj->GetActor()) {
    delete pActor;
    // PutActor deletes the pointer it finds in the model component, so one left here would be
    // deleted a second time at the next build.
    pObj->m_model.m_pActor = nullptr;
  }
}

void ReleasePlayerActor(COrv7ObjBase* pObj) {
  if (!pObj) return;
  // Player-only parts are released here; the main actor below is deleted even when the cast fails.
  if (auto* pPlayer = dynamic_cast<COrv7ObjPlayer*>(pObj)) {
    pPlayer->m_weapons.ReleaseSlots();
    ReleasePlayerExtraActors(pPlayer);
    // The part animation was initialised with the main actor, so it lets go before that actor is
    // deleted below.
    pPlayer->m_partAnimation.ReleaseActor();
    if (COrv7Sound* pSound = GetSoundManager()) {
      pSound->UnloadBank(3);
      pSound->UnloadBank(4);
    }
  }
  if (COrv7Actor* pActor = pObj->GetActor()) {
    delete pActor;
    pObj->m_model.m_pActor = nullptr;
  }
}

}  // namespace ORV
