/*
 * Keeps an in-memory table of window classes, windows and per-thread message queues, and answers
 * Win32 windowing calls from it without drawing anything. A posted message goes to the queue of
 * the thread that created the window; that thread takes it out with PeekMessageA or GetMessageA,
 * and DispatchMessageA hands it to the window's procedure. A PeekMessageA that finds nothing
 * counts as one frame, and that count drives frame hooks, held debug lines and the automatic
 * WM_CLOSE to the first window. The tables are guarded by g_lock, which is released before a
 * window procedure or frame hook runs.
 */
#include "win32/window.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/detail.h"
#include "win32/keyboard.h"
#include "win32/messages.h"
#include "win32/misc.h"
#include "win32/sim.h"

namespace {

struct WindowClass {
  WNDPROC pfnProc;
  HINSTANCE hInstance;
};

// The procedure is copied from the class at creation, so sending a message needs no class lookup.
struct Window {
  std::string className;
  std::string title;
  WNDPROC pfnProc = nullptr;
  DWORD dwStyle = 0;
  DWORD dwExStyle = 0;
  RECT rect{};
  // The creating thread. Messages posted to the window land in this thread's queue, whichever
  // thread posts them.
  std::thread::id owner;
};

// One per thread, created on first use by indexing g_queues. The quit state stands apart from the
// deque so that WM_QUIT can be handed out after the matching messages.
struct Queue {
  std::deque<MSG> messages;
  bool bQuit = false;
  int nQuitCode = 0;
  // Counts this thread's PeekMessageA calls that found no matching message; GetMessageA does not
  // add to it.
  uint32_t nPumped = 0;
};

// Window handles are small numbers, never addresses, so a stale handle is just unknown.
constexpr uintptr_t kFirstWindow = 0x10000;
// Lies below kFirstWindow, and handles count upwards from there, so it cannot collide with a
// created window.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x0FFF0));

std::recursive_mutex g_lock;
// Has to be the _any variant: std::condition_variable works only with std::mutex, and g_lock is
// recursive.
std::condition_variable_any g_posted;
// The highest nPumped reached by any thread. Written under g_lock, but atomic so that
// MostPumpedFrames can read it without the lock.
std::atomic<uint32_t> g_nMostPumped{0};
std::map<std::string, WindowClass> g_classes;
std::map<uintptr_t, Window> g_windows;
std::map<std::thread::id, Queue> g_queues;
uintptr_t g_nextWindow = kFirstWindow;
// Stays set after that window is destroyed, until ResetWindows, so users pair it with Find to
// learn whether the window still exists.
HWND g_hFirstWindow = nullptr;
HWND g_hActive = nullptr;
// 0 means no frame limit.
uint32_t g_nCloseAfter = 0;
uint32_t g_nMarkEvery = 0;  // ORV_SIM_FRAME_MARKS
// True once the environment was read or a caller set the limit itself; either way the environment
// is not consulted afterwards.
bool g_bCloseRead = false;
// Makes the automatic close a one-time event, and also releases threads held in OnDebugLine.
bool g_bClosePosted = false;
std::atomic<int> g_nSignal{0};
bool g_bSignalsInstalled = false;
std::vector<win32sim::DefWindowProcCall> g_defCalls;

// Sync points on lines of debugger output (ORV_SIM_HOLD, ORV_SIM_CLOSE_AT).
struct LineHold {
  std::string text;
  uint32_t nFrame = 0;  // 0: until the window is closed
};
std::vector<LineHold> g_holds;
// ORV_SIM_CLOSE_AT: sequences of lines, separated by '|'; whichever is seen whole first closes.
struct SCloseAt {
  std::vector<std::string> texts;  // lines to see in order
  uint32_t nDelay = 1;             // frames after the last of them
  // Index of the next text to wait for; equal to texts.size() once the sequence is complete.
  size_t nSeen = 0;
  uint32_t nFrame = 0;  // frames pumped when the last was seen
  bool Done() const { return !texts.empty() && nSeen == texts.size(); }
};
std::vector<SCloseAt> g_closeAt;
bool g_bSyncRead = false;
// The flags belong to the callers and must stay alive until ResetWindows drops the entries.
std::vector<std::pair<std::string, std::atomic<bool>*>> g_watches;
std::condition_variable_any g_pumped;  // a frame pumped or the close posted, for held lines
std::vector<void (*)()> g_frameHooks;   // run after each pump of the first window's thread

// Does no more than store the number, since a signal handler may not take locks or allocate.
// CheckClose picks it up on the window thread.
void OnSignal(int nSignal) { g_nSignal.store(nSignal); }

// The caller holds g_lock. The pointer stays good while other windows come and go, because map
// nodes do not move, but dies when this window is erased.
Window* Find(HWND hWnd) {
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hWnd));
  return it == g_windows.end() ? nullptr : &it->second;
}

