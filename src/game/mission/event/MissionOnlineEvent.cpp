/*
 * Runs the online side of a mission: members who join, leave, respawn or change aircraft, the base
 * and domination records, scores, radio lines and the end of the battle. Local code calls the
 * handlers directly, while OnRemotePacket checks what another member sent and then calls the same
 * handlers. Tests of authority, sender or kind, or a separate send method, keep a received record
 * from being sent on again. Effects are applied through Request and the services, which also hold
 * the member states. The only variable kept here is the seed for the respawn view.
 */
#include <cmath>

#include "game/mission/DominationControl.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/RadioManager.h"
#include "game/mission/event/EventPartHelpers.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventParts.h"
#include "save/BattleRoyalPoint.h"

using namespace orv_event;
using ORV::COrv7ObjBase;
using S = COrv7MissionEventServices;
using Online = COrv7MissionOnlineEvent;

namespace {

bool IsMember(int32_t n) { return n >= 0 && n < Online::kMembers; }

// Null both when there is no mission manager and when the mission has no control; callers test the
// result before use.
COrv7MissionControl* Control() {
  return g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl() : nullptr;
}

int32_t OwnMember() { return Services().GetOwnPlayerNo(); }

// Mission packet type 22: the kind and up to three words.
void SendEventTo(uint8_t uDestination, int32_t nKind, int32_t nA = 0, int32_t nB = 0, int32_t nC = 0) {
  // The record is 16 bytes whatever the kind, and unused words go as 0. The first word after the
  // kind lies at offset 4, where OnRemotePacket reads the battle result.
  uint8_t ab[16] = {};
  PutI32(ab, nKind);
  PutI32(ab + 4, nA);
  PutI32(ab + 8, nB);
  PutI32(ab + 12, nC);
  Send(Online::kPacketEvent, ab, sizeof(ab), uDestination);
}

void SendEvent(int32_t nKind, int32_t nA = 0, int32_t nB = 0, int32_t nC = 0) {
  SendEventTo(kToAll, nKind, nA, nB, nC);
}

// kNoTeam isn't a team word here; the domination capture, which allows it, tests for it
// separately.
bool IsTeamWord(uint32_t u) { return u == Online::kTeamA || u == Online::kTeamB; }

// A member's team word by its side: side 0 team A, the other side team B.
uint32_t MemberTeam(int32_t nMember) {
  SMissionMember m;
  // Without a member record the answer is kNoTeam, so a domination request made in the name of
  // team A or B won't match that sender.
  if (!Services().GetMember(nMember, &m)) return Online::kNoTeam;
  return m.nSide == 0 ? Online::kTeamA : Online::kTeamB;
}

// False when either snapshot is missing, so an unknown object is announced as one of the other
// team.
bool OnPlayerTeam(const COrv7ObjBase* pObj) {
  SMissionObjectInfo i, p;
  return Info(pObj, &i) && Info(Services().GetPlayerObject(), &p) && i.nTeam == p.nTeam;
}

// The point index, its key and the team word.
void PutDomination(uint8_t* ab, const Online::Domination& r) {
  // Writes 12 bytes, which the caller's buffer must hold. OnRemotePacket reads the three words
  // back from the same offsets.
  PutI32(ab, r.nPoint);
  PutI32(ab + 4, r.nValue);
  PutU32(ab + 8, r.uTeam);
}

// Advanced once per respawn outside mission rules. The start value is fixed, so each run of the
// program goes through the same series of view choices.
uint32_t g_uRespawnSeed = 0x2545F491u;

}  // namespace

// The range test comes first so that an invalid sender number can't equal an invalid host number.
bool COrv7MissionOnlineEvent::IsHostSender(int32_t nSender) const {
  return IsMember(nSender) && nSender == Services().GetHostMember();
}

// For its own member this machine only sets the filter. For another one it also builds the
// aircraft from the member record as kind 1, which is applied here and not sent.
void COrv7MissionOnlineEvent::OnMemberJoined(int32_t nMember) {
  if (!IsMember(nMember)) return;
  S& s = Services();
  Request(S::kCallMemberFilter, nullptr, nullptr, nMember);
  if (nMember == OwnMember()) return;
  BuildAircraftChange(nMember, 1);
  s.RecordStatistic(S::kStatMemberJoin);
  Request(S::kCallSkillEvaluate);
}

void COrv7MissionOnlineEvent::OnMemberNotice(int32_t nMember) {
  if (!IsMember(nMember)) return;
  S& s = Services();
  const int32_t nRoom = s.GetRoomState();
  // The notice is dropped, not delayed, when the HUD queue is full or the room is in a state other
  // than 2 or 3.
  if (s.GetHudNoticeCount() < kMaxHudNotices && (nRoom == 2 || nRoom == 3)) s.QueueHudNotice(10, nMember);
}

// First half of a departure: the place gets state 3 and its object is deactivated, but the place
// isn't freed. RemoveMember accepts state 3 and finishes the work later.
void COrv7MissionOnlineEvent::OnMemberLeaving(int32_t nMember) {
  if (!IsMember(nMember)) return;
  S& s = Services();
  s.SetMemberState(nMember, 3);
  COrv7ObjBase* pObj = s.GetMemberObject(nMember);
  Request(S::kCallMemberDeactivate, pObj, nullptr, nMember);
  Request(S::kCallUnitRemovalFlag, pObj, nullptr, 4);
}

