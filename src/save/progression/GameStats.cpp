/*
 * Turns the player's sorties, kills, losses and battle results into lifetime statistics, aircraft
 * counters and mission values of the save record. Game state is read through a set of callbacks
 * shared by the whole file, and most helpers fall back to a neutral answer when one is unset. The
 * sortie marks tie RecordSortie, Update and Restart together so that one sortie is counted once.
 * In versus play the sortie waits for the first flying frame in Update, and CountBattleEnd stops
 * ClearSortie from reopening it.
 */
#include "save/progression/GameStats.h"

#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/progression/ProgressionWorld.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/SkillManager.h"

namespace {
SOrv7StatsWorld g_world;

bool Online() { return g_world.pfnIsOnline && g_world.pfnIsOnline(); }
// Offline play counts as mission rules, so Versus is true only online and without them.
bool MissionRules() { return !Online() || (g_world.pfnMissionRules && g_world.pfnMissionRules()); }
bool Versus() { return Online() && !MissionRules(); }
int32_t BaseOf(int32_t nId) { return COrv7SavePropertyStats::BaseOf(nId); }
COrv7SavePropertyStats& Stats() { return GetSaveRecord().GetStats(); }
int32_t MissionId() { return g_world.pfnMissionId ? g_world.pfnMissionId() : 0; }
bool HasMissionRecord() { return g_world.pfnHasMissionRecord && g_world.pfnHasMissionRecord(); }

// The player's aircraft while it flies: present, not destroyed, flight-state bits 0 and 1 set.
bool Flying(int32_t* pnId) {
  // Starts as destroyed, so a callback that does not fill it in cannot make the aircraft count as
  // flying.
  bool bDestroyed = true;
  uint32_t uBits = 0;
  return g_world.pfnPlayerAircraft && g_world.pfnPlayerAircraft(pnId, &bDestroyed, &uBits) && !bDestroyed &&
         (uBits & 3) == 3;
}

bool MissionFlag0() {
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  return w.pfnMissionFlag && w.pfnMissionFlag(MissionId(), 0);
}

void Unlock(int32_t nSkill) {
  GetSaveRecord().GetOnline().ReplaceSkillState(nSkill, 1);
  Stats().RegisterNewSkill(nSkill);
}
}  // namespace

void COrv7GameStats::SetWorld(const SOrv7StatsWorld& world) { g_world = world; }
const SOrv7StatsWorld& COrv7GameStats::GetWorld() { return g_world; }

// Puts the members back to their defaults; the callbacks live outside the object and stay set.
void COrv7GameStats::Reset() { *this = COrv7GameStats(); }

void COrv7GameStats::RecordSortie() {
  if (m_bSortieRecorded) return;
  // Left unrecorded here because Update counts a versus sortie once the aircraft flies.
  if (Versus()) {
    m_bSortieRecorded = 0;
    return;
  }
  int32_t nId = COrv7Property::GetPlayerAircraftId();
  if (COrv7Property::GetInstance().m_nSequenceMode == 1 && g_world.pfnResumingSuspended &&
      g_world.pfnResumingSuspended()) {
    // A resumed campaign mission only restores the marks and adds no sortie. Progress of 7 or more
    // also marks the aircraft as switched, which keeps Update from counting a second one.
    m_nSortieAircraft = BaseOf(nId);
    m_bSortieRecorded = 1;
    if (g_world.pfnSuspendedProgress && g_world.pfnSuspendedProgress() >= 7) m_bAircraftSwitched = 1;
    return;
  }
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  // Missions with flag 0 count the second aircraft, unless the player's own is of category 5.
  // Update compares against the base stored below to notice a later change.
  if (MissionFlag0() && !(w.pfnAircraftCategory && w.pfnAircraftCategory(nId) == 5))
    nId = COrv7Property::GetSecondAircraftId();
  Stats().AddAircraftSortie(nId, 1);
  m_nSortieAircraft = BaseOf(nId);
  m_bSortieRecorded = 1;
  Stats().AddAircraftCounter(0, 1);
}

