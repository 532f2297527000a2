// Builders of skin-source vertices, palettes and skin topology blocks for the skinning tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace orv_test {

struct alignas(16) Vec4 {
  float f[4];
};

// 16-byte aligned bytes.
struct AlignedBytes {
  explicit AlignedBytes(size_t n = 0) : v((n + 15) / 16 + 1) {}
  uint8_t* data() { return reinterpret_cast<uint8_t*>(v.data()); }
  float* floats() { return reinterpret_cast<float*>(v.data()); }
  std::vector<Vec4> v;
};

inline void Identity(float* m) {
  std::memset(m, 0, 64);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}
inline void Translation(float* m, float x, float y, float z) {
  Identity(m);
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

// One skin-source vertex: position, nDirs directions, bones, weights.
struct SkinVertex {
  float p[4] = {0, 0, 0, 1};
  float d[3][4] = {};
  int32_t b[4] = {};
  float w[4] = {1, 0, 0, 0};
};

inline AlignedBytes SkinSource(const std::vector<SkinVertex>& vs, int nDirs) {
  const size_t stride = 16 * (nDirs + 1) + 32;
  AlignedBytes out(stride * vs.size());
  for (size_t i = 0; i < vs.size(); ++i) {
    uint8_t* p = out.data() + stride * i;
    std::memcpy(p, vs[i].p, 16);
    for (int k = 0; k < nDirs; ++k) std::memcpy(p + 16 * (k + 1), vs[i].d[k], 16);
    std::memcpy(p + 16 * (nDirs + 1), vs[i].b, 16);
    std::memcpy(p + 16 * (nDirs + 1) + 16, vs[i].w, 16);
  }
  return out;
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  std::memcpy(b.data() + at, &v, 4);
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  std::memcpy(b.data() + at, &v, 2);
}

// A block of one group with one submesh: triangles, one adjacency list per vertex, a face
// scratch and, when asked, a result scratch (64 bytes a vertex).
inline std::vector<uint8_t> TopologyBlock(const std::vector<uint16_t>& tris,
                                          const std::vector<std::vector<uint16_t>>& adjacency, bool bResult) {
  std::vector<uint8_t> b(64, 0);
  Put32(b, 0, 16);  // group table
  Put16(b, 4, 1);
  Put16(b, 10, 3);
  Put32(b, 16, 20);  // group entry
  Put32(b, 20, 28);  // submesh table
  Put16(b, 24, 1);
  Put32(b, 28, 32);  // record
  const uint32_t nTris = static_cast<uint32_t>(tris.size() / 3);
  Put32(b, 32, nTris);
  size_t at = 64;
  Put32(b, 32 + 4, static_cast<uint32_t>(at - 32));
  for (uint16_t t : tris) Put16(b, at, t), at += 2;
  Put32(b, 32 + 12, static_cast<uint32_t>(at - 32));
  for (const auto& list : adjacency) {
    for (uint16_t t : list) Put16(b, at, t), at += 2;
    Put16(b, at, 0xFFFF), at += 2;
  }
  at = (at + 15) & ~size_t{15};
  if (nTris) Put32(b, 32 + 28, static_cast<uint32_t>(at - 32));
  at += 16 * nTris;
  if (bResult) {
    Put32(b, 32 + 24, static_cast<uint32_t>(at - 32));
    at += 64 * adjacency.size();
  }
  b.resize(at, 0);
  return b;
}

}  // namespace orv_test