// Second half of a departure: frees the place, clears what belongs to the member's object and,
// outside coop, may give the place to the computer.
void COrv7MissionOnlineEvent::RemoveMember(int32_t nMember) {
  if (!IsMember(nMember)) return;
  S& s = Services();
  // Nothing is removed unless a join is in progress or this machine's own game state is 6.
  // SyncMembers relies on this test and calls without checking it.
  if (!(COrv7PlayMode::GetOnlineWord() & COrv7PlayMode::kJoinInProgress) && s.GetMemberGameState(OwnMember()) != 6)
    return;
  SMissionMember m;
  // Only states 1 and 3 can be removed. The state changes right after this, so a second call for
  // the same place ends here.
  if (!s.GetMember(nMember, &m) || (m.nState != 1 && m.nState != 3)) return;
  s.SetMemberState(nMember, 0);
  COrv7ObjBase* pObj = s.GetMemberObject(nMember);
  SMissionObjectInfo i;
  // The object is cleaned up only if it has an online part; the place itself has been freed by now
  // in either case.
  if (Info(pObj, &i) && i.bHasOnlinePart) {
    Request(S::kCallOnlinePartReset, pObj);
    Request(S::kCallMemberDeactivate, pObj, nullptr, nMember);
    if (i.bOtherPlayer && COrv7PlayMode::IsOnlineCoop()) Request(S::kCallUnitDisappear, pObj);
    Request(S::kCallArmsObjectRemoved, pObj);
    Request(S::kCallObjectEffectsStop, pObj);
  }
  if (COrv7PlayMode::IsOnlineCoop()) {
    Request(S::kCallUnitsRecheck);
  } else if (s.AllowsCpuFill() && COrv7PlayMode::HasAuthority()) {
    // The machine with authority puts the computer in the freed place as state 2. The fill is
    // requested before BuildAircraftChange, which reads the member record as it then stands and,
    // with kind 2, lets the others know.
    s.SetMemberState(nMember, 2);
    Request(S::kCallCpuFill, nullptr, nullptr, nMember);
    BuildAircraftChange(nMember, 2);
  }
  Request(S::kCallMessagesClear, nullptr, nullptr, nMember);
  s.RecordMemberRemoved(nMember);
  Request(S::kCallSkillEvaluate);
}

// Compares each place's state with its member's game state and starts the fitting half of a
// departure. For instance, a place in state 3 whose game state is 4 goes through OnMemberLeaving,
// and at game state 2 through RemoveMember. States outside 0 to 3 are skipped.
void COrv7MissionOnlineEvent::SyncMembers() {
  S& s = Services();
  const bool bRules = COrv7PlayMode::IsMissionRules();
  for (int32_t n = 0; n < kMembers; ++n) {
    const int32_t nState = s.GetMemberState(n);
    if (nState < 0 || nState > 3) continue;
    const int32_t nGame = s.GetMemberGameState(n);
    if (nState == 0) {
      if (!bRules && nGame == 4) OnMemberLeaving(n);
    } else if (nState == 1) {
      // Called whatever the game state is; the tests inside RemoveMember decide whether anything
      // happens.
      RemoveMember(n);
    } else if (bRules) {
      if (COrv7PlayMode::IsOnline()) RemoveMember(n);
    } else if (nGame == 4) {
      OnMemberLeaving(n);
    } else if (nGame == 2) {
      // State 2 can get here as well, but RemoveMember refuses it, so a place held in state 2 is
      // left as it is.
      RemoveMember(n);
    }
  }
}

void COrv7MissionOnlineEvent::OnMembersRefresh() {
  S& s = Services();
  for (int32_t n = 0; n < kMembers; ++n) {
    SMissionMember m;
    if (n != OwnMember() && s.GetMember(n, &m) && m.nState == 1)
      Request(S::kCallApplyAircraft, s.GetMemberObject(n), nullptr, n);
  }
  // With no join in progress, the removals in SyncMembers take effect only if this machine's own
  // game state is 6.
  if (!(COrv7PlayMode::GetOnlineWord() & COrv7PlayMode::kJoinInProgress)) SyncMembers();
}

void COrv7MissionOnlineEvent::OnMemberSpawned(COrv7ObjBase* pObj) {
  if (!COrv7PlayMode::IsOnline() || !pObj) return;
  S& s = Services();
  Request(S::kCallGameMessages, pObj);
  Request(S::kCallRadioBattleTime, pObj, nullptr, 4);
  Request(S::kCallSkillEvaluate);
  s.RecordStatistic(S::kStatSpawn);
  SMissionObjectInfo i;
  if (Info(pObj, &i) && i.bHasOnlinePart) {
    const int32_t nType = s.GetTeamGameType();
    const bool bOwnTeam = OnPlayerTeam(pObj);
    // Game types 1 and 4 announce an aircraft of class 24, with message 111 for the player's own
    // team and 112 for the other.
    if ((nType == 1 || nType == 4) && s.GetAircraftClass(pObj) == 24) s.ShowHudOnlineMessage(bOwnTeam ? 111 : 112);
    if (bOwnTeam) s.AddKillFeed(6, i.nPlayerNumber, -1);
    // IsOnline was already required on entry, so in effect this shows the message whenever mission
    // rules are off.
    if (i.bPlayer && (!COrv7PlayMode::IsMissionRules() || !COrv7PlayMode::IsOnline())) s.ShowHudMessage(0xF0000000u);
  }
  Request(S::kCallVisibility, pObj, nullptr, s.IsSpawnVisible(pObj) ? 1 : 0);
}

