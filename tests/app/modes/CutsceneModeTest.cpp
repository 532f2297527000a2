// The cut-scene mode: which cut-scene each variant plays, when it ends at once, the menu
// results that skip it, holding, interrupts and the leaving state's ticks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MissionTable.h"
#include "app/ModeTable.h"
#include "app/framework/CutsceneFramework.h"
#include "app/info/InfoTables.h"
#include "app/modes/ModeCutscene.h"
#include "app/CinemaScene.h"
#include "game/cinema/Cinema.h"
#include "game/input/ControllerManager.h"
#include "game/object/core/ObjManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "ui/UICtrlDemo.h"
#include "ui/UIManager.h"

namespace {

constexpr uint32_t kCutsceneModeFlag3 = 1u << 3;
constexpr uint32_t kScene1 = 0xC1, kScene2 = 0xC2, kScene3 = 0xC3;

class CutsceneModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7RenderPass::Create();
    SetSceneLength(3);
    table = modetest::BuildTable({
        {.nId = 1, .auCutscene = {kScene1, kScene2, kScene3}},
        {.nId = 2},
        {.nId = 3, .uFlags = kCutsceneModeFlag3, .auCutscene = {kScene1, 0, 0}},
        {.nId = 4, .uFlags = kCutsceneModeFlag3},
        {.nId = 12, .auCutscene = {kScene1, kScene2, kScene3}},
    });
    ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(table.data(), table.size()), 0);
    COrv7Property::GetInstance() = COrv7Property{};
    COrv7Property::GetInstance().m_nSequenceMode = 1;
    COrv7CutsceneResourceManager::GetInstance().Release();
    ClearMenuResults();
    g_nEnding2Prepared = 0;
  }
  void TearDown() override {
    ClearMenuResults();
    GetProfileManager().m_anPendingEvent[0] = 0;
    COrv7CutsceneResourceManager::GetInstance().Release();
    // The scenes' package requests (none of which loads here) leave the process's loader with
    // the test: a request left waiting holds every later requester's colour job.
    GetGameResource().GetLoader()->CancelCutsceneLoads();
    COrv7UIManager::GetInstance().Finalize();
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7Property::GetInstance() = COrv7Property{};
    scenes.clear();
    // The game resource releaser clears the scenes' objects; there is none here.
    for (int32_t n : {2, 3}) ORV::GetObjManager(n)->Clear(false);
    COrv7RenderPass::Destroy();
  }
  // The three cut-scenes of the table as scenes of uFrames frames in the cut-scene group.
  void SetSceneLength(uint32_t uFrames) {
    scenes.clear();
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    const struct {
      uint32_t uId;
      const char* pszName;
    } kScenes[] = {{kScene1, "test_c1"}, {kScene2, "test_c2"}, {kScene3, "test_c3"}};
    for (const auto& c : kScenes)
      scenes.push_back(std::make_unique<cinematest::CinemaScene>(cinematest::SSceneDesc{pGroup, c.uId, c.pszName, uFrames}));
  }
  static const SModeDescriptor* Row(const char* pszRow) {
    // The table ends with a row that creates nothing.
    for (const SModeDescriptor* e = GetGameModeTable(); e->pfnCreate; ++e)
      if (std::strcmp(e->pszName, pszRow) == 0) return e;
    return nullptr;
  }
  static std::string Target(const char* pszRow, int32_t nIndex) {
    for (const SModeTransitions* t = GetGameTransitionTable(); t->pszName; ++t) {
      if (std::strcmp(t->pszName, pszRow) != 0) continue;
      if (nIndex < 0 || nIndex >= static_cast<int32_t>(SModeTransitions::kMaxLinks)) return "";
      return t->aLinks[nIndex].pszName ? t->aLinks[nIndex].pszName : "";
    }
    return "";
  }
  // Enters the row's mode and ticks it until it finishes: the ticks it took (0: on entering),
  // -1 when it had not after nMaxTicks.
  static int32_t Drive(COrv7ModeCutscene& mode, const char* pszRow, int32_t nMaxTicks, void (*pfnEachTick)(int32_t) = nullptr) {
    mode.m_pDescriptor = Row(pszRow);
    mode.m_nArgument = mode.m_pDescriptor->nArgument;
    mode.Enter();
    for (int32_t n = 0; n <= nMaxTicks; ++n) {
      if (mode.m_bFinished) return n;
      if (pfnEachTick) pfnEachTick(n);
      LoaderFrame();
      mode.Tick();
    }
    return -1;
  }
  // The game resource loader's per-frame step of the cut-scene resources. These tests have no
  // cut-scene packages: a cut-scene being loaded is taken as loaded.
  static void LoaderFrame() {
    COrv7CutsceneResourceManager& r = COrv7CutsceneResourceManager::GetInstance();
    if (r.m_nState == COrv7CutsceneResourceManager::kStateLoading) r.m_nState = COrv7CutsceneResourceManager::kStateLoaded;
    r.Update();
  }
  static std::string Goes(const COrv7ModeCutscene& mode, const char* pszRow) {
    return mode.m_bFinished ? Target(pszRow, mode.m_nFinishIndex) : "";
  }

  std::vector<uint8_t> table;
  std::vector<std::unique_ptr<cinematest::CinemaScene>> scenes;
};

