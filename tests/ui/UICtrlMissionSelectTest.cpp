// The mission-select controller: the mission list, the save data's grades and the picture of the
// highlighted mission.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/NameHash.h"
#include "core/RelOffset.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/PlayMode.h"
#include "save/Property.h"
#include "save/progression/SavePropertyStats.h"
#include "ui/UICtrlMissionSelect.h"
#include "ui/UIManager.h"
#include "ui/UiTestPackages.h"

using ORV::COrv7MissionInformation;

namespace {

// One mission for SetMissions. nNext is the id of the mission that follows, so the rows form a
// chain whatever their order in the table.
struct MissionRow {
  int32_t nId, nNext;
  uint32_t uFlags;
};
// In the first list test, kFlag1 sits on mission 5, where the campaign walk stops, and kFlag6 is
// what mission 2 lacks when the free list leaves it out.
constexpr uint32_t kFlag1 = 1u << 1, kFlag6 = 1u << 6;

class UICtrlMissionSelectTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_nSavedKind = COrv7PlayMode::GetPlayKind();
    // The property resets the save record when it is first made: made first, it leaves what a test
    // writes alone.
    COrv7Property::GetInstance();
    GetStatsRecord().Reset();
    // A fresh manager hands out its first group id next, which the picture test relies on.
    COrv7UITextureIDManager::Get().Reset();
    ui.Initialize(1);
    ctrl = static_cast<COrv7UICtrlMissionSelect*>(ui.CreateCtrl(8));
    ASSERT_NE(ctrl, nullptr);
    // Messages are dispatched by movie handle, so the screen's movie has to be loaded before Ask
    // can reach the controller.
    m_uMovie = ui.LoadMovie(ui.GetMovieId(8), 0, nullptr, 0);
    ASSERT_NE(m_uMovie, 0u);
  }
  void TearDown() override {
    // The controller goes first, while the mission table and the image group it works with still
    // exist.
    ui.Finalize();
    COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7PlayMode::SetPlayKind(m_nSavedKind);
    GetStatsRecord().Reset();
    // The group is looked up rather than assumed, since only the tests that request an image need
    // it. Loads are cancelled before the group is cleared.
    if (ORV::COrv7ResourceManager* p = ORV::COrv7ResourceManager::FindGroup("UIMissionImg")) {
      p->CancelLoads();
      p->ClearGroup(false);
    }
    COrv7UITextureIDManager::Get().Reset();
  }
  void SetMissions(const std::vector<MissionRow>& rows) {
    const size_t nRecord = COrv7MissionInformation::kRecordSize;
    COrv7MissionInformation::GetInstance().ReleaseTable();  // before its bytes go
    // Fields not written below stay 0. The count goes to offset 8 of the head; each record takes
    // its id at +0x20, its flags at +0x24 and the next id at +0x64.
    m_table.assign(COrv7MissionInformation::kHeaderSize + nRecord * rows.size(), 0);
    ORV::RelWriteU32(&m_table[8], static_cast<uint32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      uint8_t* r = &m_table[COrv7MissionInformation::kHeaderSize + i * nRecord];
      ORV::RelWriteU32(r + 0x20, static_cast<uint32_t>(rows[i].nId));
      ORV::RelWriteU32(r + 0x24, rows[i].uFlags);
      ORV::RelWriteU32(r + 0x64, static_cast<uint32_t>(rows[i].nNext));
    }
    // A failed assertion here leaves only this helper; the calling test would carry on.
    ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(m_table.data(), m_table.size()), 0);
  }
  // One argument is sent with every message, 0 unless the caller gives another, and -77 marks a
  // question nobody answered.
  int32_t Ask(int32_t nMessage, int32_t a0 = 0) {
    SUIMovieValue answer{-77};
    SUIMovieValue arg = SUIMovieValue::Int(a0);
    ui.DispatchMovieMessage(m_uMovie, nMessage, &answer, 1, &arg);
    return answer.nValue;
  }
  std::vector<int32_t> List() {
    // Message 2050 builds the list, so it must precede the count (2051) and the entries (2052);
    // otherwise a changed play kind or table would not show.
    Ask(2050);
    std::vector<int32_t> v;
    for (int32_t i = 0; i < Ask(2051); ++i) v.push_back(Ask(2052, i));
    return v;
  }
  COrv7UIManager ui;
  COrv7UICtrlMissionSelect* ctrl = nullptr;
  uint32_t m_uMovie = 0;
  std::vector<uint8_t> m_table;
  int32_t m_nSavedKind = 0;
};