// "TEXT[@F];..." into the holds.
void ParseHolds(const char* pszSetting) {
  // Replaces the whole list, so a null or empty setting leaves no holds.
  g_holds.clear();
  std::string setting = pszSetting ? pszSetting : "";
  size_t i = 0;
  // The <= gives the last piece its turn; i then becomes size + 1 and ends the loop. Empty pieces
  // are dropped further down.
  while (i <= setting.size()) {
    size_t j = setting.find(';', i);
    if (j == std::string::npos) j = setting.size();
    std::string e = setting.substr(i, j - i);
    i = j + 1;
    LineHold h;
    // Searches from the right, so a text that contains '@' itself needs its own frame suffix:
    // "a@b@30" holds "a@b" until frame 30. A suffix without digits reads as 0.
    const size_t at = e.rfind('@');
    if (at != std::string::npos) {
      h.nFrame = static_cast<uint32_t>(std::strtoul(e.c_str() + at + 1, nullptr, 10));
      e.resize(at);
    }
    h.text = e;
    if (!h.text.empty()) g_holds.push_back(h);
  }
}

// "TEXT;TEXT...[+N]" into the close lines and the delay.
void ParseCloseAt(const char* pszSetting) {
  g_closeAt.clear();
  const std::string all = pszSetting ? pszSetting : "";
  size_t from = 0;
  while (from <= all.size() && !all.empty()) {
    size_t to = all.find('|', from);
    if (to == std::string::npos) to = all.size();
    std::string setting = all.substr(from, to - from);
    from = to + 1;
    SCloseAt c;
    const size_t plus = setting.rfind('+');
    // Treats '+' as a delay only when nothing but digits follow, so a text ending in "++" stays
    // whole. For example "a;b+3|c" gives the sequence a, b with delay 3 and the sequence c with
    // delay 1; "+0" is raised to 1.
    if (plus != std::string::npos && plus + 1 < setting.size() &&
        setting.find_first_not_of("0123456789", plus + 1) == std::string::npos) {
      const uint32_t n = static_cast<uint32_t>(std::strtoul(setting.c_str() + plus + 1, nullptr, 10));
      c.nDelay = n > 0 ? n : 1;
      setting.resize(plus);
    }
    size_t i = 0;
    while (i <= setting.size()) {
      size_t j = setting.find(';', i);
      if (j == std::string::npos) j = setting.size();
      if (j > i) c.texts.push_back(setting.substr(i, j - i));
      i = j + 1;
    }
    // A sequence without texts is dropped here.
    if (!c.texts.empty()) g_closeAt.push_back(std::move(c));
  }
}

// Runs under g_lock. The flag is set first and stays set, so the environment is parsed at most
// once and cannot overwrite holds set from code.
void ReadSyncPoints() {
  if (g_bSyncRead) return;
  g_bSyncRead = true;
  ParseHolds(std::getenv("ORV_SIM_HOLD"));
  ParseCloseAt(std::getenv("ORV_SIM_CLOSE_AT"));
}

bool Holds(const char* pszLine, const std::string& text) { return std::strstr(pszLine, text.c_str()) != nullptr; }

// The process's resident memory (the second field of /proc/self/statm, in pages).
unsigned long ResidentKb() {
  unsigned long nSize = 0, nResident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu %lu", &nSize, &nResident) != 2) nResident = 0;
    std::fclose(f);
  }
  // Converts pages to kB: with 4096-byte pages, 2500 resident pages give 2500 * 4 = 10000. An
  // unreadable file gives 0.
  return nResident * (static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) / 1024);
}

