// The Win32 stand-in as the process shell uses it: the named mutex across processes, the
// command line, the message queue and the headless window close.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "win32/keyboard.h"
#include "win32/messages.h"
#include "win32/misc.h"
#include "win32/mutex.h"
#include "win32/sim.h"

namespace {

TEST(Win32Mutex, ANameHeldByAnotherProcessAlreadyExists) {
  char dir[] = "/tmp/orv-mutex-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_RUNTIME_DIR", dir, 1);
  HANDLE h = CreateMutexA(nullptr, TRUE, "Skarn: Quorin Velt");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  auto ChildSees = [&]() {
    pid_t pid = fork();
    if (pid == 0) {
      HANDLE hChild = CreateMutexA(nullptr, TRUE, "Skarn: Quorin Velt");
      _exit(hChild && GetLastError() == ERROR_ALREADY_EXISTS ? 10 : 20);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(ChildSees(), 10);
  // Another name is free; after CloseHandle the name is free again.
  HANDLE hOther = CreateMutexA(nullptr, TRUE, "Skarn: Quorin Velt 2");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(hOther);
  ReleaseMutex(h);
  CloseHandle(h);
  EXPECT_EQ(ChildSees(), 20);
  std::string cmd = std::string("rm -rf '") + dir + "'";
  (void)std::system(cmd.c_str());
}

std::vector<std::u16string> Split(const char16_t* pszLine) {
  int n = 0;
  LPWSTR* pp = CommandLineToArgvW(pszLine, &n);
  std::vector<std::u16string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(pp[i]);
  EXPECT_EQ(pp[n], nullptr);
  LocalFree(pp);
  return out;
}

TEST(Win32CommandLine, SplitsByTheWin32Rules) {
  EXPECT_EQ(Split(u"orv7 +connect_lobby 123"), (std::vector<std::u16string>{u"orv7", u"+connect_lobby", u"123"}));
  EXPECT_EQ(Split(u"\"C:\\a b\\orv7.exe\" \"x y\"  z"), (std::vector<std::u16string>{u"C:\\a b\\orv7.exe", u"x y", u"z"}));
  EXPECT_EQ(Split(u"p a\\\\\\\"b c\\\\\"d e\""), (std::vector<std::u16string>{u"p", u"a\\\"b", u"c\\d e"}));
  EXPECT_EQ(Split(u"p a\\b"), (std::vector<std::u16string>{u"p", u"a\\b"}));
  int n = 0;
  EXPECT_EQ(CommandLineToArgvW(nullptr, &n), nullptr);

  // The process's own arguments come back unchanged, quoting and all.
  const std::vector<std::string> args = {"/opt/my game/orv7", "+connect_lobby", "a\"b", "tail\\", ""};
  win32sim::SetCommandLine(args);
  std::vector<std::u16string> back = Split(GetCommandLineW());
  ASSERT_EQ(back.size(), args.size());
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(back[i], std::u16string(args[i].begin(), args[i].end())) << i;
  win32sim::Reset();
}

TEST(Win32CommandLine, ConversionsAreBoundedByTheirOutput) {
  char buf[4];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, buf, 4, nullptr, nullptr), 4);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", -1, buf, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u00e9", -1, nullptr, 0, nullptr, nullptr), 3);
  char16_t w[3];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xc3\xa9z", -1, w, 3), 3);
  EXPECT_EQ(w[0], u'\u00e9');
}

LRESULT CALLBACK_Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

TEST(Win32Messages, TheFrameLimitClosesTheFirstWindow) {
  win32sim::Reset();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = CALLBACK_Proc;
  wc.lpszClassName = "Test";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  wc.cbSize = 48;  // a 32-bit size is refused
  wc.lpszClassName = "Test48";
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  HWND h = CreateWindowExA(0, "Test", "T", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  win32sim::SetCloseAfterFrames(2);
  MSG msg;
  int nFrames = 0;
  for (; nFrames < 10; ++nFrames) {
    bool bQuit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) {
        bQuit = true;
        break;
      }
      DispatchMessageA(&msg);
    }
    if (bQuit) break;
  }
  EXPECT_EQ(nFrames, 2);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(IsWindow(h));
  win32sim::Reset();
}

// Pumps frames as the game's loop does until WM_QUIT; calls pfnFrame after each frame's pump.
// Returns the frames pumped.
template <class F>
int PumpUntilQuit(F pfnFrame) {
  MSG msg;
  for (int nFrames = 0; nFrames < 1000; ++nFrames) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) return nFrames;
      DispatchMessageA(&msg);
    }
    pfnFrame(nFrames + 1);
  }
  return -1;
}

