// The game's mission services: the mission state machine's pause request from the game input,
// its in-game menus through the UI's game menu controller, the HUD's display flags and the player
// aircraft of the current object manager and its checkpoint record. What the game has no owner for
// yet keeps the default.
// With them, the classes the object factory installs in its base (the AI aircraft).
#include <cstring>

#include "app/EngineHooks.h"
#include "engine/input/QxInput.h"
#include "game/camera/CameraGameDirector.h"
#include "game/factory/ObjFactory.h"
#include "game/hud/Hud.h"
#include "game/input/Orv7Input.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayer.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/OnlineHelpers.h"
#include "game/unit/UnitManager.h"
#include "online/MissionOnline.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/RespawnControl.h"
#include "online/netgame/StartSync.h"
#include "save/ProfileManager.h"
#include "save/SaveLoadManager.h"
#include "ui/UICtrlDlg.h"
#include "ui/UICtrlGameMenu.h"
#include "ui/UIManager.h"

namespace {

COrv7UICtrlGameMenu* GameMenu() {
  return static_cast<COrv7UICtrlGameMenu*>(COrv7UIManager::GetInstance().GetGameMenuCtrl());
}

// The dialog controller, while the UI manager is up with one.
COrv7UICtrlDlg* DlgCtrl() {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  return ui.HasDlgCtrl() ? ui.GetDlgCtrl() : nullptr;
}

// The online parts' waiting icon of the dialog controller.
constexpr int32_t kWaitingIcon = 1;

ORV::COrv7ObjBase* Player() {
  ORV::COrv7ObjManager* m = ORV::CurrentObjManager();
  return m ? m->GetPlayerObj() : nullptr;
}

class CGameMissionServices : public COrv7MissionServices {
public:
  // The online start's synchronisation over the network game's (no airframe record is given).
  int32_t GetLocalMemberGameState() override {
    return COrv7NetGame::IsRoomActive() ? COrv7NetGame::GetMemberGameState(COrv7NetGame::GetOwnPlayerNo()) : 0;
  }
  void StartSync(int32_t nKind) override {
    COrv7MissionServices::StartSync(nKind);
    COrv7NetGame::GetStartSync().Start(nKind, nullptr);
  }
  int32_t StepSync() override {
    COrv7NetGameStartSync& sync = COrv7NetGame::GetStartSync();
    sync.Update();
    return sync.GetResult();
  }
  void EndSync() override {
    COrv7MissionServices::EndSync();
    COrv7NetGame::GetStartSync().Release();
  }
  // The network game's phase: 1, the battle the sortie launched, is the phase of play and reports
  // nothing; 2 (the battle decided) and 4 (the battle left: its host gone, the session lost) end
  // the mission through its network-lost state, which moves the phase on to 6 or 4.
  int32_t GetOnlinePhase() override {
    const int32_t n = COrv7NetGame::GetState().nPhase;
    return n == 1 ? 0 : n;
  }
  void SetOnlinePhase(int32_t nPhase) override {
    COrv7MissionServices::SetOnlinePhase(nPhase);
    COrv7NetGame::SetPhase(nPhase);
  }
  bool HasNetworkProblem() override { return GetOnlinePhase() != 0 || IsProfileChangePending(); }
  // The room's time limit in minutes, as the online game information holds it.
  int32_t GetOnlineTimeLimit() override { return COrv7OnlineGameInfo::GetInstance().m_anRoomSettings[4]; }
  bool IsPauseRequested() override {
    return (ORV::COrv7Input::GetInstance().m_uPause & ORV::COrv7Input::kPausePressed) != 0;
  }
  // A pressed on the menu map confirms (the game over's retry), B goes back (the game over's
  // quit); the pause press asks for the menu.
  uint32_t GetTriggeredActions() override {
    constexpr uint32_t kMenuA = 1u << 5, kMenuB = 1u << 7;
    ORV::COrv7Input& input = ORV::COrv7Input::GetInstance();
    uint32_t uActions = 0;
    if (input.m_aMap[ORV::COrv7Input::kMenu].m_uPressed & kMenuA) uActions |= kConfirmBit;
    if (input.m_aMap[ORV::COrv7Input::kMenu].m_uPressed & kMenuB) uActions |= kBackBit;
    if (input.m_uPause & ORV::COrv7Input::kPausePressed) uActions |= kMenuBit;
    return uActions;
  }

  void SetHudFlag(uint32_t uFlag) override {
    COrv7MissionServices::SetHudFlag(uFlag);
    ::SetHudFlag(uFlag);
  }
  void ClearHudFlag(uint32_t uFlag) override {
    COrv7MissionServices::ClearHudFlag(uFlag);
    ::ClearHudFlag(uFlag);
  }

