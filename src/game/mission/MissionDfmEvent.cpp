/*
 * Translates DFM phase changes into calls on the mission event services: camera events, unit
 * orders, HUD flags, statistics, tutorial signals, notices to other machines and arbitration
 * requests. A handler first checks for a running hub, reads the objects involved through Info and
 * then branches on what it found, usually the player's own feedback first and the online work
 * after it. No DFM progress is stored here, since it is read afresh from the objects on each call.
 * Some requests are switched on by one handler and off by a later one, so a phase start needs its
 * matching end or release.
 */
#include "game/mission/MissionDfmEvent.h"

#include "game/mission/MissionManager.h"
#include "game/mission/TutorialControl.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/mission/event/EventPartHelpers.h"
#include "game/mission/event/MissionEvent.h"

using namespace orv_event;
using ORV::COrv7ObjBase;
using S = COrv7MissionEventServices;

namespace {

COrv7MissionDfmEvent g_own;
COrv7MissionDfmEvent* g_pInstalled = nullptr;

// The event handlers test this before they touch the services, so a component may raise events
// with no hub running and nothing happens.
bool HubRuns() { return COrv7MissionEvent::GetInstance() != nullptr; }

COrv7TutorialControl* Tutorial() { return g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr; }

// DFM notice codes.
enum : uint8_t {
  // These values go out through SendDfmNotice, so sender and receiver must agree on them;
  // renumbering one breaks that agreement.
  kNoticeStart = 1,
  kNoticeEnd = 3,
  kNoticeLock = 4,
  kNoticeChaseStage = 6,
  kNoticeReleaseSpent = 7,
  kNoticeRelease = 8,
  kNoticeManeuver = 10
};

// Arbitration calls.
enum : int32_t { kArbPair = 0, kArbLock = 1, kArbDrop = 2, kArbEscape = 3, kArbFree = 4 };

bool IsPlayerOrBot(const SMissionObjectInfo& i) { return i.bPlayer || i.bOtherPlayer || i.bBot; }

// On this machine's side of a versus play: versus rules and flown here.
bool OnLocalVersusSide(const SMissionObjectInfo& i) { return COrv7PlayMode::IsVersusRules() && i.bLocal; }

// Slot 0 takes the empty pass at priority -1; slots 1 and 2 take the cockpit and HUD passes, each
// with its own priority.
void CameraPass(const char* pszCockpit, int32_t nCockpit, const char* pszHud, int32_t nHud) {
  SMissionCameraPass pass;
  pass.Set(0, -1, "CAMERA_PASS_NONE");
  pass.Set(1, nCockpit, pszCockpit);
  pass.Set(2, nHud, pszHud);
  Services().RequestCameraPass(pass, false);
}

}  // namespace

// The fallback is a plain object of this class, so without an installed receiver the virtual calls
// run the operations below directly.
COrv7MissionDfmEvent& COrv7MissionDfmEvent::Get() { return g_pInstalled ? *g_pInstalled : g_own; }
// Only the pointer is kept: the caller owns the receiver and must install null or another one
// before destroying it.
void COrv7MissionDfmEvent::SetInstance(COrv7MissionDfmEvent* pEvents) { g_pInstalled = pEvents; }
COrv7MissionDfmEvent* COrv7MissionDfmEvent::GetInstalled() { return g_pInstalled; }

// The values are in the order camera, effect, pass. Kind 3 gives camera value 61, effect 33 and
// pass 76; kind 0, a negative kind or one above 5 gets 58, 36 and 73.
COrv7MissionDfmEvent::ManeuverView COrv7MissionDfmEvent::GetManeuverView(int32_t nKind) {
  switch (nKind) {
    case 1: return {59, 35, 74};
    case 2: return {60, 35, 75};
    case 3: return {61, 33, 76};
    case 4: return {62, 34, 77};
    case 5: return {63, 33, 78};
    default: return {58, 36, 73};
  }
}

