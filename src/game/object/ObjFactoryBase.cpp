/*
 * Makes, tracks and destroys mission objects on a private heap. A unit kind or script key picks a
 * creator from a table; the creator allocates a block, constructs the object in it and enters it
 * in the live set. Classes of higher libraries are reached through creators they install first.
 * The seat, player aircraft, model and hangar functions also set side and actor and put the object
 * in the current manager, destroying it when refused. DestroyObj uses the live set to tell its own
 * blocks from objects made elsewhere.
 */
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjWorld.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "app/info/InfoTables.h"
#include "core/NameHash.h"
#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/ObjBailout.h"
#include "game/object/ObjGunner.h"
#include "game/object/ObjGunnerGround.h"
#include "game/object/ObjHeli.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMapobj.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/ObjSimpleKinds.h"
#include "game/object/info/AircraftInformation.h"
#include "game/unit/UnitKinds.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "win32/misc.h"

namespace ORV {

namespace {

CProgramHeap g_objHeap;
uint32_t g_uObjHeapFlags = 0;

void TearDownObjHeap() { CProgramHeap::Unregister(&g_objHeap); }

CProgramHeap& ObjHeap() {
  if ((g_uObjHeapFlags & 0x1u) == 0) {
    g_uObjHeapFlags |= 0x1u;
    g_objHeap.InitUnlisted(SysHeap::GetProcessHeap(), 0);
    std::atexit(TearDownObjHeap);
  }
  return g_objHeap;
}

void DestroyFactoryObj(COrv7ObjBase* pObj) { COrv7Obj_FactoryBase::DestroyObj(pObj); }

// The live objects of the heap (objects made elsewhere are deleted as they were made). Before the
// first one, the factory takes over the object core's DestroyObj.
std::unordered_set<const COrv7ObjBase*>& Live() {
  // The comma runs SetObjDestroyer before the empty set is made. A function static is initialised
  // once, so the hook is installed on the first call to Live and not again.
  static std::unordered_set<const COrv7ObjBase*> s = (SetObjDestroyer(DestroyFactoryObj), std::unordered_set<const COrv7ObjBase*>());
  return s;
}

// The live set holds the base pointer, the same one DestroyObj later looks up. A null block ends
// here, so callers pass the allocation in unchecked.
COrv7ObjBase* Place(void* p, COrv7ObjBase* (*pfnCtor)(void*)) {
  if (!p) return nullptr;
  COrv7ObjBase* pObj = pfnCtor(p);
  Live().insert(pObj);
  return pObj;
}

template <class T>
COrv7ObjBase* Make() {
  return Place(ObjHeap().AllocAligned(sizeof(T), 16), [](void* p) -> COrv7ObjBase* { return new (p) T(); });
}

// A class a library above installs (null until it has).
template <int32_t Class>
COrv7ObjBase* MakeInstalled() {
  // The class is looked up at the call, not when the table is built, so a creator installed later
  // still serves unit kind 0.
  return COrv7Obj_FactoryBase::CreateClass(Class);
}

// A class not built yet: its nearest built base, given the class's object kind.
template <class T, int32_t Kind>
COrv7ObjBase* MakeAs() {
  COrv7ObjBase* pObj = Make<T>();
  if (pObj) pObj->m_nKind = Kind;
  return pObj;
}

struct InstalledClass {
  uint32_t uSize = 0;
  COrv7Obj_FactoryBase::PlacementCtor pfnCtor = nullptr;
};
// Indexed by EFlightClass; a null pfnCtor means the class is not installed yet.
InstalledClass g_aFlightClass[COrv7Obj_FactoryBase::kFlightClasses];

using Creator = COrv7ObjBase* (*)();

struct UnitKindRow {
  Creator pfnOffline;
  Creator pfnMirror;  // null: the offline class
  int32_t nCategory;
};

constexpr Creator kGround = Make<COrv7ObjGround>;
constexpr Creator kOnlineGround = Make<COrv7ObjOnlineGround>;

// The row number is the unit kind. CreateByUnitKind calls pfnOffline without a test, so each of
// the 19 rows must have one.
const UnitKindRow kUnitKinds[COrv7Obj_FactoryBase::kMaxUnitKind + 1] = {
    {MakeInstalled<COrv7Obj_FactoryBase::kClassAircraftNpc>, Make<COrv7ObjOnlineAircraft>, 4},
    {Make<COrv7ObjHeli>, Make<COrv7ObjOnlineHeli>, 5},
    {Make<COrv7ObjMapobj>, nullptr, 11},
    {kGround, kOnlineGround, 6},
    {kGround, kOnlineGround, 9},
    {kGround, kOnlineGround, 8},
    {kGround, kOnlineGround, 10},
    {Make<COrv7ObjEffect>, nullptr, 2},
    {Make<COrv7ObjBase>, nullptr, 14},
    {Make<COrv7ObjBase>, nullptr, 15},
    {Make<COrv7ObjRing>, nullptr, 16},
    {Make<COrv7ObjBase>, nullptr, 17},
    {kGround, kOnlineGround, 18},
    {Make<COrv7ObjAsmContainer>, nullptr, 19},
    {Make<COrv7ObjHuman>, nullptr, 7},
    {Make<COrv7ObjBailout>, nullptr, 20},
    {kGround, kOnlineGround, 21},
    {Make<COrv7ObjBase>, nullptr, 22},
    {Make<COrv7ObjBullet>, nullptr, 23},
};

struct KeyRow {
  Creator pfn;
  int32_t nCategory;
};

// CreateGunnerPair casts the objects of keys 6 and 7 to COrv7ObjGunner and COrv7ObjGunnerGun
// without a check, so those two rows must keep their classes.
const KeyRow kKeyRows[COrv7Obj_FactoryBase::kScriptKeys] = {
    {Make<COrv7ObjBase>, 2},
    {kGround, 6},
    {Make<COrv7ObjHuman>, 7},
    {Make<COrv7ObjGunnerGround>, 6},
    {Make<COrv7ObjGunnerGround>, 4},
    {Make<COrv7ObjGunnerGround>, 5},
    {Make<COrv7ObjGunner>, 2},
    {Make<COrv7ObjGunnerGun>, 2},
    {Make<COrv7ObjRtdSkin>, 2},
    {Make<COrv7ObjRtdRigid>, 2},
};

constexpr float kNamedDestroyEffectScale = 100000.0f;

uint32_t PlayerAircraftId() { return static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()); }

// The named set-up of the gunner pair: name key, destruction-effect scale, actor, Setup, Activate.
void NamedSetup(COrv7ObjBase* pObj, const char* pszName, int32_t nModelId) {
  pObj->m_attribute.m_uNameKey = CalcCrc32(pszName);
  pObj->m_attribute.SetDestroyEffectScale(kNamedDestroyEffectScale);
  BuildObjActor(pObj, nModelId);
  pObj->Setup();
  pObj->Activate();
}

}  // namespace