  // The player down's message is the control's game-over message, shown as the HUD's tips (the
  // message id keyed into the tips information); 0 is no message.
  void ShowGameOverMessage(int32_t nMessage) override {
    COrv7MissionServices::ShowGameOverMessage(nMessage);
    COrv7Hud* pHud = COrv7Hud::GetInstance();
    if (pHud && nMessage != 0) pHud->GetDisplay().ShowTip(nMessage);
  }
  // A co-op client's game over: the tips screen's prompt kind (2 shows its prompt at once).
  void SetCoopHudValue(int32_t nValue) override {
    COrv7MissionServices::SetCoopHudValue(nValue);
    if (COrv7Hud* pHud = COrv7Hud::GetInstance()) pHud->GetDisplay().m_nPromptKind = nValue;
  }

  // The waiting dialog is the dialog controller's waiting icon.
  bool HasWaitingDialog() override { return DlgCtrl() != nullptr; }
  void OpenWaitingDialog() override {
    COrv7MissionServices::OpenWaitingDialog();
    if (COrv7UICtrlDlg* p = DlgCtrl()) p->ShowIcon(kWaitingIcon);
  }
  void CloseWaitingDialog() override {
    COrv7MissionServices::CloseWaitingDialog();
    if (COrv7UICtrlDlg* p = DlgCtrl()) p->CloseIcon(kWaitingIcon);
  }
  bool IsWaitingDialogOpen() override {
    const COrv7UICtrlDlg* p = DlgCtrl();
    return p && p->IsIconShown(kWaitingIcon) != 0;
  }

  // The profile manager's pending interrupt (a sign-out, a lost device and the like) is a
  // pending change: online it ends the battle once it is handled.
  bool IsProfileChangePending() override { return GetProfileManager().IsInterruptPending(); }

  void OpenMenu(int32_t nKind) override {
    COrv7MissionServices::OpenMenu(nKind);
    if (COrv7UICtrlGameMenu* p = GameMenu()) p->OpenMenu(nKind);
  }
  // The menu's movies close themselves; a result outside 1 to 7 asks the mission nothing.
  void CloseMenu() override {
    COrv7MissionServices::CloseMenu();
    COrv7UICtrlGameMenu* p = GameMenu();
    if (!p || !p->m_bOpen) return;
    p->ForceCloseMenus();
    p->CloseMenu(0);
  }
  bool IsMenuOpen() override {
    const COrv7UICtrlGameMenu* p = GameMenu();
    return p && p->m_bOpen;
  }

  // The checkpoint store's commit: the save record, with the campaign's checkpoint, is written.
  void RequestCampaignSave() override {
    COrv7MissionServices::RequestCampaignSave();
    GetSaveLoadManager().Request(2);
  }

  // The host's mission time its airframes message carried (a member taken into the running battle
  // sets its clocks by it).
  float GetHostElapsedPlayTime() override { return COrv7NetGame::GetStartSync().GetMissionTime(); }
  // A member taken into the running battle has synchronised: it tells the host it entered, and
  // the host's join brings it to the game as it stands.
  void FinishOnlineStart() override {
    COrv7MissionServices::FinishOnlineStart();
    if (COrv7NetGame::GetMemberGameState(COrv7NetGame::GetOwnPlayerNo()) == 4) COrv7NetGame::SendEntered();
  }

  // The running battle's respawn control: its timers reset at each start, it steps once a frame
  // in versus play, and a member taken into the running battle comes back at once (the next
  // countdown starts at 0 and the member confirms its own aircraft).
  void ResetRespawnTimers() override {
    COrv7MissionServices::ResetRespawnTimers();
    if (COrv7RespawnControl* p = COrv7RespawnControl::GetCurrent()) p->Reset();
  }
  void StepRespawn(float fDelta) override {
    COrv7MissionServices::StepRespawn(fDelta);
    if (COrv7RespawnControl* p = COrv7RespawnControl::GetCurrent()) p->Update(fDelta);
  }
  void PrepareJoiningPlayer() override {
    COrv7MissionServices::PrepareJoiningPlayer();
    if (COrv7RespawnControl* p = COrv7RespawnControl::GetCurrent()) p->RequestImmediate();
  }

  // The local player's respawn wait runs on the running battle's respawn control from the
  // respawn state's entry and stops as the state is left.
  void StartLocalRespawn() override {
    COrv7MissionServices::StartLocalRespawn();
    if (COrv7RespawnControl* p = COrv7RespawnControl::GetCurrent()) p->StartCountdown(-1);
  }
  void EndLocalRespawn() override {
    COrv7MissionServices::EndLocalRespawn();
    COrv7RespawnControl* p = COrv7RespawnControl::GetCurrent();
    if (COrv7RespawnControl::SPlayer* r = p ? p->GetPlayerRecord(-1) : nullptr) r->uCountdown &= ~COrv7RespawnControl::kRunning;
  }