TEST_F(UICtrlMissionSelectTest, ThePlayKindChoosesTheListedMissions) {
  // 1 -> 2 -> 3 -> 15 -> 4 -> 5 (last of the walk) -> 6.
  SetMissions({{1, 2, kFlag6},
               {2, 3, 0},
               {3, 15, kFlag6},
               {15, 4, kFlag6},
               {4, 5, 0},
               {5, 6, kFlag6 | kFlag1},
               {6, 0, kFlag6}});
  COrv7PlayMode::SetPlayKind(1);
  // Missions 15 and 4 are passed over but the walk goes on through their links. It ends with 5, so
  // 6 is missing although it carries kFlag6.
  EXPECT_EQ(List(), (std::vector<int32_t>{1, 2, 3, 5}));
  EXPECT_EQ(Ask(2052, -1), 0);
  // The list has four entries, so index 4 is just past the end and answers 0, as -1 does.
  EXPECT_EQ(Ask(2052, 4), 0);
  // Free missions: only selectable missions the save data has played.
  COrv7SavePropertyStats& save = GetStatsRecord();
  save.AddMissionPlayed(15, 1);
  save.AddMissionPlayed(2, 1);
  save.AddMissionPlayed(3, 0);
  COrv7PlayMode::SetPlayKind(2);
  // Mission 2 was played but lacks kFlag6, and mission 3 has the flag but a play count of 0.
  // Mission 1 is listed although this test adds no play for it.
  EXPECT_EQ(List(), (std::vector<int32_t>{1, 15}));
}

TEST_F(UICtrlMissionSelectTest, AWalkThatCirclesEndsAndTheListHolds64) {
  SetMissions({{1, 2, kFlag6}, {2, 3, kFlag6}, {3, 2, kFlag6}});
  COrv7PlayMode::SetPlayKind(1);
  // The links circle 2 -> 3 -> 2. The return to 2 is listed once more, then the walk ends instead
  // of looping.
  EXPECT_EQ(List(), (std::vector<int32_t>{1, 2, 3, 2}));
  std::vector<MissionRow> rows;
  for (int32_t n = 1; n <= 80; ++n) rows.push_back({n, n + 1, kFlag6});
  // Eighty linked missions are offered, and the list stops at its 64 entries.
  SetMissions(rows);
  EXPECT_EQ(List().size(), 64u);
}

TEST_F(UICtrlMissionSelectTest, GradesCountDownFromFourAndUnknownOnesAnswerZero) {
  COrv7SavePropertyStats& save = GetStatsRecord();
  const struct {
    // Grades 0 to 3 answer 4 minus the grade; 7 and -1 lie outside that range and answer 0.
    int32_t nGrade, nAnswer;
  } cases[] = {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {7, 0}, {-1, 0}};
  int32_t nMission = 20;
  for (const auto& c : cases) {
    save.AddMissionPlayed(nMission, 1);
    // The record just added is the last one, so its grade can be set directly. A new mission id on
    // each pass keeps the cases from sharing a record.
    save.GetMissionRecordAt(save.GetMissionRecordCount() - 1)->nBestRank = c.nGrade;
    EXPECT_EQ(Ask(2054, nMission), c.nAnswer) << c.nGrade;
    ++nMission;
  }
  EXPECT_EQ(Ask(2054, 99), 0);  // no record
  save.SetMissionScore(20, 4500);
  EXPECT_EQ(Ask(2053, 20), 4500);
  EXPECT_EQ(Ask(2053, 99), 0);
}

// Builds the key expected for an image: number 3 hashes the name "DPL_UI_MISSEL_IMG_3".
uint32_t ImageKey(int32_t n) {
  char sz[128];
  std::snprintf(sz, sizeof(sz), "DPL_UI_MISSEL_IMG_%d", n);
  return CalcCrc32N(sz, sizeof(sz));
}

TEST_F(UICtrlMissionSelectTest, ASecondImageWaitsThreeFramesBeforeTheFirstGoes) {
  Ask(2055, 1);
  EXPECT_EQ(ctrl->m_nStep, COrv7UICtrlMissionSelect::kSwitching);
  for (int i = 0; i < 3; ++i) ctrl->Update();
  ASSERT_EQ(ctrl->m_nStep, COrv7UICtrlMissionSelect::kLoading);
  EXPECT_EQ(ctrl->m_uImageKey, ImageKey(1));
  Ask(2055, 2);  // before the first is shown
  // The second request is only parked; the key still names image 1 until the switch is through.
  EXPECT_EQ(ctrl->m_nRequestedImage, 2);
  ctrl->Update();
  ctrl->Update();
  EXPECT_EQ(ctrl->m_nStep, COrv7UICtrlMissionSelect::kSwitching);
  // After two updates the first image's key is still held. The third update moves on to image 2
  // and clears the parked request.
  EXPECT_EQ(ctrl->m_uImageKey, ImageKey(1));
  ctrl->Update();
  EXPECT_EQ(ctrl->m_nStep, COrv7UICtrlMissionSelect::kLoading);
  EXPECT_EQ(ctrl->m_uImageKey, ImageKey(2));
  EXPECT_EQ(ctrl->m_nRequestedImage, 0);
  // A forced release first leads the steps back to idle.
  EXPECT_EQ(ctrl->IsReleasable(0), 0);
  // Loading blocks the release, forced or not. Three updates later the controller is idle and the
  // same question answers 1.
  EXPECT_EQ(ctrl->IsReleasable(1), 0);
  for (int i = 0; i < 3; ++i) ctrl->Update();
  EXPECT_EQ(ctrl->m_nStep, COrv7UICtrlMissionSelect::kIdle);
  EXPECT_EQ(ctrl->IsReleasable(1), 1);
}