// Starts the wait for a respawn: tells the others, takes the old aircraft out, stops its sounds
// and effects and, outside mission rules, sets up the respawn view.
void COrv7MissionOnlineEvent::OnRespawnStart() {
  S& s = Services();
  COrv7ObjBase* pPlayer = s.GetPlayerObject();
  uint8_t ab[4];
  // The handle is taken and sent before the deactivation below. The receivers look the object up
  // by it and apply the same state bit 0x2 test.
  PutU32(ab, HandleOf(pPlayer));
  Send(kPacketRespawn, ab, sizeof(ab));
  SMissionObjectInfo i;
  if (Info(pPlayer, &i) && (i.uState & 0x2u)) Request(S::kCallMemberDeactivate, pPlayer, nullptr, OwnMember());
  // The argument is a bit mask: bits 2 and 4 make 20.
  Request(S::kCallSoundsStop, nullptr, nullptr, (1 << 2) | (1 << 4));
  Request(S::kCallEffectsClear, nullptr, nullptr, 1);
  if (COrv7PlayMode::IsMissionRules()) return;
  // The respawn camera: the control's respawn point, the respawn selection and a view choice.
  g_uRespawnSeed = g_uRespawnSeed * 1103515245u + 12345u;
  // The generator works modulo 2 to the 32nd through unsigned wraparound. Its low bits repeat
  // after short periods, so the choice of 0, 1 or 2 is taken from the upper 16.
  const int32_t nChoice = static_cast<int32_t>((g_uRespawnSeed >> 16) % 3u);
  Request(S::kCallRespawnView, pPlayer, nullptr, nChoice);
  Request(S::kCallResultSelection, nullptr, nullptr, 425);
  s.RaiseCameraEvent(52);
  const int32_t nType = s.GetTeamGameType();
  if (nType == 1 || nType == 4) Request(S::kCallOnlineTimer, nullptr, nullptr, 9999);
}

void COrv7MissionOnlineEvent::OnRespawnSound() { Request(S::kCallRespawnSound); }

// The common end of a respawn, reached once the unit has been placed.
void COrv7MissionOnlineEvent::RespawnReset() {
  S& s = Services();
  Request(S::kCallRespawnReset);
  Request(S::kCallOnlineTimer, nullptr, nullptr, 1);
  s.RecordStatistic(S::kStatRespawn);
}

void COrv7MissionOnlineEvent::OnRespawnAtPosition(const RespawnPoint& record, float fHeading) {
  // One coordinate or heading that isn't finite cancels the whole respawn, the reset included, so
  // the player's unit isn't placed and the wait isn't ended here.
  if (!std::isfinite(record.afPosition[0]) || !std::isfinite(record.afPosition[1]) ||
      !std::isfinite(record.afPosition[2]) || !std::isfinite(fHeading))
    return;
  Services().PlacePlayerUnit(record.afPosition, fHeading);
  RespawnReset();
}

void COrv7MissionOnlineEvent::OnRespawnAtPoint(const RespawnPoint& point) {
  // The point serves as position record and supplies its own heading, so both ways to respawn
  // share the checks above.
  OnRespawnAtPosition(point, point.fHeading);
}

// Applies a member's new aircraft. Kind 0 is a change made here, which is sent; kind 1 comes from
// a packet or a join and is only applied; kind 2 gives the place to the computer and is sent only
// with authority. Arms and effects tied to the old object are cleared before the loader is asked
// for the new one.
void COrv7MissionOnlineEvent::OnAircraftChange(const AircraftChange& r, int32_t nKind) {
  if (!IsMember(r.nMember) || nKind < 0 || nKind > 2) return;
  S& s = Services();
  COrv7ObjBase* pObj = s.GetMemberObject(r.nMember);
  Request(S::kCallArmsObjectRemoved, pObj);
  Request(S::kCallObjectEffectsStop, pObj);
  SMissionObjectInfo i;
  const bool bInfo = Info(pObj, &i);
  // Even for a kind that may be sent, the object must be the local player or a bot run on this
  // machine.
  if ((nKind == 0 || (nKind == 2 && COrv7PlayMode::HasAuthority())) && COrv7PlayMode::IsOnline() && bInfo &&
      (i.bPlayer || (i.bBot && i.bLocal))) {
    uint8_t ab[44] = {};
    PutI32(ab, r.anAircraft[0]);
    PutI32(ab + 4, r.anAircraft[1]);
    PutI32(ab + 8, r.nColour);
    // The five equipment words fill bytes 12 to 31. Bytes 32 to 35 stay 0 and the member number
    // follows at 36, so the record is 44 bytes long, the exact size the receiver demands.
    for (int32_t k = 0; k < 5; ++k) PutI32(ab + 12 + 4 * k, r.anEquipment[k]);
    PutI32(ab + 36, r.nMember);
    // Only stage 0 or 2 goes out; the receiver turns stage 0 into kind 1.
    PutI32(ab + 40, nKind == 2 ? 2 : 0);
    Send(kPacketAircraftChange, ab, sizeof(ab));
  }
  if (nKind == 2) Request(S::kCallRespawnCountdown, pObj, nullptr, r.nMember);
  Request(S::kCallRespawnRecord, pObj, nullptr, r.nMember);
  Request(S::kCallAircraftLoader, pObj, nullptr, r.nMember);
  if (r.nMember == OwnMember()) {
    Request(S::kCallPlayerSoundStop);
    // Camera 425 is the respawn selection set in OnRespawnStart; while it is up, event 55 is held
    // back.
    if (s.GetCurrentEventCamera() != 425) s.RaiseCameraEvent(55);
  }
}

// Fills the change record from the member's stored choice and hands it on. A member without a
// record gets no change at all.
void COrv7MissionOnlineEvent::BuildAircraftChange(int32_t nMember, int32_t nKind) {
  SMissionMember m;
  if (!IsMember(nMember) || !Services().GetMember(nMember, &m)) return;
  AircraftChange r;
  r.anAircraft[0] = m.anAircraft[0];
  r.anAircraft[1] = m.anAircraft[1];
  r.nColour = m.nColour;
  for (int32_t k = 0; k < 5; ++k) r.anEquipment[k] = m.anEquipment[k];
  r.nMember = nMember;
  OnAircraftChange(r, nKind);
}

