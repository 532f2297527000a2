// The room's settings (the 84 bytes after the room block's size word) and the 14-byte lobby
// record that searching players see.
#pragma once
#include <cstdint>

namespace KELV {
class CKelvRoomParam;
}

// By their offset in the room block (4 to 84).
struct SOrv7RoomSettings {
  int32_t nRule;             // 4: 1 capital battle, 2 battle royale, 3 co-operative, 4 domination
  int32_t nSetting8;         // 8
  int32_t nMission;          // 12: number within the rule's mission group
  int32_t nSetting16;        // 16
  int32_t nTimeLimit;        // 20
  int32_t nSetting24;        // 24
  int32_t nSetting28;        // 28 (2 bits)
  int32_t nBots;             // 32: bots fill empty places
  int32_t nSetting36;        // 36
  int32_t nTeamRoom;         // 40
  int32_t nSkills;           // 44: 1 in use, 2 not used
  int32_t nJoinAllowed;      // 48
  int32_t nRoyaleRule;       // 52: 1 or 2
  int32_t nRoyaleTarget;     // 56 (16 bits)
  int32_t nSetting60;        // 60 (8 bits)
  int32_t nCatalog;          // 64 (6 bits)
  int32_t nContentMap;       // 68 (2 bits)
  int32_t anClassLimit[4];   // 72..84: classes A to D, 0 to 2 allowed, 3 forbidden
};
static_assert(sizeof(SOrv7RoomSettings) == 84, "the room settings are 84 bytes");

constexpr int32_t kLobbyRecordSize = 14;

// Writes the 14 bytes from the settings and, when it is active, the room (member limit, closed
// flag); answers 14.
int32_t PackLobbyRecord(uint8_t* pOut, const SOrv7RoomSettings& settings, const KELV::CKelvRoomParam* pRoom);
// Reads the settings from the 14 bytes and, when the room is active, its member limit and closed
// flag.
void UnpackLobbyRecord(SOrv7RoomSettings& settings, const uint8_t* pRecord, KELV::CKelvRoomParam* pRoom);