// Both objects are required, but the two pointers to start data are optional: a null flag word
// counts as 0 and a null approach mark as no approach.
void COrv7MissionDfmEvent::OnDfmStart(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, int32_t nKind,
                                      const uint32_t* puStartBits, const int32_t* pnApproach) {
  if (!HubRuns() || !pOwner || !pTarget) return;
  S& s = Services();
  const uint32_t uFlags = puStartBits ? *puStartBits : 0u;
  const bool bApproach = pnApproach && *pnApproach != 0;
  const bool bSpecial = uFlags != 0;
  SMissionObjectInfo owner, target;
  Info(pOwner, &owner);
  Info(pTarget, &target);
  if (owner.bPlayer) {
    // A special start travels in the same number as the kind, by adding 256: kind 2 is sent as 2
    // normally and as 258 when the flag word is not zero.
    Request(S::kCallDfmView, pTarget, nullptr, nKind + (bSpecial ? 256 : 0));
    const int32_t nCamera = s.GetCurrentCamera();
    // The conditional covers the whole && chain: event 2 needs the approach view, a nonzero
    // approach mark, a nonzero kind and a current camera other than 1 and 2. If one of these is
    // missing, event 0 is raised.
    s.RaiseCameraEvent(s.IsApproachViewActive() && bApproach && nKind != 0 && nCamera != 1 && nCamera != 2 ? 2 : 0);
    Request(S::kCallDfmEffect, pOwner, nullptr, 52);
    // This order bit outlives OnDfmEnd; OnPursuitRelease is what clears it.
    Request(S::kCallUnitOrderBits, nullptr, nullptr, 0x20);
    s.SetHudDisplayFlag(4);
    ORV::SendTutorialEvent(1);
    s.PlayEventVibration(S::kVibrationDfmStart, pOwner, 0);
    if (bSpecial) Request(S::kCallPlayerDfmValueClear, pOwner);
    Request(S::kCallDfmStartCount, pOwner);
  }
  // Outside the player block, so starts by other aircraft are recorded too.
  s.RecordStatistic(S::kStatDfmStart);
  // A zero flag word sends nothing. Otherwise only bit 0x10000 decides the value: 0x18000 sends 1,
  // 0x8000 sends 0.
  if (COrv7PlayMode::IsOnline() && uFlags != 0)
    Request(S::kCallRadioOnlineTime, pOwner, nullptr, (uFlags & 0x10000u) ? 1 : 0);
  if (owner.bPlayer) Request(S::kCallUnitDfmState, pOwner, nullptr, 1);
  if (COrv7PlayMode::IsOnline()) {
    // The mask 0xC000 leaves out bit 0x10000, so a start with that bit alone sends no notice.
    if (OnLocalVersusSide(owner) && (uFlags & 0xC000u)) SendDfmNotice(kNoticeStart, pOwner, pTarget);
    if (COrv7PlayMode::HasAuthority() && owner.bOnlineAircraft && target.bOnlineAircraft)
      Request(S::kCallDfmArbitration, pOwner, pTarget, kArbPair);
    SMissionObjectInfo player;
    const COrv7ObjBase* pPlayer = s.GetPlayerObject();
    // The Info call in this condition is what fills player, so the team comparisons must stay to
    // the right of it.
    if (pPlayer && target.pDfmPursued == pPlayer && Info(pPlayer, &player) && IsPlayerOrBot(owner) &&
        IsPlayerOrBot(target) && owner.nTeam == player.nTeam && target.nTeam == player.nTeam)
      s.AddKillFeed(kKillFeedDfm, owner.nPlayerNumber, target.nPlayerNumber);
  }
  if (owner.bPlayer) Request(S::kCallUnitRefresh, pOwner);
}

// An incomplete end stops after the player's camera event, statistic and unit state; the notice,
// the arbitration release and the second camera event need bComplete.
void COrv7MissionDfmEvent::OnDfmEnd(COrv7ObjBase* pOwner, bool bComplete) {
  if (!HubRuns()) return;
  S& s = Services();
  SMissionObjectInfo owner;
  const bool bPlayer = Info(pOwner, &owner) && owner.bPlayer;
  if (bPlayer) {
    s.RaiseCameraEvent(1);
    s.RecordStatistic(S::kStatDfmEnd);
    Request(S::kCallUnitDfmState, pOwner, nullptr, 0);
  }
  if (!bComplete) return;
  if (COrv7PlayMode::IsOnline() && pOwner && owner.bLocal && !owner.IsDestroyed() && owner.bInDfm)
    SendDfmNotice(kNoticeEnd, pOwner, nullptr);
  // Authority alone decides here: unlike the notice above, the release needs neither an online
  // game nor a living owner.
  if (COrv7PlayMode::HasAuthority()) Request(S::kCallDfmArbitration, pOwner, nullptr, kArbFree);
  if (bPlayer) s.RaiseCameraEvent(3);
}

