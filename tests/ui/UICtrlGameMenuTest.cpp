// The in-game menu controller: menus opened over the mission and the results handed back.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/RelOffset.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "ui/UICtrlGameMenu.h"
#include "ui/UIManager.h"

namespace {

// The hook lambdas capture nothing, so they can only record into namespace-scope state. Closing
// with result 1 leaves {2, 0} here, and closing with result 4 while m_nResultParameter is 12
// leaves {-1, 12}.
std::vector<std::pair<int32_t, int32_t>> g_sent;  // (request or -1 for the operation, value)
// Kept in call order: the tests read the front entry for opening a menu and the back entry for
// closing it.
std::vector<std::pair<uint32_t, bool>> g_hud;

class UICtrlGameMenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_sent.clear();
    g_hud.clear();
    SOrv7GameMenuHooks hooks;
    hooks.pfnMissionRequest = [](int32_t n) { g_sent.push_back({n, 0}); };
    hooks.pfnApplyMenuResult = [](int32_t n) { g_sent.push_back({-1, n}); };
    hooks.pfnHudFlag = [](uint32_t u, bool b) { g_hud.push_back({u, b}); };
    // A fixed 1 lets the tests tell a real answer from the 0 given once it has been used up.
    hooks.pfnBattleRuleCheck = [] { return 1; };
    // The hooks are static and outlive the controller, so TearDown has to put a default record
    // back or the next test would inherit these.
    COrv7UICtrlGameMenu::SetHooks(hooks);
    ui.Initialize(1);
    menu = static_cast<COrv7UICtrlGameMenu*>(ui.GetGameMenuCtrl());
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override {
    ui.Finalize();
    COrv7UICtrlGameMenu::SetHooks(SOrv7GameMenuHooks());
  }
  COrv7UIManager ui;
  COrv7UICtrlGameMenu* menu = nullptr;
};

TEST_F(UICtrlGameMenuTest, ResultsMapOntoMissionRequests) {
  // Pairs of menu result and expected request. Results 3 and 5 share request 3; result 4 is left
  // out because it goes through pfnApplyMenuResult instead.
  const std::pair<int32_t, int32_t> want[] = {{1, 2}, {2, 1}, {3, 3}, {5, 3}, {6, 5}, {7, 4}};
  for (auto [nResult, nRequest] : want) {
    g_sent.clear();
    menu->OpenMenu(1);
    menu->CloseMenu(nResult);
    // Exactly one entry proves that a result is neither sent twice nor also passed to the other
    // hook.
    ASSERT_EQ(g_sent.size(), 1u) << nResult;
    EXPECT_EQ(g_sent[0].first, nRequest) << nResult;
    EXPECT_EQ(menu->m_bOpen, 0);
  }
  g_sent.clear();
  // Result 4 hands on this stored parameter rather than a request number, so 12 must come back
  // beside the -1 marker.
  menu->m_nResultParameter = 12;
  menu->OpenMenu(2);
  menu->CloseMenu(4);
  EXPECT_EQ(g_sent, (std::vector<std::pair<int32_t, int32_t>>{{-1, 12}}));
  g_sent.clear();
  menu->OpenMenu(1);
  // Result 9 has no mapping: the menu still closes and its kind returns to 0, but neither
  // recording hook is called.
  menu->CloseMenu(9);
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(menu->m_nMenuKind, 0);
  EXPECT_EQ(menu->m_bOpen, 0);
}

