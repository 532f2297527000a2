/*
 * Runs the game process: start-up, the main window, the message pump and the work of one frame.
 * RunApplication alternates PumpMessages and RunMainLoopFrame until the pump meets the quit
 * message, shuts the game down itself and returns 0. CreateMainWindow and IsMainWindowActive take
 * a void pointer to a result byte because they run as task callbacks. g_bStarted holds the window
 * procedure back until start-up has succeeded, and g_bWasActive carries one frame's activity to
 * the next so that sound and input react to changes only.
 */
#include <cstdio>
#include <cstring>

#include "app/FileServices.h"
#include "core/StepDelta.h"
#include "app/GameStartup.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/ModeInit.h"
#include "app/ModeManager.h"
#include "app/SaveHooks.h"
#include "app/settings/GfxSettings.h"
#include "com/com.h"
#include "core/Clock.h"
#include "core/Task.h"
#include "game/effect/Effect.h"
#include "engine/frontend/QxEngine.h"
#include "engine/input/ControllerManager.h"
#include "game/input/ControllerManager.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "game/input/Orv7Input.h"
#include "game/mission/MissionManager.h"
#include "movie/MovieManager.h"
#include "online/NetGame.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/platform/Presence.h"
#include "save/Property.h"
#include "sound/PlatformSound.h"
#include "sound/XAudio2Brix.h"
#include "steam/steam_api.h"
#include "ui/UICtrlEndCredits.h"
#include "ui/UIManager.h"
#include "ui/MessageWindow.h"
#include "win32/keyboard.h"
#include "win32/messages.h"
#include "win32/misc.h"
#include "win32/mutex.h"
#include "win32/window.h"

HINSTANCE g_hInstance = nullptr;
HWND g_hMainWindow = nullptr;
HANDLE g_hSingleInstanceMutex = nullptr;
IDirect3D9* g_pD3D = nullptr;
D3DDISPLAYMODE g_D3DDisplayMode = {};
// While this is 0, MainWindowProc hands everything to DefWindowProcA, so messages sent during
// window creation reach neither the controllers nor the sound.
uint8_t g_bStarted = 0;
// Starts at 0, so the first active frame takes the "becoming active" branch and enumerates the
// controllers.
uint8_t g_bWasActive = 0;
// Timer readings taken after the present, newest in [0]; a frame's length is [0] minus [1].
double g_adFrameTime[2] = {0.0, 0.0};
// Taken at the end of each PumpMessages call, so it includes the pump's corrections for keypad
// Enter and AltGr. Use it only while g_bKeyboardSnapshotValid is nonzero.
BYTE g_abKeyboardSnapshot[256] = {};
BOOL g_bKeyboardSnapshotValid = FALSE;

namespace {

// Toggles of the frame parity bit while the layered draw callback exists, for the exit line.
uint32_t g_nParityToggles = 0;

// The frame's first draw request: nothing to do but mark the frame start.
void EmptyDrawCallback(IDirect3DDevice9*, void*) {}

int32_t RectWidth(const RECT& r) { return r.right - r.left; }
int32_t RectHeight(const RECT& r) { return r.bottom - r.top; }

}  // namespace