// Reads the environment on each call. Both numbers must parse and lie in 1 to 65536, otherwise the
// default pair stays: "800x600" is taken, "0x600" is not.
void ReadDesktop(LONG* pW, LONG* pH) {
  *pW = 1920;
  *pH = 1080;
  if (const char* p = std::getenv("ORV_WIN32_DESKTOP")) {
    unsigned w = 0, h = 0;
    if (std::sscanf(p, "%ux%u", &w, &h) == 2 && w > 0 && h > 0 && w <= 65536 && h <= 65536) {
      *pW = static_cast<LONG>(w);
      *pH = static_cast<LONG>(h);
    }
  }
}

// The caller holds g_lock. A null or unknown handle falls back to the calling thread's own queue.
// Waiters of all threads share g_posted, so they are all woken and each looks at its own queue
// again.
void PostLocked(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  std::thread::id owner = std::this_thread::get_id();
  if (Window* w = Find(hWnd)) owner = w->owner;
  MSG msg{hWnd, uMsg, wParam, lParam, GetTickCount(), {0, 0}};
  g_queues[owner].messages.push_back(msg);
  g_posted.notify_all();
}

// The headless run's window close: after the frame limit, or when a signal arrived.
void CheckClose(Queue& q) {
  // The environment is read at the first check rather than at startup, so a call to
  // SetCloseAfterFrames made earlier wins over it.
  if (!g_bCloseRead) {
    g_bCloseRead = true;
    if (const char* p = std::getenv("ORV_SIM_FRAMES")) g_nCloseAfter = static_cast<uint32_t>(std::strtoul(p, nullptr, 10));
    if (const char* p = std::getenv("ORV_SIM_FRAME_MARKS"))
      g_nMarkEvery = static_cast<uint32_t>(std::strtoul(p, nullptr, 10));
  }
  if (g_bClosePosted || !g_hFirstWindow || !Find(g_hFirstWindow)) return;
  // Only the first window's own thread may go on, so q is the queue that will receive WM_CLOSE and
  // its count is the one compared with the limit.
  if (Find(g_hFirstWindow)->owner != std::this_thread::get_id()) return;
  if (g_nMarkEvery != 0 && q.nPumped % g_nMarkEvery == 0)
    win32detail::Report("frame %u pumped, resident %lu kB", q.nPumped, ResidentKb());
  // A signal is tested before the frame limit, and the limit before the line sequences; the first
  // that applies decides the report.
  int nSignal = g_nSignal.load();
  if (nSignal != 0) {
    win32detail::Report("signal %d: closing the window (WM_CLOSE)", nSignal);
  } else if (g_nCloseAfter != 0 && q.nPumped >= g_nCloseAfter) {
    win32detail::Report("%u frames pumped: closing the window (WM_CLOSE)", q.nPumped);
  } else if (const SCloseAt* c = [&q]() -> const SCloseAt* {
               // Picks the first completed sequence whose delay has run out: last line seen at
               // frame 40 with delay 3 closes from frame 43 on.
               for (const SCloseAt& a : g_closeAt)
                 if (a.Done() && q.nPumped >= a.nFrame + a.nDelay) return &a;
               return nullptr;
             }()) {
    win32detail::Report("%u frames pumped, %u after \"%s\": closing the window (WM_CLOSE)", q.nPumped,
                        q.nPumped - c->nFrame, c->texts.back().c_str());
  } else {
    return;
  }
  g_bClosePosted = true;
  PostLocked(g_hFirstWindow, WM_CLOSE, 0, 0);
  // Held lines wait on g_pumped, not g_posted, and their condition includes g_bClosePosted.
  g_pumped.notify_all();
}

// A null hWnd matches messages of any window, and a 0, 0 range matches any message number.
// Otherwise both ends of the range are inclusive.
bool Matches(const MSG& m, HWND hWnd, UINT uMin, UINT uMax) {
  if (hWnd && m.hwnd != hWnd) return false;
  if (uMin == 0 && uMax == 0) return true;
  return m.message >= uMin && m.message <= uMax;
}

