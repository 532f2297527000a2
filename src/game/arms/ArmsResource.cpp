/*
 * Builds a mission's weapon models and picks the one a weapon draws. Load fills the default
 * models, then the extra models from the player's aircraft, then a table from weapon type to
 * model. The default and extra slots own their actors, while the type table only borrows from
 * them, so no entry may be used after its actor is deleted. GetModel checks the owner for special
 * cases first and otherwise leaves the choice to GetModelFor. The model table functions at the end
 * reach the same slots through the current manager.
 */
#include "game/arms/ArmsResource.h"

#include <initializer_list>

#include "core/NameHash.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/Resource.h"
#include "file/resource/ResourceManager.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ArmsModelTable.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/ArmsCarriers.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"

using ORV::COrv7Actor;

namespace {
constexpr int32_t kActorParameter = 154;
// Default slot of each sub-package 0..10 of the weapon model package.
constexpr int32_t kDefaultOfSub[COrv7ArmsResource::kDefaults] = {0, 1, 2, 3, 4, 5, 6, 9, 7, 8, 10};
constexpr const char kScriptedMissileOwner[] = "03_en_fighter_06_missile_01";

bool IsType(int32_t n) { return n >= 0 && n < COrv7ArmsResource::kTypes; }
}  // namespace

COrv7ArmsResource::~COrv7ArmsResource() { ReleaseAll(); }

// Can run again: a filled default or extra slot is kept and only empty ones are built. Without the
// package the default slots stay as they were.
void COrv7ArmsResource::Load() {
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetMissionResourceGroup();
  const ORV::COrv7Resource* pPackage =
      pGroup ? pGroup->FindResource(ORV::MakeDplListResourceKey(10), true) : nullptr;
  if (pPackage) {
    for (int32_t n = 0; n < kDefaults; ++n) {
      // The slot differs from the sub-package number for three entries: sub-package 7 fills slot
      // 9, 8 fills slot 7 and 9 fills slot 8.
      COrv7Actor*& pSlot = m_apDefaults[kDefaultOfSub[n]];
      if (pSlot) continue;
      if (const void* pSub = ORV::COrv7ActorBuilder::GetSubPackage(pPackage, n))
        pSlot = ORV::COrv7ActorBuilder::CreateActorFromModelSets(pSub, kActorParameter, pGroup);
    }
  }
  // AssignDefaults must come last: its fixed types, such as 31, lose an extra model set here,
  // while types outside its lists keep theirs.
  LoadExtraPackages();
  AssignDefaults();
}

void COrv7ArmsResource::LoadExtraPackages() {
  // Sub-packages 1 to 3 of the player's aircraft package (4 too for an aircraft of category 1),
  // built in the local member's group; a missing one leaves its slot as it was.
  if (CDplPackage* pAircraft = ORV::ObjWorld().GetPlayerAircraftPackage()) {
    const uint32_t uAircraftId = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
    const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
    const int32_t nExtras = pInfo && pInfo->GetParam(uAircraftId, 0) == 1 ? 4 : 3;
    const int32_t nGroup = ORV::ObjWorld().GetLocalMemberResourceGroup();
    for (int32_t n = 0; n < nExtras; ++n) {
      // The slot holds the owning pointer, so building over a filled one would leak the old actor.
      if (m_apExtras[n]) continue;
      CDplPackage* pSub = pAircraft->GetSubPackage(static_cast<uint32_t>(n + 1));
      if (!pSub) continue;
      COrv7Actor* pActor = nullptr;
      ORV::COrv7ActorBuilder::GetInstance().CreateActorFromModelSets(&pActor, pSub, nullptr, nullptr, nGroup);
      m_apExtras[n] = pActor;
    }
  }
  // The player's special-weapon slots draw the extra actor of their loadout variant.
  const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  ORV::COrv7ObjBase* pPlayer = pObjects ? ORV::ArmsPlayerByClass(pObjects->GetPlayerObj()) : nullptr;
  if (pPlayer) {
    for (const ::COrv7ObjEquipment* pSlot : ORV::ObjWorld().GetPlayerWeapons(pPlayer)->m_apAll)
      if (pSlot && pSlot->m_nKind == ::COrv7ObjEquipment::kSpecial) {
        // Variant 2, for example, draws m_apExtras[2], which came from sub-package 3.
        const int32_t nVariant = pSlot->GetLoadoutVariant();
        // Without its extra actor the type keeps its default model.
        if (nVariant >= 0 && nVariant < kExtras && m_apExtras[nVariant]) SetTypeExtraModel(pSlot->m_nWeaponType, nVariant);
      }
  }
  // Set after the loop, so types 18 and 22 draw default 7 even when a special-weapon slot has just
  // given them an extra.
  SetTypeModel(18, m_apDefaults[7]);
  SetTypeModel(22, m_apDefaults[7]);
}

