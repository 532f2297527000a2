#include "steam/steam_api.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "steam/sim.h"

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
}  // namespace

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

void SteamAPI_RunCallbacks() { ++g_nPumps; }

namespace steamsim {
void Reset() {
  g_nInitFails = 0;
  g_nInitCalls = 0;
  g_bInit = false;
  g_nPumps = 0;
}
void SetInitFails(bool bFails) { g_nInitFails = bFails ? 1 : 0; }
int InitCalls() { return g_nInitCalls.load(); }
bool IsInitialised() { return g_bInit.load(); }
int RunCallbacksCalls() { return g_nPumps.load(); }
}  // namespace steamsim
