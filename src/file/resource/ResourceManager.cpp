#include "file/resource/ResourceManager.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "file/FileAny.h"
#include "file/dpl/DplList.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceQxt.h"

#include "win32/misc.h"

namespace ORV {

COrv7ResourceManager::COrv7ResourceManager()
    : m_uFreeResourceCount(kResourceCapacity),
      m_uFreeLoaderCount(kLoaderCapacity),
      m_nLoading(0),
      m_pVideoAllocator(nullptr),
      m_pPhysicAllocator(nullptr),
      m_auIndex{},
      m_auSlotKey{},
      m_abSlotGroup{},
      m_uDuplicateKeys(0),
      m_uChildGroups(0) {
  SetKind(kResourceKindGroup);
  for (uint32_t i = 0; i < kResourceCapacity; ++i) {
    m_apResource[i] = nullptr;
    m_auFreeResource[i] = static_cast<uint8_t>(kResourceCapacity - 1 - i);
  }
  for (uint32_t i = 0; i < kLoaderCapacity; ++i) {
    m_apLoader[i] = nullptr;
    m_auFreeLoader[i] = static_cast<uint8_t>(kLoaderCapacity - 1 - i);
  }
}

COrv7ResourceManager::~COrv7ResourceManager() { ClearGroup(true); }

namespace {
uint32_t IndexHome(ResourceKey uKey) { return (uKey * 2654435761u) >> 24; }
}  // namespace

int32_t COrv7ResourceManager::IndexFind(ResourceKey uKey) const {
  for (uint32_t h = IndexHome(uKey);; h = (h + 1) & (kIndexCells - 1)) {
    const uint32_t uCell = m_auIndex[h];
    if (uCell == 0) return -1;
    if (m_auSlotKey[uCell - 1] == uKey) return static_cast<int32_t>(uCell - 1);
  }
}

void COrv7ResourceManager::IndexPlace(uint32_t uSlot) {
  uint32_t h = IndexHome(m_auSlotKey[uSlot]);
  while (m_auIndex[h] != 0) h = (h + 1) & (kIndexCells - 1);
  m_auIndex[h] = static_cast<uint8_t>(uSlot + 1);
}

void COrv7ResourceManager::IndexInsert(uint32_t uSlot) {
  COrv7Resource* r = m_apResource[uSlot];
  m_auSlotKey[uSlot] = r->GetKey();
  m_abSlotGroup[uSlot] = r->GetKind() == kResourceKindGroup ? 1 : 0;
  m_uChildGroups += m_abSlotGroup[uSlot];
  if (IndexFind(m_auSlotKey[uSlot]) >= 0) {
    ++m_uDuplicateKeys;
  } else {
    IndexPlace(uSlot);
  }
}

void COrv7ResourceManager::IndexErase(uint32_t uSlot) {
  const ResourceKey uKey = m_auSlotKey[uSlot];
  m_uChildGroups -= m_abSlotGroup[uSlot];
  m_abSlotGroup[uSlot] = 0;
  uint32_t i = IndexHome(uKey);
  while (m_auIndex[i] != 0 && m_auIndex[i] != uSlot + 1) i = (i + 1) & (kIndexCells - 1);
  if (m_auIndex[i] == 0) {
    --m_uDuplicateKeys;  // a later resource of an indexed key
    return;
  }
  // Backward-shift deletion keeps every probe chain unbroken.
  for (uint32_t j = (i + 1) & (kIndexCells - 1); m_auIndex[j] != 0; j = (j + 1) & (kIndexCells - 1)) {
    const uint32_t k = IndexHome(m_auSlotKey[m_auIndex[j] - 1]);
    const bool bMove = (i <= j) ? (k <= i || k > j) : (k <= i && k > j);
    if (bMove) {
      m_auIndex[i] = m_auIndex[j];
      i = j;
    }
  }
  m_auIndex[i] = 0;
  if (m_uDuplicateKeys == 0) return;
  // The next listed resource with the key takes it over.
  for (const FixedListBase::Node* n = m_resources.Begin(); n != m_resources.End(); n = n->pNext) {
    if (n->uValue != uSlot && m_apResource[n->uValue] && m_auSlotKey[n->uValue] == uKey) {
      --m_uDuplicateKeys;
      IndexPlace(n->uValue);
      return;
    }
  }
}

FixedListBase::Node* COrv7ResourceManager::EraseResourceNode(FixedListBase::Node* pNode) {
  IndexErase(pNode->uValue);
  m_apResource[pNode->uValue] = nullptr;
  m_auFreeResource[m_uFreeResourceCount++] = static_cast<uint8_t>(pNode->uValue);
  return m_resources.Erase(pNode);
}

FixedListBase::Node* COrv7ResourceManager::EraseLoaderNode(FixedListBase::Node* pNode) {
  m_apLoader[pNode->uValue] = nullptr;
  m_auFreeLoader[m_uFreeLoaderCount++] = static_cast<uint8_t>(pNode->uValue);
  return m_loaders.Erase(pNode);
}

COrv7Resource* COrv7ResourceManager::FindResource(ResourceKey uKey, bool bRecursive) const {
  if (uKey == 0) return nullptr;
  const int32_t nSlot = IndexFind(uKey);
  if (nSlot >= 0) return m_apResource[nSlot];
  if (!bRecursive || m_uChildGroups == 0) return nullptr;
  for (const FixedListBase::Node* n = m_resources.Begin(); n != m_resources.End(); n = n->pNext) {
    COrv7Resource* r = ResourceAt(n);
    if (r && r->GetKind() == kResourceKindGroup) {
      if (COrv7Resource* pHit = static_cast<COrv7ResourceManager*>(r)->FindResource(uKey, true)) return pHit;
    }
  }
  return nullptr;
}

ResourceKey COrv7ResourceManager::AddResource(COrv7Resource* pResource) {
  if (!pResource) return 0;
  if (COrv7Resource* x = FindResource(pResource->GetKey(), true)) {
    if (x->GetRefCount() < 1) x->ResetRefCount();
    x->AddRef();
    return x->GetKey();
  }
  pResource->ResetRefCount();
  pResource->AddRef();
  if (m_uFreeResourceCount == 0) return 0;
  const uint8_t uSlot = m_auFreeResource[--m_uFreeResourceCount];
  m_apResource[uSlot] = pResource;
  m_resources.PushBack(uSlot);
  IndexInsert(uSlot);
  pResource->SetOwner(this);
  return pResource->GetKey();
}

int32_t COrv7ResourceManager::RemoveResource(COrv7Resource* pResource) {
  for (FixedListBase::Node* n = m_resources.Begin(); n != m_resources.End(); n = n->pNext) {
    if (ResourceAt(n) == pResource) {
      EraseResourceNode(n);
      return 0;
    }
  }
  return -1;
}

ResourceKey COrv7ResourceManager::MakeGroup(const char* pszName) {
  const ResourceKey uKey = MakeGroupKey(pszName);
  if (COrv7Resource* r = FindResource(uKey, true)) return AddResource(r);
  COrv7ResourceManager* pGroup = new COrv7ResourceManager();
  if (!pGroup) return 0;
  pGroup->SetKey(uKey);
  if (AddResource(pGroup) == 0) {
    delete pGroup;  // a full list cannot hold it, and nothing else refers to it
    return 0;
  }
  pGroup->MarkLoaded(1);
  return uKey;
}

bool COrv7ResourceManager::QueueLoader(COrv7ResourceLoader* pLoader) {
  if (!pLoader || m_uFreeLoaderCount == 0) return false;
  const uint8_t uSlot = m_auFreeLoader[--m_uFreeLoaderCount];
  m_apLoader[uSlot] = pLoader;
  m_loaders.PushBack(uSlot);
  return true;
}

COrv7ResourceLoader* COrv7ResourceManager::GetLoader(uint32_t uPosition) const {
  const FixedListBase::Node* n = m_loaders.Begin();
  for (; n != m_loaders.End() && uPosition > 0; n = n->pNext) --uPosition;
  return n == m_loaders.End() ? nullptr : LoaderAt(n);
}

ResourceKey COrv7ResourceManager::RequestDpl(DplId uId) {
  const ResourceKey uKey = MakeDplResourceKey(uId);
  COrv7Resource* r = FindResource(uKey, true);
  if (r) {
    // A resource of another kind under the same key cannot be loaded as a package.
    if (r->GetKind() != kResourceKindDpl) return 0;
    AddResource(r);
    if (r->IsLoaded()) return uKey;
  } else {
    r = new COrv7ResourceDpl();
    if (!r) return 0;
    r->SetKey(uKey);
    if (AddResource(r) == 0) {
      // A full list cannot hold it: unlisted, nothing would ever find or free it.
      delete r;
      return 0;
    }
  }
  if (!r->IsLoadRequested()) {
    if (m_uFreeLoaderCount == 0) return 0;
    COrv7ResourceLoaderDpl* pLoader = new COrv7ResourceLoaderDpl();
    if (!pLoader) return 0;
    pLoader->SetDplId(uId);
    pLoader->SetTarget(r);
    QueueLoader(pLoader);
    r->SetLoadRequested(true);
  }
  return r->GetKey();
}

ResourceKey COrv7ResourceManager::RequestDplByName(const char* pszName) { return RequestDpl(CalcCrc32N(pszName, 128)); }

ResourceKey COrv7ResourceManager::RequestDplListEntry(uint32_t uListNumber) {
  return RequestDpl(GetDplList().GetDplIdByNumber(uListNumber));
}

COrv7ResourceLoaderQxt* COrv7ResourceManager::RequestTexture(COrv7Resource** ppResource, uint32_t uTextureGroup) {
  if (ppResource) *ppResource = nullptr;
  const ResourceKey uKey = MakeTextureResourceKey(uTextureGroup);
  COrv7Resource* r = FindResource(uKey, true);
  if (r && r->GetKind() != kResourceKindTexture) return nullptr;
  if (!r) {
    r = new COrv7ResourceQxt(uTextureGroup);
    if (!r) return nullptr;
    r->SetKey(uKey);
  }
  r->SetLoaded(false);
  r->SetLoadRequested(true);
  AddResource(r);
  if (ppResource) *ppResource = r;
  if (m_uFreeLoaderCount == 0) return nullptr;
  COrv7ResourceLoaderQxt* pLoader = new COrv7ResourceLoaderQxt();
  if (!pLoader) return nullptr;
  pLoader->SetTarget(r);
  QueueLoader(pLoader);
  return pLoader;
}

ResourceKey COrv7ResourceManager::RequestTextureFromMemory(const void* pPack, size_t nPackSize, uint32_t uFirstId,
                                                           uint32_t uFlags, uint32_t uTextureGroup) {
  COrv7Resource* r = nullptr;
  COrv7ResourceLoaderQxt* pLoader = RequestTexture(&r, uTextureGroup);
  if (!pLoader) return 0;
  pLoader->SetSource(pPack, nPackSize, nullptr, 0, uFirstId, uFlags, uTextureGroup);
  return r->GetKey();
}

ResourceKey COrv7ResourceManager::RequestTextureFromDpl(COrv7ResourceDpl* pSource, uint32_t uItem, uint32_t uFirstId,
                                                        uint32_t uFlags, uint32_t uTextureGroup) {
  COrv7Resource* r = nullptr;
  COrv7ResourceLoaderQxt* pLoader = RequestTexture(&r, uTextureGroup);
  if (!pLoader) return 0;
  pLoader->SetSource(nullptr, 0, pSource, uItem, uFirstId, uFlags, uTextureGroup);
  return r->GetKey();
}

void COrv7ResourceManager::BeginLoad() {
  m_nLoading = 1;
  for (FixedListBase::Node* n = m_resources.Begin(); n != m_resources.End(); n = n->pNext) {
    COrv7Resource* r = ResourceAt(n);
    if (r && r->GetKind() == kResourceKindGroup) static_cast<COrv7ResourceManager*>(r)->BeginLoad();
  }
}

void COrv7ResourceManager::FreeLoaderNode(FixedListBase::Node* pNode) {
  COrv7ResourceLoader* pLoader = LoaderAt(pNode);
  EraseLoaderNode(pNode);
  delete pLoader;
}

bool COrv7ResourceManager::IsMainPackRetry(COrv7ResourceLoader* pLoader) {
  COrv7ResourceLoaderDpl* pDpl = dynamic_cast<COrv7ResourceLoaderDpl*>(pLoader);
  if (!pDpl) return false;
  DplListEntry entry;
  if (!GetDplList().FindBestEntry(pDpl->GetDplId(), &entry)) return false;
  if (!entry.pFile || entry.pFile->GetKind() != kFileKindIO || !entry.pEntry) return false;
  // The main pack may have failed for a passing reason: start the loader again, but only as
  // often as allowed, so a package that cannot load fails its group instead of retrying forever.
  if (pDpl->GetRetryCount() >= kMainPackRetries) return false;
  pDpl->CountRetry();
  return true;
}

int32_t COrv7ResourceManager::UpdateLoad() {
  uint32_t uSteps = 0;
  return UpdateLoadSteps(uSteps, true);
}

int32_t COrv7ResourceManager::UpdateLoadKeepOthers() {
  uint32_t uSteps = 0;
  return UpdateLoadSteps(uSteps, false);
}

int32_t COrv7ResourceManager::UpdateLoadSteps(uint32_t& uSteps, bool bCancelOnFailure) {
  while (m_loaders.GetUsedCount() > 0) {
    if (m_nLoading != 1) return 1;
    if (uSteps >= kStepsPerUpdate) return 0;
    FixedListBase::Node* pHead = m_loaders.Begin();
    COrv7ResourceLoader* pLoader = LoaderAt(pHead);
    ++uSteps;
    if (!pLoader) {
      EraseLoaderNode(pHead);
      continue;
    }
    const int32_t rc = pLoader->Step();
    if (rc == kLoadBusy) return 0;
    if (rc == kLoadFailed && IsMainPackRetry(pLoader)) return 0;
    pLoader->Finish();
    FreeLoaderNode(pHead);
    if (rc == kLoadFailed && !bCancelOnFailure) return -1;
    if (rc == kLoadFailed) {
      // Wait for the other loaders to stop, but not for ever: a stop that never completes
      // leaves them queued for a later cancellation, and the group still reports its failure.
      const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetResourceWaitLimit());
      while (CancelLoads() != 1) {
        if (std::chrono::steady_clock::now() >= tEnd) {
          char szLine[96];
          std::snprintf(szLine, sizeof(szLine), "[resource] group %#x: loaders still stopping after a failure\n",
                        GetKey());
          OutputDebugStringA(szLine);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return -1;
    }
  }
  for (FixedListBase::Node* n = m_uChildGroups > 0 ? m_resources.Begin() : m_resources.End(); n != m_resources.End();
       n = n->pNext) {
    COrv7Resource* r = ResourceAt(n);
    if (!r || r->GetKind() != kResourceKindGroup) continue;
    const int32_t rc = static_cast<COrv7ResourceManager*>(r)->UpdateLoadSteps(uSteps, bCancelOnFailure);
    if (rc != 1) return rc;
  }
  m_nLoading = 0;
  return 1;
}

int32_t COrv7ResourceManager::CancelLoads() {
  m_nLoading = 0;
  SetLoadRequested(false);
  int32_t nResult = 1;
  for (FixedListBase::Node* n = m_loaders.Begin(); n != m_loaders.End();) {
    COrv7ResourceLoader* pLoader = LoaderAt(n);
    if (!pLoader) {
      n = EraseLoaderNode(n);
    } else if (pLoader->Cancel() == 0) {
      nResult = 0;
      n = n->pNext;
    } else {
      pLoader->Finish();
      FixedListBase::Node* pNext = n->pNext;
      FreeLoaderNode(n);
      n = pNext;
    }
  }
  for (FixedListBase::Node* n = m_resources.Begin(); n != m_resources.End(); n = n->pNext) {
    COrv7Resource* r = ResourceAt(n);
    if (r && r->GetKind() == kResourceKindGroup && static_cast<COrv7ResourceManager*>(r)->CancelLoads() == 0)
      nResult = 0;
  }
  return nResult;
}

void COrv7ResourceManager::DropLoaders() {
  for (FixedListBase::Node* n = m_loaders.Begin(); n != m_loaders.End();) {
    if (COrv7ResourceLoader* pLoader = LoaderAt(n)) pLoader->Finish();
    FixedListBase::Node* pNext = n->pNext;
    FreeLoaderNode(n);
    n = pNext;
  }
  for (FixedListBase::Node* n = m_resources.Begin(); n != m_resources.End(); n = n->pNext) {
    COrv7Resource* r = ResourceAt(n);
    if (r && r->GetKind() == kResourceKindGroup) static_cast<COrv7ResourceManager*>(r)->DropLoaders();
  }
}

void COrv7ResourceManager::ClearGroup(bool bKeep) {
  // Loaders go first, here and below: a loader still feeding a package must have stopped (its
  // file closed) before the package's memory is purged.
  DropLoaders();
  for (FixedListBase::Node* n = m_resources.Begin(); n != m_resources.End(); n = n->pNext) {
    COrv7Resource* r = ResourceAt(n);
    if (!r) continue;
    r->ResetRefCount();
    if (r->GetKind() == kResourceKindGroup) static_cast<COrv7ResourceManager*>(r)->ClearGroup(bKeep);
  }
  if (!bKeep) PurgeUnreferenced();
}

void COrv7ResourceManager::PurgeUnreferenced() {
  for (FixedListBase::Node* n = m_resources.Begin(); n != m_resources.End();) {
    COrv7Resource* r = ResourceAt(n);
    if (!r) {
      n = EraseResourceNode(n);
      continue;
    }
    if (r->GetKind() == kResourceKindGroup) static_cast<COrv7ResourceManager*>(r)->PurgeUnreferenced();
    if (r->GetRefCount() <= 0) {
      r->OnUnload();
      n = EraseResourceNode(n);
      delete r;
    } else {
      n = n->pNext;
    }
  }
}

int32_t COrv7ResourceManager::UnloadResource(ResourceKey uKey, bool bKeep) {
  COrv7Resource* r = FindResource(uKey, true);
  if (!r) return 0;
  r->Release();
  if (r->GetKind() == kResourceKindGroup) static_cast<COrv7ResourceManager*>(r)->ClearGroup(bKeep);
  if (bKeep) return 1;
  if (COrv7ResourceManager* pOwner = r->GetOwner()) pOwner->RemoveResource(r);
  r->OnUnload();
  delete r;
  return 1;
}

void* COrv7ResourceManager::AllocVideo(uint32_t uSize, uint32_t uAlignment) {
  return m_pVideoAllocator ? m_pVideoAllocator->Alloc(uSize, uAlignment) : UAllocTraitVideo::Allocate(uSize, uAlignment);
}

void COrv7ResourceManager::FreeVideo(void* pBlock) {
  if (m_pVideoAllocator) {
    m_pVideoAllocator->Free(pBlock);
  } else {
    UAllocTraitVideo::Free(pBlock);
  }
}

void* COrv7ResourceManager::AllocPhysic(uint32_t uSize, uint32_t uAlignment) {
  return m_pPhysicAllocator ? m_pPhysicAllocator->Alloc(uSize, uAlignment)
                            : UAllocTraitPhysic::Allocate(uSize, uAlignment);
}

void COrv7ResourceManager::FreePhysic(void* pBlock) {
  if (m_pPhysicAllocator) {
    m_pPhysicAllocator->Free(pBlock);
  } else {
    UAllocTraitPhysic::Free(pBlock);
  }
}

COrv7ResourceManager& COrv7ResourceManager::GetRoot() {
  // The package files outlive the root: its destructor finishes loaders that hold them.
  static const bool s_bFiles = (COrv7ResourceLoaderDpl::GetFilePoolSize(), true);
  (void)s_bFiles;
  static COrv7ResourceManager s_root;
  return s_root;
}

COrv7ResourceManager* COrv7ResourceManager::FindGroup(const char* pszName) {
  COrv7Resource* r = GetRoot().FindResource(MakeGroupKey(pszName), true);
  return (r && r->GetKind() == kResourceKindGroup) ? static_cast<COrv7ResourceManager*>(r) : nullptr;
}

COrv7ResourceManager* COrv7ResourceManager::FindGroupByKey(ResourceKey uKey) {
  COrv7Resource* r = GetRoot().FindResource(uKey, true);
  return (r && r->GetKind() == kResourceKindGroup) ? static_cast<COrv7ResourceManager*>(r) : nullptr;
}

COrv7ResourceManager* COrv7ResourceManager::GetUserInterfaceResourceGroup() { return FindGroup("UserInterface"); }
COrv7ResourceManager* COrv7ResourceManager::GetMissionResourceGroup() { return FindGroup("Mission"); }
COrv7ResourceManager* COrv7ResourceManager::GetCutsceneCommonUIResourceGroup() { return FindGroup("CutsceneCommonUI"); }
COrv7ResourceManager* COrv7ResourceManager::GetCutsceneCommonResourceGroup() { return FindGroup("CutsceneCommon"); }
COrv7ResourceManager* COrv7ResourceManager::GetCutscene1ResourceGroup() { return FindGroup("Cutscene1"); }
COrv7ResourceManager* COrv7ResourceManager::GetCutscene2ResourceGroup() { return FindGroup("Cutscene2"); }
COrv7ResourceManager* COrv7ResourceManager::GetHangarResourceGroup() { return FindGroup("Hangar"); }
COrv7ResourceManager* COrv7ResourceManager::GetDdResourceGroup() { return FindGroup("Dd"); }
COrv7ResourceManager* COrv7ResourceManager::GetDlcCheckResourceGroup() { return FindGroup("DLCCheck"); }
COrv7ResourceManager* COrv7ResourceManager::GetColorCustomizeInGameResourceGroup() {
  return FindGroup("ColorCustomizeInGame");
}

COrv7ResourceManager* COrv7ResourceManager::GetPlayerResourceGroup(int32_t nPlayer) {
  if (nPlayer < 0 || nPlayer > 15) return nullptr;
  char sz[16];
  std::snprintf(sz, sizeof(sz), "Player%02d", nPlayer + 1);
  return FindGroup(sz);
}

COrv7ResourceManager* COrv7ResourceManager::GetColorCustomizeInitResourceGroup(int32_t nIndex) {
  if (nIndex == 0) return FindGroup("ColorCustomizeInit1");
  if (nIndex == 1) return FindGroup("ColorCustomizeInit2");
  return nullptr;
}

COrv7Resource* COrv7ResourceManager::FindGlobalResource(ResourceKey uKey) { return GetRoot().FindResource(uKey, true); }

COrv7Resource* COrv7ResourceManager::FindDplListEntry9Resource() {
  return GetRoot().FindResource(MakeDplListResourceKey(9), true);
}

COrv7Resource* COrv7ResourceManager::FindMissionDplResource(uint32_t uListNumber) {
  COrv7ResourceManager* pMission = GetMissionResourceGroup();
  return pMission ? pMission->FindResource(MakeDplListResourceKey(uListNumber), true) : nullptr;
}

void COrv7ResourceManager::PurgeGlobalUnreferenced() { GetRoot().PurgeUnreferenced(); }

}  // namespace ORV
