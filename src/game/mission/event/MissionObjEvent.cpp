/*
 * Passes each report about a mission object or unit on to the systems that react to it, such as
 * replay, radio, sound, kill feed, network, tutorial, script and suspend data. The handlers keep
 * no state: they take a snapshot of the object through Info, then call the services singleton, the
 * mission manager and the suspension manager in a fixed order. Without a snapshot they return or
 * skip the steps that need it. Packets built here leave from the machine that flies the object or
 * from the one with authority, so that one change isn't sent by several machines.
 */
#include "game/mission/event/MissionObjEvent.h"

#include <cstring>

#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionScore.h"
#include "game/mission/ObjHandle.h"
#include "game/mission/PlayMode.h"
#include "game/mission/SuspensionManager.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"

using ORV::COrv7ObjBase;
using ORV::COrv7Unit;

namespace {

COrv7MissionEventServices& Services() { return COrv7MissionEventServices::Get(); }

// The first two masks are tested against uState and the third against uLife; they belong to
// different words and can't be combined.
constexpr uint32_t kUnitMemberBit = 0x4000u;
constexpr uint32_t kExplosionBit = 0x8000000u;
constexpr uint32_t kNoExplosionBit = 0x800000u;
// Exclusive upper bounds for what the suspension manager is told: slots 0 to 2047 and units 0 to
// 309 pass, other values are left out of its records.
constexpr int32_t kObjectSlots = 2048;
constexpr int32_t kUnitSlots = 310;

// A null object gives false without a call to the services, so callers can pass an unchecked
// pointer. After false, the callers here don't read pOut.
bool Info(const COrv7ObjBase* pObj, SMissionObjectInfo* pOut) {
  return pObj && Services().GetObjectInfo(pObj, pOut);
}

bool IsPlayerOrBot(const SMissionObjectInfo& i) { return i.bPlayer || i.bOtherPlayer || i.bBot; }

// A player that is not a bot (the local player or another one).
bool IsHumanPlayer(const SMissionObjectInfo& i) { return (i.bPlayer || i.bOtherPlayer) && !i.bBot; }

// The blend-level record (type 41, six bytes): the object's handle, so that it names the same
// object on the receiver, and one byte, here the path id the object's follower takes (its low
// byte; 0 for none and at the path's end); the last byte is unused.
void SendPathLevel(COrv7MissionEventServices& s, const COrv7ObjBase* pObj, int32_t nPathId) {
  uint8_t ab[6] = {};
  ORV::COrv7ObjHandle h;
  h.Set(pObj);
  // The copy below must fill bytes 0 to 3 exactly; a larger handle would run into byte 4, where
  // the path id goes.
  static_assert(sizeof(h) == 4);
  std::memcpy(ab, &h, sizeof(h));
  // Ids that differ by a multiple of 256 look alike to the receiver: 300 goes out as 44.
  ab[4] = static_cast<uint8_t>(nPathId & 0xFF);
  s.SendPacket(41, ab, sizeof(ab), 0xE0);
}

}  // namespace

void COrv7MissionObjEvent::OnObjCreated(COrv7ObjBase* pObj) {
  if (pObj) Services().RecordReplayEvent(5, pObj, 0.0f, 0);
}

void COrv7MissionObjEvent::OnObjActivated(COrv7ObjBase* pObj) {
  SMissionObjectInfo i;
  if (!Info(pObj, &i)) return;
  COrv7MissionEventServices& s = Services();
  // Relinking is for objects flagged as unit members; others go straight to the radio notice and
  // the sound.
  if (i.uState & kUnitMemberBit) s.RelinkUnitMember(pObj);
  s.RadioObjectNotice(0, pObj, 0);
  s.ObjectSound(0, pObj);
}

