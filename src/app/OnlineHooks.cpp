#include "app/EngineHooks.h"
#include "app/OnlineLobbyData.h"
#include "app/info/InfoTables.h"
#include "game/ai/BotAI.h"
#include "game/object/info/AircraftInformation.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/RoomSettings.h"
#include "net/KelvProfileManager.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "ui/MessageWindow.h"
#include "ui/online/OnlineLists.h"
#include "app/GameStartup.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudParameter.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/unit/OnlineHelpers.h"
#include "net/KelvSteamNetwork0.h"
#include "ui/online/UICtrlOnline.h"

#include <cstdio>

namespace {
void ShowMessage(int32_t nId, bool bHigh) { COrv7MessageWindow::GetInstance().ShowPriority(nId, bHigh); }
bool HoldsMessage(int32_t nId) { return COrv7MessageWindow::GetInstance().GetMessageId() == nId; }
bool MessageClosed(int32_t nId) {
  COrv7MessageWindow& w = COrv7MessageWindow::GetInstance();
  return w.GetMessageId() == nId && w.GetResult(nId) > 0;
}
// The local profile's record (the networking library's record of user 0), null before the
// profile manager starts.
const KELV::SKelvProfile* LocalProfileRecord() {
  const COrv7Profile* p = GetProfileManager().GetProfile(0);
  return p != nullptr ? p->m_pRecord : nullptr;
}
int32_t ProfileStatus() {
  const KELV::SKelvProfile* p = LocalProfileRecord();
  return p != nullptr ? p->nState : 0;
}
uint32_t ProfileFlags() {
  const KELV::SKelvProfile* p = LocalProfileRecord();
  return p != nullptr ? static_cast<uint32_t>(p->nMask) : 0u;
}
// The local player as a room member: the six skills of the save data's selected skill deck (0xFF
// where a slot is empty or holds no byte-sized skill), the pilot level of its statistics (0 to
// 255) and its flags (bit 0: the campaign was cleared).
void LocalPlayer(uint8_t* abySkill6, uint8_t* pnLevel, uint8_t* pnFlags) {
  const COrv7SaveProperty& save = GetSaveRecord();
  const COrv7SavePropertyOnline& online = save.GetOnline();
  const int32_t nDeck = online.GetSelectedSkillDeck();
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t nSkill = online.GetDeckSkill(nDeck, i);
    abySkill6[i] = nSkill >= 0 && nSkill < 0xFF ? static_cast<uint8_t>(nSkill) : 0xFF;
  }
  const int32_t nLevel = save.GetStats().GetLevel();
  *pnLevel = static_cast<uint8_t>(nLevel < 0 ? 0 : nLevel > 255 ? 255 : nLevel);
  *pnFlags = save.GetCampaign().m_nClearCount > 0 ? 1 : 0;
}
// What the bot aircraft choice needs of the bot's room: its mission's play type, the room's class
// limits and the categories (aircraft parameter 0) of the aircraft the bot's teammates fly (every
// other player of its team in use). The mission records keep no category slot counts: all four 0.
bool BotAircraftFacts(int32_t nBotSlot, const void* pRoomSettings, SOrv7BotAircraftFacts* pFacts) {
  const auto* pRoom = static_cast<const SOrv7RoomSettings*>(pRoomSettings);
  if (pRoom == nullptr || pFacts == nullptr) return false;
  const ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();
  const int32_t nMission = missions.FindMissionInGroup(pRoom->nRule, pRoom->nMission);
  pFacts->nPlayType = nMission != 0 ? missions.GetPlayType(nMission) : 0;
  for (int32_t c = 0; c < 4; ++c) pFacts->anClassLimit[c] = pRoom->anClassLimit[c];
  COrv7OnlineGameInfo& game = COrv7OnlineGameInfo::GetInstance();
  const SOrv7OnlinePlayerRecord* pBot = game.GetRecord(nBotSlot);
  const ORV::COrv7AircraftInformation* pAircraft = ORV::COrv7AircraftInformation::GetInstance();
  if (pBot == nullptr || pAircraft == nullptr) return true;
  pFacts->nTeammates = 0;
  for (int32_t n = 0; n < COrv7OnlineGameInfo::kPlayers; ++n) {
    const SOrv7OnlinePlayerRecord* p = game.GetRecord(n);
    if (n == nBotSlot || p == nullptr || (p->nKind != 1 && p->nKind != 2) || p->nTeam != pBot->nTeam) continue;
    const uint32_t uId = ORV::COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(p->nBaseNumber),
                                                                       static_cast<uint32_t>(p->nVariant));
    pFacts->anTeammateCategory[pFacts->nTeammates++] = pAircraft->Exists(uId) ? pAircraft->GetParam(uId, 0) : -1;
  }
  return true;
}
// The host's bot in a player slot: the property's choice for the room; when the aircraft table
// lacks it, the room mission's default aircraft, since an aircraft outside the table has no
// packages and no member could load the battle; 0 (aircraft 1) when the table lacks that too.
uint32_t BotAircraft(int32_t nPlayer) {
  const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
  const SOrv7RoomSettings* pRoom = GetRoomSettings();
  if (p == nullptr || pRoom == nullptr) return 0;
  const auto uId = static_cast<uint32_t>(COrv7Property::GetInstance().SelectBotAircraft(nPlayer, pRoom));
  if (p->Exists(uId)) return uId;
  const auto uDefault = static_cast<uint32_t>(COrv7Property::GetOnlineDefaultAircraftId());
  return p->Exists(uDefault) ? uDefault : 0u;
}
// The bot AI starts the battle afresh before its computer players are placed.
void ResetBotAI() { COrv7BotAI::GetInstance().Reset(); }
// The room's mission: the rule is the mission group, the mission its number.
int32_t FindRoomMission(int32_t nRule, int32_t nMission) {
  return ORV::COrv7MissionInformation::GetInstance().FindMissionInGroup(nRule, nMission);
}
// The play type of the room's mission.
int32_t MissionPlayType(int32_t nRule, int32_t nMission) {
  const int32_t nId = FindRoomMission(nRule, nMission);
  return nId != 0 ? ORV::COrv7MissionInformation::GetInstance().GetPlayType(nId) : 0;
}
// An aircraft's first weapon and its six performance ratings (variant 1).
void AircraftDetails(int32_t nBase, int32_t* pnWeapon, int32_t* anTuning) {
  const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
  if (p == nullptr) return;
  const uint32_t uId = ORV::COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(nBase), 1);
  if (p->Find(uId) == nullptr) return;
  *pnWeapon = p->GetWeaponId(uId, 0);
  for (int32_t i = 0; i < 6; ++i) anTuning[i] = p->GetSpecRating(uId, i);
}
// The mission of the current room (0 outside a room or when the table lacks it).
int32_t CurrentRoomMission() {
  const SOrv7RoomSettings* p = GetRoomSettings();
  return p != nullptr ? FindRoomMission(p->nRule, p->nMission) : 0;
}
int32_t OnlineDefaultAircraftNumber() {
  const int32_t nMission = CurrentRoomMission();
  return nMission != 0 ? ORV::COrv7MissionInformation::GetInstance().GetDefaultAircraftNumber(nMission) : 0;
}
// An aircraft's weapon online: the one the room's mission lists for its base number, else the
// aircraft's first weapon (24, none, when the aircraft table lacks it).
int32_t OnlineArms(int32_t nAircraftId) {
  const auto uId = static_cast<uint32_t>(nAircraftId);
  const int32_t nBase = static_cast<int32_t>((uId >> 16) & 0xFFu);
  const ORV::COrv7MissionInformation& missions = ORV::COrv7MissionInformation::GetInstance();
  if (const int32_t nMission = CurrentRoomMission(); nMission != 0 && missions.FindAircraftEntry(nMission, nBase))
    return missions.GetAircraftEntryValue(nMission, nBase);
  const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
  return p != nullptr && p->Exists(uId) ? p->GetWeaponId(uId, 0) : 24;
}
// The aircraft a member takes into the room: the current set-up's if the aircraft table has it,
// else the table's first.
void SelectedAircraft(int32_t* pnBase, int32_t* pnVariant) {
  const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
  if (p == nullptr) return;
  auto uId = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  if (!p->Exists(uId)) {
    const ORV::SAircraftInfoRecord* pFirst = p->GetCount() > 0 ? p->GetRecordAt(0) : nullptr;
    if (pFirst == nullptr) return;
    uId = static_cast<uint32_t>(pFirst->nAircraftId);
  }
  *pnBase = static_cast<int32_t>(ORV::COrv7AircraftInformation::GetBaseNumber(uId));
  *pnVariant = static_cast<int32_t>(ORV::COrv7AircraftInformation::GetVariant(uId));
}
// The play mode's online inputs: a session while a room is active, its rule, the host flag and the
// own member's game state.
bool PlayModeOnline(COrv7PlayMode::OnlineInputs* pOut) {
  if (!COrv7NetGame::IsRoomActive()) return false;
  const SOrv7RoomSettings* p = GetRoomSettings();
  pOut->nSessionState = 2;
  pOut->nGameRule = p != nullptr ? p->nRule : 0;
  pOut->bHost = COrv7NetGame::GetState().bHost != 0;
  pOut->nLocalMemberState = COrv7NetGame::GetMemberGameState(COrv7NetGame::GetOwnPlayerNo());
  return true;
}
// The room's settings as the lobby's data.
bool WriteLobbyData(uint64_t nLobbyId, const SOrv7RoomSettings& s, int32_t nMatchingVersion) {
  SOrv7RoomLobbyValues v;
  v.nCompatibility = nMatchingVersion;
  v.nEnableJoin = s.nJoinAllowed;
  v.nMissionId = s.nRule;
  v.nStageId = s.nMission;
  v.nEnableSkill = s.nSkills;
  v.nDlcCatalogNo = s.nCatalog;
  v.nDlcMap = s.nContentMap;
  v.nTimeLimit = s.nTimeLimit;
  v.nDeathmatchRule = s.nRoyaleRule;
  v.nDeathmatchPoint = s.nRoyaleTarget;
  return PublishRoomLobbyData(nLobbyId, v);
}
bool IsTeamRespawnPoint(const SOrv7SpawnPoint& point) { return ORV::IsPlayerTeamMember(point, nullptr); }
void SetHudRespawn(int32_t nValue) {
  if (COrv7HudParameter* p = ORV::HudFlight::Parameter()) p->m_nOnlineObjectId = nValue;
}
void SetLobbyHudFlag(uint32_t uBits) {
  if (COrv7HudParameter* p = ORV::HudFlight::Parameter()) p->SetFlag(uBits);
}

