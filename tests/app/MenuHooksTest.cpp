// The game's in-game menu hooks: a menu closed by its movie reaches the running mission state.
#include <gtest/gtest.h>

#include "app/EngineHooks.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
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

}  // namespace
