// The map-part geometry item: its header fields, the item's measured layout, and the values the
// load derives from them (distance class, draw kind, data layout, spheres, matrices, fix-ups).
#pragma once
#include <cstdint>

namespace MapPartData {

constexpr uint32_t kHeaderBytes = 148;
constexpr uint32_t kInstanceBytes = 16;
constexpr uint32_t kVertexBytes = 32;
constexpr uint32_t kFlagSecondTexture = 0x2;
constexpr uint32_t kFlagExtra = 0x4;
constexpr uint32_t kFlagNoColours = 0x10;
constexpr uint32_t kFlagBit22 = 0x400000;
constexpr int32_t kKindInstanced = 2;
constexpr int32_t kKindSingle = 3;

// Header offsets.
constexpr uint32_t kOffFlags = 8, kOffCull = 26, kOffSlots = 40, kSlotBytes = 24, kOffDistance = 112,
                   kOffCategory = 113, kOffCollisionFlags = 114, kOffLighting = 115, kOffAlphaOverride = 116,
                   kOffVertices = 120, kOffInstances = 128, kOffCentre = 132, kOffRadius = 144;

uint32_t ReadU32(const uint8_t* p);
float ReadF32(const uint8_t* p);
void WriteU32(uint8_t* p, uint32_t u);

// 10..80 step 10 give 0..7; 0, 1 and 2 give 2, 4 and 6; anything else -1.
int32_t DistanceClassFromCode(uint32_t uCode);
// 2 (instanced) when I >= 10, bit 4 set and bit 2 clear; else 3 (single).
int32_t ChooseDrawKind(uint32_t uFlags, uint32_t uInstances);

// uUnit x v x i, held at kMaxArrayBytes (far beyond any item) when larger.
constexpr uint64_t kMaxArrayBytes = 1ull << 40;
uint64_t ArrayBytes(uint64_t uUnit, uint64_t v, uint64_t i);

// Where the arrays of one geometry item lie (byte offsets from the item start).
struct ItemLayout {
  uint32_t uFlags = 0;
  uint32_t uVertices = 0;
  uint32_t uInstances = 0;
  uint64_t uInstancesAt = kHeaderBytes;
  uint64_t uPositionsAt = 0;
  uint64_t uAttribAAt = 0;
  uint64_t uAttribBAt = 0;
  uint64_t uColoursAt = 0;  // valid when bColours
  uint64_t uExtraAt = 0;    // valid when bExtra
  uint64_t uEnd = 0;
  bool bColours = false;
  bool bExtra = false;
};
// False when the header or any array would run past uSize bytes.
bool MeasureItem(const uint8_t* pItem, uint32_t uSize, ItemLayout* pOut);
// The same arrays sized from a bare header (no item bounds).
ItemLayout LayoutFromHeader(const uint8_t* pHeader);

// 0 paired items, 1 geometry package, 2 prebuilt buffers.
// nFirstItemCount: -1 when the parts package has no first item.
// pPartListItem1: item 1 of the part list (null when absent), uItem1Size its size.
int32_t ChooseLayout(int32_t nFirstItemCount, uint32_t uPartListItems, const uint8_t* pPartListItem1,
                     uint32_t uItem1Size);

// Instance sphere (x, y, z, radius) from a MapPartInstance record and the header.
void BuildSphere(const uint8_t* pHeader, const uint8_t* pInstance, float* pSphere);
// Row-vector 4x4 placement matrix from a MapPartInstance record.
void BuildMatrix(const uint8_t* pInstance, float* pMatrix);

// Fixes of known model data chosen by (V, slot-0 texture id). Applied to the header copy's
// cull code and to the 32-byte vertices being written.
void ApplyHeaderFixups(uint8_t* pHeader);
void ApplyVertexFixups(const uint8_t* pHeader, uint8_t* pVertices, uint32_t uVertices);

// One vertex in the 32-byte buffer layout: x, y, z, a0, b0, b1, b2, a1.
void PackVertex(const uint8_t* pPosition, const uint8_t* pAttribA, const uint8_t* pAttribB, uint8_t* pOut);

}  // namespace MapPartData