void COrv7MissionDfmEvent::OnPursuitLock(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget) {
  if (!HubRuns()) return;
  S& s = Services();
  SMissionObjectInfo owner, target;
  Info(pOwner, &owner);
  const bool bTarget = Info(pTarget, &target);
  if (owner.bPlayer) {
    s.RaiseCameraEvent(2);
    Request(S::kCallRadioPursuitLock, pOwner, pTarget);
    if (COrv7TutorialControl* t = Tutorial()) t->OnDfm(true);
    s.RecordStatistic(S::kStatPursuitLock);
  }
  // The lock is reported by the machine that flies the target, not by the pursuer's. The player
  // feedback above has already run by then, because it depends on the owner alone.
  if (!COrv7PlayMode::IsOnline() || !bTarget || !OnLocalVersusSide(target)) return;
  SendDfmNotice(kNoticeLock, pOwner, pTarget);
  const bool bAutoTarget = (target.bBot || target.bAutoPilot) && COrv7PlayMode::HasAuthority();
  // Sends 1 for an owner of kind 3, or for another owner when the host flies a bot or autopilot
  // target. OnPursuitRelease sends 0 under the same kind of test, which keeps the two in step.
  if ((owner.nKind == 3 || bAutoTarget) && owner.bHasOnlinePart) Request(S::kCallPursuitTimer, pOwner, nullptr, 1);
  if (COrv7PlayMode::HasAuthority() && owner.bOnlineAircraft && target.bOnlineAircraft)
    Request(S::kCallDfmArbitration, pOwner, pTarget, kArbLock);
}

void COrv7MissionDfmEvent::OnPursuitRelease(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget) {
  if (!HubRuns()) return;
  S& s = Services();
  SMissionObjectInfo owner, target;
  // An owner without a DFM part ends the call here, as the stage, value and pursuit read below
  // describe that part.
  if (!Info(pOwner, &owner) || !owner.bHasDfm) return;
  const bool bTarget = Info(pTarget, &target);
  if (owner.bPlayer) {
    s.RaiseCameraEvent(3);
    Request(S::kCallDfmEffect, pOwner, nullptr, -1);
    // Undoes the 0x20 set in OnDfmStart. With DFM value 4 the mask becomes 0x420, so bit 0x400 is
    // cleared in the same request.
    Request(S::kCallUnitOrderBitsClear, nullptr, nullptr, 0x20 | (owner.nDfmValue == 4 ? 0x400 : 0));
    Request(S::kCallRadioPursuitRelease, pOwner, pTarget);
    s.RecordStatistic(S::kStatPursuitRelease);
    // The result is 1 for an unreadable target, DFM value 6 or a destroyed target, and 0
    // otherwise. bTarget is tested first so that IsDestroyed is asked only of a filled info.
    const int32_t nRelease = !bTarget || owner.nDfmValue == 6 ? 1 : (target.IsDestroyed() ? 1 : 0);
    Request(S::kCallPlayerDfmRelease, pOwner, pTarget, nRelease);
    if (COrv7TutorialControl* t = Tutorial()) t->OnDfm(false);
    s.SetHudDisplayFlag(64);
  }
  // From here the owner's machine reports, whereas OnPursuitLock leaves that to the target's, and
  // versus rules are not required.
  if (COrv7PlayMode::IsOnline() && owner.bLocal) {
    // Only a living owner still in DFM at stages 2 to 5 sends the notice. The code depends on the
    // pursuit left: 0.5 sends 8, while 0 or less sends 7.
    if (owner.nDfmStage >= 2 && owner.nDfmStage <= 5 && !owner.IsDestroyed() && owner.bInDfm)
      SendDfmNotice(owner.fDfmPursuit > 0.0f ? kNoticeRelease : kNoticeReleaseSpent, pOwner, nullptr);
    const bool bAutoTarget = bTarget && (target.bBot || target.bAutoPilot) && COrv7PlayMode::HasAuthority();
    if ((owner.nKind == 3 || bAutoTarget) && owner.bHasOnlinePart) Request(S::kCallPursuitTimer, pOwner, nullptr, 0);
    if (COrv7PlayMode::HasAuthority()) Request(S::kCallDfmArbitration, pOwner, pTarget, kArbDrop);
    if (owner.bPlayer) Request(S::kCallDfmRecordTarget, pOwner, pTarget);
  }
  s.RecordStatistic(S::kStatPursuitRelease);
}

