/*
 * Finds the leaves of the map's binary tree that a sphere, or the box around a segment, can reach.
 * RunQueries empties the result block once and lets each query append to it, so a leaf may appear
 * twice. Both walks start at node 0, keep their own stack and read nodes through one decoder for
 * the two stored layouts. A bad child or leaf index ends that walk early, but the leaves already
 * found stay in the block.
 */
#include "game/map/parts/MapPartsTree.h"

#include <algorithm>
#include <cstring>

#include "game/map/MPR.h"

namespace MapPartsTree {

namespace {

// Axis 0 marks a leaf, with its id in nFirst. Otherwise both values are child node indices, split
// on x for axis 1 and on z for axis 2.
struct Node {
  int32_t nFirst;
  int32_t nSecond;
  int32_t nAxis;
  float fTop;
  float fSplit;
};

uint32_t NodeCount(const Nodes& n) { return n.nVersion == 3 ? ORV::CMPR::kNodeCount3 : ORV::CMPR::kNodeCount2; }

// Version 3 nodes take 12 bytes with a 16-bit top, others 16 bytes with a float top, so node 5
// starts at byte 60 or 80.
Node ReadNode(const Nodes& n, uint32_t i) {
  Node r{};
  int16_t s[3];
  uint16_t uTop;
  if (n.nVersion == 3) {
    const uint8_t* p = n.pBytes + 12u * i;
    std::memcpy(s, p, 6);
    std::memcpy(&uTop, p + 6, 2);
    std::memcpy(&r.fSplit, p + 8, 4);
    r.nAxis = s[2];
    r.fTop = static_cast<float>(uTop);
  } else {
    const uint8_t* p = n.pBytes + 16u * i;
    std::memcpy(s, p, 4);
    std::memcpy(&r.nAxis, p + 4, 4);
    std::memcpy(&r.fSplit, p + 8, 4);
    std::memcpy(&r.fTop, p + 12, 4);
  }
  r.nFirst = s[0];
  r.nSecond = s[1];
  return r;
}

// Nodes seen in one walk.
struct Visited {
  // Expanding a node only once makes a walk end even if child links form a loop.
  uint32_t au[ORV::CMPR::kNodeCount3 / 32 + 1] = {};
  // True the first time.
  bool Mark(uint32_t i) {
    const uint32_t b = 1u << (i & 31);
    if (au[i >> 5] & b) return false;
    au[i >> 5] |= b;
    return true;
  }
};

bool InRange(const Nodes& n, int32_t i) { return i >= 0 && static_cast<uint32_t>(i) < NodeCount(n); }

// Appends a leaf id; false when the id is outside the leaf count.
bool AddLeaf(const Nodes& n, int32_t nLeaf, MapPartsResultBlock* pOut) {
  if (nLeaf < 0 || static_cast<uint32_t>(nLeaf) >= n.uLeafCount) return false;
  // A full block drops the id but still reports success, so the walk goes on.
  if (pOut->nCount < MapPartsResultBlock::kCapacity) pOut->anLeaf[pOut->nCount++] = static_cast<int16_t>(nLeaf);
  return true;
}

struct BoxItem {
  int32_t nNode;
  float afLo[2];  // x, z
  float afHi[2];
};

}  // namespace

bool WalkSphere(const Nodes& nodes, const float* c, float r, MapPartsResultBlock* pOut) {
  if (!nodes.pBytes) return false;
  Visited seen;
  // Each expanded node adds at most one entry net, so node count plus one is enough.
  int32_t anStack[ORV::CMPR::kNodeCount3 + 1];
  int32_t nTop = 0;
  anStack[nTop++] = 0;
  while (nTop > 0) {
    const int32_t i = anStack[--nTop];
    if (!seen.Mark(static_cast<uint32_t>(i))) continue;
    const Node n = ReadNode(nodes, static_cast<uint32_t>(i));
    if (n.nAxis == 0) {
      if (!AddLeaf(nodes, n.nFirst, pOut)) return false;
      continue;
    }
    // The sphere's lowest point is above everything in this subtree.
    if (c[1] - r > n.fTop) continue;
    float a;
    if (n.nAxis == 1)
      a = c[0];
    else if (n.nAxis == 2)
      a = c[2];
    else
      continue;
    // With split 100, centre 98 and radius 5, the range 93 to 103 enters both children.
    const bool bFirst = n.fSplit > a - r, bSecond = n.fSplit < a + r;
    if ((bFirst && !InRange(nodes, n.nFirst)) || (bSecond && !InRange(nodes, n.nSecond))) return false;
    // The first child's subtree is walked before the second's.
    if (bSecond) anStack[nTop++] = n.nSecond;
    if (bFirst) anStack[nTop++] = n.nFirst;
  }
  return true;
}

bool WalkBox(const Nodes& nodes, const float* p0, const float* p1, MapPartsResultBlock* pOut) {
  if (!nodes.pBytes) return false;
  Visited seen;
  // Each thread has its own stack, so tasks can walk at the same time.
  static thread_local BoxItem aStack[ORV::CMPR::kNodeCount3 + 1];
  int32_t nTop = 0;
  aStack[nTop++] = {0, {std::min(p0[0], p1[0]), std::min(p0[2], p1[2])}, {std::max(p0[0], p1[0]), std::max(p0[2], p1[2])}};
  while (nTop > 0) {
    const BoxItem b = aStack[--nTop];
    if (!seen.Mark(static_cast<uint32_t>(b.nNode))) continue;
    const Node n = ReadNode(nodes, static_cast<uint32_t>(b.nNode));
    if (n.nAxis == 0) {
      if (!AddLeaf(nodes, n.nFirst, pOut)) return false;
      continue;
    }
    // Height is tested on the whole segment: the subtree is skipped only when both ends lie above
    // its top.
    if (n.fTop < p0[1] && n.fTop < p1[1]) continue;
    if (n.nAxis != 1 && n.nAxis != 2) continue;
    const int32_t k = n.nAxis == 1 ? 0 : 1;
    const bool bFirst = n.fSplit > b.afLo[k], bSecond = n.fSplit < b.afHi[k];
    if ((bFirst && !InRange(nodes, n.nFirst)) || (bSecond && !InRange(nodes, n.nSecond))) return false;
    if (bSecond) {
      BoxItem h = b;
      h.nNode = n.nSecond;
      // The box is cut at the split: x from 10 to 50 split at 30 leaves 30 to 50 here and 10 to 30
      // for the first child.
      h.afLo[k] = std::max(h.afLo[k], n.fSplit);
      aStack[nTop++] = h;
    }
    if (bFirst) {
      BoxItem l = b;
      l.nNode = n.nFirst;
      l.afHi[k] = std::min(l.afHi[k], n.fSplit);
      aStack[nTop++] = l;
    }
  }
  return true;
}

void RunQueries(const Nodes& nodes, const MapPartsQueryList& list, MapPartsResultBlock* pOut) {
  pOut->nCount = 0;
  const int32_t nCount = std::clamp(list.nCount, 0, MapPartsQueryList::kCapacity);
  for (int32_t q = 0; q < nCount; ++q) {
    const MapPartsQuery& query = list.aQuery[q];
    if (query.nKind == 0)
      WalkSphere(nodes, query.af, query.af[3], pOut);
    else if (query.nKind == 1)
      WalkBox(nodes, query.af, query.af + 3, pOut);
  }
}

}  // namespace MapPartsTree