void COrv7MissionOnlineEvent::OnAircraftChangeEnd(int32_t nMember, int32_t nSender) {
  if (!IsMember(nMember) || !IsMember(nSender)) return;
  S& s = Services();
  const int32_t nOwn = OwnMember();
  // The packet goes out only when this machine ended the change itself; for a received one the
  // sender is somebody else, so it isn't repeated.
  if (nSender == nOwn) {
    const uint8_t ab[2] = {static_cast<uint8_t>(nMember), static_cast<uint8_t>(nSender)};
    Send(kPacketAircraftChangeEnd, ab, sizeof(ab));
    if (nMember == nOwn) {
      SMissionMember m;
      s.GetMember(nOwn, &m);
      // Only the first 12 of the 32 bytes are filled: handle, member number and placement. The
      // rest goes as 0.
      uint8_t abFrame[32] = {};
      PutU32(abFrame, HandleOf(s.GetPlayerObject()));
      PutI32(abFrame + 4, nOwn);
      PutI32(abFrame + 8, m.nPlacement);
      Send(kPacketAirframe, abFrame, sizeof(abFrame));
    }
  }
  // Both numbers travel in one value: member 3 ended by sender 5 gives 53. This can be undone only
  // while the sender is below 16.
  Request(S::kCallRespawnConfirm, nullptr, nullptr, nMember * 16 + nSender);
}

void COrv7MissionOnlineEvent::OnAircraftSwitch(int32_t nValue) {
  S& s = Services();
  // The value is passed on even without a player object; the resets below need one.
  Request(S::kCallSwitchValue, nullptr, nullptr, nValue);
  if (COrv7ObjBase* pPlayer = s.GetPlayerObject()) {
    Request(S::kCallPlayerReset, pPlayer);
    Request(S::kCallArmsObjectRemoved, pPlayer);
    Request(S::kCallObjectEffectsStop, pPlayer);
    Request(S::kCallWeaponModels, pPlayer);
  }
}

void COrv7MissionOnlineEvent::OnJumpInWaitStart() { Request(S::kCallMessageIconOnly); }
void COrv7MissionOnlineEvent::OnJumpInWaitEnd() { Request(S::kCallMessageClose); }

// The four bytes hold the sender's member number, a kind letter and a 16-bit line number. The
// letter 'd' stands for an achievement alone, so no message or radio line follows it.
void COrv7MissionOnlineEvent::OnSimpleCommRadio(const uint8_t* pLine) {
  if (!pLine) return;
  if (pLine[1] == 'd') {
    Request(S::kCallAchievement, nullptr, nullptr, 40);
    return;
  }
  Request(S::kCallGameMessages, nullptr, nullptr, pLine[0]);
  Request(S::kCallRadioOnlineMessage, nullptr, nullptr, GetU16(pLine + 2));
}

void COrv7MissionOnlineEvent::SendSimpleCommRadio(const uint8_t* pLine) {
  if (!pLine) return;
  Send(kPacketSimpleComm, pLine, 4);
  // The line is also played here directly, because OnRemotePacket ignores packets that bear this
  // machine's own member number.
  OnSimpleCommRadio(pLine);
}

void COrv7MissionOnlineEvent::SendRadioPlayData(int32_t nLine, int32_t nSet, int32_t nSenderSlot) {
  // The upper limit matches the receiver, which reads the line as a signed 16-bit number and
  // refuses negative ones.
  if (nLine < 0 || nLine > 0x7FFF || nSet < 0 || nSet >= COrv7RadioManager::kSets || nSenderSlot < 0 ||
      nSenderSlot > 255)
    return;
  const uint8_t ab[4] = {static_cast<uint8_t>(nLine), static_cast<uint8_t>(nLine >> 8), static_cast<uint8_t>(nSet),
                         static_cast<uint8_t>(nSenderSlot)};
  Send(kPacketRadioPlay, ab, sizeof(ab));
}

void COrv7MissionOnlineEvent::OnRadioPlayData(const uint8_t* pRecord) {
  if (!pRecord) return;
  const int32_t nLine = static_cast<int16_t>(GetU16(pRecord));
  const int32_t nSet = pRecord[2];
  const int32_t nSlot = pRecord[3];
  if (nLine < 0 || nSet >= COrv7RadioManager::kSets) return;
  Request(S::kCallRadioLine, nullptr, nullptr, nSet * 65536 + nLine);
  COrv7RadioManager::GetInstance().RequestLine(nSet, nLine, nSlot);
}

void COrv7MissionOnlineEvent::SendScoreRecord(const uint8_t* pRecord, int32_t nPlayer) {
  if (!pRecord || !IsMember(nPlayer)) return;
  // The destination is counted up from kToHost, so player 3 is addressed as kToHost + 3. The
  // record must hold at least 4 bytes.
  Send(kPacketExpBonus, pRecord, 4, static_cast<uint8_t>(kToHost + nPlayer));
}

// Only the machine with authority requests the score step, while the statistic is recorded on both
// sides. OnNetScoreB differs just in passing 1 instead of 0.
void COrv7MissionOnlineEvent::OnNetScoreA(const uint8_t* pRecord) {
  if (!pRecord) return;
  if (COrv7PlayMode::HasAuthority()) Request(S::kCallNetScore, nullptr, nullptr, 0);
  Services().RecordStatistic(S::kStatScore);
}

