/*
 * Decides when achievements are earned and passes their numbers to the platform's unlock call.
 * Update polls the mission flags, one online counter and the co-op teammates each frame, while the
 * other checks run on events such as a kill, a changed counter or a co-op clear. Begin loads the
 * thresholds that the checks compare against, so it has to come before them. CheckKill leaves a
 * pending mark that the next Update turns into a notice to the other players.
 */
#include "save/progression/GameAchievement.h"

#include <cstdio>
#include <cstring>

#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/platform/AchievementManager.h"
#include "save/progression/ProgressionWorld.h"
#include "save/progression/RewardWorld.h"
#include "save/progression/SavePropertyStats.h"

using namespace OrvReward;

namespace {

COrv7GameAchievement::NoticeSink g_pfnNotice = nullptr;

bool IsPilotPlay() {
  const int32_t n = COrv7Property::GetInstance().m_nSequenceMode;
  return !IsOnline() && (n == 1 || n == 2);
}

int32_t MissionPlayType() {
  const SOrv7ProgressionWorld& pw = GetProgressionWorld();
  return pw.pfnMissionPlayType ? pw.pfnMissionPlayType(CurrentMissionId()) : 0;
}

// Statistics kinds whose counter earns an achievement when it reaches the threshold.
struct SCounterRule {
  int32_t nKind;
  int32_t nAchievement;
};
// Pairs that need nothing but the counter. 7009 is left to CheckCounter because it also depends on
// the rules, and 7011 is polled in Update.
constexpr SCounterRule kCounterRules[] = {
    {7001, 21}, {7002, 22}, {7003, 25}, {3003, 26}, {3004, 27}, {7010, 35}, {7007, 43}, {7008, 44},
};

}  // namespace

// The old table is dropped first, so a refused one leaves the database empty. A null table counts
// as an accepted empty one. The bytes are not copied, so they must outlive this object.
bool COrv7AchievementTable::SetTable(const void* pTable, uint32_t uSize) {
  m_pTable = nullptr;
  m_nCount = 0;
  if (!pTable) return true;
  if (uSize < 12) return false;
  const int32_t n = ReadI32(static_cast<const uint8_t*>(pTable) + 8);
  // The sum is done in 64 bits so that a huge count cannot wrap past the test. A count of 3 needs
  // 12 + 3 * 8 = 36 bytes.
  if (n < 0 || uint64_t{12} + uint64_t(n) * 8 > uSize) return false;
  m_pTable = static_cast<const uint8_t*>(pTable);
  m_nCount = n;
  return true;
}

int32_t COrv7AchievementTable::GetThreshold(int32_t n) const {
  int32_t nThreshold = 0;
  // The loop runs on after a match, which is what makes the last pair of a repeated key win.
  for (int32_t i = 0; i < m_nCount; ++i)
    if (ReadI32(m_pTable + 12 + 8 * i) == n) nThreshold = ReadI32(m_pTable + 16 + 8 * i);
  return nThreshold;
}

void COrv7GameAchievement::SetNoticeSink(NoticeSink pfn) { g_pfnNotice = pfn; }

void COrv7GameAchievement::UnlockAchievement(int32_t n) {
  // The leading :: reaches the global function; without it this method would call itself without
  // end.
  if (n >= 0 && n < kCount) ::UnlockAchievement(n);
}

void COrv7GameAchievement::Begin() {
  COrv7StatsManager::GetInstance().Clear();
  const SOrv7RewardWorld& w = GetRewardWorld();
  uint32_t uSize = 0;
  const void* p = w.pfnMissionData ? w.pfnMissionData(10, &uSize) : nullptr;
  m_table.SetTable(p, p ? uSize : 0);
  m_nDfmOpponentSlot = -1;
  m_nBuddyCount = 0;
  m_bBuddyPending = 0;
}

void COrv7GameAchievement::Restart(bool bFromCheckpoint) {
  if (bFromCheckpoint) {
    m_nKillProgress = m_nKillProgressAtCheckpoint;
  } else {
    // The checkpoint copy is zeroed too, so a later checkpoint restart cannot bring back progress
    // from before this fresh start.
    m_nKillProgress = m_nKillProgressAtCheckpoint = 0;
  }
}

