/*
 * Keeps the saved list of unlock keys and decides which items of the unlock table the player has
 * earned. Update reads the campaign, statistics, online and aircraft records and raises keys, from
 * which FindAnnouncement and CountNew pick those still to be shown. On the database side SetTable
 * comes first, then CollectNewUnlocks fills a result list that ApplyNewUnlocks writes into the
 * save record. That list is shared: CollectNewUnlocks stores entry indices, while the other
 * collectors store skill or item ids, so none of them may run between collecting and applying.
 */
#include "save/progression/UnlockList.h"

#include <cstdio>
#include <cstring>

#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/ProgressionWorld.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillDataBase.h"
#include "win32/misc.h"

namespace {

bool CountedCampaignMission(const SOrv7ProgressionWorld& w, int32_t nId) {
  return nId != 0 && w.pfnMissionCategory && w.pfnMissionCategory(nId) == 1 && w.pfnMissionFlag &&
         w.pfnMissionFlag(nId, 6) && !w.pfnMissionFlag(nId, 7);
}

// Zero when either callback is absent, so loops bounded by this count can call pfnMissionIdAt
// without testing it.
int32_t MissionCount(const SOrv7ProgressionWorld& w) {
  return w.pfnMissionCount && w.pfnMissionIdAt ? w.pfnMissionCount() : 0;
}

}  // namespace

COrv7SavePropertyUnlockList& COrv7SavePropertyUnlockList::GetInstance() { return GetSaveRecord().GetUnlockList(); }

bool COrv7SavePropertyUnlockList::Write(void* pBuffer, uint32_t* puOffset) {
  static const Entry kZero{};
  WriteU32(pBuffer, puOffset, static_cast<uint32_t>(m_nCount));
  // Slots past the count are written as zeros, so the record has its fixed size of 4 + 256 * 8 =
  // 2052 bytes and carries no remains of a cleared list.
  for (int32_t i = 0; i < kMaxEntries; ++i) WriteBytes(pBuffer, puOffset, i < m_nCount ? &m_aEntry[i] : &kZero, 8);
  return true;
}

bool COrv7SavePropertyUnlockList::Read(const void* pBuffer, uint32_t* puOffset, uint32_t) {
  // Without a buffer only the offset moves on, by the same 2052 bytes that Write produces.
  if (pBuffer == nullptr) {
    *puOffset += kStoredSize;
    return true;
  }
  uint32_t uCount;
  std::memcpy(&uCount, static_cast<const uint8_t*>(pBuffer) + *puOffset, 4);
  // Tested before the offset or the list changes, so a refused read leaves both as they were.
  // Being unsigned, a negative stored count also lands above 256.
  if (uCount > static_cast<uint32_t>(kMaxEntries)) return false;
  *puOffset += 4;
  ReadBytes(m_aEntry, sizeof(m_aEntry), pBuffer, puOffset);
  m_nCount = static_cast<int32_t>(uCount);
  return true;
}

bool COrv7SavePropertyUnlockList::GetState(int32_t nKey, int32_t* pnState) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aEntry[i].nKey == nKey) {
      if (pnState) *pnState = m_aEntry[i].nState;
      return true;
    }
  return false;
}

int32_t COrv7SavePropertyUnlockList::GetLevel(int32_t nKey) const {
  int32_t n = 0;
  return GetState(nKey, &n) ? n : 0;
}

void COrv7SavePropertyUnlockList::Raise(int32_t nKey, int32_t nState) {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aEntry[i].nKey == nKey) {
      if (m_aEntry[i].nState < nState) m_aEntry[i].nState = nState;
      return;
    }
  // A new key takes the given state as it is. One first raised with 2 therefore counts as
  // announced from the start and is never picked by FindAnnouncement.
  if (m_nCount < kMaxEntries) m_aEntry[m_nCount++] = Entry{nKey, nState};
}

