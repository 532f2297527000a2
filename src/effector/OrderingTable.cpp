/*
 * Gathers sort point pointers in a row and puts them into drawing order, far to near. Clear resets
 * only the counts and leaves old pointers in place, so GetCount bounds what may be read. Sort
 * works on what has been added so far and therefore belongs after the last Add and before the row
 * is walked.
 */
#include "effector/OrderingTable.h"

#include <algorithm>

#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/ShaderTable.h"

namespace Effector {

bool CompareSortPoints(const CSortPoint* a, const CSortPoint* b) {
  if (a->m_fSortDepth != b->m_fSortDepth) return a->m_fSortDepth > b->m_fSortDepth;
  return a->GetSortPriority() < b->GetSortPriority();
}

COrderingTable::COrderingTable(CSortPoint** ppStorage, int32_t nCapacity) {
  for (int32_t i = 0; i < kRows; ++i) {
    m_appItems[i] = nullptr;
    m_anCapacity[i] = 0;
    m_anCount[i] = 0;
  }
  m_appItems[0] = ppStorage;
  m_anCapacity[0] = ppStorage ? nCapacity : 0;
}

void COrderingTable::Clear() {
  for (int32_t& n : m_anCount) n = 0;
}

int32_t COrderingTable::Add(int32_t nRow, CSortPoint* pPoint) {
  if (nRow < 0 || nRow >= kRows) return nRow;
  // Rows without storage have capacity 0, and 0 < -1 fails, so their null array is not touched.
  if (m_anCount[nRow] < m_anCapacity[nRow] - 1) m_appItems[nRow][m_anCount[nRow]++] = pPoint;
  return nRow;
}

void COrderingTable::Sort() {
  if (m_anCount[0] > 0) std::stable_sort(m_appItems[0], m_appItems[0] + m_anCount[0], CompareSortPoints);
}

void CSortableState::Submit() {
  // The callback captures nothing and gets a null argument, so it does not depend on this marker
  // still existing when the layer is drawn.
  if (VirtualGPU::CLayeredDrawCallBackX360* p = VirtualGPU::GetLayeredDrawCallBack())
    p->AddCallback(1, [](void*) { VirtualGPU::ApplyStatePreset(kPreset); }, nullptr);
}

}  // namespace Effector
