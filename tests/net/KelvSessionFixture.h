// Session cores of several platform users in one process, one virtual clock: each machine steps
// with its user current (callback pump, pre-update, update).
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>

#include "net/KelvNetContext.h"
#include "net/KelvNetUtil.h"
#include "net/KelvSteamNetwork0.h"
#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_networking.h"

namespace kelvsession {

using namespace KELV;

inline uint32_t g_nNowMs = 5000;
inline uint32_t Now() { return g_nNowMs; }

constexpr uint64_t kHostUser = 0x0110000100000201ull;
inline uint64_t Joiner(int i) { return kHostUser + 1 + uint64_t(i); }

// Blocks of 100, 60 and 100 bytes for kinds 0, 1 and 2, their size first.
class TestFactory : public CGameParamFactory {
public:
  CGameParamFactory* CreateInstance(IAllocator*) override { return new TestFactory; }
  void* CreateBlock(int32_t nKind, IAllocator*) override {
    const uint32_t n = nKind == 0 ? 100u : nKind == 1 ? 60u : nKind == 2 ? 100u : 0u;
    if (n == 0) return nullptr;
    void* p = KelvAlloc(n);
    std::memset(p, 0, n);
    std::memcpy(p, &n, 4);
    return p;
  }
  void Release() override { delete this; }
};

// A core that records its sends to members instead of using a network mode.
class SpyCore : public CKelvSteamNetwork0 {
public:
  struct Sent {
    int kind;
    int member;
  };
  bool SendToMember(uint8_t nKind, int32_t nMember) override {
    sent[nSent++ % 64] = Sent{nKind, nMember};
    return true;
  }
  Sent sent[64] = {};
  int nSent = 0;
};

struct Machine {
  uint64_t nUser = 0;
  std::unique_ptr<CKelvSteamNetwork0> core;

  template <class T = CKelvSteamNetwork0>
  T* Make(uint64_t u) {
    nUser = u;
    steamsim::SetUserId(u);
    auto p = std::make_unique<T>();
    T* raw = p.get();
    core = std::move(p);
    TestFactory f;
    core->SetGameParamFactory(&f);
    core->SetCompatibility(1011);
    core->StartPlatformCheck();
    return raw;
  }
  void Use() const { steamsim::SetUserId(nUser); }
  void Frame() const {
    Use();
    SteamAPI_RunCallbacks();
    core->PreUpdate();
    core->Update();
  }
  CKelvSteamNetwork0& operator*() const { return *core; }
  CKelvSteamNetwork0* operator->() const { return core.get(); }
  void Drop() {
    if (!core) return;
    Use();
    core.reset();
  }
};

inline void ResetWorld() {
  steamsim::ResetP2P();
  steamsim::ResetCallbacks();
  steamsim::ResetMatchmaking();
  KelvNetResetContexts();
  g_nNowMs = 5000;
  KelvSetTickSource(Now);
}

inline void Advance(uint32_t nMs) { g_nNowMs += nMs; }

// Creates the machine's lobby (maximum members, private slots) and steps it until it is made.
inline int CreateRoom(Machine& m, int nMax, int nPrivate = 0) {
  m.Use();
  m->CreateUdpEndpoint(true);
  CKelvCreateRequest r;
  r.nMaxMembers = nMax;
  r.nPrivateSlots = nPrivate;
  auto* s = static_cast<CKelvSteamNetwork0*>(m.core.get());
  s->StartCreateLobby(r);
  for (int i = 0; i < 20 && s->GetCreateLobbyResult() == 0; ++i) {
    m.Frame();
    s->StepCreateLobby();
    Advance(33);
  }
  return s->GetCreateLobbyResult();
}

// Steps a search on the machine until it ends (or the frame limit).
inline int RunSearch(Machine& m, const CKelvSearchCriteria& c, Machine* pHosts = nullptr, int nHosts = 0,
                     int nFrames = 400) {
  m.Use();
  m->StartRoomSearch(c);
  for (int i = 0; i < nFrames && m->GetRoomSearchResult() == 0; ++i) {
    m.Frame();
    m.Use();
    m->StepRoomSearch();
    for (int h = 0; h < nHosts; ++h) pHosts[h].Frame();
    Advance(33);
  }
  return m->GetRoomSearchResult();
}

}  // namespace kelvsession
