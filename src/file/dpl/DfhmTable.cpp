#include "file/dpl/DfhmTable.h"

#include <cstddef>
#include <cstring>

namespace ORV {

bool IsDfhmMagic(const void* p) { return p != nullptr && std::memcmp(p, "DFHM", 4) == 0; }

COrv7DFhm::~COrv7DFhm() = default;

bool COrv7DFhm::Set(const void* pTable, uint32_t uSize) {
  m_pTable = nullptr;
  m_uSize = 0;
  if (pTable == nullptr || uSize < sizeof(DfhmHeader) || !IsDfhmMagic(pTable)) return false;
  m_pTable = static_cast<const uint8_t*>(pTable);
  m_uSize = uSize;
  return true;
}

bool COrv7DFhm::IsSwapped() const { return m_pTable != nullptr && m_pTable[4] != 0; }

uint32_t COrv7DFhm::Word(const void* p) const {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return IsSwapped() ? __builtin_bswap32(v) : v;
}

uint32_t COrv7DFhm::GetDataOffset() const {
  return m_pTable ? Word(m_pTable + offsetof(DfhmHeader, uDataOffset)) : 0;
}
uint32_t COrv7DFhm::GetEntryCount() const {
  return m_pTable ? Word(m_pTable + offsetof(DfhmHeader, uEntryCount)) : 0;
}
uint32_t COrv7DFhm::GetRootCount() const { return m_pTable ? Word(m_pTable + offsetof(DfhmHeader, uRootCount)) : 0; }

const DfhmEntry* COrv7DFhm::GetEntry(uint32_t uIndex) const {
  if (m_pTable == nullptr || uIndex >= GetEntryCount()) return nullptr;
  const uint64_t at = sizeof(DfhmHeader) + static_cast<uint64_t>(uIndex) * sizeof(DfhmEntry);
  if (at + sizeof(DfhmEntry) > m_uSize) return nullptr;
  return reinterpret_cast<const DfhmEntry*>(m_pTable + at);
}

uint32_t COrv7DFhm::Field(uint32_t uIndex, uint32_t uOffset) const {
  const DfhmEntry* p = GetEntry(uIndex);
  return p ? Word(reinterpret_cast<const uint8_t*>(p) + uOffset) : 0;
}

uint32_t COrv7DFhm::GetEntryKind(uint32_t i) const { return Field(i, offsetof(DfhmEntry, uKind)); }
uint32_t COrv7DFhm::GetEntryClass(uint32_t i) const { return Field(i, offsetof(DfhmEntry, uClass)); }
uint32_t COrv7DFhm::GetEntryDataOffset(uint32_t i) const { return Field(i, offsetof(DfhmEntry, uOffset)); }
uint32_t COrv7DFhm::GetEntrySize(uint32_t i) const { return Field(i, offsetof(DfhmEntry, uSize)); }
uint32_t COrv7DFhm::GetEntryAlignment(uint32_t i) const { return Field(i, offsetof(DfhmEntry, uAlignment)); }
uint32_t COrv7DFhm::GetFirstChild(uint32_t i) const { return Field(i, offsetof(DfhmEntry, uFirstChild)); }
uint32_t COrv7DFhm::GetChildCount(uint32_t i) const { return Field(i, offsetof(DfhmEntry, uChildCount)); }

}  // namespace ORV

namespace ORV {

namespace {

struct DfhmWalk {
  const COrv7DFhm& t;
  uint64_t uFileSize;
  IDfhmVisitor& v;
  uint64_t uBudget;

  bool Range(uint32_t uFirst, uint32_t uCount, int32_t nDepth) {
    if (nDepth > kDfhmMaxDepth) return false;
    if (static_cast<uint64_t>(uFirst) + uCount > t.GetEntryCount()) return false;
    if (uCount > uBudget) return false;
    uBudget -= uCount;
    for (uint32_t k = 0; k < uCount; ++k) {
      const uint32_t i = uFirst + k;
      if (t.GetEntry(i) == nullptr) return false;
      if (t.GetEntryKind(i) == kDfhmKindFolder) {
        if (!v.OnFolderBegin(i)) return false;
        if (!Range(t.GetFirstChild(i), t.GetChildCount(i), nDepth + 1)) return false;
        if (!v.OnFolderEnd(i)) return false;
      } else {
        if (static_cast<uint64_t>(t.GetEntryDataOffset(i)) + t.GetEntrySize(i) > uFileSize) return false;
        if (!v.OnFile(i)) return false;
      }
    }
    return true;
  }
};

}  // namespace

bool WalkDfhm(const COrv7DFhm& table, uint64_t uFileSize, IDfhmVisitor& visitor) {
  if (table.GetEntryCount() > 0 && table.GetEntry(table.GetEntryCount() - 1) == nullptr) return false;
  DfhmWalk w{table, uFileSize, visitor, table.GetEntryCount()};
  return w.Range(0, table.GetRootCount(), 0);
}

}  // namespace ORV
