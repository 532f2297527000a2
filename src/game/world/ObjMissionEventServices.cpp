#include "game/world/ObjMissionEventServices.h"

#include <cstdio>
#include <cstring>

#include "app/info/InfoTables.h"
#include "game/ai/BotAI.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ArmsImpact.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraManager.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/flight/ObjAsm.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/hud/Hud.h"
#include "game/hud/HudDisplay.h"
#include "game/hud/HudStrategyLog.h"
#include "game/input/Orv7Input.h"
#include "render/CameraSet.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/effect/Effect.h"
#include "game/object/core/HudRequests.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/MissionScore.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/world/ObjRadioWorld.h"
#include "game/world/ObjStatsEvents.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/MissionSound.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjSoundWorld.h"
#include "game/object/Vibration.h"
#include "game/resource/GameResource.h"
#include "game/unit/UnitKinds.h"
#include "game/unit/UnitManager.h"
#include "game/mission/replay/ReplayRecords.h"
#include "online/MissionNetwork.h"
#include "online/RespawnControl.h"
#include "online/MissionOnline.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "ui/MessageWindow.h"
#include "ui/UIManager.h"
#include "ui/online/UICtrlOnline.h"
#include "sound/SoundDirector.h"

namespace ORV {

namespace {

COrv7ObjBase* Mutable(const COrv7ObjBase* p) { return const_cast<COrv7ObjBase*>(p); }

COrv7ObjManager* Objects() { return CurrentObjManager(); }

// An object's id for the radio, -1 for none.
int32_t IdOf(const COrv7ObjBase* p) { return p && p->m_nObjId >= 0 && p->m_nObjId < 0xFFFF ? p->m_nObjId : -1; }

// The hub's services: objects, units, the vibration, the HUD's messages, display flags,
// objectives notice, weapon displays and damage flash, the tips information, the camera
// director's passes, events, game-over camera and focus and the UI's demo screens are the game's;
// the rest keeps the recording default until its owner is built.
class Services : public COrv7MissionEventServices {
public:
  // The hub's statistics reach the statistics manager, which counts them under its guard.
  // A destroyed member's unit counts its members again (the rules read the damage level).
  void UpdateDestroyedUnitMember(COrv7ObjBase* pObj) override {
    COrv7MissionEventServices::UpdateDestroyedUnitMember(pObj);
    if (COrv7Unit* pUnit = pObj ? COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId) : nullptr)
      pUnit->UpdateDamagePercent();
  }
  // The unit manager's end of the mission: every unit halted (the clear and the game over), the
  // end-marked units at the mission result (those of the other teams taking action flag 1 first),
  // and the active units of the other teams marked with an action flag.
  void HaltAllUnits() override {
    COrv7MissionEventServices::HaltAllUnits();
    COrv7UnitManager::GetInstance().EndAllUnits();
  }
  void HaltEndMarkedUnits() override {
    COrv7MissionEventServices::HaltEndMarkedUnits();
    COrv7UnitManager::GetInstance().OnMissionSuccess();
  }
  // The members' units follow the phase: the unit of each member slot's object advances its main
  // order to the objective's step.
  void AdvanceMemberUnits(int32_t nObjective) override {
    COrv7MissionEventServices::AdvanceMemberUnits(nObjective);
    COrv7ObjManager* pObjects = Objects();
    if (!pObjects) return;
    for (int32_t nMember = 0; nMember < COrv7ObjManager::kMembers; ++nMember)
      if (const COrv7ObjBase* pObj = pObjects->GetMemberSlotObj(nMember))
        if (COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId))
          pUnit->m_mainOrder.Advance(nObjective);
  }
  void MarkOtherTeamUnits(uint32_t uActionFlag) override {
    COrv7MissionEventServices::MarkOtherTeamUnits(uActionFlag);
    COrv7ObjManager* pObjects = Objects();
    const int32_t nPlayerSide = pObjects ? pObjects->m_hold.m_nPlayerSide : 1;
    COrv7UnitManager& units = COrv7UnitManager::GetInstance();
    for (int32_t u = 0; u < COrv7UnitManager::kUnits; ++u) {
      COrv7Unit* p = units.GetUnit(u);
      if (p && (p->GetFlags() & COrv7Unit::kAppeared) != 0 && p->m_nSide != nPlayerSide)
        p->SetActionFlags(p->m_uActionFlags | uActionFlag, -1.0f);
    }
  }
  // A phase start sets the object manager's iterator filter to its objective: under mission
  // rules the iterator then holds the objects of no objective and those of this one.
  void SetObjectFilter(int32_t nObjective) override {
    COrv7MissionEventServices::SetObjectFilter(nObjective);
    if (COrv7ObjManager* pObjects = Objects()) pObjects->SetIteratorFilter(nObjective);
  }
  // The UI's demo screens (the scene-change caption, the focus's gaze buttons) are one-frame
  // requests to its demo overlay.
  void RequestDemoScreen(int32_t nScreen) override {
    COrv7MissionEventServices::RequestDemoScreen(nScreen);
    COrv7UIManager::GetInstance().RequestDemoUi(nScreen);
  }
  // The player plane's flight engine takes the disturbance pattern (0 or 1).
  void SetPlayerDisturbance(int32_t nPattern) override {
    COrv7MissionEventServices::SetPlayerDisturbance(nPattern);
    COrv7ObjPlayer* pPlayer = COrv7ObjPlayer::From(GetPlayerObject());
    if (auto* e = pPlayer ? dynamic_cast<COrv6FlightEnginePlayer*>(pPlayer->m_pFlightEngine) : nullptr)
      e->SetDisturbance(nPattern, true);
  }
  // The running online battle's result code (0 undecided or outside one).
  static int32_t BattleResult() {
    COrv7MissionControl* p = g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl() : nullptr;
    const auto* pBattle = dynamic_cast<const COrv7OnlineBattleControl*>(p);
    return pBattle ? pBattle->GetBattleResult() : 0;
  }
  void RecordStatistic(int32_t nKind) override {
    COrv7MissionEventServices::RecordStatistic(nKind);
    COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
    switch (nKind) {
      case kStatMissionCleared: stats.OnMissionClear(); break;
      case kStatMissionStart: stats.OnSortie(); break;
      case kStatContinuation: stats.OnCheckpoint(); break;
      case kStatFocus: stats.OnFocusSuccess(); break;
      case kStatAvoidance: stats.OnAvoidance(); break;
      case kStatDfmStart: stats.OnDfmStart(); break;
      case kStatAsmStart: stats.OnAsmStart(); break;
      case kStatRespawn: stats.OnRespawn(); break;
      case kStatObjectiveStart: stats.OnObjectiveStart(); break;
      case kStatDfmEnd: stats.OnDfmEnd(); break;
      // The clear director's start records the mission result: in an online co-op game that is
      // the co-op clear, whose experience the host commits at the last phase (elsewhere the
      // co-op clear does nothing).
      case kStatMissionResult: stats.OnCoopClear(); break;
      // The host's decided battle: its result record is made and goes to the members.
      case kStatBattleCategory: stats.OnBattleResult(BattleResult()); break;
      case kStatBattleEnd:
        stats.OnBattleEnd(COrv7MissionOnlineEvent::GetResultCategory(BattleResult()));
        break;
      default: break;
    }
  }
  // A member who left the battle: the statistics clear the slot's counters, experience block,
  // MVP counts and battle-royal points.
  void RecordMemberRemoved(int32_t nMember) override {
    COrv7MissionEventServices::RecordMemberRemoved(nMember);
    COrv7StatsManager::GetInstance().OnPlayerLeft(nMember);
    char sz[32];
    std::snprintf(sz, sizeof sz, "member %d removed", nMember);
    lobbyevents::Line(sz);
  }
  bool GetObjectInfo(const COrv7ObjBase* pObj, SMissionObjectInfo* pOut) override {
    if (!pObj || !pOut) return false;
    COrv7ObjBase* o = Mutable(pObj);
    SMissionObjectInfo& i = *pOut;
    i = SMissionObjectInfo();
    i.bPlayer = o->IsPlayer();
    i.bOtherPlayer = o->IsOtherPlayer();
    i.bBot = o->IsBot();
    i.nKind = o->GetKind();
    i.nSlot = o->m_nObjId;
    i.nTeam = o->m_nSide;
    i.nUnitIndex = o->m_nUnitId >= 0 && o->m_nUnitId < COrv7UnitManager::kUnits ? o->m_nUnitId : -1;
    i.uState = o->m_uState;
    i.uLife = o->m_life.m_uFlags;
    i.nKillerId = o->m_life.m_nKillerId;
    i.bHasDfm = o->GetDfm() != nullptr;
    i.pTarget = o->GetTarget();
    i.bNpc = o->IsNpc();
    i.bHelicopter = o->GetCategory() == 5;
    i.bOnlineAircraft = o->IsOnlineAircraft() || i.bPlayer || i.bOtherPlayer || i.bBot;
    i.bLocal = !i.bOtherPlayer && (!i.bBot || COrv7PlayMode::HasAuthority());
    i.bHasOnlinePart = o->m_pOnline != nullptr;
    // The member whose aircraft it is (its online part's member slot).
    if (o->m_pOnline && o->m_pOnline->m_nMemberIndex >= 0 && o->m_pOnline->m_nMemberIndex < 16)
      i.nPlayerNumber = o->m_pOnline->m_nMemberIndex;
    const zylib::Vector4& v = o->GetPosition();
    i.afPosition[0] = v.x;
    i.afPosition[1] = v.y;
    i.afPosition[2] = v.z;
    if (COrv7Obj_Dfm* d = o->GetDfm()) {
      i.uDfmFlags = d->m_uFlags;
      i.bDfmActive = (d->m_uFlags & 0x2u) != 0;
      for (int32_t k = 0; k < 4; ++k) i.apPursuers[k] = d->m_hPursuer[k].Get();
    }
    return true;
  }
  // The channel sends what the hub's parts send; the calls whose owners the game has go to them.
  void SendPacket(int32_t nType, const void* pPayload, size_t uSize, uint8_t uDestination) override {
    COrv7MissionEventServices::SendPacket(nType, pPayload, uSize, uDestination);
    COrv7MissionNetwork::Send(nType, pPayload, uSize, uDestination);
  }
  // The send-state stack is the packet channel's stack of send blocks (the state as the reason).
  void PushSendState(int32_t nState) override {
    COrv7MissionEventServices::PushSendState(nState);
    if (COrv7MissionNetwork* p = COrv7MissionNetwork::GetActive()) p->PushSendBlock(nState);
  }
  void PopSendState() override {
    COrv7MissionEventServices::PopSendState();
    if (COrv7MissionNetwork* p = COrv7MissionNetwork::GetActive()) p->PopSendBlock();
  }
  // The hub has sent the restart request; the online part counts down to the restart.
  void StartRestartCountdown(bool bFromCheckpoint) override {
    COrv7MissionEventServices::StartRestartCountdown(bFromCheckpoint);
    COrv7MissionOnline::StartCountdown(bFromCheckpoint ? 1 : 0, 0.0f);
  }
  void QueueArmsImpact(const uint8_t* pRecord) override {
    COrv7MissionEventServices::QueueArmsImpact(pRecord);
    COrv7MissionOnline::QueueArmsImpact(pRecord);
  }
  void Request(ECall eCall, const COrv7ObjBase* pA, const COrv7ObjBase* pB, int32_t nValue) override {
    COrv7MissionEventServices::Request(eCall, pA, pB, nValue);
    switch (eCall) {
      case kCallMessageIconOnly: COrv7MessageWindow::GetInstance().ShowIconOnly(); break;
      // A cut-scene's start (or a skipped cut phase) tells the flight paths that the ASM state
      // changed.
      case kCallFlightPathsReset:
        if (COrv7FlightPathDataBase* pPaths = COrv7FlightPathDataBase::GetInstance()) pPaths->NotifyAsmStateChanged();
        break;
      // The respawn control: a countdown for a member whose place the computer takes, the
      // snapshot of a change's start, a member's confirmation of a change.
      case kCallRespawnCountdown: COrv7RespawnControl::GetInstance().StartCountdown(nValue); break;
      case kCallRespawnRecord: COrv7RespawnControl::GetInstance().TakeSnapshot(nValue); break;
      // A member's aircraft changes (or a member joined): the game resource loads its airframe.
      case kCallAircraftLoader: GetGameResource().OnMemberAircraftChange(nValue); break;
      case kCallRespawnConfirm: COrv7RespawnControl::GetInstance().Confirm(nValue / 16, nValue % 16); break;
      case kCallMessageClose: COrv7MessageWindow::GetInstance().Close(-1, 0); break;
      // A member's aircraft leaves play for its respawn (the local player's own, or a member's
      // mirror on its respawn packet); its unit's next appearance brings it back.
      case kCallMemberDeactivate:
        if (pA && pA->HasState(COrv7ObjBase::kActive)) Mutable(pA)->Deactivate();
        break;
      case kCallHudFlagClear: ClearHudFlag(static_cast<uint32_t>(nValue)); break;
      // A hit on the player's aircraft starts the HUD's damage flash; a respawn's start in the
      // team game types 1 and 4 leaves the HUD's online object id at none (9999).
      case kCallHudDamage:
        if (COrv7Hud* pHud = COrv7Hud::GetInstance()) pHud->GetParameter().StartDamageFlash();
        break;
      case kCallOnlineTimer:
        if (COrv7Hud* pHud = COrv7Hud::GetInstance(); pHud && nValue == 9999)
          pHud->GetParameter().m_nOnlineObjectId = nValue;
        break;
      // A co-op member who left: the unit of its mirror, another player's unit, disappears.
      case kCallUnitDisappear:
        if (COrv7Unit* pUnit = pA ? COrv7UnitManager::GetInstance().GetUnit(pA->m_nUnitId) : nullptr)
          if (pUnit->IsOtherPlayerUnit()) pUnit->Disappear();
        break;
      // The state events' control hold of the player object: with 1 (the online pause, where the
      // game goes on) the hold bit is set and its end clears it; with 0 (the offline pause, the
      // game over, a cut-scene) the player's own hold leaves the bit as it is.
      case kCallPlayerHold:
        if (COrv7ObjPlayer* pPlayer = COrv7ObjPlayer::From(Mutable(pA))) pPlayer->SetControlHold(nValue != 0);
        break;
      case kCallPlayerRelease:
        if (COrv7ObjPlayer* pPlayer = COrv7ObjPlayer::From(Mutable(pA))) pPlayer->ClearControlHold(nValue != 0);
        break;
      case kCallAchievement: UnlockAchievement(nValue); break;
      // The end of a hold of the player's controls (the online pause's, a cut-scene's) builds the
      // player's input mapping once again.
      case kCallInputMappingUpdate: ORV::COrv7Input::GetInstance().Update(); break;
      // The dogfight marks of the units' orders: the player's DFM (0x20, 0x400) and an escape
      // (0x200, 0x600) on every unit's orders, an aircraft's own escape (0x8) on its unit's.
      case kCallUnitOrderBits: COrv7UnitManager::GetInstance().MarkAllOrders(static_cast<uint32_t>(nValue), true); break;
      case kCallUnitOrderBitsClear:
        COrv7UnitManager::GetInstance().MarkAllOrders(static_cast<uint32_t>(nValue), false);
        break;
      // A base taken or the capital's target switched: every unit's trigger with the team word
      // (a neutral unit takes the team's side and starts its trigger list).
      case kCallUnitTrigger: COrv7UnitManager::GetInstance().OnCapture(nValue); break;
      case kCallOwnerEscapeFlag:
        if (COrv7Unit* pUnit = pA ? COrv7UnitManager::GetInstance().GetUnit(pA->m_nUnitId) : nullptr)
          pUnit->MarkOrders(COrv7Unit_OrderBase::kOwnEscape, nValue != 0);
        break;
      // The state events' director choice: 1 the replay director when the replay state begins,
      // 0 the game director again at its end, a cut-scene's end and a respawn's end.
      case kCallSelectDirector:
        if (COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance()) pCameras->SelectDirector(nValue);
        break;
      // The game director's camera calls: a camera selection is the pass the one-shot choice views
      // play next (the respawn's 425, the battle results' 396 to 426); the battle's end stops the
      // sequence modifier that the results' sequence passes run on.
      case kCallResultSelection:
        if (COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance()) p->m_eventContext.resultPass = nValue;
        break;
      case kCallSequenceStop:
        if (COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance()) p->StopGameOverModifier();
        break;
      // A pause, a cut-scene or the game over holds the pad vibration's channels; their end lets
      // them go on.
      case kCallVibrationPause: COrv7VibrationManager::GetInstance().PauseAll(); break;
      case kCallVibrationResume: COrv7VibrationManager::GetInstance().ResumeAll(); break;
      // The end of an in-mission cut-scene clears the vibration manager's event state (the
      // cannon's hold and the fire countdown).
      case kCallVibrationClear: COrv7VibrationManager::GetInstance().ResetEventState(); break;
      // The player's gunship shots: the 120 mm (class 5) and 105 mm (class 4) guns play their
      // recoil patterns, the 40 mm (class 3) sets the cannon's mark.
      case kCallGunshipHook: COrv7VibrationManager::GetInstance().OnCannonFire(nValue); break;
      // The player's special-weapon launch (class 25) starts the player effect's model effect 87.
      case kCallPlayerEffect:
        if (nValue == 87 && pA && pA->IsPlayer())
          if (COrv7Obj_PlayerEffect* pEffect = Mutable(pA)->m_effect.m_pPlayerEffect) pEffect->PlayEffect87();
        break;
      // The player's pursuit starts its DFM effect 52; its release stops it (-1).
      case kCallDfmEffect:
        if (pA && pA->IsPlayer())
          if (COrv7Obj_PlayerEffect* pEffect = Mutable(pA)->m_effect.m_pPlayerEffect) {
            if (nValue == 52) pEffect->StartEffect52();
            else if (nValue == -1) pEffect->StopEffect52();
          }
        break;
      // The respawn's reset starts the cameras afresh: every director initialised with kind 0 and
      // the game director current.
      case kCallRespawnReset:
        if (COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance()) pCameras->Initialize(0);
        break;
      // The music the event cameras switch to (the missile chase's music 1).
      case kCallMusic: COrv7SoundDirector::GetInstance().OnMusicEvent(nValue); break;
      case kCallRadioFriendlyKill: COrv7RadioManager::GetInstance().OnFriendlyKill(); break;
      case kCallRadioFlare: COrv7RadioManager::GetInstance().OnFlareReleased(); break;
      case kCallRadioPursuitLock: COrv7RadioManager::GetInstance().OnPursuitLock(IdOf(pA), IdOf(pB)); break;
      case kCallRadioPursuitRelease: COrv7RadioManager::GetInstance().OnPursuitRelease(IdOf(pA), IdOf(pB)); break;
      case kCallRadioEscapeStart: COrv7RadioManager::GetInstance().OnEscapeStart(IdOf(pA)); break;
      case kCallRadioEscapeEnd: COrv7RadioManager::GetInstance().OnEscapeEnd(IdOf(pA)); break;
      case kCallRadioTargetFlag: COrv7RadioManager::GetInstance().SetTargetFlag(IdOf(pA), nValue); break;
      case kCallRadioAsmStart:
        COrv7RadioManager::GetInstance().OnAsmStart(IdOf(pA), static_cast<uint32_t>(nValue));
        break;
      // The finished count: a run that flagged no mark did not finish.
      case kCallRadioAsmEnd: COrv7RadioManager::GetInstance().OnAsmEnd(IdOf(pA), nValue > 0); break;
      case kCallRadioOnlineTime: COrv7RadioManager::GetInstance().OnOnlineSpecial(IdOf(pA), nValue); break;
      case kCallRadioBattleTime:
        if (nValue == 1 || nValue == 2) COrv7RadioManager::GetInstance().OnOnlineObjectEvent(IdOf(pA), nValue);
        else if (nValue == 4) COrv7RadioManager::GetInstance().OnOnlineSpawn(IdOf(pA));
        break;
      case kCallRadioImpact:
        COrv7RadioManager::GetInstance().OnImpact(IdOf(pB), IdOf(pA), static_cast<uint32_t>(nValue));
        break;
      // A shot whose second object is an NPC or a bot warns that object: its threat notice.
      case kCallThreatNotice:
        if (pA) Mutable(pA)->NotifyThreat(nValue);
        break;
      // An aircraft change's, a switch's or a leaving member's object: the arms manager ends the
      // weapons it owns or aims at, and every effect bound to it goes.
      case kCallArmsObjectRemoved:
        if (pA)
          if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) pArms->OnObjectRemoved(Mutable(pA));
        break;
      case kCallObjectEffectsStop:
        if (pA)
          if (CEffect* pEffect = CEffect::GetInstance()) pEffect->StopObjectEffects(pA);
        break;
      // A respawn's start and the battle's end clear the effect library's damage frames (1); the
      // replay's end clears every effect, held ones too (0).
      case kCallEffectsClear:
        if (CEffect* pEffect = CEffect::GetInstance()) {
          if (nValue == 1) pEffect->ClearDamageFrames();
          else if (nValue == 0) pEffect->ClearAll(false);
        }
        break;
      // The local player's aircraft change stops the player sound set.
      case kCallPlayerSoundStop: COrv7MissionSound::Get().OnAircraftChange(); break;
      case kCallSoundResetResume: COrv7MissionSound::Get().ResetAndResume(); break;
      // An in-mission cut-scene's start (or a skipped cut phase) stops every mission sound (0);
      // its end starts them again. A respawn's start names the task keys of the loops it ends
      // (2 and 4): the tones and the player's set stop, the mission sound runs on.
      case kCallSoundsStop:
        if (nValue == 0) COrv7MissionSound::Get().StopAll();
        else if (nValue == ((1 << 2) | (1 << 4))) COrv7MissionSound::Get().ClearSounds();
        break;
      case kCallSoundsRestart: COrv7MissionSound::Get().RestartSounds(); break;
      // The impact and gaze views' sound events: the gaze's first flag, the impact's second.
      case kCallSoundEvent: {
        if (nValue < 0 || nValue >= 3000) break;
        SMissionSoundObject o;
        if (pA) o = MissionSoundObjectOf(*pA);
        COrv7MissionSound::Get().OnSoundEvent(nValue / 1000 == 1, pA ? &o : nullptr, nValue % 1000, nValue / 1000 == 2);
        break;
      }
      // The play's start records the music now playing for its replay.
      case kCallMusicRecord: COrv7SoundDirector::GetInstance().RecordMusic(); break;
      // The replay's end clears the sound director's resume mark that the replay's start set.
      case kCallSoundReplayEnd: COrv7SoundDirector::GetInstance().m_bResumeAtOffset = 0; break;
      // The mission sound's cut-scene kinds 0, 1 and 2 are its event pauses 2, 4 and 8.
      case kCallSoundCutscene:
      case kCallSoundCutsceneEnd: {
        const int32_t nState = eCall == kCallSoundCutscene ? 1 : 0;
        COrv7MissionSound& sound = COrv7MissionSound::Get();
        if (nValue == 0) sound.SetEventPause2(nState);
        else if (nValue == 1) sound.SetEventPause4(nState);
        else if (nValue == 2) sound.SetEventPause8(nState);
        break;
      }
      default: break;
    }
  }
  // A fire request of the weapon kind for the object (no target), handed to the arms manager: a
  // destroyed object's blast weapon, a crashing aircraft's. 1 when a launcher was made.
  int32_t CreateGenerator(const COrv7ObjBase* pObj, int32_t nWeaponKind, int32_t nCount) override {
    COrv7MissionEventServices::CreateGenerator(pObj, nWeaponKind, nCount);
    COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
    if (!pObj || !pArms) return 0;
    COrv7ArmsLaunchInfo shot;
    shot.Init(nWeaponKind, Mutable(pObj), nullptr);
    return pArms->CreateGenerator(shot, nullptr, nullptr) ? 1 : 0;
  }
  // The HUD's weapon display: the weapon by its type, arms class and identity (owner id, shot
  // serial), as the HUD keys the weapons it shows.
  void HudWeapon(bool bStart, const SMissionWeapon& w) override {
    COrv7MissionEventServices::HudWeapon(bStart, w);
    COrv7Hud* pHud = COrv7Hud::GetInstance();
    if (!pHud) return;
    SArmsWeapon weapon;
    weapon.nClass = w.nClass;
    weapon.nKind = w.nArmsClass;
    weapon.nOwnerId = w.nOwnerId;
    weapon.nShotSerial = w.nShotSerial;
    if (bStart) pHud->AddObject(&weapon);
    else pHud->RemoveObject(&weapon);
  }
  // A unit's new order value (step + 100 x order): online, with the send flag, the online part
  // keeps it for the unit's slot until its next order-update round.
  void UnitOrderValue(COrv7Unit* pUnit, int32_t nValue, bool bSend) override {
    COrv7MissionEventServices::UnitOrderValue(pUnit, nValue, bSend);
    if (pUnit && bSend && COrv7PlayMode::IsOnline()) COrv7MissionOnline::SetPendingUnitOrder(pUnit->m_nUnitId, nValue);
  }
  // The controllers' vibration stops (the replay's start and end, the game over of reason 5)
  // through the mission's own services, which hold the pads.
  void StopPadMotors() override { COrv7MissionServices::Get().StopPadMotors(); }
  // An air-strike course: its id (the course group's) and the flags of the record its run is on
  // (0x20 a special attack, 0x40 the landing mark).
  bool GetAsmPath(const ::COrv7AsmPath* pPath, int32_t* pnId, uint32_t* puRecordFlags) override {
    if (!pPath) return false;
    if (pnId) *pnId = pPath->GetGroupId();
    const ::COrv7AsmPath::Entry* pEntry = pPath->GetCurrentEntry();
    if (puRecordFlags) *puRecordFlags = pEntry ? pEntry->uFlags : 0u;
    return true;
  }
  // Transforms for the script's relocations: the next rotation rows and position, the velocity;
  // a placement becomes the next and the current transform.
  // The camera set's camera position (the script's behind-relocations place from it).
  bool GetCameraPosition(float* pafOut) override {
    if (!pafOut) return false;
    const zylib::Vector4& v = COrv7CameraSet::GetInstance().m_vCameraPosition;
    pafOut[0] = v.x;
    pafOut[1] = v.y;
    pafOut[2] = v.z;
    return true;
  }
  bool GetTransform(const COrv7ObjBase* pObj, float (*m)[3], float* pPosition) override {
    if (!pObj) return false;
    const zylib::Matrix34& r = pObj->m_next.GetMatrix();
    for (int32_t k = 0; k < 3; ++k) {
      m[k][0] = r.row[k].x;
      m[k][1] = r.row[k].y;
      m[k][2] = r.row[k].z;
    }
    const zylib::Vector4& v = pObj->m_next.GetPosition();
    pPosition[0] = v.x;
    pPosition[1] = v.y;
    pPosition[2] = v.z;
    return true;
  }
  bool GetVelocity(const COrv7ObjBase* pObj, float* pOut) override {
    if (!pObj) return false;
    pOut[0] = pObj->m_vVelocity.x;
    pOut[1] = pObj->m_vVelocity.y;
    pOut[2] = pObj->m_vVelocity.z;
    return true;
  }
  void ApplyRemoteManeuver(const COrv7ObjBase* pObj, const uint8_t* pPayload) override {
    COrv7MissionEventServices::ApplyRemoteManeuver(pObj, pPayload);
    if (pObj && pPayload) Mutable(pObj)->OnRemoteManeuverPacket(pPayload);
  }
  void PlaceObject(const COrv7ObjBase* pObj, const float (*m)[3], const float* pPosition, bool bReposition) override {
    COrv7MissionEventServices::PlaceObject(pObj, m, pPosition, bReposition);
    if (!pObj) return;
    COrv7ObjBase* o = Mutable(pObj);
    zylib::Matrix34 r = o->m_next.GetMatrix();
    for (int32_t k = 0; k < 3; ++k) r.row[k] = {m[k][0], m[k][1], m[k][2], 0.0f};
    o->SetNextMatrix(r);
    o->SetNextPosition({pPosition[0], pPosition[1], pPosition[2], 1.0f});
    o->m_current = o->m_next;
  }
  // The player's unit restarts at the respawn point with its aircraft; online, its appearance
  // goes to every member (the position form), whose mirror of the unit appears there too.
  void PlacePlayerUnit(const float* pafPosition, float fHeading) override {
    COrv7MissionEventServices::PlacePlayerUnit(pafPosition, fHeading);
    COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetPlayerUnit();
    if (!pUnit || !pUnit->IsPlayerUnit() || !pafPosition) return;
    const zylib::Vector4 at{pafPosition[0], pafPosition[1], pafPosition[2], 1.0f};
    static_cast<COrv7UnitPlayer*>(pUnit)->RespawnAt(at, fHeading);
    if (!COrv7PlayMode::IsOnline()) return;
    Replay::SUnitAppearData d{};
    d.uUnitId = static_cast<uint16_t>(pUnit->GetUnitId());
    // Placed before: the members start afresh there too.
    d.uFlag = (pUnit->GetFlags() & COrv7Unit::kAppearedOnce) ? 1 : 0;
    for (int32_t k = 0; k < 3; ++k) d.afPosition[k] = pafPosition[k];
    d.afAngles[1] = fHeading;
    const COrv7ObjBase* pFirst = pUnit->GetMemberObj(0);
    d.uGeneration = pFirst ? static_cast<uint8_t>(pFirst->m_nGeneration) : 0;
    COrv7MissionNetwork::Send(2, &d, sizeof(d), COrv7MissionNetwork::kToAll);
  }
  // The battle's end reaches the network game's phase (the mission state ends the mission on it).
  void SetOnlinePlayPhase(int32_t nPhase) override {
    COrv7MissionEventServices::SetOnlinePlayPhase(nPhase);
    COrv7NetGame::SetPhase(nPhase);
  }
  // This machine's member number (the session's, while the mission's channel runs over it) and
  // the session's host.
  int32_t GetOwnPlayerNo() override {
    if (const COrv7MissionNetwork* p = COrv7MissionNetwork::GetActive()) return p->Session().GetOwnPlayerNo();
    return COrv7MissionOnline::GetLocalMember();
  }
  int32_t GetHostMember() override { return COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember; }
  // A member's game state in the session (6 in the game, 0 when not joined).
  int32_t GetMemberGameState(int32_t nMember) override { return COrv7NetGame::GetMemberGameState(nMember); }
  // A member's record: its state is the kind of the online game information's player record
  // (0 free, 1 playing, 2 CPU, 3 leaving); the other words keep the hub's own record.
  bool GetMember(int32_t nMember, SMissionMember* pOut) override {
    if (!COrv7MissionEventServices::GetMember(nMember, pOut)) return false;
    if (const SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(nMember)) pOut->nState = p->nKind;
    return true;
  }
  // The state the members' sync walks by: the kind of the member's player record (0 free,
  // 1 playing, 2 CPU, 3 leaving), the hub's own record outside 0-15.
  int32_t GetMemberState(int32_t nMember) override {
    if (const SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(nMember)) return p->nKind;
    return COrv7MissionEventServices::GetMemberState(nMember);
  }
  // The session's online game type (2 and 3 ignore team words).
  int32_t GetTeamGameType() override { return COrv7OnlineSessionSettings::GetInstance().m_nGameType; }
  // The player's own team word: the current object manager's team value.
  uint32_t GetPlayerTeamWord() override {
    return Objects() ? static_cast<uint32_t>(Objects()->m_hold.m_nPlayerSide) : COrv7MissionEventServices::GetPlayerTeamWord();
  }
  // The battle notices go to the HUD's mission-information banner (at most four wait).
  void ShowHudOnlineMessage(int32_t nMessage) override {
    COrv7MissionEventServices::ShowHudOnlineMessage(nMessage);
    if (COrv7Hud* pHud = COrv7Hud::GetInstance()) pHud->AddMissionInfo(nMessage);
  }
  // The current mission's number within its group, 0 for a mission the information table does
  // not list.
  int32_t GetMissionGroup() override {
    const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
    const COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
    return nMission >= 0 && info.FindRecord(nMission) ? info.GetGroupNumber(nMission) : 0;
  }
  void SetMemberState(int32_t nMember, int32_t nState) override {
    COrv7MissionEventServices::SetMemberState(nMember, nState);
    if (nState >= 0 && nState <= 3) COrv7OnlineGameInfo::GetInstance().SetKind(nMember, nState);
  }
  COrv7ObjBase* FindObjectByName(const char* pszName) override {
    return Objects() && pszName ? Objects()->FindObjByName(pszName) : nullptr;
  }

  // The radio restarts with the mission: from the checkpoint's number, else from phase 0.
  void ResetRadio(bool bFromCheckpoint, int32_t nCheckpoint) override {
    COrv7MissionEventServices::ResetRadio(bFromCheckpoint, nCheckpoint);
    COrv7RadioManager::GetInstance().Reset(bFromCheckpoint ? nCheckpoint : 0);
  }
  void SetRadioMissionEndCode(int32_t nCode) override {
    COrv7MissionEventServices::SetRadioMissionEndCode(nCode);
    COrv7RadioManager::GetInstance().SetMissionEndCode(nCode);
  }
  void ResetRadioOnlineTimes() override {
    COrv7MissionEventServices::ResetRadioOnlineTimes();
    COrv7RadioManager::GetInstance().OnOnlineTimesReset();
  }
  void SetRadioOutsideArea() override {
    COrv7MissionEventServices::SetRadioOutsideArea();
    COrv7RadioManager::GetInstance().SetOutsideArea();
  }
  void RadioObjectivesStart(int32_t nObjective) override {
    COrv7MissionEventServices::RadioObjectivesStart(nObjective);
    COrv7RadioManager::GetInstance().OnObjectivesStart();
  }
  void RadioFocusResult(uint32_t uId, bool bSuccess) override {
    COrv7MissionEventServices::RadioFocusResult(uId, bSuccess);
    COrv7RadioManager::GetInstance().OnFocusResult(static_cast<int32_t>(uId), bSuccess);
  }
  // 0 appear, 1 gone, 2 destroyed (the value is the destruction's flags), 3 target changed.
  void RadioObjectNotice(int32_t nNotice, const COrv7ObjBase* pObj, uint32_t uValue) override {
    COrv7MissionEventServices::RadioObjectNotice(nNotice, pObj, uValue);
    if (!pObj) return;
    COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
    const int32_t nId = pObj->m_nObjId;
    switch (nNotice) {
      case 0: radio.OnObjAppear(nId); break;
      case 1: radio.OnObjGone(nId); break;
      case 2: radio.OnObjDestroyed(nId, pObj->m_life.m_nKillerId, uValue); break;
      case 3: {
        const COrv7ObjBase* pTarget = const_cast<COrv7ObjBase*>(pObj)->GetTarget();
        if (pTarget) radio.OnTargetChanged(nId, pTarget->m_nObjId);
        break;
      }
      default: break;
    }
  }
  void RadioShot(bool bRemoved, const SMissionWeapon& w) override {
    COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
    if (bRemoved) {
      if (w.uArms) radio.OnShotRemoved(w.uArms);
      return;
    }
    if (w.pOwner) radio.OnPlayerFire(w.uArms, IdOf(w.pOwner), IdOf(w.pTarget), static_cast<uint32_t>(w.nClass));
  }
  void RadioUnitNotice(int32_t nNotice, int32_t nUnit) override {
    COrv7MissionEventServices::RadioUnitNotice(nNotice, nUnit);
    if (nNotice == 0) COrv7RadioManager::GetInstance().OnUnitAppear(nUnit);
    else if (nNotice == 1) COrv7RadioManager::GetInstance().OnUnitGone(nUnit);
  }
  // A member's path start or end marks its unit's main order (a move step that follows a path
  // ends with it).
  void MarkUnitMainOrder(int32_t nUnit, uint32_t uMark) override {
    if (COrv7Unit* p = COrv7UnitManager::GetInstance().GetUnit(nUnit)) p->m_mainOrder.m_uFlags |= uMark;
  }
  // The mission sound: the objective's music with a started player sound set, and the set made
  // again at a continuation.
  void OnObjectiveMusic(int32_t nObjective) override {
    COrv7MissionEventServices::OnObjectiveMusic(nObjective);
    COrv7MissionSound::Get().OnObjectiveStart(nObjective);
  }
  // A restart stops every sound with the full reset; a mission start without it.
  void StopMissionSounds(bool bFullReset) override {
    COrv7MissionEventServices::StopMissionSounds(bFullReset);
    COrv7MissionSound& sound = COrv7MissionSound::Get();
    sound.StopAll();
    sound.Reset(bFullReset);
  }
  // The player shot down, a destroyed aircraft's debris sound, a destroyed object's cue.
  void ObjectSound(int32_t nWhat, const COrv7ObjBase* pObj) override {
    COrv7MissionEventServices::ObjectSound(nWhat, pObj);
    if (!pObj) return;
    COrv7MissionSound& sound = COrv7MissionSound::Get();
    if (nWhat == 2) sound.OnPlayerDestroyed();
    else if (nWhat == 3) sound.PlayAircraftDestroyed(MissionSoundObjectOf(*pObj), SoundHandleOf(pObj));
    else if (nWhat == 4) sound.PlayObjectDestroyed(MissionSoundObjectOf(*pObj));
  }
  // The clear fanfare (cue 37 of bank 0, then the clear music of the current music set) and the
  // hub's single cues go to the mission sound.
  void PlayClearFanfare() override {
    COrv7MissionEventServices::PlayClearFanfare();
    COrv7MissionSound::Get().OnEvent37();
  }
  void PlaySoundCue(int32_t nBank, int32_t nCue) override {
    COrv7MissionEventServices::PlaySoundCue(nBank, nCue);
    COrv7MissionSound::Get().PlayCue(nBank, nCue);
  }
  void RecreateEngineSound() override {
    COrv7MissionEventServices::RecreateEngineSound();
    COrv7MissionSound::Get().RestartPlayerSound();
  }
  // The replay's records of object, unit and fade events go to the running replay's store.
  void RecordReplayEvent(int32_t nEvent, const COrv7ObjBase* pObj, float fValue, int32_t nCode) override {
    COrv7MissionEventServices::RecordReplayEvent(nEvent, pObj, fValue, nCode);
    COrv7ReplayManager* m = COrv7ReplayManager::GetInstance();
    if (!m) return;
    COrv7ReplayStore& store = m->GetStore();
    const int32_t nSlot = pObj ? pObj->m_nObjId : -1;
    switch (nEvent) {
      case 2: store.OnUnitAppear(nCode); break;
      case 3: store.RecordDeactivate(nSlot); break;
      case 4: store.MarkDestroyTime(nSlot); break;
      case 5: store.RecordCreate(nSlot); break;
      case 11: store.RecordTarget(nSlot); break;
      case 19: store.RecordFade(fValue, nCode); break;
      case 20: store.RecordCut(1); break;
      case 27: store.OnUnitRespawn(nCode, fValue != 0.0f); break;
      default: break;
    }
  }
  void SetReplayStartTime(float fTime) override {
    COrv7MissionEventServices::SetReplayStartTime(fTime);
    if (COrv7ReplayManager* m = COrv7ReplayManager::GetInstance()) m->GetStore().SetStartTime(fTime);
  }
  int32_t GetReplayRecordMode() override {
    const COrv7ReplayManager* m = COrv7ReplayManager::GetInstance();
    return m ? m->GetMode() : COrv7MissionEventServices::GetReplayRecordMode();
  }
  void SetReplayRecordMode(int32_t nMode) override {
    COrv7MissionEventServices::SetReplayRecordMode(nMode);
    if (COrv7ReplayManager* m = COrv7ReplayManager::GetInstance()) m->SetMode(nMode);
  }
  COrv7ObjBase* GetPlayerObject() override { return Objects() ? Objects()->GetPlayerObj() : nullptr; }
  COrv7ObjBase* FindObjectById(int32_t nId) override { return Objects() ? Objects()->GetObj(nId) : nullptr; }
  // The player plane's DFM player part.
  bool HasPlayerDfmPart() override {
    COrv7ObjPlayer* pPlayer = COrv7ObjPlayer::From(GetPlayerObject());
    return pPlayer && pPlayer->GetDfmPlayer() != nullptr;
  }
  // The player's unit placed again: the object manager collects its objects anew and rebuilds
  // its object grid.
  void RefreshPlayerObject() override {
    if (COrv7ObjManager* p = Objects()) p->RefreshSnapshot();
  }
  // The game director's current camera number.
  int32_t GetCurrentCamera() override {
    const COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance();
    return p ? p->GetCameraNumber() : COrv7MissionEventServices::GetCurrentCamera();
  }
  // The director's current event camera: the pass its current camera plays (425 while the respawn
  // view holds), -1 without a camera.
  int32_t GetCurrentEventCamera() override {
    const COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance();
    if (!p) return COrv7MissionEventServices::GetCurrentEventCamera();
    const COrv7CameraGame* pCamera = p->GetCurrentCamera();
    return pCamera ? pCamera->GetActivePassNumber() : -1;
  }
  // The landing's end clears the take-off and landing views' pass.
  void ClearTakeoffLandingView() override {
    COrv7MissionEventServices::ClearTakeoffLandingView();
    if (COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance()) p->m_eventContext.ClearTakeoffPass();
  }
  // The player's killer online is the object the online kill view (camera 58) shows.
  void SetEventTarget(const COrv7ObjBase* pObj) override {
    COrv7MissionEventServices::SetEventTarget(pObj);
    if (COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance()) p->m_eventContext.onlineKillObject.Set(pObj);
  }
  // The focus the director's focus controller runs: its target (by handle, so an object gone
  // since reads as none) and its values; the hub's own record without a director.
  const Focus& GetFocus() override {
    const CameraFocus* p = GetDirectorFocus();
    if (!p) return COrv7MissionEventServices::GetFocus();
    m_directorFocus = Focus();
    m_directorFocus.pTarget = p->target.Get();
    m_directorFocus.fTimeLimit = p->timeLimit;
    std::memcpy(&m_directorFocus.fValue, &p->reserved0, sizeof(float));
    m_directorFocus.nKind = p->passLabel;
    m_directorFocus.bFlagA = p->waitFlag != 0;
    m_directorFocus.bFlagB = p->reserved1 != 0;
    m_directorFocus.uId = static_cast<uint32_t>(p->eventId);
    return m_directorFocus;
  }
  // An object destroyed in online play: the bot AI counts it and marks its team's risk map.
  void NotifyBotAi(const COrv7ObjBase* pObj, uint32_t uCause) override {
    COrv7MissionEventServices::NotifyBotAi(pObj, uCause);
    COrv7BotAI::GetInstance().OnObjectDestroyed(pObj, uCause);
  }
  COrv7ObjBase* GetMemberObject(int32_t nMember) override {
    return Objects() ? Objects()->GetMemberSlotObj(nMember) : nullptr;
  }
  bool GetScoreObject(const COrv7ObjBase* pObj, SOrv7ScoreObject* pOut) override {
    if (!pObj || !pOut) return false;
    *pOut = SOrv7ScoreObject();
    COrv7ObjBase* pPlayer = GetPlayerObject();
    pOut->uSide = static_cast<uint32_t>(pObj->m_nSide);
    pOut->bPlayer = pObj->IsPlayer();
    pOut->bPlayerSide = pPlayer && pPlayer->m_nSide == pObj->m_nSide;
    return true;
  }
  void ShowHudMessage(uint32_t uMessage) override {
    COrv7MissionEventServices::ShowHudMessage(uMessage);
    RequestHudMessage(static_cast<int32_t>(uMessage));
  }
  uint32_t GetHudDisplayFlags() override {
    return ::GetHudDisplayFlags();
  }
  void SetHudDisplayFlag(uint32_t uFlag) override {
    COrv7MissionEventServices::SetHudDisplayFlag(uFlag);
    SetHudFlag(uFlag);
  }
  void ShowObjective(int32_t nObjective) override {
    COrv7MissionEventServices::ShowObjective(nObjective);
    AddHudObjectiveInfo(nObjective);
  }
  // The game over's message id goes to the HUD's tips, which hold the failure message back.
  void SetGameOverTips(int32_t nMessageId) override {
    COrv7MissionEventServices::SetGameOverTips(nMessageId);
    if (COrv7Hud* pHud = COrv7Hud::GetInstance()) pHud->GetDisplay().ShowTip(nMessageId);
  }
  // The kill feed is the online HUD part's strategy log: its kinds 1 to 6 are the log's entry
  // types of the same numbers (shoot-down, team loss, lost, self lost, team assist, member lost),
  // with the one or two player numbers.
  void AddKillFeed(int32_t nKind, int32_t nFirst, int32_t nSecond) override {
    COrv7MissionEventServices::AddKillFeed(nKind, nFirst, nSecond);
    COrv7Hud* pHud = COrv7Hud::GetInstance();
    if (!pHud) return;
    COrv7HudStrategyLog& log = pHud->GetCommon().GetOnline().GetLog();
    switch (nKind) {
      case 1: log.PushShootDown(nFirst, nSecond); break;
      case 2: log.PushTeamLoss(nFirst, nSecond); break;
      case 3: log.PushLost(nFirst); break;
      case 4: log.PushSelfLost(nFirst); break;
      case 5: log.PushTeamAssist(nFirst, nSecond); break;
      case 6: log.PushMemberLost(nFirst); break;
      default: break;
    }
  }
  // The HUD notices are the strategy log's too: a member's notice (kind 10) is its entry of type
  // 10 with the member's name from the network's room; the queued count is the log's.
  void QueueHudNotice(int32_t nKind, int32_t nMember) override {
    COrv7MissionEventServices::QueueHudNotice(nKind, nMember);
    if (COrv7Hud* pHud = COrv7Hud::GetInstance(); pHud && nKind == 10)
      pHud->GetCommon().GetOnline().GetLog().PushMemberNotice(nMember);
  }
  int32_t GetHudNoticeCount() override {
    COrv7Hud* pHud = COrv7Hud::GetInstance();
    return pHud ? pHud->GetCommon().GetOnline().GetLog().GetPendingCount() : COrv7MissionEventServices::GetHudNoticeCount();
  }
  // The network's room state (0 without a network).
  int32_t GetRoomState() override {
    const CKelvNetwork2* pNet = COrv7NetGame::GetNetwork();
    return pNet ? pNet->GetRoomState() : 0;
  }
  // The tips information's entry value of the message id (1 when absent).
  int32_t GetTipsValue(int32_t nMessageId) override {
    return COrv7TipsInformation::GetInstance().GetMissionEntryValue(nMessageId);
  }
  // A sequence pass goes to the director's sequence modifier (not while camera 57 is current),
  // a plain one to its first modifier.
  void RequestCameraPass(const SMissionCameraPass& pass, bool bSequence) override {
    COrv7MissionEventServices::RequestCameraPass(pass, bSequence);
    COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance();
    if (!pDirector) return;
    CameraShakeRequest request;
    request.Set(Mutable(pass.pObject), pass.anPriority[0], pass.aszName[0], pass.anPriority[1], pass.aszName[1],
                pass.anPriority[2], pass.aszName[2], pass.bFlagA, pass.bFlagB);
    if (bSequence) pDirector->StartGameOverModifier(request);
    else pDirector->RequestShake(request);
  }
  void RaiseCameraEvent(int32_t nEvent) override {
    COrv7MissionEventServices::RaiseCameraEvent(nEvent);
    if (COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance()) p->RaiseEvent(nEvent);
  }
  void PlayGameOverCamera() override {
    COrv7MissionEventServices::PlayGameOverCamera();
    if (COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance()) p->PlayGameOverCamera();
  }
  // A weapon type's template kind is the arms class of its class (1 missile, 2 blast, 3 gun);
  // -1 for a type without a class (the damage kinds from 1000 on).
  int32_t GetWeaponTemplateKind(int32_t nWeaponType) override {
    const SArmsClassRow* pRow = GetArmsClassRow(nWeaponType);
    return pRow ? pRow->nArmsClass : -1;
  }
  // A hit on the player asks the damage shake (the gun form for a gun's hit); a hit that killed
  // its object goes to the kill camera, which decides whether to show it.
  void ReactToDamage(const COrv7ObjBase* pObj, int32_t nWeaponType, COrv7ObjBase* pAttacker) override {
    COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance();
    if (!pDirector || !pObj) return;
    const int32_t nTemplate = GetWeaponTemplateKind(nWeaponType);
    if (pObj->IsPlayer()) {
      pDirector->m_eventContext.damagePending = 1;
      pDirector->m_eventContext.damageGun = nTemplate == 3 ? 1 : 0;
    }
    CameraDestruction destruction;
    destruction.pAttacker = pAttacker;
    destruction.nWeaponId = nWeaponType;
    destruction.nTemplateKind = nTemplate;
    destruction.nWeaponKind = nWeaponType;
    pDirector->OnObjectDestroyed(Mutable(pObj), destruction);
  }
  // The director's focus controller takes the record in its order and offers the focus.
  void StartFocus(const Focus& focus) override {
    COrv7MissionEventServices::StartFocus(focus);
    CameraFocus* p = GetDirectorFocus();
    if (!p) return;
    p->target.Set(focus.pTarget);
    p->timeLimit = focus.fTimeLimit;
    std::memcpy(&p->reserved0, &focus.fValue, sizeof(float));  // the second value, kept as its bits
    p->passLabel = focus.nKind;
    p->waitFlag = focus.bFlagA ? 1 : 0;
    p->reserved1 = focus.bFlagB ? 1 : 0;
    p->eventId = static_cast<int32_t>(focus.uId);
    p->Start();
  }
  int32_t GetFocusState() override {
    const CameraFocus* p = GetDirectorFocus();
    return p ? p->state : COrv7MissionEventServices::GetFocusState();
  }
  float GetFocusTimeLimit() override {
    const CameraFocus* p = GetDirectorFocus();
    return p ? p->timeLimit : COrv7MissionEventServices::GetFocusTimeLimit();
  }
  bool IsFocusConfirmed() override {
    const CameraFocus* p = GetDirectorFocus();
    return p ? p->request != 0 : COrv7MissionEventServices::IsFocusConfirmed();
  }
  void StopVibration() override {
    COrv7MissionEventServices::StopVibration();
    COrv7VibrationManager& v = COrv7VibrationManager::GetInstance();
    v.ResetEventState();
    v.StopAll();
  }
  void PlayVibration(int32_t nPattern) override {
    COrv7MissionEventServices::PlayVibration(nPattern);
    COrv7VibrationManager::GetInstance().PlayPattern(static_cast<uint32_t>(nPattern), 1.0f);
  }
  void StopVibrationPattern(int32_t nPattern) override {
    COrv7MissionEventServices::StopVibrationPattern(nPattern);
    COrv7VibrationManager::GetInstance().StopPattern(static_cast<uint32_t>(nPattern));
  }
  void PlayEventVibration(int32_t nEvent, const COrv7ObjBase* pObj, int32_t nValue) override {
    COrv7MissionEventServices::PlayEventVibration(nEvent, pObj, nValue);
    COrv7VibrationManager& v = COrv7VibrationManager::GetInstance();
    if (nEvent == kVibrationDestroyed || nEvent == kVibrationExplosion) v.OnObjDestroyed(pObj);
    else if (nEvent == kVibrationDamage) v.OnPlayerDamaged(pObj, nValue);
  }

