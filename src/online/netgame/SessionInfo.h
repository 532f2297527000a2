// The 19-byte session information record that searching players see (the room's settings, the
// running battle's minutes left, the link quality and the host's state), and the lobby search
// block it is read into on the searching side.
#pragma once
#include <cstdint>

struct SOrv7RoomSettings;

constexpr int32_t kSessionInfoSize = 19;

// The session property names, "NONE" to "GAME_DIFFICULTY"; also the lobby data keys.
constexpr int32_t kSessionPropertyCount = 33;
extern const char* const SessionPropertyNames[kSessionPropertyCount];

// What the record carries beside the settings.
struct SOrv7SessionInfoExtra {
  int32_t nMinutesLeft = -1;  // -1 while no battle runs
  uint16_t nLinkQuality = 0;
  uint16_t nProfileByte = 0;  // 0 unless the local user is a member of the room
  uint8_t nMemberByte = 0;    // 0 unless a member
};

// The lobby search block (kind 1, 60 bytes) as the record fills it.
#pragma pack(push, 4)
struct SOrv7SessionSearchBlock {
  uint32_t nSize;
  int32_t nRule;        // 4: the game mode, 1 to 4 (0 for any other value)
  int32_t nMission;     // 8: the stage
  int32_t nTimeLimit;   // 12
  int32_t nMinutesLeft; // 16: the status word (the search's key), -1 while no battle runs
  int32_t nSkills;      // 20: 1 in use, 2 not used
  int32_t nRoyaleRule;  // 24: 1 or 2 in mode 2, else 0
  uint32_t nLink;       // 28: the link figure
  int32_t nRoyaleTarget;  // 32
  int32_t nSetting60;   // 36
  int32_t nCatalog;     // 40
  int32_t nContentMap;  // 44: 1 on, 2 off
  int32_t nProfileByte; // 48
  int32_t nMemberByte;  // 52
  int32_t nReserved;    // 56
};
#pragma pack(pop)
static_assert(sizeof(SOrv7SessionSearchBlock) == 60, "the lobby search block is 60 bytes");

// Writes the record and answers 19.
int32_t PackRoomParameters(uint8_t* pOut, const SOrv7RoomSettings& settings, const SOrv7SessionInfoExtra& extra);
// Fills the search block from a record of exactly 19 bytes; false (block unchanged) for any other
// length, a null record or a block shorter than 60 bytes.
bool UnpackRoomParameters(uint8_t* pBlock, uint32_t nBlockSize, const uint8_t* pRecord, uint32_t nLength);
