// Online helpers of the unit module: the spawn-point team test and the jump-in table (eight
// entries of a header word and two player records; header 16 marks a free entry).
#pragma once
#include <cstdint>

#include "online/OnlineGameInfo.h"

struct SOrv7SpawnPoint;

namespace ORV {

class COrv7ObjBase;

struct SOrv7JumpInEntry {
  int32_t nHeader = 16;
  SOrv7OnlinePlayerRecord aPlayers[2];
};

struct SOrv7JumpInTable {
  static constexpr int32_t kEntries = 8;
  static constexpr int32_t kFree = 16;
  SOrv7JumpInEntry aEntries[kEntries];
};

// Every header 16, every record zeroed.
void ClearJumpInTable(SOrv7JumpInTable& table);
// Copies the entry to position header / 2 when that is 0 to 7; false (nothing stored) otherwise.
bool StoreJumpInEntry(SOrv7JumpInTable& table, const SOrv7JumpInEntry& entry);
// Full when no header is 16.
bool IsJumpInTableFull(const SOrv7JumpInTable& table);
// Player record n (entry n / 2, half n mod 2); null outside 0-15.
SOrv7OnlinePlayerRecord* GetJumpInPlayer(SOrv7JumpInTable& table, int32_t n);

// Any point in game type 2; otherwise the object's side (the local player's aircraft when null;
// false without one) equals the point's team.
bool IsPlayerTeamMember(const SOrv7SpawnPoint& point, const COrv7ObjBase* pObj);

}  // namespace ORV
