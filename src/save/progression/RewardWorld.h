// What the experience, battle-royal, MVP and achievement counting read of the running game and the
// session, above the save records. The game installs the readers at mission set-up; without them
// the play is offline, nothing is sent and no slot is in use but the own slot 0.
#pragma once
#include <cstdint>

struct SOrv7RewardWorld {
  // The play: online, authority (the host, or offline), mission rules (offline and co-op), the
  // online rule (1 capital battle, 2 battle royale, 3 co-op, 4 domination).
  bool (*pfnIsOnline)() = nullptr;
  bool (*pfnHasAuthority)() = nullptr;
  bool (*pfnMissionRules)() = nullptr;
  int32_t (*pfnRule)() = nullptr;
  // The local player's session slot (0 offline).
  int32_t (*pfnOwnSlot)() = nullptr;
  // A slot's player kind in the online game information: 0 empty, 1 human, 2 computer, 3 left.
  int32_t (*pfnSlotKind)(int32_t nSlot) = nullptr;
  // A slot's team index (0 first team, 1 second).
  int32_t (*pfnSlotTeam)(int32_t nSlot) = nullptr;
  // The aircraft category of a slot's aircraft (0 fighter, 1 multirole, 2 attacker, 3
  // helicopter, -1 none) and its balance class (1 to 3, 0 none).
  int32_t (*pfnSlotAircraftCategory)(int32_t nSlot) = nullptr;
  int32_t (*pfnSlotBalanceClass)(int32_t nSlot) = nullptr;
  // The room's scoring option (its setting at offset 52).
  int32_t (*pfnScoringOption)() = nullptr;
  // The mission clock in seconds; whether the mission's online state lets records go out.
  float (*pfnMissionClock)() = nullptr;
  bool (*pfnCanSend)() = nullptr;
  // A point message {slot, kind, amount} to the host (nDestination -1) or to a member's machine.
  bool (*pfnSendPointMessage)(const uint8_t* pRecord4, int32_t nDestination) = nullptr;
  // The host's result (812 bytes) to every member and to its own statistics manager.
  bool (*pfnSendResult)(const uint8_t* pRecord, uint32_t uSize) = nullptr;
  // The battle-royal points (48 bytes) to every member.
  bool (*pfnSendBattleRoyalPoints)(const uint8_t* pRecord, uint32_t uSize) = nullptr;
  // A HUD bonus pop-up: its message number and amount.
  void (*pfnHudBonus)(int32_t nMessage, int32_t nAmount) = nullptr;
  // Whether slot b is one of slot a's partners.
  bool (*pfnIsPartner)(int32_t nSlot, int32_t nOther) = nullptr;
  // The mission data entries of the mission's resource group: 7 object experience, 8 mission
  // experience, 9 experience parameters, 10 achievements; null when absent.
  const void* (*pfnMissionData)(int32_t nEntry, uint32_t* puSize) = nullptr;
  // The mission's current phase index, and the number of its phases (co-op clear).
  int32_t (*pfnPhaseIndex)() = nullptr;
  int32_t (*pfnPhaseCount)() = nullptr;
  // The network game's battle is closed (session state 8): nothing is committed.
  bool (*pfnBattleClosed)() = nullptr;
  // A mission flag's value by name (0 for an unknown flag).
  int32_t (*pfnMissionFlagValue)(const char* pszName) = nullptr;
  // The online snapshot's sources: the room's game rule record (84 bytes, its first word the
  // rule) and the 64-bit user id of the room's member i (0 for none).
  void (*pfnRuleRecord)(uint8_t* p84) = nullptr;
  uint64_t (*pfnMemberUserId)(int32_t i) = nullptr;
};

const SOrv7RewardWorld& GetRewardWorld();
void SetRewardWorld(const SOrv7RewardWorld& world);

// The play situations as the world reads them.
namespace OrvReward {
bool IsOnline();
bool HasAuthority();
bool IsMissionRules();
bool IsHost();
bool IsClient();
bool IsVersus();
bool IsCoop();
bool IsFreeMission();
bool IsCampaign();
int32_t Rule();
int32_t OwnSlot();
int32_t SlotKind(int32_t nSlot);
bool IsSlotInUse(int32_t nSlot);
// The current play record's mission id (0 none).
int32_t CurrentMissionId();
// A little-endian word of a table blob.
int32_t ReadI32(const uint8_t* p);
// Truncation toward zero that never overflows a 32-bit word (NaN gives 0).
int32_t Trunc(double d);
}  // namespace OrvReward