void COrv7Obj_FactoryBase::InstallCreator(int32_t nClass, uint32_t uSize, PlacementCtor pfnCtor) {
  if (nClass < 0 || nClass >= kFlightClasses) return;
  g_aFlightClass[nClass] = {uSize, pfnCtor};
}

// The block is raw and not in the live set until PlaceInBlock has put an object in it.
void* COrv7Obj_FactoryBase::AllocBlock(uint32_t uSize) { return ObjHeap().AllocAligned(uSize, 16); }
COrv7ObjBase* COrv7Obj_FactoryBase::PlaceInBlock(void* pBlock, PlacementCtor pfnCtor) { return Place(pBlock, pfnCtor); }
COrv7ObjBase* COrv7Obj_FactoryBase::CreateClass(int32_t nClass) {
  if (nClass < 0 || nClass >= kFlightClasses || !g_aFlightClass[nClass].pfnCtor) return nullptr;
  const InstalledClass& c = g_aFlightClass[nClass];
  return Place(ObjHeap().AllocAligned(c.uSize, 16), c.pfnCtor);
}

int32_t COrv7Obj_FactoryBase::GetAircraftCategory(uint32_t uAircraftId) {
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  // Without the table the category is 0, which CreatePlayerClassForCategory turns into the plane
  // and AircraftClassOfCategory into class 1.
  return pInfo ? pInfo->GetParam(uAircraftId, 0) : 0;
}

int32_t COrv7Obj_FactoryBase::AircraftClassOfCategory(int32_t nCategory) {
  switch (nCategory) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    case 3:
    case 4: return 5;
    case 5:
    case 6: return 4;
    default: return 0;
  }
}

