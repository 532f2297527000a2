#include "file/resource/ResourceDpl.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/ProgramHeap.h"
#include "core/math/FixedList.h"
#include "file/DplPackageFile.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/ResourceManager.h"

#include "win32/misc.h"

namespace ORV {

// ---- the package resource ----

COrv7ResourceDpl::COrv7ResourceDpl() : m_package(), m_header(), m_szName(), m_auTotal() {
  SetKind(kResourceKindDpl);
  std::memcpy(m_header.acMagic, "FHM", 3);
  m_header.uByteOrder = kFhmByteOrderNative;
  m_header.uVersion = kFhmVersion;
}

COrv7ResourceDpl::~COrv7ResourceDpl() { ReleaseMemory(); }

void COrv7ResourceDpl::FreeBlock(uint32_t uClass, void* pBase) {
  if (uClass == 0 || uClass == 1) {
    GetProgramHeap().Free(pBase);
  } else if (uClass == 2) {
    if (COrv7ResourceManager* pOwner = GetOwner()) {
      pOwner->FreePhysic(pBase);
    } else {
      UAllocTraitPhysic::Free(pBase);
    }
  }
}

bool COrv7ResourceDpl::AllocateBlock(DplBlockDescriptor& d) {
  d.uUsed = 0;
  void* p = nullptr;
  const uint32_t uClass = d.GetClass();
  if (uClass == 0 || uClass == 1) {
    p = GetProgramHeap().AllocAligned(d.GetCapacity(), d.GetAlignment());
  } else if (uClass == 2) {
    COrv7ResourceManager* pOwner = GetOwner();
    p = pOwner ? pOwner->AllocPhysic(d.GetCapacity(), d.GetAlignment())
               : UAllocTraitPhysic::Allocate(d.GetCapacity(), d.GetAlignment());
  }
  d.SetBase(p);
  return p != nullptr;
}

bool COrv7ResourceDpl::SetupMemory(const DplFhmHeader* pHeader, const DplBlockRecord* pBlocks) {
  if (!pHeader || !pBlocks) return false;
  if (pHeader != &m_header) std::memcpy(&m_header, pHeader, sizeof(m_header));
  const uint32_t uCount = m_header.uBlockCount;
  if (uCount == 0) return false;
  auto* pDesc = static_cast<DplBlockDescriptor*>(GetProgramHeap().Alloc(static_cast<size_t>(uCount) * sizeof(DplBlockDescriptor)));
  if (!pDesc) return false;
  for (uint32_t i = 0; i < uCount; ++i) {
    DplBlockRecord rec;
    std::memcpy(&rec, pBlocks + i, sizeof(rec));
    pDesc[i].SetFromRecord(rec);
    AllocateBlock(pDesc[i]);  // a block left without memory is caught by the node's checks
  }
  const int32_t rc = m_package.Begin(&m_header, pDesc);
  if (rc < 0) {
    // The node did not take the descriptors, so ReleaseMemory would not find these blocks.
    for (uint32_t i = uCount; i-- > 0;) {
      if (uint8_t* pBase = pDesc[i].GetBase()) FreeBlock(pDesc[i].GetClass(), pBase);
    }
    m_package.Clear();
  }
  GetProgramHeap().Free(pDesc);
  return rc >= 0;
}

void COrv7ResourceDpl::ReleaseMemory() {
  // Block 0 holds the descriptors, so it is freed last.
  for (uint32_t i = m_package.GetBlockCount(); i-- > 0;) {
    const DplBlockDescriptor* d = m_package.GetBlockDescriptor(i);
    if (!d) continue;
    const uint32_t uClass = d->GetClass();
    if (uint8_t* pBase = d->GetBase()) FreeBlock(uClass, pBase);
  }
  m_package.Clear();
}

void COrv7ResourceDpl::CollectItems(COrv7File* pFile) {
  if (!pFile) return;
  for (uint32_t i = 0; i < m_package.GetBlockCount(); ++i) {
    const DplBlockDescriptor* d = m_package.GetBlockDescriptor(i);
    if (d && d->GetClass() == 2 && d->GetBase())
      pFile->OnRequestDone(reinterpret_cast<uintptr_t>(d->GetBase()), d->GetCapacity());
  }
}

void COrv7ResourceDpl::ComputeMemoryTotals() {
  ResetMemoryTotals();
  for (uint32_t i = 0; i < m_package.GetBlockCount(); ++i) {
    const DplBlockDescriptor* d = m_package.GetBlockDescriptor(i);
    if (!d) continue;
    const uint32_t uClass = d->GetClass();
    m_auTotal[uClass == 2 ? 1 : uClass == 1 ? 2 : 0] += d->GetCapacity();
  }
}

uint32_t COrv7ResourceDpl::GetMemoryTotal(int32_t nIndex) const {
  return (nIndex >= 0 && nIndex < 3) ? m_auTotal[nIndex] : 0;
}

void COrv7ResourceDpl::ResetMemoryTotals() { m_auTotal[0] = m_auTotal[1] = m_auTotal[2] = 0; }

void COrv7ResourceDpl::SetName(const char* pName) {
  if (!pName) pName = "";
  std::strncpy(m_szName, pName, kNameSize);
  m_szName[kNameSize - 1] = '\0';
}

// ---- the pool of the two package files ----

namespace {

struct FilePool {
  COrv7FileDpl aFile[2];
  FixedList<2> idle;  // values are indices into aFile
  bool abStale[2] = {false, false};  // handed back while a request still ran: not closed yet
  std::mutex lock;    // the Init worker and the window thread may step groups at once
  FilePool() {
    idle.PushBack(0);
    idle.PushBack(1);
  }
};

FilePool& Pool() {
  static FilePool s_pool;
  return s_pool;
}

uint32_t IndexOf(const FilePool& pool, const COrv7FileDpl* pFile) { return pFile == &pool.aFile[0] ? 0 : 1; }

void CloseStaleLocked(FilePool& pool) {
  for (uint32_t i = 0; i < 2; ++i) {
    if (pool.abStale[i] && !pool.aFile[i].IsPending()) {
      pool.aFile[i].Close(false);
      pool.abStale[i] = false;
    }
  }
}

// The first idle file of the pool. A file handed back while its cancelled request was still
// running stays pooled but is skipped until that request has ended, and is closed then.
COrv7FileDpl* TakeFile() {
  FilePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  CloseStaleLocked(pool);
  for (FixedListBase::Node* n = pool.idle.Begin(); n != pool.idle.End(); n = n->pNext) {
    COrv7FileDpl* f = &pool.aFile[n->uValue];
    if (f->IsPending()) continue;
    pool.idle.Erase(n);
    return f;
  }
  return nullptr;
}

void PutFile(COrv7FileDpl* pFile, bool bStale) {
  FilePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  const uint32_t i = IndexOf(pool, pFile);
  pool.abStale[i] = bStale;
  pool.idle.PushBack(i);
}

}  // namespace

void COrv7ResourceLoaderDpl::CloseStaleFiles() {
  FilePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  CloseStaleLocked(pool);
}

uint32_t COrv7ResourceLoaderDpl::GetFilePoolSize() {
  FilePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  return pool.idle.GetUsedCount();
}

COrv7FileDpl* COrv7ResourceLoaderDpl::GetPoolFile(uint32_t uIndex) { return uIndex < 2 ? &Pool().aFile[uIndex] : nullptr; }

// ---- the package loader ----

COrv7ResourceLoaderDpl::COrv7ResourceLoaderDpl() { Pool(); }

COrv7ResourceLoaderDpl::~COrv7ResourceLoaderDpl() {
  GetProgramHeap().Free(m_pBuffer);
}

COrv7ResourceDpl* COrv7ResourceLoaderDpl::Target() const {
  COrv7Resource* t = GetTarget();
  return (t && t->GetKind() == kResourceKindDpl) ? static_cast<COrv7ResourceDpl*>(t) : nullptr;
}

void COrv7ResourceLoaderDpl::SetPath(const char* pszPath) {
  std::strncpy(m_szPath, pszPath ? pszPath : "", kTextSize - 1);
  m_szPath[kTextSize - 1] = '\0';
  m_bPath = 1;
}

void COrv7ResourceLoaderDpl::SetBuffer(const void* pData, uint32_t uSize, bool bOwned) {
  GetProgramHeap().Free(m_pBuffer);
  m_pBuffer = nullptr;
  m_uBufferSize = 0;
  if (pData && uSize > 0) {
    m_pBuffer = static_cast<uint8_t*>(GetProgramHeap().AllocAligned(uSize, 16));
    if (m_pBuffer) {
      std::memcpy(m_pBuffer, pData, uSize);
      m_uBufferSize = uSize;
    }
  }
  m_nBufferOwned = bOwned ? 1 : 0;
}

void COrv7ResourceLoaderDpl::SetSecondName(const char* pszName) {
  std::strncpy(m_szSecondName, pszName ? pszName : "", kTextSize - 1);
  m_szSecondName[kTextSize - 1] = '\0';
}

void COrv7ResourceLoaderDpl::ReturnFile(bool bStale) {
  if (!m_pFile) return;
  PutFile(m_pFile, bStale);
  m_pFile = nullptr;
}

int32_t COrv7ResourceLoaderDpl::Fail() {
  if (COrv7ResourceDpl* t = Target()) t->ReleaseMemory();
  // Closed on every failure, an open that failed late included: closing drops the file's
  // references on the package files, which must not outlive the DPL list's pool.
  if (m_pFile) m_pFile->Close(false);
  ReturnFile();
  m_nState = 0;
  return kLoadFailed;
}

namespace {
bool IsStarted(FileResult r) { return r >= 0 || r == kFilePending; }
}

int32_t COrv7ResourceLoaderDpl::Step() {
  COrv7ResourceDpl* t = Target();
  if (!t) return kLoadFailed;
  if (m_nState == 0) {
    m_pFile = TakeFile();
    if (!m_pFile) return kLoadBusy;  // both files are in use: wait
    m_pFile->Reset();
    FileResult r;
    if (m_bPath) {
      r = m_pFile->OpenByPath(m_szPath, reinterpret_cast<const char*>(m_pBuffer), m_uBufferSize,
                              m_szSecondName[0] ? m_szSecondName : nullptr, t->GetPackage(), t->GetHeader(), 2,
                              kPriority, true);
    } else {
      r = m_pFile->OpenById(m_uDplId, t->GetPackage(), kPriority, true);
    }
    if (!IsStarted(r)) return Fail();
    m_nSubState = 0;
    m_nState = 1;
  }
  if (m_nState == 1) {
    const FileResult s = m_pFile->GetStatus();
    if (s == kFilePending || s > 0) return kLoadBusy;
    if (s < 0) return Fail();
    if (m_nSubState == 0) {
      if (!t->SetupMemory(m_pFile->GetHeader(), m_pFile->GetBlockTable())) return Fail();
      if (!IsStarted(m_pFile->Extract(true))) return Fail();
      m_nSubState = 1;
      return kLoadBusy;
    }
    m_pFile->Close(false);
    m_nState = 2;
    t->CollectItems(m_pFile);
    return kLoadBusy;
  }
  if (m_pFile) t->SetName(m_pFile->GetName());
  t->ComputeMemoryTotals();
  ReturnFile();
  t->MarkLoaded(1);
  m_nState = 0;
  return kLoadDone;
}

int32_t COrv7ResourceLoaderDpl::Cancel() {
  if (m_pFile && m_pFile->IsPending()) {
    m_pFile->Cancel();
    return 0;
  }
  if (COrv7Resource* t = GetTarget()) {
    t->SetLoaded(false);
    t->SetLoadRequested(false);
    if (COrv7ResourceDpl* pDpl = Target()) pDpl->ReleaseMemory();
  }
  if (m_pFile) {
    m_pFile->Close(false);
    ReturnFile();
  }
  m_nState = 0;
  return 1;
}

void COrv7ResourceLoaderDpl::Finish() {
  // The buffer is always the loader's own copy, so it goes whatever the owned flag says.
  GetProgramHeap().Free(m_pBuffer);
  m_pBuffer = nullptr;
  m_uBufferSize = 0;
  if (!m_pFile) return;
  if (m_pFile->IsPending()) {
    m_pFile->Cancel();
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetResourceWaitLimit());
    while (m_pFile->IsPending() && std::chrono::steady_clock::now() < tEnd)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (m_pFile->IsPending()) {
    // The request never stopped: cut it off from the package first, so that whatever it
    // still does never reaches the node or the blocks, which go with the resource. Then give
    // the file back unclosed; the pool skips it until its request ends, and closes it then.
    m_pFile->DetachNode();
    char szLine[96];
    std::snprintf(szLine, sizeof(szLine), "[resource] package %#x: file request still running after cancel\n",
                  m_uDplId);
    OutputDebugStringA(szLine);
    ReturnFile(true);
    return;
  }
  m_pFile->Close(false);
  ReturnFile();
}

}  // namespace ORV
