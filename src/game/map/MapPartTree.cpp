/*
 * Reads and updates packed tree nodes in place and marks the nodes whose boxes overlap a given
 * box. Attach checks that the whole node array fits before the block's end. The static accessors
 * only decode bytes at fixed offsets and do no checks, so the walk in MarkNodesByOverlap tests
 * each index before it uses a node.
 */
#include "game/map/MapPartTree.h"

#include <cstring>
#include <vector>

#include "physics/debris/BoxesOverlap.h"

namespace {
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
float F32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
}  // namespace

bool COrv7MapPartTree::Attach(uint8_t* pNodes, uint32_t uCount, const uint8_t* pBlockEnd) {
  Detach();
  // With no valid range, only an empty tree is accepted.
  if (!pNodes || !pBlockEnd || pBlockEnd < pNodes) return uCount == 0;
  const size_t nAvail = static_cast<size_t>(pBlockEnd - pNodes);
  if (static_cast<uint64_t>(uCount) * kNodeSize > nAvail) return false;
  m_pNodes = pNodes;
  m_uCount = uCount;
  return true;
}

uint16_t COrv7MapPartTree::GetFirstChild(const uint8_t* pNode) { return U16(pNode); }
uint16_t COrv7MapPartTree::GetNextSibling(const uint8_t* pNode) { return U16(pNode + 2); }
uint16_t COrv7MapPartTree::GetModelIndex(const uint8_t* pNode) { return U16(pNode + 6); }
float COrv7MapPartTree::GetAngle(const uint8_t* pNode) { return F32(pNode + 32); }
uint32_t COrv7MapPartTree::GetSpawnedMask(const uint8_t* pNode) { return U32(pNode + 48); }

void COrv7MapPartTree::GetBox(const uint8_t* pNode, physics::AxisBox* pBox) {
  for (int i = 0; i < 3; ++i) {
    pBox->min[i] = F32(pNode + 8 + 4 * i);
    pBox->max[i] = F32(pNode + 20 + 4 * i);
  }
}

void COrv7MapPartTree::GetPosition(const uint8_t* pNode, float* pXyz) {
  for (int i = 0; i < 3; ++i) pXyz[i] = F32(pNode + 36 + 4 * i);
}

void COrv7MapPartTree::SetSpawnedMask(uint8_t* pNode, uint32_t uMask) {
  // Stored low byte first, matching U32.
  for (int i = 0; i < 4; ++i) pNode[48 + i] = static_cast<uint8_t>(uMask >> (8 * i));
}

// Walks children before siblings with an explicit stack. A false return leaves the marks already
// set in place.
bool MarkNodesByOverlap(const COrv7MapPartTree& tree, uint32_t uNode, const physics::AxisBox& box) {
  const uint32_t uCount = tree.GetNodeCount();
  if (uNode >= uCount) return false;
  std::vector<uint16_t> resume;  // next siblings of the nodes whose children are being walked
  uint32_t uVisits = 0;
  uint32_t uCurrent = uNode;
  for (;;) {
    // Index 0 means no node, except on the first visit, where it can be the root.
    while (uCurrent != 0 || uVisits == 0) {
      // A proper tree visits each node at most once, so more visits than nodes means the links
      // form a loop.
      if (uCurrent >= uCount || ++uVisits > uCount) return false;
      uint8_t* pNode = tree.GetNode(uCurrent);
      physics::AxisBox nodeBox;
      COrv7MapPartTree::GetBox(pNode, &nodeBox);
      // A miss ends this chain: the node's children and its later siblings are not visited, and
      // the walk resumes from the stack.
      if (!physics::BoxesOverlap(nodeBox, box)) break;
      COrv7MapPartTree::SetFlags(pNode, COrv7MapPartTree::GetFlags(pNode) | COrv7MapPartTree::kMarked);
      resume.push_back(COrv7MapPartTree::GetNextSibling(pNode));
      uCurrent = COrv7MapPartTree::GetFirstChild(pNode);
    }
    if (resume.empty()) return true;
    uCurrent = resume.back();
    resume.pop_back();
  }
}

bool MarkTreeByBox(const COrv7MapPartTree& tree, const physics::AxisBox& box) {
  return tree.GetNodeCount() == 0 || MarkNodesByOverlap(tree, 0, box);
}
