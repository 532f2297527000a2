#include "save/StatsManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "save/Property.h"
#include "save/SaveProperty.h"
#include "win32/misc.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillDataBase.h"

namespace {
uint64_t g_uUnlocked = 0;
constexpr int32_t kAchievements = 50;
}  // namespace

COrv7StatsManager& COrv7StatsManager::GetInstance() {
  static COrv7StatsManager s_manager;
  return s_manager;
}

bool COrv7StatsManager::AddAchievementRecord(const char* pszName, int32_t nValue, int32_t nKey, int32_t nExtra) {
  for (const AchievementRecord& r : m_records)
    if (r.nKey == nKey) return false;
  AchievementRecord r{};
  std::snprintf(r.szName, sizeof(r.szName), "%s", pszName ? pszName : "");
  r.nValue = nValue;
  r.nKey = nKey;
  r.nExtra = nExtra;
  m_records.push_back(r);
  return true;
}

void COrv7StatsManager::SetTables(const void* pLevels, uint32_t uLevelsSize, const void* pUnlocks,
                                  uint32_t uUnlocksSize) {
  if (pLevels && !m_levelDataBase.SetTable(pLevels, uLevelsSize))
    OutputDebugStringA("COrv7StatsManager: level table not loaded\n");
  if (pUnlocks) m_unlockDataBase.SetTable(pUnlocks, uUnlocksSize);
}

bool COrv7StatsManager::CanCount() const {
  const SOrv7StatsWorld& w = COrv7GameStats::GetWorld();
  if (!w.pfnMissionRunning || !w.pfnMissionRunning()) return false;
  if (w.pfnMissionPhase && w.pfnMissionPhase() == 3) return false;
  return COrv7Property::GetInstance().m_nSequenceMode != 4 && m_nSuspended != 1;
}

void COrv7StatsManager::Begin() {
  GetSaveRecord().GetStats().ResetMissionPart();
  if (!m_pGameStats) m_pGameStats = new (std::nothrow) COrv7GameStats();
  if (m_pGameStats) m_pGameStats->Reset();
  m_nSuspended = 0;
}

void COrv7StatsManager::Restart(bool bFromCheckpoint) {
  if (!bFromCheckpoint) GetSaveRecord().GetStats().ResetMissionPart();
  if (m_pGameStats) m_pGameStats->Restart(bFromCheckpoint);
}

void COrv7StatsManager::Update(float fDt) {
  if (CanCount() && m_pGameStats) m_pGameStats->Update(fDt);
}

void COrv7StatsManager::End() {
  delete m_pGameStats;
  m_pGameStats = nullptr;
}

#define ORV_STATS_EVENT(body)             \
  if (!CanCount() || !m_pGameStats) return; \
  body

