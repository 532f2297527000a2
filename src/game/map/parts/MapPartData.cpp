/*
 * Turns the raw bytes of a geometry item into what the map-part load needs: array offsets, draw
 * choices, bounds, placement and corrected vertices. The functions share no state and copy fields
 * with memcpy, so the byte pointers need no alignment. LayoutFromHeader takes the header's counts
 * as they are; MeasureItem adds the bounds check for an item of known size. The fix-ups change
 * data in place, so they belong on the caller's copies.
 */
#include "game/map/parts/MapPartData.h"

#include <cmath>
#include <cstring>

namespace MapPartData {

uint32_t ReadU32(const uint8_t* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  return u;
}

float ReadF32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

void WriteU32(uint8_t* p, uint32_t u) { std::memcpy(p, &u, 4); }

namespace {
void WriteF32(uint8_t* p, float f) { std::memcpy(p, &f, 4); }
}  // namespace

int32_t DistanceClassFromCode(uint32_t uCode) {
  switch (uCode) {
    case 10: return 0;
    case 20: return 1;
    case 0:
    case 30: return 2;
    case 40: return 3;
    case 1:
    case 50: return 4;
    case 60: return 5;
    case 2:
    case 70: return 6;
    case 80: return 7;
    default: return -1;
  }
}

int32_t ChooseDrawKind(uint32_t uFlags, uint32_t uInstances) {
  return uInstances >= 10 && (uFlags & kFlagNoColours) && !(uFlags & kFlagExtra) ? kKindInstanced : kKindSingle;
}

uint64_t ArrayBytes(uint64_t uUnit, uint64_t v, uint64_t i) {
  // 32-bit counts: the product of two of them times 8 would not fit 64 bits.
  const unsigned __int128 n = static_cast<unsigned __int128>(uUnit) * v * i;
  // The cap lets LayoutFromHeader add two such products to its offsets without wrapping 64 bits,
  // yet it exceeds any 32-bit size, so MeasureItem still rejects the item.
  return n > kMaxArrayBytes ? kMaxArrayBytes : static_cast<uint64_t>(n);
}

ItemLayout LayoutFromHeader(const uint8_t* h) {
  ItemLayout l;
  l.uFlags = ReadU32(h + kOffFlags);
  l.uVertices = ReadU32(h + kOffVertices);
  l.uInstances = ReadU32(h + kOffInstances);
  const uint64_t v = l.uVertices, i = l.uInstances;
  // The arrays follow one another without padding. With 100 vertices, 2 instances and flags 0,
  // instances start at 148, positions at 180, the attribute arrays at 1380 and 2180, colours at
  // 3380, and the end is 4180.
  l.uInstancesAt = kHeaderBytes;
  l.uPositionsAt = kHeaderBytes + 16 * i;
  l.uAttribAAt = l.uPositionsAt + 12 * v;
  l.uAttribBAt = l.uAttribAAt + 8 * v;
  uint64_t at = l.uAttribBAt + 12 * v;
  l.bColours = !(l.uFlags & kFlagNoColours);
  l.bExtra = (l.uFlags & kFlagExtra) != 0;
  if (l.bColours) {
    l.uColoursAt = at;
    at += ArrayBytes(4, v, i);
  }
  if (l.bExtra) {
    l.uExtraAt = at;
    at += ArrayBytes(8, v, i);
  }
  l.uEnd = at;
  return l;
}

bool MeasureItem(const uint8_t* pItem, uint32_t uSize, ItemLayout* pOut) {
  if (!pItem || uSize < kHeaderBytes) return false;
  const ItemLayout l = LayoutFromHeader(pItem);
  // Compared in 64 bits; on failure *pOut stays untouched.
  if (l.uEnd > uSize) return false;
  *pOut = l;
  return true;
}

int32_t ChooseLayout(int32_t nFirstItemCount, uint32_t uPartListItems, const uint8_t* pItem1, uint32_t uItem1Size) {
  if (nFirstItemCount < 0) return 0;
  if (nFirstItemCount == 5) return 2;
  if (uPartListItems > 1 && pItem1 && uItem1Size > 4 && pItem1[4] == '2') return 0;
  return 1;
}

void BuildSphere(const uint8_t* h, const uint8_t* pInstance, float* s) {
  const float x0 = ReadF32(pInstance), y0 = ReadF32(pInstance + 4), z0 = ReadF32(pInstance + 8);
  const float yaw = ReadF32(pInstance + 12);
  const float cx = ReadF32(h + kOffCentre), cy = ReadF32(h + kOffCentre + 4), cz = ReadF32(h + kOffCentre + 8);
  const float c = std::cos(-yaw), sn = std::sin(-yaw);
  // Matches the rotation of BuildMatrix: at a yaw of 90 degrees a centre of (1, 0, 0) turns to (0,
  // 0, -1) before the position is added.
  s[0] = c * cx - sn * cz + x0;
  s[1] = cy + y0;
  s[2] = sn * cx + c * cz + z0;
  s[3] = ReadF32(h + kOffRadius);
}

void BuildMatrix(const uint8_t* pInstance, float* m) {
  const float yaw = ReadF32(pInstance + 12);
  const float c = std::cos(yaw), s = std::sin(yaw);
  const float afRows[16] = {c,   0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f,
                            ReadF32(pInstance), ReadF32(pInstance + 4), ReadF32(pInstance + 8), 1.0f};
  std::memcpy(m, afRows, sizeof afRows);
}

namespace {
constexpr uint32_t kTexA = 0x20002CA9, kTexB = 0x20002200, kTexC = 0x20003F2B;
uint32_t SlotTexture(const uint8_t* h) { return ReadU32(h + kOffSlots); }
}  // namespace

void ApplyHeaderFixups(uint8_t* h) {
  const uint32_t v = ReadU32(h + kOffVertices), t = SlotTexture(h);
  if ((v == 3834 && t == kTexA) || (v == 456 && t == kTexB)) {
    const uint16_t u = 2;
    std::memcpy(h + kOffCull, &u, 2);
  }
}

void ApplyVertexFixups(const uint8_t* h, uint8_t* p, uint32_t uVertices) {
  const uint32_t v = ReadU32(h + kOffVertices), t = SlotTexture(h);
  // The index ranges below are fixed, so vertices whose count differs from the header's are left
  // alone.
  if (v != uVertices) return;
  auto y = [p](uint32_t i) { return p + 32u * i + 4; };
  if (v == 3834 && t == kTexA) {
    // The shifts build on the stored heights, so a second run over the same vertices would move
    // them again.
    for (uint32_t i = 2226; i <= 2298; ++i) WriteF32(y(i), ReadF32(y(i)) - 200.0f);
    for (uint32_t i = 1770; i <= 1899; ++i) {
      const float f = ReadF32(y(i));
      if (f > 61.0f && f < 62.0f) WriteF32(y(i), f - 39.0f);
    }
  } else if (v == 126 && t == kTexC) {
    for (uint32_t i = 0; i < v; ++i) {
      const float f = ReadF32(y(i));
      // The higher band is tested first: 27 becomes 31, 24 becomes 25, and 23.5 stays.
      if (f > 26.5f)
        WriteF32(y(i), f + 4.0f);
      else if (f > 23.5f)
        WriteF32(y(i), f + 1.0f);
    }
  }
}

void PackVertex(const uint8_t* pos, const uint8_t* a, const uint8_t* b, uint8_t* o) {
  std::memcpy(o, pos, 12);
  std::memcpy(o + 12, a, 4);
  std::memcpy(o + 16, b, 12);
  std::memcpy(o + 28, a + 4, 4);
}

}  // namespace MapPartData
