// Dense snapshot of a manager's objects in slot order, walked with cursors.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjManager;

// The pointers are borrowed: the list deletes nothing, so an object that goes away has to be taken
// out of it first.
class COrv7ObjIterator {
public:
  static constexpr int32_t kCapacity = 2048;

  COrv7ObjIterator();
  virtual ~COrv7ObjIterator() = default;

  COrv7ObjBase* Begin(COrv7ObjIteratorHandle& cursor) const;
  COrv7ObjBase* Next(COrv7ObjIteratorHandle& cursor) const;
  void CollectAll(const COrv7ObjManager& manager);
  void Collect(const COrv7ObjManager& manager);
  void SetFilterAndCollect(int32_t nFilter, const COrv7ObjManager& manager);
  void Clear();
  COrv7ObjBase* GetAt(int32_t nIndex) const;
  void Add(COrv7ObjBase* pObj);
  void ClearTail();
  int32_t GetCount() const { return m_nCount; }
  int32_t GetFilter() const { return m_nFilter; }

  COrv7ObjBase* m_apList[kCapacity];
  // End of the used range with holes included, so it can be larger than the number of objects a
  // walk gives.
  int32_t m_nCount = 0;
  int32_t m_nFilter = -1;
};

}  // namespace ORV