int32_t COrv7SavePropertyUnlockList::GetAnnouncementCode(int32_t nKey) {
  if (nKey == 2) return 1001;
  if (nKey == 19) return 1002;
  if (nKey == 21 || nKey == 22) return 1003;
  if ((nKey >= 23 && nKey <= 52) || nKey == 159) return 1004;
  if (nKey == 53) return 1005;
  if (nKey == 54) return 1006;
  // Continues the codes above one by one: key 151 gives 1007 and key 157 gives 1013.
  if (nKey >= 151 && nKey <= 157) return nKey + 856;
  return 0;
}

int32_t COrv7SavePropertyUnlockList::FindAnnouncement(int32_t* pnCode) const {
  int32_t nBest = -1;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const Entry& e = m_aEntry[i];
    if (e.nState != 1 || e.nKey < 0 || e.nKey > 255 || GetAnnouncementCode(e.nKey) == 0) continue;
    // Entries lie in the order they were raised, so the lowest key has to be searched for; the
    // first match is not enough.
    if (nBest < 0 || e.nKey < nBest) nBest = e.nKey;
  }
  if (pnCode) *pnCode = nBest >= 0 ? GetAnnouncementCode(nBest) : -1;
  return nBest;
}

int32_t COrv7SavePropertyUnlockList::CountNew(int32_t* pnFirstCode) const {
  int32_t n = 0;
  // The filter must stay the same as in FindAnnouncement, so that a count of 0 goes together with
  // a code of -1.
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aEntry[i].nState == 1 && m_aEntry[i].nKey >= 0 && m_aEntry[i].nKey <= 255 &&
        GetAnnouncementCode(m_aEntry[i].nKey) != 0)
      ++n;
  FindAnnouncement(pnFirstCode);
  return n;
}

