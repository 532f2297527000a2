// Small Qxd20 and Qxd10 images for the model tests and the fuzz seeds.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace modelimages {

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutF(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, at, v);
}

// Where the records of a built Qxd20 image lie (offsets from the header).
struct Qxd20Layout {
  size_t nGroups = 48;
  size_t nSubmeshes = 0;  // first submesh record of group 0
  size_t nMaterialA = 0;  // passes 0 of every submesh
  size_t nMaterialB = 0;  // pass 1 of submesh 1
  size_t nPropertyA0 = 0, nPropertyA1 = 0, nPropertyB0 = 0;
  size_t nIndex = 0, nVertex = 0, nSkin = 0, nNames = 0;
};

// Two groups: group 0 "body" (flags 0x8003: hidden bit, skinned... as given) with submeshes 0
// and 1, group 1 with submesh 2. Material A (shader 0x10000010, texture nTextureA, properties
// "MATERIAL_TINT" and "MATERIAL_GLOW") is pass 0 of all three; material B (shader nShaderB,
// two textures, one property) is pass 1 of submesh 1; pass 2 is empty.
// nSkinSize: bytes of the skin-source section.
inline std::vector<uint8_t> Qxd20(Qxd20Layout* pLayout = nullptr, uint32_t nTextureA = 0x30000001u,
                                  uint32_t nShaderB = 0x10000077u, size_t nSkinSize = 64) {
  Qxd20Layout l;
  const size_t nGroups = 2, nSubs = 3;
  l.nSubmeshes = 48 + nGroups * 48;
  l.nMaterialA = l.nSubmeshes + nSubs * 48;
  l.nPropertyA0 = l.nMaterialA + 32 + 24;
  l.nPropertyA1 = l.nPropertyA0 + 32;
  l.nMaterialB = l.nPropertyA1 + 32;
  l.nPropertyB0 = l.nMaterialB + 32 + 48;
  const size_t nDescriptorEnd = l.nPropertyB0 + 16 + 64;  // a matrix property
  l.nIndex = nDescriptorEnd;
  const size_t nIndexSize = 32, nVertexSize = 16 * 8;
  l.nVertex = l.nIndex + nIndexSize;
  l.nSkin = l.nVertex + nVertexSize;
  l.nNames = l.nSkin + nSkinSize;
  const std::string names = std::string("\0body\0MATERIAL_TINT\0MATERIAL_GLOW\0mShade\0", 41);
  const size_t nTotal = l.nNames + names.size();
  std::vector<uint8_t> b(nTotal, 0);
  std::memcpy(b.data(), "QDXR", 4);
  Put32(b, 4, static_cast<uint32_t>(nTotal));
  b[8] = 2;
  b[9] = 0;
  Put16(b, 10, nGroups);
  Put16(b, 12, 1);
  Put16(b, 14, 3);
  Put32(b, 16, static_cast<uint32_t>(nDescriptorEnd - 48));
  Put32(b, 20, nIndexSize);
  Put32(b, 24, nVertexSize);
  Put32(b, 28, static_cast<uint32_t>(nSkinSize));
  PutF(b, 32, 1.0f);
  PutF(b, 44, 9.0f);
  // Groups.
  for (size_t g = 0; g < nGroups; ++g) {
    const size_t at = 48 + g * 48;
    PutF(b, at, static_cast<float>(g));
    PutF(b, at + 12, 2.5f);
    Put32(b, at + 32, g == 0 ? 1 : 0);  // "body"
    Put16(b, at + 38, g == 0 ? 0x003F : 0x0008);
    Put16(b, at + 40, 2);
    Put16(b, at + 42, g == 0 ? 2 : 1);
    Put32(b, at + 44, static_cast<uint32_t>(l.nSubmeshes + (g == 0 ? 0 : 2) * 48));
  }
  // Submeshes.
  for (size_t s = 0; s < nSubs; ++s) {
    const size_t at = l.nSubmeshes + s * 48;
    Put32(b, at, static_cast<uint32_t>(s * 8));
    Put32(b, at + 4, static_cast<uint32_t>(s * 32));
    Put32(b, at + 8, 0);
    Put16(b, at + 12, 2);
    b[at + 14] = s == 2 ? 0x10 : 0x00;  // 16-byte positions (skinned for the last)
    b[at + 15] = 16;
    Put32(b, at + 16, static_cast<uint32_t>(l.nMaterialA));
    if (s == 1) Put32(b, at + 20, static_cast<uint32_t>(l.nMaterialB));
    Put16(b, at + 32, 4);
    Put16(b, at + 34, static_cast<uint16_t>(s == 1 ? 0x0005 : 0x0002));
    Put32(b, at + 44, 0xFFFFFFFFu);
  }
  // Material A: one texture, two vector properties.
  Put32(b, l.nMaterialA, 0x10000010u);
  Put16(b, l.nMaterialA + 8, 0x0123);
  Put16(b, l.nMaterialA + 10, 1);
  Put32(b, l.nMaterialA + 32, nTextureA);
  Put32(b, l.nPropertyA0, 32);
  Put32(b, l.nPropertyA0 + 4, 6);  // "MATERIAL_TINT"
  b[l.nPropertyA0 + 9] = 4;
  PutF(b, l.nPropertyA0 + 16, 0.5f);
  Put32(b, l.nPropertyA1, 0);
  Put32(b, l.nPropertyA1 + 4, 20);  // "MATERIAL_GLOW"
  b[l.nPropertyA1 + 9] = 4;
  // Material B: two textures, one matrix property.
  Put32(b, l.nMaterialB, nShaderB);
  Put16(b, l.nMaterialB + 8, 0x0010);
  Put16(b, l.nMaterialB + 10, 2);
  Put32(b, l.nMaterialB + 32, 0x30000002u);
  Put32(b, l.nMaterialB + 56, 0x0000000Au);
  Put32(b, l.nPropertyB0, 0);
  Put32(b, l.nPropertyB0 + 4, 34);  // "mShade"
  b[l.nPropertyB0 + 9] = 16;
  // Sections.
  const uint16_t strip[16] = {0, 1, 2, 3, 0xFFFF, 4, 5, 6, 0, 1, 2, 3, 0, 1, 2, 3};
  std::memcpy(&b[l.nIndex], strip, sizeof(strip));
  for (size_t i = 0; i < nVertexSize + nSkinSize; ++i) b[l.nVertex + i] = static_cast<uint8_t>(i * 7);
  std::memcpy(&b[l.nNames], names.data(), names.size());
  if (pLayout) *pLayout = l;
  return b;
}