TEST_F(CutsceneModeTest, EachVariantNamesItsCutscene) {
  COrv7Property::GetInstance().m_aPlay[0].nMissionId = 1;
  const struct {
    const char* pszRow;
    uint32_t uId;
  } cases[] = {{"CampaignCutScene1", kScene1},          {"CampaignCutScene2", kScene2},
               {"CampaignCutScene3", kScene3},          {"CampaignCutSceneEnding1", kCutsceneEnding1},
               {"CampaignCutSceneEnding2", kCutsceneEnding2}, {"CampaignCutOnlyACSel", 0},
               {"CampaignCutRetryACSel", 0}};
  for (const auto& c : cases) {
    COrv7ModeCutscene mode;
    mode.m_nArgument = Row(c.pszRow)->nArgument;
    EXPECT_EQ(mode.GetCutsceneId(), c.uId) << c.pszRow;
  }
}

// Without a cut-scene and without an aircraft selection the mode ends on entering, index 1.
TEST_F(CutsceneModeTest, NothingToShowEndsOnEntering) {
  COrv7Property& property = COrv7Property::GetInstance();
  const struct {
    const char* pszRow;
    int32_t nMission;
    bool bSelect;  // the select-aircraft flag
    int32_t nTicks;
    const char* pszTo;
  } cases[] = {{"CampaignCutScene1", 2, false, 0, "CampaignCutOnlyACSel"},
               {"CampaignCutScene2", 2, false, 0, "LoadingCampaignGame"},
               {"CampaignCutOnlyACSel", 1, false, 0, "ACSelectCampaign"},
               {"CampaignCutScene1", 4, false, -1, ""},   // mission flag 3: selection wanted
               {"CampaignCutOnlyACSel", 1, true, -1, ""}};
  for (const auto& c : cases) {
    property.m_aPlay[0].nMissionId = c.nMission;
    property.m_bSelectAircraft = c.bSelect ? 1 : 0;
    COrv7ModeCutscene mode;
    EXPECT_EQ(Drive(mode, c.pszRow, 20), c.nTicks) << c.pszRow << " " << c.nMission;
    EXPECT_EQ(Goes(mode, c.pszRow), c.pszTo) << c.pszRow;
    if (c.nTicks < 0) EXPECT_EQ(mode.GetState(), &COrv7ModeCutscene::StateSelect) << c.pszRow;
    mode.Leave();
  }
}

