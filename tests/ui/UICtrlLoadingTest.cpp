// The loading-screen controller over a UI manager with its dialog controller: the status icon
// by kind, the loader's wait before the first image, image selection from the loading-image
// table, the cross-fade steps and the forced release.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "save/Property.h"
#include "ui/UICtrlDlg.h"
#include "ui/UICtrlLoading.h"
#include "ui/UIManager.h"

namespace {

double g_dNow = 0.0;
double TestClock() { return g_dNow; }

// A loading-image table: "LII", the count, then (mask, package, value) entries.
std::vector<uint8_t> Table(const std::vector<std::array<uint32_t, 3>>& entries, uint32_t nCount) {
  std::vector<uint8_t> b(8 + entries.size() * 12);
  std::memcpy(b.data(), "LII", 4);
  std::memcpy(b.data() + 4, &nCount, 4);
  for (size_t i = 0; i < entries.size(); ++i) std::memcpy(b.data() + 8 + i * 12, entries[i].data(), 12);
  return b;
}

class UICtrlLoadingTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_dNow = 100.0;
    COrv7UICtrlLoading::SetClock(TestClock);
    COrv7UICtrlLoading::ResetSequence();
    ui.Initialize(1);
    dlg = ui.GetDlgCtrl();
    ASSERT_NE(dlg, nullptr);
    ctrl = ui.GetLoadingCtrl();
    ASSERT_NE(ctrl, nullptr);
    m_nSequenceMode = COrv7Property::GetInstance().m_nSequenceMode;
  }
  void TearDown() override {
    COrv7Property::GetInstance().m_nSequenceMode = m_nSequenceMode;
    ui.Finalize();
    COrv7UICtrlLoading::SetClock(nullptr);
    COrv7UICtrlLoading::ResetSequence();
  }
  // Frames of the controller at 60 a second.
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      g_dNow += 1.0 / 60.0;
      ctrl->Update();
    }
  }
  // The movie functions called since the last look.
  std::vector<std::string> Calls() {
    std::vector<std::string> v;
    const COrv7UIMovie* p = ui.FindMovie(ctrl->GetMovie());
    if (!p) return v;
    for (uint32_t i = m_uSeen; i < p->uCalls; ++i) v.push_back(p->aCalls[i % COrv7UIMovie::kCallLog].szFunction);
    m_uSeen = p->uCalls;
    return v;
  }
  COrv7UIManager ui;
  COrv7UICtrlDlg* dlg = nullptr;
  COrv7UICtrlLoading* ctrl = nullptr;
  uint32_t m_uSeen = 0;
  int32_t m_nSequenceMode = 0;
};

TEST_F(UICtrlLoadingTest, KindTwoShowsTheIconOnlyAfterFiveSeconds) {
  ctrl->Start(2, 0);
  ASSERT_NE(ui.FindMovie(ctrl->GetMovie()), nullptr);
  EXPECT_EQ(ui.FindMovie(ctrl->GetMovie())->nMovieId, COrv7UICtrlLoading::kMovieDataId);
  Frames(299);  // 4.98 s
  EXPECT_EQ(dlg->IsIconShown(2), 0);
  Frames(2);
  EXPECT_EQ(dlg->IsIconShown(2), 1);
  ctrl->Finish();
  Frames(1);
  EXPECT_EQ(dlg->IsIconShown(2), 0);
}

TEST_F(UICtrlLoadingTest, TheFirstImageWaitsTwoSecondsEvenWhenTheLoaderIsDone) {
  // Kind 3 with nothing to load: the loader's steps are done within a few frames.
  const std::vector<uint8_t> table = Table({{0x4, 0x1234, 7}}, 1);
  ctrl->SetImageTable(table.data(), static_cast<uint32_t>(table.size()));
  ctrl->Start(3, 0x80);  // no entry has bit 0x80
  Frames(10);
  EXPECT_EQ(ctrl->GetStep(), 7);
  EXPECT_EQ(dlg->IsIconShown(2), 1);
  Frames(100);  // 1.83 s
  for (const std::string& f : Calls()) EXPECT_NE(f, "ctrl_ShowLoadingImage");
  EXPECT_EQ(ctrl->GetKind(), 3);
  Frames(20);
  EXPECT_EQ(ctrl->GetKind(), 6);
  std::vector<std::string> c = Calls();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back(), "ctrl_ShowLoadingImage");
  // Images change every 13 s from then on.
  Frames(13 * 60 + 1);
  c = Calls();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back(), "ctrl_ChangeLoadingImage");
}

TEST_F(UICtrlLoadingTest, AForcedReleaseWhileShowingClosesFirst) {
  ctrl->Start(1, 0);
  EXPECT_EQ(ctrl->IsReleasable(0), 0);
  ctrl->Start(5, 0x80);
  Frames(5);
  ASSERT_EQ(ctrl->GetKind(), 6);
  EXPECT_EQ(ctrl->IsReleasable(1), 0);
  EXPECT_EQ(ctrl->GetKind(), 7);
  EXPECT_EQ(ctrl->IsReleasable(1), 0);  // closing: no restart of the closer
  EXPECT_EQ(ctrl->GetStep(), 0);
  Frames(3);
  EXPECT_EQ(ctrl->GetKind(), 0);
  EXPECT_EQ(ctrl->IsReleasable(0), 1);
  EXPECT_FALSE(ui.FindMovie(ctrl->GetMovie())->bVisible);
}