// The counterpart of OnObjActivated. It also tells the mission control and the suspension manager,
// both by slot number, that the object has gone.
void COrv7MissionObjEvent::OnObjDeactivated(COrv7ObjBase* pObj) {
  SMissionObjectInfo i;
  if (!Info(pObj, &i)) return;
  COrv7MissionEventServices& s = Services();
  if (COrv7MissionControl* c = g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl() : nullptr)
    c->OnObjRemoved(i.nSlot);
  s.RecordReplayEvent(3, pObj, 0.0f, 0);
  // OnObjDestroyed makes the same record, so an object that reports both its destruction and its
  // deactivation is recorded twice with equal arguments.
  if (i.nSlot >= 0 && i.nSlot < kObjectSlots)
    COrv7SuspensionManager::GetInstance().RecordObjectRemoved(i.nSlot, COrv7SuspensionManager::kRemovalAttribute);
  s.RadioObjectNotice(1, pObj, 0);
}

void COrv7MissionObjEvent::OnTargetChanged(COrv7ObjBase* pObj, COrv7ObjBase* pNew, COrv7ObjBase* pPrevious) {
  SMissionObjectInfo i, t;
  if (!Info(pObj, &i)) return;
  COrv7MissionEventServices& s = Services();
  // The snapshot t is read only after Info has succeeded; a null or unknown new target counts as
  // not being the player.
  const bool bNewIsPlayer = Info(pNew, &t) && t.bPlayer;
  // The replay keeps a target change only when the local player is on one side of it, as the one
  // aiming or as the new target.
  if (i.bPlayer || bNewIsPlayer) s.RecordReplayEvent(11, pObj, 0.0f, 0);
  // The local player's change is sent by its own machine and a bot's by the machine with
  // authority.
  if (COrv7PlayMode::IsOnline() && (i.bPlayer || (i.bBot && COrv7PlayMode::HasAuthority()))) {
    // The aircraft and its new target by their handles (slot and generation), so that they name
    // the same objects on the receiver; a target that is gone goes as the empty handle.
    ORV::COrv7ObjHandle ah[2];
    ah[0].Set(pObj);
    if (pNew && Info(pNew, &t)) ah[1].Set(pNew);
    s.SendPacket(13, ah, sizeof(ah), 0xE0);
  }
  if (i.bPlayer && g_pMissionManager) {
    if (COrv7TutorialControl* tut = g_pMissionManager->GetTutorialControl()) {
      // The kind is -1 both for no target and for a target without a snapshot; the second argument
      // of the call below tells the two apart.
      const int32_t nNewKind = pNew && Info(pNew, &t) ? t.nKind : -1;
      tut->OnTargetChange(true, pNew != nullptr, nNewKind, pPrevious != nullptr);
    }
  }
  s.RadioObjectNotice(3, pObj, 0);
}

// Marks the start on the unit's main order with flag 0x2, where OnPathEnd uses 0x4. An object
// without a unit index has no order to mark and sends no packet either.
void COrv7MissionObjEvent::OnPathStart(COrv7ObjBase* pObj, int32_t nPathId) {
  SMissionObjectInfo i;
  if (!Info(pObj, &i) || i.nUnitIndex < 0) return;
  COrv7MissionEventServices& s = Services();
  s.MarkUnitMainOrder(i.nUnitIndex, 0x2u);
  if (COrv7PlayMode::HasAuthority() && COrv7PlayMode::IsOnlineCoop()) SendPathLevel(s, pObj, nPathId);
}

void COrv7MissionObjEvent::OnPathEnd(COrv7ObjBase* pObj) {
  SMissionObjectInfo i;
  if (!Info(pObj, &i) || i.nUnitIndex < 0) return;
  COrv7MissionEventServices& s = Services();
  s.MarkUnitMainOrder(i.nUnitIndex, 0x4u);
  // The end travels as a path level of 0, the same bytes that a start with the default id would
  // send.
  if (COrv7PlayMode::HasAuthority() && COrv7PlayMode::IsOnlineCoop()) SendPathLevel(s, pObj, 0);
}

void COrv7MissionObjEvent::OnGunnerViewToggle(bool bPressed) {
  COrv7MissionEventServices& s = Services();
  if (bPressed) {
    s.RaiseCameraEvent(42);
    // Only the press reaches the tutorial; the release just raises its own camera event.
    ORV::SendTutorialEvent(36);
  } else {
    s.RaiseCameraEvent(43);
  }
}

