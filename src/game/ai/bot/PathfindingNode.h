// Search nodes of the path search and the allocator that hands them out.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

struct Orv7PathfindingNode {
  zylib::Vector4 position;
  Orv7PathfindingNode* pParent;
  int32_t nCellI;
  int32_t nCellJ;
  float fG;  // path cost from the start
  float fF;  // g + 1.5 x heuristic
  bool bInOpenList;
  int32_t nStep;  // cells per move from this node
};

// Position (0, 0, 0, 1), no parent, g and f 0, not in the open list, step 1. The cell stays as
// it is: the search sets it whenever it hands a node out.
void PathNodeInit(Orv7PathfindingNode* pNode);
// Nothing to release.
void PathNodeFinish(Orv7PathfindingNode* pNode);

// One block of exactly 1,024 nodes per search, handed out in order and never freed singly.
class COrv7PathfindingNodeAllocator {
public:
  static constexpr int32_t kNodeCount = 1024;

  COrv7PathfindingNodeAllocator();
  ~COrv7PathfindingNodeAllocator();
  COrv7PathfindingNodeAllocator(const COrv7PathfindingNodeAllocator&) = delete;
  COrv7PathfindingNodeAllocator& operator=(const COrv7PathfindingNodeAllocator&) = delete;

  // The next node, or null once all 1,024 are handed out (or the block could not be had).
  Orv7PathfindingNode* Allocate();
  int32_t GetCount() const { return m_nCount; }

private:
  Orv7PathfindingNode* m_pNodes;
  int32_t m_nCount = 0;
};

}  // namespace ORV