void COrv7MissionOnlineEvent::OnNetScoreB(const uint8_t* pRecord) {
  if (!pRecord) return;
  if (COrv7PlayMode::HasAuthority()) Request(S::kCallNetScore, nullptr, nullptr, 1);
  Services().RecordStatistic(S::kStatScore);
}

// Returns 1 when the record was used and 0 when it wasn't. Kinds 3 and 6 need a player that is
// alive and has neither of the DFM flag bits in 0x6 set; kind 7 is applied without these checks.
int32_t COrv7MissionOnlineEvent::OnDfmRecordEvent(int32_t nIndex) {
  S& s = Services();
  const int32_t nKind = s.GetPlayerDfmRecordKind(nIndex);
  if (nKind == 3 || nKind == 6) {
    SMissionObjectInfo p;
    if (!Info(s.GetPlayerObject(), &p) || p.IsDestroyed() || (p.uDfmFlags & 0x6u)) return 0;
    Request(S::kCallDfmRecordSelect, nullptr, nullptr, nIndex);
    s.RecordStatistic(S::kStatDfmRecord);
    return 1;
  }
  if (nKind == 7) {
    Request(S::kCallDfmStateApply, nullptr, nullptr, nIndex);
    s.RecordStatistic(S::kStatDfmRecord);
    return 1;
  }
  return 0;
}

void COrv7MissionOnlineEvent::SendMissionProgress(int32_t nKind) {
  if (COrv7PlayMode::HasAuthority()) SendEvent(nKind);
}

void COrv7MissionOnlineEvent::SendMemberFlag() {
  // The host tells everyone, a client tells only the host. OnRemotePacket makes the same
  // distinction when it stores the vote.
  SendEventTo(COrv7PlayMode::HasAuthority() ? kToAll : kToHost, kEventMemberFlag);
}

// Handles a captured base on both sides: the host sends the packet, a client advances its own
// control, and both then run the same reset, trigger and announcements.
void COrv7MissionOnlineEvent::OnBaseCaptured(uint32_t uTeam) {
  S& s = Services();
  if (COrv7PlayMode::HasAuthority()) {
    uint8_t ab[4];
    PutU32(ab, uTeam);
    Send(kPacketCapture, ab, sizeof(ab));
  } else {
    // The cast gives null when the current control is of another type, and the stage is then left
    // alone.
    if (auto* c = dynamic_cast<COrv7CapitalBattleControl*>(Control())) c->OnStageCleared(uTeam);
  }
  Request(S::kCallCaptureReset);
  Request(S::kCallUnitTrigger, nullptr, nullptr, static_cast<int32_t>(uTeam));
  s.ShowHudOnlineMessage(uTeam == s.GetPlayerTeamWord() ? 103 : 104);
  Request(S::kCallRadioBattleTime, nullptr, nullptr, 0);
  COrv7RadioManager::GetInstance().OnOnlineTeamEvent(uTeam, 0);
}

void COrv7MissionOnlineEvent::OnCapitalReset() { Request(S::kCallCaptureReset); }

// Makes the same announcements as OnBaseCaptured but sends nothing, advances no stage and leaves
// the capture state as it is.
void COrv7MissionOnlineEvent::OnCapitalNotice(uint32_t uTeam) {
  S& s = Services();
  Request(S::kCallUnitTrigger, nullptr, nullptr, static_cast<int32_t>(uTeam));
  s.ShowHudOnlineMessage(uTeam == s.GetPlayerTeamWord() ? 103 : 104);
  Request(S::kCallRadioBattleTime, nullptr, nullptr, 0);
  COrv7RadioManager::GetInstance().OnOnlineTeamEvent(uTeam, 0);
}

void COrv7MissionOnlineEvent::OnCapitalObjEvent(COrv7ObjBase* pObj) {
  Request(S::kCallRadioBattleTime, pObj, nullptr, 1);
  Services().RecordStatistic(S::kStatCapitalObject);
}

void COrv7MissionOnlineEvent::OnDominationOwned(COrv7ObjBase* pObj) {
  Services().ShowHudOnlineMessage(OnPlayerTeam(pObj) ? 108 : 106);
  Request(S::kCallRadioBattleTime, pObj, nullptr, 2);
}

// A client doesn't touch its own control here but sends the request to the host. There
// OnDominationRequest passes it to the same OnBaseRequest that the host calls directly for its own
// updates.
void COrv7MissionOnlineEvent::OnDominationUpdate(const Domination& r) {
  if (r.nPoint < 0 || r.nPoint >= kDominationPoints) return;
  if (!COrv7PlayMode::HasAuthority()) {
    uint8_t ab[12];
    PutDomination(ab, r);
    Send(kPacketDominationRequest, ab, sizeof(ab), kToHost);
  } else if (COrv7MissionControl* c = Control()) {
    c->OnBaseRequest(r.nPoint, r.nValue, r.uTeam);
  }
  Services().RecordStatistic(S::kStatDomination);
}

// Applies a decided capture. The host sends it first, then both sides announce it and store the
// new owner in their control.
void COrv7MissionOnlineEvent::OnDominationCapture(const Domination& r) {
  if (r.nPoint < 0 || r.nPoint >= kDominationPoints) return;
  S& s = Services();
  if (COrv7PlayMode::HasAuthority()) {
    uint8_t ab[12];
    PutDomination(ab, r);
    Send(kPacketDominationCapture, ab, sizeof(ab));
  }
  const uint32_t uOwn = s.GetPlayerTeamWord();
  // A point that ends up with no team is announced like one lost to the other side, as long as the
  // player's own word is a real team.
  s.ShowHudOnlineMessage(r.uTeam == uOwn ? 105 : 107);
  Request(S::kCallRadioBattleTime, nullptr, nullptr, 3);
  COrv7RadioManager::GetInstance().OnOnlineTeamEvent(r.uTeam, 3);
  s.RecordStatistic(S::kStatDomination);
  if (COrv7MissionControl* c = Control()) c->ApplyBaseState(r.nPoint, r.nValue, r.uTeam);
  // The colour is 1 for no team, 0 for the player's own and 2 for the other; no team is tested
  // first. Point 1 taken by the other team is then requested as 18.
  const int32_t nColour = r.uTeam == kNoTeam ? 1 : r.uTeam == uOwn ? 0 : 2;
  Request(S::kCallMarkerEffect, nullptr, nullptr, r.nPoint * 16 + nColour);
}

