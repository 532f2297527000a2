// A block shared between holders: the block and a separately allocated 32-bit count, both from
// the library allocator. The holder that drops the last share releases both.
#pragma once
#include <cstdint>

namespace KELV {

class CKelvSharedBlock {
public:
  CKelvSharedBlock() = default;
  // Takes ownership of a block from KelvAlloc (null makes an empty share).
  explicit CKelvSharedBlock(void* pBlock);
  CKelvSharedBlock(const CKelvSharedBlock& other);
  CKelvSharedBlock& operator=(const CKelvSharedBlock& other);
  ~CKelvSharedBlock() { Drop(); }
  void Drop();
  uint8_t* Get() const { return m_pBlock; }
  // The size in the block's first 32-bit field; 0 for an empty share.
  uint32_t Size() const;
  int32_t UseCount() const { return m_pCount != nullptr ? *m_pCount : 0; }

private:
  uint8_t* m_pBlock = nullptr;
  int32_t* m_pCount = nullptr;
};

// The game's parameter-block maker, handed to the session core at creation.
class CGameParamFactory {
public:
  virtual ~CGameParamFactory() = default;
  // Builds the instance the core keeps (released with Release).
  virtual CGameParamFactory* CreateInstance(class IAllocator* pAllocator) = 0;
  // A fresh block of the kind from the allocator, its first 32-bit field its size; null for an
  // unknown kind.
  virtual void* CreateBlock(int32_t nKind, class IAllocator* pAllocator) = 0;
  virtual void Release() = 0;
};

}  // namespace KELV
