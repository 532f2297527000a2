// The game's in-game menu hooks: a menu closed by its movie reaches the running mission state.
#include <gtest/gtest.h>

#include "game/flight/ObjDfm.h"

#include "app/EngineHooks.h"
#include "engine/frontend/QxInput.h"
#include "game/input/Orv7Input.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionServices.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjManager.h"
#include "game/world/ObjBattleWorld.h"
#include "online/RespawnControl.h"
#include "ui/UICtrlGameMenu.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UIManager.h"

namespace {

TEST(MenuHooksTest, AClosedMenuRaisesTheMissionEnd) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
  InstallMenuHooks();
  COrv7MissionEvent::Create();
  ASSERT_NE(COrv7MissionManager::Create(), nullptr);
  COrv7UIManager ui;
  ui.Initialize(1);
  auto* pMenu = static_cast<COrv7UICtrlGameMenu*>(ui.GetGameMenuCtrl());
  ASSERT_NE(pMenu, nullptr);
  const struct {
    int32_t nResult;
    uint32_t uEvent;
  } cases[] = {{1, COrv7MissionEvent::kRestartFromCheckpoint}, {2, COrv7MissionEvent::kRestart}, {3, 4}, {7, 5}};
  for (const auto& c : cases) {
    const int32_t nBefore = COrv7MissionEvent::GetInstance()->GetRaiseCount(c.uEvent);
    pMenu->OpenMenu(1);
    const uint32_t h = ui.FindMovieByDataId(ui.GetMovieId(13))->uHandle;
    const SUIMovieValue arg = SUIMovieValue::Int(c.nResult);
    ui.DispatchMovieMessage(h, 6001, nullptr, 1, &arg);
    EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(c.uEvent), nBefore + 1) << c.nResult;
    ui.UnloadMovie(h);
  }
  ui.Finalize();
  COrv7MissionManager::Destroy();
  COrv7MissionEvent::Destroy();
  COrv7UICtrlGameMenu::SetHooks(SOrv7GameMenuHooks());
  COrv7UICtrlMenuBG::SetCutscene(SOrv7MenuBGCutscene());
}

// The menu's self-destruct (result 6) reaches the player aircraft only while the running battle's
// respawn control allows it (over the object layer's respawn world: not before 15 s of mission
// time); then the player destroys itself.
TEST(MenuHooksTest, TheMenusSelfDestructWaitsForTheRespawnControlThenDestroysThePlayer) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
  InstallMenuHooks();
  InstallMissionServices();
  COrv7MissionEvent::Create();
  ASSERT_NE(COrv7MissionManager::Create(), nullptr);
  ORV::COrv7ObjManager* pSavedObjects = ORV::CurrentObjManager();
  ORV::COrv7ObjManager objects;
  ORV::SetCurrentObjManager(&objects);
  ORV::COrv7ObjPlayerPlane player;
  player.m_life.m_fMaxHp = player.m_life.m_fHitPoints = 100.0f;
  objects.SetPlayer(&player);
  const SOrv7RespawnWorld* pWorldBefore = COrv7RespawnControl::GetWorld();
  COrv7RespawnControl* pCurrentBefore = COrv7RespawnControl::GetCurrent();
  COrv7RespawnControl::SetWorld(&ORV::GetObjRespawnWorld());
  COrv7RespawnControl control;
  COrv7UIManager ui;
  ui.Initialize(1);
  auto* pMenu = static_cast<COrv7UICtrlGameMenu*>(ui.GetGameMenuCtrl());
  ASSERT_NE(pMenu, nullptr);
  const auto chooseSelfDestruct = [&] {
    pMenu->OpenMenu(1);
    const uint32_t h = ui.FindMovieByDataId(ui.GetMovieId(13))->uHandle;
    const SUIMovieValue arg = SUIMovieValue::Int(6);
    ui.DispatchMovieMessage(h, 6001, nullptr, 1, &arg);
    ui.UnloadMovie(h);
  };
  COrv7RespawnControl::SetCurrent(nullptr);
  g_pMissionManager->m_fMissionTime = 40.0f;
  chooseSelfDestruct();
  EXPECT_TRUE(player.m_life.IsAlive()) << "no battle's respawn control";
  COrv7RespawnControl::SetCurrent(&control);
  g_pMissionManager->m_fMissionTime = 10.0f;
  chooseSelfDestruct();
  EXPECT_TRUE(player.m_life.IsAlive()) << "10 s into the mission";
  // Nor within 15 s of the aircraft's own start (its reset keeps the mission clock), nor while its
  // pursuit component chases.
  g_pMissionManager->m_fMissionTime = 30.0f;
  player.Reset();
  g_pMissionManager->m_fMissionTime = 40.0f;
  chooseSelfDestruct();
  EXPECT_TRUE(player.m_life.IsAlive()) << "10 s after the aircraft's reset";
  g_pMissionManager->m_fMissionTime = 50.0f;
  player.GetDfm()->m_uFlags |= ORV::COrv7Obj_Dfm::kChase;
  chooseSelfDestruct();
  EXPECT_TRUE(player.m_life.IsAlive()) << "while it chases";
  player.GetDfm()->m_uFlags &= ~ORV::COrv7Obj_Dfm::kChase;
  chooseSelfDestruct();
  EXPECT_TRUE(player.m_life.IsDead());
  ui.Finalize();
  objects.SetPlayer(nullptr);
  ORV::SetCurrentObjManager(pSavedObjects);
  COrv7RespawnControl::SetCurrent(pCurrentBefore);
  COrv7RespawnControl::SetWorld(pWorldBefore);
  COrv7MissionManager::Destroy();
  COrv7MissionEvent::Destroy();
  COrv7UICtrlGameMenu::SetHooks(SOrv7GameMenuHooks());
  COrv7UICtrlMenuBG::SetCutscene(SOrv7MenuBGCutscene());
}