// The listed types are overwritten on every call; the loop then fills only types that are still
// empty, by the class of their template.
void COrv7ArmsResource::AssignDefaults() {
  for (int32_t t : {18, 22, 54, 57}) m_apTypes[t] = m_apDefaults[7];
  m_apTypes[74] = m_apDefaults[10];
  for (int32_t t : {31, 32, 64}) m_apTypes[t] = m_apDefaults[8];
  for (int32_t t : {66, 67, 68}) m_apTypes[t] = m_apDefaults[0];
  m_apTypes[55] = m_apDefaults[6];
  m_apTypes[63] = m_apDefaults[5];
  for (int32_t t = 0; t < kTypes; ++t) {
    const ORV::COrv7ArmsTemplate* p = ORV::GetArmsTemplate(t);
    // Type 75, the area hit, is left without a model whatever its class.
    if (!p || m_apTypes[t] || t == 75) continue;
    if (p->GetArmsClass() == ORV::COrv7Arms::kMissile) m_apTypes[t] = m_apDefaults[0];
    else if (p->GetArmsClass() == ORV::COrv7Arms::kBomb) m_apTypes[t] = m_apDefaults[9];
  }
}

void COrv7ArmsResource::Reset() {
  for (COrv7Actor*& pExtra : m_apExtras) {
    if (!pExtra) continue;
    // Several types may share one extra, so the whole table is searched before the delete; a
    // missed entry would dangle.
    for (COrv7Actor*& pType : m_apTypes) {
      if (pType == pExtra) pType = nullptr;
    }
    delete pExtra;
    pExtra = nullptr;
  }
  // Gives the types emptied above their default models again.
  AssignDefaults();
}

void COrv7ArmsResource::ReleaseAll() {
  // Reset points types back at the defaults, so the table has to be wiped once more after those
  // are deleted.
  Reset();
  for (COrv7Actor*& p : m_apDefaults) {
    delete p;
    p = nullptr;
  }
  for (COrv7Actor*& p : m_apTypes) p = nullptr;
}

void COrv7ArmsResource::SetTypeModel(int32_t nType, COrv7Actor* pActor) {
  if (IsType(nType)) m_apTypes[nType] = pActor;
}

void COrv7ArmsResource::SetTypeExtraModel(int32_t nType, int32_t nVariant) {
  if (IsType(nType) && nVariant >= 0 && nVariant < kExtras) m_apTypes[nType] = m_apExtras[nVariant];
}

COrv7Actor* COrv7ArmsResource::GetModelFor(int32_t nType, const ORV::COrv7ObjBase* pOwner) const {
  // The extras belong to the local player's aircraft, so a weapon of another player skips the type
  // table and gets default models only.
  if (!pOwner || !pOwner->IsOtherPlayer()) return IsType(nType) ? m_apTypes[nType] : nullptr;
  const ORV::COrv7ArmsTemplate* p = ORV::GetArmsTemplate(nType);
  if (!p) return nType >= 66 && nType <= 68 ? m_apDefaults[0] : nullptr;
  switch (nType) {
    case 18: case 22: case 54: case 57: return m_apDefaults[7];
    case 31: case 32: return m_apDefaults[8];
    default: break;
  }
  if (p->GetArmsClass() == ORV::COrv7Arms::kMissile) return m_apDefaults[0];
  if (p->GetArmsClass() == ORV::COrv7Arms::kBomb) return m_apDefaults[9];
  return nullptr;
}

COrv7Actor* COrv7ArmsResource::GetModel(const ORV::COrv7Arms* pWeapon) const {
  if (!pWeapon) return nullptr;
  const ORV::COrv7ObjBase* pOwner = pWeapon->GetOwner();
  if (pOwner) {
    // Hashed once, on first use; the minus one keeps the terminating zero out of the hash.
    static const NameHash s_uScripted = CalcCrc32N(kScriptedMissileOwner, sizeof(kScriptedMissileOwner) - 1);
    if (pOwner->m_attribute.m_uNameKey == s_uScripted) return m_apDefaults[1];
    const COrv7Actor* pActor = pOwner->GetActor();
    // Both the owner's status bit and its actor's flag must be set; otherwise the weapon type
    // decides.
    if ((pOwner->m_attribute.m_uStatusExtra & 0x2u) && pActor && (pActor->m_uFlags & 0x400u)) {
      return pOwner->m_nTypeId == 677 || pOwner->m_nTypeId == 679 ? m_apDefaults[6] : m_apDefaults[5];
    }
  }
  return GetModelFor(pWeapon->m_nTypeId, pOwner);
}

namespace ORV {
namespace {
const COrv7ArmsResource* CurrentResource() {
  const COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  return pManager ? pManager->GetResource() : nullptr;
}
}  // namespace
COrv7Actor* COrv7ArmsModelTable::GetMissileModel(const COrv7ObjBase*) {
  const COrv7ArmsResource* p = CurrentResource();
  return p ? p->m_apDefaults[0] : nullptr;
}
COrv7Actor* COrv7ArmsModelTable::GetPlayerMissileModel(int32_t nEntry) {
  const COrv7ArmsResource* p = CurrentResource();
  if (!p) return nullptr;
  // Entry 3 reads m_apExtras[2]; entry 0, an entry above the range or an empty extra falls through
  // to the default.
  if (nEntry >= 1 && nEntry <= COrv7ArmsResource::kExtras && p->m_apExtras[nEntry - 1]) return p->m_apExtras[nEntry - 1];
  return p->m_apDefaults[0];
}
void COrv7ArmsModelTable::Reset() {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (COrv7ArmsResource* pResource = pManager ? pManager->GetResource() : nullptr) pResource->Reset();
}
}  // namespace ORV
