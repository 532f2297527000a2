/*
 * Shares one heap block among copies through a separately allocated count and frees both with the
 * last holder. The count is a plain integer, so holders on several threads need a lock of their
 * own.
 */
#include "net/KelvSharedBlock.h"

#include <cstring>

#include "net/KelvNetUtil.h"

namespace KELV {

CKelvSharedBlock::CKelvSharedBlock(void* pBlock) {
  if (pBlock == nullptr) return;
  m_pCount = static_cast<int32_t*>(KelvAlloc(sizeof(int32_t)));
  // The constructor owns the block even when the count cannot be made: it frees the block and
  // stays empty, so the caller must not free it.
  if (m_pCount == nullptr) {
    KelvFree(pBlock);
    return;
  }
  *m_pCount = 1;
  m_pBlock = static_cast<uint8_t*>(pBlock);
}

CKelvSharedBlock::CKelvSharedBlock(const CKelvSharedBlock& other) : m_pBlock(other.m_pBlock), m_pCount(other.m_pCount) {
  if (m_pCount != nullptr) ++*m_pCount;
}

CKelvSharedBlock& CKelvSharedBlock::operator=(const CKelvSharedBlock& other) {
  if (this == &other) return *this;
  // Taking the new share before dropping the old keeps the count above zero: between two holders
  // of one block it goes 2, 3, 2.
  if (other.m_pCount != nullptr) ++*other.m_pCount;
  Drop();
  m_pBlock = other.m_pBlock;
  m_pCount = other.m_pCount;
  return *this;
}

void CKelvSharedBlock::Drop() {
  if (m_pCount != nullptr && --*m_pCount == 0) {
    KelvFree(m_pBlock);
    KelvFree(m_pCount);
  }
  m_pBlock = nullptr;
  m_pCount = nullptr;
}

uint32_t CKelvSharedBlock::Size() const {
  if (m_pBlock == nullptr) return 0;
  uint32_t n;
  // The block's first four bytes hold its size, so it must be at least that long; memcpy reads
  // them at any alignment.
  std::memcpy(&n, m_pBlock, 4);
  return n;
}

}  // namespace KELV