TEST_F(UICtrlGameMenuTest, OneMenuAtATime) {
  menu->OpenMenu(1);
  EXPECT_NE(ui.FindMovieByDataId(ui.GetMovieId(13)), nullptr);
  // Opening menu 2 while menu 1 is up is ignored: the kind stays 1 and the movie at index 14 is
  // not loaded.
  menu->OpenMenu(2);
  EXPECT_EQ(menu->m_nMenuKind, 1);
  EXPECT_EQ(ui.FindMovieByDataId(ui.GetMovieId(14)), nullptr);
  menu->CloseMenu(1);
  // Kind 5 opens nothing even though no other menu is in the way.
  menu->OpenMenu(5);
  EXPECT_EQ(menu->m_nMenuKind, 0);
  EXPECT_EQ(menu->m_bOpen, 0);
  // Menu 3 keeps the battle-rule answer for message 6101 and raises the HUD flag.
  g_hud.clear();
  menu->OpenMenu(3);
  const uint32_t h = ui.FindMovieByDataId(ui.GetMovieId(15))->uHandle;
  EXPECT_EQ(g_hud.front(), (std::pair<uint32_t, bool>{0x10000, true}));
  // The preset 77 is neither 0 nor 1, so a message left unanswered would fail the check.
  SUIMovieValue answer{77};
  ui.DispatchMovieMessage(h, 6101, &answer, 0, nullptr);
  EXPECT_EQ(answer.nValue, 1);
  // The first 6101 uses the kept answer up, so the same question now gives 0.
  ui.DispatchMovieMessage(h, 6101, &answer, 0, nullptr);
  EXPECT_EQ(answer.nValue, 0);
  // Message 6001 carries the menu result as its argument and closes the menu from the movie's
  // side; the last HUD call is then {0x20000, false}.
  SUIMovieValue result = SUIMovieValue::Int(2);
  ui.DispatchMovieMessage(h, 6001, nullptr, 1, &result);
  EXPECT_EQ(menu->m_bOpen, 0);
  EXPECT_EQ(g_hud.back(), (std::pair<uint32_t, bool>{0x20000, false}));
}

// Matching is case-sensitive and needs the whole prefix: "rader_map_02b" passes, while "rader_ma"
// is one letter short and "Areamap" differs in its first letter.
TEST(GameMenuMapTest, MapImagesAreMatchedByPrefix) {
  struct Case {
    const char* pszName;
    int32_t nReplaced;
    float fSize;
  } cases[] = {{"rader_map", 1, 289}, {"rader_map_02b", 1, 289}, {"areamap7", 1, 417}, {"rader_ma", 0, 0},
               {"Areamap", 0, 0},     {"", 0, 0}};
  for (const Case& c : cases) {
    float rect[4] = {-1, -1, -1, -1};
    uint32_t uTexture = 0;
    EXPECT_EQ(COrv7UICtrlGameMenu::GetMapReplacement(c.pszName, rect, &uTexture), c.nReplaced) << c.pszName;
    if (!c.nReplaced) continue;
    EXPECT_EQ(rect[2], c.fSize);
    EXPECT_EQ(rect[3], c.fSize);
    EXPECT_EQ(uTexture, 0x8900u);
  }
  // A null name answers 0 even with null outputs, so nothing may be written on that path.
  EXPECT_EQ(COrv7UICtrlGameMenu::GetMapReplacement(nullptr, nullptr, nullptr), 0);
}

// Only the kind is overridden; the test sets the objective through the base class member.
struct FlightControl : COrv7MissionControl {
  int32_t GetKind() const override { return kKindFlight; }
};

