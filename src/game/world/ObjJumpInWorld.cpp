/*
 * Lets a join in progress carry the state of units and objects from one machine to another. The
 * Get methods pack live state into small entries, and the Apply methods look the same slot or
 * handle up on the receiving side and write the entry into it. TakeInMember gives a joined member
 * its seat's unit, after which IsLoadingFinished can be polled until no member's airframe is
 * loading. The class keeps no state, and empty slots yield defaults or are ignored.
 */
#include "game/world/ObjJumpInWorld.h"

#include <cstring>

#include "game/mission/ObjHandle.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/OnlineObjectSync.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/resource/GameResource.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"
#include "online/packets/ForecastData.h"

namespace ORV {

namespace {

COrv7ObjJumpInWorld g_world;
// Remembers that the world was installed from here, so an uninstall without an earlier install
// leaves OnlineGame's setting alone.
OnlineGame::IOrv7JumpInWorld* g_pInstalled = nullptr;

constexpr uint32_t kTeamA = 0x20000000u;
constexpr uint32_t kTeamB = 0x40000000u;
constexpr uint32_t kNeutral = 0x80000000u;
// Bytes of the unit sync record the unit applies (the payload of type 45).
constexpr size_t kSyncRecordBytes = 108;
// Bit 20 of the object's flag word picks the destroy cause of a join's lost object.
constexpr uint32_t kLeftBit = 0x100000u;
constexpr uint32_t kCauseLeft = 0x800000u;
constexpr uint32_t kCauseGone = 0x2u;

COrv7Unit* Unit(int32_t n) { return COrv7UnitManager::GetInstance().GetUnit(n); }

// Null without an object manager or for a number outside its used slots, so numbers from the
// stream can be passed in directly.
COrv7ObjBase* Obj(int32_t n) {
  const COrv7ObjManager* m = CurrentObjManager();
  return m && n >= 0 && n < m->GetUsedSlotBound() ? m->GetObj(n) : nullptr;
}

// Sides become codes 0 to 2 under rules 1 and 4; other rules and unknown sides give 3. Side
// 0x40000000 is 1 under rule 1 but 3 under rule 2.
uint8_t TeamCode(int32_t nSide) {
  const int32_t nRule = COrv7PlayMode::GetOnlineRule();
  if (nRule != 1 && nRule != 4) return 3;
  switch (static_cast<uint32_t>(nSide)) {
    case kTeamA: return 0;
    case kTeamB: return 1;
    case kNeutral: return 2;
    default: return 3;
  }
}

// Clamps to a signed byte before the cast, so large values saturate instead of wrapping: 200
// becomes 127, -300 becomes -128, and -1 travels as 0xFF.
uint8_t OrderByte(int32_t n) { return static_cast<uint8_t>(static_cast<int8_t>(n < -128 ? -128 : n > 127 ? 127 : n)); }

}  // namespace

void COrv7ObjJumpInWorld::Install(bool bOn) {
  if (bOn) {
    OnlineGame::SetJumpInWorld(&g_world);
    g_pInstalled = &g_world;
  } else if (g_pInstalled) {
    OnlineGame::SetJumpInWorld(nullptr);
    g_pInstalled = nullptr;
  }
}

void COrv7ObjJumpInWorld::TakeInMember(int32_t nPlayer) {
  const SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(nPlayer);
  // Offline play, an absent record and this machine's own number are all ignored.
  if (!COrv7PlayMode::IsOnline() || !r || !r->nPresent || nPlayer == GetOwnPlayerNo()) return;
  const COrv7Unit_Factory& factory = COrv7Unit_Factory::GetInstance();
  for (int32_t k = 0; k < factory.GetSeatCount(); ++k) {
    const COrv7Unit_Factory::SSeat& seat = factory.GetSeat(k);
    // A seat belongs to the member when both the team and the seat number match; the first such
    // seat ends the search, taken or not.
    if (seat.nTeam != r->nTeam || seat.nSeat != r->nOnlineKey) continue;
    COrv7Unit* pUnit = Unit(seat.nUnitId);
    // Only a seat nobody flies: another member's or this machine's own stays theirs.
    if (!pUnit || !pUnit->IsOtherPlayerUnit() || (pUnit->m_nSessionPlayer != -1 && pUnit->m_nSessionPlayer != nPlayer))
      return;
    // A unit already assigned to this same member passes the test above, so a repeated call just
    // applies the assignment again.
    pUnit->m_nSessionPlayer = nPlayer;
    // Battle royale: each member is a side of its own.
    if (COrv7PlayMode::GetOnlineRule() == 2 && nPlayer < 31) pUnit->m_nSide = static_cast<int32_t>(1u << nPlayer);
    COrv7ObjManager* m = CurrentObjManager();
    for (int32_t i = 0; i < pUnit->GetMemberCount(); ++i) {
      COrv7ObjBase* pObj = pUnit->GetMemberObj(i);
      if (!pObj || !pObj->m_pOnline) continue;
      // Side and member index are written before the name key and the member slot are updated from
      // the object.
      pObj->m_nSide = pUnit->m_nSide;
      pObj->m_pOnline->m_nMemberIndex = nPlayer;
      pObj->m_pOnline->UpdateNameKey();
      if (m) m->SetMemberSlot(pObj);
    }
    // The mission hears of the member who joined: its aircraft is set up (its airframe, not
    // loaded when the mission was, is loaded now).
    if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance()) pHub->m_online.OnMemberJoined(nPlayer);
    return;
  }
}