inline std::vector<uint8_t> WithGidx(const std::vector<uint8_t>& image, uint32_t nId) {
  std::vector<uint8_t> b(16, 0);
  std::memcpy(b.data(), "GIDX", 4);
  Put32(b, 8, nId);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// Where the records of a built Qxd10 image lie.
struct Qxd10Layout {
  size_t nGroup0 = 32, nMesh0 = 64, nPart0 = 96, nVertex0 = 0, nIndex0 = 0, nMaterial = 0;
};

// One group of two meshes: mesh 0 of format nFormat0 (3 vertices, one part), mesh 1 of format
// 0x80 (3 vertices, no part), both with a 3-index strip and one 48-byte material block.
inline std::vector<uint8_t> Qxd10(uint8_t nFormat0 = 0x80, uint16_t nVersion = 1, Qxd10Layout* pLayout = nullptr) {
  Qxd10Layout l;
  const size_t nMesh1 = l.nPart0 + 32;
  l.nVertex0 = nMesh1 + 32;
  const size_t nVertexBytes0 = 8 + 3 * 88;
  const size_t nVertex1 = l.nVertex0 + nVertexBytes0;
  const size_t nVertexBytes1 = 8 + 3 * 20;
  l.nIndex0 = nVertex1 + nVertexBytes1;
  l.nMaterial = l.nIndex0 + 16;
  std::vector<uint8_t> b(l.nMaterial + 48, 0);
  std::memcpy(b.data(), "3PXQ", 4);
  Put16(b, 8, nVersion);
  Put16(b, 10, 1);
  Put16(b, 12, 12);  // first bone
  Put16(b, 14, 20);
  b[l.nGroup0] = 0x0A;  // bone-attached and a stray skinned bit the loader recomputes
  Put32(b, l.nGroup0 + 8, 2);
  for (size_t m = 0; m < 2; ++m) {
    const size_t at = m == 0 ? l.nMesh0 : nMesh1;
    Put32(b, at, static_cast<uint32_t>(l.nIndex0));
    Put32(b, at + 4, static_cast<uint32_t>(m == 0 ? l.nVertex0 : nVertex1));
    Put32(b, at + 8, static_cast<uint32_t>(l.nMaterial));
    Put32(b, at + 12, 0x10000020u + static_cast<uint32_t>(m));
    Put32(b, at + 20, m == 0 ? 1 : 0);
    Put16(b, at + 24, 2);
    Put16(b, at + 30, 5);
  }
  // Part 0: texture 0x30000001, address 1, 2, 3, filters 0, 1, mip 2, bias word, anisotropy 3.
  Put32(b, l.nPart0, 0x30000001u);
  b[l.nPart0 + 16] = 1;
  b[l.nPart0 + 17] = 2;
  b[l.nPart0 + 18] = 3;
  b[l.nPart0 + 19] = 0;
  b[l.nPart0 + 20] = 1;
  b[l.nPart0 + 21] = 2;
  Put32(b, l.nPart0 + 24, 0x3F000000u);
  b[l.nPart0 + 28] = 3;
  Put16(b, l.nVertex0, 3);
  b[l.nVertex0 + 2] = nFormat0;
  for (size_t i = 0; i < 3 * 88; ++i) b[l.nVertex0 + 8 + i] = static_cast<uint8_t>(i + 1);
  Put16(b, nVertex1, 3);
  b[nVertex1 + 2] = 0x80;
  Put16(b, l.nIndex0, 3);
  Put16(b, l.nIndex0 + 2, 0x55);
  Put16(b, l.nIndex0 + 8, 0);
  Put16(b, l.nIndex0 + 10, 1);
  Put16(b, l.nIndex0 + 12, 2);
  for (size_t i = 0; i < 48; ++i) b[l.nMaterial + i] = static_cast<uint8_t>(0xA0 + i);
  if (pLayout) *pLayout = l;
  return b;
}

}  // namespace modelimages