void COrv7StatsManager::OnSortie() { ORV_STATS_EVENT(m_pGameStats->RecordSortie();) }
void COrv7StatsManager::OnRespawn() { ORV_STATS_EVENT(m_pGameStats->ClearSortie();) }
void COrv7StatsManager::OnKill(const SOrv7KillFacts& facts) { ORV_STATS_EVENT(m_pGameStats->CountKill(facts);) }
void COrv7StatsManager::OnObjectDestroyed(bool bPlayerAircraft, bool bOtherPlayer, uint32_t uFlags, bool bDfmTarget) {
  ORV_STATS_EVENT(m_pGameStats->CountLoss(bPlayerAircraft, bOtherPlayer, uFlags, bDfmTarget);)
}
void COrv7StatsManager::OnPlayerFire(int32_t nOwnerSlot, bool bOwnerIsPlayer, int32_t nWeaponId, int32_t nSlotMatch) {
  ORV_STATS_EVENT(m_pGameStats->CountWeaponUse(nOwnerSlot, bOwnerIsPlayer, nWeaponId, nSlotMatch);)
}
void COrv7StatsManager::OnIntercept(bool bOwnerIsPlayer, bool bIntercepted) {
  ORV_STATS_EVENT(m_pGameStats->CountIntercept(bOwnerIsPlayer, bIntercepted);)
}
void COrv7StatsManager::OnDirectShoot() { ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(3005, 1);) }
void COrv7StatsManager::OnDfmStart() { ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(3001, 1);) }
void COrv7StatsManager::OnAttackCounter() {
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(3003, 1); GetSaveRecord().GetStats().AddAircraftCounter(15, 1);)
}
void COrv7StatsManager::OnDefenseCounter() {
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(3004, 1); GetSaveRecord().GetStats().AddAircraftCounter(17, 1);)
}
void COrv7StatsManager::OnAvoidance() { ORV_STATS_EVENT(GetSaveRecord().GetStats().AddAircraftCounter(18, 1);) }
void COrv7StatsManager::OnAsmStart() { ORV_STATS_EVENT(m_pGameStats->CountAsmTry();) }
void COrv7StatsManager::OnJumpInDfm() {
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(5001, 1); GetSaveRecord().GetStats().AddAircraftCounter(24, 1);)
}
void COrv7StatsManager::OnJumpInAsm() {
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(5002, 1); GetSaveRecord().GetStats().AddAircraftCounter(25, 1);)
}
void COrv7StatsManager::OnFocusSuccess() { ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(7001, 1);) }
void COrv7StatsManager::OnCheckpoint() { ORV_STATS_EVENT(m_pGameStats->SnapshotAircraftCounters();) }
void COrv7StatsManager::OnMissionClear() { ORV_STATS_EVENT(m_pGameStats->CountMissionPlayed();) }
void COrv7StatsManager::OnBattleEnd(int32_t nOutcome) { ORV_STATS_EVENT(m_pGameStats->CountBattleEnd(nOutcome);) }
void COrv7StatsManager::OnResultReceived(const int32_t* anOwnMvp) {
  ORV_STATS_EVENT(m_pGameStats->CountMvpTitles(anOwnMvp);)
}
#undef ORV_STATS_EVENT

void COrv7StatsManager::OnPlayerLeft(int32_t nSlot) {
  if (m_pGameStats) m_pGameStats->ClearSlot(nSlot);
}

void UnlockAchievement(int32_t nNumber) {
  if (nNumber >= 0 && nNumber < kAchievements) g_uUnlocked |= uint64_t{1} << nNumber;
}

bool IsAchievementUnlocked(int32_t nNumber) {
  return nNumber >= 0 && nNumber < kAchievements && (g_uUnlocked & (uint64_t{1} << nNumber)) != 0;
}

void ResetUnlockedAchievements() { g_uUnlocked = 0; }

void COrv7StatsManager::RebuildPurchasableSkills() {
  m_purchasable.clear();
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  for (uint32_t i = 0; i < online.GetSkillCount(); ++i)
    if (const COrv7SavePropertyOnline::Skill* p = online.GetSkillAt(i); p && p->nState == 1)
      m_purchasable.push_back(p->nSkillId);
}

void COrv7StatsManager::ListOwnedSkills(std::vector<int32_t>* pOut) const {
  pOut->clear();
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  for (uint32_t i = 0; i < online.GetSkillCount(); ++i)
    if (const COrv7SavePropertyOnline::Skill* p = online.GetSkillAt(i);
        p && p->nState == 2 && COrv7SkillDataBase::IsValid(p->nSkillId))
      pOut->push_back(p->nSkillId);
  std::sort(pOut->begin(), pOut->end());
  pOut->erase(std::unique(pOut->begin(), pOut->end()), pOut->end());
}

int32_t COrv7StatsManager::AcquireSkill(int32_t nSkill) {
  const size_t uBefore = m_purchasable.size();
  if (GetSaveRecord().GetStats().GetPoints() < COrv7SkillDataBase::GetCost(nSkill)) return 0;
  m_unlockDataBase.PurchaseSkill(nSkill);
  RebuildPurchasableSkills();
  return m_purchasable.size() >= uBefore ? 1 : -1;
}