// The game's mission services: the pause word of the input mapping is the pause request, the
// in-game menu opens the game menu controller's movie, and what its movie sends (here the UI
// script: a replay-save question, then the close with result 3) reaches the mission.
TEST(MenuHooksTest, TheMissionServicesPauseOpenTheGameMenuAndItsMovieClosesIt) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
  InstallMenuHooks();
  InstallMissionServices();
  COrv7MissionServices& services = COrv7MissionServices::Get();
  ORV::COrv7Input& input = ORV::COrv7Input::GetInstance();
  QX::QxInputSlotState slots[zylib::CZyUserInput::kSlotCount] = {};
  // A press is one frame's request: held on, released, then the keyboard's and a joystick's.
  const struct {
    int32_t nSlot;
    uint32_t uHeld;
    bool bRequest;
  } frames[] = {{0, 0x400, true}, {0, 0x400, false}, {0, 0, false}, {0, 0x10000, false}, {0, 0x400, true},
                {0, 0, false},    {4, 0x10000, true}, {4, 0, false},  {4, 0x400, false},  {9, 0x10000, true}};
  for (const auto& f : frames) {
    for (auto& s : slots) s.uHeld = 0;
    slots[f.nSlot].uHeld = f.uHeld;
    input.UpdatePauseWord(slots);
    EXPECT_EQ(services.IsPauseRequested(), f.bRequest) << f.nSlot << " " << f.uHeld;
  }
  for (auto& s : slots) s.uHeld = 0;
  input.UpdatePauseWord(slots);
  EXPECT_FALSE(services.IsPauseRequested());

  COrv7MissionEvent::Create();
  ASSERT_NE(COrv7MissionManager::Create(), nullptr);
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  ui.Initialize(1);
  EXPECT_FALSE(services.IsMenuOpen());
  EXPECT_FALSE(services.HasPlayer());
  EXPECT_FALSE(services.IsPlayerDestroyed());
  // Without a script the menu stays open until the mission closes it, asking nothing.
  ui.SetScript("");
  const int32_t nQuits = COrv7MissionEvent::GetInstance()->GetRaiseCount(4);
  services.OpenMenu(1);
  EXPECT_TRUE(services.IsMenuOpen());
  ASSERT_NE(ui.FindMovieByDataId(6000), nullptr);
  services.CloseMenu();
  EXPECT_FALSE(services.IsMenuOpen());
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(4), nQuits);
  if (const COrv7UIMovie* m = ui.FindMovieByDataId(6000)) ui.UnloadMovie(m->uHandle);
  // Joined entries are taken by one load, the message with its argument.
  ui.SetScript("6000!6015+6000!6001:3,6000!6001:2");
  services.OpenMenu(1);
  EXPECT_FALSE(services.IsMenuOpen());
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(4), nQuits + 1);
  if (const COrv7UIMovie* m = ui.FindMovieByDataId(6000)) ui.UnloadMovie(m->uHandle);
  const int32_t nRestarts = COrv7MissionEvent::GetInstance()->GetRaiseCount(COrv7MissionEvent::kRestart);
  services.OpenMenu(1);
  EXPECT_FALSE(services.IsMenuOpen());
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(COrv7MissionEvent::kRestart), nRestarts + 1);
  if (const COrv7UIMovie* m = ui.FindMovieByDataId(6000)) ui.UnloadMovie(m->uHandle);
  ui.SetScript(nullptr);
  ui.Finalize();
  COrv7MissionManager::Destroy();
  COrv7MissionEvent::Destroy();
  COrv7MissionServices::SetInstance(nullptr);
  COrv7UICtrlGameMenu::SetHooks(SOrv7GameMenuHooks());
  COrv7UICtrlMenuBG::SetCutscene(SOrv7MenuBGCutscene());
}

}  // namespace