// The session's notices as event lines: a member entered (kind 1), the session ended (2), a
// member left (3), a member's game state (5). A running mission hears of a member that entered
// (its HUD notice) and of one that left (its record emptied, its aircraft taken out).
void MissionNotice(int32_t nKind, int32_t nMember) {
  char sz[32];
  if (nKind == 1) std::snprintf(sz, sizeof sz, "member %d entered", nMember);
  else if (nKind == 5) std::snprintf(sz, sizeof sz, "member %d state %d", nMember, COrv7NetGame::GetMemberGameState(nMember));
  else if (nKind == 2) std::snprintf(sz, sizeof sz, "session ended");
  else if (nKind == 3) std::snprintf(sz, sizeof sz, "member %d left", nMember);
  else return;
  lobbyevents::Line(sz);
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  if (pHub == nullptr) return;
  if (nKind == 1) pHub->m_online.OnMemberNotice(nMember);
  else if (nKind == 3) pHub->m_online.RemoveMember(nMember);
}

void BuildLobbyCriteria(const int32_t (&c)[14], int32_t nCompatibility, void* pCriteria) {
  BuildSearchCriteria(c, nCompatibility, static_cast<KELV::CKelvSearchCriteria*>(pCriteria));
}
}  // namespace

void InstallOnlineHooks() {
  SOrv7LobbyHooks lobby;
  lobby.pfnGamerIcons = GetGamerIconManager;
  lobby.pfnBuildCriteria = BuildLobbyCriteria;
  lobby.pfnIsPlayerTeamPoint = IsTeamRespawnPoint;
  lobby.pfnSetHudRespawn = SetHudRespawn;
  lobby.pfnSetHudFlag = SetLobbyHudFlag;
  SetLobbyHooks(lobby);
  SNetGameCalls calls;
  calls.pfnShowMessage = ShowMessage;
  calls.pfnHoldsMessage = HoldsMessage;
  calls.pfnMessageClosed = MessageClosed;
  calls.pfnFindMission = FindRoomMission;
  calls.pfnMissionPlayType = MissionPlayType;
  calls.pfnAircraftDetails = AircraftDetails;
  calls.pfnSelectedAircraft = SelectedAircraft;
  calls.pfnWriteLobbyData = WriteLobbyData;
  calls.pfnMissionNotice = MissionNotice;
  calls.pfnProfileStatus = ProfileStatus;
  calls.pfnLocalPlayer = LocalPlayer;
  calls.pfnProfileFlags = ProfileFlags;
  calls.pfnResetBotAI = ResetBotAI;
  SetNetGameCalls(calls);
  COrv7Property::SetBotAircraftFactsRoutine(BotAircraftFacts);
  COrv7Property::SetOnlineAircraftRoutines(OnlineDefaultAircraftNumber, OnlineArms);
  COrv7NetGame::SetBotAircraftChoice(BotAircraft);
  COrv7PlayMode::SetOnlineSource(PlayModeOnline);
}