int RunApplication() {
  // The controller manager exists from the start; it reads default_input.ini from the
  // working folder as it is built.
  COrv7Property::SetLanguageSource(ChooseLanguage);
  InstallSaveHooks();
  CControllerManagerX360::GetInstance();
  g_hInstance = GetModuleHandleA(nullptr);
  g_hSingleInstanceMutex = CreateMutexA(nullptr, TRUE, kMainWindowTitle);
  // CreateMutexA also returns a valid handle when the mutex already exists; only the error code
  // tells the two cases apart. Any call put in between could overwrite it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    HWND hRunning = FindWindowA(kMainWindowClass, kMainWindowTitle);
    if (hRunning) {
      // SetForegroundWindow does not restore a minimised window, so that has to happen first.
      if (IsIconic(hRunning)) ShowWindow(hRunning, SW_RESTORE);
      SetForegroundWindow(hRunning);
    }
    return 1;
  }
  if (!SteamAPI_Init()) return 1;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // The mission manager's state machine runs the missions (start, play, clear and end states).
  COrv7MissionManager::SetStateMachineDriven(true);

  uint8_t bWindowOk = 1;
  RunCallbackAsTask(CreateMainWindow, &bWindowOk);

  g_bStarted = InitializeGame() ? 1 : 0;
  if (!g_bStarted) {
    // Nothing sets a start-up code on this platform, so the text carries none.
    MessageBoxA(nullptr, kStartupFailureText, kStartupFailureTitle, MB_ICONWARNING);
  } else {
    while (PumpMessages() == 1) RunMainLoopFrame();
    if (VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::GetLayeredDrawCallBack()) {
      char line[96];
      // The buffer fits exactly: 75 fixed characters, two numbers of up to ten digits and the
      // terminator make 96. A longer text would be cut short by snprintf.
      std::snprintf(line, sizeof(line), "Main loop: %u parity toggles with layers, layered draw callback reset %u times\n",
                    g_nParityToggles, pLayers->GetResetCount());
      OutputDebugStringA(line);
    }
  }

  ExitHook();
  COrv7MissionManager::SetStateMachineDriven(false);
  // A second start tests whether the mutex object exists, not who owns it. It is therefore turned
  // away until the handle is closed, which happens after ExitHook has returned.
  ReleaseMutex(g_hSingleInstanceMutex);
  CloseHandle(g_hSingleInstanceMutex);
  g_hSingleInstanceMutex = nullptr;
  // ExitProcess does not come back, and destructors of locals do not run; the return below only
  // satisfies the signature.
  ExitProcess(0);
  return 0;
}

// Writes 0 through pOk on failure and leaves it alone on success, so the caller presets it to 1.
void CreateMainWindow(void* pOk) {
  uint8_t* pbOk = static_cast<uint8_t*>(pOk);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.style = 0;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = g_hInstance;
  wc.hIcon = LoadIconA(g_hInstance, MAKEINTRESOURCEA(102));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kMainWindowClass;
  wc.hIconSm = LoadIconA(g_hInstance, MAKEINTRESOURCEA(102));
  if (!RegisterClassExA(&wc)) {
    *pbOk = 0;
    return;
  }

  // A missing Direct3D object counts as a failed display-mode read (never dereferenced).
  g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!g_pD3D || FAILED(g_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &g_D3DDisplayMode))) {
    *pbOk = 0;
    return;
  }

  // The window's size and style below come from these settings, so they must be loaded after the
  // desktop mode is known and before the window is created.
  LoadGraphicsSettings(g_D3DDisplayMode.Width, g_D3DDisplayMode.Height, g_D3DDisplayMode.RefreshRate);

  const GraphicsSettings& gs = g_GraphicsSettings;
  RECT rc{};
  DWORD dwStyle;
  if (gs.m_bFullScreen) {
    if (gs.m_bFakeFullScreen) GetWindowRect(GetDesktopWindow(), &rc);
    else rc = RECT{0, 0, gs.m_nDisplayWidth, gs.m_nDisplayHeight};
    dwStyle = WS_POPUP | WS_VISIBLE;
  } else {
    rc = RECT{0, 0, gs.m_nWindowedWidth, gs.m_nWindowedHeight};
    // There is no sizing border, so the user cannot drag the window to another size. WS_VISIBLE is
    // absent too; the ShowWindow call at the end makes it appear.
    dwStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  }
  RECT adjusted = rc;
  // Grows the wanted client area to the outer window size. The result can start at negative
  // coordinates, hence right minus left for the width. A pop-up has no frame, so its size stays
  // the same.
  AdjustWindowRect(&adjusted, dwStyle, FALSE);
  int32_t nWidth = RectWidth(adjusted) > RectWidth(rc) ? RectWidth(adjusted) : RectWidth(rc);
  int32_t nHeight = RectHeight(adjusted) > RectHeight(rc) ? RectHeight(adjusted) : RectHeight(rc);

  // For a pop-up window CW_USEDEFAULT means position 0, 0, which puts the full-screen window in
  // the screen's corner. MainWindowProc is already called inside this function.
  g_hMainWindow = CreateWindowExA(0, kMainWindowClass, kMainWindowTitle, dwStyle, CW_USEDEFAULT, CW_USEDEFAULT, nWidth,
                                  nHeight, nullptr, nullptr, g_hInstance, nullptr);
  if (!g_hMainWindow) {
    *pbOk = 0;
    return;
  }
  ShowWindow(g_hMainWindow, SW_RESTORE);
}

