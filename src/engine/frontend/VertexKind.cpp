/*
 * Maps stored format bytes to vertex kinds, gives the byte sizes of a kind and rewrites stored
 * vertices into the runtime layout. For a skinned kind, Layout works out the stored offsets from
 * the kind's low four bits, and ConvertOne splits one vertex between a skinning stream and a
 * static stream. The size tables and Layout describe the same layouts separately: callers can size
 * buffers from the tables, while the conversion steps by Layout's sizes, so both have to change
 * together.
 */
#include "engine/frontend/VertexKind.h"

#include <cstring>

namespace QX::Model {

namespace {

constexpr uint16_t kStored[26] = {20, 32, 24, 36, 44, 48, 56, 60, 28, 40, 32, 44, 52,
                                  56, 64, 68, 32, 48, 32, 48, 64, 64, 80, 80, 32, 48};
// Each entry is the kStored size for the same low four bits plus 4 bytes of bone indices and 16 of
// weights, as in 36 + 20 = 56 for kind 67.
constexpr uint16_t kStoredSkinned[16] = {40, 52, 44, 56, 64, 68, 76, 80, 48, 60, 52, 64, 72, 76, 84, 88};
constexpr uint16_t kSkinningSize[16] = {32, 48, 32, 48, 64, 64, 80, 80, 32, 48, 32, 48, 64, 64, 80, 80};
constexpr uint16_t kSkinningBytes[16] = {16, 32, 16, 32, 48, 48, 64, 64, 16, 32, 16, 32, 48, 48, 64, 64};
constexpr uint16_t kStaticSize[16] = {8, 8, 12, 12, 8, 12, 8, 12, 16, 16, 20, 20, 16, 20, 16, 20};

// Element set of the low three bits: normal, colour, binormal, tangent.
constexpr bool kNormal[8] = {false, true, false, true, true, true, true, true};
constexpr bool kColour[8] = {false, false, true, true, false, true, false, true};
constexpr bool kBinormal[8] = {false, false, false, false, true, true, true, true};
constexpr bool kTangent[8] = {false, false, false, false, false, false, true, true};

// Where the elements of one skinned kind lie, in bytes.
struct SkinLayout {
  uint32_t nStored, nSkin, nStatic;
  uint32_t nNormal, nColour, nBinormal, nTangent;  // stored offsets, 0 absent (position is at 0)
  uint32_t nUv, nUvBytes, nBones, nWeights;
  uint32_t nRows;  // vector rows between row 0 and the weight row
};

// Elements are packed in a fixed order from byte 12. Kind 67 has its normal at 12, colour at 24,
// uv at 28, bones at 36 and weights at 40: 56 stored bytes, 48 for skinning, 12 static.
SkinLayout Layout(VertexKind nKind) {
  const uint32_t s = nKind & 7;
  SkinLayout l{};
  uint32_t at = 12;
  if (kNormal[s]) l.nNormal = at, at += 12;
  if (kColour[s]) l.nColour = at, at += 4;
  if (kBinormal[s]) l.nBinormal = at, at += 12;
  if (kTangent[s]) l.nTangent = at, at += 12;
  l.nUv = at;
  l.nUvBytes = (nKind & 8) ? 16 : 8;
  at += l.nUvBytes;
  l.nBones = at;
  l.nWeights = at + 4;
  l.nStored = at + 20;
  l.nRows = (kNormal[s] ? 1 : 0) + (kBinormal[s] ? 1 : 0) + (kTangent[s] ? 1 : 0);
  l.nSkin = 32 + l.nRows * 16;
  l.nStatic = (kColour[s] ? 4 : 0) + l.nUvBytes;
  return l;
}

inline void ConvertOne(const SkinLayout& l, uint8_t* pOut, uint8_t* pSkin, const uint8_t* pSrc, uint8_t nBone) {
  std::memcpy(pSkin, pSrc, 12);
  for (int i = 0; i < 4; ++i) {
    const uint8_t b = pSrc[l.nBones + i];
    pSkin[12 + i] = b == 255 ? nBone : b;
  }
  uint8_t* pRow = pSkin + 16;
  // Each row takes 12 bytes and advances 16; the last 4 bytes of the row are not written.
  if (l.nNormal) std::memcpy(pRow, pSrc + l.nNormal, 12), pRow += 16;
  if (l.nBinormal) std::memcpy(pRow, pSrc + l.nBinormal, 12), pRow += 16;
  if (l.nTangent) std::memcpy(pRow, pSrc + l.nTangent, 12), pRow += 16;
  std::memcpy(pRow, pSrc + l.nWeights, 16);
  uint8_t* pStatic = pOut;
  if (l.nColour) std::memcpy(pStatic, pSrc + l.nColour, 4), pStatic += 4;
  std::memcpy(pStatic, pSrc + l.nUv, l.nUvBytes);
}

}  // namespace

// Skinned formats start at 0xC0 and give the matching rigid kind plus 64: 0xC7 becomes 73, a
// normal with 16 bytes of uv. An unknown byte gives 0, the same as 0x80, so the result alone
// cannot reveal a bad format.
VertexKind VertexKindFromFormat(uint8_t n) {
  if (n >= 0x80 && n <= 0x85) return static_cast<VertexKind>(n - 0x80);
  if (n >= 0x86 && n <= 0x8B) return static_cast<VertexKind>(n - 0x86 + 8);
  if (n == 0x98 || n == 0x99) return static_cast<VertexKind>(n - 0x98 + 6);
  if (n == 0x9E || n == 0x9F) return static_cast<VertexKind>(n - 0x9E + 14);
  if (n >= 0xC0 && n <= 0xC5) return static_cast<VertexKind>(n - 0xC0 + 64);
  if (n >= 0xC6 && n <= 0xCB) return static_cast<VertexKind>(n - 0xC6 + 72);
  if (n == 0xD8 || n == 0xD9) return static_cast<VertexKind>(n - 0xD8 + 70);
  if (n == 0xDE || n == 0xDF) return static_cast<VertexKind>(n - 0xDE + 78);
  return 0;
}

uint16_t VertexKindStoredSize(VertexKind k) {
  if (k < 26) return kStored[k];
  if (IsSkinnedVertexKind(k)) return kStoredSkinned[k - 64];
  return 0;
}
uint16_t VertexKindSkinningSize(VertexKind k) { return IsSkinnedVertexKind(k) ? kSkinningSize[k - 64] : 0; }
uint16_t VertexKindSkinningBytes(VertexKind k) { return IsSkinnedVertexKind(k) ? kSkinningBytes[k - 64] : 0; }
uint16_t VertexKindStaticSize(VertexKind k) { return IsSkinnedVertexKind(k) ? kStaticSize[k - 64] : 0; }

void ConvertVertexStream(VertexKind nKind, uint32_t nCount, void* pOut, void* pSkinningOut, const void* pSource,
                         uint32_t nDefaultBone) {
  // With no vertices the pointers are not touched, so they may be null.
  if (nCount == 0) return;
  if (nKind < 16) {
    std::memcpy(pOut, pSource, static_cast<size_t>(nCount) * kStored[nKind]);
    return;
  }
  // Kinds 16 to 25 have a stored size but no conversion, so they stop here.
  if (!IsSkinnedVertexKind(nKind)) return;
  const SkinLayout l = Layout(nKind);
  const uint8_t nBone = static_cast<uint8_t>(nDefaultBone);
  auto* o = static_cast<uint8_t*>(pOut);
  auto* s = static_cast<uint8_t*>(pSkinningOut);
  const auto* src = static_cast<const uint8_t*>(pSource);
  uint32_t n = nCount;
  // Four at a time, then the rest; both give the same bytes.
  for (; n >= 4; n -= 4) {
    ConvertOne(l, o, s, src, nBone);
    ConvertOne(l, o + l.nStatic, s + l.nSkin, src + l.nStored, nBone);
    ConvertOne(l, o + 2 * l.nStatic, s + 2 * l.nSkin, src + 2 * l.nStored, nBone);
    ConvertOne(l, o + 3 * l.nStatic, s + 3 * l.nSkin, src + 3 * l.nStored, nBone);
    o += 4 * l.nStatic;
    s += 4 * l.nSkin;
    src += 4 * l.nStored;
  }
  for (; n; --n) {
    ConvertOne(l, o, s, src, nBone);
    o += l.nStatic;
    s += l.nSkin;
    src += l.nStored;
  }
}

}  // namespace QX::Model
