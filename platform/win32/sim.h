// Test control of the Win32 stand-in (windows, messages, keyboard, message box, command
// line, sleeping, process exit). Game code never includes this header.
#pragma once
#include <string>
#include <vector>

#include "win32/types.h"
#include "win32/window.h"

namespace win32sim {

// Forgets windows, classes, queues, the keyboard, boxes, sleeps, the command line and the
// handlers below (the frame limit goes back to "never").
void Reset();

// Frames (empty-queue peeks of the window's thread) after which WM_CLOSE is posted to the
// first window; 0 never. The headless run reads it from ORV_SIM_FRAMES.
void SetCloseAfterFrames(uint32_t nFrames);
// Sync points on lines of debugger output, so a test places the close at a named step of another
// thread. Holds, "TEXT[@F]" entries separated by ';': a thread other than the first window's that
// writes a line holding TEXT waits before it is written until the window has pumped F
// frames, or without "@F" until WM_CLOSE is posted (a close always lets it go). The headless run
// reads them from ORV_SIM_HOLD.
void SetLineHolds(const std::string& setting);
// Close lines, "TEXT;TEXT...[+N]": once lines holding these texts have been written in
// this order (by any thread), WM_CLOSE is posted N frames (default and at least 1) after the frame
// the last one was written in. The headless run reads them from ORV_SIM_CLOSE_AT.
void SetCloseAtLines(const std::string& setting);
uint32_t GetPumpedFrames();
// The most frames any thread has pumped (what timed stand-in scripts count).
uint32_t GetMostPumpedFrames();
// A simulated performance counter: with nHz > 0 QueryPerformanceCounter reads the frames pumped
// so far as 1/nHz s each, whatever the wall clock (a frame is 1,000,000 ticks and
// QueryPerformanceFrequency answers nHz times that, so every frame's delta is the same); 0 reads
// the real clock (10^9 ticks a second). The headless run reads it from ORV_SIM_CLOCK.
void SetSimulatedClock(uint32_t nHz);
uint32_t GetSimulatedClock();  // 0: the real clock
// A simulated clock shared by processes (the headless run reads the file's path from
// ORV_SIM_CLOCK_SHARE, with ORV_SIM_CLOCK set): each frame of the first window's thread ends only
// once every other living process of the file ended the same shared step, so their counters
// advance together. The shared steps ended when this process's last frame ended (0: not on one).
uint64_t GetSharedClockStep();
// Called on the first window's thread after each of its pumps, outside the stand-in's lock (the
// audio engine's mixing pass on the frame clock). Hooks stay installed; Reset does not remove them.
void AddFrameHook(void (*pfnHook)());

// Posts a message as a real platform would (appends to the window thread's queue).
void InjectMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
size_t PendingMessageCount();

void SetActiveWindow(HWND hWnd);
void SetWindowStyleBits(HWND hWnd, DWORD dwSet, DWORD dwClear);
std::string GetWindowTitle(HWND hWnd);
RECT GetWindowRectOf(HWND hWnd);
size_t WindowCount();

// Every DefWindowProcA call in order.
struct DefWindowProcCall {
  HWND hWnd;
  UINT uMsg;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<DefWindowProcCall> DefWindowProcCalls();
void ClearDefWindowProcCalls();

// Keyboard: the state array (down, toggled) and the physical state.
void SetKeyDown(int vk, bool bDown);
void SetKeyToggled(int vk, bool bToggled);
void SetAsyncKeyDown(int vk, bool bDown);
void ClearKeyboard();
// The input locale GetKeyboardLayout answers (0x04090409 until set; ClearKeyboard restores it).
void SetKeyboardLayout(uintptr_t uLayout);
BYTE GetKeyByte(int vk);

struct MessageBoxRecord {
  HWND hWnd;
  std::string text;
  std::string caption;
  UINT type;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
void SetMessageBoxAnswer(int nAnswer);

// Command line as argv (program path first); replaces /proc/self/cmdline.
void SetCommandLine(const std::vector<std::string>& args);

// Sleep calls in order (milliseconds); with bReal false Sleep only records.
const std::vector<DWORD>& Sleeps();
void SetSleepReal(bool bReal);
// Called on every Sleep after recording it (for tests that flip a condition).
void SetSleepHook(void (*pfnHook)(DWORD ms, void* pUser), void* pUser);

// With a handler, ExitProcess calls it and returns instead of ending the process.
void SetExitProcessHandler(void (*pfnHandler)(UINT uExitCode, void* pUser), void* pUser);
// Reports run by ExitProcess before the process ends (the stand-ins' summaries).
void AddExitReport(void (*pfnReport)());

void SetOsVersion(DWORD dwMajor, DWORD dwMinor);

}  // namespace win32sim
