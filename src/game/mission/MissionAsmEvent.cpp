/*
 * Translates notices about ASM path runs, bomb targeting and event cameras into numbered service
 * requests for the camera, HUD, radio, statistics, tutorial and online sides. The ASM handlers do
 * nothing unless a mission event hub exists, while the camera handlers make no such check. Within
 * a handler, work for the player's aircraft is split from work done for any unit, and online
 * records are sent on top of either. Handlers that read an object record test the lookup's result
 * before they use its fields.
 */
#include "game/mission/MissionAsmEvent.h"

#include "game/mission/BomberControl.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/TutorialControl.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/mission/event/EventPartHelpers.h"
#include "game/mission/event/MissionEvent.h"

using namespace orv_event;
using ORV::COrv7ObjBase;
using S = COrv7MissionEventServices;

namespace {

COrv7MissionAsmEvent g_own;
// Not owned: whoever installs a receiver must keep it alive until another one, or null, is set.
// Null brings the part's own object back into use.
COrv7MissionAsmEvent* g_pInstalled = nullptr;

bool HubRuns() { return COrv7MissionEvent::GetInstance() != nullptr; }

// Gives -1 and zero flags for a null path and for a failed lookup, overwriting whatever the lookup
// may have left in the locals. Callers can therefore use nId >= 0 as the test for a known path.
int32_t PathId(const COrv7AsmPath* pPath, uint32_t* puFlags = nullptr) {
  int32_t nId = -1;
  uint32_t uFlags = 0;
  if (!pPath || !Services().GetAsmPath(pPath, &nId, &uFlags)) nId = -1, uFlags = 0;
  if (puFlags) *puFlags = uFlags;
  return nId;
}

// ASM records of the online part: 0 start, 2 end, 4 path point, 5 attack.
enum : int32_t { kAsmOnlineStart = 0, kAsmOnlineEnd = 2, kAsmOnlinePoint = 4, kAsmOnlineAttack = 5 };

}  // namespace

COrv7MissionAsmEvent& COrv7MissionAsmEvent::Get() { return g_pInstalled ? *g_pInstalled : g_own; }
void COrv7MissionAsmEvent::SetInstance(COrv7MissionAsmEvent* pEvents) { g_pInstalled = pEvents; }

// The number is dropped when no hub exists; nothing is queued for a later one.
void COrv7MissionAsmEvent::RaiseEvent(int32_t nEvent) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->Raise(static_cast<uint32_t>(nEvent));
}

// Unit order, radio and online record go out for any owner, even when the path id is -1. Only the
// player's run touches the player state, tutorial and statistics.
void COrv7MissionAsmEvent::OnAsmStart(COrv7ObjBase* pOwner, const COrv7AsmPath* pPath) {
  if (!HubRuns()) return;
  S& s = Services();
  const int32_t nId = PathId(pPath);
  s.RaiseCameraEvent(12);
  Request(S::kCallUnitAsmPath, pOwner, nullptr, nId);
  Request(S::kCallRadioAsmStart, pOwner, nullptr, nId);
  if (IsPlayer(pOwner)) {
    Request(S::kCallPlayerAsmState, pOwner, nullptr, 1);
    Request(S::kCallTutorialAsm, pOwner);
    s.RecordStatistic(S::kStatAsmStart);
  }
  if (COrv7PlayMode::IsOnline()) Request(S::kCallOnlineAsm, pOwner, nullptr, kAsmOnlineStart);
}

// With no path there is no id to pass on, so this variant skips the unit, radio and online
// requests. It still counts as an ASM start in the player's statistics.
void COrv7MissionAsmEvent::OnAsmStartNoPath(COrv7ObjBase* pAircraft) {
  if (!HubRuns()) return;
  S& s = Services();
  s.RaiseCameraEvent(13);
  if (IsPlayer(pAircraft)) {
    s.RecordStatistic(S::kStatAsmStart);
    s.SetHudDisplayFlag(1024);
  }
}

