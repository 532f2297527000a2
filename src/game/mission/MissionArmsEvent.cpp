/*
 * Spreads news of weapons, from launch to hit and removal, to radio, HUD, replay, statistics,
 * vibration and the other members of an online game. The static hooks count each report, and most
 * then have an installed reader turn the engine's object into a plain record for the mission
 * event's arms part. The member handlers decide from owner, target and weapon class which services
 * hear of it. Records that came from the network are handled here too but are not sent out again.
 */
#include "game/mission/MissionArmsEvent.h"

#include <cstring>

#include "game/mission/ReplayManager.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/mission/event/EventPartHelpers.h"
#include "game/mission/event/MissionEvent.h"

using namespace orv_event;
using S = COrv7MissionEventServices;

namespace ORV {

namespace {

// A missing reader makes its hook stop after counting.
COrv7MissionArmsEvent::Readers g_readers;
constexpr int32_t kArmsClassFlare = 5;

COrv7MissionArmsEvent* Part() {
  COrv7MissionEvent* p = COrv7MissionEvent::GetInstance();
  return p ? &p->m_arms : nullptr;
}

// Classes 14 to 17 count only for the player's own weapons, class 19 for any owner.
bool IsHudWeaponClass(int32_t nClass, bool bPlayerOwner) {
  return (bPlayerOwner && nClass >= 14 && nClass <= 17) || nClass == 19;
}

// The arms-destroy packet: a weapon's end in flight that this member has the say over. The
// handle of what it hit is at 8: slot -1 (nothing) goes out as slot -2, and slot -2 marks a record
// that came from the network, which is never sent again. A bomb-string record naming the zero
// handle is not sent, nor the guns' shots of the own aircraft and of bot helicopters, which every
// side flies for itself.
void SendArmsDestroy(const uint8_t* pRecord, int32_t nWeaponKind) {
  constexpr int16_t kNoObject = -1, kFromNetwork = -2;
  COrv7ObjHandle hit, owner;
  static_assert(sizeof(hit) == 4, "the 4-byte object handle");
  std::memcpy(&hit, pRecord + 8, 4);
  std::memcpy(&owner, pRecord, 4);
  // The same four bytes as a plain number, because the zero handle is a different case from slot
  // -1.
  uint32_t uHit = 0;
  std::memcpy(&uHit, pRecord + 8, 4);
  if (hit.m_nId == kFromNetwork || (nWeaponKind == 16 && uHit == 0)) return;
  SMissionObjectInfo i;
  // Only the weapons this member flies: its own aircraft's and, with the say, the rest but the
  // other players' (the others refuse a record of what its sender does not control).
  if (!Info(owner.Get(), &i) || i.bOtherPlayer || (!i.bPlayer && !COrv7PlayMode::HasAuthority())) return;
  const bool bGun = (nWeaponKind >= 0 && nWeaponKind <= 5) || nWeaponKind == 21;
  if (bGun && (i.bPlayer || (i.bBot && i.bHelicopter))) return;
  // The change to the hit handle is made in a copy, since OnArmsDestroyed stores the caller's
  // record in the replay after this call.
  uint8_t ab[COrv7MissionArmsEvent::kArmsDestroySize];
  std::memcpy(ab, pRecord, sizeof(ab));
  if (hit.m_nId == kNoObject) {
    hit.m_nId = kFromNetwork;
    std::memcpy(ab + 8, &hit, 4);
  }
  Send(COrv7MissionArmsEvent::kPacketArmsDestroy, ab, sizeof(ab));
}

}  // namespace

void COrv7MissionArmsEvent::SetReaders(const Readers& readers) { g_readers = readers; }

void COrv7MissionArmsEvent::OnArmsRemoved(const COrv7Arms* pWeapon) {
  ++s_nArmsRemoved;
  SMissionWeapon w;
  if (COrv7MissionArmsEvent* p = Part())
    if (g_readers.pfnWeapon && g_readers.pfnWeapon(pWeapon, &w)) p->OnArmsEnd(w);
}

// Needs no reader: the record is built here, with the owner's handle at 0 and the shot serial at
// 4.
void COrv7MissionArmsEvent::OnGeneratorDestroyed(const COrv7ObjHandle& owner, int32_t nShotSerial,
                                                 int32_t nWeaponType, bool bReportsEnd) {
  ++s_nGeneratorsDestroyed;
  COrv7MissionArmsEvent* p = Part();
  if (!p) return;
  uint8_t ab[kGeneratorRemovalSize];
  static_assert(sizeof(owner) == 4, "the 4-byte object handle");
  std::memcpy(ab, &owner, 4);
  PutI32(ab + 4, nShotSerial);
  p->OnGeneratorRemoved(nWeaponType, bReportsEnd, ab);
}

// A player's flare is reported twice, first as a release and then as an ordinary shot.
void COrv7MissionArmsEvent::OnArmsSpawned(const COrv7Arms* pWeapon, const ::COrv7ArmsSpawnInfo& /*spawn*/) {
  ++s_nArmsSpawned;
  SMissionWeapon w;
  if (COrv7MissionArmsEvent* p = Part())
    if (g_readers.pfnWeapon && g_readers.pfnWeapon(pWeapon, &w)) {
      // A flare of the player is a flare release.
      if (w.nArmsClass == kArmsClassFlare && IsPlayer(w.pOwner)) p->OnFlareReleased(w);
      p->OnPlayerFire(w);
    }
}

void COrv7MissionArmsEvent::OnGeneratorCreated(const ::COrv7ArmsLaunchInfo& shot) {
  ++s_nGeneratorsCreated;
  SMissionWeapon w;
  if (COrv7MissionArmsEvent* p = Part())
    if (g_readers.pfnLaunch && g_readers.pfnLaunch(shot, &w)) p->OnGeneratorCreatedEvent(w);
}

// The reader fills both the raw record and the weapon kind, and a false answer drops the hit.
void COrv7MissionArmsEvent::OnArmsHit(const ::SArmsHitEvent& hit) {
  ++s_nArmsHits;
  uint8_t abRecord[kArmsDestroySize] = {};
  int32_t nKind = -1;
  if (COrv7MissionArmsEvent* p = Part())
    if (g_readers.pfnHit && g_readers.pfnHit(hit, abRecord, &nKind)) p->OnArmsDestroyed(abRecord, nKind);
}

void COrv7MissionArmsEvent::OnArmsAimed(const COrv7Arms* pWeapon) {
  ++s_nArmsAimed;
  SMissionWeapon w;
  if (COrv7MissionArmsEvent* p = Part())
    if (g_readers.pfnWeapon && g_readers.pfnWeapon(pWeapon, &w)) p->OnMissileAimed(w);
}

// Goes to another part of the mission event than the other hooks, and the last result is kept even
// without an event instance.
void COrv7MissionArmsEvent::OnMugbResult(int32_t nFlagged) {
  ++s_nMugbResults;
  s_nLastMugbResult = nFlagged;
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->m_asm.OnMugbResult(nFlagged);
}

// Closes what OnPlayerFire opened: the radio shot with true against false, the HUD weapon with
// false against true. Both handlers must use the same class test, or a HUD entry could be left
// without its removal.
void COrv7MissionArmsEvent::OnArmsEnd(const SMissionWeapon& w) {
  Request(S::kCallRadioShotRemoved, w.pOwner);
  Services().RadioShot(true, w);
  if (IsHudWeaponClass(w.nClass, IsPlayer(w.pOwner))) Services().HudWeapon(false, w);
}

// Warns only when a weapon of kind 1 is aimed at the player.
void COrv7MissionArmsEvent::OnMissileAimed(const SMissionWeapon& w) {
  if (w.nKind != 1 || !w.pTarget || !IsPlayer(w.pTarget)) return;
  ++s_nMissileWarnings;
  Services().ShowHudMessage(0xF0000004u);
}

// The online request goes out for any owner; the effect and the unit refresh are for the player
// alone.
int32_t COrv7MissionArmsEvent::OnGeneratorCreatedEvent(const SMissionWeapon& w) {
  Request(S::kCallOnlineLaunch, w.pOwner, nullptr, w.nClass);
  const bool bPlayer = IsPlayer(w.pOwner);
  if (w.nClass == 25 && bPlayer) Request(S::kCallPlayerEffect, w.pOwner, nullptr, 87);
  if (bPlayer) Request(S::kCallUnitRefresh, w.pOwner);
  return 0;
}

// Only the launchers that run while the trigger is held (the guns' bursts, types 0, 1 and 21,
// and the bomb string, type 16) end by the shooter's word; the others end by themselves on every
// side.
void COrv7MissionArmsEvent::OnGeneratorRemoved(int32_t nWeaponType, bool bReportsEnd, const uint8_t* pRecord) {
  // A launcher that does not report its end sends nothing, whatever its type.
  if (!pRecord || !bReportsEnd) return;
  if (nWeaponType == 0 || nWeaponType == 1 || nWeaponType == 16 || nWeaponType == 21)
    Send(kPacketGeneratorDestroy, pRecord, kGeneratorRemovalSize);
}

void COrv7MissionArmsEvent::OnSeekerLock(int32_t /*nSeeker*/) { SendTutorialEvent(12); }
void COrv7MissionArmsEvent::OnSeekerLost(int32_t /*nSeeker*/) { SendTutorialEvent(13); }

void COrv7MissionArmsEvent::OnFlareReleased(const SMissionWeapon& flare) { Request(S::kCallRadioFlare, flare.pOwner); }

// Runs for every shooter in spite of its name; the parts meant for the player are guarded by
// bPlayer. Statistics, replay, radio and vibration are told of all shots.
void COrv7MissionArmsEvent::OnPlayerFire(const SMissionWeapon& w) {
  S& s = Services();
  SMissionObjectInfo owner, target, second;
  // The owner may be unknown. Its fields are read only behind this flag, so a shot without an
  // owner still reaches the general services.
  const bool bOwner = Info(w.pOwner, &owner);
  const bool bPlayer = bOwner && owner.bPlayer;
  s.RecordReplayEvent(12, w.pOwner, 0.0f, w.nClass);
  s.RecordStatistic(S::kStatShot);
  // Under versus rules only the side with authority asks for this, and only for class 24 fired by
  // a human player.
  if (COrv7PlayMode::IsVersusRules() && COrv7PlayMode::HasAuthority() && w.nClass == 24 && bOwner &&
      (owner.bPlayer || owner.bOtherPlayer))
    Request(S::kCallOnlineLaunch, w.pOwner, nullptr, w.nClass);
  if (Info(w.pTarget, &target) && target.bHasDfm && w.nKind == 1) Request(S::kCallDfmCircleThreat, w.pTarget, w.pOwner);
  if (bPlayer) Request(S::kCallFireSound, w.pOwner, nullptr, w.nClass);
  if (Info(w.pSecond, &second) && (second.bNpc || second.bBot)) Request(S::kCallThreatNotice, w.pSecond, w.pOwner);
  if (bPlayer) Request(S::kCallTutorialFire, w.pOwner);
  if (IsHudWeaponClass(w.nClass, bPlayer)) s.HudWeapon(true, w);
  // The script counts its weapons from 0, so class 2 is passed as 0 and class 5 as 3. Pilot
  // missions make no such call.
  if (bPlayer && !COrv7PlayMode::IsPilotMission() && w.nClass >= 2 && w.nClass <= 5)
    COrv7MissionEvent::CallScriptInt("OnPlayerFire", w.nClass - 2);
  Request(S::kCallRadioPlayerFire, w.pOwner);
  s.RadioShot(false, w);
  s.PlayEventVibration(S::kVibrationFire, w.pOwner, w.nClass);
  // Classes 3 to 5 go to the gunship hook, and class 5 also shakes the camera with a recoil pass.
  if (bPlayer && w.nClass >= 3 && w.nClass <= 5) {
    Request(S::kCallGunshipHook, w.pOwner, nullptr, w.nClass);
    if (w.nClass == 5) {
      SMissionCameraPass pass;
      pass.SetAll(151, "CAMERA_PASS_GUN_SHIP_120mm_RECOIL");
      s.RequestCameraPass(pass, false);
    }
  }
  if (bOwner && owner.bBot && owner.pTarget) Request(S::kCallBotThreat, owner.pTarget);
}

// The filter in SendArmsDestroy affects only sending; records from the network still reach the
// replay, vibration and statistics.
void COrv7MissionArmsEvent::OnArmsDestroyed(const uint8_t* pRecord, int32_t nWeaponKind) {
  if (!pRecord) return;
  S& s = Services();
  Request(S::kCallOnlineArmsDestroy, nullptr, nullptr, nWeaponKind);
  if (COrv7PlayMode::IsOnline()) SendArmsDestroy(pRecord, nWeaponKind);
  s.RecordReplayEvent(16, nullptr, 0.0f, nWeaponKind);
  if (COrv7ReplayManager* m = COrv7ReplayManager::GetInstance()) {
    // The bytes are copied straight into the replay's struct, so the two sizes must stay equal.
    static_assert(sizeof(ORV::Replay::SArmsDestroyData) == kArmsDestroySize, "the arms-destroy record");
    ORV::Replay::SArmsDestroyData d;
    std::memcpy(&d, pRecord, sizeof(d));
    m->GetStore().RecordArmsDestroy(d);
  }
  // Kinds 6 to 18 give no vibration: 5 and 19 do, 10 does not.
  if (nWeaponKind < 6 || nWeaponKind > 18) s.PlayEventVibration(S::kVibrationArmsDestroyed, nullptr, nWeaponKind);
  s.RecordStatistic(S::kStatArmsDestroyed);
}

// Handles one hit in two stages: what concerns every impact comes first, then the HUD and camera
// reactions, which need a known aircraft and leave early when nobody should see them.
void COrv7MissionArmsEvent::OnImpact(const SMissionImpact& impact) {
  S& s = Services();
  Request(S::kCallMissionImpact, impact.pAircraft, impact.pAttacker);
  if (COrv7PlayMode::IsOnline() && !impact.IsFromNetwork()) {
    uint8_t ab[SMissionImpact::kSize];
    // The network mark is set in the copy only, so the replay store below gets the record as it
    // came.
    std::memcpy(ab, impact.auRecord, sizeof(ab));
    ab[SMissionImpact::kFlagByte] |= SMissionImpact::kFromNetwork;
    Send(kPacketImpact, ab, sizeof(ab));
  }
  Request(S::kCallImpactSound, impact.pAircraft, impact.pAttacker);
  s.RecordReplayEvent(17, impact.pAircraft, 0.0f, impact.nDamageKind);
  if (COrv7ReplayManager* m = COrv7ReplayManager::GetInstance()) m->GetStore().RecordArmsImpact(impact.auRecord);
  Request(S::kCallRadioImpact, impact.pAircraft, impact.pAttacker, impact.nDamageKind);

  SMissionObjectInfo aircraft, attacker;
  const bool bAircraft = Info(impact.pAircraft, &aircraft);
  const bool bAttacker = Info(impact.pAttacker, &attacker);
  // Only damage kind 0 shakes the player here; bit 0x20 of the aircraft's flags picks effect 54
  // over 22.
  if (bAircraft && aircraft.bPlayer && impact.nDamageKind == 0) s.PlayVibration((aircraft.uDfmFlags & 0x20u) ? 54 : 22);

  const int32_t nKind = impact.nDamageKind;
  const bool bAttackerIsPlayer = bAttacker && attacker.bPlayer;
  if (bAircraft && bAttackerIsPlayer) {
    // Kinds below 6 and kind 21 bring no hit message in the pilot branch below.
    const bool bLight = nKind < 6 || nKind == 21;
    // A hit on the own team takes this branch alone, so the hit and destroyed messages never
    // appear for it.
    if (aircraft.nTeam == attacker.nTeam) {
      Request(S::kCallRadioFriendlyKill, impact.pAircraft, impact.pAttacker);
      s.ShowHudMessage(0xF000000Du);
    } else if (COrv7PlayMode::IsPilotMission() && !(attacker.uDfmFlags & 0x6u) && !bLight && !attacker.bInDfm &&
               !(aircraft.uStateByte & 0x2u)) {
      // Message 23 is for a destroyed aircraft that is not of kind 7; otherwise it is 24.
      if (s.ProjectToScreen(impact.pAircraft) == 0)
        s.ShowHudMessage(aircraft.IsDestroyed() && aircraft.nKind != 7 ? 23u : 24u);
    }
  }
  if (!bAircraft) return;
  const int32_t nTemplate = s.GetWeaponTemplateKind(nKind);
  // Blast is tested before homing below, so kind 46 counts as blast even if its template is 1.
  const bool bBlast = nKind == 46 || nTemplate == 3;
  const bool bHoming = nTemplate == 1;
  const bool bSpecial = nKind == 1003 || nKind == 1004;
  // The player's own aircraft gets damage effects and then leaves, so it never reaches the hit
  // reactions further down.
  if (aircraft.bPlayer) {
    Request(S::kCallHudDamage, impact.pAircraft);
    if (aircraft.nCategory == 6) {
      // The value is a bit mask: 1 for a hit, plus 2 for a blast, so a blast gives 3.
      Request(S::kCallCameraHitMarks, impact.pAircraft, nullptr, 1 | (bBlast ? 2 : 0));
      Request(S::kCallDamageEffect, impact.pAircraft);
    } else if (bBlast) {
      Request(S::kCallCameraHitMarks, impact.pAircraft, nullptr, 3);
      Request(S::kCallDamageState, impact.pAircraft, nullptr, 5);
    } else if (bHoming) {
      Request(S::kCallCameraHitMarks, impact.pAircraft, nullptr, 1);
      Request(S::kCallDamageEffect, impact.pAircraft);
    } else if (bSpecial) {
      Request(S::kCallCameraHitMarks, impact.pAircraft, nullptr, 1);
    }
    return;
  }
  const bool bMarked = s.IsUnitMarkedForHits(impact.pAircraft);
  // Other aircraft react only if they are marked or the player hit them.
  if (!bMarked && !bAttackerIsPlayer) return;
  if (aircraft.bOtherPlayer && (aircraft.uStateByte & 0x2u)) return;
  // The reaction number joins both facts: blast gives 0, or 2 when marked; homing gives 1, or 3
  // when marked. Other weapons cause none.
  if (bBlast) Request(S::kCallHitReaction, impact.pAircraft, nullptr, bMarked ? 2 : 0);
  else if (bHoming) Request(S::kCallHitReaction, impact.pAircraft, nullptr, bMarked ? 3 : 1);
}

}  // namespace ORV
