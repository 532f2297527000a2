/*
 * Routes a mission's events to four per-mission objects, the saved statistics and the battle-royal
 * points. Begin creates the objects and End deletes them; in between, the counting handlers pass
 * the CanCount guard and need m_pGameStats, while the other three objects are optional and tested
 * where used. Handlers that check achievements do so after counting. After a battle the host
 * computes the result and a client takes it through OnResultRecord. The skill methods work on the
 * save record and need no running mission.
 */
#include "save/StatsManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "save/Property.h"
#include "save/SaveProperty.h"
#include "win32/misc.h"
#include "save/BattleRoyalPoint.h"
#include "save/platform/AchievementManager.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillDataBase.h"


COrv7StatsManager& COrv7StatsManager::GetInstance() {
  static COrv7StatsManager s_manager;
  return s_manager;
}

bool COrv7StatsManager::AddAchievementRecord(const char* pszName, int32_t nValue, int32_t nKey, int32_t nExtra) {
  for (const AchievementRecord& r : m_records)
    if (r.nKey == nKey) return false;
  // The list is emptied by Clear alone; Begin, Restart and End leave it as it is.
  if (m_records.size() >= kMaxAchievementRecords) return false;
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
  // A null pointer leaves the table loaded earlier in place, so either table can be replaced
  // alone.
  if (pLevels && !m_levelDataBase.SetTable(pLevels, uLevelsSize))
    OutputDebugStringA("COrv7StatsManager: level table not loaded\n");
  if (pUnlocks) m_unlockDataBase.SetTable(pUnlocks, uUnlocksSize);
}

bool COrv7StatsManager::CanCount() const {
  // Both hooks are optional but default differently: without pfnMissionRunning nothing counts,
  // without pfnMissionPhase the phase test is skipped.
  const SOrv7StatsWorld& w = COrv7GameStats::GetWorld();
  if (!w.pfnMissionRunning || !w.pfnMissionRunning()) return false;
  if (w.pfnMissionPhase && w.pfnMissionPhase() == 3) return false;
  return COrv7Property::GetInstance().m_nSequenceMode != 4 && m_nSuspended != 1;
}

// Objects left from an earlier Begin are reused and reset, so calling it twice leaks nothing. The
// allocations give null on failure instead of throwing, which is why each use tests the pointer.
// Without m_pGameStats all guarded events are dropped.
void COrv7StatsManager::Begin() {
  GetSaveRecord().GetStats().ResetMissionPart();
  if (!m_pGameStats) m_pGameStats = new (std::nothrow) COrv7GameStats();
  if (m_pGameStats) m_pGameStats->Reset();
  if (!m_pExp) m_pExp = new (std::nothrow) COrv7ExpManager();
  if (m_pExp) m_pExp->Begin();
  if (!m_pAchievement) m_pAchievement = new (std::nothrow) COrv7GameAchievement();
  if (m_pAchievement) {
    m_pAchievement->Begin();
    m_pAchievement->Restart(false);
  }
  if (!m_pMvp) m_pMvp = new (std::nothrow) COrv7GameMvp();
  if (m_pMvp) m_pMvp->Reset();
  COrv7BattleRoyalPoint::Clear();
  // A suspension left by the previous mission would otherwise block the counting in this one.
  m_nSuspended = 0;
}

// A checkpoint restart keeps the saved mission part; a full restart clears it before the objects
// restart. The MVP counts and battle-royal points are not touched in either case.
void COrv7StatsManager::Restart(bool bFromCheckpoint) {
  if (!bFromCheckpoint) GetSaveRecord().GetStats().ResetMissionPart();
  if (m_pGameStats) m_pGameStats->Restart(bFromCheckpoint);
  if (m_pExp) m_pExp->Restart(bFromCheckpoint);
  if (m_pAchievement) m_pAchievement->Restart(bFromCheckpoint);
}

void COrv7StatsManager::Update(float fDt) {
  // Stands before the guard, so the experience manager is updated even while events do not count.
  if (m_pExp) m_pExp->Update(fDt);
  if (!CanCount()) return;
  if (m_pGameStats) m_pGameStats->Update(fDt);
  if (m_pAchievement) m_pAchievement->Update();
}

