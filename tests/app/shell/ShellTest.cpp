// The process shell against recording fakes of the services it calls and the platform
// stand-ins: start-up and shutdown order, the entry's early exits, the message pump's
// keyboard fix-ups, the window procedure, the activity test and the frame.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameStartup.h"
#include "app/MainWindow.h"
#include "app/ModeManager.h"
#include "app/WindowOps.h"
#include "app/settings/GfxSettings.h"
#include "com/sim.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "sound/Sound.h"
#include "d3d9/sim.h"
#include "engine/vgpu/VirtualGPU.h"
#include "dinput/sim.h"
#include "steam/sim.h"
#include "tests/fakes/ShellFakes.h"
#include "win32/keyboard.h"
#include "win32/messages.h"
#include "win32/misc.h"
#include "win32/mutex.h"
#include "win32/sim.h"

namespace {

std::vector<UINT> g_exitCodes;
void OnExit(UINT uCode, void*) { g_exitCodes.push_back(uCode); }

std::string MakeTempDir(const char* pszTag) {
  std::string tmpl = std::string("/tmp/orv-shell-") + pszTag + "-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  const char* p = mkdtemp(buf.data());
  return p ? std::string(p) : std::string("/tmp");
}

class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    win32sim::Reset();
    d3d9sim::Reset();
    steamsim::Reset();
    comsim::Reset();
    fakes::Reset();
    win32sim::SetSleepReal(false);
    win32sim::SetExitProcessHandler(OnExit, nullptr);
    g_exitCodes.clear();
    m_home = MakeTempDir("home");
    m_runtime = MakeTempDir("run");
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    if (g_pD3D) g_pD3D->Release();
    g_pD3D = nullptr;
    g_hMainWindow = nullptr;
    g_bStarted = 0;
    g_bWasActive = 0;
    g_nFrameParity = 0;
    g_GraphicsSettings = GraphicsSettings();
  }
  void TearDown() override {
    // What a start-up made (the gamer-icon manager above all) goes, as at the end of a run, so
    // the next test starts from nothing.
    ShutdownGame();
    std::string cmd = "rm -rf '" + m_home + "' '" + m_runtime + "'";
    (void)std::system(cmd.c_str());
  }

  // A settings file that opens the window windowed at 1280x720.
  void WriteWindowedSettings() {
    std::string dir = m_home + "/Documents";
    mkdir(dir.c_str(), 0700);
    dir += "/VESKO";
    mkdir(dir.c_str(), 0700);
    dir += "/DRVT";
    mkdir(dir.c_str(), 0700);
    std::ofstream f(dir + "/gfx_settings.ini");
    f << "display_resolution = 1920x1080\ndisplay_resolution_windowed = 1280x720\nfullscreen_init = false\n";
  }

  // The main window as CreateMainWindow makes it, with start-up marked done.
  void OpenWindow(bool bStarted = true) {
    WriteWindowedSettings();
    uint8_t bOk = 1;
    CreateMainWindow(&bOk);
    ASSERT_EQ(bOk, 1);
    ASSERT_NE(g_hMainWindow, nullptr);
    g_bStarted = bStarted ? 1 : 0;
    win32sim::ClearDefWindowProcCalls();
  }

  // Posts one message and pumps once; returns the DefWindowProcA calls it caused.
  std::vector<win32sim::DefWindowProcCall> Pump(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    win32sim::ClearDefWindowProcCalls();
    win32sim::InjectMessage(g_hMainWindow, uMsg, wParam, lParam);
    EXPECT_EQ(PumpMessages(), 1);
    return win32sim::DefWindowProcCalls();
  }

  // The log slice from the first entry equal to first to the end.
  std::vector<std::string> LogFrom(const std::string& first) {
    int i = fakes::Find(first);
    if (i < 0) return {};
    return std::vector<std::string>(fakes::Log().begin() + i, fakes::Log().end());
  }

  std::string m_home;
  std::string m_runtime;
};