// Adds kill feed rows for a lost player or bot, each made of a kind and two player numbers, with
// -1 for no second one. The victim's team is compared with the local player's, and an enemy loss
// is then split by game type. OnObjDestroyed calls this only online and outside coop.
void COrv7MissionObjEvent::AddKillFeed(COrv7ObjBase* pObj, uint32_t uCause) {
  COrv7MissionEventServices& s = Services();
  SMissionObjectInfo i, player, killer;
  if (!Info(pObj, &i) || !IsPlayerOrBot(i) || i.nPlayerNumber < 0) return;
  COrv7ObjBase* pPlayer = s.GetPlayerObject();
  // With no local player object the team falls back to 0, and the victim is compared with that.
  const int32_t nPlayerTeam = Info(pPlayer, &player) ? player.nTeam : 0;
  COrv7ObjBase* pKiller = i.nKillerId >= 0 ? s.FindObjectById(i.nKillerId) : nullptr;
  const bool bKiller = Info(pKiller, &killer);
  const bool bTypeTwo = s.GetTeamGameType() == 2;
  // Members whose DFM pursues the object: kind by the member being the local player.
  auto pursuers = [&](int32_t nKindLocal, int32_t nKindOther) {
    if (i.bBot || (uCause & 0x1u)) return;
    for (int32_t m = 0; m < 16; ++m) {
      SMissionObjectInfo p;
      COrv7ObjBase* pMember = s.GetMemberObject(m);
      if (!Info(pMember, &p) || !IsHumanPlayer(p) || !p.bDfmActive || p.pDfmPursued != pObj) continue;
      s.AddKillFeed(p.bPlayer ? nKindLocal : nKindOther, p.nPlayerNumber, i.nPlayerNumber);
    }
  };
  if (i.nTeam == nPlayerTeam) {
    // A human killer gives kind 2. Otherwise, a bot killer included, the loss is shown alone as
    // kind 3, except for the exact self cause: OnObjDestroyed adds kind 4 for that one, and a row
    // here would show the loss twice.
    if (bKiller && IsHumanPlayer(killer)) s.AddKillFeed(2, killer.nPlayerNumber, i.nPlayerNumber);
    else if (uCause != kDestroyCauseSelf) s.AddKillFeed(3, i.nPlayerNumber, -1);
    pursuers(2, 2);
  } else {
    // Outside game type 2 a kill is kind 1 whoever made it. In type 2 the local player's kill is
    // kind 1 and another's is kind 2, and the killer needs just a valid player number.
    if (!bTypeTwo) {
      if (bKiller && IsPlayerOrBot(killer) && killer.nPlayerNumber >= 0 && !i.bBot)
        s.AddKillFeed(1, killer.nPlayerNumber, i.nPlayerNumber);
      pursuers(1, 1);
    } else {
      if (bKiller && killer.nPlayerNumber >= 0 && !i.bBot)
        s.AddKillFeed(killer.bPlayer ? 1 : 2, killer.nPlayerNumber, i.nPlayerNumber);
      pursuers(1, 2);
    }
  }
}