// Can be run again at any time: keys are only added or raised, never removed, so a repeat loses
// nothing already recorded. Key numbers follow from positions in the mission, aircraft and table
// orders, and saved lists refer to them, so changing a counter below changes what a stored key
// means.
void COrv7SavePropertyUnlockList::Update() {
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  const COrv7SaveProperty& save = GetSaveRecord();
  const COrv7SavePropertyCampaign& campaign = save.GetCampaign();
  const COrv7SavePropertyOnline& online = save.GetOnline();
  const COrv7SavePropertyAircraft& aircraft = save.GetAircraft();
  const COrv7SavePropertyStats& stats = save.GetStats();
  // 1. The campaign cleared.
  if (campaign.m_nClearCount > 0) {
    Raise(1, 0);
    Raise(21, 1);
    Raise(22, 2);
    Raise(54, 1);
    Raise(20, 1);
    if (!stats.AnyGroupMissionPlayed()) Raise(19, 1);
  }
  // 2. One key per mission with flag 6 that the campaign record holds.
  const int32_t nMissions = MissionCount(w);
  // j counts each mission with flag 6, held or not, so a mission's key does not depend on
  // progress. The third such mission has j = 2 and key 4. Only j = 0, key 2, is raised for
  // announcement.
  for (int32_t i = 0, j = 0; i < nMissions && j < 256; ++i) {
    const int32_t nId = w.pfnMissionIdAt(i);
    if (nId == 0 || !w.pfnMissionFlag || !w.pfnMissionFlag(nId, 6)) continue;
    if (campaign.FindMissionEntry(nId)) Raise(2 + j, j == 0 ? 1 : 0);
    ++j;
  }
  // 3, 4.
  if (stats.GetAircraftRecordCount() > 0) Raise(18, 0);
  if (stats.AnyGroupMissionPlayed()) Raise(19, 1);
  // 5. Aircraft flown for the first time: only the first in unlock order is announced.
  int32_t c = 1;
  // With no key from 23 to 52 present, c stays 1 and the first flown aircraft is announced. A key
  // already in state 2 ends the search with c = 2, and the aircraft below are then stored as
  // announced.
  for (int32_t k = 23; k <= 52; ++k) {
    int32_t s;
    if (!GetState(k, &s)) continue;
    c = s;
    if (s == 2) break;
  }
  if (w.pfnAircraftByUnlockOrder) {
    int32_t nKey = 23;
    for (int32_t nOrder = 1; nOrder < 500; ++nOrder) {
      const int32_t nId = w.pfnAircraftByUnlockOrder(nOrder);
      if (nId < 0) continue;
      const bool bFlown = stats.GetAircraftSortiesById(nId) > 0;
      // Aircraft with this flag all share key 159 and use up no number of the 23 to 52 range.
      if (w.pfnAircraftFlagB8 && w.pfnAircraftFlagB8(nId)) {
        if (!bFlown) continue;
        Raise(159, c);
        c = 2;
        continue;
      }
      // The number is taken before the flown test, so the second unflagged aircraft has key 24
      // even when the first was never flown.
      const int32_t j = nKey++;
      // The loop goes on past key 52 because a later flagged aircraft can still raise key 159.
      if (j > 52) continue;
      if (bFlown) {
        Raise(j, c);
        c = 2;
      }
    }
  }
  // 6.
  if (stats.AllCampaignMissionsPlayed()) Raise(53, 1);
  // 7. The unlock table's skills, call signs and aircraft.
  const COrv7UnlockDataBase& db = COrv7StatsManager::GetInstance().GetUnlockDataBase();
  // Three running keys, one each for skills, call signs and aircraft. They advance for each entry
  // that counts, owned or not. State 2 records these items without an announcement.
  int32_t m = 55, l = 91, k = 117;
  for (int32_t i = 0; i < db.GetEntryCount(); ++i) {
    const COrv7UnlockDataBase::Entry* e = db.GetEntry(i);
    switch (e->nItemKind) {
      case 1:
        // Leaves before the increment, so a condition 15 entry takes no key and does not shift the
        // skills after it.
        if (e->nCondition == 15) break;
        if (online.IsSkillStateTwo(e->nItemId)) Raise(m, 2);
        ++m;
        break;
      case 2:
        // Kind 2 draws from the same counter as kind 1, so the keys of both are mixed in table
        // order. Other conditions and a threshold of 0 take no key.
        if (e->nCondition != 16 || e->nThreshold == 0) break;
        if (online.IsSkillStateTwo(e->nItemId) || online.IsSkillStateOne(e->nItemId)) Raise(m, 2);
        ++m;
        break;
      case 4:
        if (online.IsCallSignUnlocked(e->nItemId)) Raise(l, 2);
        ++l;
        break;
      case 3:
        if (aircraft.IsAircraftUnlocked(e->nItemId)) Raise(k, 2);
        ++k;
        break;
      default: break;
    }
  }
  // 8. The group-3 missions by the mission they link to.
  if (w.pfnMissionInGroup) {
    // f advances for each group mission that passes the filters, whether or not the campaign holds
    // its linked mission, so the key stays fixed. A filtered mission takes no number.
    int32_t f = 151;
    for (int32_t g = 0; g < 20; ++g) {
      const int32_t nId = w.pfnMissionInGroup(3, g);
      if (nId < 0 || nId >= 1000 || (w.pfnMissionFlag && w.pfnMissionFlag(nId, 7))) continue;
      const uint32_t uKey = w.pfnMissionKey ? w.pfnMissionKey(nId) : 0;
      if (uKey == 0x997A9FACu || uKey == 0xB23154CDu || uKey == 0x51E513C2u) continue;
      const int32_t nNext = w.pfnMissionNext ? w.pfnMissionNext(nId) : -1;
      if (campaign.FindMissionEntry(nNext)) Raise(f, 1);
      ++f;
    }
  }
  // 9.
  if (campaign.m_nClearedHard) Raise(158, 0);
}

