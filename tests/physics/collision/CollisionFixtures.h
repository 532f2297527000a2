// Collision model blocks built in memory for the tests and the fuzz seeds.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <vector>

#include "core/math/Matrix.h"
#include "physics/collision/CollisionModel.h"

namespace coltest {

inline zylib::Vector4 P(float x, float y, float z) { return zylib::Vector4{x, y, z, 1.0f}; }

struct Tri {
  std::array<float, 3> a, b, c;
};

class ModelBuilder {
public:
  ModelBuilder(const char* pszMagic, uint8_t uModelFlags, uint16_t uMatrices, uint16_t uParts)
      : m_uParts(uParts) {
    m_b.assign(80 + 8 * uParts, 0);
    std::memcpy(m_b.data(), pszMagic, 4);
    Put16(16, uParts);
    Put16(18, uMatrices);
    Put32(20, 80);
    m_b[36] = uModelFlags;
    PutF(40, 1.0f);
    Align();
  }

  // A part with a box (and, when oriented, an axis-aligned oriented box of the same extent at
  // the same place). Returns the part's offset.
  uint32_t AddBoxPart(uint16_t i, std::array<float, 3> c, std::array<float, 3> h, uint8_t uFlags,
                      uint16_t uMatrix = 0, uint8_t uPriority = 0, float fRadius = 5.0f) {
    const bool bOriented = (uFlags & COrv7CollisionPart::kOriented) != 0;
    const uint32_t p = Grow(bOriented ? 160 : 128);
    Put32(8 * i + 80, p);
    Put32(p + 0, 32);
    Put16(p + 20, uMatrix);
    m_b[p + 28] = uPriority;
    m_b[p + 29] = uFlags;
    m_b[p + 30] = 0;
    for (int k = 0; k < 3; ++k) {
      PutF(p + 32 + 4 * k, c[k]);
      PutF(p + 48 + 4 * k, h[k]);
    }
    if (bOriented) {
      const uint32_t o = p + 64;
      for (int k = 0; k < 3; ++k) PutF(o + 4 * k, c[k]);
      PutF(o + 12, 1.0f);
      for (int a = 0; a < 3; ++a) PutF(o + 16 + 16 * a + 4 * a, 1.0f);
      for (int k = 0; k < 3; ++k) PutF(o + 64 + 4 * k, h[k]);
    } else {
      PutF(p + 32 + 80, fRadius);
    }
    return p;
  }

  // Adds a packet block (flag 0x80 parts) of the triangles to a part; the stored normal is the
  // cross product of the two edges.
  void AddPackets(uint32_t uPart, const std::vector<Tri>& tris) {
    const uint32_t nPackets = static_cast<uint32_t>((tris.size() + 3) / 4);
    const uint32_t blk = Grow(16 + 192 * nPackets);
    Put16(blk + 2, static_cast<uint16_t>(nPackets));
    for (size_t t = 0; t < tris.size(); ++t) {
      const uint32_t pk = blk + 16 + 192 * static_cast<uint32_t>(t / 4);
      const int lane = static_cast<int>(t % 4);
      const Tri& tr = tris[t];
      float e1[3], e2[3];
      for (int k = 0; k < 3; ++k) {
        e1[k] = tr.b[k] - tr.a[k];
        e2[k] = tr.c[k] - tr.a[k];
      }
      const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      for (int k = 0; k < 3; ++k) {
        PutF(pk + 16 * k + 4 * lane, tr.a[k]);
        PutF(pk + 16 * (3 + k) + 4 * lane, e1[k]);
        PutF(pk + 16 * (6 + k) + 4 * lane, e2[k]);
        PutF(pk + 16 * (9 + k) + 4 * lane, n[k]);
      }
    }
    AttachBlock(uPart, blk);
  }

  // Adds an indexed block: each triangle gets its own face normal (b - a) x (c - a), normalised.
  uint32_t AddIndexed(uint32_t uPart, const std::vector<Tri>& tris) {
    const uint32_t nv = static_cast<uint32_t>(3 * tris.size()), nn = static_cast<uint32_t>(tris.size());
    const uint32_t blk = Grow(16 + 16 * nv + 16 * nn + 8 * nn);
    Put16(blk + 2, static_cast<uint16_t>(nv));
    Put16(blk + 4, static_cast<uint16_t>(nn));
    Put16(blk + 6, static_cast<uint16_t>(nn));
    for (uint32_t t = 0; t < nn; ++t) {
      const Tri& tr = tris[t];
      const std::array<float, 3>* v[3] = {&tr.a, &tr.b, &tr.c};
      for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) PutF(blk + 16 + 16 * (3 * t + k) + 4 * j, (*v[k])[j]);
        PutF(blk + 16 + 16 * (3 * t + k) + 12, 1.0f);
      }
      float e1[3], e2[3];
      for (int k = 0; k < 3; ++k) {
        e1[k] = tr.b[k] - tr.a[k];
        e2[k] = tr.c[k] - tr.a[k];
      }
      float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int j = 0; j < 3; ++j) PutF(blk + 16 + 16 * nv + 16 * t + 4 * j, l > 0 ? n[j] / l : 0.0f);
      const uint32_t tri = blk + 16 + 16 * nv + 16 * nn + 8 * t;
      Put16(tri, static_cast<uint16_t>(3 * t));
      Put16(tri + 2, static_cast<uint16_t>(3 * t + 1));
      Put16(tri + 4, static_cast<uint16_t>(3 * t + 2));
      Put16(tri + 6, static_cast<uint16_t>(t));
    }
    AttachBlock(uPart, blk);
    return blk;
  }

  std::vector<uint8_t>& Finish() {
    Put32(24, static_cast<uint32_t>(m_b.size()));
    return m_b;
  }
  std::vector<uint8_t>& Bytes() { return m_b; }

  void Put16(uint32_t at, uint16_t v) { std::memcpy(&m_b[at], &v, 2); }
  void Put32(uint32_t at, uint32_t v) { std::memcpy(&m_b[at], &v, 4); }
  void PutF(uint32_t at, float v) { std::memcpy(&m_b[at], &v, 4); }

private:
  void Align() {
    while (m_b.size() % 16) m_b.push_back(0);
  }
  uint32_t Grow(size_t n) {
    Align();
    const uint32_t at = static_cast<uint32_t>(m_b.size());
    m_b.resize(m_b.size() + n, 0);
    return at;
  }
  // One triangle block per part: its array of one offset.
  void AttachBlock(uint32_t uPart, uint32_t blk) {
    const uint32_t arr = Grow(16);
    Put32(arr, blk);
    Put32(uPart + 8, arr);
    Put16(uPart + 22, 1);
  }

  std::vector<uint8_t> m_b;
  uint16_t m_uParts;
};

inline std::vector<zylib::Matrix44> Identities(size_t n) {
  std::vector<zylib::Matrix44> v(n);
  for (auto& m : v) m.SetIdentity();
  return v;
}

// A flat square of two triangles at height y facing up, spanning [-s, s] on x and z.
inline std::vector<Tri> FlatSquare(float y, float s) {
  return {Tri{{-s, y, -s}, {-s, y, s}, {s, y, -s}}, Tri{{s, y, -s}, {-s, y, s}, {s, y, s}}};
}

}  // namespace coltest
