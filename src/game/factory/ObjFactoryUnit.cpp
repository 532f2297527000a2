// The object factory's unit-member operations (which class a unit member gets, its set-up from
// the unit and the mission data, the player switch) and the classes it installs in the factory
// base.
#include <algorithm>

#include "core/NameHash.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/ai/ObjSupportAircraft.h"
#include "game/ai/bot/ObjBotAircraft.h"
#include "game/ai/bot/ObjBotHeli.h"
#include "game/factory/ObjFactory.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionData.h"
#include "game/mission/MissionMemberRecords.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMissionData.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/info/AircraftInformation.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/unit/UnitKinds.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"

namespace ORV {

namespace {

// The unit data's guard flag and the second role word's guard bit it gives the members.
constexpr uint32_t kUnitGuardFlag = 0x40000u;
constexpr uint32_t kRoleGuard = 0x8u;

// False offline too, so a single-player game counts as deciding for its units, just as the online
// host does.
bool IsOnlineClient() { return COrv7PlayMode::IsOnline() && !COrv7PlayMode::HasAuthority(); }

uint32_t PlayerAircraftId() { return static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()); }

const COrv7MissionData* Mission() { return COrv7MissionData::GetInstance(); }

// The aircraft id of a session member's online record (variant 1), 0 without a record.
uint32_t MemberAircraftId(int32_t nSlot) {
  const SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(nSlot);
  return p ? COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(p->nBaseAircraft), 1) : 0;
}

// The unit's two support tests are not built on the unit classes yet: no unit is a support unit.
bool IsSupportUnit(const COrv7Unit* /*pUnit*/) { return false; }

// Returns the base pointer whatever T is, so both arms of the ?: choices below have the same type.
template <class T>
COrv7ObjBase* MakeUnitClass() {
  return COrv7Obj_Factory::CreateTyped<T>();
}

}  // namespace

// CreateObjForUnitMember runs this on each call, so the class is in place before CreateByUnitKind
// has to look one up.
void COrv7Obj_Factory::Install() { InstallClass<COrv7ObjAircraftNpc2>(kClassAircraftNpc); }

// 0 stands for both no member slot (-1) and a member without a record. Callers test for category 3
// (helicopter), so either case ends up as a plane.
int32_t COrv7Obj_Factory::GetOnlineMemberAircraftCategory(int32_t nMemberSlot) {
  if (nMemberSlot == -1) return 0;
  const uint32_t uId = MemberAircraftId(nMemberSlot);
  return uId ? GetAircraftCategory(uId) : 0;
}

// The type comes from one of three places: the player's own property, the session record of
// another player, or the mission data. The failures differ: -1 without a unit or mission data, 0
// for another player without a slot or record.
int32_t COrv7Obj_Factory::GetUnitMemberAircraft(const COrv7Unit* pUnit, int32_t nMember) {
  if (!pUnit) return -1;
  if (pUnit->IsPlayerUnit()) return static_cast<int32_t>(COrv7AircraftInformation::GetBaseNumber(PlayerAircraftId()));
  if (pUnit->IsOtherPlayerUnit()) {
    const int32_t nSlot = GetUnitMemberSlot(pUnit);
    const SOrv7OnlinePlayerRecord* p = nSlot == -1 ? nullptr : COrv7OnlineGameInfo::GetInstance().GetRecord(nSlot);
    return p ? p->nBaseAircraft : 0;
  }
  const COrv7MissionData* pData = Mission();
  return pData ? pData->GetMemberAircraft(pUnit->GetUnitId(), nMember) : -1;
}

