// The online battle table (taken only at exactly 80 bytes) and the jump-in store (an entry goes
// to position header / 2 when that lies in the table).
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "game/unit/OnlineHelpers.h"
#include "online/OnlineBattleTable.h"
#include "online/RespawnControl.h"

using namespace ORV;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const auto items = fuzzinput::Split(pData, nSize, 2);
  const std::vector<uint8_t>& battle = items[0];
  if (SetOnlineBattleTable(battle.empty() ? nullptr : battle.data(), battle.size()))
    fuzzinput::TouchBytes(GetOnlineBattleTable(), kOnlineBattleTableBytes);
  fuzzinput::g_fSink = fuzzinput::g_fSink + COrv7RespawnControl::GetInstance().GetRespawnWait(0);

  SOrv7JumpInTable table;
  ClearJumpInTable(table);
  const std::vector<uint8_t>& store = items[1];
  for (size_t at = 0; at + sizeof(SOrv7JumpInEntry) <= store.size(); at += sizeof(SOrv7JumpInEntry)) {
    SOrv7JumpInEntry entry;
    std::memcpy(&entry, store.data() + at, sizeof entry);
    StoreJumpInEntry(table, entry);
  }
  for (int32_t n = -1; n <= 16; ++n)
    if (SOrv7OnlinePlayerRecord* p = GetJumpInPlayer(table, n)) fuzzinput::TouchBytes(p, sizeof *p);
  fuzzinput::g_uSink = fuzzinput::g_uSink + (IsJumpInTableFull(table) ? 1u : 0u);
  return 0;
}
