// A content catalogue's table (item 0 of a "DPL_DLC_CATALOG_<n>" package) as the content refresh
// reads it: the bytes, copied into aligned storage, are taken as the catalogue and applied to the
// installed-content list. A table is kept only when the rows its count names fit its bytes; the
// rows applied are then in the list (while it has room), and nothing is read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "save/Property.h"
#include "save/platform/DlcInfoManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > (1u << 16)) return 0;
  std::vector<uint32_t> table(nSize / 4 + 1, 0);
  if (nSize) std::memcpy(table.data(), pData, nSize);
  COrv7DlcInfoManager& dlc = COrv7DlcInfoManager::GetInstance();
  dlc.Clear();
  const COrv7DlcInfoManager::Row* pRows = nullptr;
  int32_t nRows = 0;
  const bool bFits = COrv7DlcInfoManager::ReadTable(table.data(), static_cast<uint32_t>(nSize), &pRows, &nRows);
  if (bFits && static_cast<uint64_t>(nRows) * 12 + 12 > nSize) std::abort();
  if (!bFits && (pRows || nRows)) std::abort();
  if (dlc.SetCatalogue(table.data(), static_cast<uint32_t>(nSize)) != bFits) std::abort();
  if (dlc.HasCatalogue() != (bFits && nRows > 0)) std::abort();
  dlc.ApplyCatalogue();
  const COrv7PropertyDlc& list = COrv7Property::GetInstance().m_dlc;
  // The first rows, as many as the list holds, are in it.
  for (int32_t i = 0; bFits && i < nRows && i < COrv7PropertyDlc::kCapacity; ++i)
    if (!list.HasContent(pRows[i].nKind, pRows[i].nId)) std::abort();
  dlc.Clear();
  return 0;
}