// Also run by the destructor. Nulling each pointer lets it run twice and makes the next Begin
// allocate again.
void COrv7StatsManager::End() {
  delete m_pGameStats;
  m_pGameStats = nullptr;
  delete m_pExp;
  m_pExp = nullptr;
  delete m_pAchievement;
  m_pAchievement = nullptr;
  delete m_pMvp;
  m_pMvp = nullptr;
}

void COrv7StatsManager::ComputeBattleResult(int32_t nOutcome) {
  if (!m_pExp || !OrvReward::IsHost()) return;
  // Stays all zero when there are no MVP counts, so the result is still computed, without titles.
  uint32_t auTitles[COrv7GameMvp::kSlots] = {};
  if (m_pMvp) {
    m_pMvp->SelectMvp();
    m_pMvp->GetAllTitles(auTitles);
  }
  int32_t anPoints[16], anRanks[16];
  for (int32_t i = 0; i < 16; ++i) {
    anPoints[i] = COrv7BattleRoyalPoint::GetPoint(i);
    anRanks[i] = COrv7BattleRoyalPoint::GetRank(i);
  }
  m_pExp->ComputeBattleResult(nOutcome, auTitles, anPoints, anRanks);
}

bool COrv7StatsManager::OnResultRecord(const uint8_t* pRecord, uint32_t uSize) {
  if (!m_pExp) return false;
  const int32_t nRule = OrvReward::Rule();
  // Rule 3 takes the co-op record and needs neither the points sink nor the titles; rules 1, 2 and
  // 4 take the versus record, and any other rule is refused unread.
  if (nRule == 3) return m_pExp->ApplyCoopResultPacket(pRecord, uSize);
  if (nRule != 1 && nRule != 2 && nRule != 4) return false;
  COrv7ExpManager::SetRoyalPointsSink(&COrv7BattleRoyalPoint::ApplyResultPoints);
  if (!m_pExp->ApplyResultPacket(pRecord, uSize)) return false;
  const int32_t nOwn = OrvReward::OwnSlot();
  const int32_t anMvp[4] = {m_pExp->GetWord(nOwn, 14), m_pExp->GetWord(nOwn, 15), m_pExp->GetWord(nOwn, 16),
                            m_pExp->GetWord(nOwn, 17)};
  // The titles are counted only under the event guard, so true means the record was applied, not
  // that the titles were counted.
  OnResultReceived(anMvp);
  return true;
}

// The guard returns from the enclosing function, so it fits only void handlers and must not stand
// under an unbraced if. The body is a single macro argument: commas are allowed only inside
// parentheses, so a declaration such as int a, b would not compile.
#define ORV_STATS_EVENT(body)             \
  if (!CanCount() || !m_pGameStats) return; \
  body

