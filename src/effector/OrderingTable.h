// The ordering table: the sort points the effect library draws with blending this frame, sorted
// back to front. Five rows; only row 0 has storage. It holds pointers for one frame and owns
// nothing.
#pragma once
#include <cstdint>

#include "engine/vgpu/SortPoint.h"

namespace Effector {

// True when a is drawn before b: the farther first, then the lower sort priority.
bool CompareSortPoints(const CSortPoint* a, const CSortPoint* b);

class COrderingTable {
public:
  static constexpr int32_t kRows = 5;
  // Row 0 gets the storage; rows 1 to 4 have none, so nothing is ever added to them.
  COrderingTable(CSortPoint** ppStorage, int32_t nCapacity);
  virtual ~COrderingTable() = default;

  void Clear();
  // Stored while the row's count is below its capacity - 1; returns the row.
  int32_t Add(int32_t nRow, CSortPoint* pPoint);
  // No bounds check: callers walk 0 to GetCount - 1.
  CSortPoint* Get(int32_t nRow, int32_t nIndex) const { return m_appItems[nRow][nIndex]; }
  int32_t GetCount(int32_t nRow) const { return nRow >= 0 && nRow < kRows ? m_anCount[nRow] : 0; }
  // Sorts row 0 (stable).
  void Sort();

private:
  CSortPoint** m_appItems[kRows];
  int32_t m_anCapacity[kRows];
  int32_t m_anCount[kRows];
};

// A render-state marker among the sort points: its submit queues preset 30 into layer 1, so the
// switch comes after every farther point's draws. Depth and priority stay 0.
class CSortableState : public CSortPoint {
public:
  static constexpr uint32_t kPreset = 30;
  int32_t GetKind() const override { return 5; }
  void Submit() override;
  void SetValues(float f) {
    for (float& v : m_afValues) v = f;
  }
  const float* GetValues() const { return m_afValues; }

private:
  float m_afValues[5] = {};
};

}  // namespace Effector