TEST_F(UICtrlLoadingTest, ImagesAdvanceThroughTheFilledSlots) {
  // Kind 4 requests no package: slots fill from the table alone.
  const std::vector<uint8_t> one = Table({{0x40, 1, 11}, {0x4, 2, 12}}, 2);
  ctrl->SetImageTable(one.data(), static_cast<uint32_t>(one.size()));
  ctrl->Start(4, 0x40);
  Frames(10);
  EXPECT_EQ(ctrl->GetSlot(0).nImage, 0);
  EXPECT_EQ(ctrl->GetSlot(1).nImage, -1);
  SUIMovieValue answer;
  ctrl->OnMovieMessage(nullptr, 1151, &answer, 0, nullptr);
  EXPECT_EQ(answer.nValue, 0);  // no current image yet
  EXPECT_EQ(ctrl->AdvanceImage(), 0);
  EXPECT_EQ(ctrl->GetCurrentImage(), 0);
  ctrl->OnMovieMessage(nullptr, 1151, &answer, 0, nullptr);
  EXPECT_EQ(answer.nValue, 11);
  EXPECT_EQ(ctrl->AdvanceImage(), 1);  // one image: nothing to move on to
  ctrl->OnMovieMessage(nullptr, 1150, &answer, 0, nullptr);
  EXPECT_EQ(answer.nValue, 1);
  // Without a loaded texture the movie gets no replacement; other names get none either.
  SOrv7VexilTexRef ref;
  for (const char* psz : {"img1", "img2", "img3", "img", "IMG1"}) EXPECT_EQ(ctrl->GetReplacement().GetReplacement(psz, &ref), 0) << psz;
  ctrl->GetReplacement().m_aImage[1] = {{1, 2, 3, 4}, 9};
  EXPECT_EQ(ctrl->GetReplacement().GetReplacement("img2", &ref), 1);
  EXPECT_EQ(ref.nTexture, 9);
  EXPECT_EQ(ref.afRect[3], 4.0f);
}

TEST_F(UICtrlLoadingTest, TheSequenceGoesOnWhereTheLastScreenStopped) {
  COrv7Property::GetInstance().m_nSequenceMode = 1;  // category 1: bit 16
  const std::vector<uint8_t> table =
      Table({{16, 1, 100}, {8, 2, 200}, {16, 3, 101}, {16, 4, 102}, {16, 5, 103}, {16, 6, 104}}, 6);
  auto Screen = [&]() {
    ctrl->SetImageTable(table.data(), static_cast<uint32_t>(table.size()));
    ctrl->Start(4, 0x20000);
    Frames(10);
    std::vector<int32_t> v;
    for (int32_t i = 0; i < 3; ++i) v.push_back(ctrl->GetSlot(i).nValue);
    ctrl->AdvanceImage();  // the first image, then on until the images wrap
    while (ctrl->AdvanceImage() == 0 && ctrl->GetCurrentImage() != 0) {
    }
    ctrl->Finish();
    Frames(3);
    return v;
  };
  EXPECT_EQ(Screen(), (std::vector<int32_t>{100, 101, 102}));
  EXPECT_EQ(COrv7UICtrlLoading::GetSequencePosition(1), 3);
  EXPECT_EQ(Screen(), (std::vector<int32_t>{103, 104, 100}));  // wraps over the five candidates
  EXPECT_EQ(Screen(), (std::vector<int32_t>{101, 102, 103}));
}

TEST(LoadingImageTableTest, TheCountIsCutToWhatTheItemHolds) {
  const struct {
    std::vector<uint8_t> bytes;
    bool bAttached;
    uint32_t nCount;
  } kCases[] = {
      {Table({{1, 2, 3}, {4, 5, 6}}, 2), true, 2},
      {Table({{1, 2, 3}, {4, 5, 6}}, 1000000), true, 2},
      {Table({{1, 2, 3}}, 0xFFFFFFFFu), true, 1},
      {Table({}, 3), true, 0},
      {std::vector<uint8_t>{'L', 'I', 'I', 0, 1, 0, 0}, false, 0},  // shorter than the head
      {std::vector<uint8_t>{'L', 'I', 'X', 0, 1, 0, 0, 0}, false, 0},
  };
  for (const auto& c : kCases) {
    COrv7LoadingImageTable t;
    EXPECT_EQ(t.Attach(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), c.bAttached);
    EXPECT_EQ(t.GetCount(), c.nCount);
    COrv7LoadingImageTable::SEntry e;
    EXPECT_FALSE(t.Get(c.nCount, &e));
    if (c.nCount > 0) {
      ASSERT_TRUE(t.Get(c.nCount - 1, &e));
      EXPECT_EQ(e.uMask, c.nCount == 1 ? 1u : 4u);
    }
  }
}

}  // namespace
