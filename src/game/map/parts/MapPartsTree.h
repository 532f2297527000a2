// Query lists, result blocks and the two walks over the map-part tree nodes.
#pragma once
#include <cstdint>

// One query (32 bytes). Sphere (kind 0): centre in af[0..2], radius in af[3]. Segment (kind 1):
// first end point in af[0..2], second in af[3..5].
struct MapPartsQuery {
  float af[7];
  int32_t nKind;
};
static_assert(sizeof(MapPartsQuery) == 32);

struct MapPartsQueryList {
  static constexpr int32_t kCapacity = 256;
  MapPartsQuery aQuery[kCapacity];
  int32_t nCount;
  int32_t anPad[3];
};
static_assert(sizeof(MapPartsQueryList) == 8208);

struct MapPartsResultBlock {
  static constexpr int32_t kCapacity = 512;
  int16_t anLeaf[kCapacity];
  int32_t nCount;
  int32_t anPad[3];
};
static_assert(sizeof(MapPartsResultBlock) == 1040);

namespace MapPartsTree {

// The node area of a version-2 or version-3 tree (nodes 16 or 12 bytes) and its leaf count.
struct Nodes {
  const uint8_t* pBytes = nullptr;
  int32_t nVersion = 2;
  uint32_t uLeafCount = 0;
};

// Walks from node 0 and appends the leaf ids hit (at most 512 in the block). A child index
// outside the node area or a leaf id outside the leaf count ends the walk (false); a node
// reached a second time is not walked again.
bool WalkSphere(const Nodes& nodes, const float* pCentre, float fRadius, MapPartsResultBlock* pOut);
bool WalkBox(const Nodes& nodes, const float* pFirst, const float* pSecond, MapPartsResultBlock* pOut);
// Clears the result count and walks every query of the list in order (a count outside 0..256
// is taken as 0..256).
void RunQueries(const Nodes& nodes, const MapPartsQueryList& list, MapPartsResultBlock* pOut);

}  // namespace MapPartsTree