// Works from one snapshot taken on entry, so the later steps still see the object as it was before
// the score, unit and control updates. If that snapshot can't be had, no system hears of the loss.
void COrv7MissionObjEvent::OnObjDestroyed(COrv7ObjBase* pObj, uint32_t uCause) {
  SMissionObjectInfo i;
  if (!Info(pObj, &i)) return;
  COrv7MissionEventServices& s = Services();
  // 1-2: the player's DFM target (the DFM part's own), the sounds and the vibration.
  if (i.bPlayer) {
    // This picks the first of two sounds, 2 for the local player and 1 for others; sound 3 follows
    // near the end for both.
    s.ObjectSound(2, pObj);
    s.PlayEventVibration(COrv7MissionEventServices::kVibrationDestroyed, pObj, 0);
  } else {
    s.ObjectSound(1, pObj);
  }
  // 3: the mission control.
  if (g_pMissionManager) {
    SOrv7ScoreObject victim, attacker;
    // The attacker is optional: without a killer, or without a score object for it, the manager
    // gets null in its place. Without a victim's score object the manager isn't called.
    COrv7ObjBase* pKiller = i.nKillerId >= 0 ? s.FindObjectById(i.nKillerId) : nullptr;
    const bool bAttacker = pKiller && s.GetScoreObject(pKiller, &attacker);
    if (s.GetScoreObject(pObj, &victim)) g_pMissionManager->OnObjDestroyed(bAttacker ? &attacker : nullptr, &victim, nullptr);
  }
  // 4: the unit.
  if (i.uState & kUnitMemberBit) s.UpdateDestroyedUnitMember(pObj);
  // The rule control learns of the change (a capital or a capture point down).
  if (COrv7MissionControl* c = g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl() : nullptr)
    c->OnObjUpdate(i.nSlot);
  // 5: online.
  if (COrv7PlayMode::IsOnline()) {
    // The causes are compared as whole values, not by bits, so a cause with one more bit set still
    // gets the killer camera.
    if (i.bPlayer && uCause != kDestroyCauseCrash && uCause != kDestroyCauseSelf) {
      // Three cases lead to the game over camera: the self-destroy flag under mission rules, no
      // killer (-1), and the player being its own killer. Another killer that can still be found
      // is set as the event target first, because camera event 53 follows right after. A killer id
      // whose object is gone changes no camera.
      if ((COrv7PlayMode::IsMissionRules() && (i.uSelfDestroy & 0x20u)) || i.nKillerId == -1) {
        s.PlayGameOverCamera();
      } else {
        COrv7ObjBase* pKiller = s.FindObjectById(i.nKillerId);
        if (pKiller && pKiller == pObj) {
          s.PlayGameOverCamera();
        } else if (pKiller) {
          s.SetEventTarget(pKiller);
          s.RaiseCameraEvent(53);
        }
      }
    }
    if (!COrv7PlayMode::IsOnlineCoop()) AddKillFeed(pObj, uCause);
    SMissionObjectInfo player;
    const bool bPlayerTeam = Info(s.GetPlayerObject(), &player) && player.nTeam == i.nTeam;
    // The other half of the exception in AddKillFeed: an own-team loss by the self cause gets its
    // single-name row here.
    if (uCause == kDestroyCauseSelf && bPlayerTeam && i.nPlayerNumber >= 0 && !COrv7PlayMode::IsOnlineCoop())
      s.AddKillFeed(4, i.nPlayerNumber, -1);
    s.NotifyBotAi(pObj, uCause);
  }
  // 6: sounds, radio, statistics, replay and the checkpoint's times.
  s.ObjectSound(3, pObj);
  s.RadioObjectNotice(2, pObj, uCause);
  s.RecordStatistic(COrv7MissionEventServices::kStatDestroyed);
  s.RecordReplayEvent(4, pObj, 0.0f, 0);
  if (i.nSlot >= 0 && i.nSlot < kObjectSlots)
    COrv7SuspensionManager::GetInstance().RecordObjectRemoved(i.nSlot, COrv7SuspensionManager::kRemovalAttribute);
}

// The blast and the effects hang on separate bits, so an object may make a blast without sound and
// vibration, or the reverse.
void COrv7MissionObjEvent::OnObjExplode(COrv7ObjBase* pObj) {
  SMissionObjectInfo i;
  if (!Info(pObj, &i)) return;
  COrv7MissionEventServices& s = Services();
  if (i.uState & kExplosionBit) s.MakeBlast(pObj);
  if (!(i.uLife & kNoExplosionBit)) {
    s.PlayEventVibration(COrv7MissionEventServices::kVibrationExplosion, pObj, 0);
    s.ObjectSound(4, pObj);
  }
}