// Picks and makes the object only; nothing is filled in from the unit yet, so the caller follows
// with SetupAircraftFromUnit. The player, other-player and bot tests come first because those
// units take their class from the session or the player, and only the rest need a mission member
// record.
COrv7ObjBase* COrv7Obj_Factory::CreateObjForUnitMember(const COrv7Unit* pUnit, int32_t nMember) {
  if (!pUnit) return nullptr;
  Install();
  // True offline and on the host, which get the classes that act for themselves; a client gets the
  // matching Online class instead.
  const bool bDecides = !IsOnlineClient();
  if (pUnit->IsPlayerUnit()) return CreatePlayerPlaneObj(0);
  if (pUnit->IsOtherPlayerUnit()) {
    const int32_t nSlot = GetUnitMemberSlot(pUnit);
    // The slot is tested first because -1 names no record; such a unit falls through to the plane
    // class.
    if (nSlot != -1 && GetAircraftCategory(MemberAircraftId(nSlot)) == 3)
      return MakeUnitClass<COrv7ObjOtherPlayerHeli>();
    return MakeUnitClass<COrv7ObjOtherPlayerPlane>();
  }
  if (pUnit->IsBotUnit()) {
    if (GetOnlineMemberAircraftCategory(GetUnitMemberSlot(pUnit)) == 3)
      return bDecides ? MakeUnitClass<COrv7ObjBotHeli>() : MakeUnitClass<COrv7ObjOnlineBotHeli>();
    return bDecides ? MakeUnitClass<COrv7ObjBotAircraft>() : MakeUnitClass<COrv7ObjOnlineBotAircraft>();
  }
  if (IsSupportUnit(pUnit))
    return bDecides ? MakeUnitClass<COrv7ObjSupportAircraft>() : MakeUnitClass<COrv7ObjOnlineSupportAircraft>();
  const COrv7MissionData* pData = Mission();
  const SOrv7MemberRecord* pMember = pData ? pData->GetMemberRecord(pUnit->GetUnitId(), nMember) : nullptr;
  // Without a mission record there is no unit kind to choose a class by, so the member is not
  // created.
  if (!pMember) return nullptr;
  // The second argument is true only on a client, and there only for units with flag 0x100, the
  // same flag that becomes control bit 0x1 in ApplyUnitControlFlags.
  return CreateByUnitKind(pMember->uUnitKind, IsOnlineClient() && (pUnit->GetFlags() & 0x100u) != 0);
}

// Translates the flags of the unit and its mission record into the object's control word, then
// sets up the online and DFM parts that depend on it. Offline it changes nothing.
void COrv7Obj_Factory::ApplyUnitControlFlags(COrv7ObjBase* pObj, const COrv7Unit* pUnit) {
  if (!pObj || !pUnit || !COrv7PlayMode::IsOnline()) return;
  // Starts from the bits already set and only adds to them; the result is written back in one go
  // below.
  uint32_t uControl = pObj->m_attribute.m_uControl;
  static constexpr uint32_t kUnitFlags[4][2] = {{0x100, 0x1}, {0x200, 0x2}, {0x400, 0x4}, {0x800, 0x8}};
  // The first match wins and ends the loop: unit flags 0x300 give control bit 0x1 alone, not 0x3.
  for (const auto& f : kUnitFlags)
    if (pUnit->GetFlags() & f[0]) {
      uControl |= f[1];
      break;
    }
  const COrv7MissionData* pData = Mission();
  if (const SOrv7UnitDataRecord* pUnitData = pData ? pData->GetUnitData(pUnit->GetUnitId()) : nullptr) {
    static constexpr uint32_t kDataFlags[7][2] = {{0x100, 0x10},  {0x800, 0x20},  {0x1000, 0x40}, {0x2000, 0x80},
                                                  {0x4000, 0x100}, {0x8000, 0x200}, {0x400, 0x400}};
    // Again one bit at most, and the table's order is the priority. 0x400 stands last, so flags
    // 0xC00 give 0x20 and not 0x400. These bits start at 0x10, clear of the four unit bits above.
    for (const auto& f : kDataFlags)
      if (pUnitData->uFlags & f[0]) {
        uControl |= f[1];
        break;
      }
    // Kept out of the table, so the guard bit is given in addition to whichever control bit was
    // chosen.
    if (pUnitData->uFlags & kUnitGuardFlag) pObj->m_attribute.m_uRole2 |= kRoleGuard;
  }
  pObj->m_attribute.m_uControl = uControl;
  if (pObj->m_pOnline) {
    // This is the session member's slot, not the object's place in its unit (m_nMemberIndex on the
    // object itself). The DFM arbitration's GetMemberOf reads it to find the aircraft's records.
    pObj->m_pOnline->m_nMemberIndex = GetUnitMemberSlot(pUnit);
    if (pObj->IsPlayer() || pObj->IsBot()) pObj->m_pOnline->UpdateNameKey();
  }
  // The DFM component learns its object; with the control bits in place, a bot's or auto-pilot's
  // gets its online part on the host.
  if (COrv7Obj_Dfm* pDfm = pObj->GetDfm()) {
    pDfm->SetOwner(pObj);
    pDfm->SetupOnline(pObj);
  }
}

