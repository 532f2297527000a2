// Parameter trees: Txtio documents in the packed form, read in place. Node
// header word 0 is the offset from the node to its value area, word 1 the
// offset to its child table (0 = none); a child table is a 32-bit count and one
// 32-bit entry per child: >= 0 the offset from the table to the child node,
// < 0 a shared reference whose bits 0-30 are the node's offset from the tree
// base. Every node, table and value is checked to lie inside the tree's block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/RelOffset.h"

namespace ORV {

// One tree image: its block (the tree base is the block's start).
struct ParamTreeImage {
  RelBlock block;

  void Attach(const void* pRoot, uint32_t uSize) {
    block.pBase = static_cast<const uint8_t*>(pRoot);
    block.nSize = pRoot ? uSize : 0;
  }
  const uint8_t* Root() const { return block.nSize >= 16 ? block.pBase : nullptr; }
  // The value area; null for a null node, word 0 of 0, or fewer than uNeed bytes inside the block.
  const uint8_t* NodeValue(const void* pNode, uint32_t uNeed = 0) const;
  // The child table; null when word 1 is 0 or the table's entries do not fit in the block.
  const uint8_t* NodeChildren(const void* pNode) const;
  // The count word of a child table (0 for null).
  int32_t ChildCount(const void* pTable) const;
  // Child i: null when i is not below the count, the node does not fit, or an
  // inline child is empty (both header words 0).
  const uint8_t* ChildNode(const void* pTable, int32_t nIndex) const;
  // Bytes of the block from p on (0 outside): how much of a value area may be read.
  size_t BytesAfter(const void* p) const { return block.BytesAfter(p); }
};

// Depth-first walk bookkeeping: the path of nodes being visited (a node met
// again on its own path is a cycle), a depth cap and a budget of visits (shared
// references can make a small image name an exponential number of paths).
struct ParamTreeWalk {
  static constexpr int32_t kMaxDepth = 64;
  static constexpr uint32_t kMaxVisits = 1u << 20;

  const void* apPath[kMaxDepth];
  int32_t nDepth = 0;
  uint32_t uVisits = 0;
  bool bFailed = false;

  // False (and failed) when the node is on the path, the path is full or the budget is spent.
  bool Enter(const void* pNode);
  void Leave() { --nDepth; }
};

// Bytes of uPerChild for every child-table slot below pNode, over the whole
// subtree (walk.bFailed on a bad image).
int64_t CountPackedChildren(const ParamTreeImage& img, ParamTreeWalk& walk, const uint8_t* pNode,
                            uint32_t uPerChild);

// The process-wide tree base and the primitives over it (trees are read one at
// a time on the main thread). setTreeBase is given the size of the block the
// tree lies in; nothing outside it is read.
void setTreeBase(const void* pRoot, uint32_t uSize);
const ParamTreeImage& getTreeImage();
const uint8_t* getNodeValue(const void* pNode);
const uint8_t* getNodeChildren(const void* pNode);
int32_t getChildCount(const void* pTable);
const uint8_t* getChildNode(const void* pTable, int32_t nIndex);

// Fixed-record table views over a table block that another part loads. The
// block size is given so the count is checked against it: records beyond the
// block are not counted.
class CParamTable16 {
public:
  bool Attach(const void* pBlock, uint32_t uSize);
  uint32_t GetCount() const { return m_uCount; }
  const uint8_t* GetItem(uint32_t i) const { return m_pBlock + 16 + i * 16u; }

private:
  const uint8_t* m_pBlock = nullptr;
  uint32_t m_uCount = 0;
};

class CParamTable32 {
public:
  bool Attach(const void* pBlock, uint32_t uSize);
  uint32_t GetCount() const { return m_uCount; }
  uint32_t GetRecordSize() const { return m_uRecord; }
  const uint8_t* GetItem(uint32_t i) const { return m_pBlock + 16 + i * m_uRecord; }

private:
  const uint8_t* m_pBlock = nullptr;
  uint32_t m_uCount = 0;
  uint32_t m_uRecord = 32;
};

}  // namespace ORV