void COrv7StatsManager::OnSortie() {
  ORV_STATS_EVENT(if (m_pExp) m_pExp->CountAircraftClasses(); m_pGameStats->RecordSortie();
                  if (m_pAchievement) m_pAchievement->CheckAllAircraftFlown();)
}
void COrv7StatsManager::OnRespawn() {
  ORV_STATS_EVENT(m_pGameStats->ClearSortie(); if (m_pAchievement) m_pAchievement->CheckAllAircraftFlown();)
}
void COrv7StatsManager::OnKill(const SOrv7KillFacts& facts) {
  ORV_STATS_EVENT(m_pGameStats->CountKill(facts); CheckKillAchievements(facts);)
}
void COrv7StatsManager::OnObjectDestroyed(bool bPlayerAircraft, bool bOtherPlayer, uint32_t uFlags, bool bDfmTarget) {
  ORV_STATS_EVENT(m_pGameStats->CountLoss(bPlayerAircraft, bOtherPlayer, uFlags, bDfmTarget);
                  if (m_pAchievement) m_pAchievement->CheckCounter(7010);)
}
void COrv7StatsManager::OnObjectDestroyed(const SOrv7DestroyFacts& facts, bool bOtherPlayer, bool bDfmTarget,
                                          const SOrv7RoyalObject& victim,
                                          const SOrv7RoyalObject* const* apSlotObjects) {
  // The inner call resolves to the four-argument overload, which handles the loss counts and
  // counter 7010 and tests the guard again. The pursuit reward is given even when there is no
  // experience manager.
  ORV_STATS_EVENT(OnObjectDestroyed(facts.bIsPlayer, bOtherPlayer, facts.uFlags, bDfmTarget);
                  if (m_pExp) m_pExp->OnObjectDestroyed(facts);
                  COrv7BattleRoyalPoint::OnPursuitReward(victim, facts.uFlags, apSlotObjects);)
}
void COrv7StatsManager::OnHit(const SOrv7HitFacts& hit, bool bTargetGround, const SOrv7RoyalObject* pAttacker,
                              const SOrv7RoyalObject* pTarget) {
  ORV_STATS_EVENT(if (m_pExp) m_pExp->OnHit(hit); if (m_pMvp) m_pMvp->CountHit(hit, bTargetGround);
                  COrv7BattleRoyalPoint::OnDamage(pAttacker, pTarget, hit.fDamage);)
}
void COrv7StatsManager::OnPlayerFire(int32_t nOwnerSlot, bool bOwnerIsPlayer, int32_t nWeaponId, int32_t nSlotMatch) {
  ORV_STATS_EVENT(m_pGameStats->CountWeaponUse(nOwnerSlot, bOwnerIsPlayer, nWeaponId, nSlotMatch);)
}
void COrv7StatsManager::OnIntercept(bool bOwnerIsPlayer, bool bIntercepted) {
  ORV_STATS_EVENT(m_pGameStats->CountIntercept(bOwnerIsPlayer, bIntercepted);
                  if (m_pAchievement) m_pAchievement->CheckCounter(7009);)
}
void COrv7StatsManager::OnDirectShoot() { ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(3005, 1);) }
void COrv7StatsManager::OnDfmStart() { ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(3001, 1);) }
void COrv7StatsManager::OnAttackCounter() {
  // One event feeds two tallies, stat 3003 and aircraft counter 15. The achievement check follows
  // so that it can see the new count.
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(3003, 1); GetSaveRecord().GetStats().AddAircraftCounter(15, 1);
                  if (m_pAchievement) m_pAchievement->CheckCounter(3003);)
}
void COrv7StatsManager::OnDefenseCounter() {
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(3004, 1); GetSaveRecord().GetStats().AddAircraftCounter(17, 1);
                  if (m_pAchievement) m_pAchievement->CheckCounter(3004);)
}
void COrv7StatsManager::OnAvoidance() { ORV_STATS_EVENT(GetSaveRecord().GetStats().AddAircraftCounter(18, 1);) }
void COrv7StatsManager::OnAsmStart() { ORV_STATS_EVENT(m_pGameStats->CountAsmTry();) }
void COrv7StatsManager::OnJumpInDfm() {
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(5001, 1); GetSaveRecord().GetStats().AddAircraftCounter(24, 1);
                  if (m_pAchievement) m_pAchievement->CheckVersusAchievement();)
}
void COrv7StatsManager::OnJumpInAsm() {
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(5002, 1); GetSaveRecord().GetStats().AddAircraftCounter(25, 1);
                  if (m_pAchievement) m_pAchievement->CheckVersusAchievement();)
}
void COrv7StatsManager::OnFocusSuccess() {
  ORV_STATS_EVENT(GetSaveRecord().GetStats().AddStat(7001, 1); if (m_pAchievement) m_pAchievement->CheckCounter(7001);)
}
void COrv7StatsManager::OnCheckpoint() {
  ORV_STATS_EVENT(if (m_pExp) m_pExp->SaveCheckpointCopy(); m_pGameStats->SnapshotAircraftCounters();
                  if (m_pAchievement) m_pAchievement->SaveCheckpointCopy();)
}
void COrv7StatsManager::OnObjectiveStart() { ORV_STATS_EVENT(if (m_pExp) m_pExp->SaveCheckpointCopy();) }
void COrv7StatsManager::OnMissionClear() {
  ORV_STATS_EVENT(if (m_pExp) m_pExp->CommitClear(); m_pGameStats->CountMissionPlayed();
                  if (m_pAchievement) m_pAchievement->CheckCoopClear();)
}
void COrv7StatsManager::OnCoopClear() { ORV_STATS_EVENT(if (m_pExp) m_pExp->CommitCoopClear();) }
void COrv7StatsManager::OnDfmEnd() { ORV_STATS_EVENT(if (m_pAchievement) m_pAchievement->ForgetDfmOpponent();) }
void COrv7StatsManager::OnDfmChain(int32_t nChain) { ORV_STATS_EVENT(if (m_pExp) m_pExp->AddDfmChainBonus(nChain);) }
void COrv7StatsManager::OnBattleResult(int32_t nCode) {
  // The points are sent before the result is computed, and ComputeBattleResult then does nothing
  // on a client. Code 8, for example, becomes outcome 2.
  ORV_STATS_EVENT(COrv7BattleRoyalPoint::SendPoints(); ComputeBattleResult(BattleOutcome(nCode));)
}
void COrv7StatsManager::OnBattleEnd(int32_t nOutcome) { ORV_STATS_EVENT(m_pGameStats->CountBattleEnd(nOutcome);) }
void COrv7StatsManager::OnResultReceived(const int32_t* anOwnMvp) {
  ORV_STATS_EVENT(m_pGameStats->CountMvpTitles(anOwnMvp);)
}
#undef ORV_STATS_EVENT

