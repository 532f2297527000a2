/*
 * Times four-bone skinning of a grid mesh with zero to three direction vectors a vertex, with and
 * without rebuilding the normals from the skinned positions. The same work as a scalar loop and a
 * bare copy of the vectors serve as yardsticks. Scene prepares the matrices, streams and topology
 * that the runs use. In the skinning runs the first argument is the number of directions and the
 * second, where there is one, turns the rebuild on. Two further benchmarks mix one to eight morph
 * targets, without and with bone matrices.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "SkinFixtures.h"
#include "engine/frontend/Morphing.h"
#include "engine/frontend/SkinTopology.h"
#include "engine/frontend/Skinning.h"

namespace {

using namespace QX::Draw::Geometry;
using orv_test::AlignedBytes;

constexpr int kW = 64, kH = 128;  // a grid submesh of 8192 vertices
constexpr int kVertices = kW * kH;
constexpr int kBones = 32;

struct Scene {
  // A bone takes 64 bytes in each palette, a 4 x 4 matrix of floats.
  explicit Scene(int nDirs) : pos(64 * kBones), dir(64 * kBones) {
    for (int b = 0; b < kBones; ++b) {
      orv_test::Translation(pos.floats() + 16 * b, 0.01f * b, 0.02f * b, 0.0f);
      // Points are multiplied as row vectors, so element 1 adds a tenth of x to y.
      pos.floats()[16 * b + 1] = 0.1f;  // a small shear
      orv_test::Identity(dir.floats() + 16 * b);
    }
    std::vector<orv_test::SkinVertex> vs(kVertices);
    for (int i = 0; i < kVertices; ++i) {
      auto& v = vs[i];
      v.p[0] = static_cast<float>(i % kW), v.p[1] = static_cast<float>(i / kW), v.p[2] = 0.0f;
      for (int d = 0; d < 3; ++d) v.d[d][d] = 1.0f;
      // The four bones lie 7 apart and wrap at 32, so they are always distinct: vertex 30 uses 30,
      // 5, 12 and 19.
      for (int k = 0; k < 4; ++k) v.b[k] = (i + 7 * k) % kBones;
      // The weights add up to 1, so the blend is a true average of the four transformed positions.
      v.w[0] = 0.4f, v.w[1] = 0.3f, v.w[2] = 0.2f, v.w[3] = 0.1f;
    }
    in = orv_test::SkinSource(vs, nDirs);
    out = AlignedBytes(16 * (nDirs + 1) * kVertices);
    // A vertex holds one 16-byte vector for the position and one for each direction, then 32 bytes
    // of bone indices and weights. With one direction that makes 64 bytes in and 32 out.
    inBytes = (16 * (nDirs + 1) + 32) * kVertices;
    outBytes = 16 * (nDirs + 1) * kVertices;
    // Two triangles a grid cell, each vertex's list of its triangles.
    std::vector<uint16_t> tris;
    std::vector<std::vector<uint16_t>> adj(kVertices);
    for (int y = 0; y + 1 < kH; ++y)
      for (int x = 0; x + 1 < kW; ++x) {
        // a and b are neighbours in one row, c and d the vertices under them in the next. The
        // highest index is 8191, so 16 bits are enough and 0xFFFF stays free as an end mark.
        const uint16_t a = static_cast<uint16_t>(y * kW + x), b = a + 1, c = a + kW, d = c + 1;
        // Both triangles wind the same way, so their normals agree. The first cell gives 0, 1, 64
        // and 1, 65, 64.
        const uint16_t tri[2][3] = {{a, b, c}, {b, d, c}};
        for (const auto& t : tri) {
          // The triangle's number has to be taken before its three indices are appended. The grid
          // has 63 x 127 x 2 = 16002 triangles, which fits 16 bits.
          const auto n = static_cast<uint16_t>(tris.size() / 3);
          for (uint16_t i : t) tris.push_back(i), adj[i].push_back(n);
        }
      }
    triangles = tris;
    for (const auto& a : adj) {
      adjacency.insert(adjacency.end(), a.begin(), a.end());
      // Each vertex's list ends in 0xFFFF, and the lists follow in vertex order with no index
      // table, so a reader has to walk them from the start.
      adjacency.push_back(0xFFFF);
    }
    const std::vector<uint8_t> b = orv_test::TopologyBlock(tris, adj, true);
    topo = AlignedBytes(b.size());
    std::memcpy(topo.data(), b.data(), b.size());
    // Relocation is done on the aligned copy that the scene keeps, not on the temporary block, and
    // comes before any lookup in it.
    RelocateSkinTopology(topo.data(), b.size());
  }
  AlignedBytes pos, dir, in, out, topo;
  size_t inBytes, outBytes;
  std::vector<uint16_t> triangles, adjacency;  // the topology the rebuild reads, for the peer
};

// T is constructed once outside the timing. Every iteration reads the same input and overwrites
// the same output, so no state builds up between iterations.
template <class T>
void BM_Skinning(benchmark::State& state) {
  const int nDirs = static_cast<int>(state.range(0));
  const bool bRebuild = state.range(1) != 0;
  Scene s(nDirs);
  T c(s.pos.floats(), s.dir.floats(), 0, kBones, s.out.data(), s.in.data(), kVertices);
  if (bRebuild) c.m_pTopology = FindNormalTopology(s.topo.data(), 0, 0);
  for (auto _ : state) {
    c.Execute();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.inBytes));
}
// The first argument has to match the directions that the class handles (P 0, PN 1, PNB 2, PNBT
// 3), because Scene derives the vertex strides from it. A rebuild needs a normal to write to, so P
// has no such run.
BENCHMARK_TEMPLATE(BM_Skinning, Skinning_P_4W32)->Args({0, 0});
BENCHMARK_TEMPLATE(BM_Skinning, Skinning_PN_4W32)->Args({1, 0})->Args({1, 1});
BENCHMARK_TEMPLATE(BM_Skinning, Skinning_PNB_4W32)->Args({2, 0})->Args({2, 1});
BENCHMARK_TEMPLATE(BM_Skinning, Skinning_PNBT_4W32)->Args({3, 0})->Args({3, 1});

// The normals rebuilt from the skinned positions as a plain scalar loop: a unit normal a
// triangle, then each vertex's the unit sum of its triangles'.
void ScalarRebuild(const Scene& s, float* pOut, int nFloats, std::vector<float>& faces) {
  auto unit = [](float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector, as a triangle without area would give, is left as it is rather than divided
    // by zero.
    if (l > 0.0f)
      for (int i = 0; i < 3; ++i) v[i] /= l;
  };
  const size_t nTri = s.triangles.size() / 3;
  // Four floats a face, of which three are used. The caller keeps the vector between iterations,
  // so it allocates only the first time.
  faces.resize(4 * nTri);
  for (size_t t = 0; t < nTri; ++t) {
    const float* a = pOut + nFloats * s.triangles[3 * t];
    const float* b = pOut + nFloats * s.triangles[3 * t + 1];
    const float* c = pOut + nFloats * s.triangles[3 * t + 2];
    // The normal is the cross product of a - b and b - c. For a triangle at (0,0), (1,0), (0,1)
    // the edges are (-1,0) and (1,-1), which gives +z.
    const float u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]}, v[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    float* n = &faces[4 * t];
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    unit(n);
  }
  const uint16_t* pAdj = s.adjacency.data();
  // The inner loop stops on the end mark, and the outer step of pAdj moves past it to the next
  // vertex's list.
  for (int v = 0; v < kVertices; ++v, ++pAdj) {
    float sum[3] = {};
    for (; *pAdj != 0xFFFF; ++pAdj)
      for (int i = 0; i < 3; ++i) sum[i] += faces[4 * *pAdj + i];
    unit(sum);
    // Writes x, y and z of the first direction, floats 4 to 6 of the vertex, and leaves its fourth
    // float alone. The output must therefore have at least one direction.
    std::memcpy(pOut + nFloats * v + 4, sum, 12);
  }
}

// The same blend written as a plain scalar loop (and the same rebuild of the normals).
void BM_SkinningScalar(benchmark::State& state) {
  const int nDirs = static_cast<int>(state.range(0));
  const bool bRebuild = state.range(1) != 0;
  Scene s(nDirs);
  std::vector<float> faces;
  // Stride in floats: with one direction, 8 for the two vectors plus 4 bone indices and 4 weights,
  // 16 in all.
  const int nIn = 4 * (nDirs + 1) + 8;
  for (auto _ : state) {
    const float* pIn = s.in.floats();
    float* pOut = s.out.floats();
    for (int v = 0; v < kVertices; ++v, pIn += nIn, pOut += 4 * (nDirs + 1)) {
      int32_t bones[4];
      // The indices are integers inside a float stream, so their bytes are copied out instead of
      // being read through a cast pointer.
      std::memcpy(bones, pIn + 4 * (nDirs + 1), 16);
      const float* w = pIn + 4 * (nDirs + 1) + 4;
      float acc[4] = {};
      for (int k = 0; k < 4; ++k) {
        const float* m = s.pos.floats() + 16 * bones[k];
        float q[4];
        for (int l = 0; l < 4; ++l) q[l] = pIn[0] * m[l] + pIn[1] * m[4 + l] + pIn[2] * m[8 + l] + m[12 + l];
        // Each bone's result is divided by its own w before it is weighted, so the blend works on
        // true positions.
        for (int l = 0; l < 4; ++l) acc[l] += w[k] * (q[l] / q[3]);
      }
      std::memcpy(pOut, acc, 16);
      for (int d = 1; d <= nDirs; ++d) {
        const float* n = pIn + 4 * d;
        float t[4] = {};
        for (int k = 0; k < 4; ++k) {
          const float* m = s.dir.floats() + 16 * bones[k];
          // Directions leave out the translation row and the divide, since moving a bone must not
          // turn or lengthen a normal.
          for (int l = 0; l < 4; ++l) t[l] += w[k] * (n[0] * m[l] + n[1] * m[4 + l] + n[2] * m[8 + l]);
        }
        std::memcpy(pOut + 4 * d, t, 16);
      }
    }
    // This has to wait until all vertices are skinned, because a triangle reads positions from two
    // rows of the grid.
    if (bRebuild) ScalarRebuild(s, s.out.floats(), 4 * (nDirs + 1), faces);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.inBytes));
}
BENCHMARK(BM_SkinningScalar)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})->Args({3, 0})->Args({3, 1});

// Reading the input and writing the output bytes with no arithmetic.
void BM_SkinningCopy(benchmark::State& state) {
  const int nDirs = static_cast<int>(state.range(0));
  Scene s(nDirs);
  const size_t nIn = 16 * (nDirs + 1) + 32, nOut = 16 * (nDirs + 1);
  for (auto _ : state) {
    const uint8_t* pIn = s.in.data();
    uint8_t* pOut = s.out.data();
    // Copies the leading vectors and strides over the bones and weights: with one direction, 32 of
    // each 64 bytes.
    for (int v = 0; v < kVertices; ++v, pIn += nIn, pOut += nOut) std::memcpy(pOut, pIn, nOut);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.inBytes));
}
BENCHMARK(BM_SkinningCopy)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

void BM_MorphingRigid(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  Scene s(1);
  std::vector<AlignedBytes> targets;
  // The record keeps raw pointers to the targets' bytes. Reserving the maximum up front means that
  // push_back never moves earlier elements while those pointers are in use.
  targets.reserve(kMorphTargetMax);
  MorphRecord r{};
  r.afWeight[0] = 0.5f;
  for (uint32_t i = 0; i < n; ++i) {
    targets.push_back(s.in);
    r.apTarget[i] = targets.back().data();
    // Weight 0 belongs to the base mesh, so target i uses slot i + 1. The targets share the other
    // half evenly: four targets get 0.125 each and the total stays 1.
    r.afWeight[i + 1] = 0.5f / static_cast<float>(n);
  }
  r.nTargetCount = n;
  Morphing_PN c(s.out.data(), s.in.data(), kVertices, &r);
  for (auto _ : state) {
    c.Execute();
    benchmark::ClobberMemory();
  }
  // The base and n targets are all read, hence n + 1 times the input size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.inBytes) * (n + 1));
}
BENCHMARK(BM_MorphingRigid)->DenseRange(1, 8);

void BM_MorphingSkin(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  Scene s(1);
  std::vector<AlignedBytes> targets;
  targets.reserve(kMorphTargetMax);
  MorphRecord r{};
  r.afWeight[0] = 0.5f;
  for (uint32_t i = 0; i < n; ++i) {
    targets.push_back(s.in);
    r.apTarget[i] = targets.back().data();
    r.afWeight[i + 1] = 0.5f / static_cast<float>(n);
  }
  r.nTargetCount = n;
  // Uses the same base and weights as the rigid run but also takes both matrix palettes, so
  // comparing the two shows what skinning adds to the morph.
  Morphing_PN_4W32 c(s.pos.floats(), s.dir.floats(), 0, kBones, s.out.data(), s.in.data(), kVertices, &r);
  for (auto _ : state) {
    c.Execute();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.inBytes) * (n + 1));
}
BENCHMARK(BM_MorphingSkin)->DenseRange(1, 8);

}  // namespace

BENCHMARK_MAIN();
