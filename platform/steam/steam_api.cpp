#include "steam/steam_api.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "steam/content.h"
#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "win32/detail.h"

namespace {
std::atomic<int> g_nInitFails{-1};  // -1: read the environment
std::atomic<int> g_nInitCalls{0};
std::atomic<bool> g_bInit{false};
std::atomic<int> g_nPumps{0};

bool InitFails() {
  int n = g_nInitFails.load();
  if (n < 0) {
    const char* p = std::getenv("ORV_STEAM_INIT_FAIL");
    n = (p && std::strcmp(p, "1") == 0) ? 1 : 0;
    g_nInitFails.store(n);
  }
  return n != 0;
}

struct Pending {
  uint64_t uUser;
  SteamAPICall_t hCall;  // 0 for a notification
  int iCallback;
  int nPumpsLeft;
  std::vector<uint8_t> data;
};

struct Registration {
  CCallbackBase* pHolder;
  uint64_t uUser;
  SteamAPICall_t hCall;  // 0 for a notification holder
};

std::recursive_mutex g_cbLock;
std::vector<Pending> g_pending;
std::vector<Registration> g_registered;
SteamAPICall_t g_nNextCall = 1;
int g_nResultDelay = 1;
bool g_bResultsHeld = false;

uint64_t Current() { return SteamUser()->GetSteamID(); }
constexpr size_t kMinPayload = 1024;

// ORV_STEAM_INVITE "F:LOBBY[@TEXT]": a join request for the lobby, F pumps after the first pump
// (with @TEXT: the first pump after a line of debugger output holding TEXT).
struct Invite {
  bool bRead = false;
  bool bArmed = false;
  uint32_t nPumps = 0;
  uint64_t uLobby = 0;
  std::atomic<bool> bLineSeen{true};
};
Invite g_invite;

void StepInvite() {
  if (!g_invite.bRead) {
    g_invite.bRead = true;
    const char* p = std::getenv("ORV_STEAM_INVITE");
    unsigned nPumps = 0;
    long long nLobby = 0;
    if (p != nullptr && std::sscanf(p, "%u:%lli", &nPumps, &nLobby) == 2 && nPumps < 100000000u) {
      g_invite.bArmed = true;
      g_invite.nPumps = nPumps;
      g_invite.uLobby = static_cast<uint64_t>(nLobby);
      if (const char* pAt = std::strchr(p, '@'); pAt && pAt[1]) {
        g_invite.bLineSeen = false;
        win32detail::WatchLine(pAt + 1, &g_invite.bLineSeen);
      }
    }
  }
  if (!g_invite.bArmed || !g_invite.bLineSeen.load()) return;
  if (g_invite.nPumps > 0) {
    --g_invite.nPumps;
    return;
  }
  g_invite.bArmed = false;
  const GameLobbyJoinRequested_t r{g_invite.uLobby, 0};
  steamsim::PostCallback(Current(), GameLobbyJoinRequested_t::k_iCallback, &r, sizeof(r));
  std::fprintf(stderr, "[steam] join request for lobby 0x%016llx posted\n",
               static_cast<unsigned long long>(g_invite.uLobby));
}

// ORV_STEAM_ACCEPT_INVITE=1: the user accepts the first invitation another member sends (as on
// the overlay's notice); later ones, and every one without the setting, are only shown.
std::atomic<bool> g_bInvitationTaken{false};
}  // namespace

void steamsim::ReceiveInvitation(uint64_t uTo, uint64_t uLobby, uint64_t uFrom) {
  const char* p = std::getenv("ORV_STEAM_ACCEPT_INVITE");
  const bool bAccept = p != nullptr && std::strcmp(p, "1") == 0 && !g_bInvitationTaken.exchange(true);
  std::fprintf(stderr, "[steam] invitation to lobby 0x%016llx from 0x%016llx %s\n",
               static_cast<unsigned long long>(uLobby), static_cast<unsigned long long>(uFrom),
               bAccept ? "accepted" : "shown");
  if (!bAccept) return;
  const GameLobbyJoinRequested_t r{uLobby, uFrom};
  steamsim::PostCallback(uTo, GameLobbyJoinRequested_t::k_iCallback, &r, sizeof(r));
}

bool SteamAPI_Init() {
  ++g_nInitCalls;
  if (InitFails()) {
    std::fprintf(stderr, "[steam] initialisation failed\n");
    return false;
  }
  g_bInit = true;
  std::fprintf(stderr, "[steam] initialised\n");
  return true;
}

void SteamAPI_Shutdown() { g_bInit = false; }