const std::vector<std::string> kStartupOrder = {
    "VideoOutput::SetDefaults",
    "QxMemSetAllocator 0 object",
    "QxMemConfigure 0x1 0xF900000 0xA00000 0x8000 0x400000 0x80",
    "QxDrawInitValueRing 4096",
    "QxDrawSetStateValues 1 8 5",
    "QxTextureSetRelocatableIdRange 0x20000000 0x30000000",
    "QxSystemInitialize 1280 720 2 0 2",
    "QxDrawInitRequestArena 0x1000000",
    "QxTextureInitialize 0 2048",
    "QxModelInitialize 0 4096",
    "QxShaderInitialize 0xB43800 2560",
    "QxDrawPushCallback",
    "QxDrawBeginScene",
    "QxDrawEndScene",
    "QxShaderResetConstants",
    "QxDrawResetRenderFlags 2 0",
    "QxMatrixInitStack storage 64",
    "QxMatrixSetPerspective 8301 1.777778 1 24000",
    "QxDrawSetViewport 0 0 1280 720 0 1",
    "StereoScopic3D::Create",
    "GameSurface::Create",
    "RenderPass::Create",
    "GamerIconManager::Create",
    "GamerIconManager::Start",
    "QxDrawSetClearColor 0 0 0 1",
    "QxDrawSetClearDepth 0",
    "QxInputInitialize",
    "QxInputSetRepeat 480 96",
    "COrv7Input::Init",
    "FileSystemStart",
    "NetGame::Start",
    "ProfileManager::Start",
    "Presence::CreatePresenceController",
    "CreateGlobalLuaVm",
    "SysUtilInitRegion 5",
    "SoundStartup",
    "InstallVoiceChatAudio",
    "ModeManager::Start",
};

TEST_F(ShellTest, StartupRunsItsStepsInOrderWithTheirConstants) {
  win32sim::SetCommandLine({"orv7"});
  g_GraphicsSettings.m_fRenderAspect = 1.7777778f;
  g_GraphicsSettings.m_fRenderWidth = 1280.0f;
  g_GraphicsSettings.m_fRenderHeight = 720.0f;
  ASSERT_TRUE(InitializeGame());
  EXPECT_EQ(fakes::Log(), kStartupOrder);
}

TEST_F(ShellTest, InitialDrawCallbackSetsLastPixelOffAndMinimumPointSizeZero) {
  win32sim::SetCommandLine({"orv7"});
  ASSERT_TRUE(InitializeGame());
  ASSERT_EQ(fakes::Callbacks().size(), 1u);
  EXPECT_EQ(fakes::Callbacks()[0].pfn, &VirtualGPU::ApplyStartupStates);
  IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  IDirect3DDevice9* pDevice = nullptr;
  ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0x44, &pp, &pDevice), D3D_OK);
  fakes::Callbacks()[0].pfn(pDevice, fakes::Callbacks()[0].pUser);
  EXPECT_EQ(d3d9sim::RenderState(pDevice, D3DRS_LASTPIXEL), 0u);
  float fMin = 1.0f;
  DWORD dw = d3d9sim::RenderState(pDevice, D3DRS_POINTSIZE_MIN);
  std::memcpy(&fMin, &dw, 4);
  EXPECT_EQ(fMin, 0.0f);
  pDevice->Release();
  pD3D->Release();
}

TEST_F(ShellTest, FailedEngineStartEndsStartupAtOnce) {
  fakes::Get().nInitializeResult = -1;
  EXPECT_FALSE(InitializeGame());
  ASSERT_FALSE(fakes::Log().empty());
  EXPECT_EQ(fakes::Log().back(), "QxSystemInitialize 1280 720 2 0 2");
}

TEST_F(ShellTest, FailedEngineStartShowsTheBoxAndExitsZero) {
  fakes::Get().nInitializeResult = -1;
  EXPECT_EQ(RunApplication(), 0);
  ASSERT_EQ(win32sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(win32sim::MessageBoxes()[0].text, "Failed to create Direct3D Device or initialize Steam");
  EXPECT_EQ(win32sim::MessageBoxes()[0].caption, "ERROR");
  EXPECT_EQ(win32sim::MessageBoxes()[0].type, MB_ICONWARNING);
  EXPECT_EQ(win32sim::MessageBoxes()[0].hWnd, nullptr);
  EXPECT_EQ(g_exitCodes, std::vector<UINT>{0});
  EXPECT_EQ(fakes::Find("QxSystemPresent"), -1);
  EXPECT_EQ(fakes::Find("IsInitWorkerDone"), -1);
}

TEST_F(ShellTest, FailedPlatformStartReturnsOneWithoutABox) {
  steamsim::SetInitFails(true);
  EXPECT_EQ(RunApplication(), 1);
  EXPECT_TRUE(win32sim::MessageBoxes().empty());
  EXPECT_TRUE(g_exitCodes.empty());
  EXPECT_EQ(win32sim::WindowCount(), 0u);
  EXPECT_EQ(comsim::InitCount(), 0);
}

TEST_F(ShellTest, SecondInstanceRestoresTheRunningWindowAndReturnsOne) {
  HANDLE hFirst = CreateMutexA(nullptr, TRUE, "Skarn: Quorin Velt");
  ASSERT_NE(hFirst, nullptr);
  ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ORV7ClassName";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND hRunning = CreateWindowExA(0, "ORV7ClassName", "Skarn: Quorin Velt", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
                                  nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hRunning, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(hRunning));

  EXPECT_EQ(RunApplication(), 1);
  EXPECT_FALSE(IsIconic(hRunning));
  EXPECT_EQ(GetActiveWindow(), hRunning);
  EXPECT_EQ(steamsim::InitCalls(), 0);
  EXPECT_TRUE(fakes::Log().empty());
  CloseHandle(hFirst);
}