COrv7ObjBase* COrv7Obj_FactoryBase::CreatePlayerClassForCategory(int32_t nCategory) {
  switch (nCategory) {
    case 3: return CreateClass(kClassPlayerHeli);
    case 4: return CreateClass(kClassPlayerGunnerHeli);
    case 6: return CreateClass(kClassPlayerGunnerGunship);
    // Category 5 has no class of its own here and gets the plane, though AircraftClassOfCategory
    // groups it with 6.
    default: return CreateClass(kClassPlayerPlane);
  }
}

COrv7ObjBase* COrv7Obj_FactoryBase::CreatePlayerPlaneObj(uint32_t uAircraftId) {
  if (uAircraftId == 0) uAircraftId = PlayerAircraftId();
  // Only category 3 is told apart: category 4 becomes the plane here, where
  // CreatePlayerClassForCategory gives the gunner helicopter.
  return CreateClass(GetAircraftCategory(uAircraftId) == 3 ? kClassPlayerHeli : kClassPlayerPlane);
}

COrv7ObjBase* COrv7Obj_FactoryBase::CreatePlayerSeatObj() {
  const uint32_t uAircraftId = PlayerAircraftId();
  const int32_t nCategory = GetAircraftCategory(uAircraftId);
  COrv7ObjManager* pManager = CurrentObjManager();
  if (nCategory != 4 && nCategory != 6) {
    char szLine[96];
    std::snprintf(szLine, sizeof szLine, "COrv7Obj_Factory: no gunner seat for aircraft category %d\n",
                  static_cast<int>(nCategory));
    OutputDebugStringA(szLine);
    return nullptr;
  }
  if (!pManager) return nullptr;
  COrv7ObjBase* pObj = CreateClass(nCategory == 6 ? kClassPlayerGunnerGunship : kClassPlayerGunnerHeli);
  if (!pObj) return nullptr;
  pObj->m_nTypeId = static_cast<int32_t>(COrv7AircraftInformation::GetBaseNumber(uAircraftId));
  pObj->m_nSide = 1;
  pObj->m_attribute.m_uNameKey = CalcCrc32("PLAYER");
  pObj->m_attribute.SetDestroyEffectScale(kNamedDestroyEffectScale);
  pObj->m_nOptionWord = 0;
  pObj->EnsureScriptControl();
  BuildPlayerActor(pObj);
  // Registration comes last, once the object has its name and actor. On refusal DestroyObj takes
  // back both the actor and the block.
  if (pManager->RegisterObj(pObj, kObjIdAnyFree) < 0) {
    DestroyObj(pObj);
    return nullptr;
  }
  return pObj;
}

bool COrv7Obj_FactoryBase::CreateGunnerPair() {
  COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager || GetAircraftCategory(PlayerAircraftId()) != 4) return false;
  COrv7ObjBase* pPlayer = pManager->GetPlayerObj();
  // Null when there is no player object or it is not a gunner seat; the pair is still made, just
  // not attached.
  auto* pSeat = dynamic_cast<COrv7GunnerSeatView*>(pPlayer);

  auto* pGun = static_cast<COrv7ObjGunnerGun*>(CreateByKey(7));
  if (!pGun) return false;
  pGun->m_nOptionWord = 0;
  pGun->m_nSide = 1;
  NamedSetup(pGun, "ig_502a_s1", 1);
  if (pSeat) pSeat->AttachGunner(nullptr, pGun);
  if (pManager->RegisterObj(pGun, kObjIdAnyFree) < 0) {
    // The seat was given the gun before registration, so it must let go before DestroyObj frees
    // the block, or it could keep a dangling pointer.
    if (pSeat) pSeat->AttachGunner(nullptr, nullptr);
    DestroyObj(pGun);
    return false;
  }

  auto* pFigure = static_cast<COrv7ObjGunner*>(CreateByKey(6));
  // From here on the registered gun stays, so a missing or refused figure still returns true and
  // the seat keeps the gun alone.
  if (!pFigure) return true;
  pFigure->m_nOptionWord = 0;
  pFigure->m_nSide = 1;
  NamedSetup(pFigure, "cg_020a", 0);
  pFigure->m_pParent = pPlayer;
  if (pManager->RegisterObj(pFigure, kObjIdAnyFree) < 0) {
    DestroyObj(pFigure);
    return true;
  }
  // Gun and seat are linked to the figure only once it has a slot, so the refusal above has no
  // links to undo.
  pFigure->SetGun(pGun);
  if (pSeat) pSeat->AttachGunner(pFigure, pGun);
  return true;
}