void COrv7GameStats::ClearSortie() {
  // Lets the next flight of a running versus battle count as a new sortie; once the battle end is
  // counted the mark stays.
  if (Versus() && !m_bBattleEndCounted) m_bSortieRecorded = 0;
}

void COrv7GameStats::Restart(bool bFromCheckpoint) {
  if (!MissionRules()) return;
  if (bFromCheckpoint) {
    // Goes back to the counters of the last snapshot, so what was counted after it is not added
    // twice. The sortie marks stay, as it is still the same sortie.
    Stats().RestoreAircraftCounters();
    Stats().AddMissionValue(4, 1);
    return;
  }
  // The marks must be cleared first, because RecordSortie returns at once while the sortie is
  // marked as recorded.
  m_bSortieRecorded = m_bAircraftSwitched = m_nSortieAircraft = 0;
  if (COrv7Property::GetInstance().m_nSequenceMode != 4) RecordSortie();
}

void COrv7GameStats::SnapshotAircraftCounters() {
  if (MissionRules()) Stats().SnapshotAircraftCounters();
}

void COrv7GameStats::Update(float fDt) {
  COrv7SavePropertyStats& stats = Stats();
  int32_t nId = 0;
  const bool bFlying = Flying(&nId);
  if (bFlying) {
    m_fPlaySeconds += fDt;
    // A long frame can hold several seconds: 0.75 plus 1.5 counts two and keeps 0.25.
    while (m_fPlaySeconds >= 1.0f) {
      stats.AddStat(10001, 1);
      if (Online()) stats.AddStat(7011, 1);
      m_fPlaySeconds -= 1.0f;
    }
  }
  if (Versus() && bFlying && !m_bSortieRecorded) {
    stats.AddAircraftSortie(nId, 1);
    m_nSortieAircraft = BaseOf(nId);
    stats.AddAircraftCounter(0, 1);
    m_bSortieRecorded = 1;
  }
  int32_t nNow = 0;
  bool bDestroyed = false;
  uint32_t uBits = 0;
  // Counts a change to another base aircraft as a second sortie, once per sortie. Variants of the
  // same base do not count, as both sides are compared by base.
  if (MissionFlag0() && m_bSortieRecorded && !m_bAircraftSwitched && g_world.pfnPlayerAircraft &&
      g_world.pfnPlayerAircraft(&nNow, &bDestroyed, &uBits) && BaseOf(nNow) != m_nSortieAircraft) {
    stats.AddAircraftSortie(nNow, 1);
    stats.AddAircraftCounter(0, 1);
    m_bAircraftSwitched = 1;
  }
  if (Versus() && !m_bSpecialConditionCounted) {
    const int32_t nSlot = g_world.pfnPlayerSlot ? g_world.pfnPlayerSlot() : 0;
    const int32_t nSkill = COrv7SkillManager::Get().FindInDeck(nSlot, 5);
    if (nSkill >= 0) {
      stats.AddStat(9001, 1);
      // The tenth counted battle unlocks the skill, and the reset makes the next ten start from 0.
      if (stats.GetStat(9001) > 9) {
        stats.ResetStat(9001);
        Unlock(nSkill);
      }
    }
    // Set whether or not the skill was found, so the deck is looked at once per battle and not
    // each frame.
    m_bSpecialConditionCounted = 1;
  }
}

