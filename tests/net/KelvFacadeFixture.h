// Session facades of several stand-in users in one process on one virtual clock: each player
// runs its frame with its user current (callback pump, pre-update, update).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "KelvSessionFixture.h"
#include "net/KelvNetwork2.h"
#include "net/KelvNetworkState.h"
#include "net/KelvSteamNetwork2.h"

namespace kelvfacade {

using namespace kelvsession;

// CancelPoll has no player to go by and ignores its argument, so the answer and the count are
// shared by all facades of the process; SetUp restores both.
inline bool g_bCancelDone = true;
inline int g_nCancelPolls = 0;
inline bool CancelPoll(uint8_t*) {
  ++g_nCancelPolls;
  return g_bCancelDone;
}

struct Player {
  uint64_t nUser = 0;
  CKelvSteamNetwork2* pNet = nullptr;

  void Make(uint64_t u) {
    nUser = u;
    Use();
    TestFactory f;
    SKelvNetCallbacks cb;
    cb.pfnCancelPoll = CancelPoll;
    SKelvNetworkSettings s;
    s.pFactory = &f;
    s.pCallbacks = &cb;
    s.nCompatibility = 1011;
    pNet = CKelvSteamNetwork2::Create(s);
    pNet->Initialize();
    pNet->StartSetup();
    // A result of 0 means still running. Five steps bound the wait, and Make does not report how
    // the setup ended.
    for (int i = 0; i < 5 && pNet->GetSetupResult() == 0; ++i) pNet->UpdateSetup();
  }
  void Use() const { steamsim::SetUserId(nUser); }
  void Frame() const {
    Use();
    SteamAPI_RunCallbacks();
    pNet->PreUpdate();
    pNet->Update();
  }
  CKelvSteamNetwork0& Core() const { return *static_cast<CKelvSteamNetwork0*>(pNet->GetCore()); }
  CKelvSteamRoomParam& Room() const { return Core().SteamRoom(); }
  CKelvSteamRoomMember* Own() const { return Room().Slot(Room().m_nOwnIndex); }
  // Looks without taking events out. A negative nIndex accepts any event of the kind; otherwise
  // the payload must be exactly four bytes holding that index, since any other size leaves n at
  // -1.
  bool HasEvent(int nKind, int nIndex = -1) const {
    const CKelvEventQueue& q = *pNet->GetEventQueue();
    for (size_t i = 0; i < q.Count(); ++i) {
      const CKelvEvent& e = q.At(i);
      if (e.nKind != nKind) continue;
      if (nIndex < 0) return true;
      int32_t n = -1;
      if (e.nSize == 4) std::memcpy(&n, e.payload.Get(), 4);
      if (n == nIndex) return true;
    }
    return false;
  }
  void Drop() {
    if (pNet == nullptr) return;
    Use();
    pNet->Terminate();
    CKelvSteamNetwork2::Destroy(pNet);
    pNet = nullptr;
  }
};

class FacadeTest : public ::testing::Test {
protected:
  static constexpr int kPlayers = 3;
  void SetUp() override {
    ResetWorld();
    g_bCancelDone = true;
    g_nCancelPolls = 0;
  }
  // The facades go first, so that Terminate still runs in the world they were made in.
  void TearDown() override {
    for (auto& p : players) p.Drop();
    ResetWorld();
    KelvSetTickSource(nullptr);
  }
  // One frame of every made player, then the clock moves.
  void Frames(int n, uint32_t nMs = 33, const std::function<void()>& each = nullptr) {
    for (int f = 0; f < n; ++f) {
      for (auto& p : players)
        if (p.pNet != nullptr) p.Frame();
      // Runs before the clock moves, and with the last made player still current, so it has to
      // call Use() itself.
      if (each) each();
      Advance(nMs);
    }
  }
  template <class Done>
  bool FramesUntil(Done done, int nMax, uint32_t nMs = 33, const std::function<void()>& each = nullptr) {
    for (int f = 0; f < nMax; ++f) {
      if (done()) return true;
      Frames(1, nMs, each);
    }
    // Asked once more, because the last of the nMax frames may have brought the result.
    return done();
  }
  // The host creates its room and enters it.
  void Host(int nMax = 4) {
    // A failed ASSERT here leaves only Host, not the test that called it.
    Player& h = players[0];
    h.Make(kHostUser);
    CKelvCreateRequest r;
    r.nMaxMembers = nMax;
    ASSERT_TRUE(h.pNet->StartCreateRoom(r));
    ASSERT_TRUE(FramesUntil([&] { return h.pNet->GetCreateRoomResult() != 0; }, 100, 33,
                            [&] { h.Use(), h.pNet->UpdateCreateRoom(); }));
    ASSERT_EQ(h.pNet->GetCreateRoomResult(), 1);
    h.pNet->CreateRoomState();
    h.pNet->EndCreateRoom();
    ASSERT_TRUE(FramesUntil([&] { return h.pNet->IsInRoom(); }, 20));
  }
  // Player i searches, stops on the first result and joins it; answers the join result.
  int Join(int i, bool bCreateRoomState = true) {
    // Player 1 is Joiner(0), so i starts at 1. Negative answers name the step that failed: -1
    // search start, -2 no search result in 600 frames, -3 failed or empty search, -4 join start.
    // An answer of 0 means the join was still pending after 2000 frames.
    Player& c = players[i];
    if (c.pNet == nullptr) c.Make(Joiner(i - 1));
    CKelvSearchCriteria crit;
    c.Use();
    if (!c.pNet->StartSearch(crit)) return -1;
    if (!FramesUntil([&] { return c.pNet->GetSearchResult() != 0; }, 600, 33,
                     [&] { c.Use(), c.pNet->UpdateSearch(); }))
      return -2;
    if (c.pNet->GetSearchResult() != 1 || c.pNet->GetSearchResultCount() == 0) return -3;
    c.Use();
    c.pNet->StopSearch(0);
    if (!c.pNet->StartJoin()) return -4;
    FramesUntil([&] { return c.pNet->GetJoinResult() != 0; }, 2000, 33, [&] { c.Use(), c.pNet->UpdateJoin(); });
    const int n = c.pNet->GetJoinResult();
    if (n == 1 && bCreateRoomState) {
      c.pNet->CreateRoomState();
      c.pNet->CloseSearch();
    }
    return n;
  }
  Player players[kPlayers];
};

}  // namespace kelvfacade
