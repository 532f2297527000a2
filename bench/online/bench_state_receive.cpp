// 256 aircraft state records (type 10) a frame, beside their peer: the whole receive path of the
// host (two joined clients' datagrams read from the platform, parsed, kept on the module's list,
// held by the mode, taken by the host's transport with its sender checks, expanded into the
// receive queue's slot, relayed into the send queue, and decoded from the queue into the
// aircraft state) against the bare decode of the same record bytes into the same states. Before
// the rows the program prints the ratio of the two (peer time over path time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "net/KelvNetContext.h"
#include "net/KelvNetSim.h"
#include "online/mission/NetGameInterface.h"
#include "online/packets/ForecastData.h"
#include "online/packets/PacketCatalogue.h"
#include "BenchSession.h"

namespace {

using namespace ORV::OnlineGame;

constexpr int kClients = 2;
constexpr int kPerClient = 128;
constexpr int kRecords = kClients * kPerClient;
constexpr uint8_t kKindToHost = 1;

// The record bytes the clients send: each record's state compacted as the mission channel does.
struct SWire {
  std::vector<std::vector<uint8_t>> records;
  SWire() {
    for (int i = 0; i < kRecords; ++i) {
      SForecastAircraft a;
      const float f = static_cast<float>(i);
      a.uHandle = static_cast<uint32_t>(i);
      a.afPosition[0] = -40000.0f + 123.5f * f;
      a.afPosition[1] = 300.0f + 9.25f * f;
      a.afPosition[2] = 35000.0f - 111.1f * f;
      const float c = std::cos(0.1f * f), s = std::sin(0.1f * f);
      const float r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
      std::memcpy(a.aafRotation, r, sizeof(r));
      a.afVelocity[0] = 150.0f * s, a.afVelocity[1] = 3.0f, a.afVelocity[2] = 250.0f * c;
      SObjForecastSerialize st;
      st.Set(a);
      SPacketData rec;
      rec.uSender = static_cast<uint8_t>(1 + i / kPerClient);
      rec.uDestination = kDestBroadcast;
      rec.uType = 10;
      rec.fTime = 1.0f + 0.01f * f;
      std::memcpy(rec.auPayload, &st, sizeof(st));
      uint8_t ab[sizeof(SPacketData)];
      uint32_t n = 0;
      if (!CompactMissionPacketInto(ab, sizeof(ab), rec, &n)) std::abort();
      records.emplace_back(ab, ab + n);
    }
  }
};

const SWire& Wire() {
  static const SWire s_wire;
  return s_wire;
}

uint64_t g_nChecksum = 0;

// The record's bytes into the aircraft state, as the apply does.
bool DecodeRecord(const uint8_t* p, int32_t n, SForecastDecoded* pOut) {
  SPacketData r;
  if (!DecodeReceived(&r, p, n, 10)) return false;
  return DecodeForecast(10, r.auPayload, GetPacketPayloadSize(10), pOut);
}

struct SJoined {
  kelvsim::Session s{kClients};
  std::unique_ptr<IOrv7MissionLink> link;
  COrv7NetGameInterfaceServer server;
  benchonline::CPlayingSession session;
  std::vector<SPacketData> receiveStorage = std::vector<SPacketData>(kRecords);
  std::vector<SPacketData> sendStorage = std::vector<SPacketData>(kRecords);
  CPacketQueue rq, sq;
  SJoined() {
    if (!s.JoinAll()) std::abort();
    s.Frames(3);
    link.reset(NewServerModeLink(s.host.get()));
    server.SetLink(link.get());
    rq.Attach(receiveStorage.data(), kRecords);
    sq.Attach(sendStorage.data(), kRecords);
    // Without a room the players' nodes come from the host's table of the library.
    steamsim::SetUserId(kelvsim::kHost);
    for (int c = 0; c < kClients; ++c) KELV::KelvNetContext().aPlayerNode[1 + c].nNodeId = s.ClientId(c);
  }
  void Send() {
    const std::vector<std::vector<uint8_t>>& w = Wire().records;
    for (int c = 0; c < kClients; ++c) {
      const uint16_t nOwn = s.ClientId(c);
      for (int i = 0; i < kPerClient; ++i) {
        const std::vector<uint8_t>& b = w[static_cast<size_t>(c * kPerClient + i)];
        kelvsim::SendRaw(kelvsim::ClientUser(c), kelvsim::kHost, nOwn, false, KELV::E_NET_CMD_DATA, 1, nOwn, nOwn,
                         kKindToHost, 10, b.data(), static_cast<uint32_t>(b.size()));
      }
    }
    steamsim::SetUserId(kelvsim::kHost);
  }
  // One host frame's receive and every queued record decoded; the count decoded. Kept out of
  // line, so that a profile can count the frame's receive apart from the clients' sends.
  [[gnu::noinline]] int Receive(SForecastDecoded* pStates) {
    s.host->RunModule();
    s.host->PreProc();
    rq.Clear();
    sq.Clear();
    server.PollReceived(rq, sq, session);
    int k = 0;
    for (int32_t i = 0; i < rq.GetCount() && k < kRecords; ++i)
      if (DecodeForecast(10, rq.At(i).auPayload, GetPacketPayloadSize(10), &pStates[k])) ++k;
    return k;
  }
};

void BM_StateReceivePath(benchmark::State& state) {
  SJoined j;
  std::vector<SForecastDecoded> states(kRecords);
  int nShort = 0;
  for (auto _ : state) {
    state.PauseTiming();
    j.Send();
    state.ResumeTiming();
    if (j.Receive(states.data()) != kRecords) ++nShort;
    benchmark::DoNotOptimize(states.data());
  }
  if (nShort != 0) state.SkipWithError("a frame lost records");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StateReceivePath);

void BM_StateReceivePath_Peer_BareDecode(benchmark::State& state) {
  const std::vector<std::vector<uint8_t>>& w = Wire().records;
  std::vector<SForecastDecoded> states(kRecords);
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) {
      const std::vector<uint8_t>& b = w[static_cast<size_t>(i)];
      DecodeRecord(b.data(), static_cast<int32_t>(b.size()), &states[static_cast<size_t>(i)]);
    }
    benchmark::DoNotOptimize(states.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StateReceivePath_Peer_BareDecode);

// Median of the frames' times (sends outside the clock), in ns a frame.
template <class F>
double MedianNs(F f, int nFrames) {
  std::vector<double> t;
  for (int k = 0; k < nFrames; ++k) t.push_back(f());
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void PrintRatio() {
  SJoined j;
  std::vector<SForecastDecoded> states(kRecords);
  using Clock = std::chrono::steady_clock;
  const double fPath = MedianNs(
      [&] {
        j.Send();
        const auto t0 = Clock::now();
        j.Receive(states.data());
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      },
      301);
  const std::vector<std::vector<uint8_t>>& w = Wire().records;
  const double fBare = MedianNs(
      [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRecords; ++i)
          DecodeRecord(w[size_t(i)].data(), int32_t(w[size_t(i)].size()), &states[size_t(i)]);
        benchmark::DoNotOptimize(states.data());
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      },
      301);
  std::printf("state receive of %d records: path %.0f ns, bare decode %.0f ns, ratio %.3f of the bare decode\n",
              kRecords, fPath, fBare, fBare / fPath);
}

}  // namespace

int main(int argc, char** argv) {
  PrintRatio();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
