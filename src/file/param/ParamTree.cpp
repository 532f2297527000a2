#include "file/param/ParamTree.h"

namespace ORV {

const uint8_t* ParamTreeImage::NodeValue(const void* pNode, uint32_t uNeed) const {
  if (!pNode || !block.Contains(pNode, 16)) return nullptr;
  const int32_t n = RelReadS32(pNode);
  if (n == 0) return nullptr;
  return RelTarget(block, pNode, n, uNeed);
}

const uint8_t* ParamTreeImage::NodeChildren(const void* pNode) const {
  if (!pNode || !block.Contains(pNode, 16)) return nullptr;
  const int32_t n = RelReadS32(static_cast<const uint8_t*>(pNode) + 4);
  if (n == 0) return nullptr;
  const uint8_t* pTable = RelTarget(block, pNode, n, 4);
  if (!pTable) return nullptr;
  const int32_t nCount = RelReadS32(pTable);
  if (nCount > 0 && !block.Contains(pTable, 4 + 4 * static_cast<size_t>(nCount))) return nullptr;
  return pTable;
}

int32_t ParamTreeImage::ChildCount(const void* pTable) const {
  if (!pTable || !block.Contains(pTable, 4)) return 0;
  return RelReadS32(pTable);
}

const uint8_t* ParamTreeImage::ChildNode(const void* pTable, int32_t nIndex) const {
  const int32_t nCount = ChildCount(pTable);
  if (nIndex < 0 || nIndex >= nCount) return nullptr;
  const uint8_t* pEntry = static_cast<const uint8_t*>(pTable) + 4 + 4 * static_cast<size_t>(nIndex);
  if (!block.Contains(pEntry, 4)) return nullptr;
  const int32_t e = RelReadS32(pEntry);
  if (e < 0) return RelTarget(block, block.pBase, e & 0x7FFFFFFF, 16);
  const uint8_t* pNode = RelTarget(block, pTable, e, 16);
  if (!pNode) return nullptr;
  if (RelReadU32(pNode) == 0 && RelReadU32(pNode + 4) == 0) return nullptr;
  return pNode;
}

bool ParamTreeWalk::Enter(const void* pNode) {
  if (bFailed) return false;
  if (nDepth >= kMaxDepth || ++uVisits > kMaxVisits) {
    bFailed = true;
    return false;
  }
  for (int32_t i = 0; i < nDepth; ++i) {
    if (apPath[i] == pNode) {
      bFailed = true;
      return false;
    }
  }
  apPath[nDepth++] = pNode;
  return true;
}

namespace {
ParamTreeImage g_tree;
}

void setTreeBase(const void* pRoot, uint32_t uSize) { g_tree.Attach(pRoot, uSize); }
const ParamTreeImage& getTreeImage() { return g_tree; }
const uint8_t* getNodeValue(const void* pNode) { return g_tree.NodeValue(pNode); }
const uint8_t* getNodeChildren(const void* pNode) { return g_tree.NodeChildren(pNode); }
int32_t getChildCount(const void* pTable) { return g_tree.ChildCount(pTable); }
const uint8_t* getChildNode(const void* pTable, int32_t nIndex) { return g_tree.ChildNode(pTable, nIndex); }

bool CParamTable16::Attach(const void* pBlock, uint32_t uSize) {
  m_pBlock = static_cast<const uint8_t*>(pBlock);
  m_uCount = 0;
  if (!m_pBlock || uSize < 16) return false;
  const uint32_t uCount = RelReadU32(m_pBlock + 4);
  const uint32_t uFit = (uSize - 16) / 16;
  m_uCount = uCount < uFit ? uCount : uFit;
  return uCount <= uFit;
}

bool CParamTable32::Attach(const void* pBlock, uint32_t uSize) {
  m_pBlock = static_cast<const uint8_t*>(pBlock);
  m_uCount = 0;
  m_uRecord = 32;
  if (!m_pBlock || uSize < 16) return false;
  m_uRecord = RelReadU32(m_pBlock + 4) != 0 ? 48 : 32;
  const uint32_t uCount = RelReadU32(m_pBlock + 8);
  const uint32_t uFit = (uSize - 16) / m_uRecord;
  m_uCount = uCount < uFit ? uCount : uFit;
  return uCount <= uFit;
}

}  // namespace ORV