void COrv7MissionAsmEvent::OnAsmEnd(COrv7ObjBase* pOwner, int32_t /*nAlive*/, int32_t nAliveFlagged,
                                    int32_t /*nTotal*/, bool bFinished, const COrv7AsmPath* pPath) {
  if (!HubRuns()) return;
  S& s = Services();
  uint32_t uRecord = 0;
  const int32_t nId = PathId(pPath, &uRecord);
  s.RaiseCameraEvent(14);
  // The start sent the real path id in this request; -1 here tells the unit it has none.
  Request(S::kCallUnitAsmPath, pOwner, nullptr, -1);
  SMissionObjectInfo i;
  const bool bInfo = Info(pOwner, &i);
  if (bInfo && i.bPlayer) {
    Request(S::kCallAsmWeaponReturn, pOwner);
    Request(S::kCallPlayerAsmState, pOwner, nullptr, 0);
    // The top-bit HUD flag needs all three conditions: bit 0x40 in the path's flags, plane class 4
    // and plane flag 0x200. A path that could not be looked up has zero flags and so takes the
    // 2048 branch.
    if ((uRecord & 0x40u) && s.GetPlayerPlaneClass() == 4 && (s.GetPlayerPlaneFlags() & 0x200u))
      s.SetHudDisplayFlag(0x80000000u);
    else
      s.SetHudDisplayFlag(2048);
    s.RecordStatistic(S::kStatAsmEnd);
  }
  Request(S::kCallRadioAsmEnd, pOwner, nullptr, nAliveFlagged);
  if (COrv7FlightMissionControl::GetCurrent()) Request(S::kCallFlagAsm, pOwner);
  // bInfo comes before the destroyed test because the record holds nothing usable when the lookup
  // failed. A destroyed owner sends no end record.
  if (COrv7PlayMode::IsOnline() && bInfo && !i.IsDestroyed()) {
    // An unfinished run sends 2 and a finished one 2 + 1 = 3, so the value after kAsmOnlineEnd is
    // taken and must not be given to another record.
    Request(S::kCallOnlineAsm, pOwner, nullptr, kAsmOnlineEnd + (bFinished ? 1 : 0));
    if (COrv7PlayMode::IsOnlineCoop() && nId >= 0) Request(S::kCallRemoteAsmPath, pOwner, nullptr, nId);
  }
}

void COrv7MissionAsmEvent::OnAsmEndNoPath(COrv7ObjBase* pAircraft) {
  if (!HubRuns()) return;
  Services().RaiseCameraEvent(14);
  if (IsPlayer(pAircraft)) Services().SetHudDisplayFlag(2048);
}

void COrv7MissionAsmEvent::OnAsmPathPoint(COrv7ObjBase* pAircraft, const COrv7AsmPath* pPath, int32_t nValue) {
  if (!HubRuns()) return;
  Services().RaiseCameraEvent(11);
  SMissionObjectInfo i;
  const bool bInfo = Info(pAircraft, &i);
  if (bInfo && i.bPlayer) Request(S::kCallUnitPathPoint, pAircraft, nullptr, nValue);
  // A point with value 0 still raises the camera event and, for the player, the unit request, but
  // it is not reported online.
  if (COrv7PlayMode::IsOnline() && nValue != 0 && bInfo && !i.IsDestroyed()) {
    Request(S::kCallOnlineAsm, pAircraft, nullptr, kAsmOnlinePoint);
    const int32_t nId = PathId(pPath);
    if (COrv7PlayMode::IsOnlineCoop() && nId >= 0) Request(S::kCallRemoteAsmPath, pAircraft, nullptr, nId);
  }
}

