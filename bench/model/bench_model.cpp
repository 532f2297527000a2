/*
 * Times the conversion of a full block of stored vertices into a vertex stream and a skinning
 * stream, for four vertex kinds, against a memcpy of the same stored bytes. Both count the stored
 * size as bytes processed, so the gap between their rates is the price of converting.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/frontend/VertexKind.h"

namespace {

using QX::Model::VertexKind;

constexpr uint32_t kVertices = 65535;  // the largest count a vertex block holds

struct Streams {
  explicit Streams(VertexKind k)
      : src(size_t{kVertices} * QX::Model::VertexKindStoredSize(k)),
        out(src.size()),
        skin(size_t{kVertices} * (QX::Model::VertexKindSkinningSize(k) ? QX::Model::VertexKindSkinningSize(k) : 1)) {
    // A fixed pattern, the same on each run: 7, 38, 69 and so on, repeating after 256 bytes.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 31 + 7);
  }
  // The order matters: out takes its size from src, and members are initialised as declared. A
  // kind without skinning data still gets one byte a vertex in skin, so its buffer is never empty.
  std::vector<uint8_t> src, out, skin;
};

void BM_ConvertVertexStream(benchmark::State& state) {
  const auto k = static_cast<VertexKind>(state.range(0));
  Streams s(k);
  for (auto _ : state) {
    QX::Model::ConvertVertexStream(k, kVertices, s.out.data(), s.skin.data(), s.src.data(), 12);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.src.size()));
}
BENCHMARK(BM_ConvertVertexStream)->Arg(0)->Arg(7)->Arg(64)->Arg(79);

// The same stored bytes copied as they are.
void BM_Memcpy(benchmark::State& state) {
  const auto k = static_cast<VertexKind>(state.range(0));
  Streams s(k);
  for (auto _ : state) {
    std::memcpy(s.out.data(), s.src.data(), s.src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.src.size()));
}
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(7)->Arg(64)->Arg(79);

}  // namespace

BENCHMARK_MAIN();
