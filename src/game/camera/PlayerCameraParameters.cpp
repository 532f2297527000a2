/*
 * Holds one process-wide byte copy of the registered camera records and hands them out by value,
 * so callers do not depend on the source item's lifetime.
 */
#include "game/camera/PlayerCameraParameters.h"

#include <cstring>
#include <vector>

namespace {
std::vector<unsigned char>& Records() {
  static std::vector<unsigned char> s_records;
  return s_records;
}
}  // namespace

void PlayerCameraTable::Register(const void* pItem, size_t uSize) {
  std::vector<unsigned char>& records = Records();
  records.clear();
  if (!pItem) return;
  // Rounds down to whole records: 300 bytes give 2 records, and the last 12 bytes are dropped.
  const size_t uCount = uSize / kRecordSize;
  const auto* p = static_cast<const unsigned char*>(pItem);
  records.assign(p, p + uCount * kRecordSize);
}

int32_t PlayerCameraTable::GetCount() { return static_cast<int32_t>(Records().size() / kRecordSize); }

bool PlayerCameraTable::CopyRecord(int32_t nIndex, PlayerCameraParameters* pOut) {
  const std::vector<unsigned char>& records = Records();
  const int32_t nCount = GetCount();
  if (nCount == 0 || !pOut) return false;
  if (nIndex < 0 || nIndex >= nCount) nIndex = 0;
  std::memcpy(static_cast<void*>(pOut), records.data() + static_cast<size_t>(nIndex) * kRecordSize, kRecordSize);
  return true;
}