  // Outside an online battle nothing holds the player back.
  bool MayRespawn() override {
    const COrv7RespawnControl* p = COrv7RespawnControl::GetCurrent();
    return p == nullptr || p->CanRespawn(-1);
  }

  // The respawn state's online events: its begin takes the player's aircraft out of play (and
  // tells the members); its end has nothing of its own here.
  void SendOnlineEvent(int32_t nEvent, int32_t nArg) override {
    COrv7MissionServices::SendOnlineEvent(nEvent, nArg);
    COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
    if (pHub && nEvent == kOnlineRespawnBegin) pHub->m_online.OnRespawnStart();
  }
  // The respawn: the chosen point of the mission's spawn points (x, z, its flying height, or its
  // helicopter height for an aircraft of type value 3, and its yaw) places the player's unit.
  // Without a point the player stays out of play, as the bot of a mission without one waits.
  void SendRespawn() override {
    COrv7MissionServices::SendRespawn();
    COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
    COrv7RespawnControl* pRespawn = COrv7RespawnControl::GetCurrent();
    // The point the player chose in the respawn list as the menu closed (one the battle has).
    if (const COrv7UICtrlGameMenu* pMenu = GameMenu(); pRespawn && pMenu) pRespawn->SelectPoint(pMenu->m_nRespawnChoice);
    const SOrv7SpawnPoint* p = pRespawn ? COrv7RespawnControl::GetRespawnPoint(pRespawn->GetSelectedIndex()) : nullptr;
    // In a team battle a member comes back at one of its own team's points: one who closed the
    // menu without choosing (the battle's first point) takes its team's first.
    if (p && !ORV::IsPlayerTeamMember(*p, nullptr)) {
      for (int32_t n = 0; n < COrv7RespawnControl::GetRespawnPointCount(); ++n) {
        const SOrv7SpawnPoint* q = COrv7RespawnControl::GetRespawnPoint(n);
        if (q && ORV::IsPlayerTeamMember(*q, nullptr)) {
          pRespawn->SelectPoint(n);
          p = q;
          break;
        }
      }
    }
    if (!pHub || !p) return;
    COrv7MissionOnlineEvent::RespawnPoint r;
    r.afPosition[0] = p->fX;
    r.afPosition[1] = GetPlayerTypeValue() == 3 ? p->fHeliHeight : p->fHeight;
    r.afPosition[2] = p->fZ;
    r.fHeading = p->fYaw;
    pHub->m_online.OnRespawnAtPosition(r, r.fHeading);
  }

  // The controllers' vibration stops: both motors of each of the four pad slots go to 0 (a slot
  // without a pad takes nothing); the next poll sends them.
  void StopPadMotors() override {
    COrv7MissionServices::StopPadMotors();
    for (int32_t nPad = 0; nPad < 4; ++nPad) {
      QxInputSetVibration(nPad, 0, 0.0f);
      QxInputSetVibration(nPad, 1, 0.0f);
    }
  }

  // The game director's cameras: its events and its current camera number.
  void RaiseCameraEvent(int32_t nEvent) override {
    COrv7MissionServices::RaiseCameraEvent(nEvent);
    if (ORV::COrv7CameraGameDirector* p = ORV::COrv7CameraGameDirector::GetInstance()) p->RaiseEvent(nEvent);
  }
  int32_t GetCurrentCamera() override {
    const ORV::COrv7CameraGameDirector* p = ORV::COrv7CameraGameDirector::GetInstance();
    return p ? p->GetCameraNumber() : 0;
  }
  // The menu's self-destruct: only the running battle's respawn control allows it; the player
  // aircraft destroys itself (1), or nothing is there to destroy (0).
  bool CanSelfDestruct() override {
    const COrv7RespawnControl* p = COrv7RespawnControl::GetCurrent();
    return p && p->CanSelfDestruct();
  }
  int32_t PlayerSelfDestruct() override {
    COrv7MissionServices::PlayerSelfDestruct();
    ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::From(Player());
    if (!p || !p->m_life.IsAlive()) return 0;
    p->SelfDestruct();
    return 1;
  }

  // The failed director's camera: the mission hub's result-shown call with the failure's kind.
  void StartFailureCamera(int32_t nKind) override {
    COrv7MissionServices::StartFailureCamera(nKind);
    if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance()) pHub->OnResultShown(nKind);
  }