bool COrv7ObjJumpInWorld::IsLoadingFinished() const {
  IOrv7GameResource& res = GetGameResource();
  for (int32_t n = 0; n < COrv7OnlineGameInfo::kPlayers; ++n)
    if (res.IsMemberAircraftLoading(n)) return false;
  return true;
}

int32_t COrv7ObjJumpInWorld::GetUnitCount() const {
  // Searches from the top, so gaps count: with units 0 and 5 in use the result is 6.
  for (int32_t n = COrv7UnitManager::kUnits; n > 0; --n)
    if (Unit(n - 1)) return n;
  return 0;
}

OnlineGame::SUnitPriorityEntry COrv7ObjJumpInWorld::GetUnitEntry(int32_t nUnit) const {
  OnlineGame::SUnitPriorityEntry e;
  const COrv7Unit* u = Unit(nUnit);
  if (!u) return e;
  // Just the two appearance flags travel, not the rest of the unit's flag word.
  e.uStatus = static_cast<uint8_t>(u->m_uFlags & (COrv7Unit::kAppeared | COrv7Unit::kAppearedOnce));
  const COrv7ObjManager* m = CurrentObjManager();
  // The first member object speaks for the whole unit; without it, or without a manager, the
  // default priority stays.
  if (const COrv7ObjBase* p = m ? u->GetMemberObj(0) : nullptr) e.uPriority = static_cast<uint8_t>(m->GetHoldValue(p->m_nObjId));
  e.uTeam = TeamCode(u->m_nSide);
  e.auOrder[0] = OrderByte(u->m_mainOrder.m_nList);
  e.auOrder[1] = OrderByte(u->m_mainOrder.m_nStep);
  e.auOrder[2] = OrderByte(u->m_propertyOrder.m_nList);
  e.auOrder[3] = OrderByte(u->m_propertyOrder.m_nStep);
  return e;
}

void COrv7ObjJumpInWorld::ApplyUnitEntry(int32_t nUnit, const OnlineGame::SUnitPriorityEntry& e) {
  COrv7Unit* u = Unit(nUnit);
  if (!u) return;
  // The unit reads the entry as the first of a sync record.
  uint8_t ab[kSyncRecordBytes] = {};
  ab[8] = e.uStatus;
  ab[22] = e.uPriority;
  ab[36] = e.uTeam;
  std::memcpy(&ab[50], e.auOrder, sizeof(e.auOrder));
  u->ApplySyncRecord(ab, sizeof(ab), 0);
}