// Fills a new object from its unit and the mission data. Each mission lookup may come back null,
// and the object then gets 0 or null for that part instead of failing, so a unit without mission
// data can still be set up.
void COrv7Obj_Factory::SetupAircraftFromUnit(COrv7ObjBase* pObj, const COrv7Unit* pUnit, int32_t nMember) {
  if (!pObj || !pUnit) return;
  const COrv7MissionData* pData = Mission();
  const int32_t nUnitId = pUnit->GetUnitId();
  const SOrv7UnitDataRecord* pUnitData = pData ? pData->GetUnitData(nUnitId) : nullptr;
  const SOrv7RouteRecord* pRoute = pData ? pData->GetMemberRoute(nUnitId, nMember) : nullptr;
  pObj->m_nTypeId = GetUnitMemberAircraft(pUnit, nMember);
  pObj->m_nSide = pUnit->m_nSide;
  pObj->m_nUnitId = nUnitId;
  pObj->m_nMemberIndex = nMember;
  pObj->m_nOptionWord = pUnitData ? pUnitData->uOption : 0;
  // These two take the object rather than an id, so they stand after the type, side and unit
  // fields have been filled.
  pObj->m_nAircraftClass = GetAircraftClass(pObj);
  pObj->m_nObjInfoValue = GetObjInfoValue(pObj);
  if (pUnitData && pUnitData->nKind == 5) pObj->m_attribute.SetSwitchCandidate(true);
  // The player's aircraft answers to "PLAYER", whichever path made it.
  if (pUnit->IsPlayerUnit()) pObj->m_attribute.m_uNameKey = CalcCrc32("PLAYER");
  pObj->m_nOnlineKey = pUnit->m_nOnlineKey;
  // An object without a flight part skips the route, arms and movement data but still gets its
  // control flags and actor.
  if (COrv7Obj_Flight* pFlight = pObj->EnsureFlight()) {
    // The flight part holds a pointer into the mission data, as it does for the ground movement
    // record below, so that data must outlive the object's use of it.
    pFlight->m_missionData.m_pMember = pData ? pData->GetMemberRecord(nUnitId, nMember) : nullptr;
    pFlight->m_missionData.SetRoute(pRoute);
    // The member's own weapons and pilot data, when the mission data gives them.
    const SOrv7MemberWeapon* pWeapons = nullptr;
    const int32_t nWeapons = pData ? pData->GetMemberWeapons(nUnitId, nMember, &pWeapons) : 0;
    const SOrv7MemberPilot* pPilot = pData ? pData->GetMemberPilot(nUnitId, nMember) : nullptr;
    // Either one is enough: a member with a pilot but no weapons passes a count of 0.
    if (nWeapons > 0 || pPilot) pFlight->TakeMemberArms(pWeapons, nWeapons, pPilot);
    // A ground member's movement record: its hull's speeds and its turret's rates and limits.
    pFlight->m_pGroundMove = pData ? pData->GetGroundMove(nUnitId, nMember) : nullptr;
  }
  if (COrv7PlayMode::IsOnline()) ApplyUnitControlFlags(pObj, pUnit);
  // The actor is built last, when the object's type, flight data and control bits are complete;
  // without unit data the model id is 0.
  BuildObjActor(pObj, pUnitData ? pUnitData->nModelId : 0);
}

// Creates, sets up and registers one member. A null result means nothing is left behind, whichever
// step failed.
COrv7ObjBase* COrv7Obj_Factory::CreateUnitMemberObj(int32_t nUnitIndex, int32_t nMember, int32_t nSlot) {
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(nUnitIndex);
  // The manager is checked before anything is made, since registration needs it and there would
  // then be an object to undo.
  if (!pUnit || !CurrentObjManager()) return nullptr;
  COrv7ObjBase* pObj = CreateObjForUnitMember(pUnit, nMember);
  if (!pObj) return nullptr;
  SetupAircraftFromUnit(pObj, pUnit, nMember);
  const COrv7MissionData* pData = Mission();
  const SOrv7FormationRecord* pFormation = pData ? pData->GetFormation(pUnit->GetUnitId(), nMember) : nullptr;
  // A member without a formation record passes 0xFFFF as its leader. A negative result means the
  // manager did not take the object, so it is destroyed here while this method still holds it.
  if (RegisterUnitMember(pObj, nSlot, pFormation ? pFormation->nLeader : 0xFFFF) < 0) {
    DestroyObj(pObj);
    return nullptr;
  }
  return pObj;
}

