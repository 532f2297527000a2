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
// The mail link of this process to the others of the shared clock (the Steam stand-in's hub
// connection): its user and how it sends a user the mark of a step's end, after that step's mail
// (user 0 or no function: no link, as when the connection closed). Any thread.
void SetSharedClockMailLink(uint64_t uUser, void (*pfnSendMark)(uint64_t uTo, uint64_t uStep));
// The mark of step uStep's end came from user uFrom down the link: the mail it sent before it has
// come too. Any thread; nothing when this process is not on a shared clock.
void SharedClockMarkCame(uint64_t uFrom, uint64_t uStep);
// The step a message that came from user uFrom now was sent in: one past the last mark of its
// that came (marks come in order behind the mail before them). It may be read once this process
// has ended that step, as in every run, however far the sender ran ahead: 0 (read at once) when
// this process or the sender is not on a shared clock, no mark of the sender's came yet, or its
// marks came late. Any thread.
uint64_t SharedClockMailStep(uint64_t uFrom);
// Prints a line of what the platform saw to standard error, prefixed "[win32] ".
void Report(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
}  // namespace win32detail