// Expects two totals. The host sends both; a client sets both in its domination control, while the
// store request carries only the first.
void COrv7MissionOnlineEvent::OnDominationPoint(const int32_t* pnPoints) {
  if (!pnPoints) return;
  if (COrv7PlayMode::HasAuthority()) {
    uint8_t ab[8];
    PutI32(ab, pnPoints[0]);
    PutI32(ab + 4, pnPoints[1]);
    Send(kPacketDominationPoint, ab, sizeof(ab));
  } else {
    Request(S::kCallDominationStore, nullptr, nullptr, pnPoints[0]);
    if (auto* c = dynamic_cast<COrv7DominationControl*>(Control())) c->SetScore(pnPoints[0], pnPoints[1]);
  }
}

void COrv7MissionOnlineEvent::OnDominationRequest(const Domination& r) {
  if (r.nPoint < 0 || r.nPoint >= kDominationPoints || !COrv7PlayMode::HasAuthority()) return;
  if (COrv7MissionControl* c = Control()) c->OnBaseRequest(r.nPoint, r.nValue, r.uTeam);
}

void COrv7MissionOnlineEvent::OnRemoteClear(float fOffset) {
  // The host only announces the clear here and returns; finishing with the time offset is left to
  // the clients.
  if (COrv7PlayMode::HasAuthority()) {
    SendEvent(kEventClear);
    return;
  }
  // This has to come before the cast below, since converting a value that isn't finite to an
  // integer is undefined. An offset of 1.5 seconds is requested as 1500.
  if (!std::isfinite(fOffset)) fOffset = 0.0f;
  if (COrv7FlightMissionControl* f = COrv7FlightMissionControl::GetCurrent()) {
    Request(S::kCallClearFinish, nullptr, nullptr, static_cast<int32_t>(fOffset * 1000.0f));
    f->m_clearDirector.ForceFinish(fOffset);
  }
}

// Groups the battle results for radio and display. Categories 5 and 6 are the battle royale ones;
// results without a case, such as 6, 13 and 18, fall into 4.
int32_t COrv7MissionOnlineEvent::GetResultCategory(int32_t nKind) {
  switch (nKind) {
    case 1: case 3: case 7: case 10: return 1;
    case 2: case 4: case 8: case 11: return 2;
    case 5: case 9: case 12: return 3;
    case 14: case 15: return 5;
    case 16: case 17: return 6;
    default: return 4;
  }
}

// Each row gives a selection and its target, a group, a sequence and the HUD message, with -1 for
// what isn't used; only one of the three camera routes is ever set. Rows that depend on the side
// swap the two outcomes: result 2 gives side 0 selection 397 with message 14, and the other side
// 396 with 13.
COrv7MissionOnlineEvent::ResultView COrv7MissionOnlineEvent::GetResultView(int32_t nKind, bool bSideZero) {
  const bool a = bSideZero;
  switch (nKind) {
    case 1: return a ? ResultView{396, 1, -1, -1, 13} : ResultView{397, 0, -1, -1, 14};
    case 2: return a ? ResultView{397, 0, -1, -1, 14} : ResultView{396, 1, -1, -1, 13};
    case 3: return a ? ResultView{396, 1, -1, -1, 15} : ResultView{397, 0, -1, -1, 15};
    case 4: return a ? ResultView{397, 0, -1, -1, 15} : ResultView{396, 1, -1, -1, 15};
    case 7: return ResultView{-1, -1, a ? 1 : 0, -1, a ? 13 : 14};
    case 8: return ResultView{-1, -1, a ? 0 : 1, -1, a ? 14 : 13};
    case 9: return ResultView{-1, -1, -1, 417, 16};
    case 10: return ResultView{-1, -1, a ? 1 : 0, -1, 15};
    case 11: return ResultView{-1, -1, a ? 0 : 1, -1, 15};
    case 12: return ResultView{-1, -1, -1, 417, 15};
    case 13: return ResultView{-1, -1, -1, 417, a ? 16 : 15};
    default: return ResultView{-1, -1, -1, 398, 15};
  }
}

