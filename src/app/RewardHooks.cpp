/*
 * Connects the reward, rules, skill and quick communication systems to the running mission through
 * tables of small functions. Each Make function builds one table, and InstallRewardHooks hands
 * them all over together or replaces them with default-built ones. The entries read session
 * records, slot objects and room settings at the moment they are called, so they follow a session
 * that changes after installation. A slot's player record and its aircraft object are separate
 * sources, and either may be absent, so the entries test each before use and fall back to a
 * neutral value.
 */
#include "app/RewardHooks.h"

#include <cstring>

#include "app/QuickCommHooks.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/ReplayManager.h"
#include "game/flight/ObjDfm.h"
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
#include "save/progression/SkillManager.h"
#include "sound/SoundCue.h"

namespace {

COrv7OnlineGameInfo& Info() { return COrv7OnlineGameInfo::GetInstance(); }

// The reward tables are items 7 to 10 of the mission-time package of DPL list 13.
constexpr uint32_t kRewardDplList = 13;

// Returns a pointer into the loaded package, not a copy, so it is tied to that package. The size
// is written only when data is found; on null the caller's size is unchanged.
const void* MissionData(int32_t nEntry, uint32_t* puSize) {
  ORV::COrv7Resource* r = ORV::COrv7ResourceManager::FindMissionDplResource(kRewardDplList);
  // The kind is tested before the cast to a DPL resource below, and a negative entry is turned
  // away before it is converted to unsigned.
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
  // Mission rules override the session's own rule and report 3, whatever the online information
  // holds.
  w.pfnRule = [] { return COrv7PlayMode::IsMissionRules() ? 3 : Info().m_nRule; };
  w.pfnOwnSlot = [] { return Info().m_nOwnMember; };
  w.pfnSlotKind = [](int32_t n) {
    const SOrv7OnlinePlayerRecord* p = Info().GetPlayer(n);
    return p ? p->nKind : 0;
  };
  w.pfnSlotTeam = [](int32_t n) {
    const SOrv7OnlinePlayerRecord* p = Info().GetPlayer(n);
    // Reduces the team to 0 or 1: a record with team 2 and a slot without a record both give 0.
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
    // The caller's buffer must hold 84 bytes, since the copy takes the whole array; the check
    // stops the build if the settings change size.
    static_assert(sizeof(Info().m_anRoomSettings) == 84, "the rule record is the room's 84 bytes");
    std::memcpy(p84, Info().m_anRoomSettings, sizeof(Info().m_anRoomSettings));
  };
  // Returns 0 when the network, the room or the member is missing, so 0 cannot be taken as a
  // member's id.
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
  // Returns false without touching the output when the slot has no object; a missing online record
  // alone does not fail the call.
  w.pfnSlotObject = [](int32_t n, SOrv7RulesObject* pOut) {
    ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
    const ORV::COrv7ObjBase* p = pObjects ? pObjects->GetMemberSlotObj(n) : nullptr;
    if (!p) return false;
    const SOrv7OnlinePlayerRecord* r = Info().GetPlayer(n);
    pOut->bOnlineRecord = r != nullptr;
    pOut->bBot = p->IsBot();
    pOut->bLocalPlayer = p->IsPlayer();
    // Covers local and remote players alike, unlike bLocalPlayer above.
    pOut->bPlayer = p->IsPlayer() || p->IsOtherPlayer();
    pOut->bDown = p->m_life.IsDead();
    pOut->bActive = (p->m_uState & 3u) == 3u;
    // Exactly one team bit is set: 0x40000000 for team 1 and 0x20000000 for the rest, including a
    // slot without a record.
    pOut->uTeam = r && r->nTeam == 1 ? 0x40000000u : 0x20000000u;
    // The slot its pursuit (DFM) component chases: its target while the component is engaged.
    const ORV::COrv7Obj_Dfm* d = const_cast<ORV::COrv7ObjBase*>(p)->GetDfm();
    // The target counts only while the kChase flag is set; an aircraft that has a target but is
    // not chasing leaves the pursuit field at its default.
    const ORV::COrv7ObjBase* pTarget = d && (d->m_uFlags & ORV::COrv7Obj_Dfm::kChase) ? const_cast<ORV::COrv7ObjBase*>(p)->GetTarget() : nullptr;
    // Turns the target object back into its slot number. A target outside the 16 slots matches
    // none, and the default remains.
    for (int32_t i = 0; pTarget && i < 16; ++i)
      if (pObjects->GetMemberSlotObj(i) == pTarget) pOut->nPursuitTarget = i;
    return true;
  };
  w.pfnSendSupportCondition = &COrv7RewardPackets::SendSupportCondition;
  return w;
}

// The aircraft object of a session slot (-1: the local player's), null when it has none.
const ORV::COrv7ObjBase* SlotAircraft(int32_t nSlot) {
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  if (pObjects == nullptr) return nullptr;
  return nSlot < 0 ? pObjects->GetPlayerObj() : pObjects->GetMemberSlotObj(nSlot);
}

// The skills' category bit of an aircraft by its class code: 1 fighter, 3 multirole, 2
// attacker, 5 helicopter; another class has none.
uint32_t SkillCategoryBit(int32_t nAircraftClass) {
  switch (nAircraftClass) {
    case 1: return 1u;
    // Bits do not follow the order of the class codes: class 3 gives bit value 2, while class 2
    // gives 4.
    case 3: return 2u;
    case 2: return 4u;
    case 5: return 8u;
    default: return 0u;
  }
}

SOrv7SkillWorld MakeSkillWorld() {
  SOrv7SkillWorld w;
  w.pfnIsOnline = [] { return COrv7PlayMode::IsOnline(); };
  // The room block's setting at offset 44 (the copy begins at the block's offset 4): 1 in use.
  w.pfnSkillsEnabled = [] { return Info().m_anRoomSettings[(44 - 4) / 4] == 1; };
  // Success means that the aircraft exists; one of an unlisted class still returns true, with a
  // category bit of 0.
  w.pfnAircraft = [](int32_t nSlot, uint32_t* puCategoryBit) {
    const ORV::COrv7ObjBase* p = SlotAircraft(nSlot);
    if (p == nullptr) return false;
    *puCategoryBit = SkillCategoryBit(p->m_nAircraftClass);
    return true;
  };
  // Offline play has no member number to use, so the local player is slot 0.
  w.pfnLocalSlot = [] { return COrv7PlayMode::IsOnline() ? Info().m_nOwnMember : 0; };
  w.pfnIsBot = [](int32_t n) {
    const ORV::COrv7ObjBase* p = SlotAircraft(n);
    const SOrv7OnlinePlayerRecord* r = Info().GetPlayer(n);
    // Either source is enough: a record of kind 2 marks a bot even while the slot has no aircraft
    // object.
    return (p != nullptr && p->IsBot()) || (r != nullptr && r->nKind == 2);
  };
  w.pfnSlotLevel = [](int32_t n) {
    const SOrv7OnlinePlayerRecord* r = Info().GetPlayer(n);
    return r != nullptr ? r->nLevel : 1;
  };
  // Packs the valid partners to the front: entries -1 and 5 give 5 at index 0 and a count of 1.
  // The array needs room for kPartners numbers, and those past the count are not written.
  w.pfnPartners = [](int32_t n, int32_t* anPartners) {
    const COrv7FAS& fas = COrv7SimpleCommunication::GetInstance().GetFas();
    int32_t nCount = 0;
    for (int32_t i = 0; i < COrv7FAS::kPartners; ++i) {
      const int32_t nPartner = fas.GetPartner(n, i);
      if (nPartner >= 0) anPartners[nCount++] = nPartner;
    }
    return nCount;
  };
  w.pfnSlotKind = [](int32_t n) {
    const SOrv7OnlinePlayerRecord* r = Info().GetPlayer(n);
    return r != nullptr ? r->nKind : 0;
  };
  // The six skill bytes: the record's skills word, then its half-word (little-endian).
  w.pfnSlotSkills = [](int32_t n, uint8_t* abSkills) {
    const SOrv7OnlinePlayerRecord* r = Info().GetPlayer(n);
    if (r == nullptr) return false;
    const uint32_t uWord = static_cast<uint32_t>(r->nSkillsWord);
    const uint16_t uHalf = static_cast<uint16_t>(r->nSkillsHalf);
    // Takes the lowest byte first: a word of 0x04030201 gives 1, 2, 3, 4, and a half-word of
    // 0x0605 then gives 5, 6.
    for (int32_t i = 0; i < 4; ++i) abSkills[i] = static_cast<uint8_t>(uWord >> (8 * i));
    abSkills[4] = static_cast<uint8_t>(uHalf);
    abSkills[5] = static_cast<uint8_t>(uHalf >> 8);
    return true;
  };
  // The deck stored in the header of the replay the replay manager holds.
  w.pfnReplayDeck = [](int32_t* anSkills) {
    // Without a replay manager the deck is left unwritten; otherwise the caller's array receives
    // kDeck entries.
    const COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
    if (pReplay == nullptr) return false;
    for (uint32_t i = 0; i < COrv7SkillManager::kDeck; ++i) anSkills[i] = pReplay->GetData().GetSkillSlot(i);
    return true;
  };
  return w;
}

SOrv7CommCalls MakeCommCalls() {
  SOrv7CommCalls c;
  c.pfnPlaySound = [](int32_t nBank, int32_t nCue, int32_t nVolume) { COrv7SoundCue::PlayAt(nBank, nCue, nullptr, nVolume); };
  c.pfnSendRadio = &COrv7RewardPackets::SendQuickMessage;
  // Runs on the table begun above and adds the frame reader and the game actions to the two
  // senders.
  AddQuickCommCalls(&c);
  return c;
}

}  // namespace

// Call with true for a mission and false after it. Switching off replaces the four tables with
// default-built ones and clears the achievement notice sink, so these functions are no longer
// reached through them.
void InstallRewardHooks(bool bOn) {
  SetRewardWorld(bOn ? MakeRewardWorld() : SOrv7RewardWorld{});
  SetRulesWorld(bOn ? MakeRulesWorld() : SOrv7RulesWorld{});
  COrv7SimpleCommunication::SetCalls(bOn ? MakeCommCalls() : SOrv7CommCalls{});
  COrv7SkillManager::SetWorld(bOn ? MakeSkillWorld() : SOrv7SkillWorld{});
  COrv7GameAchievement::SetNoticeSink(bOn ? &COrv7RewardPackets::SendAchievementNotice : nullptr);
}