TEST_F(ShellTest, HeadlessRunStartsRunsFramesAndShutsDownInOrder) {
  WriteWindowedSettings();
  win32sim::SetCommandLine({"orv7"});
  win32sim::SetCloseAfterFrames(3);
  EXPECT_EQ(RunApplication(), 0);
  EXPECT_EQ(g_exitCodes, std::vector<UINT>{0});
  EXPECT_EQ(steamsim::InitCalls(), 1);
  EXPECT_EQ(comsim::InitMode(), static_cast<long>(COINIT_MULTITHREADED));
  EXPECT_EQ(fakes::Count("ModeManager::Start"), 1u);
  EXPECT_GE(fakes::Count("ModeManager::Update"), 3u);
  // After WM_QUIT: the pending frame is presented, then the shutdown steps in order.
  std::vector<std::string> tail = LogFrom("IsInitWorkerDone");
  const std::vector<std::string> kShutdown = {"IsInitWorkerDone", "GamerIconManager::Delete", "QxSystemFinalize",
                                              "FileSystemStop",   "ProfileManager::Stop",     "Sound::Shutdown",
                                              "QxInputFinalize",  "StereoScopic3D::Destroy"};
  EXPECT_EQ(tail, kShutdown);
  int nWait = fakes::Find("IsInitWorkerDone");
  ASSERT_GT(nWait, 0);
  EXPECT_EQ(fakes::Log()[static_cast<size_t>(nWait) - 1], "QxSystemPresent");
  // The settings were saved on the way out, and the mutex is free again.
  std::ifstream saved(m_home + "/Documents/VESKO/DRVT/gfx_settings.ini");
  EXPECT_TRUE(saved.good());
  HANDLE hAgain = CreateMutexA(nullptr, TRUE, "Skarn: Quorin Velt");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(hAgain);
}

TEST_F(ShellTest, ShutdownWaitsInSixteenMillisecondSleepsForTheInitWorker) {
  fakes::Get().nInitWorkerBusyPolls = 3;
  GetGamerIconManager();
  fakes::Log().clear();
  EXPECT_TRUE(ShutdownGame());
  EXPECT_EQ(win32sim::Sleeps(), (std::vector<DWORD>{16, 16, 16}));
  ASSERT_GE(fakes::Log().size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fakes::Log()[static_cast<size_t>(i)], "IsInitWorkerDone");
  EXPECT_EQ(fakes::Log()[4], "GamerIconManager::Delete");
}

struct LobbyCase {
  std::vector<std::string> args;
  bool bJoins;
  uint64_t nId;
};

TEST_F(ShellTest, ConnectLobbyIsTakenOnlyAsTheFirstArgumentInExactCase) {
  const LobbyCase kCases[] = {
      {{"orv7", "+connect_lobby", "109775241234567890"}, true, 109775241234567890ull},
      {{"/opt/my games/orv7", "+connect_lobby", "42", "extra"}, true, 42},
      {{"orv7", "+connect_lobby", "18446744073709551615"}, true, 18446744073709551615ull},
      {{"orv7", "+connect_lobby", "abc"}, true, 0},
      {{"orv7", "+connect_lobby", "12ab"}, true, 12},
      {{"orv7", "+connect_lobby", std::string(300, '7')}, true, 0},
      {{"orv7", "+connect_lobby"}, false, 0},
      {{"orv7", "+Connect_Lobby", "5"}, false, 0},
      {{"orv7", "-w", "+connect_lobby", "5"}, false, 0},
      {{"orv7", "connect_lobby", "5"}, false, 0},
      {{"orv7"}, false, 0},
  };
  for (const LobbyCase& c : kCases) {
    win32sim::SetCommandLine(c.args);
    uint64_t nId = 0xDEAD;
    EXPECT_EQ(ParseConnectLobby(&nId), c.bJoins) << c.args.size() << " " << c.args.back().substr(0, 20);
    if (c.bJoins) {
      EXPECT_EQ(nId, c.nId) << c.args[2].substr(0, 20);
    }
  }
}

