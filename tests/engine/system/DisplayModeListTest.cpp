// Mode lists from the adapter's modes: the fallback, desktop-sized windows, sorting and the best
// match.
#include <gtest/gtest.h>

#include "d3d9/sim.h"
#include "engine/system/DisplaySettings.h"
#include "engine/system/DisplayModeList.h"

namespace {

using VirtualGPU::DisplayModeList;

// Runs the mode list against a simulated adapter whose modes, desktop mode and failures each test
// sets before building. List 0 holds window sizes and list 1 full-screen modes. The list is bound
// to the fixture's settings and desktop record by address, so a test can change either after
// set-up and read back what a selection wrote. The simulator is reset before the Direct3D object
// is created, which keeps one test's modes out of the next.
class DisplayModeListTest : public ::testing::Test {
protected:
  void SetUp() override {
    d3d9sim::Reset();
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    m_list.Bind(m_pD3D, &m_settings, &m_desktop);
  }
  void TearDown() override { m_pD3D->Release(); }
  static D3DDISPLAYMODE M(UINT w, UINT h, UINT r) { return D3DDISPLAYMODE{w, h, r, D3DFMT_X8R8G8B8}; }
  IDirect3D9* m_pD3D = nullptr;
  QX::System::DisplaySettings m_settings;
  D3DDISPLAYMODE m_desktop{};
  DisplayModeList m_list;
};

TEST_F(DisplayModeListTest, OnlyVgaAdapterGivesTheFallback) {
  // 640x480 is left out of the list, so nothing remains and the single 800x600 entry takes its
  // place.
  d3d9sim::SetAdapterModes({M(640, 480, 60)});
  EXPECT_EQ(m_list.BuildDisplayModeList(1, false), 1);
  ASSERT_EQ(m_list.List(1).size(), 1u);
  EXPECT_EQ(m_list.List(1)[0].nWidth, 800u);
  EXPECT_EQ(m_list.List(1)[0].nHeight, 600u);
  EXPECT_EQ(m_list.List(1)[0].nRefreshRate, 60);
  EXPECT_EQ(m_list.List(1)[0].label, "VGA");
}

// An adapter that reports modes none of which can be read gives the fallback at the adapter's
// current refresh rate, for a full-screen start (desktop record from the window set-up) too.
TEST_F(DisplayModeListTest, UnreadableModesGiveTheFallbackAtTheCurrentRate) {
  d3d9sim::SetDisplayMode(1920, 1080, 75);
  d3d9sim::SetAdapterModes({M(1280, 720, 60), M(1920, 1080, 75)});
  for (int32_t bFull : {0, 1}) {
    SCOPED_TRACE(bFull);
    m_settings.bRequestFullScreen = bFull;
    // The two rates differ so that the result shows its source: 50 can only come from this record,
    // 75 only from the adapter's current mode.
    m_desktop = M(1920, 1080, bFull ? 50 : 0);
    d3d9sim::InjectFailure("EnumAdapterModes", D3DERR_INVALIDCALL, 2);
    EXPECT_EQ(m_list.BuildDisplayModeList(1, false), 1);
    ASSERT_EQ(m_list.List(1).size(), 1u);
    EXPECT_EQ(m_list.List(1)[0].nWidth, 800u);
    EXPECT_EQ(m_list.List(1)[0].nRefreshRate, bFull ? 50 : 75);
    EXPECT_EQ(m_list.List(1)[0].label, "VGA");
  }
}

TEST_F(DisplayModeListTest, WindowSizesAvoidTheDesktopSizeUnlessKept) {
  d3d9sim::SetDisplayMode(1920, 1080, 60);
  // 1920x1200 goes too, since sharing just the desktop's width is enough to drop a window size.
  d3d9sim::SetAdapterModes({M(1920, 1080, 60), M(1280, 720, 60), M(1280, 720, 75), M(1920, 1200, 60), M(1600, 900, 60)});
  m_list.BuildDisplayModeList(0, false);
  for (auto& m : m_list.List(0)) {
    EXPECT_NE(m.nWidth, 1920u);
    EXPECT_NE(m.nHeight, 1080u);
    EXPECT_EQ(m.nRefreshRate, 60);
  }
  EXPECT_EQ(m_list.List(0).size(), 2u);  // 1280x720 once, 1600x900
  m_list.BuildDisplayModeList(0, true);
  EXPECT_EQ(m_list.List(0).back().nWidth, 1920u);
  EXPECT_EQ(m_list.List(0).back().label, "1920x1080 60Hz\n");
}

TEST_F(DisplayModeListTest, SortedAndBestMatch) {
  d3d9sim::SetAdapterModes({M(1280, 1024, 60), M(1280, 720, 75), M(1280, 720, 60), M(1024, 768, 75),
                            M(800, 600, 60), M(1024, 768, 60)});
  ASSERT_EQ(m_list.BuildDisplayModeList(1, false), 6);
  // This refers to the list itself, so its checks must come before the rebuild below.
  const auto& l = m_list.List(1);
  EXPECT_EQ(l[0].nWidth, 800u);
  // Order is by width, then height, then refresh rate: 1280x720 at 60 and 75 Hz come before
  // 1280x1024.
  EXPECT_EQ(l[3].nHeight, 720u);
  EXPECT_EQ(l[3].nRefreshRate, 60);
  EXPECT_EQ(l[4].nRefreshRate, 75);
  EXPECT_EQ(l[5].nHeight, 1024u);

  d3d9sim::SetAdapterModes({M(800, 600, 60), M(1024, 768, 60), M(1024, 768, 75)});
  m_list.BuildDisplayModeList(1, false);
  m_settings.bFullScreen = 1;
  // All three values are passed in and overwritten. 1000x700 has no exact entry, so the call
  // returns 0 and leaves 1024x768 at 75 Hz; asking again with those values is an exact match and
  // returns 1.
  uint32_t w = 1000, h = 700;
  int32_t r = 60;
  EXPECT_EQ(m_list.FindBestDisplayMode(&w, &h, &r), 0);
  EXPECT_EQ(w, 1024u);
  EXPECT_EQ(h, 768u);
  EXPECT_EQ(r, 75);
  EXPECT_EQ(m_list.FindBestDisplayMode(&w, &h, &r), 1);
}

TEST_F(DisplayModeListTest, IndexAndSelection) {
  d3d9sim::SetDisplayMode(1920, 1080, 60);
  d3d9sim::SetAdapterModes({M(800, 600, 60), M(1024, 768, 60), M(1280, 720, 60)});
  ASSERT_EQ(m_list.BuildDisplayModeLists(false), 1);
  m_settings.nWindowWidth = 1024;
  m_settings.nWindowHeight = 768;
  m_settings.nRefreshRate = 75;  // ignored for window sizes
  EXPECT_EQ(m_list.GetDisplayModeIndex(0), 1);
  m_settings.nWindowWidth = 999;
  EXPECT_EQ(m_list.GetDisplayModeIndex(0), 2);  // no match: the last index
  // The size being replaced is kept as the previous one, even 999, which is in no list.
  m_list.SelectDisplayModeInList(0, 0);
  EXPECT_EQ(m_settings.nWindowWidth, 800u);
  EXPECT_EQ(m_settings.nPrevWindowWidth, 999u);
  // Index 9 is past the three modes, and the last one, 1280x720, is taken.
  m_list.SelectDisplayModeInList(9, 1);
  EXPECT_EQ(m_settings.nFullWidth, 1280u);
}

TEST_F(DisplayModeListTest, UnreadableDesktopLeavesTheList) {
  d3d9sim::SetAdapterModes({M(1024, 768, 60)});
  ASSERT_EQ(m_list.BuildDisplayModeList(0, false), 1);
  // Set only now, because the build above has to succeed first to leave an entry worth keeping.
  d3d9sim::SetDisplayModeResult(D3DERR_NOTAVAILABLE);
  EXPECT_EQ(m_list.BuildDisplayModeLists(false), 0);
  EXPECT_EQ(m_list.List(0).size(), 1u);
}

}  // namespace
