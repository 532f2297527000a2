// The menu movies' display messages over the real display-mode lists and settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/UiDisplayServices.h"
#include "app/settings/GfxSettings.h"
#include "d3d9/sim.h"
#include "engine/system/DisplayModeList.h"
#include "engine/system/DisplaySettings.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"

namespace fs = std::filesystem;

namespace {

class UiDisplayMessagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* p = std::getenv("HOME")) m_oldHome = p;
    char szTemplate[] = "/tmp/orv_uidisp_XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_home = szTemplate;
    setenv("HOME", m_home.c_str(), 1);
    fs::create_directories(m_home / "Documents" / "VESKO");
    m_savedSettings = g_GraphicsSettings;
    d3d9sim::Reset();
    d3d9sim::SetAdapterModes({M(1280, 720, 60), M(1600, 900, 60), M(1920, 1080, 60)});
    m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    VirtualGPU::DisplayModeList::Get().Bind(m_pD3D, &m_display, &m_desktop);
    VirtualGPU::DisplayModeList::Get().BuildDisplayModeLists(false);
    InstallUiDisplayServices();
    ui.Initialize(1);
    movie = ui.LoadMovie(7000, 0, nullptr, 1);
  }
  void TearDown() override {
    ui.Finalize();
    COrv7UICtrlBasis::SetDisplayServices(nullptr);
    COrv7UICtrlBasis::SetFullScreenList(0);
    VirtualGPU::DisplayModeList::Get().Bind(nullptr, nullptr, nullptr);
    m_pD3D->Release();
    g_GraphicsSettings = m_savedSettings;
    setenv("HOME", m_oldHome.c_str(), 1);
    fs::remove_all(m_home);
  }
  static D3DDISPLAYMODE M(UINT w, UINT h, UINT r) { return D3DDISPLAYMODE{w, h, r, D3DFMT_X8R8G8B8}; }
  void Send(int32_t nId, std::vector<int32_t> args = {}) {
    std::vector<SUIMovieValue> v;
    for (int32_t n : args) v.push_back(SUIMovieValue::Int(n));
    answer = SUIMovieValue{};
    answer.pszAnswer = m_szText;
    answer.uAnswerSize = sizeof(m_szText);
    ui.DispatchMovieMessage(movie, nId, &answer, static_cast<int32_t>(v.size()), v.data());
  }
  std::string SavedFile() {
    std::ifstream in(m_home / "Documents" / "VESKO" / "DRVT" / "gfx_settings.ini", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string m_oldHome;
  fs::path m_home;
  GraphicsSettings m_savedSettings;
  IDirect3D9* m_pD3D = nullptr;
  QX::System::DisplaySettings m_display;
  D3DDISPLAYMODE m_desktop{1920, 1080, 60, D3DFMT_X8R8G8B8};
  COrv7UIManager ui;
  uint32_t movie = 0;
  SUIMovieValue answer;
  char m_szText[2048] = {};
};

TEST_F(UiDisplayMessagesTest, TriedFullScreenModeIsCommittedToTheSettingsFile) {
  Send(10017, {0});  // the full-screen list
  Send(10015);
  ASSERT_EQ(answer.nValue, 3);
  Send(10013);
  EXPECT_NE(std::string(m_szText).find("2#"), std::string::npos) << m_szText;
  g_GraphicsSettings.m_nDisplayWidth = 1280;
  g_GraphicsSettings.m_nDisplayHeight = 720;
  g_GraphicsSettings.m_nSavedDisplayWidth = 1280;
  g_GraphicsSettings.m_nSavedDisplayHeight = 720;
  Send(10025, {1});
  EXPECT_EQ(g_GraphicsSettings.m_nDisplayWidth, 1600);
  EXPECT_EQ(m_display.nFullWidth, 1600u);
  Send(10026);
  EXPECT_EQ(answer.nValue, 1);
  Send(10058);
  ASSERT_TRUE(SaveGraphicsSettings());
  EXPECT_NE(SavedFile().find("display_resolution = 1600x900\n"), std::string::npos) << SavedFile();
}

}  // namespace