void COrv7GameAchievement::SaveCheckpointCopy() {
  CheckAllAircraftFlown();
  m_nKillProgressAtCheckpoint = m_nKillProgress;
}

bool COrv7GameAchievement::AddFlagWatch(const char* pszFlag, int32_t nValue, int32_t nAchievement, int32_t nPhase) {
  const int32_t nKind = COrv7Property::GetInstance().m_nSequenceMode;
  if (nKind != 1 && nKind != 2) return false;
  return COrv7StatsManager::GetInstance().AddAchievementRecord(pszFlag, nValue, nAchievement, nPhase);
}

bool COrv7GameAchievement::CounterReached(int32_t nKind, int32_t n) const {
  return GetSaveRecord().GetStats().GetStat(nKind) >= m_table.GetThreshold(n);
}

void COrv7GameAchievement::Update(int32_t nBuddies) {
  const SOrv7RewardWorld& w = GetRewardWorld();
  if (IsPilotPlay()) {
    std::vector<COrv7StatsManager::AchievementRecord>& watches = COrv7StatsManager::GetInstance().m_records;
    // Watches number the phases from 1, so phase index 0 matches a watch for phase 1; a watch with
    // -1 matches in any phase.
    const int32_t p = (w.pfnPhaseIndex ? w.pfnPhaseIndex() : 0) + 1;
    // The index moves on only when nothing was erased, since erasing shifts the next watch into
    // place i. The record's key is read before the erase, which invalidates r.
    for (size_t i = 0; i < watches.size();) {
      const COrv7StatsManager::AchievementRecord& r = watches[i];
      const int32_t v = w.pfnMissionFlagValue ? w.pfnMissionFlagValue(r.szName) : 0;
      if ((r.nExtra == -1 || r.nExtra == p) && v == r.nValue) {
        UnlockAchievement(r.nKey);
        watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  if (IsCampaign() && CurrentMissionId() == 19 && w.pfnMissionFlagValue && w.pfnMissionFlagValue("07_flag_clear") == 1)
    UnlockAchievement(17);
  if (IsOnline() && CounterReached(7011, 38)) UnlockAchievement(38);
  // The count follows the teammates until it reaches the threshold and then holds. With a
  // threshold of 3, the inputs 2, 1, 3, 0 leave it at 3, so CheckKill still sees it when the
  // target dies later.
  if (IsCoop() && nBuddies >= 0 && m_nBuddyCount < m_table.GetThreshold(40)) m_nBuddyCount = nBuddies;
  if (IsCoop() && m_bBuddyPending) {
    // Cleared before the notice goes out, so one qualifying kill sends one notice.
    m_bBuddyPending = 0;
    if (g_pfnNotice) g_pfnNotice();
  }
}

void COrv7GameAchievement::CheckKill(const SOrv7AchievementKill& k) {
  if (!k.bByPlayer || !k.bVictimDestroyed || !k.bOtherTeam) return;
  if (k.nWeaponCategory == 1 && k.nShotMode == 2) UnlockAchievement(18);
  if (k.bInDfm && k.nDfmProgress >= m_table.GetThreshold(19)) UnlockAchievement(19);
  if (k.bInDfm && k.nDfmProgress >= m_table.GetThreshold(34)) UnlockAchievement(34);
  if (IsCampaign() || IsFreeMission()) {
    const int32_t nType = MissionPlayType();
    if (nType == 5 && k.nWeaponKind >= 0) {
      // Each weapon group sets its own bit: kind 3 gives 1, kind 4 gives 2, other known kinds give
      // 4. Kills with kinds 3, 4 and 0 build 1, 3, 7, and repeats change nothing.
      m_nKillProgress |= k.nWeaponKind == 3 ? 1 : k.nWeaponKind == 4 ? 2 : 4;
      if ((m_nKillProgress & 7) == 7) UnlockAchievement(23);
    } else if (nType == 4) {
      // Under play type 4 the same member is a plain kill count, stopped at the largest value so
      // it cannot overflow.
      if (m_nKillProgress < INT32_MAX) ++m_nKillProgress;
      if (m_nKillProgress >= m_table.GetThreshold(24)) UnlockAchievement(24);
    }
  }
  if (k.bVictimAircraft && k.bOnlyGunsHit && (k.nWeaponKind == 0 || k.nWeaponKind == 21)) UnlockAchievement(31);
  if (IsVersus() && k.bInDfm && k.nVictimSlot >= 0 && k.nVictimSlot == m_nDfmOpponentSlot) {
    UnlockAchievement(37);
    m_nDfmOpponentSlot = -1;
  }
  if (IsCoop() && k.bVictimIsBuddyTarget && m_nBuddyCount >= m_table.GetThreshold(40)) {
    UnlockAchievement(40);
    m_bBuddyPending = 1;
  }
  if (IsFreeMission() && k.nWeaponKind == 24) UnlockAchievement(49);
}

void COrv7GameAchievement::CheckCounter(int32_t nKind) {
  for (const SCounterRule& r : kCounterRules)
    if (r.nKind == nKind && CounterReached(nKind, r.nAchievement)) UnlockAchievement(r.nAchievement);
  if (nKind == 7009 && !IsMissionRules() && CounterReached(7009, 45)) UnlockAchievement(45);
}

void COrv7GameAchievement::CheckAsmClean(bool bCourseCurrent, bool bNoMiss) {
  if (bCourseCurrent && bNoMiss) UnlockAchievement(20);
}

void COrv7GameAchievement::CheckVersusAchievement() {
  if (IsVersus()) UnlockAchievement(36);
}

bool COrv7GameAchievement::CountPlayedGroupMissions(int32_t nGroup, int32_t* pnCounted, int32_t* pnPlayed) const {
  const SOrv7ProgressionWorld& pw = GetProgressionWorld();
  if (!pw.pfnMissionInGroup) return false;
  const COrv7SavePropertyStats& s = GetSaveRecord().GetStats();
  int32_t nCounted = 0, nPlayed = 0;
  for (int32_t n = 0; n < 20; ++n) {
    const int32_t id = pw.pfnMissionInGroup(nGroup, n);
    // Skipped missions count neither as listed nor as played, so they cannot hold back the
    // full-group achievement.
    if (id < 0 || id >= 1000 || (pw.pfnMissionFlag && pw.pfnMissionFlag(id, 7))) continue;
    ++nCounted;
    if (s.GetMissionPlayCount(id) > 0) ++nPlayed;
  }
  *pnCounted = nCounted;
  *pnPlayed = nPlayed;
  return true;
}

void COrv7GameAchievement::CheckCoopClear() {
  if (!IsCoop()) return;
  int32_t nCounted = 0, nPlayed = 0;
  if (!CountPlayedGroupMissions(3, &nCounted, &nPlayed)) return;
  // An empty group would pass as 0 == 0, hence the test for at least one counted mission.
  if (nCounted > 0 && nPlayed == nCounted) UnlockAchievement(39);
  if (nPlayed >= m_table.GetThreshold(42)) UnlockAchievement(42);
}

void COrv7GameAchievement::CheckAllAircraftFlown() {
  const SOrv7ProgressionWorld& pw = GetProgressionWorld();
  if (!pw.pfnAircraftOfBase) return;
  const COrv7SavePropertyStats& s = GetSaveRecord().GetStats();
  int32_t nListed = 0;
  for (int32_t nBase = 0; nBase < 256; ++nBase) {
    const int32_t id = pw.pfnAircraftOfBase(nBase);
    if (id < 0 || (pw.pfnAircraftFlagB8 && pw.pfnAircraftFlagB8(id))) continue;
    ++nListed;
    // One listed aircraft without a sortie settles the answer. The count of listed aircraft keeps
    // an empty list from earning the achievement.
    if (s.GetAircraftSortiesById(id) <= 0) return;
  }
  if (nListed > 0) UnlockAchievement(41);
}