void COrv7MissionDfmEvent::OnEscapeStart(COrv7ObjBase* pOwner) {
  if (!HubRuns()) return;
  S& s = Services();
  SMissionObjectInfo owner;
  Info(pOwner, &owner);
  if (owner.bPlayer) {
    CameraPass("CAMERA_PASS_DFM_COCKPIT_ESCAPE_ENTRY", 80, "CAMERA_PASS_DFM_HUD_ESCAPE_ENTRY", 83);
    s.RaiseCameraEvent(4);
    ORV::SendTutorialEvent(6);
    Request(S::kCallRadioEscapeStart, pOwner);
    s.SetHudDisplayFlag(128);
  }
  if (COrv7PlayMode::IsOnline() && COrv7PlayMode::HasAuthority())
    Request(S::kCallDfmArbitration, pOwner, nullptr, kArbEscape);
  // Arbitration has been asked by now even for a null owner; the requests below need a real one.
  if (!pOwner) return;
  Request(S::kCallOwnerEscapeFlag, pOwner, nullptr, 1);
  // OnEscapeEnd clears this bit under the same owner test. It uses mask 0x600, which takes bit
  // 0x400 along with 0x200.
  if (owner.bHasOnlinePart && owner.nPlayerNumber == 0) Request(S::kCallUnitOrderBits, nullptr, nullptr, 0x200);
}

void COrv7MissionDfmEvent::OnEscapeEnd(COrv7ObjBase* pOwner, uint32_t uNoCamera) {
  if (!HubRuns()) return;
  S& s = Services();
  SMissionObjectInfo owner;
  Info(pOwner, &owner);
  if (owner.bPlayer) {
    // A nonzero uNoCamera suppresses just this pass; the camera event, radio call, tutorial signal
    // and HUD flag still follow.
    if (uNoCamera == 0) CameraPass("CAMERA_PASS_DFM_COCKPIT_ESCAPE_END", 81, "CAMERA_PASS_DFM_HUD_ESCAPE_END", 84);
    s.RaiseCameraEvent(5);
    Request(S::kCallRadioEscapeEnd, pOwner);
    ORV::SendTutorialEvent(7);
    s.SetHudDisplayFlag(256);
  }
  if (!pOwner) return;
  Request(S::kCallOwnerEscapeFlag, pOwner, nullptr, 0);
  if (owner.bHasOnlinePart && owner.nPlayerNumber == 0) Request(S::kCallUnitOrderBitsClear, nullptr, nullptr, 0x600);
}

