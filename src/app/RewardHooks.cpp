#include "app/RewardHooks.h"

#include <cstring>

#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/rules/RewardPackets.h"
#include "online/rules/RulesWorld.h"
#include "online/rules/SimpleCommunication.h"
#include "save/progression/GameAchievement.h"
#include "save/progression/RewardWorld.h"
#include "sound/SoundCue.h"

namespace {

COrv7OnlineGameInfo& Info() { return COrv7OnlineGameInfo::GetInstance(); }

// The reward tables are items 7 to 10 of the mission-time package of DPL list 13.
constexpr uint32_t kRewardDplList = 13;

const void* MissionData(int32_t nEntry, uint32_t* puSize) {
  ORV::COrv7Resource* r = ORV::COrv7ResourceManager::FindMissionDplResource(kRewardDplList);
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded() || nEntry < 0) return nullptr;
  const CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  if (!p || !p->IsBegun() || static_cast<uint32_t>(nEntry) >= p->GetItemCount()) return nullptr;
  const void* pData = p->GetItemData(static_cast<uint32_t>(nEntry));
  if (pData) *puSize = p->GetItemSize(static_cast<uint32_t>(nEntry));
  return pData;
}

SOrv7RewardWorld MakeRewardWorld() {
  SOrv7RewardWorld w;
  w.pfnIsOnline = [] { return COrv7PlayMode::IsOnline(); };
  w.pfnHasAuthority = [] { return COrv7PlayMode::HasAuthority(); };
  w.pfnMissionRules = [] { return COrv7PlayMode::IsMissionRules(); };
  w.pfnRule = [] { return COrv7PlayMode::IsMissionRules() ? 3 : Info().m_nRule; };
  w.pfnOwnSlot = [] { return Info().m_nOwnMember; };
  w.pfnSlotKind = [](int32_t n) {
    const SOrv7OnlinePlayerRecord* p = Info().GetPlayer(n);
    return p ? p->nKind : 0;
  };
  w.pfnSlotTeam = [](int32_t n) {
    const SOrv7OnlinePlayerRecord* p = Info().GetPlayer(n);
    return p && p->nTeam == 1 ? 1 : 0;
  };
  // The room block's setting at offset 52 (the copy begins at the block's offset 4).
  w.pfnScoringOption = [] { return Info().m_anRoomSettings[(52 - 4) / 4]; };
  w.pfnMissionClock = [] { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; };
  w.pfnSendPointMessage = &COrv7RewardPackets::SendPointMessage;
  w.pfnSendResult = &COrv7RewardPackets::SendResult;
  w.pfnSendBattleRoyalPoints = &COrv7RewardPackets::SendRoyalPoints;
  w.pfnMissionData = &MissionData;
  w.pfnBattleClosed = [] { return COrv7NetGame::GetState().nSessionState == 8; };
  w.pfnIsPartner = [](int32_t a, int32_t b) { return COrv7SimpleCommunication::GetInstance().GetFas().IsPartner(a, b); };
  w.pfnRuleRecord = [](uint8_t* p84) {
    static_assert(sizeof(Info().m_anRoomSettings) == 84, "the rule record is the room's 84 bytes");
    std::memcpy(p84, Info().m_anRoomSettings, sizeof(Info().m_anRoomSettings));
  };
  w.pfnMemberUserId = [](int32_t i) -> uint64_t {
    CKelvNetwork2* pNetwork = COrv7NetGame::GetNetwork();
    KELV::CKelvRoomParam* pRoom = pNetwork != nullptr ? pNetwork->GetRoom() : nullptr;
    const KELV::CKelvRoomMember* p = pRoom != nullptr && pRoom->Exists() ? pRoom->GetMember(i) : nullptr;
    return p != nullptr ? p->GetUserId() : 0;
  };
  return w;
}

SOrv7RulesWorld MakeRulesWorld() {
  SOrv7RulesWorld w;
  w.pfnSlotObject = [](int32_t n, SOrv7RulesObject* pOut) {
    ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
    const ORV::COrv7ObjBase* p = pObjects ? pObjects->GetMemberSlotObj(n) : nullptr;
    if (!p) return false;
    const SOrv7OnlinePlayerRecord* r = Info().GetPlayer(n);
    pOut->bOnlineRecord = r != nullptr;
    pOut->bBot = p->IsBot();
    pOut->bLocalPlayer = p->IsPlayer();
    pOut->bPlayer = p->IsPlayer() || p->IsOtherPlayer();
    pOut->bDown = p->HasState(0x80007fu);
    pOut->bActive = (p->m_uState & 3u) == 3u;
    pOut->uTeam = r && r->nTeam == 1 ? 0x40000000u : 0x20000000u;
    return true;
  };
  w.pfnSendSupportCondition = &COrv7RewardPackets::SendSupportCondition;
  return w;
}

SOrv7CommCalls MakeCommCalls() {
  SOrv7CommCalls c;
  c.pfnPlaySound = [](int32_t nBank, int32_t nCue, int32_t nVolume) { COrv7SoundCue::PlayAt(nBank, nCue, nullptr, nVolume); };
  c.pfnSendRadio = &COrv7RewardPackets::SendQuickMessage;
  return c;
}

}  // namespace

void InstallRewardHooks(bool bOn) {
  SetRewardWorld(bOn ? MakeRewardWorld() : SOrv7RewardWorld{});
  SetRulesWorld(bOn ? MakeRulesWorld() : SOrv7RulesWorld{});
  COrv7SimpleCommunication::SetCalls(bOn ? MakeCommCalls() : SOrv7CommCalls{});
  COrv7GameAchievement::SetNoticeSink(bOn ? &COrv7RewardPackets::SendAchievementNotice : nullptr);
}