// Once the cut-scene is loaded the overlay takes the mission's scene caption.
TEST_F(CutsceneModeTest, TheOverlaySelectsTheMissionsSceneCaption) {
  COrv7Property::GetInstance().m_aPlay[0].nMissionId = 12;
  COrv7ModeCutscene mode;
  mode.m_pDescriptor = Row("CampaignCutScene2");
  mode.m_nArgument = 2;
  mode.Enter();
  LoaderFrame();
  mode.Tick();
  ASSERT_EQ(mode.GetState(), &COrv7ModeCutscene::StatePlay);
  auto* pDemo = dynamic_cast<COrv7UICtrlDemo*>(COrv7UIManager::GetInstance().FindCtrl(9));
  ASSERT_NE(pDemo, nullptr);
  EXPECT_EQ(pDemo->GetSceneTextRow(), 15);  // mission 12's caption
  mode.Leave();
}

// A cut-scene plays through the framework, then leaves over at least seven ticks.
TEST_F(CutsceneModeTest, ACutscenePlaysThenLeavesOverSevenTicks) {
  COrv7Property::GetInstance().m_aPlay[0].nMissionId = 1;
  COrv7ModeCutscene mode;
  mode.m_pDescriptor = Row("CampaignCutScene2");
  mode.m_nArgument = 2;
  mode.Enter();
  EXPECT_EQ(COrv7CutsceneResourceManager::GetInstance().GetHeldId(), kScene2);
  LoaderFrame();
  mode.Tick();
  ASSERT_EQ(mode.GetState(), &COrv7ModeCutscene::StatePlay);
  ASSERT_NE(mode.m_pFramework, nullptr);
  EXPECT_EQ(mode.m_pFramework->m_uCinemaArgument, kScene2);
  int32_t nPlay = 0;
  while (mode.GetState() == &COrv7ModeCutscene::StatePlay && nPlay < 60) {
    mode.Tick();
    ++nPlay;
  }
  ASSERT_EQ(mode.GetState(), &COrv7ModeCutscene::StateLeave);
  int32_t nLeave = 0;
  while (!mode.m_bFinished && nLeave < 20) {
    mode.Tick();
    ++nLeave;
  }
  EXPECT_EQ(nLeave, 7);
  EXPECT_EQ(Goes(mode, "CampaignCutScene2"), "LoadingCampaignGame");
  mode.Leave();
  EXPECT_EQ(mode.m_pFramework, nullptr);
  EXPECT_FALSE(COrv7UIManager::GetInstance().IsInitialized());
}

// Where a selection may follow, a menu result skips the cut-scene: 1 with index 0, 2 with 1;
// the aircraft selection then follows.
TEST_F(CutsceneModeTest, AMenuResultSkipsTheCutscene) {
  SetSceneLength(1000);
  COrv7Property::GetInstance().m_aPlay[0].nMissionId = 3;  // mission flag 3, a first cut-scene
  for (int32_t nResult : {1, 2}) {
    COrv7ModeCutscene mode;
    mode.m_pDescriptor = Row("CampaignCutScene1");
    mode.m_nArgument = 1;
    mode.Enter();
    LoaderFrame();
    mode.Tick();
    ASSERT_EQ(mode.GetState(), &COrv7ModeCutscene::StatePlay);
    for (int32_t n = 0; n < 5; ++n) mode.Tick();
    EXPECT_EQ(mode.GetState(), &COrv7ModeCutscene::StatePlay) << "still playing";
    PostMenuResult(5, nResult);
    int32_t n = 0;
    while (mode.GetState() != &COrv7ModeCutscene::StateSelect && n++ < 40) mode.Tick();
    ASSERT_EQ(mode.GetState(), &COrv7ModeCutscene::StateSelect) << "the cut-scene was cut short";
    EXPECT_EQ(mode.m_nFinishIndex, nResult - 1);
    // The selection that follows confirms with its own result.
    mode.Tick();
    EXPECT_FALSE(mode.m_bFinished);
    PostMenuResult(5, nResult);
    n = 0;
    while (!mode.m_bFinished && n++ < 40) mode.Tick();
    EXPECT_EQ(Goes(mode, "CampaignCutScene1"), nResult == 1 ? "MainMenuReturn" : "CampaignCutOnlyACSel");
    mode.Leave();
    COrv7CutsceneResourceManager::GetInstance().Release();
  }
}

