// One host frame (module, receive sorting, node orders) with 15 joined clients, each sending one
// session message and one voice message a frame; the target is 0.5 ms a host frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "net/KelvNetContext.h"
#include "net/KelvNetMode.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

// Time for the network code, moved by hand so that runs don't depend on the real clock. It is not
// set back between runs, so a later run carries on from the last value.
uint32_t g_nNow = 1000;
uint32_t Now() { return g_nNow; }
constexpr uint64_t kHost = 0x0110000100000900ull;

void BM_HostFrame15Clients(benchmark::State& state) {
  steamsim::ResetP2P();
  KelvNetResetContexts();
  KelvSetTickSource(Now);
  steamsim::SetUserId(kHost);
  auto host = std::make_unique<CKelvSteamNetModeNetworkServer>();
  host->Initialize(kHost);
  std::vector<std::unique_ptr<CKelvSteamNetModeNetworkClient>> clients;
  for (int i = 0; i < 15; ++i) {
    // The user id is switched before each client is made and again before its frames, because all
    // 16 users share one thread. Clients get kHost + 1 to kHost + 15.
    steamsim::SetUserId(kHost + 1 + uint64_t(i));
    clients.push_back(std::make_unique<CKelvSteamNetModeNetworkClient>());
    clients.back()->Initialize(kHost, uint32_t(i), 0);
  }
  auto hostFrame = [&] {
    steamsim::SetUserId(kHost);
    host->RunModule();
    host->PreProc();
    host->PostProc();
    // The lists are emptied each frame so that handled messages don't pile up into the next one.
    host->ClearSessionList();
    host->ClearVoiceList();
  };
  const uint8_t ab[200] = {1};
  auto clientFrames = [&](bool bSend) {
    for (int i = 0; i < 15; ++i) {
      steamsim::SetUserId(kHost + 1 + uint64_t(i));
      auto& c = *clients[size_t(i)];
      c.RunModule();
      c.PreProc();
      c.PostProc();
      c.ClearSessionList();
      c.ClearVoiceList();
      c.ClearHeldPackets();
      if (bSend) {
        c.SendSessionData(ab, sizeof(ab));
        c.PacketSend(ab, 100, 0, 8, 0);
      }
    }
  };
  // Joining takes several exchanges, so both sides run without data until 15 players are in, for
  // at most 400 frames or 6400 ticks.
  for (int k = 0; k < 400 && host->Players().GetCount() < 15; ++k) {
    g_nNow += 16;
    hostFrame();
    clientFrames(false);
  }
  if (host->Players().GetCount() < 15) state.SkipWithError("clients did not join");
  for (auto _ : state) {
    // The clients' work stays off the clock; their messages are already sent when the timed host
    // frame starts.
    state.PauseTiming();
    g_nNow += 16;
    clientFrames(true);
    state.ResumeTiming();
    hostFrame();
  }
  state.counters["target_ms"] = 0.5;
  // Clients and host are destroyed while the tick source and the simulated network are still in
  // place.
  clients.clear();
  steamsim::SetUserId(kHost);
  host.reset();
  KelvSetTickSource(nullptr);
  steamsim::ResetP2P();
}
BENCHMARK(BM_HostFrame15Clients)->Unit(benchmark::kMicrosecond);

}  // namespace
