/*
 * Files jump-in entries by their header, finds player records by number, and tests an object's
 * side against a spawn point's team.
 */
#include "game/unit/OnlineHelpers.h"

#include "game/mission/FlightMissionControl.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

void ClearJumpInTable(SOrv7JumpInTable& table) {
  for (SOrv7JumpInEntry& e : table.aEntries) e = SOrv7JumpInEntry();
}

bool StoreJumpInEntry(SOrv7JumpInTable& table, const SOrv7JumpInEntry& entry) {
  // Tested before the division, because -1 / 2 is 0 and would land in the first entry.
  if (entry.nHeader < 0) return false;
  // Headers 6 and 7 both go to entry 3, the later one replacing the earlier; 16 gives 8 and is
  // refused.
  const int32_t nAt = entry.nHeader / 2;
  if (nAt >= SOrv7JumpInTable::kEntries) return false;
  table.aEntries[nAt] = entry;
  return true;
}

bool IsJumpInTableFull(const SOrv7JumpInTable& table) {
  for (const SOrv7JumpInEntry& e : table.aEntries)
    if (e.nHeader == SOrv7JumpInTable::kFree) return false;
  return true;
}

SOrv7OnlinePlayerRecord* GetJumpInPlayer(SOrv7JumpInTable& table, int32_t n) {
  if (n < 0 || n >= 2 * SOrv7JumpInTable::kEntries) return nullptr;
  // Number 5 is the second record of entry 2.
  return &table.aEntries[n / 2].aPlayers[n % 2];
}

bool IsPlayerTeamMember(const SOrv7SpawnPoint& point, const COrv7ObjBase* pObj) {
  if (COrv7OnlineSessionSettings::GetInstance().m_nGameType == 2) return true;
  if (!pObj) {
    const COrv7ObjManager* pManager = CurrentObjManager();
    pObj = pManager ? pManager->GetPlayerObj() : nullptr;
  }
  return pObj && pObj->m_nSide == point.nTeam;
}

}  // namespace ORV
