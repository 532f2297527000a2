// Engine maths: Matrix44 multiply and inverse (against the D3DX stand-in's forms), the sine
// table against sinf, and DXT3/DXT5 block decoding throughput.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/DxtDecoder.h"
#include "core/math/Matrix.h"
#include "core/math/QxMath.h"
#include "d3d9/d3dx9math.h"

namespace {

// The sine part alone has rank 2, since sin(a + b) splits into two products, so without the 3 on
// the diagonal the matrix would have no inverse to measure.
zylib::Matrix44 SampleMatrix(float k) {
  zylib::Matrix44 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.At(r, c) = std::sin(k + float(r * 4 + c)) + (r == c ? 3.0f : 0.0f);
  return m;
}

void BM_Matrix44Multiply(benchmark::State& st) {
  zylib::Matrix44 a = SampleMatrix(1), b = SampleMatrix(2), o;
  for (auto _ : st) {
    o.Multiply(a, b);
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Matrix44Multiply);

void BM_D3DXMatrixMultiply(benchmark::State& st) {
  zylib::Matrix44 a = SampleMatrix(1), b = SampleMatrix(2);
  D3DXMATRIX da, db, o;
  // The matrices are copied byte for byte, which needs equal sizes.
  static_assert(sizeof(da) == sizeof(a));
  __builtin_memcpy(&da, &a, sizeof(a));
  __builtin_memcpy(&db, &b, sizeof(b));
  for (auto _ : st) {
    // The operands go in as b, a, the reverse of the Multiply call above.
    D3DXMatrixMultiply(&o, &db, &da);
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_D3DXMatrixMultiply);

void BM_Matrix44Inverse(benchmark::State& st) {
  zylib::Matrix44 a = SampleMatrix(3), o;
  zylib::Vector4 det;
  for (auto _ : st) {
    zylib::Matrix44::Inverse(&o, &det, a);
    benchmark::DoNotOptimize(o);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Matrix44Inverse);

void BM_D3DXMatrixInverse(benchmark::State& st) {
  zylib::Matrix44 a = SampleMatrix(3);
  D3DXMATRIX da, o;
  __builtin_memcpy(&da, &a, sizeof(a));
  for (auto _ : st) {
    // The call returns a pointer to its output, so it is ClobberMemory() that forces the matrix
    // itself to be written.
    benchmark::DoNotOptimize(D3DXMatrixInverse(&o, nullptr, &da));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_D3DXMatrixInverse);

constexpr int kAngles = 4096;

void BM_QxSin(benchmark::State& st) {
  std::vector<int32_t> angles(kAngles);
  // 7919 is odd, so the 4,096 angles stay distinct modulo 65,536 and jump about the circle instead
  // of walking the table in order. The largest, 32,428,305, fits an int32_t.
  for (int i = 0; i < kAngles; ++i) angles[i] = i * 7919;
  for (auto _ : st) {
    float s = 0;
    for (int32_t a : angles) s += QX::QxSin(a);
    benchmark::DoNotOptimize(s);
  }
  st.SetItemsProcessed(st.iterations() * kAngles);
}
BENCHMARK(BM_QxSin);

void BM_Sinf(benchmark::State& st) {
  std::vector<float> angles(kAngles);
  // Masking brings each angle into one turn before conversion: i = 9 gives 71,271, which becomes
  // 5,735.
  for (int i = 0; i < kAngles; ++i) angles[i] = float((i * 7919) & 0xFFFF) * QX::kQxUnitToRadian;
  for (auto _ : st) {
    float s = 0;
    for (float a : angles) s += sinf(a);
    benchmark::DoNotOptimize(s);
  }
  st.SetItemsProcessed(st.iterations() * kAngles);
}
BENCHMARK(BM_Sinf);

// A 256 x 256 texture: 4096 blocks, 16 blocks a row of the image (pitch 1024).
template <bool kDxt5>
void BM_DxtDecode(benchmark::State& st) {
  constexpr uint32_t kBlocks = 4096, kPitch = 1024;
  std::vector<uint8_t> blocks(kBlocks * 16);
  // A fixed seed gives both formats the same input on each run. The bytes come from bit 16 up
  // because the low bits of such a generator repeat after short periods.
  uint32_t x = 12345;
  for (auto& b : blocks) {
    x = x * 214013u + 2531011u;
    b = static_cast<uint8_t>(x >> 16);
  }
  // A decoded block is 4 pixels of 4 bytes wide, so a 1,024-byte row spans 64 blocks. 4,096 blocks
  // make 64 block rows of 4 lines each, 262,144 bytes in all.
  std::vector<uint8_t> image(kPitch * 4 * (kBlocks / (kPitch / 16)));
  for (auto _ : st) {
    if (kDxt5)
      CDxtDecoder::DecodeBlocksDxt5(image.data(), blocks.data(), kPitch, kBlocks, 0);
    else
      CDxtDecoder::DecodeBlocksDxt3(image.data(), blocks.data(), kPitch, kBlocks, 0);
    benchmark::DoNotOptimize(image.data());
    benchmark::ClobberMemory();
  }
  // Throughput in compressed bytes consumed.
  st.SetBytesProcessed(st.iterations() * int64_t(blocks.size()));
}
BENCHMARK_TEMPLATE(BM_DxtDecode, false)->Name("BM_DxtDecodeDxt3");
BENCHMARK_TEMPLATE(BM_DxtDecode, true)->Name("BM_DxtDecodeDxt5");

}  // namespace

BENCHMARK_MAIN();