// Takes (or peeks) the first matching message; WM_QUIT once nothing else is left.
bool TakeLocked(Queue& q, MSG* pMsg, HWND hWnd, UINT uMin, UINT uMax, bool bRemove) {
  // Scans from the oldest message, so messages that pass the filter keep their posting order while
  // others stay queued. The caller holds g_lock.
  for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
    if (Matches(*it, hWnd, uMin, uMax)) {
      *pMsg = *it;
      if (bRemove) q.messages.erase(it);
      return true;
    }
  }
  // WM_QUIT is built on the spot from the flag and ignores both filters. A peek leaves the flag
  // set, so the quit is seen again until it is removed.
  if (q.bQuit) {
    *pMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.nQuitCode), 0, GetTickCount(), {0, 0}};
    if (bRemove) q.bQuit = false;
    return true;
  }
  return false;
}

}  // namespace

namespace win32detail {
// Relaxed order is enough because the number is used alone and orders no other data.
uint32_t MostPumpedFrames() { return g_nMostPumped.load(std::memory_order_relaxed); }

// Takes one line of debug output: sets the flags of matching watches, advances the close
// sequences, and may then block the calling thread until a given frame or the close.
void OnDebugLine(const char* pszLine) {
  std::unique_lock<std::recursive_mutex> lock(g_lock);
  ReadSyncPoints();
  for (auto& w : g_watches)
    if (Holds(pszLine, w.first)) w.second->store(true);
  if (g_holds.empty() && g_closeAt.empty()) return;
  for (SCloseAt& c : g_closeAt) {
    // A line advances a sequence by one step at most, so for "A;B" a single line containing both
    // texts counts only as A; B needs a later line.
    if (c.nSeen < c.texts.size() && Holds(pszLine, c.texts[c.nSeen])) {
      if (++c.nSeen == c.texts.size()) c.nFrame = g_nMostPumped.load(std::memory_order_relaxed);
    }
  }
  Window* w = g_hFirstWindow ? Find(g_hFirstWindow) : nullptr;
  // The window's own thread is never held, since it is the one that posts the close; holding it
  // would leave nobody to end the wait. Without a live first window, or after the close, nothing
  // is held either.
  if (!w || w->owner == std::this_thread::get_id() || g_bClosePosted) return;
  for (const LineHold& h : g_holds) {
    if (!Holds(pszLine, h.text)) continue;
    // The first matching hold settles the matter: if its frame has passed, the line goes through
    // and later holds are not tried.
    if (h.nFrame != 0 && g_nMostPumped.load(std::memory_order_relaxed) >= h.nFrame) return;
    if (h.nFrame != 0)
      win32detail::Report("holding \"%s\" until frame %u", h.text.c_str(), h.nFrame);
    else
      win32detail::Report("holding \"%s\" until the window closes", h.text.c_str());
    // Copied because the wait releases the lock, and SetLineHolds or ResetWindows may then replace
    // g_holds and leave h dangling.
    const uint32_t nFrame = h.nFrame;
    g_pumped.wait(lock, [nFrame] {
      return g_bClosePosted || !g_hFirstWindow || !Find(g_hFirstWindow) || (nFrame != 0 && g_nMostPumped.load(std::memory_order_relaxed) >= nFrame);
    });
    return;
  }
}

// Null or empty arguments are ignored. The flag is only ever set to true here, so the caller
// clears it before use.
void WatchLine(const char* pszText, std::atomic<bool>* pSeen) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (pszText && *pszText && pSeen) g_watches.emplace_back(pszText, pSeen);
}

// Drops windows without sending WM_DESTROY. Frame hooks and installed signal handlers stay.
void ResetWindows() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_watches.clear();
  g_holds.clear();
  g_closeAt.clear();
  // Set to true, not false, as is g_bCloseRead below: after a reset the environment settings no
  // longer apply, and only values set from code count.
  g_bSyncRead = true;
  // Waiters cannot proceed until this function releases g_lock; by then g_hFirstWindow is null,
  // which ends their wait.
  g_pumped.notify_all();
  g_classes.clear();
  g_windows.clear();
  g_queues.clear();
  g_nMostPumped.store(0);
  g_nextWindow = kFirstWindow;
  g_hFirstWindow = nullptr;
  g_hActive = nullptr;
  g_nCloseAfter = 0;
  g_nMarkEvery = 0;
  g_bCloseRead = true;
  g_bClosePosted = false;
  g_nSignal.store(0);
  g_defCalls.clear();
}
}  // namespace win32detail