HWND MakeTestWindow() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = CALLBACK_Proc;
  wc.lpszClassName = "Test";
  RegisterClassExA(&wc);
  return CreateWindowExA(0, "Test", "T", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A worker started at frame 5 writes "worker: start", then "worker: done", which is held until
// the window closes; the close comes a set number of frames after the start line (or the first
// of '|'-separated alternatives seen whole). The worker's
// "done" line is always written after the close, whatever the threads' speeds.
TEST(Win32Messages, CloseAtALineOfAnotherThreadWhileItsNextLineIsHeld) {
  const struct {
    const char* pszCloseAt;
    int nFrames;
  } kCases[] = {{"worker: start", 6}, {"worker: start+3", 8}, {"frame five;worker: start+2", 7},
                // Alternatives: whichever is seen whole first closes.
                {"never written|worker: start+3", 8}, {"worker: start+9|frame five+1", 6}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCloseAt);
    win32sim::Reset();
    ASSERT_NE(MakeTestWindow(), nullptr);
    win32sim::SetLineHolds("worker: done");
    win32sim::SetCloseAtLines(c.pszCloseAt);
    OutputDebugStringA("worker: done (the window's own thread is never held)\n");
    std::atomic<uint32_t> nDoneAt{0};
    std::promise<void> started;
    std::thread worker;
    const int nFrames = PumpUntilQuit([&](int nFrame) {
      if (nFrame != 5) return;
      OutputDebugStringA("frame five\n");
      worker = std::thread([&] {
        OutputDebugStringA("worker: start\n");
        started.set_value();
        OutputDebugStringA("worker: done\n");
        nDoneAt = win32sim::GetMostPumpedFrames();
      });
      started.get_future().wait();
    });
    worker.join();
    EXPECT_EQ(nFrames, c.nFrames);
    EXPECT_GE(nDoneAt.load(), static_cast<uint32_t>(c.nFrames));
  }
  win32sim::Reset();
}

// "TEXT@F" holds the line until frame F; a close before it lets it go as well.
TEST(Win32Messages, AHeldLineWaitsForItsFrameOrTheClose) {
  const struct {
    uint32_t nCloseAfter;
    uint32_t nFirst, nLast;  // frames within which the worker goes on
  } kCases[] = {{12, 9, 12}, {6, 6, 6}};
  for (const auto& c : kCases) {
    win32sim::Reset();
    ASSERT_NE(MakeTestWindow(), nullptr);
    win32sim::SetLineHolds("other: x;worker: step@9");
    win32sim::SetCloseAfterFrames(c.nCloseAfter);
    std::atomic<uint32_t> nGoneOnAt{0};
    std::thread worker;
    PumpUntilQuit([&](int nFrame) {
      if (nFrame != 2) return;
      worker = std::thread([&] {
        OutputDebugStringA("worker: step\n");
        nGoneOnAt = win32sim::GetMostPumpedFrames();
      });
    });
    worker.join();
    EXPECT_GE(nGoneOnAt.load(), c.nFirst);
    EXPECT_LE(nGoneOnAt.load(), c.nLast);
  }
  win32sim::Reset();
}