// The manoeuvre notice and arbitration release go out for any owner. After that come the view
// change for the player as owner or as its pursuer, the choice of a nearest pursuer, and the
// online notice that carries this choice.
void COrv7MissionDfmEvent::OnManeuver(COrv7ObjBase* pOwner, int32_t nKind) {
  if (!HubRuns() || !pOwner) return;
  S& s = Services();
  SMissionObjectInfo owner, player;
  Info(pOwner, &owner);
  const COrv7ObjBase* pPlayer = s.GetPlayerObject();
  const bool bPlayerInfo = Info(pPlayer, &player);
  Request(S::kCallManeuverNotice, pOwner, nullptr, nKind);
  if (COrv7PlayMode::HasAuthority()) Request(S::kCallDfmArbitration, pOwner, nullptr, kArbFree);
  if (owner.bPlayer) {
    const ManeuverView v = GetManeuverView(nKind);
    if (owner.uDfmFlags & 0x4u) {
      const COrv7ObjBase* pLast = nullptr;
      // The last non-null entry wins, regardless of distance. This choice only aims the camera and
      // is independent of the nearest pursuer found further down.
      for (const COrv7ObjBase* p : owner.apPursuers)
        if (p) pLast = p;
      if (pLast) Request(S::kCallCameraViewTarget, pLast);
    }
    Request(S::kCallCameraValue, nullptr, nullptr, v.nCamera);
    s.RaiseCameraEvent(8);
    SMissionCameraPass pass;
    pass.Set(0, -1, "CAMERA_PASS_NONE");
    // Both slots get the same name and priority, so cockpit and HUD change together.
    pass.Set(1, v.nPass, "ModifierCameraPass");
    pass.Set(2, v.nPass, "ModifierCameraPass");
    s.RequestCameraPass(pass, false);
    Request(S::kCallManeuverEffect, pOwner, nullptr, v.nEffect);
    ORV::SendTutorialEvent(11);
    s.RecordStatistic(S::kStatManeuver);
    s.SetHudDisplayFlag(512);
    s.PlayEventVibration(S::kVibrationManeuver, pOwner, nKind);
    s.PlaySoundCue(1, 11);
  } else if (bPlayerInfo && (player.uDfmFlags & 0x2u) && player.pDfmPursued == pOwner) {
    Request(S::kCallCameraViewTarget, pOwner);
    s.RaiseCameraEvent(36);
    s.PlaySoundCue(1, 11);
  }
  // The player's machine chooses for the player and the host for bots and autopilots. In other
  // cases pNearest stays null and the notice goes out without a target.
  const bool bChooses = owner.bPlayer || (COrv7PlayMode::HasAuthority() && (owner.bBot || owner.bAutoPilot));
  const COrv7ObjBase* pNearest = nullptr;
  if (bChooses && owner.bHasDfm) {
    float fBest = 0.0f;
    // Squared distances are enough to find the smallest, so no root is taken. Entries that Info
    // cannot read are skipped.
    for (const COrv7ObjBase* p : owner.apPursuers) {
      SMissionObjectInfo i;
      if (!Info(p, &i)) continue;
      float d[3];
      float f = 0.0f;
      bool bZero = true;
      for (int k = 0; k < 3; ++k) {
        d[k] = i.afPosition[k] - owner.afPosition[k];
        // Differences below 1/65536 on all three axes count as the same place and give distance 0.
        // Offsets of 3, 0 and 4 give 25.
        if (d[k] >= 1.0f / 65536.0f || d[k] <= -1.0f / 65536.0f) bZero = false;
      }
      if (!bZero) f = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      // The null test lets the first readable pursuer in although fBest starts at 0. The strict
      // comparison keeps the earlier entry on a tie.
      if (!pNearest || f < fBest) {
        pNearest = p;
        fBest = f;
      }
    }
    if (owner.bPlayer && pNearest) Request(S::kCallDfmTarget, pOwner, pNearest);
  }
  if (COrv7PlayMode::IsOnline() && owner.bLocal) {
    SMissionObjectInfo nearest;
    if (owner.bPlayer && Info(pNearest, &nearest) && OnLocalVersusSide(nearest))
      Request(S::kCallDfmRecordTarget, pOwner, pNearest);
    // The kind is cut to one byte for the notice, so it has to stay within 0 to 255 to arrive
    // unchanged.
    SendDfmNotice(kNoticeManeuver, pOwner, pNearest, static_cast<uint8_t>(nKind));
    if (bPlayerInfo && player.pDfmPursued == pOwner) Request(S::kCallPursuitSlotReset, pPlayer, pOwner);
  }
  Request(S::kCallRadioTargetFlag, pOwner, nullptr, 1);
}

void COrv7MissionDfmEvent::OnManeuverEnd(COrv7ObjBase* pOwner) {
  if (!HubRuns()) return;
  S& s = Services();
  // For another aircraft the notice names the player first and the owner second, with -1 where
  // OnManeuver passes the kind.
  if (IsPlayer(pOwner)) s.RaiseCameraEvent(9);
  else if (pOwner) Request(S::kCallManeuverNotice, s.GetPlayerObject(), pOwner, -1);
  Request(S::kCallRadioTargetFlag, pOwner, nullptr, 0);
}