private:
  Focus m_directorFocus;
};

// The mission flags' view of the units and the 16 player slots.
class FlagWorld : public COrv7MissionFlagWorld {
public:
  // The campaign's completions: the save record's clear count, which the checkpoint mode raises
  // when the campaign is finished.
  int32_t GetCampaignCompletions() const override { return GetSaveRecord().GetCampaign().m_nClearCount; }
  static void Fill(const COrv7ObjBase* pObj, Object* pOut) {
    COrv7ObjBase* o = Mutable(pObj);
    *pOut = Object();
    pOut->pObject = pObj;
    pOut->position = o->GetPosition();
    pOut->forward = o->m_next.GetMatrix().row[2];
    pOut->uSide = static_cast<uint32_t>(o->m_nSide);
    pOut->bAlive = (o->m_life.m_uFlags & 0x80007Fu) == 0;
    pOut->bActive = o->HasState(COrv7ObjBase::kActive);
    pOut->bPlayer = o->IsPlayer();
    pOut->fHitPoints = o->m_life.m_fHitPoints;
  }
  int32_t GetMemberCount(int32_t nUnit) const override {
    const COrv7Unit* p = COrv7UnitManager::GetInstance().GetUnit(nUnit);
    return p ? p->GetMemberCount() : -1;
  }
  bool GetMember(int32_t nUnit, int32_t nMember, Object* pOut) const override {
    const COrv7Unit* p = COrv7UnitManager::GetInstance().GetUnit(nUnit);
    COrv7ObjBase* o = p ? p->GetMemberObj(nMember) : nullptr;
    if (!o) return false;
    Fill(o, pOut);
    return true;
  }
  float GetDamagePercent(int32_t nUnit, int32_t nMember) const override {
    return COrv7UnitManager::GetInstance().GetUnitDamagePercent(nUnit, nMember);
  }
  bool GetPlayerSlot(int32_t nSlot, Object* pOut) const override {
    COrv7ObjBase* o = Objects() ? Objects()->GetMemberSlotObj(nSlot) : nullptr;
    if (!o) return false;
    Fill(o, pOut);
    return true;
  }
  int32_t GetPlayerSlotUnit(int32_t nSlot) const override {
    COrv7ObjBase* o = Objects() ? Objects()->GetMemberSlotObj(nSlot) : nullptr;
    return o && o->m_nUnitId >= 0 && o->m_nUnitId < COrv7UnitManager::kUnits ? o->m_nUnitId : -1;
  }
};

