/*
 * Maps ids to model infos in storage the caller provides, beside an array of ids in joining order
 * that lets ReleaseAll go from newest to oldest. The list lock guards both; the other two locks
 * are only set up here and handed out. Adopt and a successful Create add a reference, Find does
 * not. Finalize releases no model, so ReleaseAll has to run before it if the references are to be
 * dropped.
 */
#include "engine/model/ModelInfoManager.h"

#include <algorithm>

namespace QX::Model {

// For a capacity of 10 this is 11 nodes plus 120 bytes; the id array starts right after the nodes
// and uses the first 40 of those bytes.
size_t ModelInfoManager::GetStorageSize(uint32_t nCapacity) {
  return (static_cast<size_t>(nCapacity) + 1) * QX::Texture::IdMap::kNodeSize + static_cast<size_t>(nCapacity) * 12;
}

// A repeated call keeps the locks and only rebinds the list. Null storage gives capacity 0, so
// Adopt then fails.
void ModelInfoManager::Initialize(void* pStorage, uint32_t nCapacity) {
  if (!m_bLocks) {
    m_lock.Init();
    m_pendingLock.Init();
    m_listLock.Init();
    m_bLocks = true;
  }
  EngineLockGuard g(m_listLock);
  // The map keeps one node spare.
  m_list.Init(pStorage ? nCapacity + 1 : 0, pStorage);
  m_pIds = pStorage ? reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pStorage) +
                                                  (static_cast<size_t>(nCapacity) + 1) * QX::Texture::IdMap::kNodeSize)
                    : nullptr;
  m_nCapacity = pStorage ? nCapacity : 0;
}

void ModelInfoManager::Finalize() {
  if (!m_bLocks) return;
  {
    EngineLockGuard g(m_listLock);
    m_list.Init(0, nullptr);
    m_pIds = nullptr;
    m_nCapacity = 0;
  }
  m_lock.Delete();
  m_pendingLock.Delete();
  m_listLock.Delete();
  m_bLocks = false;
}

HRESULT ModelInfoManager::Create(const void*, uint32_t nId, uint32_t, IModelInfo** ppOut) {
  if (ppOut) *ppOut = nullptr;
  IModelInfo* p = nullptr;
  if (Find(nId, &p) == 0) {
    p->AddRef();
    if (ppOut) *ppOut = p;
    return 0;
  }
  // The pool holds no model kind yet.
  return E_NOTIMPL;
}

int32_t ModelInfoManager::Find(uint32_t nId, IModelInfo** ppOut) {
  IModelInfo* p = nullptr;
  if (m_bLocks) {
    EngineLockGuard g(m_listLock);
    if (m_list.GetCapacity()) p = static_cast<IModelInfo*>(m_list.FindValue(nId));
  }
  if (ppOut) *ppOut = p;
  return p ? 0 : 1;
}

HRESULT ModelInfoManager::Adopt(IModelInfo* pModel) {
  uint32_t nId = 0;
  if (!pModel || !m_bLocks || pModel->GetId(&nId) != 0) return E_FAIL;
  {
    EngineLockGuard g(m_listLock);
    if (!m_list.GetCapacity() || m_list.GetCount() >= m_nCapacity || m_list.Contains(nId)) return E_FAIL;
    // Must come before Insert, while the count is still the index of the new slot. If Insert
    // fails, the slot stays outside the counted range.
    m_pIds[m_list.GetCount()] = nId;
    if (!m_list.Insert(nId, pModel)) return E_FAIL;
  }
  pModel->AddRef();
  return 0;
}

void ModelInfoManager::Remove(uint32_t nId) {
  if (!m_bLocks) return;
  EngineLockGuard g(m_listLock);
  // Taken before the removal, because the id array still holds the removed id and its end must
  // cover it.
  const uint32_t n = m_list.GetCount();
  if (!m_list.Remove(nId)) return;
  uint32_t* pEnd = m_pIds + n;
  uint32_t* p = std::find(m_pIds, pEnd, nId);
  // Closes the gap and keeps the joining order: removing 7 from 5, 7, 9 leaves 5, 9.
  if (p != pEnd) std::copy(p + 1, pEnd, p);
}

void ModelInfoManager::ReleaseAll() {
  if (!m_bLocks) return;
  for (;;) {
    IModelInfo* p = nullptr;
    {
      EngineLockGuard g(m_listLock);
      const uint32_t n = m_list.GetCount();
      if (n == 0) break;
      // Taking the last id means the array needs no shifting.
      const uint32_t nId = m_pIds[n - 1];
      p = static_cast<IModelInfo*>(m_list.FindValue(nId));
      m_list.Remove(nId);
    }
    // Called after the guard's scope has ended, so the list lock is not held while the model's own
    // code runs.
    if (p) p->Release();
  }
  EngineLockGuard g(m_listLock);
  m_list.Reset();
}

uint32_t ModelInfoManager::GetCount() {
  if (!m_bLocks) return 0;
  EngineLockGuard g(m_listLock);
  return m_list.GetCount();
}

}  // namespace QX::Model
