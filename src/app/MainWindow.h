// The process itself: single-instance entry, the main window and its procedure, the message
// pump with its keyboard fix-ups, the activity test, the main loop's frame and the per-frame
// update. Everything runs on the window thread.
#pragma once
#include <cstdint>

#include "core/FrameParity.h"
#include "d3d9/d3d9.h"
#include "win32/types.h"
#include "win32/window.h"

// Window class, window title and single-instance mutex name.
inline constexpr const char* kMainWindowClass = "ORV7ClassName";
inline constexpr const char* kMainWindowTitle = "Skarn: Quorin Velt";
inline constexpr const char* kStartupFailureText = "Failed to create Direct3D Device or initialize Steam";
inline constexpr const char* kStartupFailureTitle = "ERROR";

// Process-wide state, set once and read everywhere.
extern HINSTANCE g_hInstance;
extern HWND g_hMainWindow;
extern HANDLE g_hSingleInstanceMutex;
extern IDirect3D9* g_pD3D;
extern D3DDISPLAYMODE g_D3DDisplayMode;
extern uint8_t g_bStarted;    // InitializeGame succeeded; the window procedure handles messages
extern uint8_t g_bWasActive;  // the previous frame's activity test
// Frame start times in seconds of the global clock: [0] current, [1] previous.
extern double g_adFrameTime[2];
extern BYTE g_abKeyboardSnapshot[256];
extern BOOL g_bKeyboardSnapshotValid;

// The game's entry; returns the exit code of the early paths (1: second instance or no
// platform), else ends the process with ExitProcess(0).
int RunApplication();

// pOk points to a byte preset to true; failures write false.
void CreateMainWindow(void* pOk);
LRESULT MainWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// 1 to go on, 0 once the application has quit (settings saved, shutdown run).
int PumpMessages();
// pResult points to a byte preset to false.
void IsMainWindowActive(void* pResult);
// One frame of the main loop after the pump.
void RunMainLoopFrame();
void RunFrameUpdate();
// Draw callback: unbinds the vertex streams 0 to 15.
void UnbindStreamSources(IDirect3DDevice9* pDevice, void* pUser);