int32_t COrv7Obj_FactoryBase::GetObjInfoValue(const COrv7ObjBase* pObj) {
  if (!pObj || pObj->IsPlayerOrBot() || pObj->m_nTypeId == 0xFFFF) return 0;
  const uint8_t* pRec = COrv7ObjectInformation::GetInstance().FindRecord(pObj->m_nTypeId);
  int32_t n = 0;
  // The record is raw bytes; memcpy reads the int without assuming alignment, and n stays 0 when
  // there is no record.
  if (pRec) std::memcpy(&n, pRec + 12, 4);
  return n;
}

int32_t COrv7Obj_FactoryBase::GetAircraftClass(const COrv7ObjBase* pObj) {
  if (!pObj) return 0;
  if (!pObj->IsPlayerOrBot()) {
    if (pObj->m_nTypeId == 0xFFFF) return 0;
    const uint8_t* pRec = COrv7ObjectInformation::GetInstance().FindRecord(pObj->m_nTypeId);
    int32_t n = 0;
    if (pRec) std::memcpy(&n, pRec + 8, 4);
    return n;
  }
  if (pObj->IsPlayer()) return AircraftClassOfCategory(GetAircraftCategory(PlayerAircraftId()));
  // Another player or a bot: the aircraft of its unit's session member.
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId);
  const int32_t nSlot = GetUnitMemberSlot(pUnit);
  const SOrv7OnlinePlayerRecord* pRecord = nSlot == -1 ? nullptr : COrv7OnlineGameInfo::GetInstance().GetRecord(nSlot);
  // Null when the unit is missing or has no slot (GetUnitMemberSlot gives -1), or GetRecord finds
  // nothing; the result is then 1, the class of category 0.
  if (!pRecord) return 1;
  return AircraftClassOfCategory(GetAircraftCategory(COrv7AircraftInformation::MakeAircraftId(
      static_cast<uint32_t>(pRecord->nBaseNumber), static_cast<uint32_t>(pRecord->nVariant))));
}

int32_t COrv7Obj_FactoryBase::RegisterUnitMember(COrv7ObjBase* pObj, int32_t nSlot, int32_t nLeader) {
  COrv7ObjManager* pManager = CurrentObjManager();
  if (!pObj || !pManager) return -1;
  const int32_t nId = pManager->RegisterObj(pObj, nSlot);
  if (nId < 0) return -1;
  // 0xFFFF means no leader, and a leader is not its own parent: with nLeader 0, member 2 gets
  // member 0 as parent and member 0 is left as it was.
  if (nLeader != 0xFFFF && nLeader != pObj->m_nMemberIndex) {
    COrv7ObjBase* pLeader = pManager->GetUnitMemberObj(pObj->m_nUnitId, nLeader);
    // Unit and member index are checked again on the object found, so a lookup that answers with
    // another object sets no parent.
    if (pLeader && pLeader != pObj && pLeader->m_nUnitId == pObj->m_nUnitId && pLeader->m_nMemberIndex == nLeader)
      pObj->m_pParent = pLeader;
  }
  return nId;
}

COrv7ObjBase* COrv7Obj_FactoryBase::FindObjByNameHash(uint32_t uNameHash) {
  const COrv7ObjManager* pManager = GetObjManager(0);
  if (!pManager) return nullptr;
  // Slots are searched from 0 up, so the lowest slot wins when several objects share a name key.
  for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i)
    if (COrv7ObjBase* p = pManager->GetObj(i); p && p->m_attribute.m_uNameKey == uNameHash) return p;
  return nullptr;
}

// Compares the address alone and never reads the object, so a destroyed one can be asked about; a
// later object at the same address would answer true.
bool COrv7Obj_FactoryBase::Owns(const COrv7ObjBase* pObj) { return pObj && Live().count(pObj) != 0; }
COrv7ObjBase* COrv7Obj_FactoryBase::CreateByUnitKind(int32_t nUnitKind, bool bOnline) {
  if (nUnitKind < 0 || nUnitKind > kMaxUnitKind) return nullptr;
  const UnitKindRow& row = kUnitKinds[nUnitKind];
  const Creator pfn = bOnline && row.pfnMirror ? row.pfnMirror : row.pfnOffline;
  COrv7ObjBase* pObj = pfn();
  if (pObj) pObj->m_nCategory = row.nCategory;
  return pObj;
}