namespace win32sim {
// Marking the sync points as read first keeps a later debug line from replacing these holds with
// the environment's.
void SetLineHolds(const std::string& setting) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_bSyncRead = true;
  ParseHolds(setting.c_str());
  g_pumped.notify_all();
}
void SetCloseAtLines(const std::string& setting) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_bSyncRead = true;
  ParseCloseAt(setting.c_str());
}
// Adding the same function twice has no effect, so it runs once per frame. Hooks run in the order
// they were added.
void AddFrameHook(void (*pfnHook)()) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (pfnHook && std::find(g_frameHooks.begin(), g_frameHooks.end(), pfnHook) == g_frameHooks.end())
    g_frameHooks.push_back(pfnHook);
}
void SetCloseAfterFrames(uint32_t nFrames) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_bCloseRead = true;
  g_nCloseAfter = nFrames;
}
uint32_t GetMostPumpedFrames() { return win32detail::MostPumpedFrames(); }
// Indexing creates the queue of a thread that has none yet, which then reports 0.
uint32_t GetPumpedFrames() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_queues[std::this_thread::get_id()].nPumped;
}
void InjectMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  PostLocked(hWnd, uMsg, wParam, lParam);
}
// Counts the calling thread's queue only; a pending quit is a flag and is not included.
size_t PendingMessageCount() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_queues[std::this_thread::get_id()].messages.size();
}
// Stores the handle unchecked; GetActiveWindow answers null if it names no window.
void SetActiveWindow(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_hActive = hWnd;
}
// Clears before setting, so a bit present in both masks ends up set. The active window is left
// alone.
void SetWindowStyleBits(HWND hWnd, DWORD dwSet, DWORD dwClear) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (Window* w = Find(hWnd)) w->dwStyle = (w->dwStyle & ~dwClear) | dwSet;
}
std::string GetWindowTitle(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  Window* w = Find(hWnd);
  return w ? w->title : std::string();
}
RECT GetWindowRectOf(HWND hWnd) {
  RECT r{};
  GetWindowRect(hWnd, &r);
  return r;
}
// Returns a copy, so the caller can read it while other threads keep adding calls.
std::vector<DefWindowProcCall> DefWindowProcCalls() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_defCalls;
}
void ClearDefWindowProcCalls() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  g_defCalls.clear();
}
size_t WindowCount() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return g_windows.size();
}
}  // namespace win32sim

HMODULE GetModuleHandleA(LPCSTR pszModuleName) {
  if (pszModuleName) return nullptr;
  return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));
}

// Builds a non-null handle from the low 16 bits of the name, so equal resource numbers give equal
// handles: 32512 (0x7F00) gives 0x27F00.
HICON LoadIconA(HINSTANCE, LPCSTR pszName) {
  return reinterpret_cast<HICON>(static_cast<uintptr_t>(0x20000) + (reinterpret_cast<uintptr_t>(pszName) & 0xFFFF));
}
HCURSOR LoadCursorA(HINSTANCE, LPCSTR pszName) {
  return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x30000) + (reinterpret_cast<uintptr_t>(pszName) & 0xFFFF));
}
// Accepts indexes 0 to 20; BLACK_BRUSH, 4, gives 0x40004.
HGDIOBJ GetStockObject(int nObject) {
  if (nObject < 0 || nObject > 20) return nullptr;
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x40000 + nObject));
}