bool COrv7UnlockDataBase::SetTable(const void* pTable, uint32_t uSize) {
  // A null table is refused before anything is cleared, so the present table stays. Any other
  // failure leaves the database empty.
  if (!pTable) return false;
  m_pEntries = nullptr;
  m_nCount = 0;
  m_nResults = 0;
  int32_t nCount = -1;
  // The entries are later read in place as 32-bit integers, hence the 4-byte alignment. A table
  // that is too short or misaligned leaves the count at -1, which is refused below.
  if (uSize >= 12 && (reinterpret_cast<uintptr_t>(pTable) & 3) == 0)
    std::memcpy(&nCount, static_cast<const uint8_t*>(pTable) + 8, 4);
  // The product is taken in 64 bits so that a huge count cannot wrap. The -1 test comes first, so
  // uSize - 12 is not evaluated below 12 bytes. With 100 bytes, 88 remain: five entries (80) fit,
  // six (96) do not.
  if (nCount < 0 || static_cast<uint64_t>(nCount) * sizeof(Entry) > uSize - 12) {
    char sz[96];
    std::snprintf(sz, sizeof(sz), "COrv7UnlockDataBase: unlock table (%u bytes) not loaded\n", uSize);
    OutputDebugStringA(sz);
    return false;
  }
  m_pEntries = reinterpret_cast<const Entry*>(static_cast<const uint8_t*>(pTable) + 12);
  m_nCount = nCount;
  return true;
}

bool COrv7UnlockDataBase::Append(int32_t nValue) {
  if (m_nResults >= kResultCapacity) return false;
  m_anResult[m_nResults++] = nValue;
  return true;
}

bool COrv7UnlockDataBase::IsListed(int32_t nValue) const {
  for (int32_t i = 0; i < m_nResults; ++i)
    if (m_anResult[i] == nValue) return true;
  return false;
}

bool COrv7UnlockDataBase::IsItemUnlocked(int32_t i) const {
  const Entry* e = GetEntry(i);
  if (!e) return false;
  const COrv7SaveProperty& save = GetSaveRecord();
  // The states asked for here are the counterparts of what ApplyNewUnlocks sets: 2 for a kind 1
  // skill, 1 for a kind 2 skill.
  switch (e->nItemKind) {
    case 1: return save.GetOnline().IsSkillStateTwo(e->nItemId);
    case 2: return save.GetOnline().IsSkillStateOne(e->nItemId);
    case 3: return save.GetAircraft().IsAircraftUnlocked(e->nItemId);
    case 4: return save.GetOnline().IsCallSignUnlocked(e->nItemId);
    default: return false;
  }
}

bool COrv7UnlockDataBase::AllGroupMissionsTopRank(int32_t nGroup) const {
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  const COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  bool bAny = false;
  const int32_t nMissions = MissionCount(w);
  for (int32_t i = 0; i < nMissions; ++i) {
    const int32_t nId = w.pfnMissionIdAt(i);
    if (nId == 0 || !w.pfnMissionCategory || w.pfnMissionCategory(nId) != 1 || !w.pfnMissionFlag ||
        !w.pfnMissionFlag(nId, 6))
      continue;
    const COrv7SavePropertyStats::MissionRecord* r = stats.FindMissionRecord(nId);
    // The group is known only from the mission's record, so a mission without a record is passed
    // over and does not make the result false.
    if (!r || r->nMissionGroup != nGroup) continue;
    bAny = true;
    if (r->nBestRank != 3 || r->nPlayCount <= 0) return false;
  }
  return bAny;
}