COrv7ObjBase* COrv7Obj_FactoryBase::CreateByKey(int32_t nKey) {
  if (nKey < 0 || nKey >= kScriptKeys) return nullptr;
  COrv7ObjBase* pObj = kKeyRows[nKey].pfn();
  if (!pObj) return nullptr;
  pObj->m_nCategory = kKeyRows[nKey].nCategory;
  pObj->EnsureScriptControl();
  return pObj;
}

int32_t COrv7Obj_FactoryBase::DestroyObj(COrv7ObjBase* pObj) {
  if (!pObj) return 0;
  // Erasing is also the ownership test. The object leaves the set before Release and the
  // destructor run, so Owns is already false for it then.
  if (Live().erase(pObj) == 0) {
    delete pObj;  // made outside the factory: deleted as it was made, its actor left to its maker
    return 1;
  }
  ReleaseObjActor(pObj);
  pObj->Release();
  // The cast to void* gives the start of the complete object, even where the base lies at an
  // offset, and that is the address the heap must get. It needs the live type, so it comes before
  // the destructor.
  void* pBlock = dynamic_cast<void*>(pObj);
  pObj->~COrv7ObjBase();
  ObjHeap().Free(pBlock);
  return 1;
}

int32_t COrv7Obj_FactoryBase::GetHeapBytesInUse() { return ObjHeap().GetBytesInUse(); }
int32_t COrv7Obj_FactoryBase::GetUnitMemberSlot(const COrv7Unit* pUnit) {
  if (!pUnit) return -1;
  if (const auto* pBot = dynamic_cast<const COrv7UnitBot*>(pUnit)) return pBot->m_nBotSlot;
  if (pUnit->IsPlayerUnit())
    if (const auto* pPlayer = dynamic_cast<const COrv7UnitPlayer*>(pUnit)) return pPlayer->m_nSessionSlot;
  if (pUnit->IsOtherPlayerUnit()) return pUnit->m_nSessionPlayer;
  return -1;
}

namespace {
// Takes over the object: without a current manager or a free slot it is destroyed and null comes
// back, so callers must use the result, not pObj. A null object passes straight through.
COrv7ObjBase* AddToCurrentManager(COrv7ObjBase* pObj) {
  COrv7ObjManager* pManager = CurrentObjManager();
  if (pObj && (!pManager || pManager->AddObj(pObj) < 0)) {
    COrv7Obj_FactoryBase::DestroyObj(pObj);
    return nullptr;
  }
  return pObj;
}
}  // namespace

COrv7ObjBase* COrv7Obj_FactoryBase::CreatePlayerAircraft(int32_t nResourceMember, uint32_t uAircraftId,
                                                         CDplPackage* pModelSet, CDplPackage* pBodySet,
                                                         CDplPackage* pExtraSet) {
  // The id is used as given; 0 is not replaced by the player's own aircraft as in
  // CreatePlayerPlaneObj.
  COrv7ObjBase* pObj = CreatePlayerClassForCategory(GetAircraftCategory(uAircraftId));
  if (!pObj) return nullptr;
  pObj->m_nTypeId = static_cast<int32_t>(COrv7AircraftInformation::GetBaseNumber(uAircraftId));
  pObj->m_nSide = 1;
  pObj->m_attribute.m_uNameKey = CalcCrc32("PLAYER");
  pObj->m_nOptionWord = 0;
  BuildPlayerActorFromSets(pObj, nResourceMember, uAircraftId, pModelSet, pBodySet, pExtraSet);
  return AddToCurrentManager(pObj);
}

COrv7ObjBase* COrv7Obj_FactoryBase::CreateModelObj(int32_t nResourceMember, CDplPackage* pModelSet) {
  COrv7ObjBase* pObj = CreateTyped<COrv7ObjBase>();
  if (!pObj) return nullptr;
  pObj->m_nSide = 0;
  pObj->m_nOptionWord = 0;
  BuildActorFromModelSet(pObj, nResourceMember, pModelSet);
  return AddToCurrentManager(pObj);
}

COrv7ObjBase* COrv7Obj_FactoryBase::CreateHangarModelObj(int32_t nModelId) {
  COrv7ObjBase* pObj = CreateTyped<COrv7ObjBase>();
  if (!pObj) return nullptr;
  pObj->m_nSide = 0;
  pObj->m_nOptionWord = 0;
  pObj->m_nCategory = 3;
  // A model id without a hangar actor still yields a registered object, with no actor set here.
  if (COrv7Actor* pActor = GetHangarActor(nModelId)) pObj->m_model.SetActor(pActor);
  return AddToCurrentManager(pObj);
}

}  // namespace ORV
