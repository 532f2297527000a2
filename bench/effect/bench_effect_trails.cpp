// The trail vertex fill of a full frame (511 missile-smoke segments of 19 points in the 12-vertex
// mode, 3.85 MiB of the 4 MiB half) against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchDevice.h"
#include "effector/EffectCurves.h"
#include "effector/EffectHeaps.h"
#include "effector/TrailSegments.h"
#include "engine/vgpu/VirtualGPU.h"

namespace {

using Effector::TrailSegments;

// Times the per-frame trail fill against a plain memcpy of equal size. One shared Frame holds the
// definition bytes, a record buffer with the trail points and enough added segments to fill the
// frame; both benchmarks read it. The setup runs once, before the timed loops, so only the fill or
// the copy is measured.
constexpr int32_t kPoints = 19;
// 26 * 19 = 494 elements of 16 bytes, or 7,904 bytes a segment; 511 segments make 4,038,944 bytes.
constexpr int32_t kSegmentElements = 26 * kPoints;

struct Frame {
  Frame() : records(2048), buffer(records.data(), 2048, 0x40000) {
    effectbench::UseDevice();
    TrailSegments::Get().CreateBuffers();
    std::memset(def, 0, sizeof def);
    def[0] = 1;
    const float fLife = 3.0f;
    std::memcpy(def + 264, &fLife, 4);
    for (uint32_t at : {136u, 168u, 200u, 232u}) {
      Effector::SKeyCurve c{};
      // Sixteen keys falling from 255 to 15 while their times climb from 0 to 255, so each curve
      // spans the whole byte range of time.
      for (int i = 0; i < 16; ++i) c.v[i] = static_cast<uint8_t>(255 - 16 * i), c.t[i] = static_cast<uint8_t>(17 * i);
      std::memcpy(def + at, &c, sizeof c);
    }
    // One run of 39 elements is shared by every segment, so the source points stay few while the
    // output is large.
    Effector::SBlockRecord* pRun = buffer.Alloc(2 * kPoints + 1);
    for (int32_t e = 0; e <= 2 * kPoints; ++e) {
      float* p = static_cast<float*>(buffer.GetElement(pRun->nOffset + e));
      p[0] = static_cast<float>(e), p[1] = 2.0f * static_cast<float>(e), p[2] = 3.0f, p[3] = 0.05f * static_cast<float>(e);
    }
    TrailSegments::Get().ResetFrame();
    int32_t n = -1;
    // Adding goes on until Add returns null, so the capacity of TrailSegments sets the segment
    // count, not a constant here.
    while (Effector::STrailSegment* r = TrailSegments::Get().Add(def, kSegmentElements, &n)) {
      r->nPointCount = kPoints;
      r->nPointStart = pRun->nOffset;
      r->fNow = 2.0f;
    }
    nBytes = size_t{TrailSegments::Get().GetElementCount()} * 16;
    // Writing both vectors here touches their pages before the timing starts.
    source.assign(nBytes, 1);
    target.assign(nBytes, 0);
  }
  // Must stay declared before buffer, whose constructor takes records.data().
  std::vector<Effector::SBlockRecord> records;
  Effector::CRecordBuffer buffer;
  uint8_t def[352];
  size_t nBytes = 0;
  std::vector<uint8_t> source, target;
};

Frame& TheFrame() {
  static Frame s_frame;
  return s_frame;
}

void BM_TrailFill(benchmark::State& st) {
  Frame& f = TheFrame();
  for (auto _ : st) {
    TrailSegments::Get().Fill(0, f.buffer);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(f.nBytes));
}

void BM_TrailMemcpy(benchmark::State& st) {
  Frame& f = TheFrame();
  for (auto _ : st) {
    std::memcpy(f.target.data(), f.source.data(), f.nBytes);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(f.nBytes));
}

BENCHMARK(BM_TrailFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrailMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
