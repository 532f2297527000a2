// The voice chat's update of a member of a 16-member room that receives one 1005-byte packet from
// each of the other 15 a frame and decodes them all (15075 bytes, under the 15600-byte limit),
// against its peer: a plain memcpy of the same PCM (15 x 1980 bytes) into the PCM buffers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../../tests/net/VoiceChatFixture.h"

namespace {

using namespace voicetest;

EngineAudio* g_pAudio = nullptr;
IKelvVoiceAudio* TheAudio() { return g_pAudio; }

void BM_VoiceUpdate15Members(benchmark::State& state) {
  EngineAudio audio;
  g_pAudio = &audio;
  KelvSetVoiceAudioSource(TheAudio);
  {
    Room r(16);
    if (!r.StartAll()) {
      state.SkipWithError("no start");
      return;
    }
    r.Update(0);
    std::vector<std::vector<uint8_t>> packets;
    for (int s = 1; s < 16; ++s) packets.push_back(Packet(s, 90));
    uint64_t nBytes = 0;
    for (auto _ : state) {
      for (int s = 1; s < 16; ++s) r.members[0]->link->Deliver(packets[size_t(s - 1)].data(), kVoicePacketSize, NodeOf(s));
      r.Update(0);
      nBytes += r.Chat(0).GetLastDecoded();
      // The engine hands every buffer back.
      for (uintptr_t i = 0; i < uintptr_t(kVoiceMembers * kVoiceBuffersPerMember); ++i) r.Chat(0).FreeBuffer(i);
      g_nNowMs += 16;
    }
    state.counters["decoded_per_update"] = double(nBytes) / double(state.iterations());
  }
  KelvSetVoiceAudioSource(nullptr);
  g_pAudio = nullptr;
}
BENCHMARK(BM_VoiceUpdate15Members);

void BM_VoicePcmMemcpy15(benchmark::State& state) {
  std::vector<uint8_t> pcm(1980 * 15, 3), pool(size_t(kVoicePcmBytes) * 48);
  for (auto _ : state) {
    for (int s = 0; s < 15; ++s) std::memcpy(pool.data() + size_t(s) * 3 * kVoicePcmBytes, pcm.data() + s * 1980, 1980);
    benchmark::DoNotOptimize(pool.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VoicePcmMemcpy15);

}  // namespace