void COrv7MissionOnlineEvent::ShowResultView(int32_t nKind) {
  S& s = Services();
  if (nKind == 14 || nKind == 16 || nKind == 15 || nKind == 17 || nKind == 18) {
    // While the respawn selection is up, results 14 to 18 leave the camera alone. They return
    // before the HUD message at the end in either case.
    if (s.GetCurrentEventCamera() == 425) return;
    const bool bUpper = nKind == 14 || nKind == 16;
    Request(S::kCallResultSelection, nullptr, nullptr, bUpper ? 418 : 426);
    s.RaiseCameraEvent(bUpper ? 52 : 51);
    return;
  }
  SMissionMember own;
  s.GetMember(OwnMember(), &own);
  const ResultView v = GetResultView(nKind, own.nSide == 0);
  if (v.nSelection >= 0) {
    Request(S::kCallResultSelection, nullptr, nullptr, v.nSelection);
    // If no target object is found, the camera stays where it is, but the HUD message is still
    // shown.
    if (const COrv7ObjBase* pTarget = s.FindResultTarget(v.nTarget == 1)) {
      Request(S::kCallCameraTarget, pTarget);
      s.RaiseCameraEvent(52);
    }
  } else if (v.nGroup >= 0) {
    const int32_t nGroup = s.GetMissionGroup();
    if (nGroup >= 1 && nGroup <= 9) {
      // Group 3 gives 401 when nGroup is set and 410 when it is 0. Groups 1 to 9 cover 399 to 407
      // and 408 to 416; a group beyond 9 would run into the other range, hence the limits above.
      Request(S::kCallResultSelection, nullptr, nullptr, nGroup + (v.nGroup ? 398 : 407));
      s.RaiseCameraEvent(52);
    }
  } else if (v.nSequence >= 0) {
    SMissionCameraPass pass;
    // Every entry of the pass gets the same sequence, so the view doesn't depend on which one is
    // used.
    pass.SetAll(v.nSequence, "CameraPass");
    s.RequestCameraPass(pass, true);
  }
  s.ShowHudMessage(static_cast<uint32_t>(v.nHud));
}

// Ends the battle on the host and on the clients. The host also sends the result and moves to play
// phase 2, a client stores the result in its control; both then clear up and show the result view.
// Numbers outside 1 to 18 are ignored.
void COrv7MissionOnlineEvent::OnBattleEnd(int32_t nKind) {
  if (nKind < 1 || nKind > 18) return;
  S& s = Services();
  int32_t nCategory = GetResultCategory(nKind);
  if (nCategory == 5 || nCategory == 6) {
    // Battle royale: each machine's own final code by its rank among the occupied slots (the
    // upper or the lower half).
    nKind = COrv7BattleRoyalPoint::GetLocalResultCode(nCategory);
    // In category 5, rank 1 gets message 13 and lower ranks 16; category 6 gets 15. They are shown
    // here because ShowResultView sets no HUD message for results 14 to 18.
    if (nCategory == 5) s.ShowHudMessage(COrv7BattleRoyalPoint::GetRank(OwnMember()) == 1 ? 13u : 16u);
    else s.ShowHudMessage(15);
  }
  if (COrv7PlayMode::HasAuthority()) {
    s.RecordStatistic(S::kStatBattleCategory);
    SendEvent(kEventBattleEnd, nKind);
    s.SetOnlinePlayPhase(2);
  } else if (COrv7MissionControl* c = Control()) {
    c->SetBattleResult(nKind);
  }
  Request(S::kCallMemberFilter, nullptr, nullptr, -1);
  s.RecordStatistic(S::kStatBattleEnd);
  Request(S::kCallRadioBattleEnd, nullptr, nullptr, nCategory);
  COrv7RadioManager::GetInstance().OnBattleEnd(nCategory);
  Request(S::kCallResultFlags, s.GetPlayerObject(), nullptr, nKind);
  Request(S::kCallEndOfBattle);
  Request(S::kCallEffectsClear, nullptr, nullptr, 1);
  Request(S::kCallPlayerEffectsStop);
  // Effects and the running sequence are stopped before the result view starts its own camera; in
  // reverse order the stop would follow the new sequence.
  Request(S::kCallSequenceStop);
  ShowResultView(nKind);
}