  // The player aircraft's type value: 3 for a helicopter (the only value the mission tests).
  int32_t GetPlayerTypeValue() override {
    const ORV::COrv7ObjBase* p = Player();
    return p && p->GetKind() == ORV::kObjKindPlayerHeli ? 3 : 0;
  }
  void AddPlayerAttributeStatus(uint32_t uBits) override {
    COrv7MissionServices::AddPlayerAttributeStatus(uBits);
    if (ORV::COrv7ObjBase* p = Player()) p->m_attribute.m_uStatus |= uBits;
  }
  // The failed director lets the player go: bit 0 of its control word off and its four weapon
  // slots stopped.
  void ReleasePlayer() override {
    COrv7MissionServices::ReleasePlayer();
    ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::From(Player());
    if (!p) return;
    p->m_attribute.m_uControl &= ~0x1u;
    p->m_weapons.StopAll();
  }

  bool HasPlayer() override { return Player() != nullptr; }
  bool IsPlayerDestroyed() override {
    const ORV::COrv7ObjBase* p = Player();
    return p && p->m_life.IsDead();
  }
  // The player's hit points and ammunition at the checkpoint (its checkpoint record).
  bool SavePlayerCheckpoint(uint8_t* pOut16) override {
    COrv7MissionServices::SavePlayerCheckpoint(pOut16);
    const ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::From(Player());
    if (!p) return false;
    ORV::COrv7ObjPlayer::CheckpointRecord r{};
    p->SaveCheckpointState(&r);
    std::memcpy(pOut16, &r, sizeof(r));
    return true;
  }
  // The record may come from save data: hit points outside (0, the aircraft's maximum] restore the
  // maximum (the ammunition is kept within each slot's capacity by the slot).
  void RestorePlayerCheckpoint(const uint8_t* p16) override {
    COrv7MissionServices::RestorePlayerCheckpoint(p16);
    ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::From(Player());
    if (!p || !p16) return;
    ORV::COrv7ObjPlayer::CheckpointRecord r{};
    std::memcpy(&r, p16, sizeof(r));
    if (!(r.fHitPoints > 0.0f && r.fHitPoints <= p->m_life.m_fMaxHp)) r.fHitPoints = p->m_life.m_fMaxHp;
    p->RestoreCheckpointState(r);
  }
  // An object removed before the checkpoint is destroyed again on a retry or a continue from it:
  // with an effect time this long it shows as a wreck at once and keeps dying (a slot the current
  // manager does not hold, or an object already out of play, is left alone).
  // A unit still in play at the checkpoint: each member of a computer-controlled unit of type 2
  // takes the time since the unit appeared.
  void SetUnitElapsed(int32_t nUnit, float fSeconds) override {
    COrv7MissionServices::SetUnitElapsed(nUnit, fSeconds);
    ORV::COrv7Unit* pUnit = ORV::COrv7UnitManager::GetInstance().GetUnit(nUnit);
    if (!pUnit || pUnit->GetUnitType() != ORV::COrv7Unit::kNpcUnitType) return;
    for (int32_t i = 0; i < pUnit->GetMemberCount(); ++i) pUnit->SetMemberElapsed(i, fSeconds);
  }
  void DestroyObjectAgain(int32_t nSlot, float fEffectTime) override {
    COrv7MissionServices::DestroyObjectAgain(nSlot, fEffectTime);
    ORV::COrv7ObjManager* m = ORV::CurrentObjManager();
    if (!m || nSlot < 0 || nSlot >= ORV::COrv7ObjManager::kSlots) return;
    ORV::COrv7ObjBase* p = m->GetObj(nSlot);
    if (!p || !p->m_life.IsAlive()) return;
    p->DestroyWithDelay(fEffectTime);
  }
};
static_assert(sizeof(ORV::COrv7ObjPlayer::CheckpointRecord) == 16, "the checkpoint's 16-byte player record");

CGameMissionServices g_services;

float MissionTime() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

// The online end countdown's end raises the mission's event (0 the restart, 1 the restart from
// the checkpoint) on the running mission's hub.
void RaiseOnlineEnd(int32_t nEvent) {
  if (COrv7MissionEvent* p = COrv7MissionEvent::GetInstance()) p->Raise(static_cast<uint32_t>(nEvent));
}

}  // namespace

void InstallMissionServices() {
  COrv7MissionServices::SetInstance(&g_services);
  COrv7NetGameStartSync::SetMissionTimeSource(MissionTime);
  COrv7MissionOnline::SetMissionEventSink(RaiseOnlineEnd);
  ORV::COrv7Obj_Factory::Install();
}