// An interrupt ends every state with index 0.
TEST_F(CutsceneModeTest, AnInterruptEndsWithIndexZero) {
  SetSceneLength(1000);
  COrv7Property::GetInstance().m_aPlay[0].nMissionId = 1;
  const struct {
    const char* pszRow;
    int32_t nTicksBefore;  // ticks before the request
  } cases[] = {{"CampaignCutScene1", 0}, {"CampaignCutScene1", 3}, {"CampaignCutRetryACSel", 2}};
  for (const auto& c : cases) {
    COrv7ModeCutscene mode;
    mode.m_pDescriptor = Row(c.pszRow);
    mode.m_nArgument = mode.m_pDescriptor->nArgument;
    mode.Enter();
    for (int32_t n = 0; n < c.nTicksBefore; ++n) mode.Tick();
    mode.RequestInterrupt();
    int32_t n = 0;
    while (!mode.m_bFinished && n++ < 60) mode.Tick();
    EXPECT_TRUE(mode.m_bFinished) << c.pszRow << " " << c.nTicksBefore;
    EXPECT_EQ(mode.m_nFinishIndex, 0) << c.pszRow << " " << c.nTicksBefore;
    EXPECT_GE(n, 7);
    mode.Leave();
    COrv7CutsceneResourceManager::GetInstance().Release();
  }
}

// The first ending queues the second's resources when it leaves; once the end credits have
// prepared it, the second starts by releasing.
TEST_F(CutsceneModeTest, TheFirstEndingQueuesTheSecond) {
  {
    COrv7ModeCutscene mode;
    ASSERT_GT(Drive(mode, "CampaignCutSceneEnding1", 60), 7);
    EXPECT_EQ(Goes(mode, "CampaignCutSceneEnding1"), "CampaignEndCredits");
    mode.Leave();
  }
  EXPECT_EQ(COrv7CutsceneResourceManager::GetInstance().GetHeldId(), kCutsceneEnding2);
  g_nEnding2Prepared = 1;
  COrv7ModeCutscene mode;
  mode.m_pDescriptor = Row("CampaignCutSceneEnding2");
  mode.m_nArgument = 5;
  mode.Enter();
  EXPECT_EQ(mode.GetState(), &COrv7ModeCutscene::StateRelease);
  mode.Tick();
  EXPECT_EQ(COrv7CutsceneResourceManager::GetInstance().GetHeldId(), 0u);
  EXPECT_EQ(g_nEnding2Prepared, 0);
  mode.Leave();
}

// A pending system event holds the cut-scene: its cinema does not advance, the sound is paused
// once, and it goes on afterwards.
TEST_F(CutsceneModeTest, APendingSystemEventHoldsPlayback) {
  SetSceneLength(1000);
  COrv7Property::GetInstance().m_aPlay[0].nMissionId = 1;
  COrv7ModeCutscene mode;
  mode.m_pDescriptor = Row("CampaignCutScene1");
  mode.m_nArgument = 1;
  mode.Enter();
  LoaderFrame();
  mode.Tick();
  ASSERT_EQ(mode.GetState(), &COrv7ModeCutscene::StatePlay);
  mode.Tick();
  for (int32_t n = 0; n < 60 && g_pCutsceneCinema->GetState() != COrv7Cinema::kStatePlay; ++n) mode.Tick();
  ASSERT_EQ(g_pCutsceneCinema->GetState(), COrv7Cinema::kStatePlay);
  const int32_t nUpdates = g_pCutsceneCinema->m_nSequencerUpdates;
  GetProfileManager().m_anPendingEvent[0] = 1;
  for (int32_t n = 0; n < 4; ++n) mode.Tick();
  EXPECT_EQ(mode.m_bHeld, 1);
  EXPECT_EQ(g_pCutsceneCinema->m_nSequencerUpdates, nUpdates);
  GetProfileManager().m_anPendingEvent[0] = 0;
  mode.Tick();
  EXPECT_EQ(mode.m_bHeld, 0);
  EXPECT_GT(g_pCutsceneCinema->m_nSequencerUpdates, nUpdates);
  mode.Leave();
}

}  // namespace
