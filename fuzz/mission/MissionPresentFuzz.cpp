// The damage parameter item at any size, then skip-vote records (sender, index) from peers fed
// to a DD control on the host and on a client. The item is copied to a buffer of its own size,
// so a read past it is caught; a load of a short item leaves the table; the votes stay within
// the three players' bits, and a host takes each peer's vote only for itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "game/mission/DamageParamTable.h"
#include "game/mission/DdControl.h"
#include "game/mission/PlayMode.h"

namespace {
void Check(bool b) {
  if (!b) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // First two bytes: the item's size (little-endian); then the item; the rest are votes.
  if (nSize < 2) return 0;
  const size_t nItem = std::min<size_t>(static_cast<size_t>(pData[0] | pData[1] << 8), nSize - 2);
  std::vector<uint8_t> item(pData + 2, pData + 2 + nItem);
  COrv7DamageParamTable::GetTable() = COrv7DamageParamTable::Table{};
  const bool bLoaded = COrv7DamageParamTable::Load(item.empty() ? nullptr : item.data(), item.size());
  Check(bLoaded == (nItem >= COrv7DamageParamTable::kItemSize));
  if (!bLoaded) Check(COrv7DamageParamTable::GetEntry(0).w[8] == 0);
  for (int32_t c = 0; c < 256; c += 17) {
    const SOrv7DamageParamEntry& e = COrv7DamageParamTable::GetEntry(static_cast<uint8_t>(c));
    (void)COrv7DamageParamTable::GetCodeValue(e, static_cast<uint16_t>(c * 3));
    (void)COrv7DamageParamTable::GetMaterialSubRecord(e, static_cast<uint16_t>(c + 230));
  }

  const uint8_t* pVotes = pData + 2 + nItem;
  const size_t nVotes = (nSize - 2 - nItem) / 2;
  for (int32_t nHost = 0; nHost < 2; ++nHost) {
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules,
                            nHost ? COrv7PlayMode::kHost : COrv7PlayMode::kClient);
    COrv7DdControl dd;
    for (size_t i = 0; i < nVotes; ++i) {
      const int32_t nSender = static_cast<int8_t>(pVotes[2 * i]);
      const int32_t nIndex = static_cast<int8_t>(pVotes[2 * i + 1]);
      const uint32_t uBefore = dd.GetSkipVotes();
      dd.SetSkipVote(nSender, nIndex);
      const uint32_t uAfter = dd.GetSkipVotes();
      Check((uAfter & ~7u) == 0);
      if (nHost && uAfter != uBefore) Check(nSender == nIndex && uAfter == (uBefore | 1u << nIndex));
      if (!nHost && uAfter != uBefore) Check(nSender == COrv7DdControl::kHostIndex && nIndex == 0);
    }
  }
  COrv7PlayMode::SetWords(0, 0);
  return 0;
}