bool COrv7UnlockDataBase::CheckCondition(int32_t i) const {
  const Entry* e = GetEntry(i);
  if (!e) return false;
  const COrv7SaveProperty& save = GetSaveRecord();
  const COrv7SavePropertyStats& stats = save.GetStats();
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  const int32_t T = e->nThreshold;
  static constexpr int32_t kKinds2To13[] = {4004, 4005, 4006, 4007, 5001, 5002, 5003, 5004, 4003, 6001, 6002, 6003};
  const int32_t nMissions = MissionCount(w);
  switch (e->nCondition) {
    case 0: return stats.GetLevel() >= T;
    case 1: return stats.GetTotalMissionExperience() >= T;
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
      // Indexed from condition 2: condition 2 reads statistic 4004, condition 10 reads 4003 and
      // condition 13 reads 6003.
      return stats.GetStat(kKinds2To13[e->nCondition - 2]) >= T;
    case 14: return save.GetCampaign().m_nClearCount == 1;
    // Strictly more than the threshold, unlike the level and statistic conditions: with a
    // threshold of 0 some experience is needed.
    case 17: return stats.GetAircraftExperience(e->nItemId) > T;
    // Conditions 18 to 21 stand for mission groups 1 to 4.
    case 18: case 19: case 20: case 21: return AllGroupMissionsTopRank(e->nCondition - 17);
    case 22: case 23: case 24: {
      // Over no counted campaign mission nothing is reached.
      bool bAny = false;
      for (int32_t m = 0; m < nMissions; ++m) {
        const int32_t nId = w.pfnMissionIdAt(m);
        if (!CountedCampaignMission(w, nId)) continue;
        bAny = true;
        const COrv7SavePropertyStats::MissionRecord* r = stats.FindMissionRecord(nId);
        if (e->nCondition == 22 && (!r || r->nBestRank != 3)) return false;
        // A mission without a record counts as 0 and so fails any positive threshold.
        if (e->nCondition == 24 && (r ? r->nSumB : 0) < T) return false;
        if (e->nCondition == 23) {
          const int32_t nType = w.pfnMissionPlayType ? w.pfnMissionPlayType(nId) : 0;
          const bool bPlayType = nType == 1 || nType == 2;
          if (bPlayType && (r ? r->nSumA : 0) < T) return false;
        }
      }
      return bAny;
    }
    case 25:
      for (int32_t j = 0; j < m_nCount; ++j) {
        const Entry& x = m_pEntries[j];
        if (x.nItemKind != 3 || !w.pfnAircraftVariant || w.pfnAircraftVariant(x.nItemId) != 3) continue;
        if (w.pfnAircraftFlagB8 && w.pfnAircraftFlagB8(x.nItemId)) continue;
        // IsListed compares entry indices, so conditions 25 and 26 make sense only while the
        // result list is the one CollectNewUnlocks is filling.
        if (!IsItemUnlocked(j) && !IsListed(j)) return false;
      }
      return true;
    case 26:
      for (int32_t j = 0; j < m_nCount; ++j)
        if (m_pEntries[j].nItemKind == 4 && !IsItemUnlocked(j) && !IsListed(j)) return false;
      return true;
    case 27: return stats.GetStat(7010) >= T;
    case 28: return stats.GetMissionBestRank(T) == 3;
    default: return false;  // 15, 16 and unknown codes never hold
  }
}

void COrv7UnlockDataBase::CollectNewUnlocks() {
  m_nResults = 0;
  // An item of an unknown kind is inert: never collected.
  auto Known = [&](int32_t i) { return m_pEntries[i].nItemKind >= 1 && m_pEntries[i].nItemKind <= 4; };
  // One pass is not enough when such an entry stands before the items it waits for: if entry 2
  // needs all call signs and the last of them is entry 7, entry 2 fails here and is collected by
  // the second pass.
  for (int32_t i = 0; i < m_nCount; ++i)
    if (Known(i) && !IsItemUnlocked(i) && CheckCondition(i)) Append(i);
  // Codes 25 and 26 count what the first pass collected.
  for (int32_t i = 0; i < m_nCount; ++i)
    if (Known(i) && !IsItemUnlocked(i) && !IsListed(i) && CheckCondition(i)) Append(i);
}

