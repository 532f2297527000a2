// A small Qxd20 image for the geometry readers: one rigid group of one submesh, a quad of two
// strip triangles in the plane y = 0 from (0, 0, 0) to (10, 0, 10).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace geomfixture {

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutF(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(b, at, u);
}

constexpr size_t kGroupAt = 48;
constexpr size_t kSubmeshAt = 96;
constexpr size_t kIndexAt = 144;
constexpr size_t kVertexAt = 152;
constexpr size_t kTotal = 216;

inline std::vector<uint8_t> Quad(const char* pszMagic = "QDXR") {
  std::vector<uint8_t> b(kTotal, 0);
  std::memcpy(b.data(), pszMagic, 4);
  Put32(b, 4, kTotal);
  b[8] = 2;
  b[9] = 0;
  Put16(b, 10, 1);   // groups
  Put16(b, 12, 0);   // bones 0..0
  Put16(b, 14, 0);
  Put32(b, 16, 96);  // descriptor block
  Put32(b, 20, 8);   // index section
  Put32(b, 24, 64);  // vertex section
  PutF(b, 32, 5.0f);
  PutF(b, 40, 5.0f);
  PutF(b, 44, 8.0f);
  // Group: sphere (5, 0, 5) radius 8, bone 0, one submesh at 96.
  PutF(b, kGroupAt + 0, 5.0f);
  PutF(b, kGroupAt + 8, 5.0f);
  PutF(b, kGroupAt + 12, 8.0f);
  Put16(b, kGroupAt + 42, 1);
  Put32(b, kGroupAt + 44, kSubmeshAt);
  // Submesh: 4 vertices of layout 0 (4 words), 4 indices.
  Put16(b, kSubmeshAt + 12, 4);
  Put16(b, kSubmeshAt + 32, 4);
  const uint16_t kStrip[4] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) Put16(b, kIndexAt + 2 * i, kStrip[i]);
  const float kVertex[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}};
  for (int v = 0; v < 4; ++v) {
    for (int c = 0; c < 3; ++c) PutF(b, kVertexAt + 16 * v + 4 * c, kVertex[v][c]);
    PutF(b, kVertexAt + 16 * v + 12, 1.0f);
  }
  return b;
}

}  // namespace geomfixture
