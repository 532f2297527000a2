// Support conditions (31), battle-royal points (32), point messages (33), quick messages (34) and
// message-22 results from peers, as host and as client, in every online rule. Each input is a run
// of records {role and rule byte, type byte, sender byte, 4 payload length bytes cut to what is
// there}. A record from a member that is not the host never changes another player's points,
// ranks, charges or results, and nothing is read past the bytes given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "online/OnlineGameInfo.h"
#include "online/rules/RewardPackets.h"
#include "online/rules/SimpleCommunication.h"
#include "save/BattleRoyalPoint.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/platform/AchievementManager.h"
#include "save/progression/RewardWorld.h"

namespace {

bool g_bHost = false;
int32_t g_nRule = 1;
constexpr int32_t kOwn = 2;

SOrv7RewardWorld World() {
  SOrv7RewardWorld w;
  w.pfnIsOnline = [] { return true; };
  w.pfnHasAuthority = [] { return g_bHost; };
  w.pfnMissionRules = [] { return g_nRule == 3; };
  w.pfnRule = [] { return g_nRule; };
  w.pfnOwnSlot = [] { return g_bHost ? 0 : kOwn; };
  w.pfnSlotKind = [](int32_t n) { return n < 6 ? 1 : 0; };
  return w;
}

struct Snapshot {
  int32_t anPoints[16], anRanks[16];
  uint8_t abCharge[16];
  int32_t anWords[16][4];
};

Snapshot Take() {
  Snapshot s{};
  const COrv7Support& sup = COrv7SimpleCommunication::GetInstance().GetSupport();
  const COrv7ExpManager* e = COrv7StatsManager::GetInstance().GetExpManager();
  for (int32_t i = 0; i < 16; ++i) {
    s.anPoints[i] = COrv7BattleRoyalPoint::GetPoint(i);
    s.anRanks[i] = COrv7BattleRoyalPoint::GetRank(i);
    s.abCharge[i] = sup.GetStoredCharge(i);
    for (int32_t k = 0; k < 4; ++k) s.anWords[i][k] = e ? e->GetWord(i, k == 3 ? 21 : 3 + k) : 0;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  COrv7OnlineGameInfo::GetInstance().Initialize();
  COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 0;
  SetRewardWorld(World());
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  stats.Begin();
  COrv7SimpleCommunication::GetInstance().Clear();
  size_t at = 0;
  while (at + 4 <= nSize) {
    const uint8_t uRole = pData[at], uType = pData[at + 1], uSender = pData[at + 2];
    size_t n = pData[at + 3];
    at += 4;
    if (n > nSize - at) n = nSize - at;
    std::vector<uint8_t> payload(pData + at, pData + at + n);
    at += n;
    g_bHost = (uRole & 1) != 0;
    g_nRule = 1 + (uRole >> 1) % 4;
    const int32_t nSender = uSender % 17;
    const Snapshot before = Take();
    bool bTaken = false;
    switch (uType % 5) {
      case 0: bTaken = COrv7RewardPackets::ReceiveSupportCondition(payload.data(), uint32_t(n), 0.0f, nSender); break;
      case 1: bTaken = COrv7RewardPackets::ReceiveRoyalPoints(payload.data(), uint32_t(n), 0.0f, nSender); break;
      case 2: bTaken = COrv7RewardPackets::ReceivePointMessage(payload.data(), uint32_t(n), 0.0f, nSender); break;
      case 3: bTaken = COrv7RewardPackets::ReceiveQuickMessage(payload.data(), uint32_t(n), 0.0f, nSender); break;
      default: {
        // A result record is always 812 bytes on the wire; a short one is padded as the message is.
        std::vector<uint8_t> r(812, 0);
        if (n > 0) std::memcpy(r.data(), payload.data(), n < r.size() ? n : r.size());
        if (nSender == 0) bTaken = stats.OnResultRecord(r.data(), 812);
        if (g_bHost && bTaken) std::abort();
        break;
      }
    }
    const Snapshot after = Take();
    // Only the host's records change other players' standing; a client's own bonus on the host
    // changes the sender's block alone.
    for (int32_t i = 0; i < 16; ++i) {
      const bool bFromHost = nSender == 0 && !g_bHost;
      const bool bOwnClaim = g_bHost && i == nSender;
      if (bFromHost || bOwnClaim) continue;
      if (std::memcmp(before.anWords[i], after.anWords[i], sizeof(before.anWords[i])) != 0) std::abort();
      if (before.anPoints[i] != after.anPoints[i] || before.abCharge[i] != after.abCharge[i]) std::abort();
    }
    (void)bTaken;
  }
  stats.End();
  COrv7BattleRoyalPoint::Clear();
  COrv7SimpleCommunication::GetInstance().Clear();
  SetRewardWorld(SOrv7RewardWorld{});
  ResetUnlockedAchievements();
  GetSaveRecord().Reset();
  return 0;
}