void COrv7StatsManager::OnPlayerLeft(int32_t nSlot) {
  // Not behind the guard: a slot must be cleared even while counting is suspended, or the next
  // player in it would inherit the old counts.
  if (m_pGameStats) m_pGameStats->ClearSlot(nSlot);
  if (m_pMvp) m_pMvp->ClearSlot(nSlot);
  if (m_pExp) m_pExp->ClearSlot(nSlot);
  COrv7BattleRoyalPoint::ClearSlot(nSlot);
}

int32_t COrv7StatsManager::BattleOutcome(int32_t nCode) {
  switch (nCode) {
    case 1: case 3: case 7: case 10: return 1;
    case 2: case 4: case 8: case 11: return 2;
    case 5: case 9: case 12: return 3;
    // Codes 15 and 17, the battle-royale ones, land here along with 6 and unknown codes.
    default: return 0;
  }
}

void COrv7StatsManager::CheckKillAchievements(const SOrv7KillFacts& facts) {
  if (!m_pAchievement) return;
  SOrv7AchievementKill k;
  k.bByPlayer = facts.bAttackerIsPlayer;
  k.bVictimDestroyed = facts.bVictimDestroyed;
  k.bOtherTeam = facts.bOtherTeam;
  k.nWeaponCategory = facts.nWeaponCategory;
  k.nShotMode = facts.nShotMode;
  k.bInDfm = facts.bInDfm;
  // Exactly 1 counts as guns only; a history of 3, for instance, gives false.
  k.bOnlyGunsHit = facts.nWeaponHistory == 1;
  m_pAchievement->CheckKill(k);
  for (int32_t nKind : {7002, 7003, 7007, 7008, 7010}) m_pAchievement->CheckCounter(nKind);
}

void UnlockAchievement(int32_t nNumber) { GetAchievementManager().Unlock(nNumber); }

bool IsAchievementUnlocked(int32_t nNumber) { return GetAchievementManager().IsUnlocked(nNumber); }

// Unlocks still queued for the platform are dropped too.
void ResetUnlockedAchievements() { GetAchievementManager().Reset(); }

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
  // std::unique drops only neighbouring duplicates, so the sort must come first: 12, 5, 12 becomes
  // 5, 12, 12 and then 5, 12.
  std::sort(pOut->begin(), pOut->end());
  pOut->erase(std::unique(pOut->begin(), pOut->end()), pOut->end());
}

int32_t COrv7StatsManager::AcquireSkill(int32_t nSkill) {
  // This is the size at the last rebuild, so the return value depends on the list being current.
  // With 3 entries, a purchase that leaves 2 gives -1; from an empty list the result is 1.
  const size_t uBefore = m_purchasable.size();
  if (GetSaveRecord().GetStats().GetPoints() < COrv7SkillDataBase::GetCost(nSkill)) return 0;
  m_unlockDataBase.PurchaseSkill(nSkill);
  RebuildPurchasableSkills();
  return m_purchasable.size() >= uBefore ? 1 : -1;
}