LRESULT MainWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (!g_bStarted) return DefWindowProcA(hWnd, uMsg, wParam, lParam);
  switch (uMsg) {
    case WM_DESTROY:
      // Posts WM_QUIT, which PumpMessages answers with the actual shutdown.
      PostQuitMessage(0);
      break;
    case WM_SIZE:
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) CControllerManagerX360::GetInstance().RequestEnumerate();
      break;
    case WM_GETMINMAXINFO: {
      RECT r{0, 0, g_GraphicsSettings.m_nWindowedWidth, g_GraphicsSettings.m_nWindowedHeight};
      // The limit is for the outer window, so the frame of the window's present style is added to
      // the configured client size.
      AdjustWindowRect(&r, static_cast<DWORD>(GetWindowLongA(hWnd, GWL_STYLE)), FALSE);
      if (auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam)) {
        pInfo->ptMaxTrackSize.x = RectWidth(r);
        pInfo->ptMaxTrackSize.y = RectHeight(r);
      }
      break;
    }
    case WM_SYSCOMMAND: {
      // Windows uses the low four bits of the command itself, so they are masked off before
      // comparing: 0xF142 becomes 0xF140, SC_SCREENSAVE. Returning 0 without the default handling
      // keeps the screen saver and monitor power-down from starting.
      WPARAM nCommand = wParam & 0xFFF0;
      if (nCommand == SC_SCREENSAVE || nCommand == SC_MONITORPOWER) return 0;
      break;
    }
    case WM_DEVICECHANGE:
      if (wParam == DBT_DEVNODES_CHANGED) CControllerManagerX360::GetInstance().RequestEnumerate();
      CSound::CheckAudioDevice();
      break;
    case WM_IME_SETCONTEXT:
      lParam = 0;  // no IME windows
      break;
    default:
      break;
  }
  return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