ATOM RegisterClassExA(const WNDCLASSEXA* pClass) {
  if (!pClass || pClass->cbSize != sizeof(WNDCLASSEXA) || !pClass->lpfnWndProc || !pClass->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (g_classes.count(pClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  g_classes[pClass->lpszClassName] = WindowClass{pClass->lpfnWndProc, pClass->hInstance};
  // The size is taken after the insert, so the first class gets 0xC001 and success never looks
  // like the failure value 0.
  return static_cast<ATOM>(0xC000 + g_classes.size());
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR pszClassName, LPCSTR pszWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND, HMENU, HINSTANCE, LPVOID) {
  HWND hWnd = nullptr;
  WNDPROC pfnProc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    auto it = pszClassName ? g_classes.find(pszClassName) : g_classes.end();
    if (it == g_classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // Each default is replaced on its own, before the rectangle is computed, because adding to
    // CW_USEDEFAULT would give a meaningless edge.
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (nWidth == CW_USEDEFAULT) nWidth = 640;
    if (nHeight == CW_USEDEFAULT) nHeight = 480;
    Window w;
    w.className = pszClassName;
    w.title = pszWindowName ? pszWindowName : "";
    w.pfnProc = pfnProc = it->second.pfnProc;
    w.dwStyle = dwStyle;
    w.dwExStyle = dwExStyle;
    w.rect = RECT{x, y, x + nWidth, y + nHeight};
    w.owner = std::this_thread::get_id();
    uintptr_t id = g_nextWindow++;
    g_windows[id] = w;
    hWnd = reinterpret_cast<HWND>(id);
    if (!g_hFirstWindow) {
      g_hFirstWindow = hWnd;
      // The flag survives ResetWindows, so the handlers go in once per process. From then on an
      // interrupt asks for an orderly WM_CLOSE instead of ending the process.
      if (!g_bSignalsInstalled) {
        g_bSignalsInstalled = true;
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
      }
    }
    if (dwStyle & WS_VISIBLE) g_hActive = hWnd;
  }
  // Called without the lock, so that other threads can go on while the procedure works. The window
  // is already in the table, so the handler can use hWnd in other calls.
  if (pfnProc(hWnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  win32detail::Report("window created: class \"%s\", title \"%s\", %dx%d, style 0x%08X", pszClassName,
                      pszWindowName ? pszWindowName : "", nWidth, nHeight, dwStyle);
  // Packs the width into the low word and the height into the high word: 640x480 gives 0x01E00280.
  pfnProc(hWnd, WM_SIZE, SIZE_RESTORED,
          static_cast<LPARAM>((static_cast<uint32_t>(nHeight & 0xFFFF) << 16) | static_cast<uint32_t>(nWidth & 0xFFFF)));
  return hWnd;
}

BOOL DestroyWindow(HWND hWnd) {
  WNDPROC pfnProc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    Window* w = Find(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    pfnProc = w->pfnProc;
  }
  // The window is still in the table here, so the WM_DESTROY handler can still query it.
  pfnProc(hWnd, WM_DESTROY, 0, 0);
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // Looked up again because the procedure ran unlocked and may have destroyed the window itself;
  // the erase is then harmless.
  if (Window* w = Find(hWnd)) win32detail::Report("window closed: \"%s\"", w->title.c_str());
  g_windows.erase(reinterpret_cast<uintptr_t>(hWnd));
  if (g_hActive == hWnd) g_hActive = nullptr;
  return TRUE;
}

BOOL IsWindow(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return Find(hWnd) ? TRUE : FALSE;
}

// Copies the procedure under the lock and calls it after release. An unknown window answers 0 and
// leaves the last error untouched.
LRESULT SendMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  WNDPROC pfnProc = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    Window* w = Find(hWnd);
    if (!w) return 0;
    pfnProc = w->pfnProc;
  }
  return pfnProc(hWnd, uMsg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    // The cap keeps a long run from growing the record without bound; later calls are still
    // handled, just not recorded.
    if (g_defCalls.size() < 100000) g_defCalls.push_back(win32sim::DefWindowProcCall{hWnd, uMsg, wParam, lParam});
  }
  switch (uMsg) {
    // Each step goes back through SendMessageA, so the window's own procedure can intercept it:
    // Alt+F4 becomes WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow.
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window; Alt or F10 opens the system menu.
      if (wParam == VK_F4 && (static_cast<uint64_t>(lParam) & (1u << 29))) SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (wParam == VK_MENU || wParam == VK_F10) SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      // The mask drops the low four bits, which Win32 reserves for its own use in this parameter.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hWnd, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

HWND FindWindowA(LPCSTR pszClassName, LPCSTR pszWindowName) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // The map is ordered by handle, so the oldest matching window wins. A null argument matches
  // anything; names are compared exactly.
  for (auto& [id, w] : g_windows) {
    if (pszClassName && w.className != pszClassName) continue;
    if (pszWindowName && w.title != pszWindowName) continue;
    return reinterpret_cast<HWND>(id);
  }
  return nullptr;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  Window* w = Find(hWnd);
  if (!w) return FALSE;
  // Taken before the change, because the result tells whether the window was visible earlier, not
  // whether the call worked.
  BOOL bWasVisible = (w->dwStyle & WS_VISIBLE) ? TRUE : FALSE;
  switch (nCmdShow) {
    case SW_HIDE:
      w->dwStyle &= ~WS_VISIBLE;
      if (g_hActive == hWnd) g_hActive = nullptr;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      // A minimized window keeps WS_VISIBLE; it gives up activation, and no other window takes its
      // place.
      w->dwStyle |= WS_MINIMIZE | WS_VISIBLE;
      if (g_hActive == hWnd) g_hActive = nullptr;
      break;
    case SW_SHOWMAXIMIZED:
      w->dwStyle = (w->dwStyle & ~WS_MINIMIZE) | WS_VISIBLE | WS_MAXIMIZE;
      g_hActive = hWnd;
      break;
    default:
      w->dwStyle = (w->dwStyle & ~(WS_MINIMIZE | WS_MAXIMIZE)) | WS_VISIBLE;
      g_hActive = hWnd;
      break;
  }
  return bWasVisible;
}

BOOL IsIconic(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  Window* w = Find(hWnd);
  return (w && (w->dwStyle & WS_MINIMIZE)) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  if (!Find(hWnd)) return FALSE;
  g_hActive = hWnd;
  return TRUE;
}

HWND GetActiveWindow() {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  return Find(g_hActive) ? g_hActive : nullptr;
}

// Focus and activation are one state here, so the old active window is returned. An unknown handle
// changes nothing.
HWND SetFocus(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  HWND hOld = g_hActive;
  if (Find(hWnd)) g_hActive = hWnd;
  return hOld;
}

BOOL UpdateWindow(HWND hWnd) { return IsWindow(hWnd); }

HWND GetDesktopWindow() { return kDesktop; }

BOOL GetWindowRect(HWND hWnd, RECT* pRect) {
  if (!pRect) return FALSE;
  if (hWnd == kDesktop) {
    LONG w, h;
    ReadDesktop(&w, &h);
    *pRect = RECT{0, 0, w, h};
    return TRUE;
  }
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  Window* w = Find(hWnd);
  if (!w) return FALSE;
  *pRect = w->rect;
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* pRect) {
  RECT r{};
  if (!GetWindowRect(hWnd, &r)) return FALSE;
  LONG nStyle = GetWindowLongA(hWnd, GWL_STYLE);
  // Growing an empty rectangle yields the frame size. A 640x480 window with WS_CAPTION alone gives
  // -3, -26, 3, 3, so the client area is 634x451.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, static_cast<DWORD>(nStyle), FALSE);
  *pRect = RECT{0, 0, (r.right - r.left) - (frame.right - frame.left), (r.bottom - r.top) - (frame.bottom - frame.top)};
  // A window smaller than its frame gets an empty client area, not a negative one.
  if (pRect->right < 0) pRect->right = 0;
  if (pRect->bottom < 0) pRect->bottom = 0;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* pRect, DWORD dwStyle, BOOL bMenu) {
  if (!pRect) return FALSE;
  // WS_CAPTION contains the WS_BORDER bit, so the whole mask must be compared; testing for any bit
  // would give a plain border a caption.
  if ((dwStyle & WS_CAPTION) == WS_CAPTION) {
    pRect->left -= 3;
    pRect->right += 3;
    pRect->top -= 26;
    pRect->bottom += 3;
  } else if (dwStyle & WS_BORDER) {
    pRect->left -= 1;
    pRect->right += 1;
    pRect->top -= 1;
    pRect->bottom += 1;
  }
  if (dwStyle & WS_THICKFRAME) {
    pRect->left -= 4;
    pRect->right += 4;
    pRect->top -= 4;
    pRect->bottom += 4;
  }
  if (bMenu) pRect->top -= 20;
  return TRUE;
}

LONG GetWindowLongA(HWND hWnd, int nIndex) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  Window* w = Find(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (nIndex == GWL_STYLE) return static_cast<LONG>(w->dwStyle);
  if (nIndex == GWL_EXSTYLE) return static_cast<LONG>(w->dwExStyle);
  return 0;
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG nNewLong) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  Window* w = Find(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Indexes other than the two styles are refused with 0, and nothing is written.
  DWORD* p = nIndex == GWL_STYLE ? &w->dwStyle : nIndex == GWL_EXSTYLE ? &w->dwExStyle : nullptr;
  if (!p) return 0;
  LONG nOld = static_cast<LONG>(*p);
  *p = static_cast<DWORD>(nNewLong);
  return nOld;
}

BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT uFlags) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  Window* w = Find(hWnd);
  if (!w) return FALSE;
  RECT r = w->rect;
  if (!(uFlags & SWP_NOMOVE)) {
    // Shifts both edges by the same distance to keep the size. Moving comes before sizing, so a
    // new size is measured from the new corner.
    LONG dx = x - r.left, dy = y - r.top;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  if (!(uFlags & SWP_NOSIZE)) {
    r.right = r.left + cx;
    r.bottom = r.top + cy;
  }
  w->rect = r;
  return TRUE;
}

BOOL PeekMessageA(MSG* pMsg, HWND hWnd, UINT uFilterMin, UINT uFilterMax, UINT uRemove) {
  if (!pMsg) return FALSE;
  std::vector<void (*)()> hooks;
  bool bFrame = false;
  {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    Queue& q = g_queues[std::this_thread::get_id()];
    if (TakeLocked(q, pMsg, hWnd, uFilterMin, uFilterMax, (uRemove & PM_REMOVE) != 0)) return TRUE;
    // An empty queue ends one pump: that is the headless run's frame count.
    ++q.nPumped;
    if (q.nPumped > g_nMostPumped.load(std::memory_order_relaxed)) g_nMostPumped.store(q.nPumped, std::memory_order_relaxed);
    // Runs after the count is raised, so a limit of 3 posts WM_CLOSE on the third empty pump. This
    // call still answers FALSE; the next one finds the message.
    CheckClose(q);
    g_pumped.notify_all();
    const Window* w = g_hFirstWindow ? Find(g_hFirstWindow) : nullptr;
    bFrame = w && w->owner == std::this_thread::get_id();
    // Copied so the hooks can run unlocked; one added meanwhile first runs on the next frame.
    if (bFrame) hooks = g_frameHooks;
  }
  // The frame ends with the other processes' on a shared simulated clock (outside the lock).
  if (bFrame && win32sim::GetSimulatedClock() != 0) win32detail::SharedClockStep(g_nSignal);
  for (auto pfn : hooks) pfn();
  return FALSE;
}

BOOL GetMessageA(MSG* pMsg, HWND hWnd, UINT uFilterMin, UINT uFilterMax) {
  if (!pMsg) return -1;
  std::unique_lock<std::recursive_mutex> lock(g_lock);
  for (;;) {
    // Looked up anew on each round, since ResetWindows may clear g_queues during the wait.
    Queue& q = g_queues[std::this_thread::get_id()];
    if (TakeLocked(q, pMsg, hWnd, uFilterMin, uFilterMax, true)) return pMsg->message == WM_QUIT ? FALSE : TRUE;
    CheckClose(q);
    if (!q.messages.empty()) continue;
    // The timeout matters: the signal handler cannot notify, so the loop wakes itself every 10 ms
    // to let CheckClose see the signal.
    g_posted.wait_for(lock, std::chrono::milliseconds(10));
  }
}

// Reports key-down messages as translated but posts no character message.
BOOL TranslateMessage(const MSG* pMsg) { return pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN); }

LRESULT DispatchMessageA(const MSG* pMsg) {
  // Messages posted without a window have no procedure to run and are dropped here.
  if (!pMsg || !pMsg->hwnd) return 0;
  return SendMessageA(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}

BOOL PostMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  // A null handle is allowed and posts to the calling thread itself.
  if (hWnd && !Find(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PostLocked(hWnd, uMsg, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int nExitCode) {
  std::lock_guard<std::recursive_mutex> lock(g_lock);
  Queue& q = g_queues[std::this_thread::get_id()];
  // Queues nothing; TakeLocked produces WM_QUIT from these fields. A second call before that
  // replaces the exit code.
  q.bQuit = true;
  q.nQuitCode = nExitCode;
  g_posted.notify_all();
}