// Asks for image 3 and, as no package file is mounted, fills its requested package in place.
void ShowImageThree(COrv7UICtrlMissionSelect* ctrl, const std::function<void(int32_t)>& ask) {
  ask(3);
  for (int i = 0; i < 3; ++i) ctrl->Update();
  ASSERT_EQ(ctrl->m_nStep, COrv7UICtrlMissionSelect::kLoading);
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::FindGroup("UIMissionImg");
  ASSERT_NE(pGroup, nullptr);
  // The pending load is dropped before the package is filled by hand, so the two do not work on
  // the same resource.
  pGroup->CancelLoads();
  auto* pDpl = static_cast<ORV::COrv7ResourceDpl*>(pGroup->FindResource(ORV::MakeDplResourceKey(ImageKey(3)), false));
  ASSERT_NE(pDpl, nullptr);
  ORV::DplBuiltPackage built;
  // Two nested packages around one "UIID" item, whose only rectangle has x 16, y 8, width 320 and
  // height 180.
  ORV::BuildDplPackage(uitest::Package({uitest::Package({uitest::Item(
                           uitest::TextureHeader("UIID", {{-1, -1}}, {{16, 8, 320, 180, 0}}))})}),
                       built);
  ASSERT_TRUE(pDpl->SetupMemory(&built.header, built.blocks.data()));
  ASSERT_EQ(pDpl->GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())), 0);
  // Marked loaded only after the memory is set up and the stream fed, so the following Update
  // finds a complete package.
  pDpl->SetLoaded(true);
  ctrl->Update();
  ASSERT_EQ(ctrl->m_nStep, COrv7UICtrlMissionSelect::kShown);
}

TEST_F(UICtrlMissionSelectTest, TheImagePackagesFirstRectangleBecomesMissionImg) {
  ASSERT_NO_FATAL_FAILURE(ShowImageThree(ctrl, [&](int32_t n) { Ask(2055, n); }));
  SOrv7VexilTexRef ref;
  ASSERT_EQ(ctrl->m_replace.GetReplacement("mission_img", &ref), 1);
  EXPECT_EQ(ref.afRect[0], 16.0f);
  EXPECT_EQ(ref.afRect[2], 320.0f);
  EXPECT_EQ(ref.afRect[3], 180.0f);
  EXPECT_EQ(ref.nTexture, -1);  // the engine refuses a texture without a pack
  EXPECT_EQ(ctrl->m_textures.GetGroup(), COrv7UITextureIDManager::kFirstGroupId);
  // The name must match in full: one character more or one less gets no replacement.
  EXPECT_EQ(ctrl->m_replace.GetReplacement("mission_img2", &ref), 0);
  EXPECT_EQ(ctrl->m_replace.GetReplacement("mission_im", &ref), 0);
  // Closing clears the picture and gives the texture group back.
  ctrl->RequestClose();
  // The rectangle is cleared by the request itself, before any update; the texture group comes
  // back once the steps reach idle.
  EXPECT_EQ(ctrl->m_replace.m_anRect[2], 0);
  for (int i = 0; i < 3; ++i) ctrl->Update();
  EXPECT_EQ(ctrl->m_nStep, COrv7UICtrlMissionSelect::kIdle);
  EXPECT_EQ(COrv7UITextureIDManager::Get().GetFreeGroupCount(), COrv7UITextureIDManager::kGroupCapacity);
}

TEST_F(UICtrlMissionSelectTest, ThePictureGoesWithTheController) {
  ASSERT_NO_FATAL_FAILURE(ShowImageThree(ctrl, [&](int32_t n) { Ask(2055, n); }));
  // Finalizing while the picture is shown must release it without a close request. TearDown
  // finalizes again, so a second call has to be harmless.
  ui.Finalize();
  EXPECT_EQ(ORV::COrv7ResourceManager::FindGroup("UIMissionImg")->GetResourceCount(), 0u);
  EXPECT_EQ(COrv7UITextureIDManager::Get().GetFreeGroupCount(), COrv7UITextureIDManager::kGroupCapacity);
}

}  // namespace