TEST_F(UICtrlGameMenuTest, TheMenusQuestionsReadTheMissionAndThePlay) {
  menu->OpenMenu(1);
  const uint32_t h = ui.FindMovieByDataId(ui.GetMovieId(13))->uHandle;
  auto ask = [&](int32_t nMessage) {
    // -77 is none of the answers expected below, so an unhandled message shows up as a mismatch.
    SUIMovieValue answer{-77};
    ui.DispatchMovieMessage(h, nMessage, &answer, 0, nullptr);
    return answer.nValue;
  };
  // 6000: the objectives-update value of the flight control's objective.
  ASSERT_EQ(g_pMissionManager, nullptr);
  EXPECT_EQ(ask(6000), -1);
  // A 12-byte head with the count at offset 8, then one 32-byte record holding the objective at +4
  // and its value at +8. Objective 5 therefore looks up 77.
  std::vector<uint8_t> updates(12 + 32, 0);
  ORV::RelWriteU32(&updates[8], 1);
  ORV::RelWriteU32(&updates[12 + 4], 5);
  ORV::RelWriteU32(&updates[12 + 8], 77);
  ORV::COrv7ObjectivesUpdateInformation::GetInstance().SetTable(updates.data(), updates.size());
  COrv7MissionManager* pManager = COrv7MissionManager::Create();
  FlightControl control;
  pManager->GetMissionState()->m_pMissionControl = &control;
  control.m_nObjective = 5;
  EXPECT_EQ(ask(6000), 77);
  // With a manager and a flight control present, an objective of -1 still answers -1, the same as
  // having no manager.
  control.m_nObjective = -1;
  EXPECT_EQ(ask(6000), -1);
  // The control is a local of this test, so the mission state must drop its pointer before the
  // manager is destroyed.
  pManager->GetMissionState()->m_pMissionControl = nullptr;
  COrv7MissionManager::Destroy();
  ORV::COrv7ObjectivesUpdateInformation::GetInstance().SetTable(nullptr, 0);

  // 6012: a campaign mission other than the first whose play type is not 4.
  std::vector<uint8_t> missions(12 + 3 * ORV::COrv7MissionInformation::kRecordSize, 0);
  ORV::RelWriteU32(&missions[8], 3);
  // Each pair is mission id and play type, written at +0x20 and +0x3C of its record.
  const int32_t kMissions[3][2] = {{1, 0}, {3, 0}, {4, 4}};
  for (int i = 0; i < 3; ++i) {
    uint8_t* r = &missions[12 + i * ORV::COrv7MissionInformation::kRecordSize];
    ORV::RelWriteU32(r + 0x20, uint32_t(kMissions[i][0]));
    ORV::RelWriteU32(r + 0x3C, uint32_t(kMissions[i][1]));
  }
  ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(missions.data(), missions.size()), 0);
  COrv7Property& property = COrv7Property::GetInstance();
  // The property, the current play and the play kind are shared by the whole process, so they are
  // saved here and put back after the loop.
  const int32_t nSavedMode = property.m_nSequenceMode, nSavedMission = property.GetCurrentPlay().nMissionId;
  const int32_t nSavedKind = COrv7PlayMode::GetPlayKind();
  property.m_nSequenceMode = 0;
  const struct {
    int32_t nKind, nMission, nAnswer;
  } cases[] = {{1, 3, 1}, {1, 1, 0}, {1, 4, 0}, {1, 9, 0}, {2, 3, 0}};
  for (const auto& c : cases) {
    COrv7PlayMode::SetPlayKind(c.nKind);
    property.GetCurrentPlay().nMissionId = c.nMission;
    EXPECT_EQ(ask(6012), c.nAnswer) << c.nKind << " " << c.nMission;
  }
  property.m_nSequenceMode = nSavedMode;
  property.GetCurrentPlay().nMissionId = nSavedMission;
  COrv7PlayMode::SetPlayKind(nSavedKind);
  ORV::COrv7MissionInformation::GetInstance().ReleaseTable();

  // No replay: 6013, 8101 and 8102 answer 0; no room: 6100 answers 1.
  EXPECT_EQ(ask(6013), 0);
  EXPECT_EQ(ask(8101), 0);
  EXPECT_EQ(ask(8102), 0);
  EXPECT_EQ(ask(6100), 1);
  // 6102: special weapon 24 while the battle-rule check answers 0 (the fixture's answers 1).
  SOrv7CurrentSetup& setup = GetCurrentSetupRecord();
  const int32_t nSavedArms = setup.anWord[6];
  setup.anWord[6] = 24;
  EXPECT_EQ(ask(6102), 0);
  SOrv7GameMenuHooks hooks;
  // Default hooks replace the fixture's, which removes its fixed 1. TearDown installs the same
  // default, so nothing needs restoring here.
  COrv7UICtrlGameMenu::SetHooks(hooks);
  EXPECT_EQ(ask(6102), 1);
  // Weapon 23 answers 0 under the hooks that gave 1 for 24, so both conditions have to hold.
  setup.anWord[6] = 23;
  EXPECT_EQ(ask(6102), 0);
  setup.anWord[6] = nSavedArms;
}

}  // namespace
