// The lifetime counting of one mission: sorties, flight seconds, kills, losses, weapon use and
// battle ends go into the statistics record. What it reads of the running mission comes through
// the world the game installs (the mission library and the objects sit above the save records);
// without one there is no mission and nothing counts.
#pragma once
#include <cstdint>

struct SOrv7StatsWorld {
  // The mission manager exists; the mission state's phase (3: the in-game menu).
  bool (*pfnMissionRunning)() = nullptr;
  int32_t (*pfnMissionPhase)() = nullptr;
  // A mission record is current, and its id.
  bool (*pfnHasMissionRecord)() = nullptr;
  int32_t (*pfnMissionId)() = nullptr;
  bool (*pfnIsOnline)() = nullptr;
  // Mission rules: offline missions and online co-op.
  bool (*pfnMissionRules)() = nullptr;
  // The player's aircraft: false when none, else its id, whether it is destroyed and its
  // flight-state bits.
  bool (*pfnPlayerAircraft)(int32_t* pnAircraftId, bool* pbDestroyed, uint32_t* puFlightBits) = nullptr;
  // The player's online slot (0 offline) and vehicle kind (1..4 aeroplanes, 5 helicopter).
  int32_t (*pfnPlayerSlot)() = nullptr;
  int32_t (*pfnVehicleKind)() = nullptr;
  // A suspended campaign mission is being resumed, and its stored progress value.
  bool (*pfnResumingSuspended)() = nullptr;
  int32_t (*pfnSuspendedProgress)() = nullptr;
  // The player's aircraft has a current ASM course not marked 0x40.
  bool (*pfnAsmCourse)() = nullptr;
  // The online rule (1 capital battle, 2 battle royale, 4 domination), the player's team index
  // and whether he is a session member of kind 4; the player's battle-royal rank.
  int32_t (*pfnRule)() = nullptr;
  int32_t (*pfnPlayerTeam)() = nullptr;
  bool (*pfnMemberKind4)() = nullptr;
  int32_t (*pfnBattleRoyalRank)() = nullptr;
};

// What a kill event tells about its victim and the player's state.
struct SOrv7KillFacts {
  bool bAttackerIsPlayer = false;
  bool bVictimDestroyed = false;
  bool bOtherTeam = false;
  bool bGround = false;
  bool bLeadTarget = false;
  bool bMissionTarget = false;
  // 1 guns only, 2 missiles only and killed by kind 6, 3 special weapons only, 0 mixed.
  int32_t nWeaponHistory = 0;
  bool bHeliZ = false;
  bool bInDfm = false;
  bool bDfmByAttackCounter = false;
  bool bInAsm = false;
  // The killing weapon's template category and shot mode.
  int32_t nWeaponCategory = 0;
  int32_t nShotMode = 0;
  bool bVictimIsPlayer = false;
};

class COrv7GameStats {
public:
  static void SetWorld(const SOrv7StatsWorld& world);
  static const SOrv7StatsWorld& GetWorld();
  virtual ~COrv7GameStats() = default;
  void Reset();
  void RecordSortie();
  void ClearSortie();
  void Restart(bool bFromCheckpoint);
  void SnapshotAircraftCounters();
  void Update(float fDt);
  void CountKill(const SOrv7KillFacts& facts);
  // The object is the player's own aircraft, or another player the player's DFM pursued.
  void CountLoss(bool bPlayerAircraft, bool bOtherPlayer, uint32_t uFlags, bool bDfmTarget);
  // The owner's slot (-1 none), whether it is the player, the fired weapon's id and which of
  // the player aircraft's slots it matches (1 gun, 2 missile, 3 special, 0 none).
  void CountWeaponUse(int32_t nOwnerSlot, bool bOwnerIsPlayer, int32_t nWeaponId, int32_t nSlotMatch);
  void CountIntercept(bool bOwnerIsPlayer, bool bIntercepted);
  void CountAsmTry();
  void CountMissionPlayed();
  void CountBattleEnd(int32_t nOutcome);
  // The four MVP experience values of the player's slot in the host's result.
  void CountMvpTitles(const int32_t* anMvp);
  void ClearSlot(int32_t nSlot);
  int32_t GetSlotCounter(int32_t nSlot) const { return nSlot >= 0 && nSlot < 16 ? m_anSlotCounter[nSlot] : 0; }
  float GetPlaySecondAccumulator() const { return m_fPlaySeconds; }
  bool IsSortieRecorded() const { return m_bSortieRecorded != 0; }

private:
  int32_t m_bSortieRecorded = 0;
  int32_t m_bAircraftSwitched = 0;
  int32_t m_nSortieAircraft = 0;
  float m_fPlaySeconds = 0.0f;
  int32_t m_bSpecialConditionCounted = 0;
  int32_t m_anSlotCounter[16] = {};
  int32_t m_bBattleEndCounted = 0;
};
