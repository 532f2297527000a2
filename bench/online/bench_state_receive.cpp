// 256 aircraft state records (type 10) a frame, beside their peer: the whole receive path of the
// host (two joined clients' datagrams read from the platform, parsed, kept on the module's list,
// held by the mode, taken by the host's transport with its sender checks, expanded into the
// receive queue's slot, relayed into the send queue, and applied from the queue as the mission
// network does: the packet object over the slot, the game's applier, the handle's object, the
// packet table and the forecast reading the state into the mirror's incoming state) against the
// bare decode of the same record bytes into the same mirrors (the record expanded, its state read
// into the mirror's forecast). Before the rows the program prints the ratio of the two (peer time
// over path time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/OnlineObjectSync.h"
#include "game/object/core/ObjManager.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetSim.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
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

// The host's mirrors of the clients' aircraft: 128 of member 1 and 128 of member 2, in object slots
// 0 to 255, their forecasts empty again before each frame (outside the clock).
struct SMirrors {
  ORV::COrv7ObjManager objects;
  std::vector<std::unique_ptr<ORV::COrv7ObjOtherPlayerPlane>> planes;
  SMirrors() {
    CreateMissionManager();
    g_pMissionManager->m_fMissionTime = 10.0f;
    COrv7PlayMode::Set(false, true, true);
    COrv7PlayMode::SetHost(true);
    COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 0;
    ORV::SetCurrentObjManager(&objects);
    for (int i = 0; i < kRecords; ++i) {
      planes.push_back(std::make_unique<ORV::COrv7ObjOtherPlayerPlane>());
      ORV::COrv7ObjOtherPlayerPlane& p = *planes.back();
      objects.RegisterObj(&p, static_cast<uint32_t>(i));
      p.m_online.m_nMemberIndex = 1 + i / kPerClient;
      p.Reset();
      p.m_uState |= ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated;
    }
    ORV::InstallOnlineObjectSync();
  }
  uint32_t Handle(int i) const {
    ORV::COrv7ObjHandle h;
    h.Set(planes[static_cast<size_t>(i)].get());
    uint32_t u;
    std::memcpy(&u, &h, sizeof(u));
    return u;
  }
  void Rewind() {
    for (const auto& p : planes) p->m_forecast.Setup(p.get());
  }
  // The mirrors that took a state this frame.
  int Taken() const {
    int n = 0;
    for (const auto& p : planes) n += p->m_forecast.Incoming().nType == 10 ? 1 : 0;
    return n;
  }
};

SMirrors& Mirrors() {
  static SMirrors s_mirrors;
  return s_mirrors;
}

// The record bytes the clients send: each record's state compacted as the mission channel does.
struct SWire {
  std::vector<std::vector<uint8_t>> records;
  SWire() {
    for (int i = 0; i < kRecords; ++i) {
      SForecastAircraft a;
      const float f = static_cast<float>(i);
      a.uHandle = Mirrors().Handle(i);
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

// The record's bytes into its mirror's state: the record expanded, its state read into the
// mirror's forecast.
[[gnu::noinline]] int DecodeAll() {
  const std::vector<std::vector<uint8_t>>& w = Wire().records;
  SMirrors& m = Mirrors();
  int k = 0;
  for (int i = 0; i < kRecords; ++i) {
    const std::vector<uint8_t>& b = w[static_cast<size_t>(i)];
    SPacketData r;
    if (!DecodeReceived(&r, b.data(), static_cast<int32_t>(b.size()), 10)) continue;
    k += m.planes[static_cast<size_t>(i)]->m_forecast.AcceptPayload(10, r.auPayload, GetPacketPayloadSize(10), r.fTime,
                                                                    r.uSender)
             ? 1
             : 0;
  }
  return k;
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
  // One host frame's receive and every queued record applied as the mission network applies it;
  // the count applied. Kept out of line, so that a profile can count the frame's receive apart from
  // the clients' sends.
  [[gnu::noinline]] int Receive() {
    s.host->RunModule();
    s.host->PreProc();
    rq.Clear();
    sq.Clear();
    server.PollReceived(rq, sq, session);
    int k = 0;
    while (!rq.IsEmpty()) {
      const SPacketData& r = rq.At(0);
      alignas(std::max_align_t) uint8_t abObject[kPacketObjectStorage];
      if (IOrv7PacketData* p = ConstructOnlinePacketData(r, abObject, sizeof(abObject))) {
        k += p->Apply(r.fTime, r.uSender) ? 1 : 0;
        p->~IOrv7PacketData();
      }
      rq.PopFront();
    }
    return k;
  }
};

void BM_StateReceivePath(benchmark::State& state) {
  SJoined j;
  int nShort = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mirrors().Rewind();
    j.Send();
    state.ResumeTiming();
    if (j.Receive() != kRecords) ++nShort;
  }
  if (nShort != 0) state.SkipWithError("a frame lost records");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StateReceivePath);

void BM_StateReceivePath_Peer_BareDecode(benchmark::State& state) {
  int nShort = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mirrors().Rewind();
    state.ResumeTiming();
    if (DecodeAll() != kRecords) ++nShort;
  }
  if (nShort != 0) state.SkipWithError("a frame lost records");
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
  SMirrors& m = Mirrors();
  using Clock = std::chrono::steady_clock;
  int nShort = 0;
  const double fPath = MedianNs(
      [&] {
        m.Rewind();
        j.Send();
        const auto t0 = Clock::now();
        nShort += j.Receive() != kRecords || m.Taken() != kRecords ? 1 : 0;
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      },
      301);
  const double fBare = MedianNs(
      [&] {
        m.Rewind();
        const auto t0 = Clock::now();
        nShort += DecodeAll() != kRecords ? 1 : 0;
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      },
      301);
  if (nShort != 0) {
    std::fprintf(stderr, "state receive: %d frames did not reach every mirror\n", nShort);
    std::exit(1);
  }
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