TEST_F(ShellTest, ConnectLobbyJoinsBeforeSoundAndTheFirstMode) {
  win32sim::SetCommandLine({"orv7", "+connect_lobby", "76561198000000001"});
  ASSERT_TRUE(InitializeGame());
  int nJoin = fakes::Find("JoinLobbyById 1 76561198000000001");
  ASSERT_GE(nJoin, 0);
  EXPECT_EQ(fakes::Find("SysUtilInitRegion 5"), nJoin - 1);
  EXPECT_EQ(fakes::Find("SoundStartup"), nJoin + 1);
}

// Keyboard fix-ups of the pump: one injected message each.
struct KeyCase {
  const char* pszName;
  UINT uMsg;
  WPARAM wParam;
  bool bExtended;
  std::vector<int> down;       // keys down in the state array before
  std::vector<int> toggled;    // lock keys toggled
  std::vector<int> asyncDown;  // physically down
  WPARAM wExpected;            // wParam that reaches DefWindowProcA
  std::vector<std::pair<int, BYTE>> state;  // state bytes after the pump
};

TEST_F(ShellTest, PumpFixesUpTheKeyboard) {
  OpenWindow();
  const KeyCase kCases[] = {
      {"keypad 7, Num Lock off", WM_KEYDOWN, VK_HOME, false, {}, {}, {}, VK_NUMPAD7, {}},
      {"navigation Home, Num Lock off", WM_KEYDOWN, VK_HOME, true, {}, {}, {}, VK_HOME, {}},
      {"keypad 7 key as Home, Num Lock on", WM_KEYDOWN, VK_HOME, false, {}, {VK_NUMLOCK}, {}, VK_HOME, {}},
      {"keypad Enter down", WM_KEYDOWN, VK_RETURN, true, {VK_RETURN}, {}, {}, VK_RETURN,
       {{VK_RETURN, 0}, {VK_SEPARATOR, 0x80}}},
      {"keypad Enter up", WM_KEYUP, VK_RETURN, true, {VK_SEPARATOR}, {}, {}, VK_RETURN,
       {{VK_RETURN, 0}, {VK_SEPARATOR, 0}}},
      {"main Enter", WM_KEYDOWN, VK_RETURN, false, {VK_RETURN}, {}, {}, VK_RETURN,
       {{VK_RETURN, 0x80}, {VK_SEPARATOR, 0}}},
      {"AltGr down, left Control up", WM_KEYDOWN, VK_MENU, true, {VK_LCONTROL, VK_CONTROL}, {}, {}, VK_MENU,
       {{VK_RMENU, 0x80}, {VK_LCONTROL, 0}, {VK_CONTROL, 0}}},
      {"AltGr down, left Control held", WM_KEYDOWN, VK_MENU, true, {VK_LCONTROL, VK_CONTROL}, {}, {VK_LCONTROL},
       VK_MENU, {{VK_RMENU, 0x80}, {VK_LCONTROL, 0x80}, {VK_CONTROL, 0x80}}},
      {"AltGr up", WM_KEYUP, VK_MENU, true, {VK_RMENU}, {}, {}, VK_MENU, {{VK_RMENU, 0}}},
      {"bare Alt", WM_SYSKEYDOWN, VK_MENU, false, {VK_LMENU, VK_MENU}, {}, {}, 0, {}},
      {"F10", WM_SYSKEYDOWN, VK_F10, false, {VK_F10}, {}, {}, 0, {}},
      {"Alt+F10", WM_SYSKEYDOWN, VK_F10, false, {VK_LMENU, VK_F10}, {}, {}, 0, {}},
      {"Alt+Tab with Windows keys", WM_SYSKEYDOWN, VK_TAB, false, {VK_LMENU, VK_LWIN, VK_RWIN}, {}, {}, 0,
       {{VK_LWIN, 0}, {VK_RWIN, 0}}},
  };
  for (const KeyCase& c : kCases) {
    win32sim::ClearKeyboard();
    for (int vk : c.down) win32sim::SetKeyDown(vk, true);
    for (int vk : c.toggled) win32sim::SetKeyToggled(vk, true);
    for (int vk : c.asyncDown) win32sim::SetAsyncKeyDown(vk, true);
    LPARAM lParam = c.bExtended ? (1 << 24) : 0;
    if (c.uMsg == WM_SYSKEYDOWN) lParam |= (1 << 29);  // context code: Alt held
    auto calls = Pump(c.uMsg, c.wParam, lParam);
    ASSERT_FALSE(calls.empty()) << c.pszName;
    EXPECT_EQ(calls[0].uMsg, c.uMsg) << c.pszName;
    EXPECT_EQ(calls[0].wParam, c.wExpected) << c.pszName;
    for (auto [vk, b] : c.state) EXPECT_EQ(win32sim::GetKeyByte(vk), b) << c.pszName << " key " << vk;
    // Neither a bare Alt nor F10 opens the system menu.
    for (auto& call : calls) {
      if (call.uMsg == WM_SYSCOMMAND) {
        EXPECT_NE(call.wParam & 0xFFF0, SC_KEYMENU) << c.pszName;
      }
    }
  }
}

