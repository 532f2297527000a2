/*
 * Fills a flat list from a manager's slots and walks it. A collect call rebuilds the list from the
 * start and clears the rest, so an object registered later is missing until the next collect or an
 * Add. The place in a walk is kept in the caller's cursor, so walks can nest.
 */
#include "game/object/core/ObjIterator.h"

#include <algorithm>
#include <iterator>

#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

COrv7ObjIterator::COrv7ObjIterator() { std::fill(std::begin(m_apList), std::end(m_apList), nullptr); }

// The list is dense except for the holes an unregistration inside a pass leaves until the pass
// ends; walks step over them.
COrv7ObjBase* COrv7ObjIterator::Begin(COrv7ObjIteratorHandle& cursor) const {
  cursor.m_nPosition = 0;
  COrv7ObjBase* pObj = GetAt(0);
  // Entry 0 may be a hole while later entries are filled; Next goes on from there.
  return pObj ? pObj : Next(cursor);
}

COrv7ObjBase* COrv7ObjIterator::Next(COrv7ObjIteratorHandle& cursor) const {
  while (cursor.m_nPosition < m_nCount && cursor.m_nPosition < kCapacity) {
    ++cursor.m_nPosition;
    if (COrv7ObjBase* pObj = GetAt(cursor.m_nPosition)) return pObj;
  }
  return nullptr;
}

void COrv7ObjIterator::CollectAll(const COrv7ObjManager& manager) {
  m_nCount = 0;
  for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i)
    if (COrv7ObjBase* pObj = manager.GetObj(i)) m_apList[m_nCount++] = pObj;
  ClearTail();
}

void COrv7ObjIterator::Collect(const COrv7ObjManager& manager) {
  // In a pilot mission without mission rules the option word is not looked at.
  if (COrv7PlayMode::IsPilotMission() && !COrv7PlayMode::IsMissionRules()) {
    CollectAll(manager);
    return;
  }
  m_nCount = 0;
  for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) {
    COrv7ObjBase* pObj = manager.GetObj(i);
    // Option word 0 passes whatever the filter. Filter 2 also takes word 3, while the initial
    // filter -1 takes word 0 alone.
    if (pObj && (pObj->m_nOptionWord == 0 || pObj->m_nOptionWord == m_nFilter + 1)) m_apList[m_nCount++] = pObj;
  }
  ClearTail();
}

void COrv7ObjIterator::SetFilterAndCollect(int32_t nFilter, const COrv7ObjManager& manager) {
  m_nFilter = nFilter;
  Collect(manager);
}

void COrv7ObjIterator::Clear() {
  m_nCount = 0;
  ClearTail();
}

COrv7ObjBase* COrv7ObjIterator::GetAt(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < m_nCount && nIndex < kCapacity ? m_apList[nIndex] : nullptr;
}

void COrv7ObjIterator::Add(COrv7ObjBase* pObj) {
  if (pObj && m_nCount < kCapacity) m_apList[m_nCount++] = pObj;
}

void COrv7ObjIterator::ClearTail() {
  std::fill(m_apList + std::clamp(m_nCount, 0, kCapacity), std::end(m_apList), nullptr);
}

}  // namespace ORV