int PumpMessages() {
  int nResult = 1;
  MSG msg;
  // The peek leaves the message queued so that GetMessageA can remove it and report WM_QUIT as 0
  // or an error as -1; both end the game. The loop drains the whole queue before a frame runs.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      SaveGraphicsSettings();
      QxSystemPresent();
      ShutdownGame();
      nResult = 0;
      break;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      BYTE abState[256];
      GetKeyboardState(abState);
      // Bit 24 of lParam marks an extended key. For keypad Enter 0x011C0001 shifts down to 1, for
      // the main Enter 0x001C0001 gives 0.
      const bool bExtended = ((static_cast<uint64_t>(msg.lParam) >> 24) & 1) != 0;
      const BYTE bDown = msg.message == WM_KEYDOWN ? 0x80 : 0;
      // With Num Lock off, keypad 7 arrives as VK_HOME without the extended bit, while the
      // separate Home key has it.
      if ((GetKeyState(VK_NUMLOCK) & 1) == 0 && !bExtended && msg.wParam == VK_HOME) {
        msg.wParam = VK_NUMPAD7;
      } else if (msg.wParam == VK_RETURN && bExtended) {
        // The keypad Enter.
        abState[VK_RETURN] = 0;
        // Filed under another key code, so readers of the snapshot can tell it from the main
        // Enter.
        abState[VK_SEPARATOR] = bDown;
      } else if (msg.wParam == VK_MENU && bExtended) {
        // AltGr: the left Control the system adds must not stay down.
        abState[VK_RMENU] = bDown;
        // GetAsyncKeyState reports the key itself, so a left Control that is really held stays
        // down.
        const BYTE bLeftControl = (GetAsyncKeyState(VK_LCONTROL) & 0x8000) ? 0x80 : 0;
        abState[VK_LCONTROL] = bLeftControl;
        abState[VK_CONTROL] = bLeftControl;
      }
      SetKeyboardState(abState);
    } else if (msg.message == WM_SYSKEYDOWN) {
      BYTE abState[256];
      GetKeyboardState(abState);
      abState[VK_LWIN] = 0;
      abState[VK_RWIN] = 0;
      // The high bit means "down". Alt+Enter only records a request, derived from the current
      // mode, so key repeats ask for the same mode again instead of toggling back. Alt+F4 keeps
      // its wParam and closes the window by default handling.
      if (GetKeyState(VK_LMENU) & 0x8000) {
        if (abState[VK_RETURN] & 0x80) {
          g_GraphicsSettings.m_bRequestFullScreen = !g_GraphicsSettings.m_bFullScreen;
        } else if (!(abState[VK_F4] & 0x80)) {
          msg.wParam = 0;  // a bare Alt does not open the system menu
        }
      }
      // F10 arrives as a system key even without Alt and would otherwise activate the menu.
      if (abState[VK_F10] & 0x80) msg.wParam = 0;
      SetKeyboardState(abState);
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  g_bKeyboardSnapshotValid = GetKeyboardState(g_abKeyboardSnapshot);
  return nResult;
}

// GetActiveWindow looks only at the calling thread's message queue, so this has to run on the
// thread that owns the window. It gives null when another application is in front.
void IsMainWindowActive(void* pResult) {
  HWND hActive = GetActiveWindow();
  bool bActive = false;
  if (hActive && hActive == g_hMainWindow) {
    const DWORD dwStyle = static_cast<DWORD>(GetWindowLongA(hActive, GWL_STYLE));
    bActive = (dwStyle & WS_VISIBLE) && !(dwStyle & (WS_MINIMIZE | WS_DISABLED));
  }
  *static_cast<uint8_t*>(pResult) = bActive ? 1 : 0;
}

