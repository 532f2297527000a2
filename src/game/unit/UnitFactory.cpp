/*
 * Turns the mission's unit table into unit objects on a private heap. SetMission or SetEntries
 * fills the entries and the phase-group kinds first. CreateAllUnits then builds the seat and
 * session tables when online, decides a kind and side for each entry, constructs the unit and
 * files it under its entry index. CreatePlayerUnit repeats the last steps for one session slot and
 * reuses the seat table, so that table must have been built before. Entries hold pointers into the
 * mission image, which therefore has to stay in place while they are used.
 */
#include "game/unit/UnitFactory.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "file/param/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/unit/UnitKinds.h"
#include "online/OnlineGameInfo.h"

namespace ORV {

namespace {

CProgramHeap g_unitHeap;
uint32_t g_uUnitHeapFlags = 0;

void TearDownUnitHeap() { CProgramHeap::Unregister(&g_unitHeap); }

// The heap is set up on first use; the flag bit keeps that, and the exit handler, from being done
// twice.
CProgramHeap& UnitHeap() {
  if ((g_uUnitHeapFlags & 0x1u) == 0) {
    g_uUnitHeapFlags |= 0x1u;
    g_unitHeap.InitUnlisted(SysHeap::GetProcessHeap(), 0);
    std::atexit(TearDownUnitHeap);
  }
  return g_unitHeap;
}

// Units are placed in 16-byte aligned memory of this heap, so they must go back through DeleteUnit
// and not through plain delete. Null when the allocation fails.
template <class T>
COrv7Unit* MakeUnit() {
  void* p = UnitHeap().AllocAligned(sizeof(T), 16);
  return p ? new (p) T() : nullptr;
}

int32_t GameType() { return COrv7OnlineSessionSettings::GetInstance().m_nGameType; }

constexpr int32_t kSideNeutral = static_cast<int32_t>(0x80000000u);

// Type 2 gives side 2 and type 3 the neutral code; 0, 1 and 4 to 7 give side 1, and anything above
// 7 gives 0.
int32_t OfflineSide(uint8_t uType) {
  if (uType == 2) return 2;
  if (uType == 3) return kSideNeutral;
  return uType <= 7 ? 1 : 0;
}

// Has the plain function shape that the order bounds store, so they can ask the tree for sizes
// through an untyped pointer.
size_t TreeBytes(const void* pTree, const void* p) { return static_cast<const COrv7MissionDataTree*>(pTree)->ValueBytes(p); }

// A static factory exists for the life of the process.
COrv7Unit_Factory g_factory;

}  // namespace

COrv7Unit_Factory& COrv7Unit_Factory::GetInstance() { return g_factory; }

void COrv7Unit_Factory::SetEntries(const SOrv7UnitEntry* pEntries, int32_t nEntries, const uint8_t* pGroupKinds,
                                   int32_t nGroups) {
  // A negative count becomes 0 and 400 becomes 310. The entries are copied, but what they point to
  // is not.
  m_nEntries = pEntries ? std::clamp(nEntries, 0, kEntries) : 0;
  for (int32_t i = 0; i < m_nEntries; ++i) m_aEntries[i] = pEntries[i];
  std::fill(std::begin(m_auGroupKinds), std::end(m_auGroupKinds), uint8_t{0});
  if (pGroupKinds)
    for (int32_t g = 0; g < std::min(nGroups, kGroups); ++g) m_auGroupKinds[g] = pGroupKinds[g];
}

void COrv7Unit_Factory::SetMission(const COrv7MissionDataTree* pTree) {
  // The old table is dropped before the tree is checked, so a null or unloaded tree leaves the
  // factory empty.
  m_nEntries = 0;
  std::fill(std::begin(m_auGroupKinds), std::end(m_auGroupKinds), uint8_t{0});
  if (!pTree || !pTree->IsLoaded()) return;
  const uint32_t nGroups = std::min<uint32_t>(pTree->GetGroupCount(), kGroups);
  for (uint32_t g = 0; g < nGroups; ++g) {
    const MissionGroupView* pGroup = pTree->GetGroup(g);
    // The kind is byte 5 of the group's value, hence at least 6 bytes; a shorter value leaves kind
    // 0.
    if (pGroup && pGroup->pValue && pTree->ValueBytes(pGroup->pValue) >= 6) m_auGroupKinds[g] = pGroup->pValue[5];
  }
  const MissionUnitListView* pList = pTree->GetUnitList();
  if (!pList || !pList->pValue || !pList->pUnits || pTree->ValueBytes(pList->pValue) < 2) return;
  // The count is stored low byte first: bytes 0x40, 0x01 give 320, which is then capped at 310.
  const int32_t nUnits = pList->pValue[0] | (pList->pValue[1] << 8);
  m_nEntries = std::min(nUnits, kEntries);
  for (int32_t i = 0; i < m_nEntries; ++i) {
    const MissionUnitView& v = pList->pUnits[i];
    SOrv7UnitEntry& e = m_aEntries[i];
    // Clears what an earlier mission left, since the member fields below are filled only when the
    // unit has a member list.
    e = SOrv7UnitEntry{};
    e.pRecord = v.pValue;
    e.nRecordBytes = v.pValue ? pTree->ValueBytes(v.pValue) : 0;
    e.pOrders = v.pOrders;
    e.bounds = {pTree, &TreeBytes};
    if (v.pMembers && v.pMembers->pValue) {
      e.pMembers = v.pMembers->pValue;
      e.nMemberBytes = pTree->ValueBytes(v.pMembers->pValue);
    }
  }
}

// The local slot wins over the computer bits. With local slot 0 and bits 0x0006, slot 0 is kind 1,
// slots 1 and 2 are kind 7 and slot 3 is kind 2.
int32_t COrv7Unit_Factory::GetSessionKind(int32_t nSlot) const {
  if (nSlot == m_nLocalSlot) return 1;
  if (nSlot >= 0 && nSlot < kSeats && (m_uComputerSlots & (1u << nSlot)) != 0) return 7;
  return 2;
}

// Collects the type 0 entries as seats and numbers them per team, in table order;
// BuildSessionTable matches players to units by that team and seat pair.
void COrv7Unit_Factory::BuildSeatTable() {
  for (SSeat& s : m_aSeats) s = SSeat{};
  m_nSeats = 0;
  const int32_t nGameType = GameType();
  const int32_t nMax = nGameType == 3 ? 3 : kSeats;
  int32_t nRunStart = 0, nPrevGroup = -1, nCount = 0, nSecond = 0;
  for (int32_t i = 0; i < m_nEntries && m_nSeats < nMax; ++i) {
    const SOrv7UnitEntry& e = m_aEntries[i];
    if (!e.pRecord || e.nRecordBytes < kUnitRecordBytes) continue;
    const int32_t nGroup = e.pRecord[87];
    // A run is a stretch of entries with the same phase group. If a run starts at entry 10, entry
    // 12 has index 2, counting the entries between that are no seats.
    if (nGroup != nPrevGroup) {
      nRunStart = i;
      nPrevGroup = nGroup;
    }
    if (RecordType(e) != 0) continue;
    SSeat& s = m_aSeats[m_nSeats++];
    s.nUnitId = i;
    s.nPhaseGroup = nGroup;
    s.nIndexInGroup = i - nRunStart;
    s.pEntry = &e;
    const uint8_t uKind = GroupKind(nGroup);
    // Group kinds 1 and 2 become teams 0 and 1. Other kinds keep seat number 16, except in game
    // types 2 and 3, where everyone is in team 0 under one running number.
    s.nTeam = uKind - 1;
    if (nGameType == 2 || nGameType == 3) {
      s.nTeam = 0;
      s.nSeat = nCount++;
    } else if (uKind == 1) {
      s.nSeat = nCount++;
    } else if (uKind == 2) {
      s.nSeat = nSecond++;
    }
  }
}

void COrv7Unit_Factory::BuildSessionTable() {
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  for (int32_t slot = 0; slot < kSeats; ++slot) {
    SSession& s = m_aSessions[slot];
    s = SSession{};
    const SOrv7OnlinePlayerRecord* p = info.GetRecord(slot);
    if (!p) continue;
    const bool bPresent = p->nPresent != 0;
    // An absent player keeps slot -1, which makes FindSessionByUnit and CreatePlayerUnit pass over
    // the row.
    s.nSlot = bPresent ? slot : -1;
    s.nTeam = p->nTeam;
    s.nSeat = p->nOnlineKey;
    s.nKind = GetSessionKind(slot);
    if (!bPresent) continue;
    // Without a matching seat the unit id stays 0xFFFF, so no unit is tied to this player.
    for (int32_t k = 0; k < m_nSeats; ++k)
      if (m_aSeats[k].nTeam == s.nTeam && m_aSeats[k].nSeat == s.nSeat) s.nUnitId = m_aSeats[k].nUnitId;
  }
}

const COrv7Unit_Factory::SSession* COrv7Unit_Factory::FindSessionByUnit(int32_t nUnitId) const {
  for (const SSession& s : m_aSessions)
    if (s.nSlot >= 0 && s.nUnitId == nUnitId) return &s;
  return nullptr;
}

void COrv7Unit_Factory::DecideKindAndSide(SCreation& c) const {
  c.nKind = 0;
  // Kind 0 makes CreateUnit return before it reads the entry, which it does not check itself.
  if (!c.pEntry || !c.pEntry->pRecord || c.pEntry->nRecordBytes < kUnitRecordBytes) return;
  const uint8_t uType = c.pEntry->pRecord[84];
  const uint8_t uClass = c.pEntry->pRecord[88];
  if (!COrv7PlayMode::IsOnline()) {
    c.nSide = OfflineSide(uType);
    // Offline, type 0 is the player, 1 to 7 are computer units, and higher types stay at kind 0.
    if (uType == 0)
      c.nKind = 1;
    else if (uType <= 7)
      c.nKind = 3;
    return;
  }
  const uint8_t uGroupKind = GroupKind(c.nPhaseGroup);
  c.nSide = uGroupKind == 1 ? 0x20000000 : uGroupKind == 2 ? 0x40000000 : kSideNeutral;
  if (uType == 0) {
    // A player entry nobody occupies still becomes a kind 2 unit, with session slot -1.
    if (const SSession* s = FindSessionByUnit(c.nUnitId)) {
      c.nKind = s->nKind;
      c.nSessionSlot = s->nSlot;
    } else {
      c.nKind = 2;
      c.nSessionSlot = -1;
    }
  } else if (uType == 6 || uType == 7) {
    c.nKind = 4;
  } else {
    // Indexed by the class byte: class 0 gives kind 6, 1 gives 4, 2 gives 5 and 3 gives 3; higher
    // classes give no unit.
    static constexpr int32_t kByClass[4] = {6, 4, 5, 3};
    c.nKind = uClass < 4 ? kByClass[uClass] : 0;
  }
  const int32_t nGameType = GameType();
  if (nGameType == 3) c.nSide = OfflineSide(uType);
  // In game type 2 each player is a side of its own: slot 3 gets 1 << 3 = 8. The limit of 31 keeps
  // clear of the top bit, which is the neutral code.
  if (nGameType == 2 && (c.nKind == 1 || c.nKind == 2 || c.nKind == 7))
    c.nSide = c.nSessionSlot >= 0 && c.nSessionSlot < 31 ? static_cast<int32_t>(1u << c.nSessionSlot) : 0;
}

COrv7Unit* COrv7Unit_Factory::CreateUnit(const SCreation& c) {
  COrv7Unit* p = nullptr;
  switch (c.nKind) {
    case 1: p = MakeUnit<COrv7UnitPlayer>(); break;
    case 2: p = MakeUnit<COrv7UnitOtherPlayer>(); break;
    case 3:
    case 5:
    case 6: p = MakeUnit<COrv7UnitNpc>(); break;
    // The machine with authority runs kind 4 as a full computer unit; the others get the online
    // variant.
    case 4: p = COrv7PlayMode::HasAuthority() ? MakeUnit<COrv7UnitNpc>() : MakeUnit<COrv7UnitOnlineNpc>(); break;
    case 7: p = MakeUnit<COrv7UnitBot>(); break;
    default: return nullptr;
  }
  if (!p) return nullptr;
  const SOrv7UnitEntry& e = *c.pEntry;
  p->m_nUnitId = c.nUnitId;
  p->SetInitialSide(c.nSide);
  p->m_nPhaseGroup = c.nPhaseGroup;
  p->SetOrderData(e.pOrders, e.bounds);
  p->SetRecord(e.pRecord, e.nRecordBytes);
  p->m_nMembers = e.pMembers && e.nMemberBytes >= 1 ? e.pMembers[0] : 0;
  p->m_nIndexInGroup = c.nIndexInGroup;
  // The bot is tested first because it is also a player unit and would match the second cast.
  if (auto* pBot = dynamic_cast<COrv7UnitBot*>(p)) {
    pBot->m_nBotSlot = c.nSessionSlot;
    pBot->m_nSessionPlayer = c.nSessionSlot;
  } else if (auto* pPlayer = dynamic_cast<COrv7UnitPlayer*>(p)) {
    pPlayer->m_nSessionSlot = c.nSessionSlot;
    pPlayer->m_nSessionPlayer = c.nSessionSlot;
  } else if (c.nKind == 2) {
    p->m_nSessionPlayer = c.nSessionSlot;
  }
  if (GroupKind(c.nPhaseGroup) == 16) {
    COrv7UnitManager::GetInstance().SetSpecialUnit(p);
    p->m_uFlags |= COrv7Unit::kSpecial;
  }
  if (!COrv7PlayMode::IsOnline()) {
    p->m_uFlags |= COrv7Unit::kLocal;
  } else {
    // Indexed by kind; the switch above has already turned away anything outside 1 to 7.
    static constexpr uint32_t kControl[8] = {0, 0, 0, COrv7Unit::kOnlineKind3, COrv7Unit::kOnlineKind4,
                                             COrv7Unit::kOnlineKind5, COrv7Unit::kOnlineKind6, 0};
    p->m_uFlags |= kControl[c.nKind];
    // The local flag is also what lets a computer unit respawn once it has left.
    if (c.nKind >= 4 && c.nKind <= 6 && COrv7PlayMode::HasAuthority()) p->m_uFlags |= COrv7Unit::kLocal;
  }
  return p;
}

void COrv7Unit_Factory::CreateAllUnits() {
  if (m_nEntries <= 0) return;
  if (COrv7PlayMode::IsOnline()) {
    BuildSeatTable();
    BuildSessionTable();
  }
  COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  int32_t nRunStart = 0, nPrevGroup = -1;
  for (int32_t i = 0; i < m_nEntries; ++i) {
    const SOrv7UnitEntry& e = m_aEntries[i];
    SCreation c;
    c.nUnitId = i;
    c.pEntry = &e;
    if (e.pRecord && e.nRecordBytes >= kUnitRecordBytes) {
      c.nPhaseGroup = e.pRecord[87];
      // Counts runs as BuildSeatTable does, so a player's unit gets the same index in its group
      // from either path.
      if (c.nPhaseGroup != nPrevGroup) {
        nRunStart = i;
        nPrevGroup = c.nPhaseGroup;
      }
      c.nIndexInGroup = i - nRunStart;
    }
    DecideKindAndSide(c);
    // An entry of no kind (or a short record) makes no unit; later entries keep their slots.
    if (COrv7Unit* p = CreateUnit(c)) {
      units.AddUnit(p, i, false);
      // Slot 309 and a full table refuse the unit: it is not kept.
      if (units.GetSlot(i) != p) DeleteUnit(p);
    }
  }
}

COrv7Unit* COrv7Unit_Factory::CreatePlayerUnit(int32_t nSessionSlot) {
  // Session records may have changed since the units were made, so the rows are read again before
  // the slot is looked up.
  BuildSessionTable();
  if (nSessionSlot < 0 || nSessionSlot >= kSeats) return nullptr;
  const SSession& s = m_aSessions[nSessionSlot];
  if (s.nSlot < 0) return nullptr;
  const SSeat* pSeat = nullptr;
  // A player without a seat has unit id 0xFFFF, which matches no filled seat, and the call returns
  // null.
  for (int32_t k = 0; k < m_nSeats; ++k)
    if (m_aSeats[k].nUnitId == s.nUnitId) pSeat = &m_aSeats[k];
  if (!pSeat || !pSeat->pEntry) return nullptr;
  SCreation c;
  c.nUnitId = pSeat->nUnitId;
  c.nPhaseGroup = pSeat->nPhaseGroup;
  c.nIndexInGroup = pSeat->nIndexInGroup;
  c.pEntry = pSeat->pEntry;
  DecideKindAndSide(c);
  COrv7Unit* p = CreateUnit(c);
  if (!p) return nullptr;
  COrv7UnitManager::GetInstance().AddUnit(p, c.nUnitId);
  // Reading the slot back shows whether the manager took the unit; a refused one is deleted rather
  // than leaked.
  if (COrv7UnitManager::GetInstance().GetSlot(c.nUnitId) != p) {
    DeleteUnit(p);
    return nullptr;
  }
  return p;
}

void COrv7Unit_Factory::DeleteUnit(COrv7Unit* pUnit) {
  if (!pUnit) return;
  COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  // The manager must not go on pointing at a unit whose memory is about to be freed.
  if (units.GetSpecialUnit() == pUnit) units.SetSpecialUnit(nullptr);
  pUnit->~COrv7Unit();
  UnitHeap().Free(pUnit);
}

COrv7Unit* RecreatePlayerUnit(int32_t nSessionPlayer) {
  return COrv7Unit_Factory::GetInstance().CreatePlayerUnit(nSessionPlayer);
}

}  // namespace ORV
