// The sound manager's per-frame update with every one-shot voice (128) and the 11 stream voices
// playing, and the search for the voice to steal when all 128 are busy: the manager's priority
// list (largest value at the tail, walk from the head) against a std::priority_queue keyed on
// (priority, age), which must pop and push for every steal.
#include <benchmark/benchmark.h>

#include <queue>
#include <vector>

#include "audiokit/audiokit.h"
#include "audiokit/cuesheet.h"
#include "com/com.h"
#include "sound/PlatformSound.h"

namespace {
struct Manager {
  Manager() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SoundStartup();
    p = GetSoundManager();
    sheet = audiokit::WriteCueSheet({{1, "endless", -1, 0, 0, 0}});
    p->LoadBank(sheet.data(), static_cast<uint32_t>(sheet.size()), 0);
    for (int i = 0; i < COrv7Sound::kOneShotVoices; ++i) p->PlayOneShot(0, 1, 100 + (i * 37) % 900);
    // The stream records play the same cue (their banks are not needed to play).
    uint32_t uSerial = 1;
    auto Play = [&](COrv7SoundPlayer* r) {
      audiokit::SetCue(r->m_pPlayer, p->GetBank(0), 1);
      r->m_nCue = 1;
      r->m_auId[0] = uSerial++;
      r->m_bStream = 1;
      r->m_nState = kVoiceBound;
      r->Start(0);
    };
    for (uint32_t i = 0; i < 5; ++i) Play(p->GetStreamVoice(i));
    for (uint32_t i = 0; i < 6; ++i) Play(p->GetMonoStreamVoice(i));
  }
  ~Manager() {
    COrv7Sound::Shutdown();
    CoUninitialize();
  }
  COrv7Sound* p = nullptr;
  std::vector<uint8_t> sheet;
};

void BM_Update128And11(benchmark::State& state) {
  Manager m;
  for (auto _ : state) m.p->Update();
  state.counters["voices"] = m.p->GetActiveVoiceCount() + 11;
}
BENCHMARK(BM_Update128And11);

void BM_StealSearchPriorityList(benchmark::State& state) {
  Manager m;
  for (auto _ : state) benchmark::DoNotOptimize(m.p->FindStealVictim());
}
BENCHMARK(BM_StealSearchPriorityList);

// The heap answers the same question: the top is the largest priority, oldest first; each steal
// pops it and pushes the newcomer.
void BM_StealSearchPriorityQueue(benchmark::State& state) {
  struct Entry {
    uint16_t nPriority;
    uint64_t nAge;
    bool operator<(const Entry& o) const { return nPriority != o.nPriority ? nPriority < o.nPriority : nAge > o.nAge; }
  };
  std::priority_queue<Entry> heap;
  uint64_t nAge = 0;
  for (int i = 0; i < COrv7Sound::kOneShotVoices; ++i) heap.push({static_cast<uint16_t>(100 + (i * 37) % 900), nAge++});
  for (auto _ : state) {
    Entry e = heap.top();
    benchmark::DoNotOptimize(e);
    heap.pop();
    heap.push({e.nPriority, nAge++});
  }
}
BENCHMARK(BM_StealSearchPriorityQueue);

// A full steal through the manager: search, release, re-initialise and re-insert.
void BM_AcquireWithSteal(benchmark::State& state) {
  Manager m;
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(m.p->PlayOneShot(0, 1, 100 + (i++ * 37) % 900));
}
BENCHMARK(BM_AcquireWithSteal);
}  // namespace

BENCHMARK_MAIN();
