// Processes on one shared simulated clock that mail each other through the loopback hub: what a
// process sent in a step is in the other's mail before the other's next step begins, and read
// then, not sooner, however fast their frames run; a process whose step marks never come (its
// hub refused its link) holds the others back once, for a bounded while, and the run says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HubProcess.h"
#include "steam/networking.h"
#include "steam/sim.h"
#include "win32/messages.h"
#include "win32/sim.h"
#include "win32/window.h"

namespace {

constexpr uint64_t kClockUserA = 0x0110000100000C01ull;
constexpr uint64_t kClockUserB = 0x0110000100000C02ull;
constexpr int kClockFrames = 400;

LRESULT ClockPeerProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// One process of the pair: settles its hub link and joins the shared clock with a first frame,
// says so on nJoined, and pumps frames. Each frame it reads all its mail (the step each message
// was sent in), mails the other the step it is in and, once nBoth said that both are on the clock
// (it is read without waiting: the other's first frame ends only with this one's), writes
// "step newest-step-heard" to its own file, kClockFrames lines (at most 10^6 frames before them).
// Its standard error goes to the file's ".err".
int RunClockPeer(uint64_t uSelf, uint64_t uOther, const std::string& clock, const std::string& out, int nJoined,
                 int nBoth) {
  const int fdErr = open((out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fdErr < 0 || dup2(fdErr, 2) < 0) return 40;
  setenv("ORV_SIM_CLOCK_SHARE", clock.c_str(), 1);
  steamsim::SetUserId(uSelf);
  win32sim::Reset();
  win32sim::SetSimulatedClock(60);
  uint32_t nSize = 0;
  SteamNetworking()->IsP2PPacketAvailable(&nSize, 0);  // connects to the hub
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ClockPeerProc;
  wc.lpszClassName = "Peer";
  RegisterClassExA(&wc);
  if (!CreateWindowExA(0, "Peer", "P", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) return 42;
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  char c = 'j';
  if (write(nJoined, &c, 1) != 1 || fcntl(nBoth, F_SETFL, O_NONBLOCK) != 0) return 41;
  bool bBoth = false;
  FILE* f = std::fopen(out.c_str(), "w");
  if (f == nullptr) return 43;
  unsigned long long uHeard = 0;
  for (int i = 0, nBefore = 0; i < kClockFrames; ++i) {
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const unsigned long long uStep = win32sim::GetSharedClockStep();
    uint64_t uSent = 0, uFrom = 0;
    while (SteamNetworking()->IsP2PPacketAvailable(&nSize, 0)) {
      if (!SteamNetworking()->ReadP2PPacket(&uSent, sizeof uSent, &nSize, &uFrom, 0)) return 44;
      if (nSize == sizeof uSent && uFrom == uOther && uSent > uHeard) uHeard = uSent;
    }
    if (!bBoth && read(nBoth, &c, 1) == 1) bBoth = true;
    if (bBoth || nBefore++ >= 1000000) {
      std::fprintf(f, "%llu %llu\n", uStep, uHeard);
      std::fflush(f);
    } else {
      --i;
    }
    // (refused once the other has gone: the session is lost)
    uSent = uStep;
    SteamNetworking()->SendP2PPacket(uOther, &uSent, sizeof uSent, k_EP2PSendUnreliable, 0);
  }
  std::fclose(f);
  return 0;
}

std::map<unsigned long long, unsigned long long> ReadClockSteps(const std::string& path) {
  std::map<unsigned long long, unsigned long long> steps;
  std::ifstream in(path);
  unsigned long long uStep = 0, uHeard = 0;
  while (in >> uStep >> uHeard) steps[uStep] = uHeard;
  return steps;
}

std::string ReadClockFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct ClockDir {
  ClockDir() {
    char sz[] = "/tmp/orv-clock-mail-XXXXXX";
    if (mkdtemp(sz) != nullptr) path = sz;
  }
  ~ClockDir() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string path;
};

// Forks the two peers (user ids and files), tells them once both are on the clock, and waits for
// them.
void RunClockPair(const char* pszPort, const ClockDir& dir, uint64_t uFirst, uint64_t uSecond, int* pnExits) {
  int joined[2], both[2];
  ASSERT_EQ(pipe(joined), 0);
  ASSERT_EQ(pipe(both), 0);
  const std::string clock = dir.path + "/clock";
  pid_t pids[2];
  const uint64_t users[2] = {uFirst, uSecond};
  for (int i = 0; i < 2; ++i) {
    pids[i] = fork();
    if (pids[i] == 0) {
      setenv("ORV_STEAM_HUB", pszPort, 1);
      _exit(RunClockPeer(users[i], users[1 - i], clock, dir.path + (i == 0 ? "/a" : "/b"), joined[1], both[0]));
    }
  }
  char c = 0;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(read(joined[0], &c, 1), 1);
  EXPECT_EQ(write(both[1], "bb", 2), 2);
  // A guard against a hang only (a deadlocked pair is killed): nothing below reads the time.
  for (int i = 0; i < 2; ++i) pnExits[i] = hubtest::WaitExit(pids[i], 120000);
  for (int fd : {joined[0], joined[1], both[0], both[1]}) close(fd);
}

TEST(SharedClockMail, AStepsMailIsThereBeforeThePeersNextStep) {
  ClockDir dir;
  ASSERT_FALSE(dir.path.empty());
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  int anExit[2] = {-9, -9};
  RunClockPair(szPort, dir, kClockUserA, kClockUserB, anExit);
  hubtest::StopHub(hub);
  EXPECT_EQ(anExit[0], 0) << ReadClockFile(dir.path + "/a.err");
  EXPECT_EQ(anExit[1], 0) << ReadClockFile(dir.path + "/b.err");
  const auto a = ReadClockSteps(dir.path + "/a"), b = ReadClockSteps(dir.path + "/b");
  ASSERT_EQ(a.size(), size_t(kClockFrames));
  ASSERT_EQ(b.size(), size_t(kClockFrames));
  // Steps both were in (the first three left out: a process waits for marks from the step after
  // the one it linked in); one of them goes on alone after the other's exit.
  const unsigned long long uFrom = std::max(a.begin()->first, b.begin()->first) + 3;
  int nShared = 0, nLate = 0, nEarly = 0;
  for (const auto* pair : {&a, &b}) {
    const auto& mine = *pair;
    const auto& other = pair == &a ? b : a;
    for (const auto& [uStep, uHeard] : mine) {
      // The other mailed its step uStep - 1 and ended it (it went on to step uStep).
      if (uStep < uFrom || !other.count(uStep - 1) || !other.count(uStep)) continue;
      ++nShared;
      if (uHeard < uStep - 1) ++nLate;
      // What the other mailed in the step this one is in waits for this step's end, also when
      // the other ran ahead and its mail has come.
      if (uHeard >= uStep) ++nEarly;
    }
  }
  EXPECT_GE(nShared, kClockFrames);
  EXPECT_EQ(nLate, 0) << "of " << nShared << " steps, the other's mail of the step before had not come";
  EXPECT_EQ(nEarly, 0) << "of " << nShared << " steps, the other's mail of the same step was read in it";
  EXPECT_EQ(ReadClockFile(dir.path + "/a.err").find("no mark"), std::string::npos);
  EXPECT_EQ(ReadClockFile(dir.path + "/b.err").find("no mark"), std::string::npos);
}

// The hub refuses the second process's link (its user is already connected, by this test): its
// marks go nowhere, and the marks to its user reach the other connection. Each peer waits for the
// other's first mark for a bounded while, says so once, and plays on without waiting for it again.
TEST(SharedClockMail, AMarkThatNeverComesHoldsTheStepOnceAndIsSaid) {
  ClockDir dir;
  ASSERT_FALSE(dir.path.empty());
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(std::atoi(szPort)));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  uint8_t hello[13] = {9, 0, 0, 0, 1};
  for (int i = 0; i < 8; ++i) hello[5 + i] = uint8_t(kClockUserB >> (8 * i));
  ASSERT_EQ(send(fd, hello, sizeof hello, MSG_NOSIGNAL), ssize_t(sizeof hello));
  // A lobby call is answered only once the hello before it named the connection's user.
  uint8_t call[18] = {14, 0, 0, 0, 4, 1, 0, 0, 0};
  for (int i = 0; i < 8; ++i) call[9 + i] = uint8_t(kClockUserB >> (8 * i));
  call[17] = 0xff;
  ASSERT_EQ(send(fd, call, sizeof call, MSG_NOSIGNAL), ssize_t(sizeof call));
  uint8_t reply[9];
  size_t nGot = 0;
  while (nGot < sizeof reply) {
    const ssize_t n = recv(fd, reply + nGot, sizeof reply - nGot, 0);
    ASSERT_GT(n, 0);
    nGot += size_t(n);
  }
  ASSERT_EQ(reply[4], 5) << "a lobby reply";
  int anExit[2] = {-9, -9};
  RunClockPair(szPort, dir, kClockUserA, kClockUserB, anExit);
  close(fd);
  hubtest::StopHub(hub);
  for (const char* psz : {"/a", "/b"}) {
    const std::string err = ReadClockFile(dir.path + psz + ".err");
    EXPECT_EQ(anExit[psz[1] - 'a'], 0) << err;
    EXPECT_EQ(ReadClockSteps(dir.path + psz).size(), size_t(kClockFrames));
    size_t nLines = 0;
    for (size_t at = err.find("[win32] shared clock: no mark of step "); at != std::string::npos;
         at = err.find("[win32] shared clock: no mark of step ", at + 1))
      ++nLines;
    EXPECT_EQ(nLines, 1u) << err;
    EXPECT_NE(err.find("ms: the step goes on (1 late)\n"), std::string::npos) << err;
  }
}

}  // namespace
