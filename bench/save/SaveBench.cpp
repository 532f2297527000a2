// The whole save write (size pass excluded) with its CRC trailer against the two floors it
// cannot beat: zlib's crc32 over the same 99396 bytes and a plain memcpy of them. Then one
// settings look-up by key, a hit near the end of the list and a miss.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "save/SaveProperty.h"
#include "save/SettingParamList.h"

namespace {

struct Record {
  std::unique_ptr<COrv7SaveProperty> pRecord = std::make_unique<COrv7SaveProperty>();
  std::vector<uint8_t> buffer = std::vector<uint8_t>(COrv7SaveProperty::kRecordSize);
};

void SaveWrite(benchmark::State& state) {
  Record r;
  for (auto _ : state) {
    uint32_t uOffset = 0;
    r.pRecord->Write(r.buffer.data(), &uOffset);
    benchmark::DoNotOptimize(r.buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * COrv7SaveProperty::kRecordSize);
}
BENCHMARK(SaveWrite);

void ZlibCrc32(benchmark::State& state) {
  Record r;
  uint32_t uOffset = 0;
  r.pRecord->Write(r.buffer.data(), &uOffset);
  for (auto _ : state) {
    uLong c = crc32(0L, Z_NULL, 0);
    c = crc32(c, r.buffer.data(), static_cast<uInt>(r.buffer.size()));
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * COrv7SaveProperty::kRecordSize);
}
BENCHMARK(ZlibCrc32);

void Memcpy(benchmark::State& state) {
  Record r;
  std::vector<uint8_t> dest(r.buffer.size());
  for (auto _ : state) {
    std::memcpy(dest.data(), r.buffer.data(), r.buffer.size());
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * COrv7SaveProperty::kRecordSize);
}
BENCHMARK(Memcpy);

void GetValue(benchmark::State& state) {
  COrv7SaveProperty record;
  const COrv7SettingParamList& list = record.GetSetting().GetCurrent();
  const int32_t nKey = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.GetValue(nKey));
  }
}
// A key of the first group, one of the last and a missing one.
BENCHMARK(GetValue)->Arg(7)->Arg(601)->Arg(999);

}  // namespace

BENCHMARK_MAIN();
