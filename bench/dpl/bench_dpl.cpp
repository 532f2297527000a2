// Segment decoding speed: the DEFLATE decoder against zlib's inflate on the same
// raw DEFLATE segments, and the LZ token decoder against a plain memcpy of the
// same output size. Throughput is plain (output) bytes per second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "file/dpl/Decompress.h"
#include "file/dpl/DplWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kSegment = 131072;
// Exactly 64 segments of 128 KiB (8388608 / 131072), so the loops that step by kSegment never meet
// a short last one.
constexpr uint32_t kTotal = 8u << 20;

// Game-data-like content: structured records, text and some noise.
Bytes MakeData() {
  Bytes v(kTotal);
  uint32_t x = 12345;
  const char* words[] = {"vertex ", "normal ", "texture ", "motion ", "effect ", "param "};
  for (size_t i = 0; i < v.size();) {
    x = x * 214013u + 2531011u;
    // Bits 16 to 30 of the generator give r in 0..32767. About a quarter of the draws write 64
    // noise bytes, a quarter 16 bytes of floats and half a word of 7 bytes on average, so noise
    // fills roughly two thirds of the buffer. The fixed seed repeats the same data on every run.
    const uint32_t r = (x >> 16) & 0x7FFF;
    if (r % 4 == 0) {
      // Each inner loop also tests i, which cuts the last record at the end of the buffer.
      for (int k = 0; k < 64 && i < v.size(); ++k, ++i) {
        x = x * 214013u + 2531011u;
        v[i] = static_cast<uint8_t>(x >> 24);
      }
    } else if (r % 4 == 1) {
      const float f[4] = {r * 0.25f, 1.0f, -r * 0.5f, 0.0f};
      for (size_t k = 0; k < sizeof(f) && i < v.size(); ++k, ++i) v[i] = reinterpret_cast<const uint8_t*>(f)[k];
    } else {
      const char* w = words[r % 6];
      for (size_t k = 0; w[k] && i < v.size(); ++k, ++i) v[i] = static_cast<uint8_t>(w[k]);
    }
  }
  return v;
}

// Entry i of either compressed list holds the plain bytes from i * kSegment on. Each segment is
// compressed on its own, so it decodes without its neighbours.
struct Segments {
  Bytes plain;
  std::vector<Bytes> vDeflate;
  std::vector<Bytes> vLz;
  Segments() : plain(MakeData()) {
    for (uint32_t at = 0; at < kTotal; at += kSegment) {
      z_stream z{};
      // Negative window bits select raw DEFLATE with no zlib header or checksum; the inflate side
      // must pass the same -15.
      deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      // The bound covers the worst case, so one deflate call with Z_FINISH has room to complete;
      // total_out then trims the buffer.
      Bytes out(deflateBound(&z, kSegment));
      z.next_in = plain.data() + at;
      z.avail_in = kSegment;
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, Z_FINISH);
      out.resize(z.total_out);
      deflateEnd(&z);
      vDeflate.push_back(out);
      Bytes l;
      ORV::LzCompress(plain.data() + at, kSegment, l);
      vLz.push_back(l);
    }
  }
};

// Built on the first call, which each benchmark makes before its timed loop.
const Segments& Data() {
  static const Segments s;
  return s;
}

void DecodeOurs(benchmark::State& state, int type) {
  const Segments& s = Data();
  const std::vector<Bytes>& segs = type == 1 ? s.vDeflate : s.vLz;
  // One decoder object serves both segment types and all calls, so these benchmarks must stay
  // single-threaded.
  static ORV::COrv7Decompress dec;
  Bytes out(kSegment);
  for (auto _ : state) {
    for (size_t i = 0; i < segs.size(); ++i) {
      if (!ORV::COrv7Decompress::DecodeAll(dec, out.data(), kSegment, segs[i].data(),
                                           static_cast<uint32_t>(segs[i].size()), type)) {
        state.SkipWithError("decode failed");
        return;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
}

void BM_DeflateDecoder(benchmark::State& state) { DecodeOurs(state, 1); }

void BM_ZlibInflate(benchmark::State& state) {
  const Segments& s = Data();
  Bytes out(kSegment);
  z_stream z{};
  inflateInit2(&z, -15);
  for (auto _ : state) {
    for (const Bytes& seg : s.vDeflate) {
      // Resetting keeps the stream's allocations, so the loop times decoding and not setup.
      inflateReset(&z);
      z.next_in = const_cast<Bytef*>(seg.data());
      z.avail_in = static_cast<uInt>(seg.size());
      z.next_out = out.data();
      z.avail_out = kSegment;
      // The output space is exactly one segment; a result other than Z_STREAM_END means it did not
      // decode whole.
      if (inflate(&z, Z_FINISH) != Z_STREAM_END) {
        state.SkipWithError("inflate failed");
        return;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  inflateEnd(&z);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
}

void BM_LzDecoder(benchmark::State& state) { DecodeOurs(state, 0); }

void BM_Memcpy(benchmark::State& state) {
  const Segments& s = Data();
  Bytes out(kSegment);
  for (auto _ : state) {
    for (uint32_t at = 0; at < kTotal; at += kSegment) {
      std::memcpy(out.data(), s.plain.data() + at, kSegment);
      benchmark::DoNotOptimize(out.data());
      // Makes the compiler treat the copied bytes as read, so the memcpy is not dropped.
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
}

}  // namespace

BENCHMARK(BM_DeflateDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