// Makes member 0 of a unit for a caller that asks for a given kind. The object is set up but not
// registered, which is left to the caller.
COrv7ObjBase* COrv7Obj_Factory::MakeUnitAircraft(int32_t nUnit, int32_t nKind) {
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(nUnit);
  if (!pUnit || (nKind != kUnitAircraftLocalPlayer && nKind != kUnitAircraftOtherPlayer)) return nullptr;
  // The kind must agree with the unit: local-player with a player unit, other-player with any unit
  // that is not the player's. A mismatch gives null.
  if ((nKind == kUnitAircraftLocalPlayer) != pUnit->IsPlayerUnit()) return nullptr;
  COrv7ObjBase* pObj = CreateObjForUnitMember(pUnit, 0);
  if (pObj) SetupAircraftFromUnit(pObj, pUnit, 0);
  return pObj;
}

void COrv7Obj_Factory::CreateAllUnitObjs() {
  const COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  // A member that cannot be created is passed over and the rest are still made.
  for (int32_t u = 0; u < COrv7UnitManager::kUnits; ++u)
    if (const COrv7Unit* pUnit = units.GetUnit(u))
      for (int32_t m = 0; m < pUnit->GetMemberCount(); ++m) CreateUnitMemberObj(u, m, kObjIdAnyFree);
  // Comes after the loop because the switch needs the player's object to be in the manager
  // already.
  if (COrv7PlayerSwitchManager::GetInstance().GetMode() == COrv7PlayerSwitchManager::kModeSwitchable)
    SwitchPlayerAircraft();
}

// Prepares the second player's plane while record 1 is selected, then selects record 0 again.
// Outside the switchable mode it changes nothing.
void COrv7Obj_Factory::SwitchPlayerAircraft() {
  COrv7PlayerSwitchManager& sw = COrv7PlayerSwitchManager::GetInstance();
  // The mode is read once, so the two SwitchPlayer calls stay paired whatever the steps between
  // them do.
  const bool bPending = sw.GetMode() == COrv7PlayerSwitchManager::kModeSwitchable;
  if (bPending) sw.SwitchPlayer(1, 0);
  COrv7ObjManager* pManager = CurrentObjManager();
  const SOrv7PlayerRecord* pRecord = sw.GetPlayerRecord(1);
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (bPending && pRecord && pPlayer) {
    COrv7ObjBase* pNew = CreatePlayerPlaneObj(static_cast<uint32_t>(pRecord->nAircraftId));
    if (pNew) {
      // The new plane takes the current player's unit and member index, so both planes stand for
      // the same unit member.
      SetupAircraftFromUnit(pNew, COrv7UnitManager::GetInstance().GetUnit(pPlayer->m_nUnitId),
                            pPlayer->m_nMemberIndex);
      pNew->Setup();
    }
    COrv7ObjBase* apSwitch[2] = {nullptr, nullptr};
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) {
      COrv7ObjBase* p = pManager->GetObj(i);
      // Only objects with switch bit 0x1 count. The lowest slot wins for each of member 0 and
      // member 1, and later matches are ignored; a missing one stays null.
      if (!p || !(p->m_attribute.m_uSwitch & 0x1u)) continue;
      if (p->m_nMemberIndex == 0 && !apSwitch[0]) apSwitch[0] = p;
      if (p->m_nMemberIndex == 1 && !apSwitch[1]) apSwitch[1] = p;
    }
    // Planes: the current player (in its slot) and the new object (in no slot until a switch
    // hands it the first plane's slot); player objects: the two switch objects in their slots.
    sw.SetRecordObjects(pPlayer, pNew, apSwitch[0], apSwitch[1]);
  }
  // Runs even when the record, the player or the new plane was missing, so the selection does not
  // stay on player 1.
  if (bPending) sw.SwitchPlayer(0, 0);
}

}  // namespace ORV
