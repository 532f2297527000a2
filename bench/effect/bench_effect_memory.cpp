// The effect library's per-frame memory against its peers: the ordering table's sort of 4,095
// sort points against std::stable_sort of the same pointers, and the record-buffer and
// geometry-stream uploads (the render thread's copy into the dynamic vertex buffer of the
// stand-in device) against a memcpy of the bytes in use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchDevice.h"
#include "effector/EffectHeaps.h"
#include "effector/OrderingTable.h"
#include "engine/system/RenderContext.h"

namespace {

constexpr int32_t kPoints = 4095;

class CPriorityPoint : public Effector::CSortPoint {
public:
  int32_t GetSortPriority() const override { return m_nPriority; }
  int32_t m_nPriority = 0;
};

// Depths of a scene: many effects at a few distances, so ties by priority happen.
std::vector<CPriorityPoint>& Points() {
  static std::vector<CPriorityPoint> s_points = [] {
    std::vector<CPriorityPoint> v(kPoints);
    uint32_t s = 2463534242u;
    for (CPriorityPoint& p : v) {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      p.m_fSortDepth = static_cast<float>(s % 512) * 8.0f;
      p.m_nPriority = static_cast<int32_t>((s >> 9) % 5) - 1;
    }
    return v;
  }();
  return s_points;
}

void BM_OrderingTableSort(benchmark::State& st) {
  std::vector<Effector::CSortPoint*> storage(4096);
  Effector::COrderingTable table(storage.data(), static_cast<int32_t>(storage.size()));
  std::vector<CPriorityPoint>& points = Points();
  for (auto _ : st) {
    table.Clear();
    for (CPriorityPoint& p : points) table.Add(0, &p);
    table.Sort();
    benchmark::DoNotOptimize(table.Get(0, 0));
  }
  st.SetItemsProcessed(st.iterations() * table.GetCount(0));
}

void BM_StableSort(benchmark::State& st) {
  std::vector<Effector::CSortPoint*> items;
  items.reserve(kPoints);
  std::vector<CPriorityPoint>& points = Points();
  for (auto _ : st) {
    items.clear();
    for (CPriorityPoint& p : points) items.push_back(&p);
    std::stable_sort(items.begin(), items.end(), Effector::CompareSortPoints);
    benchmark::DoNotOptimize(items.front());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(items.size()));
}

using effectbench::UseDevice;

// A frame's records: 64 runs of 100 elements (16 bytes each) from the start of the buffer.
constexpr int32_t kRuns = 64, kRunElements = 100;
// A frame's vertices: 64 KiB of one 256 KiB half.
constexpr uint32_t kStreamUsed = 0x10000;

struct SRecordFrame {
  SRecordFrame() : records(2048), buffer(records.data(), 2048, 0x40000) {
    for (int32_t i = 0; i < kRuns; ++i) pLast = buffer.Alloc(kRunElements);
    nUsedBytes = static_cast<size_t>(pLast->nOffset + pLast->nSize) * 16;
  }
  std::vector<Effector::SBlockRecord> records;
  Effector::CRecordBuffer buffer;
  Effector::SBlockRecord* pLast = nullptr;
  size_t nUsedBytes = 0;
};

void BM_RecordBufferUpload(benchmark::State& st) {
  UseDevice();
  SRecordFrame f;
  for (auto _ : st) {
    f.buffer.Upload();
    f.buffer.CopyToBuffer();
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(f.nUsedBytes));
}

void BM_RecordBufferMemcpy(benchmark::State& st) {
  SRecordFrame f;
  std::vector<uint8_t> dst(0x40000 * 16);
  for (auto _ : st) {
    std::memcpy(dst.data(), f.buffer.GetElement(0), f.nUsedBytes);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(f.nUsedBytes));
}

void BM_GeometryStreamUpload(benchmark::State& st) {
  UseDevice();
  Effector::CGeometryStream stream(0x40000);
  stream.Reserve(0, kStreamUsed);
  for (auto _ : st) {
    stream.Upload(0);
    stream.CopyHalf(0);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * int64_t{kStreamUsed});
}

void BM_GeometryStreamMemcpy(benchmark::State& st) {
  Effector::CGeometryStream stream(0x40000);
  stream.Reserve(0, kStreamUsed);
  std::vector<uint8_t> dst(0x40000);
  for (auto _ : st) {
    std::memcpy(dst.data(), stream.GetHalfBase(0), stream.GetUsed(0));
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * int64_t{kStreamUsed});
}

BENCHMARK(BM_OrderingTableSort);
BENCHMARK(BM_StableSort);
BENCHMARK(BM_RecordBufferUpload);
BENCHMARK(BM_RecordBufferMemcpy);
BENCHMARK(BM_GeometryStreamUpload);
BENCHMARK(BM_GeometryStreamMemcpy);

}  // namespace

BENCHMARK_MAIN();
