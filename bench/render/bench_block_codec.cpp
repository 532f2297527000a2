// A 512 x 512 image into explicit-alpha blocks: the cluster-fit encoder against a range fit that
// takes the colour bounding box's corners as end points. Both report blocks per second and the
// root-mean-square error of their decoded colours against the image; the noise gives nearly
// every block sixteen colours of its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/CompressBlocks.h"

namespace {

// Builds one noisy gradient image, encodes it with either encoder and measures the loss. Both
// benchmarks start from the same MakeImage pixels and fill 16-byte blocks in row-major order:
// eight alpha bytes, two 5:6:5 end points, then four index bytes. Only the encoding is timed; Rmse
// decodes the finished blocks after the loop, so both encoders must keep to this layout and to the
// image's alpha, red, green, blue byte order.
constexpr uint32_t kSize = 512;

std::vector<uint8_t> MakeImage() {
  std::vector<uint8_t> img(kSize * kSize * 4);
  uint32_t s = 12345;
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      // The fixed seed gives each run the same noise. The top bits of s add 0..15 to red, 0..7 to
      // green and 0..3 to blue.
      s = s * 1664525u + 1013904223u;
      uint8_t* p = &img[(y * kSize + x) * 4];
      p[0] = 255;
      p[1] = static_cast<uint8_t>(x / 2 + (s >> 28));
      p[2] = static_cast<uint8_t>(y / 2 + (s >> 29));
      p[3] = static_cast<uint8_t>((x + y) / 4 + (s >> 30));
    }
  }
  return img;
}

uint16_t To565(int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

void RangeFitBlock(const uint8_t* px, uint32_t pitch, uint8_t* out) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const uint8_t* p = px + r * pitch + c * 4;
      for (int k = 0; k < 3; ++k) {
        lo[k] = p[k + 1] < lo[k] ? p[k + 1] : lo[k];
        hi[k] = p[k + 1] > hi[k] ? p[k + 1] : hi[k];
      }
    }
  }
  for (int k = 0; k < 8; ++k) {
    // Each byte holds two neighbouring pixels' alpha, cut to four bits, with the left pixel in the
    // low nibble. For k = 5 that is row 2, columns 2 and 3.
    const uint8_t* p = px + (k / 2) * pitch + (k % 2) * 8;
    out[k] = static_cast<uint8_t>(p[0] >> 4 | (p[4] & 0xf0));
  }
  uint16_t a = To565(hi[0], hi[1], hi[2]), b = To565(lo[0], lo[1], lo[2]);
  out[8] = static_cast<uint8_t>(a);
  out[9] = static_cast<uint8_t>(a >> 8);
  out[10] = static_cast<uint8_t>(b);
  out[11] = static_cast<uint8_t>(b >> 8);
  int d[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  int dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // Maps steps from the low corner to the high one onto palette order, where 0 is the high end
  // point, 1 the low, 2 two thirds high and 3 one third high.
  static const int kMap[4] = {1, 3, 2, 0};
  for (int r = 0; r < 4; ++r) {
    int bits = 0;
    for (int c = 0; c < 4; ++c) {
      const uint8_t* p = px + r * pitch + c * 4;
      // Projects the colour on the box diagonal and truncates to thirds. If only red varies, from
      // 0 to 90, red 60 gives 60 * 90 * 3 / 8100 = 2, so index 2. A block of one colour has dd = 0
      // and takes step 0, which avoids the division.
      int t = dd ? ((p[1] - lo[0]) * d[0] + (p[2] - lo[1]) * d[1] + (p[3] - lo[2]) * d[2]) * 3 / dd : 0;
      bits |= kMap[t < 0 ? 0 : t > 3 ? 3 : t] << (2 * c);
    }
    out[12 + r] = static_cast<uint8_t>(bits);
  }
}

// The colour half of each block decoded (5:6:5 widened by bit copies, four-colour palette) and
// compared with the image's red, green and blue.
double Rmse(const std::vector<uint8_t>& img, const std::vector<uint8_t>& blocks) {
  const uint32_t perRow = kSize / 4, pitch = kSize * 4;
  double sum = 0.0;
  for (uint32_t n = 0; n < perRow * perRow; ++n) {
    const uint8_t* b = &blocks[n * 16 + 8];
    int pal[4][3];
    for (int e = 0; e < 2; ++e) {
      const int v = b[2 * e] | b[2 * e + 1] << 8;
      const int r = v >> 11 & 31, g = v >> 5 & 63, bl = v & 31;
      pal[e][0] = r << 3 | r >> 2;
      pal[e][1] = g << 2 | g >> 4;
      pal[e][2] = bl << 3 | bl >> 2;
    }
    for (int c = 0; c < 3; ++c) {
      pal[2][c] = (2 * pal[0][c] + pal[1][c]) / 3;
      pal[3][c] = (pal[0][c] + 2 * pal[1][c]) / 3;
    }
    for (int i = 0; i < 16; ++i) {
      const int idx = b[4 + i / 4] >> (2 * (i % 4)) & 3;
      // Finds pixel i of block n in the image: block 129 is row 1, column 1 of the 128-wide grid,
      // so it starts at 4 * 2048 + 16 = 8208 bytes.
      const uint8_t* p = &img[((n / perRow) * 4 + i / 4) * pitch + (n % perRow) * 16 + (i % 4) * 4];
      for (int c = 0; c < 3; ++c) sum += (pal[idx][c] - p[c + 1]) * (pal[idx][c] - p[c + 1]);
    }
  }
  return std::sqrt(sum / (perRow * perRow * 16.0 * 3.0));
}

constexpr double kBlocks = (kSize / 4) * (kSize / 4);

void BM_ClusterFit(benchmark::State& state) {
  auto img = MakeImage();
  // 128 * 128 blocks of 16 bytes come to 262,144, the same number as kSize * kSize.
  std::vector<uint8_t> blocks(kSize * kSize);
  for (auto _ : state) {
    CompressBlocks(blocks.data(), img.data(), kSize * 4, (kSize / 4) * (kSize / 4));
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["blocks_per_s"] = benchmark::Counter(kBlocks, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["rmse"] = Rmse(img, blocks);
}
BENCHMARK(BM_ClusterFit)->Unit(benchmark::kMillisecond);

void BM_RangeFitPeer(benchmark::State& state) {
  auto img = MakeImage();
  std::vector<uint8_t> blocks(kSize * kSize);
  const uint32_t pitch = kSize * 4;
  for (auto _ : state) {
    for (uint32_t n = 0; n < (kSize / 4) * (kSize / 4); ++n) {
      RangeFitBlock(&img[(n / (kSize / 4)) * 4 * pitch + (n % (kSize / 4)) * 16], pitch, &blocks[n * 16]);
    }
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["blocks_per_s"] = benchmark::Counter(kBlocks, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["rmse"] = Rmse(img, blocks);
}
BENCHMARK(BM_RangeFitPeer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
