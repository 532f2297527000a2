/*
 * Builds, poses, colours and removes the aircraft shown in the hangar. Creation looks up the
 * player's resource group, takes up to three packages from it, lets the factory make the object
 * and then empties its equipment. Placement is a separate, later step: it sets the pose and
 * activates the object. Removal needs the object id together with the player number, because the
 * textures are released through that player's member group.
 */
#include "game/world/HangarObjects.h"

#include <cstring>
#include <initializer_list>

#include "engine/model/Actor.h"
#include "engine/model/ModelTextureManager.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/arms/ObjEquipment.h"
#include "game/object/info/AircraftInformation.h"

namespace ORV {

namespace {

constexpr int32_t kStandCorrectionKey = 390;
constexpr float kStandRaise = 2.0f;
constexpr uint32_t kColourWordsAt = 32;

// Null unless the resource exists, is of the DPL kind, is loaded and its package has begun. The
// kind test has to stay ahead of the static_cast, which checks nothing itself. A hash of 0 means
// no package.
CDplPackage* PackageIn(COrv7ResourceManager* pGroup, uint32_t uDplId) {
  if (!pGroup || uDplId == 0) return nullptr;
  COrv7Resource* r = pGroup->FindResource(MakeDplResourceKey(uDplId), true);
  if (!r || r->GetKind() != kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
  return p->IsBegun() ? p : nullptr;
}

}  // namespace

// The first test overrides the mission rules. Hangar kind 2 with mission key 14 and category 3
// gives 369; mission key 12 gives 368 for categories other than 5, and category 5 falls through to
// 367.
int32_t HangarStandLocator(const SHangarStandInput& in) {
  if (in.nSelectMode == 2 || in.nViewKind == 6) return 367;
  if (in.nHangarKind == 1) return in.nMissionKey == 5 && in.nCategory == 6 ? 368 : 367;
  if (in.nHangarKind == 2) {
    if (in.nMissionKey == 12 && in.nCategory != 5) return 368;
    if (in.nMissionKey == 14 && in.nCategory == 3) return 369;
  }
  return 367;
}

// Falls back to the root group when there is no user interface group, so the hangar group can
// still be made. Any player number other than 0 selects the second group.
COrv7ResourceManager* HangarPlayerGroup(int32_t nPlayer) {
  COrv7ResourceManager* pParent = COrv7ResourceManager::GetUserInterfaceResourceGroup();
  if (!pParent) pParent = &COrv7ResourceManager::GetRoot();
  const ResourceKey k = pParent->MakeGroup(nPlayer ? "HangarPlayer2" : "HangarPlayer1");
  return k ? COrv7ResourceManager::FindGroupByKey(k) : nullptr;
}

COrv7ObjBase* CreateHangarAircraft(int32_t nPlayer, uint32_t uAircraftId) {
  if (!CurrentObjManager()) return nullptr;
  COrv7ResourceManager* pGroup = HangarPlayerGroup(nPlayer);
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  InstallFlightObjClasses();  // the player classes, also before any mission was built
  CDplPackage* apSets[3] = {};
  // Without aircraft information the loop does not run, and a package that is not ready leaves its
  // entry null; the factory is called in either case and decides what to do with the gaps.
  for (int32_t k = 0; pInfo && k < 3; ++k) apSets[k] = PackageIn(pGroup, pInfo->GetResourceHash(uAircraftId, k));
  COrv7ObjBase* pObj =
      COrv7Obj_FactoryBase::CreatePlayerAircraft(nPlayer, uAircraftId, apSets[0], apSets[1], apSets[2]);
  if (!pObj) return nullptr;
  if (COrv7Actor* a = pObj->GetActor()) {
    static const struct {
      int16_t nGroup;
      int8_t nOn;
    } kGroups[] = {{32, 0}, {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {224, 1},
                   {38, 1}, {276, 0}, {52, 1}, {51, 0}, {291, 0}};
    for (const auto& g : kGroups) a->SetMeshGroupState(g.nGroup, g.nOn, -1);
    a->SetPartAnimFrame(38, 50.0f, -1);
    a->SetPartAnimFrame(39, 50.0f, -1);
  }
  // Stands outside the actor block, so the equipment is emptied even for an aircraft without a
  // model.
  EmptyHangarEquipment(pObj);
  return pObj;
}

// Returns 0 both for an object that is not a player aircraft and for one with neither equipment
// object, so the result cannot tell the two apart.
int32_t EmptyHangarEquipment(COrv7ObjBase* pAircraft) {
  COrv7ObjPlayer* pPlayer = COrv7ObjPlayer::From(pAircraft);
  if (!pPlayer) return 0;
  int32_t n = 0;
  for (::COrv7ObjEquipment* e : {pPlayer->m_weapons.m_pMissile, pPlayer->m_weapons.m_pSpecial}) {
    if (!e) continue;
    e->SetAmmo(0, 0);
    ++n;
  }
  return n;
}

void PlaceHangarAircraft(COrv7ObjBase* pAircraft, const COrv7ObjBase* pHangar, int32_t nLocator) {
  if (!pAircraft || !pHangar) return;
  zylib::Matrix44 stand;
  zylib::Matrix44* pStand = nullptr;
  const COrv7Actor* pHangarActor = pHangar->GetActor();
  if (pHangarActor && pHangarActor->GetAttachPointRenderMatrix(0, &pStand, nLocator, -1, 0) > 0 && pStand) {
    // The matrix is copied by value, so the pose worked out below does not write into the hangar
    // model's own matrix.
    stand = *pStand;
  } else {
    // A hangar model without the stand: the hangar object's own pose.
    stand.SetRotationTranslationV(pHangar->m_current.GetMatrix(), pHangar->m_current.GetPosition());
  }
  zylib::Matrix44 pose = stand;
  zylib::Matrix44* pPoint = nullptr;
  const COrv7Actor* pActor = pAircraft->GetActor();
  if (pActor && pActor->GetAttachPointMatrix(0, &pPoint, kStandCorrectionKey, -1, 0) > 0 && pPoint) {
    // Inverts a copy, since the pointer leads to the model's matrix. Combining the stand with this
    // inverse brings the attach point onto the stand, where the stand matrix alone would put the
    // model's origin there.
    zylib::Matrix44 inverse = *pPoint;
    inverse.Invert();
    pose.Multiply(stand, inverse);
  } else {
    pose.row[3].y += kStandRaise;
  }
  zylib::Matrix34 rotation;
  for (int32_t r = 0; r < 3; ++r) rotation.row[r] = {pose.row[r].x, pose.row[r].y, pose.row[r].z, 0.0f};
  const zylib::Vector4 position = {pose.row[3].x, pose.row[3].y, pose.row[3].z, 1.0f};
  // Both poses get the same rotation and position, so neither keeps the place the object was
  // created at when it is activated.
  for (zylib::CZyLocator* l : {&pAircraft->m_current, &pAircraft->m_next}) {
    l->SetRotation(rotation);
    l->GetPosition() = position;
  }
  pAircraft->Activate();
}

void ColourHangarAircraft(COrv7Actor* pActor, const uint8_t* pBlock60, int32_t nPreviewSlot, uint32_t uPreview) {
  if (!pActor || !pBlock60) return;
  for (int32_t k = 0; k < COrv7Actor::kColourSlots; ++k) {
    float* c = pActor->GetColourSlot(k);
    if (c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f) continue;
    uint32_t u;
    // Word k starts at byte 32 + 4 * k, so slot 2 reads bytes 40 to 43. A 60-byte block has room
    // for words 0 to 6, which limits kColourSlots to 7. memcpy avoids any need for the block to be
    // aligned.
    std::memcpy(&u, pBlock60 + kColourWordsAt + 4 * k, 4);
    if (k == nPreviewSlot && uPreview != 0) u = uPreview;
    // The low byte of the word is ignored: 0xFF800000 gives 1.0, about 0.502 and 0.0.
    c[0] = static_cast<float>(u >> 24 & 0xFF) / 255.0f;
    c[1] = static_cast<float>(u >> 16 & 0xFF) / 255.0f;
    c[2] = static_cast<float>(u >> 8 & 0xFF) / 255.0f;
  }
}

bool RemoveHangarAircraft(int32_t nPlayer, int32_t nObjId) {
  COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pObj = pManager && nObjId >= 0 ? pManager->GetObj(nObjId) : nullptr;
  if (!pObj) return false;
  // The manager gives up its entry before the object is destroyed, so the slot never refers to a
  // deleted object. A negative or empty id returns earlier and leaves the player's textures
  // registered.
  pManager->UnregisterObj(pObj, nObjId);
  COrv7Obj_FactoryBase::DestroyObj(pObj);
  if (COrv7ModelTextureManager* t = COrv7ModelTextureManager::GetInstance())
    t->Unregister(GetMemberResourceGroup(nPlayer), 0);
  return true;
}

}  // namespace ORV