COrv7MissionEvent* Hub() { return COrv7MissionEvent::GetInstance(); }

static_assert(sizeof(SArmsImpactData) == SMissionImpact::kSize, "the impact record is 56 bytes");

SMissionImpact MissionImpact(const SArmsImpactData& impact) {
  SMissionImpact m;
  std::memcpy(m.auRecord, &impact, sizeof(m.auRecord));
  m.nDamageKind = static_cast<int32_t>(impact.uKind);
  m.pAttacker = impact.attacker.Get();
  m.pAircraft = impact.target.Get();
  return m;
}

// How the arms events read the weapons: the owner, target, the object its target handle still
// names (gone: none), class (the weapon type) and kind (1 homing).
bool ReadWeapon(const COrv7Arms* pWeapon, SMissionWeapon* pOut) {
  if (!pWeapon || !pOut) return false;
  pOut->pOwner = pWeapon->GetOwner();
  pOut->pTarget = pWeapon->GetTarget();
  pOut->pSecond = pWeapon->m_targetHandle.Get();
  pOut->nClass = static_cast<int32_t>(pWeapon->GetType());
  pOut->nKind = pWeapon->IsHoming() ? 1 : 0;
  pOut->uArms = COrv7ObjRadioWorld::ArmsHandle(pWeapon);
  pOut->nArmsClass = pWeapon->GetArmsClass();
  pOut->nOwnerId = pOut->pOwner ? pOut->pOwner->m_nObjId : -1;
  pOut->nShotSerial = pWeapon->m_nShotSerial;
  return true;
}