// Checks a packet by type, size, sender and role before a handler sees it, and returns true only
// when it was accepted. Records decided by the host are taken from the host's member number alone.
bool COrv7MissionOnlineEvent::OnRemotePacket(int32_t nType, const uint8_t* pPayload, size_t uSize, float fSentTime,
                                             int32_t nSender) {
  // A packet under this machine's own number is refused, since the action was already applied when
  // it was sent.
  if (!pPayload || !IsMember(nSender) || nSender == OwnMember()) return false;
  S& s = Services();
  const bool bFromHost = IsHostSender(nSender);
  const bool bHere = COrv7PlayMode::HasAuthority();
  switch (nType) {
    case kPacketEvent: {
      if (uSize < 16 || uSize > 20) return false;
      const int32_t nKind = GetI32(pPayload);
      if (nKind == kEventMemberFlag) {
        // Any member's vote reaches the host, which counts it for the sender alone; a client
        // takes the host's skip.
        if (!g_pMissionManager || (!bHere && !bFromHost)) return false;
        g_pMissionManager->GetMissionState()->m_dd.SetSkipVote(nSender, bHere ? nSender : 0);
        return true;
      }
      // The remaining event kinds go from the host to the clients only.
      if (!bFromHost || bHere) return false;
      if (nKind == kEventBattleEnd) {
        const int32_t nResult = GetI32(pPayload + 4);
        if (nResult < 1 || nResult > 18) return false;
        OnBattleEnd(nResult);
        return true;
      }
      if (nKind == kEventClear) {
        const float fNow = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
        // The clear is moved by the time the packet was under way: sent at 100.0 and read at
        // 102.5, it gives 2.5 seconds. A send time that isn't finite or lies ahead of the local
        // clock gives 0, and so does an offset above one hour.
        const float fOffset = std::isfinite(fSentTime) && fNow > fSentTime ? fNow - fSentTime : 0.0f;
        OnRemoteClear(fOffset > 3600.0f ? 0.0f : fOffset);
        return true;
      }
      return false;
    }
    case kPacketScore:
      if (uSize != 36 || !bFromHost) return false;
      OnNetScoreB(pPayload);
      return true;
    case kPacketCapture: {
      const uint32_t uTeam = static_cast<uint32_t>(GetI32(pPayload));
      if (uSize != 4 || !bFromHost || bHere || !IsTeamWord(uTeam)) return false;
      OnBaseCaptured(uTeam);
      return true;
    }
    case kPacketDominationCapture:
    case kPacketDominationRequest: {
      if (uSize != 12) return false;
      Domination r;
      r.nPoint = GetI32(pPayload);
      r.nValue = GetI32(pPayload + 4);
      r.uTeam = static_cast<uint32_t>(GetI32(pPayload + 8));
      // Checked once for both packet types, before the point number reaches a handler.
      if (r.nPoint < 0 || r.nPoint >= kDominationPoints) return false;
      if (nType == kPacketDominationCapture) {
        // Here kNoTeam is accepted besides the two teams, because a point may be without an owner.
        if (!bFromHost || bHere || !(IsTeamWord(r.uTeam) || r.uTeam == kNoTeam)) return false;
        OnDominationCapture(r);
        return true;
      }
      // A request reaches the host only, and only for the sender's own team.
      if (!bHere || r.uTeam != MemberTeam(nSender)) return false;
      OnDominationRequest(r);
      return true;
    }
    case kPacketDominationPoint: {
      if (uSize != 8 || !bFromHost || bHere) return false;
      const int32_t an[2] = {GetI32(pPayload), GetI32(pPayload + 4)};
      OnDominationPoint(an);
      return true;
    }
    case kPacketAircraftChange: {
      if (uSize != 44) return false;
      AircraftChange r;
      r.anAircraft[0] = GetI32(pPayload);
      r.anAircraft[1] = GetI32(pPayload + 4);
      r.nColour = GetI32(pPayload + 8);
      for (int32_t k = 0; k < 5; ++k) r.anEquipment[k] = GetI32(pPayload + 12 + 4 * k);
      r.nMember = GetI32(pPayload + 36);
      const int32_t nStage = GetI32(pPayload + 40);
      if (!IsMember(r.nMember) || (nStage != 0 && nStage != 2)) return false;
      // A member changes its own aircraft; only the host hands a place to the computer.
      if (nStage == 0 ? r.nMember != nSender : !bFromHost) return false;
      // Stage 0 becomes kind 1, so OnAircraftChange applies the record without sending it again.
      OnAircraftChange(r, nStage == 2 ? 2 : 1);
      return true;
    }
    case kPacketAircraftChangeEnd: {
      // The second byte must repeat the sender, so a member can't end a change in another's name.
      if (uSize != 2 || pPayload[1] != nSender || !IsMember(pPayload[0])) return false;
      OnAircraftChangeEnd(pPayload[0], pPayload[1]);
      return true;
    }
    case kPacketExpBonus:
      // The first byte must be a member number or 255.
      if (uSize != 4 || !bFromHost || (pPayload[0] != 255 && !IsMember(pPayload[0]))) return false;
      OnNetScoreA(pPayload);
      return true;
    case kPacketSimpleComm:
      if (uSize != 4 || pPayload[0] != nSender) return false;
      OnSimpleCommRadio(pPayload);
      return true;
    case kPacketRespawn: {
      if (uSize != 4) return false;
      ORV::COrv7ObjHandle h;
      std::memcpy(&h, pPayload, sizeof(h));
      // The handle is turned back into this machine's own object. If that fails, the snapshot test
      // below refuses the packet.
      COrv7ObjBase* pObj = h.Get();
      SMissionObjectInfo i;
      // Only the sender's own aircraft, and only while it is activated (state bit 1).
      if (!Info(pObj, &i) || i.nPlayerNumber != nSender || i.bPlayer || !(i.uState & 0x2u)) return false;
      Request(S::kCallMemberDeactivate, pObj, nullptr, nSender);
      return true;
    }
    case kPacketRadioPlay: {
      // The slot byte has to be the sender's own number or 255; OnRadioPlayData then passes it on
      // to the radio manager.
      if (uSize != 4 || (pPayload[3] != nSender && pPayload[3] != 255)) return false;
      const int32_t nLine = static_cast<int16_t>(GetU16(pPayload));
      if (nLine < 0 || pPayload[2] >= COrv7RadioManager::kSets) return false;
      OnRadioPlayData(pPayload);
      return true;
    }
    case COrv7MissionEvent::kPacketFocusStart: {
      if (uSize != 24 || !bFromHost || bHere) return false;
      ORV::COrv7ObjHandle h;
      std::memcpy(&h, pPayload, sizeof(h));
      float fLimit = 0.0f, fValue = 0.0f;
      std::memcpy(&fLimit, pPayload + 4, 4);
      std::memcpy(&fValue, pPayload + 8, 4);
      const uint32_t uFlags = static_cast<uint32_t>(GetI32(pPayload + 16));
      // The limit must be finite and lie between 0 and 3600, the value must be finite, and only
      // flag bits 0 and 1 may be set. One breach refuses the whole packet.
      if (!std::isfinite(fLimit) || fLimit < 0.0f || fLimit > 3600.0f || !std::isfinite(fValue) || (uFlags & ~3u))
        return false;
      COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
      if (!pHub) return false;
      pHub->OnRemoteFocusStart(true, h.Get(), fLimit, fValue, GetI32(pPayload + 12), uFlags,
                               static_cast<uint32_t>(GetI32(pPayload + 20)));
      return true;
    }
    case COrv7MissionEvent::kPacketObjectives: {
      COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
      // Clients take the objectives from the host only, and only while the event hub exists.
      if (uSize != 4 || !bFromHost || bHere || !pHub) return false;
      pHub->OnRemoteObjectivesUpdate(true, GetI32(pPayload));
      return true;
    }
    default: break;
  }
  (void)s;
  return false;
}