int32_t COrv7ObjJumpInWorld::GetObjectCount() const {
  const COrv7ObjManager* m = CurrentObjManager();
  return m ? m->GetUsedSlotBound() : 0;
}

float COrv7ObjJumpInWorld::GetObjPriority(int32_t nObj) const {
  const COrv7ObjBase* p = Obj(nObj);
  return p ? p->m_life.m_fHitPoints : 0.0f;
}

void COrv7ObjJumpInWorld::ApplyObjPriority(int32_t nObj, float fPriority) {
  COrv7ObjBase* p = Obj(nObj);
  if (!p) return;
  // The stream's value is the host's word on this machine's object: never above the object's own maximum.
  const float fMax = p->m_life.m_fMaxHp;
  // A maximum of 0 or less sets no ceiling: 150 becomes 100 with a maximum of 100, but stays 150
  // with a maximum of 0.
  p->m_life.m_fHitPoints = fMax > 0.0f && fPriority > fMax ? fMax : fPriority;
  // Less than one hit point counts as destroyed, so 0.5 is enough. Objects without a positive
  // maximum are spared.
  if (fPriority < 1.0f && p->m_life.m_fMaxHp > 0.0f)
    p->Destroy((p->m_attribute.m_uFlags & kLeftBit) ? kCauseLeft : kCauseGone, 1.0f);
  // The objects of a unit that is not in the mission: gone when it appeared once, else put away.
  const COrv7Unit* u = Unit(p->m_nUnitId);
  // Objects without a unit, or whose unit is present, are finished here.
  if (!u || (u->m_uFlags & COrv7Unit::kAppeared)) return;
  if (u->m_uFlags & COrv7Unit::kAppearedOnce) p->Destroy(kCauseGone, 1.0f);
  else p->Deactivate();
}

// Returns false and leaves the buffer untouched for an empty slot or any category but aircraft and
// helicopter. The buffer must hold kPositionEntrySize bytes.
bool COrv7ObjJumpInWorld::GetPositionEntry(int32_t nSlot, uint8_t* p22) const {
  const COrv7ObjBase* p = Obj(nSlot);
  if (!p || (p->m_nCategory != kObjCategoryAircraft && p->m_nCategory != kObjCategoryHeli)) return false;
  OnlineGame::SForecastAircraft a;
  ReadForecastAircraft(*p, &a, false);
  OnlineGame::SObjForecastSerialize s;
  s.uHandle = a.uHandle;
  s.Set(a);
  // Ties the struct to the entry size, so a change in its layout stops the build instead of
  // overrunning the caller's buffer.
  static_assert(sizeof(s) == OnlineGame::kPositionEntrySize);
  std::memcpy(p22, &s, sizeof(s));
  return true;
}

void COrv7ObjJumpInWorld::ApplyPositionEntry(const uint8_t* p22) {
  OnlineGame::SForecastDecoded d;
  // An entry that does not decode changes nothing.
  if (!OnlineGame::DecodeForecast(10, p22, OnlineGame::kPositionEntrySize, &d)) return;
  COrv7ObjHandle h;
  // The object is found by the handle at the front of the entry, not by slot; a negative id or a
  // handle that no longer resolves drops the entry.
  std::memcpy(&h, p22, sizeof(h));
  COrv7ObjBase* p = h.m_nId >= 0 ? h.Get() : nullptr;
  if (!p) return;
  p->SetNextPosition({d.afPosition[0], d.afPosition[1], d.afPosition[2], 1.0f});
  p->Rotate({d.afAngles[0], d.afAngles[1], d.afAngles[2], 0.0f}, true);
  // Comes after the new position and angles are set, so that the transform is built from both.
  p->UpdateTransform(true);
  p->m_vVelocity = {d.afVelocity[0], d.afVelocity[1], d.afVelocity[2], 0.0f};
}

}  // namespace ORV
