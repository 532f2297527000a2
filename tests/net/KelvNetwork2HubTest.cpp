// Two processes over the loopback hub, each its own stand-in user and its own session facade:
// one hosts a room, the other finds and joins it; both see the join complete, and when the
// client process is killed the host removes its member.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HubFacade.h"
#include "HubProcess.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetUtil.h"
#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

// Two different platform ids; the host checks that the member in slot 1 is exactly kClient.
constexpr uint64_t kKelvNetwork2HubHost = 0x0110000100000E01ull;
constexpr uint64_t kClient = 0x0110000100000F02ull;
// Write end of the pipe to the test process. It is set before the children start, so they inherit
// the value together with the descriptor.
int g_nJoinedPipe = -1;

using hubtest::Frame;
using hubtest::MakeFacade;
using hubtest::Room;
using hubtest::Within;

// Scans without removing, so an event can be asked for repeatedly. Only a payload of 4 bytes is
// read as an index; other events keep -1 and match only when -1 is asked for.
bool HasEvent(CKelvSteamNetwork2* p, int nKind, int32_t nIndex) {
  const CKelvEventQueue& q = *p->GetEventQueue();
  for (size_t i = 0; i < q.Count(); ++i) {
    int32_t n = -1;
    if (q.At(i).nSize == 4) std::memcpy(&n, q.At(i).payload.Get(), 4);
    if (q.At(i).nKind == nKind && n == nIndex) return true;
  }
  return false;
}

// Each failed step returns its own code from 10 to 16, which becomes visible as the exit status in
// the test process. Only 0 means that the whole sequence was seen.
int RunHost() {
  CKelvSteamNetwork2* p = MakeFacade(kKelvNetwork2HubHost);
  if (p == nullptr) return 10;
  CKelvCreateRequest r;
  r.nMaxMembers = 4;
  if (!p->StartCreateRoom(r)) return 11;
  // The condition itself drives the creation and then looks at the result, where 0 means still
  // running and 1 success. Leaving the wait is therefore not enough, and the result is checked
  // again.
  if (!Within(p, 10000, [&] {
        p->UpdateCreateRoom();
        return p->GetCreateRoomResult() != 0;
      }) ||
      p->GetCreateRoomResult() != 1)
    return 12;
  p->CreateRoomState();
  p->EndCreateRoom();
  if (!Within(p, 5000, [&] { return p->IsInRoom(); })) return 13;
  if (!Within(p, 30000, [&] { return Room(p).Slot(1)->m_nStatus == 16; })) return 14;
  if (!HasEvent(p, 2, 1) || Room(p).Slot(1)->GetUserId() != kClient) return 15;
  // The client process is killed: its member goes.
  if (!Within(p, 30000, [&] { return Room(p).Slot(1)->m_nStatus != 16 && HasEvent(p, 7, 1); })) return 16;
  p->Terminate();
  CKelvSteamNetwork2::Destroy(p);
  return 0;
}

int RunClient() {
  CKelvSteamNetwork2* p = MakeFacade(kClient);
  if (p == nullptr) return 20;
  CKelvSearchCriteria c;
  bool bFound = false;
  // The host's lobby may not exist yet: search again until it is listed.
  for (int n = 0; n < 20 && !bFound; ++n) {
    if (!p->StartSearch(c)) return 21;
    if (!Within(p, 15000, [&] {
          p->UpdateSearch();
          return p->GetSearchResult() != 0;
        }))
      return 22;
    // A search can succeed with an empty list; that counts as not found and leads to another
    // attempt.
    bFound = p->GetSearchResult() == 1 && p->GetSearchResultCount() > 0;
    if (!bFound) {
      p->CloseSearch();
      // The condition is never true, so this is a 200 ms pause in which the facade keeps being
      // served.
      Within(p, 200, [] { return false; });
    }
  }
  if (!bFound) return 23;
  p->StopSearch(0);
  if (!p->StartJoin()) return 24;
  if (!Within(p, 30000, [&] {
        p->UpdateJoin();
        return p->GetJoinResult() != 0;
      }) ||
      p->GetJoinResult() != 1)
    return 25;
  p->CreateRoomState();
  p->CloseSearch();
  CKelvSteamRoomParam& room = Room(p);
  // The client reports only when its own record and the host's are complete, since the report gets
  // it killed.
  if (!Within(p, 10000, [&] { return room.Slot(room.m_nOwnIndex)->m_nStatus == 16 && room.Slot(0)->m_nStatus == 16; }))
    return 26;
  if (!HasEvent(p, 2, room.m_nOwnIndex)) return 27;
  const char c1 = 'J';
  if (write(g_nJoinedPipe, &c1, 1) != 1) return 28;
  // Until the test kills this process.
  Within(p, 60000, [] { return false; });
  return 29;
}

// Both children run this first to drop the platform and network state copied from the test
// process.
void ResetInherited() {
  steamsim::ResetCallbacks();
  steamsim::ResetMatchmaking();
  steamsim::ResetP2P();
  KelvNetResetContexts();
  KelvSetTickSource(nullptr);
}

TEST(KelvNetwork2HubTest, TwoProcessesHostAndJoinAndAKilledClientIsRemoved) {
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  g_nJoinedPipe = fds[1];
  const pid_t host = hubtest::Child(RunHost, szPort, ResetInherited);
  const pid_t client = hubtest::Child(RunClient, szPort, ResetInherited);
  // The test gives up its own write end. If both children end early, the pipe closes and read
  // returns 0, so the test fails at once and does not wait the full 40 s.
  close(fds[1]);
  pollfd pfd{fds[0], POLLIN, 0};
  char c = 0;
  const bool bJoined = poll(&pfd, 1, 40000) == 1 && read(fds[0], &c, 1) == 1 && c == 'J';
  close(fds[0]);
  EXPECT_TRUE(bJoined);
  // SIGKILL leaves the client no chance to say goodbye, so the host has to notice the loss by
  // itself.
  kill(client, SIGKILL);
  int nStatus = 0;
  waitpid(client, &nStatus, 0);
  EXPECT_EQ(hubtest::WaitExit(host, 40000), 0);
  hubtest::StopHub(hub);
}

}  // namespace
