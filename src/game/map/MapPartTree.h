// The map parts' node records as the map package stores them, a bounded view over an array of
// them, and the marking of a part tree by an overlap box.
//
// Node record (kNodeSize bytes, little-endian, unaligned):
//   0  u16  first child (node index, 0 = none)
//   2  u16  next sibling (node index, 0 = none)
//   4  u8   flags: bit 0 marked, bit 1 debris spawned
//   6  u16  collision-model index (entry of the model table)
//   8  f32  box minimum x, y, z, then maximum x, y, z
//  32  f32  angle about the vertical axis, radians
//  36  f32  position x, y, z
//  48  u32  spawned mask: bit i set once sub-part i has spawned debris
// Indices count from the array's first node.
#pragma once
#include <cstddef>
#include <cstdint>

namespace physics {
struct AxisBox;
}

class COrv7MapPartTree {
public:
  static constexpr uint32_t kNodeSize = 56;
  enum : uint8_t { kMarked = 0x01, kSpawned = 0x02 };

  // A view over uCount nodes at pNodes, inside a block whose last byte is pBlockEnd - 1. False,
  // and an empty view, when the nodes do not fit.
  bool Attach(uint8_t* pNodes, uint32_t uCount, const uint8_t* pBlockEnd);
  void Detach() { m_pNodes = nullptr; m_uCount = 0; }
  uint32_t GetNodeCount() const { return m_uCount; }
  // Node i, or null when out of range.
  uint8_t* GetNode(uint32_t i) const { return i < m_uCount ? m_pNodes + static_cast<size_t>(i) * kNodeSize : nullptr; }

  static uint16_t GetFirstChild(const uint8_t* pNode);
  static uint16_t GetNextSibling(const uint8_t* pNode);
  static uint8_t GetFlags(const uint8_t* pNode) { return pNode[4]; }
  static void SetFlags(uint8_t* pNode, uint8_t uFlags) { pNode[4] = uFlags; }
  static uint16_t GetModelIndex(const uint8_t* pNode);
  static void GetBox(const uint8_t* pNode, physics::AxisBox* pBox);
  static float GetAngle(const uint8_t* pNode);
  static void GetPosition(const uint8_t* pNode, float* pXyz);
  static uint32_t GetSpawnedMask(const uint8_t* pNode);
  static void SetSpawnedMask(uint8_t* pNode, uint32_t uMask);

private:
  uint8_t* m_pNodes = nullptr;
  uint32_t m_uCount = 0;
};

// From node uNode: while the node's box overlaps the box, marks it, walks its children the same
// way and goes on with its next sibling; a chain ends at the first node that does not overlap or
// at index 0. Every index is checked against the node count and the walk visits at most that many
// nodes: a bad index or a cycle ends the whole walk, and false is returned.
bool MarkNodesByOverlap(const COrv7MapPartTree& tree, uint32_t uNode, const physics::AxisBox& box);
// MarkNodesByOverlap from the first node when the tree has nodes; true for an empty tree.
bool MarkTreeByBox(const COrv7MapPartTree& tree, const physics::AxisBox& box);