// Spreads one hit to damage reactions, vibration, statistics, sound, network, tutorial and script.
// Whether the hit was fatal is read from the snapshot, so the damage must already be applied when
// this is called.
void COrv7MissionObjEvent::OnObjDamage(COrv7ObjBase* pObj, const SMissionImpact& impact) {
  SMissionObjectInfo i;
  if (!Info(pObj, &i)) return;
  const int32_t nDamageKind = impact.nDamageKind;
  COrv7ObjBase* pAttacker = impact.pAttacker;
  COrv7MissionEventServices& s = Services();
  if (COrv7PlayMode::IsPilotMission()) s.ReactToDamage(pObj, nDamageKind, pAttacker);
  if (i.bPlayer) s.PlayEventVibration(COrv7MissionEventServices::kVibrationDamage, pObj, nDamageKind);
  s.RecordStatistic(COrv7MissionEventServices::kStatDamage);
  if (i.bPlayer && (nDamageKind == 48 || nDamageKind == 53 || nDamageKind == 60)) s.PlaySoundCue(2, 98);
  const bool bDestroyed = i.IsDestroyed();
  // The machine that flies the object tells the others of its death with the next frame's
  // online step.
  if (COrv7PlayMode::IsOnline() && bDestroyed && (i.bPlayer || (i.bBot && COrv7PlayMode::HasAuthority())))
    s.QueueArmsImpact(impact.auRecord);
  // Comes before the script's early return, so the tutorial learns of a kill in missions where the
  // script isn't called. A death without an attacker isn't reported to it.
  if (pAttacker && bDestroyed && g_pMissionManager)
    if (COrv7TutorialControl* tut = g_pMissionManager->GetTutorialControl()) tut->OnObjDestroyed(pObj, pAttacker);
  // Gunner missions only, never for the silent damage kind.
  if (COrv7PlayMode::IsPilotMission() || nDamageKind == kSilentDamageKind) return;
  // Without an attacker the object stands in for it, so the script functions are never handed a
  // null second object.
  COrv7ObjBase* pBy = pAttacker ? pAttacker : pObj;
  COrv7MissionEvent::CallScriptObj2("OnObjDamage", pObj, pBy);
  if (!bDestroyed) return;
  // A fatal hit makes a second script call after OnObjDamage. The player's death passes on who
  // caused it, any other death passes the object that died.
  if (i.bPlayer) COrv7MissionEvent::CallScriptObj("OnPlayerDead", pBy);
  else COrv7MissionEvent::CallScriptObj("OnObjDead", pObj);
}

int32_t COrv7MissionObjEvent::FireDestructionWeapon(COrv7ObjBase* pObj) {
  SMissionObjectInfo i;
  if (!Info(pObj, &i)) return 0;
  // Data flag 0x20 selects generator 71 with a last argument of 1; without it the call is 58 with
  // 3. The result is 0 when there is no snapshot.
  const bool bLarge = (i.uDataFlags & 0x20u) != 0;
  return Services().CreateGenerator(pObj, bLarge ? 71 : 58, bLarge ? 1 : 3);
}

int32_t COrv7MissionObjEvent::FireCrashWeapon(COrv7ObjBase* pAircraft) {
  return pAircraft ? Services().CreateGenerator(pAircraft, 59, 1) : 0;
}

// Weapons lose the threat as their target for whichever helicopter avoids, even when its snapshot
// fails. The packet, camera, tutorial and feedback steps are for the local player's helicopter.
void COrv7MissionObjEvent::OnHeliAvoidance(COrv7ObjBase* pHeli, COrv7ObjBase* pThreat, int32_t nDirection) {
  COrv7MissionEventServices& s = Services();
  if (pThreat) s.DropTargetOfWeapons(pThreat);
  SMissionObjectInfo i;
  const bool bInfo = Info(pHeli, &i);
  // A direction other than 0 or 1 has no roll to send, but the local camera and sound steps below
  // still run.
  if (bInfo && i.bPlayer && COrv7PlayMode::IsOnline() && (nDirection == 0 || nDirection == 1)) {
    // The rolling record (type 24, 20 bytes): the helicopter's handle, its velocity and the
    // avoidance roll it starts, 30 for direction 0 and 31 for direction 1, which the members'
    // mirror of it plays.
    uint8_t ab[20] = {};
    ORV::COrv7ObjHandle h;
    h.Set(pHeli);
    std::memcpy(ab, &h, sizeof(h));
    float afVelocity[3] = {};
    // Velocity fills bytes 4 to 15 and the roll byte 16; bytes 17 to 19 stay 0. If the velocity
    // can't be read, zeros are sent.
    if (s.GetVelocity(pHeli, afVelocity)) std::memcpy(ab + 4, afVelocity, sizeof(afVelocity));
    ab[16] = static_cast<uint8_t>(nDirection == 0 ? 30 : 31);
    s.SendPacket(24, ab, sizeof(ab), 0xE0);
  }
  if (!bInfo || !i.bPlayer) return;
  // Event 35 is raised only while no event camera is active, so a running one isn't replaced; the
  // camera pass is requested in both cases.
  if (!s.HasEventCamera()) s.RaiseCameraEvent(35);
  SMissionCameraPass pass;
  pass.Set(0, -1, "CAMERA_PASS_NONE");
  pass.Set(1, 122, "CAMERA_PASS_HERI_AVOIDANCE_COCKPIT");
  pass.Set(2, 122, "CAMERA_PASS_HERI_AVOIDANCE_COCKPIT");
  s.RequestCameraPass(pass, false);
  if (COrv7TutorialControl* tut = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr)
    tut->OnCountedEvent(COrv7TutorialControl::kCountedHeliAvoidance);
  s.PlayVibration(19);
  s.PlaySoundCue(3, 27);
  s.RecordStatistic(COrv7MissionEventServices::kStatAvoidance);
}