void SteamAPI_RunCallbacks() {
  ++g_nPumps;
  StepInvite();
  const uint64_t uUser = Current();
  std::vector<Pending> due;
  {
    std::lock_guard<std::recursive_mutex> lock(g_cbLock);
    for (auto it = g_pending.begin(); it != g_pending.end();) {
      if (it->uUser != uUser || (it->hCall != 0 && g_bResultsHeld)) {
        ++it;
        continue;
      }
      if (it->nPumpsLeft > 0) {
        --it->nPumpsLeft;
        ++it;
        continue;
      }
      due.push_back(std::move(*it));
      it = g_pending.erase(it);
    }
  }
  // Each entry looks its holders up again, so a holder removed by an earlier delivery is skipped.
  for (Pending& p : due) {
    // A payload shorter than its notice's record is delivered zero-filled behind its bytes.
    if (p.data.size() < kMinPayload) p.data.resize(kMinPayload, 0);
    std::vector<CCallbackBase*> targets;
    {
      std::lock_guard<std::recursive_mutex> lock(g_cbLock);
      for (const Registration& r : g_registered)
        if (r.uUser == p.uUser && r.hCall == p.hCall && r.pHolder->m_iCallback == p.iCallback)
          targets.push_back(r.pHolder);
      if (p.hCall != 0) {
        g_registered.erase(std::remove_if(g_registered.begin(), g_registered.end(),
                                          [&](const Registration& r) { return r.hCall == p.hCall; }),
                           g_registered.end());
      }
    }
    for (CCallbackBase* pHolder : targets) {
      if (p.hCall != 0) {
        pHolder->Run(p.data.data(), false, p.hCall);
      } else {
        bool bStill;
        {
          std::lock_guard<std::recursive_mutex> lock(g_cbLock);
          bStill = std::any_of(g_registered.begin(), g_registered.end(),
                               [&](const Registration& r) { return r.pHolder == pHolder; });
        }
        if (bStill) pHolder->Run(p.data.data());
      }
    }
  }
}

void SteamAPI_RegisterCallback(CCallbackBase* pCallback, int iCallback) {
  if (pCallback == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  pCallback->m_iCallback = iCallback;
  g_registered.push_back({pCallback, Current(), 0});
}

void SteamAPI_UnregisterCallback(CCallbackBase* pCallback) {
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  g_registered.erase(std::remove_if(g_registered.begin(), g_registered.end(),
                                    [&](const Registration& r) { return r.pHolder == pCallback && r.hCall == 0; }),
                     g_registered.end());
}

void SteamAPI_RegisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hCall) {
  if (pCallback == nullptr || hCall == k_uAPICallInvalid) return;
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  g_registered.push_back({pCallback, Current(), hCall});
}

void SteamAPI_UnregisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hCall) {
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  g_registered.erase(std::remove_if(g_registered.begin(), g_registered.end(),
                                    [&](const Registration& r) { return r.pHolder == pCallback && r.hCall == hCall; }),
                     g_registered.end());
}

namespace steamsim {
void Reset() {
  g_nInitFails = 0;
  g_nInitCalls = 0;
  g_bInit = false;
  g_nPumps = 0;
  g_bInvitationTaken = false;
}
void SetInitFails(bool bFails) { g_nInitFails = bFails ? 1 : 0; }
int InitCalls() { return g_nInitCalls.load(); }
bool IsInitialised() { return g_bInit.load(); }
int RunCallbacksCalls() { return g_nPumps.load(); }

void PostCallback(uint64_t uUser, int iCallback, const void* pData, uint32_t nSize) {
  const auto* p = static_cast<const uint8_t*>(pData);
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  g_pending.push_back({uUser, 0, iCallback, 0, std::vector<uint8_t>(p, p + nSize)});
}

SteamAPICall_t NewCall() {
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  return g_nNextCall++;
}

void PostCallResult(uint64_t uUser, SteamAPICall_t hCall, int iCallback, const void* pData, uint32_t nSize) {
  const auto* p = static_cast<const uint8_t*>(pData);
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  g_pending.push_back({uUser, hCall, iCallback, std::max(0, g_nResultDelay - 1), std::vector<uint8_t>(p, p + nSize)});
}

void SetCallResultDelay(int nPumps) {
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  g_nResultDelay = std::max(1, nPumps);
}

void SetCallResultsHeld(bool bHeld) {
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  g_bResultsHeld = bHeld;
}

void ResetCallbacks() {
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  g_pending.clear();
  g_registered.clear();
  g_nResultDelay = 1;
  g_bResultsHeld = false;
}

int PendingCallbacks() {
  std::lock_guard<std::recursive_mutex> lock(g_cbLock);
  return int(g_pending.size());
}
}  // namespace steamsim
