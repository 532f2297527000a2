/*
 * Hands out search nodes from one preallocated block, which fixes a search's node budget and frees
 * its nodes together when the allocator is destroyed.
 */
#include "game/ai/bot/PathfindingNode.h"

#include <new>

namespace ORV {

void PathNodeInit(Orv7PathfindingNode* pNode) {
  pNode->position = zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  pNode->pParent = nullptr;
  pNode->fG = 0.0f;
  pNode->fF = 0.0f;
  pNode->bInOpenList = false;
  pNode->nStep = 1;
}

void PathNodeFinish(Orv7PathfindingNode*) {}

COrv7PathfindingNodeAllocator::COrv7PathfindingNodeAllocator()
    : m_pNodes(new (std::nothrow) Orv7PathfindingNode[kNodeCount]) {
  if (m_pNodes == nullptr) return;
  for (int32_t i = 0; i < kNodeCount; ++i) {
    m_pNodes[i].nCellI = 0;
    m_pNodes[i].nCellJ = 0;
    PathNodeInit(&m_pNodes[i]);
  }
}

COrv7PathfindingNodeAllocator::~COrv7PathfindingNodeAllocator() {
  if (m_pNodes == nullptr) return;
  for (int32_t i = 0; i < kNodeCount; ++i) PathNodeFinish(&m_pNodes[i]);
  delete[] m_pNodes;
}

// The count only rises and the block never moves, so node pointers such as parent links hold until
// the allocator goes.
Orv7PathfindingNode* COrv7PathfindingNodeAllocator::Allocate() {
  if (m_pNodes == nullptr || m_nCount >= kNodeCount) return nullptr;
  return &m_pNodes[m_nCount++];
}

}  // namespace ORV