void COrv7MissionObjEvent::OnHeliSnapTarget() {
  if (COrv7TutorialControl* tut = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr)
    tut->OnCountedEvent(COrv7TutorialControl::kCountedHeliSnap);
}

// Tells the mission control of the unit first, then the online part, the replay, the radio and the
// suspension manager. Replay and radio get the unit by id, so the replay event carries no object.
void COrv7MissionUnitEvent::OnUnitAppear(COrv7Unit* pUnit, int32_t nUnitId) {
  if (!pUnit) return;
  COrv7MissionEventServices& s = Services();
  if (COrv7MissionControl* c = g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl() : nullptr)
    c->OnUnitAppear(pUnit);
  s.UnitOnline(0, pUnit, 0);
  s.RecordReplayEvent(2, nullptr, 0.0f, nUnitId);
  s.RadioUnitNotice(0, nUnitId);
  if (nUnitId >= 0 && nUnitId < kUnitSlots) COrv7SuspensionManager::GetInstance().RecordUnitAppeared(nUnitId, true);
}

void COrv7MissionUnitEvent::OnUnitRespawn(COrv7Unit* pUnit, int32_t nUnitId, bool bPlayerUnit) {
  if (!pUnit) return;
  COrv7MissionEventServices& s = Services();
  // The player object is refreshed before the replay record is made; the record's 1.0 marks the
  // player's unit.
  if (bPlayerUnit) s.RefreshPlayerObject();
  // The replay store's re-appearance record (with the cut first for the player's unit).
  s.RecordReplayEvent(27, nullptr, bPlayerUnit ? 1.0f : 0.0f, nUnitId);
}

// Unlike the appearance, this reaches neither the mission control nor the online part, and it
// leaves no replay event.
void COrv7MissionUnitEvent::OnUnitDisappear(COrv7Unit* pUnit, int32_t nUnitId) {
  if (!pUnit) return;
  Services().RadioUnitNotice(1, nUnitId);
  if (nUnitId >= 0 && nUnitId < kUnitSlots) COrv7SuspensionManager::GetInstance().RecordUnitEnded(nUnitId, true);
}

// The first argument of UnitOnline names the report: 0 appear, 1 order begin, 2 order end, 3
// action flags. A null unit gives 0, the same result as a unit that isn't sent.
int32_t COrv7MissionUnitEvent::OnUnitOrderBegin(COrv7Unit* pUnit, int32_t nOrder) {
  return pUnit ? Services().UnitOnline(1, pUnit, nOrder) : 0;
}

void COrv7MissionUnitEvent::OnUnitOrderEnd(COrv7Unit* pUnit, int32_t nOrder) {
  if (pUnit) Services().UnitOnline(2, pUnit, nOrder);
}

int32_t COrv7MissionUnitEvent::OnUnitActionFlags(COrv7Unit* pUnit) {
  return pUnit ? Services().UnitOnline(3, pUnit, 0) : 0;
}

// The value goes through unchanged, so the caller must have packed it: step 7 of order 3 arrives
// as 307.
void COrv7MissionUnitEvent::OnUnitOrderValue(COrv7Unit* pUnit, int32_t nValue, bool bSend) {
  if (pUnit) Services().UnitOrderValue(pUnit, nValue, bSend);
}