bool ReadLaunch(const COrv7ArmsLaunchInfo& shot, SMissionWeapon* pOut) {
  if (!pOut) return false;
  pOut->pOwner = shot.owner.Get();
  pOut->pTarget = shot.bHasTarget ? shot.aTargets[0].Get() : nullptr;
  pOut->nClass = shot.nWeaponType;
  return true;
}

// The 36-byte arms-destroy record: owner, serial, object hit, hit parameter, result, kind 255,
// the position.
bool ReadHit(const SArmsHitEvent& hit, uint8_t* pRecord, int32_t* pnKind) {
  std::memcpy(pRecord, &hit.owner, 4);
  std::memcpy(pRecord + 4, &hit.nShotSerial, 4);
  std::memcpy(pRecord + 8, &hit.object, 4);
  std::memcpy(pRecord + 12, &hit.nValue, 4);
  const int32_t nResult = 0;
  const uint32_t uKind = 255;
  std::memcpy(pRecord + 16, &nResult, 4);
  std::memcpy(pRecord + 20, &uKind, 4);
  std::memcpy(pRecord + 24, hit.afPosition, 12);
  *pnKind = hit.nWeaponType;
  return true;
}

constexpr int32_t kMissionEventTailSpinEnd = 52;

// The objects' notifications reach the hub's parts.
class Forwarder : public COrv7MissionEventSink {
public:
  void OnObjAppeared(COrv7ObjBase* pObj) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnObjActivated(pObj);
  }
  void OnObjDeactivated(COrv7ObjBase* pObj) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnObjDeactivated(pObj);
  }
  void OnObjModelPlaced(COrv7ObjBase* pObj) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnObjCreated(pObj);
  }
  void OnObjTargetChanged(COrv7ObjBase* pObj, COrv7ObjBase* pNew, COrv7ObjBase* pPrevious) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnTargetChanged(pObj, pNew, pPrevious);
  }
  void OnObjDestroyed(COrv7ObjBase* pObj, uint32_t uCause) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnObjDestroyed(pObj, uCause);
    COrv7ObjStatsEvents::OnDestroyed(pObj, uCause);
  }
  void OnObjDestroyCompleted(COrv7ObjBase* pObj) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnObjExplode(pObj);
  }
  void OnPathStart(COrv7ObjBase* pObj, int32_t nPathId) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnPathStart(pObj, nPathId);
  }
  void OnPathEnd(COrv7ObjBase* pObj) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnPathEnd(pObj);
  }
  void OnHeliEvasion(COrv7ObjBase* pHeli, COrv7Arms* pWeapon, int32_t nSide) override {
    // The weapon evaded is no object of the hub's: the arms manager drops the target of every
    // live weapon aimed where it was before the hub hears of the avoidance.
    if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance(); pArms && pWeapon) pArms->RetargetFrom(pWeapon);
    // Side 1 evades to the left (direction 1), 0 to the right.
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnHeliAvoidance(pHeli, nullptr, nSide == 1 ? 1 : 0);
  }
  void OnHeliSnapTarget() override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnHeliSnapTarget();
  }
  void OnObjDamaged(COrv7ObjBase* pObj, const SArmsImpactData& impact) override {
    if (COrv7PlayMode::IsOnline()) COrv7BotAI::GetInstance().OnObjectDamaged(pObj, &impact);
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnObjDamage(pObj, MissionImpact(impact));
    COrv7ObjStatsEvents::OnDamaged(pObj, impact);
  }
  void OnArmsImpact(const SArmsImpactData& impact) override {
    if (COrv7MissionEvent* p = Hub()) p->m_arms.OnImpact(MissionImpact(impact));
  }
  void OnArmsImpactIgnored(const SArmsImpactData& impact) override {
    if (COrv7MissionEvent* p = Hub()) p->m_arms.OnImpactRejected(MissionImpact(impact));
  }
  void OnGearSpinStart(COrv7ObjBase* /*pAircraft*/) override {
    if (COrv7MissionEvent* p = Hub()) p->m_special.OnGearSpinBegin();
  }
  void OnObjStatusChanged(COrv7ObjBase* pObj) override {
    if (COrv7MissionEvent* p = Hub()) p->m_obj.OnObjStatusChanged(pObj);
  }
  // The DFM lock circle closed to its lock: the pursuit circle reached.
  void OnDfmLock(COrv7ObjBase* pAircraft) override {
    if (Hub()) COrv7MissionDfmEvent::Get().OnCircleReached(pAircraft);
  }
  // A hit on the player's attack counter: the DFM hit.
  void OnPlayerAttackHit(COrv7ObjBase* /*pPlayer*/) override {
    if (Hub()) COrv7MissionDfmEvent::Get().OnDfmHit(0);
  }
  void OnMissionEvent(int32_t nEvent) override {
    COrv7MissionEvent* p = Hub();
    if (p && nEvent == kMissionEventTailSpinEnd) p->m_special.OnTailSpinEnd();
  }
  void OnFocusSuccessfulEvent(int32_t nEventId, int32_t /*nValue*/) override {
    if (COrv7MissionEvent* p = Hub()) p->OnFocusSuccess(static_cast<uint32_t>(nEventId));
  }
  void OnFocusFailedEvent(int32_t nEventId, int32_t /*nValue*/) override {
    if (COrv7MissionEvent* p = Hub()) p->OnFocusFailed(static_cast<uint32_t>(nEventId));
  }
};

