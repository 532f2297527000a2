/*
 * Times the packet code in four steps of growing scope: the checksum alone beside zlib's, building
 * and parsing one packet, and 100 packets sent through a spool and received by another user,
 * beside a memcpy of the same bytes. Payload supplies the same repeatable content to all of them.
 * The spool run plays both users on one thread by switching the simulated user id, so each pass
 * sends everything before it receives anything.
 */
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "net/KelvNetNode.h"
#include "net/KelvNetPacket.h"
#include "net/KelvNetTCPSpool.h"
#include "net/KelvSteamNetSocket.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

std::vector<uint8_t> Payload(size_t n) {
  std::vector<uint8_t> v(n);
  // The product is cut to 8 bits: 7, 38, 69 and so on, with i = 9 giving 286 - 256 = 30. As 31 is
  // odd, the pattern repeats only after 256 bytes.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + 7);
  return v;
}

void BM_PacketCrc(benchmark::State& state) {
  const auto v = Payload(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(KelvCrc32Msb(v.data(), v.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PacketCrc)->Arg(51)->Arg(300)->Arg(1972);

void BM_ZlibCrc32(benchmark::State& state) {
  const auto v = Payload(size_t(state.range(0)));
  // Only the speed is compared; the two checksums are never checked against each other.
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, v.data(), uInt(v.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ZlibCrc32)->Arg(51)->Arg(300)->Arg(1972);

void BM_PacketBuildParse(benchmark::State& state) {
  const auto v = Payload(size_t(state.range(0)));
  // Both packets live outside the loop and are reused, so their construction isn't timed.
  CKelvSteamNetPacket out, in;
  for (auto _ : state) {
    out.Build(0, 3, 1, 1, 2, 3, 0, v.data(), uint32_t(v.size()), 1);
    benchmark::DoNotOptimize(in.Parse(out.GetBytes(), out.GetByteCount()));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PacketBuildParse)->Arg(300)->Arg(1970);

// 100 packets of 300 bytes from one user's spool to another's over the stand-in's messages.
void BM_SpoolThroughSteam(benchmark::State& state) {
  constexpr uint64_t kA = 0x0110000100000A01ull, kB = 0x0110000100000B02ull;
  steamsim::ResetP2P();
  CKelvNetTCPSpool::SetSendItemLimit(20);
  const uint16_t nChannel = kSteamStreamChannelBase + 1;
  CKelvSteamNetSocket sa(0), sb(0);
  // Each record names the other side: ra, for the socket of user A, carries kB, and rb carries kA.
  // Both share one channel.
  const auto ra = CKelvNetAddress::MakeRecord(0, nChannel, kB), rb = CKelvNetAddress::MakeRecord(0, nChannel, kA);
  sa.Bind(&ra, sizeof(ra));
  sb.Bind(&rb, sizeof(rb));
  // All 100 packets of a pass are waiting before the first Recv, so the receiver needs room for
  // the whole batch.
  sb.SetRecvBufferSize(2000000);
  CKelvNetNode na(&sa), nb(&sb);
  CKelvNetTCPSpool send, recv;
  CKelvSteamNetPacket p;
  const auto v = Payload(300);
  p.Build(0, 3, 1, 0, 0, 3, 0, v.data(), 300, 1);
  uint8_t ab[2000];
  for (auto _ : state) {
    steamsim::SetUserId(kA);
    for (int i = 0; i < 100; ++i) send.Push(&na, p.GetBytes(), p.GetByteCount());
    while (send.GetCount() > 0) send.PostProc(&na);
    steamsim::SetUserId(kB);
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(recv.Recv(&nb, ab, sizeof(ab)));
  }
  // Counts whole packets as built, not just the 300 payload bytes, which matches the memcpy row.
  state.SetBytesProcessed(int64_t(state.iterations()) * 100 * p.GetByteCount());
  steamsim::ResetP2P();
}
BENCHMARK(BM_SpoolThroughSteam);

void BM_MemcpyPeer(benchmark::State& state) {
  CKelvSteamNetPacket p;
  const auto v = Payload(300);
  p.Build(0, 3, 1, 0, 0, 3, 0, v.data(), 300, 1);
  std::vector<uint8_t> dst(size_t(p.GetByteCount()) * 100);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) std::memcpy(dst.data() + size_t(i) * size_t(p.GetByteCount()), p.GetBytes(), size_t(p.GetByteCount()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 100 * p.GetByteCount());
}
BENCHMARK(BM_MemcpyPeer);

}  // namespace

BENCHMARK_MAIN();
