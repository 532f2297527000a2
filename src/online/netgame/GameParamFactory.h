// The parameter blocks the networking library keeps for the game (room, lobby search result and
// member blocks, each starting with its byte size) and the allocator that serves the library's
// allocations from the program heap.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/KelvNetUtil.h"
#include "net/KelvSharedBlock.h"

namespace ORV {

class COrv7NetworkAllocator : public KELV::IAllocator {
public:
  void* Allocate(size_t nBytes) override;
  // Null does nothing.
  void Release(void* pBlock) override;
};

class CGameParamFactory : public KELV::CGameParamFactory {
public:
  static constexpr uint32_t kRoomBlockSize = 100;
  static constexpr uint32_t kSearchBlockSize = 60;
  static constexpr uint32_t kUserBlockSize = 100;
  // The size of a kind's block, 0 for an unknown kind.
  static uint32_t BlockSize(int32_t nKind);
  // Writes a kind's initial values into a block of BlockSize bytes.
  static void InitBlock(int32_t nKind, uint8_t* pBlock);

  // A new factory from the allocator (null on failure).
  KELV::CGameParamFactory* CreateInstance(KELV::IAllocator* pAllocator) override;
  // A new block of the kind from the allocator, initialised; null for another kind or a failed
  // allocation.
  void* CreateBlock(int32_t nKind, KELV::IAllocator* pAllocator) override;
  void Release() override;

private:
  KELV::IAllocator* m_pOwner = nullptr;
};

}  // namespace ORV
