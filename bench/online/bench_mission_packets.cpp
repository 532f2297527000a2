// The host's flush and the receive loop of the mission packet channel, each beside its peer:
// the flush through the session transport against compacting every record once into a
// preallocated arena and handing the same bytes to each node; the apply loop's packet objects
// (one allocation a record) against a dispatch on the stack. The flush compacts into a stack
// buffer (no heap block a frame); the third flush row is the form that allocates a block per
// node and record.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/packets/PacketCatalogue.h"
#include "BenchSession.h"

namespace {

using namespace ORV::OnlineGame;

constexpr int kNodes = 15;
constexpr int kRecords = 128;

class CCountingLink final : public IOrv7MissionLink {
public:
  int32_t Pop(uint8_t*, int32_t, uint16_t*, uint8_t*, uint8_t*) override { return -1; }
  void Discard() override {}
  bool SendToHost(const void* p, uint32_t n, bool, uint8_t, uint8_t) override { return Take(p, n); }
  bool SendToNode(const void* p, uint32_t n, uint16_t, bool, uint8_t, uint8_t) override { return Take(p, n); }
  bool SendByPlayerNo(const void* p, uint32_t n, uint32_t, bool, uint8_t, uint8_t) override { return Take(p, n); }
  int32_t GetNodeCount() const override { return kNodes; }
  uint16_t GetNodeId(int32_t i) const override { return static_cast<uint16_t>(20001 + i); }
  uint8_t GetNodePlayer(uint16_t n) const override { return static_cast<uint8_t>(n - 20000); }
  uint16_t GetOwnNodeId() const override { return 1000; }
  bool Take(const void* p, uint32_t n) {
    nBytes += n + static_cast<const uint8_t*>(p)[n - 1];
    return true;
  }
  uint64_t nBytes = 0;
};

// A channel of the host (or a client) over the counting link (or none).
struct SBenchChannel {
  CCountingLink link;
  benchonline::CPlayingSession session;
  COrv7MissionNetwork channel;
  SBenchChannel(bool bHost, bool bLink) {
    channel.Initialize(bHost, true, bLink ? &link : nullptr, &session);
    channel.Reset();
  }
};

const uint8_t kTypes[] = {10, 17, 22, 3, 14, 2, 23, 29};

void FillQueue(COrv7MissionNetwork& channel) {
  uint8_t ab[412] = {1, 2, 3};
  for (int i = 0; i < kRecords; ++i) {
    const uint8_t t = kTypes[i % 8];
    channel.Send(ab, GetPacketPayloadSize(t), t, 0xE0);
  }
}

void BM_HostFlush(benchmark::State& state) {
  SBenchChannel b(true, true);
  CCountingLink& link = b.link;
  COrv7MissionNetwork& channel = b.channel;
  for (auto _ : state) {
    FillQueue(channel);
    channel.Flush();
  }
  benchmark::DoNotOptimize(link.nBytes);
}
BENCHMARK(BM_HostFlush);

// The peers' flush: every queued record through send(record) each frame, then the queue emptied.
template <class F>
void RunPeerFlush(benchmark::State& state, F send) {
  SBenchChannel b(true, false);
  for (auto _ : state) {
    FillQueue(b.channel);
    CPacketQueue& q = b.channel.SendQueue();
    for (int32_t i = 0; i < q.GetCount(); ++i) send(b.link, q.At(i));
    q.Clear();
  }
  benchmark::DoNotOptimize(b.link.nBytes);
}

void BM_HostFlush_Peer_Arena(benchmark::State& state) {
  std::vector<uint8_t> arena(kRecords * sizeof(SPacketData));
  size_t nUsed = 0;
  RunPeerFlush(state, [&](CCountingLink& link, const SPacketData& r) {
    uint32_t n = 0;
    if (nUsed + sizeof(SPacketData) > arena.size()) nUsed = 0;
    uint8_t* p = arena.data() + nUsed;
    if (!CompactMissionPacketInto(p, arena.size() - nUsed, r, &n)) return;
    nUsed += n;
    for (int k = 0; k < kNodes; ++k) link.SendToNode(p, n, static_cast<uint16_t>(20001 + k), true, 2, r.uType);
  });
}
BENCHMARK(BM_HostFlush_Peer_Arena);

void BM_HostFlush_BlockPerSend(benchmark::State& state) {
  size_t nBlocks = 0;
  RunPeerFlush(state, [&](CCountingLink& link, const SPacketData& r) {
    for (int k = 0; k < kNodes; ++k) {
      std::unique_ptr<uint8_t[]> block;
      uint32_t n = 0;
      if (!CompactMissionPacket(&block, r, &n)) continue;
      ++nBlocks;
      link.SendToNode(block.get(), n, static_cast<uint16_t>(20001 + k), true, 2, r.uType);
    }
  });
  state.counters["blocks/frame"] = static_cast<double>(nBlocks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HostFlush_BlockPerSend);

uint64_t g_nApplied = 0;
bool CountApply(const uint8_t* p, uint32_t n, float, int32_t) {
  g_nApplied += n + p[0];
  return true;
}

void FillReceived(COrv7MissionNetwork& channel) {
  for (int i = 0; i < 256; ++i) {
    SPacketData r;
    r.uSender = 1;
    r.uType = kTypes[i % 8];
    r.auPayload[0] = static_cast<uint8_t>(i);
    channel.ReceiveQueue().Push(r);
  }
}

// 256 received records a frame, applied by apply(channel).
template <class F>
void RunReceive(benchmark::State& state, F apply) {
  for (uint8_t t : kTypes) COrv7MissionOnline::SetPacketApply(t, CountApply);
  SBenchChannel b(false, false);
  for (auto _ : state) {
    state.PauseTiming();
    FillReceived(b.channel);
    state.ResumeTiming();
    benchmark::DoNotOptimize(apply(b.channel));
  }
  for (uint8_t t : kTypes) COrv7MissionOnline::SetPacketApply(t, nullptr);
}

void BM_ReceiveLoop(benchmark::State& state) {
  RunReceive(state, [](COrv7MissionNetwork& channel) { return channel.ApplyReceived(); });
}
BENCHMARK(BM_ReceiveLoop);

void BM_ReceiveLoop_Peer_StackDispatch(benchmark::State& state) {
  RunReceive(state, [](COrv7MissionNetwork& channel) {
    CPacketQueue& q = channel.ReceiveQueue();
    int32_t nTaken = 0;
    channel.PushSendBlock(COrv7MissionNetwork::kReasonApply);
    while (!q.IsEmpty()) {
      const SPacketData& r = q.At(0);
      if (r.uSender != 0)
        nTaken += COrv7MissionOnline::ApplyPacket(r.uType, r.auPayload, GetPacketPayloadSize(r.uType), r.fTime, r.uSender);
      q.PopFront();
    }
    channel.PopSendBlock();
    return nTaken;
  });
}
BENCHMARK(BM_ReceiveLoop_Peer_StackDispatch);

}  // namespace

BENCHMARK_MAIN();