void COrv7MissionDfmEvent::OnChaseStageStart(COrv7ObjBase* pOwner) {
  if (!HubRuns()) return;
  SMissionObjectInfo owner;
  Info(pOwner, &owner);
  if (owner.bPlayer) {
    // The ready step runs from here unless bit 0x20 is set and the stage is 1. Flags 0x22 at stage
    // 1 skip it; the same flags at stage 2 run it.
    const bool bReady = (owner.uDfmFlags & 0x20u) && owner.nDfmStage == 1;
    if (!bReady) OnChaseStageReady(pOwner);
    Services().SetHudDisplayFlag(512);
  }
  if (COrv7PlayMode::IsOnline() && pOwner && owner.bLocal) SendDfmNotice(kNoticeChaseStage, pOwner, nullptr);
}

void COrv7MissionDfmEvent::OnChaseStageEnd(COrv7ObjBase* pOwner, bool bResult) {
  if (!HubRuns()) return;
  if (IsPlayer(pOwner)) {
    // Only a failed stage raises a camera event; the tutorial signal comes with either result.
    if (!bResult) Services().RaiseCameraEvent(7);
    ORV::SendTutorialEvent(25);
  }
  Request(S::kCallRadioTargetFlag, pOwner, nullptr, 0);
}

// There is no player test in here, yet the camera, tutorial and statistic calls are made, so the
// caller must check first as OnChaseStageStart does.
void COrv7MissionDfmEvent::OnChaseStageReady(COrv7ObjBase* pObj) {
  if (!HubRuns()) return;
  S& s = Services();
  s.RaiseCameraEvent(6);
  Request(S::kCallRadioTargetFlag, pObj, nullptr, 1);
  ORV::SendTutorialEvent(9);
  s.RecordStatistic(S::kStatChaseReady);
  Request(S::kCallChaseRecordClear, pObj);
}

void COrv7MissionDfmEvent::OnCircleReached(COrv7ObjBase* pAircraft) {
  SMissionObjectInfo i;
  if (!HubRuns() || !Info(pAircraft, &i)) return;
  // A player advances with bit 0x2 set and 0x20 clear: flags 0x02 pass, 0x22 do not.
  if (i.bPlayer && (i.uDfmFlags & 0x2u) && !(i.uDfmFlags & 0x20u)) Request(S::kCallPursuitAdvance, pAircraft);
  else if (i.bNpc && i.nKind == 8) Request(S::kCallNpcFlightState, pAircraft);
}

// The kind changes nothing: each hit gets the same vibration, HUD flag and statistic.
void COrv7MissionDfmEvent::OnDfmHit(int32_t nKind) {
  if (!HubRuns()) return;
  S& s = Services();
  s.PlayVibration(59);
  s.SetHudDisplayFlag(8);
  s.RecordStatistic(S::kStatDfmHit);
  (void)nKind;
}

void COrv7MissionDfmEvent::MarkPlayerTarget() {
  if (!HubRuns() || !COrv7PlayMode::IsMissionRules()) return;
  SMissionObjectInfo player;
  if (Info(Services().GetPlayerObject(), &player) && player.pTarget) Request(S::kCallDfmMark, player.pTarget);
}

void COrv7MissionDfmEvent::RenewPursuitTimer(COrv7ObjBase* pAircraft, int32_t nTimer) {
  SMissionObjectInfo i;
  if (!HubRuns() || !Info(pAircraft, &i)) return;
  if (!i.bHasOnlinePart) return;
  // The A variant arrives with timer value 0 and B with 1; both go on to make the aircraft drop
  // its target.
  Request(S::kCallPursuitTimer, pAircraft, nullptr, nTimer);
  Request(S::kCallNpcDropTarget, pAircraft);
}

void COrv7MissionDfmEvent::OnNpcCommand(COrv7ObjBase* pNpc, int32_t nCommand) {
  if (!HubRuns()) return;
  SMissionObjectInfo player;
  const COrv7ObjBase* pPlayer = Services().GetPlayerObject();
  // The command is passed on only while the player is in DFM and the sender is some other object.
  if (!Info(pPlayer, &player) || !player.bInDfm || !player.bHasDfm || pNpc == pPlayer || !pNpc) return;
  Request(S::kCallNpcCommand, pNpc, nullptr, nCommand);
}

// Every object of kinds 2 to 6 with an online part (no object named: all of them).
void COrv7MissionDfmEvent::ResetPursuitTimers() {
  // 0 is the same value OnPursuitRelease sends for a single owner.
  if (HubRuns()) Request(S::kCallPursuitTimer, nullptr, nullptr, 0);
}
