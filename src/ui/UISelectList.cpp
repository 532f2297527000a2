#include "ui/UISelectList.h"

#include <cstring>

#include "core/ProgramHeap.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"

void COrv7UISelectListBase::Move(int32_t nDirection) {
  if (m_nCount <= 0) return;
  if (nDirection == 0) m_nSelected = m_nSelected <= 0 ? m_nCount - 1 : m_nSelected - 1;
  else if (nDirection == 1) m_nSelected = m_nSelected + 1 >= m_nCount ? 0 : m_nSelected + 1;
  else return;
  FitFirstVisible();
}

void COrv7UISelectListBase::FitFirstVisible() {
  if (m_nSelected < m_nFirstVisible) m_nFirstVisible = m_nSelected;
  if (m_nSelected >= m_nFirstVisible + kRows) m_nFirstVisible = m_nSelected - kRows + 1;
  if (m_nFirstVisible < 0) m_nFirstVisible = 0;
}

int32_t COrv7UISelectListBase::RowIndex(int32_t nRow) const {
  const int64_t n = static_cast<int64_t>(m_nFirstVisible) + nRow - 1;
  return n >= 0 && n < m_nCount ? static_cast<int32_t>(n) : -1;
}

bool COrv7UISelectListReplay::Allocate() {
  if (HasBuffers()) return true;
  CProgramHeap& heap = GetProgramHeap();
  if (!m_pNames) m_pNames = static_cast<char*>(heap.Alloc(static_cast<size_t>(kNames) * kNameBytes));
  if (!m_pItems) m_pItems = static_cast<Item*>(heap.Alloc(sizeof(Item) * kNames));
  if (!HasBuffers()) {
    Release();
    return false;
  }
  std::memset(m_pNames, 0, static_cast<size_t>(kNames) * kNameBytes);
  std::memset(m_pItems, 0, sizeof(Item) * kNames);
  return true;
}

void COrv7UISelectListReplay::Release() {
  if (m_pNames) GetProgramHeap().Free(m_pNames);
  if (m_pItems) GetProgramHeap().Free(m_pItems);
  m_pNames = nullptr;
  m_pItems = nullptr;
  m_nCount = m_nSelected = m_nFirstVisible = 0;
}

const char* COrv7UISelectListReplay::GetItemName(int32_t n) const {
  const Item* p = GetItem(n);
  if (!p || !m_pNames || p->nSlot < 0 || p->nSlot >= kNames) return nullptr;
  const char* psz = m_pNames + static_cast<size_t>(p->nSlot) * kNameBytes;
  return psz[0] ? psz : nullptr;
}

void COrv7UISelectListReplay::Refresh(int32_t nListed) {
  m_nCount = m_nSelected = m_nFirstVisible = 0;
  if (!HasBuffers()) return;
  if (nListed > kNames) nListed = kNames;
  for (int32_t i = 0; i < nListed; ++i) {
    char* psz = m_pNames + static_cast<size_t>(i) * kNameBytes;
    psz[kNameBytes - 1] = 0;
    ReplayFileInfo info;
    if (!COrv7SaveLoadManager::ParseReplayFileName(&info, psz)) continue;
    if (m_pszFindName && std::strncmp(psz, m_pszFindName, kNameBytes) == 0) m_nSelected = m_nCount;
    m_pItems[m_nCount++] = Item{i, 1};
  }
  while (m_nCount < kRows) m_pItems[m_nCount++] = Item{-1, 0};
  FitFirstVisible();
}

int32_t COrv7UISelectListReplay::CountValid() const {
  int32_t n = 0;
  for (int32_t i = 0; m_pItems && i < m_nCount; ++i) n += m_pItems[i].nState == 1;
  return n;
}

void COrv7UISelectListReplay::Remove(int32_t n, int32_t nListed) {
  if (!HasBuffers() || !IsIndex(n)) return;
  const int32_t nSlot = m_pItems[n].nSlot;
  if (nSlot < 0 || nSlot >= nListed || nSlot >= kNames) return;
  std::memset(m_pNames + static_cast<size_t>(nSlot) * kNameBytes, 0, kNameBytes);
  for (int32_t i = n; i + 1 < m_nCount; ++i) m_pItems[i] = m_pItems[i + 1];
  m_pItems[m_nCount - 1] = Item{-1, 0};
  if (m_nCount > kRows) {
    --m_nCount;
    if (m_nSelected >= m_nCount) m_nSelected = m_nCount - 1;
    FitFirstVisible();
  }
}

void COrv7UISelectListSkillSlot::Refresh() {
  m_nCount = kDecks;
  m_nSelected = GetSaveRecord().GetOnline().GetSelectedSkillDeck();
  if (!IsIndex(m_nSelected)) m_nSelected = 0;
  m_nFirstVisible = 0;
  FitFirstVisible();
}

void COrv7UISelectListSkillEquip::Refresh(int32_t nDeck) {
  m_nSelected = m_nFirstVisible = 0;
  m_nCount = 0;
  if (nDeck < 0 || nDeck >= COrv7UISelectListSkillSlot::kDecks) return;
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  for (int32_t i = 0; i < kSlots; ++i) m_aItems[i] = Item{online.GetDeckSkill(nDeck, i), 0};
  m_nCount = kSlots;
}

void COrv7UISelectListSkillUsable::Refresh(int32_t /*nKind*/, bool bKeep) {
  const int32_t nKept = bKeep && GetSelected() ? GetSelected()->nSkill : -1;
  const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  m_nCount = 0;
  m_nSelected = 0;
  for (uint32_t i = 0; i < online.GetSkillCount() && m_nCount < kCapacity; ++i) {
    const COrv7SavePropertyOnline::Skill* p = online.GetSkillAt(i);
    if (!p) continue;
    if (p->nSkillId == nKept) m_nSelected = m_nCount;
    m_aItems[m_nCount++] = Item{p->nSkillId, p->nState, 0};
  }
  if (!bKeep) m_nFirstVisible = 0;
  FitFirstVisible();
}