void RunMainLoopFrame() {
  // 1. Activity test.
  uint8_t bWindowActive = 0;
  {
    CTaskProcWrapper task(IsMainWindowActive, &bWindowActive);
    RunTaskInPlace(&task);
  }  // the wrapper's event is closed here
  // A result of 0 or more counts as usable here, but drawing further down requires exactly 0.
  const bool bDeviceUsable = QxSystemTestDevice() >= 0;
  const uint8_t bActive = (bWindowActive && bDeviceUsable && !QxSystemIsResetPending()) ? 1 : 0;

  // 2. Becoming active or inactive.
  CControllerManagerX360& controllers = CControllerManagerX360::GetInstance();
  // The two branches mirror each other: volume goes up before the sound resumes, and the sound
  // pauses before volume drops to 0. Updates below still run while inactive.
  if (bActive && !g_bWasActive) {
    controllers.RequestEnumerate();
    controllers.SetInputEnabled(true);
    if (XAudio2Brix* pAudio = GetXAudio2Brix()) pAudio->SetMasterVolume(1.0f);
    if (COrv7Sound* pSound = GetSoundManager()) pSound->Resume(1);
  } else if (!bActive && g_bWasActive) {
    if (COrv7Sound* pSound = GetSoundManager()) pSound->Pause(1);
    if (XAudio2Brix* pAudio = GetXAudio2Brix()) pAudio->SetMasterVolume(0.0f);
    controllers.SetInputEnabled(false);  // also stops the motors and updates the drivers once
  }
  g_bWasActive = bActive;
  COrv7UICtrlEndCredits::SetWindowActive(bActive != 0);

  // 3 - 5.
  if (COrv7MovieManager* pMovies = COrv7MovieManager::FindInstance()) pMovies->Update();
  QxDrawPushCallback(EmptyDrawCallback, nullptr);
  RunFrameUpdate();

  // 6. Render, or during "Init" only clear.
  if (QxSystemTestDevice() == 0) {
    if (!GetModeManager().IsCurrentModeInit()) {
      if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->Render();
    } else {
      QxDrawBeginScene();
      QxDrawClear(7);
      QxDrawEndScene();
    }
    QxDrawPushCallback(UnbindStreamSources, nullptr);
  }

  // 7 - 9.
  QxSystemPresent();
  g_adFrameTime[1] = g_adFrameTime[0];
  g_adFrameTime[0] = ORV::CGlobalTimer::GetInstance().GetTime();
  GetModeManager().UpdateInitFlag();
  // Init frames stop here, so neither the parity nor the per-frame resets below advance during
  // Init.
  if (GetModeManager().IsCurrentModeInit()) return;

  // 10. End of a rendered frame.
  if (VirtualGPU::GetLayeredDrawCallBack()) ++g_nParityToggles;
  // Alternates 0, 1, 0, 1. Load and store are separate steps, so this works only while no other
  // thread writes the value.
  g_nFrameParity.store(g_nFrameParity.load() >= 1 ? 0 : g_nFrameParity.load() + 1);
  if (VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::GetLayeredDrawCallBack()) pLayers->ResetFrame();
  if (CEffect::Exists()) {
    if (CEffect* pEffect = CEffect::GetInstance()) pEffect->EndFrame();
  }
  QxDrawFlipValueRing();
}

// The clock ticks and the controllers are read before the UI and the mode, so both work with this
// frame's time and input.
void RunFrameUpdate() {
  ORV::CGlobalTimer& clock = ORV::CGlobalTimer::GetInstance();
  clock.Tick();
  CControllerManagerX360& controllers = CControllerManagerX360::GetInstance();
  controllers.Update();
  // Read before the profile manager's own update, so an event raised there takes effect here in
  // the next frame.
  if (GetProfileManager().m_anPendingEvent[0] == 1) {
    controllers.StopVibrationOnce();
    QxInputSetCooperativeLevel(g_hMainWindow, 6);
  } else {
    controllers.ClearVibrationStopped();
    QxInputSetCooperativeLevel(g_hMainWindow, 5);
  }
  COrv7Input::StepControllers(ORV::GetStepDelta());
  GetProfileManager().Update();
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
  COrv7UIManager::GetInstance().BeginFrame();
  COrv7UIManager::GetInstance().Update();
  COrv7NetGame::Update();
  // The online step ends with the message window's, online or not.
  COrv7MessageWindow::GetInstance().Update();
  GetModeManager().Update();
  // Not while the Init worker steps the root group on its own thread.
  if (!GetFileDplSetup().HasPendingRequest() && !HasInitWorker()) GetGameResource().Update();
  COrv7NetGame::RunSessionStateMachine();
  GetPresenceHolder().UpdatePresence();
  if (COrv7Sound* pSound = GetSoundManager()) pSound->Update();
}

// A Direct3D 9 device keeps a reference to each bound vertex buffer. Clearing all 16 streams after
// the frame's drawing lets go of them, so a released buffer can really be freed.
void UnbindStreamSources(IDirect3DDevice9* pDevice, void*) {
  if (!pDevice) return;
  for (UINT i = 0; i < 16; ++i) pDevice->SetStreamSource(i, nullptr, 0, 0);
}