void COrv7GameStats::CountKill(const SOrv7KillFacts& f) {
  // Without a mission record nothing is counted, nor for kills by others or on the player's own
  // team.
  if (!HasMissionRecord() || !f.bAttackerIsPlayer || !f.bVictimDestroyed || !f.bOtherTeam) return;
  COrv7SavePropertyStats& s = Stats();
  const bool bVersus = Versus();
  if (f.bGround) {
    s.AddStat(2002, 1);
    s.AddAircraftCounter(3, 1);
  } else {
    s.AddStat(2001, 1);
    s.AddAircraftCounter(2, 1);
  }
  // A victim that is both a lead and a mission target counts only as lead.
  if (f.bLeadTarget)
    s.AddAircraftCounter(6, 1);
  else if (f.bMissionTarget)
    s.AddAircraftCounter(5, 1);
  // Values 1 to 3 map to aircraft counters 11 to 13; others are ignored.
  if (f.nWeaponHistory >= 1 && f.nWeaponHistory <= 3) s.AddAircraftCounter(10 + f.nWeaponHistory, 1);
  const int32_t nVehicle = g_world.pfnVehicleKind ? g_world.pfnVehicleKind() : 0;
  if (nVehicle >= 1 && nVehicle <= 4) {
    if (bVersus) s.AddStat(5003, 1);
  } else if (nVehicle == 5) {
    if (bVersus) s.AddStat(5004, 1);
    if (f.bHeliZ) {
      s.AddStat(7002, 1);
      s.AddAircraftCounter(20, 1);
    }
  }
  s.AddAircraftKill(COrv7Property::GetPlayerAircraftId(), 1);
  if (f.bInDfm) {
    s.AddStat(3002, 1);
    s.AddAircraftCounter(9, 1);
    if (bVersus) s.AddStat(7007, 1);
    if (f.bDfmByAttackCounter) s.AddAircraftCounter(16, 1);
  }
  if (f.nWeaponCategory == 1 && f.nShotMode == 3) {
    s.AddStat(7003, 1);
    s.AddAircraftCounter(8, 1);
  } else if (f.nWeaponCategory == 1 && f.nShotMode == 2) {
    s.AddAircraftCounter(7, 1);
  }
  if (f.bInAsm) {
    s.AddStat(3007, 1);
    s.AddAircraftCounter(10, 1);
    if (bVersus) s.AddStat(7008, 1);
  }
  if (bVersus && f.bVictimIsPlayer) {
    s.AddStat(7010, 1);
    s.AddAircraftCounter(14, 1);
  }
}

void COrv7GameStats::CountLoss(bool bPlayerAircraft, bool bOtherPlayer, uint32_t uFlags, bool bDfmTarget) {
  if (bPlayerAircraft) Stats().AddAircraftCounter(1, 1);
  // Adds to the same statistic that CountKill raises for a killed player, here for a lost DFM
  // target whose flag bit 0 is clear.
  if (Versus() && bOtherPlayer && (uFlags & 1) == 0 && bDfmTarget) Stats().AddStat(7010, 1);
}

void COrv7GameStats::CountWeaponUse(int32_t nOwnerSlot, bool bOwnerIsPlayer, int32_t nWeaponId, int32_t nSlotMatch) {
  if (Versus() && nOwnerSlot >= 0 && nOwnerSlot < 16 && nWeaponId == 24) {
    // Counted for each slot's owner, but only the local player's use can unlock the skill.
    ++m_anSlotCounter[nOwnerSlot];
    if (bOwnerIsPlayer) {
      const int32_t nSkill = COrv7SkillManager::Get().FindInDeck(nOwnerSlot, 4);
      if (nSkill >= 0 && m_anSlotCounter[nOwnerSlot] > 0) Unlock(nSkill);
    }
  }
  // Matches 1 to 3 map to aircraft counters 21 to 23, in versus and mission play alike.
  if (bOwnerIsPlayer && nSlotMatch >= 1 && nSlotMatch <= 3) Stats().AddAircraftCounter(20 + nSlotMatch, 1);
}

void COrv7GameStats::CountIntercept(bool bOwnerIsPlayer, bool bIntercepted) {
  if (!bOwnerIsPlayer || !bIntercepted) return;
  if (!MissionRules() && g_world.pfnVehicleKind && g_world.pfnVehicleKind() == 5) Stats().AddStat(7009, 1);
  Stats().AddAircraftCounter(19, 1);
}

void COrv7GameStats::CountAsmTry() {
  if (g_world.pfnAsmCourse && g_world.pfnAsmCourse()) Stats().AddStat(3006, 1);
}

