// Internal links between the Win32 stand-in's files.
#pragma once
#include <atomic>
#include <cstdint>

namespace win32detail {
void ResetWindows();
void ResetKeyboard();
void ResetMisc();
// The most frames any thread has pumped (the headless run's frame count, read from any thread).
uint32_t MostPumpedFrames();
// A line of debugger output about to be written: the close lines (ORV_SIM_CLOSE_AT) count it, and
// a hold (ORV_SIM_HOLD) keeps its writer here until the hold's frame or the window's close.
void OnDebugLine(const char* pszLine);
// Sets *pSeen once a line of debugger output holding the text has been written (other stand-ins'
// sync points on the game's steps). The text is copied; the flag must live for the process.
void WatchLine(const char* pszText, std::atomic<bool>* pSeen);
// The end of a frame of the first window's thread on a shared simulated clock
// (ORV_SIM_CLOCK_SHARE): waits until every other process of the clock's file ended the same step;
// a signal (nSignal non-zero) leaves the clock. Without the setting it returns at once.
void SharedClockStep(const std::atomic<int>& nSignal);
// Prints a line of what the platform saw to standard error, prefixed "[win32] ".
void Report(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
}  // namespace win32detail
