/*
 * Keeps one global set of manoeuvre block views and answers look-ups by index, key or kind.
 * Attaching validates the bytes and stores views that point into them, so the item's memory must
 * outlive the table or override built from it. The assign tables reach the set through a
 * registered callback that turns a name hash into a block index, and GetManeuver later turns that
 * index back into a block.
 */
#include "game/flight/ManeuverDataBase.h"

#include <cstring>

#include "file/dpl/AssignTable.h"
#include "file/dpl/DplPackage.h"

namespace ORV {

namespace {

COrv7MayaManeuverDataBase* g_pManeuverDataBase = nullptr;

// Assign file 3 resolves its names in the table.
int32_t FindAssignManeuver(uint32_t uHash) { return g_pManeuverDataBase ? g_pManeuverDataBase->FindManeuver(uHash) : -1; }

int32_t ReadI32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

}  // namespace

COrv7MayaManeuverDataBase::~COrv7MayaManeuverDataBase() = default;

COrv7MayaManeuverDataBase* COrv7MayaManeuverDataBase::GetInstance() { return g_pManeuverDataBase; }

void CreateManeuverDataBase() {
  // A repeated call keeps the existing database and its blocks.
  if (!g_pManeuverDataBase) g_pManeuverDataBase = new COrv7MayaManeuverDataBase();
  RegisterAssignLookup(AssignTarget::kManeuver, FindAssignManeuver);
}

void DestroyManeuverDataBase() {
  delete g_pManeuverDataBase;
  // The registered look-up tests this pointer, so after destruction it answers -1 instead of
  // reading freed memory.
  g_pManeuverDataBase = nullptr;
}

bool COrv7MayaManeuverDataBase::AttachTable(const void* pItem, size_t nSize) {
  // The old table goes first, so a refusal leaves none; new blocks are gathered in a local vector
  // and moved in only when all have passed.
  m_blocks.clear();
  const auto* p = static_cast<const uint8_t*>(pItem);
  if (!p || nSize < 20) return false;
  const int32_t nCount = ReadI32(p + 8);
  if (nCount < 0 || static_cast<uint64_t>(nCount) * 4 > nSize - 20) return false;
  const uint64_t uArea = 20 + static_cast<uint64_t>(nCount) * 4;
  std::vector<SManeuverBlock> blocks(static_cast<size_t>(nCount));
  for (int32_t i = 0; i < nCount; ++i) {
    // Offsets count from the end of the offset array and are cut to a multiple of 4: with two
    // blocks the area starts at 28, so a stored 30 becomes 28 and the block is read at 56.
    const int64_t nOffset = static_cast<int64_t>(ReadI32(p + 20 + 4 * i) / 4) * 4;
    if (nOffset < 0 || static_cast<uint64_t>(nOffset) >= nSize - uArea) return false;
    const uint64_t uAt = uArea + static_cast<uint64_t>(nOffset);
    if (!ReadManeuverBlock(p + uAt, nSize - uAt, &blocks[static_cast<size_t>(i)])) return false;
  }
  m_blocks = std::move(blocks);
  return true;
}

bool COrv7MayaManeuverDataBase::AttachOverride(const void* pItem, size_t nSize) {
  m_bOverride = false;
  const auto* p = static_cast<const uint8_t*>(pItem);
  if (!p) return false;
  SManeuverBlock block;
  if (!ReadManeuverBlock(p, nSize, &block)) return false;
  m_override = block;
  m_bOverride = true;
  return true;
}

bool COrv7MayaManeuverDataBase::LoadTable(const CDplPackage* pPackage) {
  if (!pPackage) return AttachTable(nullptr, 0);
  return AttachTable(pPackage->GetItemData(3), pPackage->GetItemSize(3));
}

bool COrv7MayaManeuverDataBase::LoadOverride(const CDplPackage* pPackage) {
  if (!pPackage) return AttachOverride(nullptr, 0);
  return AttachOverride(pPackage->GetItemData(0), pPackage->GetItemSize(0));
}

const SManeuverBlock* COrv7MayaManeuverDataBase::GetBlock(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return nullptr;
  return &m_blocks[static_cast<size_t>(nIndex)];
}

int32_t COrv7MayaManeuverDataBase::FindIndex(int32_t nKey) const {
  for (int32_t i = 0; i < GetCount(); ++i)
    if (m_blocks[static_cast<size_t>(i)].nKey == nKey) return i;
  return -1;
}

const SManeuverBlock* COrv7MayaManeuverDataBase::GetManeuver(int32_t nKind) const {
  if (nKind == 5) return GetOverride();
  const COrv7GlobalAssignTable* pAssign = COrv7GlobalAssignTable::GetInstance();
  if (!pAssign) return nullptr;
  // An unresolved index of -1 fails GetBlock's range check and comes back as null.
  return GetBlock(pAssign->GetFile(3).GetResolvedInSection6(nKind));
}

}  // namespace ORV