// The result list is left as it is, so GetNewUnlockAt can still name the new items after they are
// applied.
void COrv7UnlockDataBase::ApplyNewUnlocks() {
  COrv7SaveProperty& save = GetSaveRecord();
  for (int32_t n = 0; n < m_nResults; ++n) {
    const Entry* e = GetEntry(m_anResult[n]);
    if (!e) continue;
    switch (e->nItemKind) {
      case 1:
        save.GetOnline().SetSkillState(e->nItemId, 2);
        save.GetOnline().SetSkillNewMark(e->nItemId, 1);
        break;
      case 2:
        save.GetOnline().SetSkillState(e->nItemId, 1);
        save.GetOnline().SetSkillNewMark(e->nItemId, 1);
        break;
      case 3:
        save.GetAircraft().SetAircraftUnlock(e->nItemId, 1);
        save.GetAircraft().SetAircraftNewMark(e->nItemId, 1);
        break;
      case 4:
        save.GetOnline().SetCallSign(e->nItemId, 1);
        save.GetOnline().SetCallSignNewMark(e->nItemId, 1);
        break;
      default: break;
    }
  }
}

void COrv7UnlockDataBase::CollectPurchasedSkills() {
  m_nResults = 0;
  const COrv7SkillDataBase& db = COrv7SkillDataBase::GetInstance();
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  // The id range may have gaps, hence the validity test. The loop stops when the list is full.
  for (int32_t id = db.GetLowestId(); id <= db.GetHighestId(); ++id)
    if (db.IsValidId(id) && online.IsSkillStateTwo(id) && !Append(id)) break;
}

// Condition 15 never holds in CheckCondition, so CollectNewUnlocks does not pick these items up;
// this lists their item ids.
void COrv7UnlockDataBase::CollectContentItems() {
  m_nResults = 0;
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_pEntries[i].nItemKind == 1 && m_pEntries[i].nCondition == 15 && !Append(m_pEntries[i].nItemId)) break;
}

void COrv7UnlockDataBase::RefreshPurchasable() {
  m_nResults = 0;
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  // k is the number of condition 16 skills already bought, and an entry opens once k reaches its
  // threshold: with three bought, threshold 3 is open and 4 still waits.
  int32_t k = 0;
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_pEntries[i].nItemKind == 2 && m_pEntries[i].nCondition == 16 && online.IsSkillStateTwo(m_pEntries[i].nItemId))
      ++k;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const Entry& e = m_pEntries[i];
    if (e.nCondition != 16 || e.nItemKind != 2 || e.nThreshold > k || online.IsSkillStateTwo(e.nItemId)) continue;
    if (!Append(e.nItemId)) break;
    // A skill that was already open is listed, but its state and new mark are left alone, so a
    // mark taken off earlier does not come back.
    if (!online.IsSkillStateOne(e.nItemId)) {
      online.SetSkillState(e.nItemId, 1);
      online.SetSkillNewMark(e.nItemId, 1);
    }
  }
}

bool COrv7UnlockDataBase::PurchaseSkill(int32_t nSkill) {
  COrv7SaveProperty& save = GetSaveRecord();
  COrv7SavePropertyStats& stats = save.GetStats();
  const int32_t nCost = COrv7SkillDataBase::GetInstance().GetPrice(nSkill);
  if (stats.GetPoints() < nCost) return false;
  save.GetOnline().SetSkillState(nSkill, 2);
  save.GetOnline().SetSkillNewMark(nSkill, 0);
  stats.SetPoints(stats.GetPoints() - nCost);
  // The comparison means something only if the list already holds the result of RefreshPurchasable
  // when this is called.
  const int32_t nBefore = m_nResults;
  // Must follow the state change, so that the bought skill counts towards k and leaves the list.
  // With five listed, buying one leaves four unless another opens, and four gives false although
  // the purchase was made.
  RefreshPurchasable();
  return m_nResults >= nBefore;
}