TEST_F(ShellTest, AltF4StillClosesTheWindow) {
  OpenWindow();
  win32sim::SetKeyDown(VK_LMENU, true);
  win32sim::SetKeyDown(VK_F4, true);
  win32sim::InjectMessage(g_hMainWindow, WM_SYSKEYDOWN, VK_F4, 1 << 29);
  // F4 reaches the system with Alt, which closes the window; the same pump then reads
  // WM_QUIT and shuts the game down.
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_FALSE(IsWindow(g_hMainWindow));
  auto calls = win32sim::DefWindowProcCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].uMsg, WM_SYSKEYDOWN);
  EXPECT_EQ(calls[0].wParam, static_cast<WPARAM>(VK_F4));
  EXPECT_GE(fakes::Find("IsInitWorkerDone"), 0);
}

TEST_F(ShellTest, AltEnterTogglesTheRequestedFullScreenFlagOncePerKeyDown) {
  OpenWindow();
  win32sim::SetKeyDown(VK_LMENU, true);
  win32sim::SetKeyDown(VK_RETURN, true);
  g_GraphicsSettings.m_bFullScreen = false;
  g_GraphicsSettings.m_bRequestFullScreen = false;
  auto calls = Pump(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
  EXPECT_TRUE(g_GraphicsSettings.m_bRequestFullScreen);
  EXPECT_EQ(calls[0].wParam, static_cast<WPARAM>(VK_RETURN));
  Pump(WM_SYSKEYUP, VK_RETURN, 1 << 29);
  EXPECT_TRUE(g_GraphicsSettings.m_bRequestFullScreen);
  g_GraphicsSettings.m_bFullScreen = true;  // the render core switched
  Pump(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
  EXPECT_FALSE(g_GraphicsSettings.m_bRequestFullScreen);
}

TEST_F(ShellTest, ScreenSaverAndMonitorPowerOffAreRefused) {
  OpenWindow();
  EXPECT_EQ(MainWindowProc(g_hMainWindow, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(MainWindowProc(g_hMainWindow, WM_SYSCOMMAND, SC_MONITORPOWER | 2, 2), 0);
  EXPECT_TRUE(win32sim::DefWindowProcCalls().empty());
  MainWindowProc(g_hMainWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(win32sim::DefWindowProcCalls().size(), 1u);
}

TEST_F(ShellTest, WindowProcedureHandlesItsMessages) {
  OpenWindow();
  fakes::Log().clear();
  MainWindowProc(g_hMainWindow, WM_SIZE, SIZE_RESTORED, 0);
  MainWindowProc(g_hMainWindow, WM_SIZE, SIZE_MINIMIZED, 0);
  MainWindowProc(g_hMainWindow, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  MainWindowProc(g_hMainWindow, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  EXPECT_EQ(fakes::Log(), (std::vector<std::string>{"Controllers::RequestEnumerate", "Controllers::RequestEnumerate",
                                                    "XAudio2::CheckDevice", "XAudio2::CheckDevice"}));
  win32sim::ClearDefWindowProcCalls();
  MainWindowProc(g_hMainWindow, WM_IME_SETCONTEXT, 1, 0x7F);
  ASSERT_EQ(win32sim::DefWindowProcCalls().size(), 1u);
  EXPECT_EQ(win32sim::DefWindowProcCalls()[0].lParam, 0);
  MINMAXINFO info{};
  MainWindowProc(g_hMainWindow, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxTrackSize.x, 1280 + 6);
  EXPECT_EQ(info.ptMaxTrackSize.y, 720 + 29);
}

TEST_F(ShellTest, MessagesBeforeStartupFinishedOnlyReachDefWindowProc) {
  OpenWindow(false);
  fakes::Log().clear();
  const UINT kMessages[] = {WM_SIZE, WM_DEVICECHANGE, WM_SYSCOMMAND, WM_DESTROY, WM_IME_SETCONTEXT};
  for (UINT m : kMessages) {
    win32sim::ClearDefWindowProcCalls();
    WPARAM w = m == WM_SYSCOMMAND ? SC_SCREENSAVE : (m == WM_DEVICECHANGE ? DBT_DEVNODES_CHANGED : 0);
    MainWindowProc(g_hMainWindow, m, w, 0x55);
    auto calls = win32sim::DefWindowProcCalls();
    ASSERT_EQ(calls.size(), 1u) << m;
    EXPECT_EQ(calls[0].uMsg, m);
    EXPECT_EQ(calls[0].wParam, w);
    EXPECT_EQ(calls[0].lParam, 0x55);
  }
  EXPECT_TRUE(fakes::Log().empty());
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // no WM_QUIT from WM_DESTROY
}

TEST_F(ShellTest, LosingAndRegainingActivityPausesSoundMutesAndStopsInput) {
  OpenWindow();
  SoundStartup();
  auto Frame = [&]() {
    fakes::Log().clear();
    RunMainLoopFrame();
    std::vector<std::string> seen;
    for (auto& l : fakes::Log())
      if (l.rfind("Sound::Pause", 0) == 0 || l.rfind("Sound::Resume", 0) == 0 || l.rfind("XAudio2", 0) == 0 ||
          l.rfind("Controllers::SetInputEnabled", 0) == 0 || l == "Controllers::RequestEnumerate")
        seen.push_back(l);
    return seen;
  };
  const std::vector<std::string> kActive = {"Controllers::RequestEnumerate", "Controllers::SetInputEnabled 1",
                                            "XAudio2::SetMasterVolume 1.0", "Sound::Resume 1"};
  const std::vector<std::string> kInactive = {"Sound::Pause 1", "XAudio2::SetMasterVolume 0.0",
                                              "Controllers::SetInputEnabled 0"};
  EXPECT_EQ(Frame(), kActive);
  EXPECT_EQ(Frame(), std::vector<std::string>{});
  ShowWindow(g_hMainWindow, SW_MINIMIZE);
  EXPECT_EQ(Frame(), kInactive);
  EXPECT_EQ(Frame(), std::vector<std::string>{});
  ShowWindow(g_hMainWindow, SW_RESTORE);
  EXPECT_EQ(Frame(), kActive);
  fakes::Get().nTestDeviceResult = static_cast<int32_t>(D3DERR_DEVICELOST);
  EXPECT_EQ(Frame(), kInactive);
  fakes::Get().nTestDeviceResult = 0;
  EXPECT_EQ(Frame(), kActive);
  fakes::Get().bResetPending = true;
  EXPECT_EQ(Frame(), kInactive);
  fakes::Get().bResetPending = false;
  win32sim::SetWindowStyleBits(g_hMainWindow, WS_DISABLED, 0);
  EXPECT_EQ(Frame(), std::vector<std::string>{});  // still inactive: disabled
}

TEST_F(ShellTest, FramesDuringInitOnlyClearWithFlagsSeven) {
  OpenWindow();
  SoundStartup();
  COrv7RenderPass::Create();
  fakes::Get().bEffectExists = true;
  fakes::Get().bLayersExist = true;
  fakes::Log().clear();
  RunMainLoopFrame();
  std::vector<std::string> log = fakes::Log();
  EXPECT_EQ(fakes::Find("RenderPass::Render"), -1);
  int nBegin = fakes::Find("QxDrawBeginScene");
  ASSERT_GE(nBegin, 0);
  const std::vector<std::string> kInitTail = {"QxDrawBeginScene", "QxDrawClear 7", "QxDrawEndScene",
                                              "QxDrawPushCallback", "QxSystemPresent", "ModeManager::UpdateInitFlag"};
  EXPECT_EQ(std::vector<std::string>(log.begin() + nBegin, log.end()), kInitTail);
  EXPECT_EQ(g_nFrameParity.load(), 0);

  // Once "Init" is left: the render pass draws and the end-of-frame steps run.
  fakes::Get().bStayInInit = false;
  RunMainLoopFrame();  // this frame still clears; the flag changes after its present
  fakes::Log().clear();
  RunMainLoopFrame();
  log = fakes::Log();
  EXPECT_EQ(fakes::Find("QxDrawClear 7"), -1);
  int nRender = fakes::Find("RenderPass::Render");
  ASSERT_GE(nRender, 0);
  const std::vector<std::string> kTail = {"RenderPass::Render",          "QxDrawPushCallback",
                                          "QxSystemPresent",             "ModeManager::UpdateInitFlag",
                                          "LayeredDrawCallBack::ResetFrame", "Effect::EndFrame",
                                          "QxDrawFlipValueRing"};
  EXPECT_EQ(std::vector<std::string>(log.begin() + nRender, log.end()), kTail);
  EXPECT_EQ(g_nFrameParity.load(), 0);  // toggled twice: 1, then 0
}

TEST_F(ShellTest, UnusableDeviceSkipsRenderingButStillPresents) {
  OpenWindow();
  fakes::Get().nTestDeviceResult = static_cast<int32_t>(D3DERR_DEVICENOTRESET);
  fakes::Log().clear();
  RunMainLoopFrame();
  EXPECT_EQ(fakes::Find("QxDrawClear 7"), -1);
  EXPECT_EQ(fakes::Find("RenderPass::Render"), -1);
  EXPECT_EQ(fakes::Count("QxSystemPresent"), 1u);
  EXPECT_EQ(fakes::Count("QxDrawPushCallback"), 1u);  // only the frame's empty callback
}

TEST_F(ShellTest, FrameUpdateRunsItsThirteenStepsInOrder) {
  COrv7RenderPass::Create();
  SoundStartup();
  fakes::Log().clear();
  RunFrameUpdate();
  const std::vector<std::string> kOrder = {
      "Controllers::Update",   "Controllers::ClearVibrationStopped", "QxInputSetCooperativeLevel null 5",
      "COrv7Input::StepControllers", "ProfileManager::Update",       "RenderPass::BeginFrame",
      "UIManager::Update",     "NetGame::Update",                    "MessageWindow::Update",
      "ModeManager::Update",
      "GameResource::Update",  "NetGame::RunSessionStateMachine",    "Presence::UpdatePresence",
      "Sound::Update"};
  EXPECT_EQ(fakes::Log(), kOrder);

  // A pending platform event stops vibration and drops to the non-exclusive level; a
  // pending content-pack request holds the game resource.
  GetProfileManager().m_anPendingEvent[0] = 1;
  fakes::Get().bContentPackPending = true;
  fakes::Log().clear();
  RunFrameUpdate();
  EXPECT_EQ(fakes::Log()[1], "Controllers::StopVibrationOnce");
  EXPECT_EQ(fakes::Log()[2], "QxInputSetCooperativeLevel null 6");
  EXPECT_EQ(fakes::Find("GameResource::Update"), -1);

  // Nor does it step while the Init worker steps the root group on its own thread.
  GetProfileManager().m_anPendingEvent[0] = 0;
  fakes::Get().bContentPackPending = false;
  fakes::Get().bInitWorker = true;
  fakes::Log().clear();
  RunFrameUpdate();
  EXPECT_EQ(fakes::Find("GameResource::Update"), -1);
  fakes::Get().bInitWorker = false;
  fakes::Log().clear();
  RunFrameUpdate();
  EXPECT_NE(fakes::Find("GameResource::Update"), -1);
}

TEST_F(ShellTest, MainWindowIsCaptionedForWindowedAndPopUpForFullScreen) {
  OpenWindow();
  EXPECT_EQ(win32sim::GetWindowTitle(g_hMainWindow), "Skarn: Quorin Velt");
  RECT r = win32sim::GetWindowRectOf(g_hMainWindow);
  EXPECT_EQ(r.right - r.left, 1280 + 6);
  EXPECT_EQ(r.bottom - r.top, 720 + 29);
  DWORD dwStyle = static_cast<DWORD>(GetWindowLongA(g_hMainWindow, GWL_STYLE));
  EXPECT_EQ(dwStyle & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_TRUE(dwStyle & WS_VISIBLE);  // shown with SW_RESTORE
  EXPECT_EQ(g_D3DDisplayMode.Width, 1920u);

  // No settings file: the desktop mode, full screen, as a pop-up of the display size.
  win32sim::Reset();
  win32sim::SetSleepReal(false);
  std::string cmd = "rm -rf '" + m_home + "/Documents'";
  (void)std::system(cmd.c_str());
  d3d9sim::SetDisplayMode(1600, 900, 75);
  g_pD3D->Release();
  g_pD3D = nullptr;
  uint8_t bOk = 1;
  CreateMainWindow(&bOk);
  EXPECT_EQ(bOk, 1);
  r = win32sim::GetWindowRectOf(g_hMainWindow);
  EXPECT_EQ(r.right - r.left, 1600);
  EXPECT_EQ(r.bottom - r.top, 900);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(g_hMainWindow, GWL_STYLE)) & (WS_POPUP | WS_VISIBLE),
            WS_POPUP | WS_VISIBLE);
}

TEST_F(ShellTest, WindowCreationReportsFailures) {
  uint8_t bOk = 1;
  d3d9sim::SetDisplayModeResult(D3DERR_NOTAVAILABLE);
  CreateMainWindow(&bOk);
  EXPECT_EQ(bOk, 0);
  EXPECT_EQ(win32sim::WindowCount(), 0u);
  bOk = 1;
  CreateMainWindow(&bOk);  // the class is registered already
  EXPECT_EQ(bOk, 0);
  win32sim::Reset();
  g_pD3D->Release();
  g_pD3D = nullptr;
  d3d9sim::SetCreateFails(true);
  bOk = 1;
  CreateMainWindow(&bOk);
  EXPECT_EQ(bOk, 0);
}

TEST_F(ShellTest, WindowThreadOperationsUseTheMainWindow) {
  OpenWindow();
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 1280;
  pp.BackBufferHeight = 720;
  pp.Windowed = TRUE;
  IDirect3DDevice9* pDevice = nullptr;
  SCreateDeviceRecord create{&pp, &pDevice, 0, D3DDEVTYPE_HAL, E_FAIL};
  d3d9sim::ClearCalls();
  CreateDeviceOnWindow(&create);
  ASSERT_EQ(create.hResult, D3D_OK);
  char szExpect[128];
  std::snprintf(szExpect, sizeof(szExpect), "CreateDevice adapter=0 type=1 window=%p flags=0x44",
                static_cast<void*>(g_hMainWindow));
  EXPECT_EQ(d3d9sim::Calls()[0].rfind(szExpect, 0), 0u) << d3d9sim::Calls()[0];

  SDeviceRecord present{pDevice, E_FAIL};
  DevicePresent(&present);
  EXPECT_EQ(present.hResult, D3D_OK);
  std::snprintf(szExpect, sizeof(szExpect), "Present source=null dest=null window=%p dirty=null",
                static_cast<void*>(g_hMainWindow));
  EXPECT_EQ(d3d9sim::Calls().back(), szExpect);

  SDeviceRecord test{pDevice, E_FAIL};
  d3d9sim::SetCooperativeLevel(D3DERR_DEVICENOTRESET);
  DeviceTestCooperativeLevel(&test);
  EXPECT_EQ(test.hResult, D3DERR_DEVICENOTRESET);

  // Reset to a windowed 800x600 at (10, 20): style set, window grown by its frame.
  SResetDeviceRecord reset{pDevice, &pp, 0, WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 800, 600, 10, 20, E_FAIL};
  ResetDeviceAndWindow(&reset);
  EXPECT_EQ(reset.hResult, D3D_OK);
  RECT r = win32sim::GetWindowRectOf(g_hMainWindow);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 806);
  EXPECT_EQ(r.bottom - r.top, 629);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(g_hMainWindow, GWL_STYLE)), WS_CAPTION | WS_SYSMENU | WS_VISIBLE);

  d3d9sim::ClearCalls();
  UnbindStreamSources(pDevice, nullptr);
  EXPECT_EQ(d3d9sim::CountCalls("SetStreamSource"), 16u);
  EXPECT_EQ(d3d9sim::Calls()[15], "SetStreamSource 15 null 0 0");

  IDirectInputDevice8A* pMouse = dinputsim::CreateDevice("Mouse");
  SInputLevelRecord level{pMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND, E_FAIL};
  SetInputCooperativeLevel(&level);
  EXPECT_EQ(level.hResult, DI_OK);
  EXPECT_EQ(dinputsim::CooperativeLevel(pMouse), 5u);
  level.dwLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
  ReacquireInputDevice(&level);
  auto inputCalls = dinputsim::Calls(pMouse);
  ASSERT_EQ(inputCalls.size(), 4u);
  EXPECT_EQ(inputCalls[1], "Unacquire");
  EXPECT_EQ(inputCalls[2].rfind("SetCooperativeLevel", 0), 0u);
  EXPECT_EQ(inputCalls[3], "Acquire");
  EXPECT_EQ(dinputsim::CooperativeLevel(pMouse), 6u);
  pMouse->Release();

  SActiveWindowRecord active{nullptr};
  GetActiveWindowOp(&active);
  EXPECT_EQ(active.hWnd, g_hMainWindow);

  win32sim::SetKeyDown(VK_SPACE, true);
  EXPECT_EQ(PumpMessages(), 1);  // the pump takes the snapshot
  BYTE abSnapshot[256] = {};
  SKeyboardSnapshotRecord snapshot{abSnapshot, FALSE};
  CopyKeyboardSnapshot(&snapshot);
  EXPECT_TRUE(snapshot.bValid);
  EXPECT_EQ(abSnapshot[VK_SPACE], 0x80);

  SReleaseRecord release{pDevice, 99};
  DeviceRelease(&release);
  EXPECT_EQ(release.nCount, 0u);

  PostQuitOp(nullptr);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
}

}  // namespace
