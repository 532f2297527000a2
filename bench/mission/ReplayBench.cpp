// The replay recorder's object pass over 2048 objects sampled in one frame against a memcpy of
// the same records, and a seek on a full 20 MiB ring against a memcpy of 20 MiB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/mission/ReplayManager.h"
#include "game/mission/replay/ReplayWorld.h"

namespace {

using namespace ORV::Replay;

// 2048 aircraft near the reference, each due for a sample in every frame.
class CrowdWorld : public IReplayWorld {
public:
  static constexpr int32_t kSlots = 2048;
  CrowdWorld() : views(kSlots) {
    for (int32_t i = 0; i < kSlots; ++i) {
      SReplayObjView& v = views[static_cast<size_t>(i)];
      v.handle.m_nId = static_cast<int16_t>(i);
      v.handle.m_uGeneration = 1;
      v.nCategory = 4;
      v.bRecorded = v.bActive = true;
      v.bDfmTarget = true;
      // Sixteen consecutive slots share a unit: slots 0 to 15 are unit 0 and slot 2047 is unit
      // 127, which agrees with GetUnitCount returning 128.
      v.nUnitId = i / 16;
      // A grid of 64 columns and 32 rows, 10 apart: slot 130 sits at x 20, z 20.
      v.afPosition[0] = static_cast<float>(i % 64) * 10.0f;
      v.afPosition[2] = static_cast<float>(i / 64) * 10.0f;
      v.afVelocity[2] = 150.0f;
    }
  }
  // The clock moves only when a benchmark adds to fTime, so each simulated frame has to advance it
  // by hand.
  float GetMissionTime() override { return fTime; }
  int32_t GetSlotCount() override { return kSlots; }
  int32_t GetUnitCount() override { return kSlots / 16; }
  int32_t GetSequenceMode() override { return 2; }
  int64_t GetAvailablePhysicalMemory() override { return nMemory; }
  bool ViewObject(int32_t n, SReplayObjView* p) override {
    // Slots outside 0 to 2047 are refused and leave the caller's view untouched.
    if (n < 0 || n >= kSlots) return false;
    *p = views[static_cast<size_t>(n)];
    return true;
  }
  bool GetCameraPosition(float* p) override {
    p[0] = 5.0f, p[1] = 100.0f, p[2] = 5.0f;
    return true;
  }
  float fTime = 1.0f;
  int64_t nMemory = 0;
  std::vector<SReplayObjView> views;
};

void BM_RecordObjects2048(benchmark::State& state) {
  CrowdWorld w;
  // The world is registered through a global pointer to a local, which is why the pointer is
  // cleared again before the function returns.
  SetReplayWorld(&w);
  COrv7ReplayManager m;
  m.Initialize();
  m.SetMode(COrv7ReplayManager::kRecording);
  for (auto _ : state) {
    // One frame in order: the clock moves on, the frame header is written, then LateUpdate gets
    // the same time step that was added to the clock.
    w.fTime += 0.05f;
    m.GetStore().RecordFrameHeader();
    m.LateUpdate(0.05f);
  }
  state.SetItemsProcessed(state.iterations() * CrowdWorld::kSlots);
  SetReplayWorld(nullptr);
}
BENCHMARK(BM_RecordObjects2048);

void BM_MemcpyRecords2048(benchmark::State& state) {
  // The destination is a ring of 9362 records. A pass writes 2048, so the position wraps about
  // once in 4.6 passes and carries over from one iteration to the next.
  std::vector<SReplayData> src(CrowdWorld::kSlots), dst(9362);
  size_t uAt = 0;
  for (auto _ : state) {
    for (const SReplayData& r : src) {
      std::memcpy(&dst[uAt], &r, sizeof(r));
      uAt = uAt + 1 == dst.size() ? 0 : uAt + 1;
    }
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * CrowdWorld::kSlots);
}
BENCHMARK(BM_MemcpyRecords2048);

void BM_SeekFullRing(benchmark::State& state) {
  CrowdWorld w;
  w.nMemory = 4ll << 30;  // the 20 MiB ring
  SetReplayWorld(&w);
  COrv7ReplayManager m;
  m.Initialize();
  m.SetMode(COrv7ReplayManager::kRecording);
  // Recording runs untimed at 60 frames a second until the ring reports full, so the seek below
  // works on a full history.
  while (!m.GetData().m_ring.IsFull()) {
    w.fTime += 1.0f / 60.0f;
    m.GetStore().RecordFrameHeader();
    m.LateUpdate(1.0f / 60.0f);
  }
  // One more frame is opened after the ring has filled, and only then does playback start.
  w.fTime += 1.0f / 60.0f;
  m.GetStore().RecordFrameHeader();
  if (!m.StartPlay(2)) state.SkipWithError("no playback");
  for (auto _ : state) m.GetPlay().Seek(nullptr);
  // Each seek is credited with 20 MiB, the same figure as the plain copy below, so the two byte
  // rates can be set side by side.
  state.SetBytesProcessed(state.iterations() * (20ll << 20));
  SetReplayWorld(nullptr);
}
BENCHMARK(BM_SeekFullRing);

void BM_Memcpy20MiB(benchmark::State& state) {
  // Both vectors are written in full when they are built, so first-touch page costs fall outside
  // the timed loop.
  std::vector<uint8_t> a(20u << 20, 1), b(20u << 20);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * (20ll << 20));
}
BENCHMARK(BM_Memcpy20MiB);

}  // namespace

BENCHMARK_MAIN();
