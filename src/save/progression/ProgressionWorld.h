// What the progression records read of the game's tables above the save library: the mission
// table and the aircraft table. The game installs the readers at start-up; without them there
// are no missions and no aircraft, so the rules that walk them find nothing.
#pragma once
#include <cstdint>

struct SOrv7ProgressionWorld {
  // The mission table: the number of mission ids from the first, the i-th id (0 for a gap).
  int32_t (*pfnMissionCount)() = nullptr;
  int32_t (*pfnMissionIdAt)(int32_t i) = nullptr;
  // A mission's category (1 campaign), its flag bit (0..31) and the id of the mission that
  // it links to (its next mission); -1 / false for an unknown mission.
  int32_t (*pfnMissionCategory)(int32_t nMissionId) = nullptr;
  bool (*pfnMissionFlag)(int32_t nMissionId, int32_t nBit) = nullptr;
  int32_t (*pfnMissionNext)(int32_t nMissionId) = nullptr;
  // A mission's play type, 0 when unknown.
  int32_t (*pfnMissionPlayType)(int32_t nMissionId) = nullptr;
  // The word at +0x2C of the mission's record.
  uint32_t (*pfnMissionKey)(int32_t nMissionId) = nullptr;
  // The mission of a group at a number (0..19), -1 when none.
  int32_t (*pfnMissionInGroup)(int32_t nGroup, int32_t nNumber) = nullptr;
  // The mission group of a mission from the mission experience table, 0 when none.
  int32_t (*pfnMissionExpGroup)(int32_t nMissionId) = nullptr;
  // The aircraft table: the first variant-1 aircraft id of an unlock order (1..499), -1 when
  // none; an aircraft id's flag at +0xB8 and its variant number.
  int32_t (*pfnAircraftByUnlockOrder)(int32_t nOrder) = nullptr;
  bool (*pfnAircraftFlagB8)(int32_t nAircraftId) = nullptr;
  int32_t (*pfnAircraftVariant)(int32_t nAircraftId) = nullptr;
  // The vehicle category of an aircraft id (5 helicopter), 0 when unknown.
  int32_t (*pfnAircraftCategory)(int32_t nAircraftId) = nullptr;
  // The variant-1 aircraft id of a base number, -1 when none; whether it is listed in the
  // downloadable content.
  int32_t (*pfnAircraftOfBase)(int32_t nBase) = nullptr;
  bool (*pfnAircraftIsContent)(int32_t nAircraftId) = nullptr;
};

// The installed readers (never null; empty until installed).
const SOrv7ProgressionWorld& GetProgressionWorld();
void SetProgressionWorld(const SOrv7ProgressionWorld& world);