void COrv7GameStats::CountMissionPlayed() {
  if (!HasMissionRecord()) return;
  const SOrv7ProgressionWorld& w = GetProgressionWorld();
  COrv7SavePropertyStats& s = Stats();
  const int32_t nMissions = w.pfnMissionCount && w.pfnMissionIdAt ? w.pfnMissionCount() : 0;
  // Stores the groups of all qualifying missions, not just the current one, before the play itself
  // is counted.
  for (int32_t i = 0; i < nMissions; ++i) {
    const int32_t nId = w.pfnMissionIdAt(i);
    if (nId == 0 || !w.pfnMissionCategory || w.pfnMissionCategory(nId) != 1 || !w.pfnMissionFlag ||
        !w.pfnMissionFlag(nId, 6))
      continue;
    // A group of 0 is not stored, so it adds no record.
    const int32_t nGroup = w.pfnMissionExpGroup ? w.pfnMissionExpGroup(nId) : 0;
    if (nGroup != 0) s.SetMissionGroup(nId, nGroup);
  }
  // Versus plays are left out because CountBattleEnd counts them. Offline play in sequence mode 1
  // is not counted here either.
  const bool bOnline = Online();
  if ((bOnline && MissionRules()) || (!bOnline && COrv7Property::GetInstance().m_nSequenceMode != 1))
    s.AddMissionPlayed(MissionId(), 1);
}

void COrv7GameStats::CountBattleEnd(int32_t nOutcome) {
  if (!HasMissionRecord()) return;
  // Set before the online test, so it also holds for offline play.
  m_bBattleEndCounted = 1;
  if (!Online()) return;
  COrv7SavePropertyStats& s = Stats();
  // A member of kind 4 took part only if some aircraft counter was recorded; other members always
  // did.
  const bool bTookPart = s.GetAircraftCounterCount() > 0 || !(g_world.pfnMemberKind4 && g_world.pfnMemberKind4());
  const int32_t nRule = g_world.pfnRule ? g_world.pfnRule() : 0;
  if (nRule == 1 || nRule == 4) {
    // Outcomes 1, 2 and 3 are stored as 0, 1 and 2; 0 and 4 store nothing.
    if (nOutcome - 1 >= 0 && nOutcome - 1 <= 2) s.AddMissionValue(0, nOutcome - 1);
    const int32_t nTeam = g_world.pfnPlayerTeam ? g_world.pfnPlayerTeam() : -1;
    // Outcome 1 is a win for team 0 and outcome 2 for team 1. An unknown team of -1 matches
    // neither.
    if (bTookPart && ((nOutcome == 1 && nTeam == 0) || (nOutcome == 2 && nTeam == 1))) {
      s.AddStat(4003, 1);
      s.AddStat(nRule == 1 ? 6001 : 6002, 1);
    }
    if (bTookPart) {
      s.AddStat(nRule == 1 ? 6004 : 6005, 1);
      s.AddMissionPlayed(MissionId(), 1);
    }
  } else if (nRule == 2 && bTookPart) {
    s.AddStat(6006, 1);
    s.AddMissionPlayed(MissionId(), 1);
  }
}

void COrv7GameStats::CountMvpTitles(const int32_t* anMvp) {
  if (MissionRules() || !anMvp) return;
  // The array must hold four entries; entry 0 feeds statistic 4004 and entry 3 feeds 4007.
  for (int32_t i = 0; i < 4; ++i)
    if (anMvp[i] != 0) Stats().AddStat(4004 + i, 1);
  if (g_world.pfnRule && g_world.pfnRule() == 2 && g_world.pfnBattleRoyalRank) {
    const int32_t nRank = g_world.pfnBattleRoyalRank();
    if (nRank == 1) Stats().AddStat(6003, 1);
    // Under rule 2 the mission value is the rank, in the place where CountBattleEnd stores the
    // outcome for rules 1 and 4.
    Stats().AddMissionValue(0, nRank);
  }
}

void COrv7GameStats::ClearSlot(int32_t nSlot) {
  if (nSlot >= 0 && nSlot < 16) m_anSlotCounter[nSlot] = 0;
}