// The player's attack drives view, camera, vibration, statistics and attack count. Another unit's
// attack skips all of these but is still recorded online.
void COrv7MissionAsmEvent::OnAsmAttack(COrv7ObjBase* pAircraft, bool bSpecial) {
  if (!HubRuns()) return;
  S& s = Services();
  SMissionObjectInfo i;
  const bool bInfo = Info(pAircraft, &i);
  const bool bPlayer = bInfo && i.bPlayer;
  if (bPlayer) {
    // This bit comes from the path record's flags. The test for the tutorial further down uses the
    // same mask on a different word, the ASM data flags, so the two can differ.
    const bool bSpecialPath = (s.GetPlayerAsmRecordFlags() & 0x20u) != 0;
    Request(S::kCallAttackView, i.pTarget, nullptr, bSpecial ? 1 : 0);
    if (bSpecialPath) {
      s.RaiseCameraEvent(47);
      Request(S::kCallPlayerEffect, pAircraft, nullptr, 63);
    } else {
      // The conditional applies to the whole && expression: view kind 1 with a parameter of 0.6
      // raises event 12, while exactly 0.5, or any other view kind, raises 10.
      s.RaiseCameraEvent(s.GetCameraViewKind() == 1 && s.GetCategoryCameraParameter() > 0.5f ? 12 : 10);
    }
    if (s.GetPlayerAsmDataFlags() & 0x20u) {
      ORV::SendTutorialEvent(39);
      Request(S::kCallTutorialAsm, pAircraft, nullptr, 1);
    }
    s.PlayEventVibration(S::kVibrationAsmAttack, pAircraft, bSpecial ? 1 : 0);
    s.RecordStatistic(S::kStatAsmAttack);
    Request(S::kCallAttackCount, pAircraft);
    Request(S::kCallUnitRefresh, pAircraft);
  }
  if (COrv7PlayMode::IsOnline()) Request(S::kCallOnlineAsm, pAircraft, nullptr, kAsmOnlineAttack);
  if (bPlayer) Request(S::kCallUnitAttack, pAircraft);
  s.SetHudDisplayFlag(1024);
  if (bSpecial && COrv7PlayMode::IsOnline() && bInfo) Request(S::kCallRadioOnlineTime, pAircraft, nullptr, 2);
}

void COrv7MissionAsmEvent::SetPlayerAsmMark() {
  if (HubRuns()) Request(S::kCallPlayerAsmMark, nullptr, nullptr, 1);
}
void COrv7MissionAsmEvent::ClearPlayerAsmMark() {
  if (HubRuns()) Request(S::kCallPlayerAsmMark, nullptr, nullptr, 0);
}

// A nonzero flag requests the camera target before raising event 37; zero asks for the target view
// instead. Without a player DFM part neither happens.
void COrv7MissionAsmEvent::OnMugbResult(int32_t nFlag) {
  if (!HubRuns() || !Services().HasPlayerDfmPart()) return;
  if (nFlag) {
    Request(S::kCallCameraTarget);
    Services().RaiseCameraEvent(37);
  } else {
    Request(S::kCallTargetViewRequest);
  }
}

void COrv7MissionAsmEvent::OnMugbFire(COrv7ObjBase* pAircraft, const COrv7BomberControl::Candidate* pCandidates,
                                      int32_t nCount, int32_t nIndex) {
  // The index must lie inside the candidate array because it is handed on as the starting
  // position: with a count of 3, only 0 to 2 pass.
  if (!HubRuns() || !pCandidates || nCount <= 0 || nIndex < 0 || nIndex >= nCount) return;
  COrv7FlightMissionControl* f = COrv7FlightMissionControl::GetCurrent();
  if (!f) return;
  Request(S::kCallBomberTargets, pAircraft, nullptr, nIndex);
  f->GetBomberControl()->CollectTargets(pCandidates, nCount, nIndex);
}

void COrv7MissionAsmEvent::OnMugbTargetMarked(COrv7ObjBase* pAircraft) {
  if (!HubRuns()) return;
  COrv7FlightMissionControl* f = COrv7FlightMissionControl::GetCurrent();
  if (!f || !pAircraft) return;
  Request(S::kCallBomberMarked, pAircraft);
  f->GetBomberControl()->OnMugbTgtMarkedEvent(pAircraft);
}

