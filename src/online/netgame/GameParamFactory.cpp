/*
 * Supplies zeroed, size-stamped parameter blocks and the factory that makes them. Memory comes
 * from the given allocator, or from the library's own when none is given. A factory remembers its
 * allocator, so that Release returns it to the same place.
 */
#include "online/netgame/GameParamFactory.h"

#include <cstring>
#include <new>

#include "core/ProgramHeap.h"

namespace ORV {

void* COrv7NetworkAllocator::Allocate(size_t nBytes) { return GetProgramHeap().Alloc(nBytes); }

void COrv7NetworkAllocator::Release(void* pBlock) {
  if (pBlock == nullptr) return;
  GetProgramHeap().Free(pBlock);
}

uint32_t CGameParamFactory::BlockSize(int32_t nKind) {
  switch (nKind) {
    case 0: return kRoomBlockSize;
    case 1: return kSearchBlockSize;
    case 2: return kUserBlockSize;
    default: return 0;
  }
}

void CGameParamFactory::InitBlock(int32_t nKind, uint8_t* pBlock) {
  const uint32_t n = BlockSize(nKind);
  if (n == 0 || pBlock == nullptr) return;
  std::memset(pBlock, 0, n);
  // The block's first word is its own size, which GetUserBlock checks before using a member block.
  std::memcpy(pBlock, &n, 4);
  // The lobby search block's key (after three zero words) is unset.
  if (nKind == 1) {
    const int32_t nKey = -1;
    std::memcpy(pBlock + 16, &nKey, 4);
  }
}

namespace {
void* AllocFrom(KELV::IAllocator* pAllocator, size_t n) {
  return pAllocator != nullptr ? pAllocator->Allocate(n) : KelvAlloc(n);
}
}  // namespace

KELV::CGameParamFactory* CGameParamFactory::CreateInstance(KELV::IAllocator* pAllocator) {
  void* p = AllocFrom(pAllocator, sizeof(CGameParamFactory));
  if (p == nullptr) return nullptr;
  // Constructs in memory already obtained, so Release must run the destructor itself and then free
  // the memory.
  auto* pFactory = new (p) CGameParamFactory();
  pFactory->m_pOwner = pAllocator;
  return pFactory;
}

void* CGameParamFactory::CreateBlock(int32_t nKind, KELV::IAllocator* pAllocator) {
  const uint32_t n = BlockSize(nKind);
  if (n == 0) return nullptr;
  auto* p = static_cast<uint8_t*>(AllocFrom(pAllocator, n));
  if (p == nullptr) return nullptr;
  InitBlock(nKind, p);
  return p;
}

void CGameParamFactory::Release() {
  // Copied out first, because the member must not be read after the destructor has run.
  KELV::IAllocator* pOwner = m_pOwner;
  this->~CGameParamFactory();
  if (pOwner != nullptr)
    pOwner->Release(this);
  else
    KelvFree(this);
}

}  // namespace ORV