Services g_services;
FlagWorld g_flagWorld;
Forwarder g_forwarder;

}  // namespace

void COrv7ObjMissionEvents::Install(bool bOn) {
  if (bOn) {
    COrv7MissionEventServices::SetInstance(&g_services);
    COrv7MissionFlagWorld::SetInstance(&g_flagWorld);
    COrv7MissionEventSink::SetDefault(&g_forwarder);
    COrv7MissionArmsEvent::Readers readers;
    readers.pfnWeapon = ReadWeapon;
    readers.pfnLaunch = ReadLaunch;
    readers.pfnHit = ReadHit;
    COrv7MissionArmsEvent::SetReaders(readers);
    COrv7MissionNetwork::InstallHubReceivers(true);
    COrv7Obj_Asm::InstallPathStateHook(true);
    return;
  }
  COrv7Obj_Asm::InstallPathStateHook(false);
  COrv7MissionArmsEvent::SetReaders({});
  COrv7MissionNetwork::InstallHubReceivers(false);
  if (&COrv7MissionEventServices::Get() == &g_services) COrv7MissionEventServices::SetInstance(nullptr);
  if (&COrv7MissionFlagWorld::Get() == &g_flagWorld) COrv7MissionFlagWorld::SetInstance(nullptr);
  COrv7MissionEventSink::SetDefault(nullptr);
}

}  // namespace ORV