TEST(Win32Messages, PostedMessagesComeBeforeQuitInOrder) {
  win32sim::Reset();
  PostMessageA(nullptr, WM_USER + 1, 1, 0);
  PostQuitMessage(0);
  PostMessageA(nullptr, WM_USER + 2, 2, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 2);
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(Win32Keyboard, StateArrayLockBitsAndPhysicalState) {
  win32sim::Reset();
  win32sim::SetKeyToggled(VK_NUMLOCK, true);
  win32sim::SetKeyDown(VK_LMENU, true);
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
  EXPECT_NE(GetKeyState(VK_LMENU) & 0x8000, 0);
  EXPECT_EQ(GetAsyncKeyState(VK_LMENU), 0);
  win32sim::SetAsyncKeyDown(VK_LCONTROL, true);
  EXPECT_NE(GetAsyncKeyState(VK_LCONTROL) & 0x8000, 0);
  BYTE ab[256];
  ASSERT_TRUE(GetKeyboardState(ab));
  ab[VK_LMENU] = 0;
  ASSERT_TRUE(SetKeyboardState(ab));
  EXPECT_EQ(GetKeyState(VK_LMENU), 0);
  win32sim::Reset();
}

TEST(Win32Misc, MessageBoxIsRecordedAndAnswersAsSet) {
  win32sim::Reset();
  win32sim::SetMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDNO);
  ASSERT_EQ(win32sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(win32sim::MessageBoxes()[0].caption, "caption");
  win32sim::Reset();
}

// The simulated clock counts pumped frames of any thread, never the wall clock.
TEST(Win32Clock, TheSimulatedCounterAdvancesByPumpedFramesOnly) {
  win32sim::Reset();
  win32sim::SetSimulatedClock(60);
  LARGE_INTEGER a, b, f;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  EXPECT_EQ(a.QuadPart, 0);
  MSG msg;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  Sleep(5);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_EQ(b.QuadPart, f.QuadPart / 20) << "three frames at 60 Hz";
  EXPECT_EQ(win32sim::GetMostPumpedFrames(), 3u);
  // Another thread reads the same count.
  LONGLONG nOther = -1;
  std::thread([&] {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    nOther = c.QuadPart;
  }).join();
  EXPECT_EQ(nOther, b.QuadPart);
  EXPECT_EQ(GetTickCount(), 50u) << "the tick count reads the same three frames in milliseconds";
  win32sim::SetSimulatedClock(0);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  EXPECT_GT(a.QuadPart, f.QuadPart / 20) << "the real monotonic clock again";
  EXPECT_GT(GetTickCount(), 50u) << "the real tick count again";
  win32sim::Reset();
}

// Processes on one shared simulated clock end their frames in one step: each frame of each
// returns one shared step later than its last, and while both run a process returns from step S
// only once the other has returned from step S - 1 (its line of S - 1 comes first in the common
// log), whatever the scheduler does. The second starts once the first ended a frame; the first
// goes on alone until the second has joined, then 200 frames more; the first's exit lets the
// second go on alone.
TEST(Win32Clock, ProcessesOnASharedClockEndTheirFramesInOneStep) {
  char dir[] = "/tmp/orv-clock-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string clock = std::string(dir) + "/clock", log = std::string(dir) + "/log";
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  int started[2], joined[2];  // the first's first frame ended; the second's
  ASSERT_EQ(pipe(started), 0);
  ASSERT_EQ(pipe(joined), 0);
  auto Child = [&](char cName, int nFrames) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("ORV_SIM_CLOCK_SHARE", clock.c_str(), 1);
    win32sim::Reset();
    win32sim::SetSimulatedClock(60);
    MakeTestWindow();
    if (cName == 'a') fcntl(joined[0], F_SETFL, O_NONBLOCK);
    MSG msg;
    bool bJoined = cName != 'a';
    for (int i = 0; i < nFrames; ++i) {
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
      char line[64];
      const int n = std::snprintf(line, sizeof line, "%c %llu\n", cName,
                                  static_cast<unsigned long long>(win32sim::GetSharedClockStep()));
      if (write(fd, line, static_cast<size_t>(n)) != n) _exit(3);
      if (i == 0 && write(cName == 'a' ? started[1] : joined[1], "j", 1) != 1) _exit(4);
      // The first counts its frames from the second's join on (at most 10^6 frames alone).
      char c = 0;
      if (!bJoined && read(joined[0], &c, 1) == 1) bJoined = true;
      if (!bJoined && i < 1000000) --i;
    }
    _exit(0);
  };
  const pid_t a = Child('a', 200);
  char c = 0;
  ASSERT_EQ(read(started[0], &c, 1), 1);
  const pid_t b = Child('b', 400);
  for (pid_t pid : {a, b}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  close(fd);
  for (int f : {started[0], started[1], joined[0], joined[1]}) close(f);
  std::ifstream in(log);
  std::vector<std::pair<char, unsigned long long>> lines;
  std::map<char, std::vector<unsigned long long>> steps;
  std::string who;
  unsigned long long uStep = 0;
  while (in >> who >> uStep) {
    lines.emplace_back(who[0], uStep);
    steps[who[0]].push_back(uStep);
  }
  ASSERT_GE(steps['a'].size(), 200u);
  ASSERT_EQ(steps['b'].size(), 400u);
  for (char cWho : {'a', 'b'})
    for (size_t i = 1; i < steps[cWho].size(); ++i) ASSERT_EQ(steps[cWho][i], steps[cWho][i - 1] + 1) << cWho << i;
  // While the other ran (it ended a step before this one and was still there for the previous
  // step), its line of the previous step is already in the log.
  std::map<char, std::set<unsigned long long>> seen;
  int nPrecededWrongly = 0, nShared = 0;
  for (const auto& [cWho, u] : lines) {
    const char cOther = cWho == 'a' ? 'b' : 'a';
    const auto& other = steps[cOther];
    if (other.front() < u && u - 1 <= other.back()) {
      ++nShared;
      if (!seen[cOther].count(u - 1)) ++nPrecededWrongly;
    }
    seen[cWho].insert(u);
  }
  EXPECT_GE(nShared, 300) << "the two ran together";
  EXPECT_EQ(nPrecededWrongly, 0);
  EXPECT_GT(steps['b'].back(), steps['a'].back()) << "the second goes on alone after the first's exit";
  std::remove(clock.c_str());
  std::remove(log.c_str());
  rmdir(dir);
}

// Every simulated frame is the same whole number of ticks, so a frame's delta does not depend on
// how many frames were pumped before it (loading takes a wall-clock-dependent number of them).
TEST(Win32Clock, EverySimulatedFrameHasTheSameDelta) {
  for (uint32_t nHz : {60u, 7u, 1u, 1000u}) {
    win32sim::Reset();
    win32sim::SetSimulatedClock(nHz);
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_EQ(f.QuadPart % nHz, 0) << nHz;
    MSG msg;
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    for (int i = 0; i < 200; ++i) {
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
      ASSERT_TRUE(QueryPerformanceCounter(&b));
      ASSERT_EQ(b.QuadPart - a.QuadPart, f.QuadPart / nHz) << nHz << " Hz, frame " << i;
      a = b;
    }
  }
  win32sim::SetSimulatedClock(0);
  LARGE_INTEGER f;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000000) << "the real clock counts nanoseconds";
  win32sim::Reset();
}

}  // namespace