// Carries only the path id and no object, unlike the same request made at a path's end or point.
void COrv7MissionAsmEvent::OnRemoteAsmPath(int32_t nPathId) {
  if (HubRuns() && COrv7PlayMode::IsOnlineCoop()) Request(S::kCallRemoteAsmPath, nullptr, nullptr, nPathId);
}

// Pilot missions hold the aircraft's controls, other modes lock the input. The mode is read again
// when the view ends, so it has to be the same at both ends for the release to match the hold.
void COrv7MissionCameraEvent::OnEventViewStart(int32_t nHold, int32_t nValueA, int32_t nValueB) {
  S& s = Services();
  const COrv7ObjBase* pPlayer = s.GetPlayerObject();
  Request(COrv7PlayMode::IsPilotMission() ? S::kCallHoldControls : S::kCallInputLock, pPlayer, nullptr, nHold);
  (void)nValueA;
  (void)nValueB;
  Request(S::kCallSoundView, nullptr, nullptr, nHold);
}

void COrv7MissionCameraEvent::OnEventViewStartChecked(int32_t nCamera, int32_t nValueA, int32_t nValueB) {
  // Only the low byte of the camera number is checked, so 0x0134 is looked up as 0x34. The result
  // of that check, not the camera number, becomes the hold value.
  OnEventViewStart(Services().CheckCameraResource(nCamera & 0xFF), nValueA, nValueB);
}

// Undoes the hold or lock made at the start of the view, and in pilot missions also sends tutorial
// event 21.
void COrv7MissionCameraEvent::OnEventViewEnd(int32_t nHold, int32_t /*nValueA*/, int32_t /*nValueB*/) {
  const COrv7ObjBase* pPlayer = Services().GetPlayerObject();
  if (COrv7PlayMode::IsPilotMission()) {
    Request(S::kCallReleaseControls, pPlayer, nullptr, nHold);
    ORV::SendTutorialEvent(21);
  } else {
    Request(S::kCallInputUnlock, pPlayer, nullptr, nHold);
  }
  Request(S::kCallSoundViewEnd, nullptr, nullptr, 0);
}

void COrv7MissionCameraEvent::OnImpactView(COrv7ObjBase* pObj, int32_t nSoundEvent, int32_t nFlag) {
  if (COrv7TutorialControl* t = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr)
    t->OnImpactCamera(pObj);
  // Sound numbers share one request and are kept apart by an offset: event 5 goes out as 5, as
  // 2005 with the flag set, and as 1005 from a gaze target.
  Request(S::kCallSoundEvent, pObj, nullptr, (nFlag ? 2000 : 0) + nSoundEvent);
}

void COrv7MissionCameraEvent::OnImpactViewEnd() { Request(S::kCallSoundViewEnd, nullptr, nullptr, 0); }
void COrv7MissionCameraEvent::OnGazeTarget(COrv7ObjBase* pObj, int32_t nSoundEvent) {
  Request(S::kCallSoundEvent, pObj, nullptr, 1000 + nSoundEvent);
}
// Passes 1 where the ends of the event and impact views pass 0, which lets the receiver tell a
// gaze end from those.
void COrv7MissionCameraEvent::OnGazeEnd() { Request(S::kCallSoundViewEnd, nullptr, nullptr, 1); }
void COrv7MissionCameraEvent::OnPlayerTrace(const void* pRecord) {
  if (pRecord) Request(S::kCallPlayerTrace);
}
void COrv7MissionCameraEvent::OnDirectorEvent31() { Request(S::kCallViewSoundClear); }

void COrv7MissionCameraEvent::OnMissileChase(const COrv7ObjBase* pMissileTarget) {
  if (COrv7PlayMode::GetCurrentMissionId() != 1 || !pMissileTarget) return;
  // Compares object identity, not names. A failed name lookup cannot match, because a null target
  // has already been turned away.
  if (Services().FindObjectByName("03_en_fighter_11_01") == pMissileTarget) Request(S::kCallMusic, nullptr, nullptr, 1);
}
