#include "file/FileManager.h"

#include "core/ServiceThread.h"
#include "file/File.h"
#include "file/QxFile.h"
#include "file/SplitArchive.h"
#include "file/dpl/DplList.h"
#include "file/resource/ResourceDpl.h"
#include "win32/misc.h"

namespace ORV {

namespace {
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
}

COrv7FileManager::COrv7FileManager() : m_apFile{}, m_apNode{}, m_uNextId(0), m_bStop(false), m_pThread(nullptr) {
  InitializeCriticalSection(&m_cs);
}

COrv7FileManager::~COrv7FileManager() { DeleteCriticalSection(&m_cs); }

void COrv7FileManager::Start() {
  EnterCriticalSection(&m_cs);
  if (m_pThread != nullptr) {
    LeaveCriticalSection(&m_cs);
    return;
  }
  m_queue.Init();
  for (uint32_t i = 0; i < kQueueCapacity; ++i) {
    m_apFile[i] = nullptr;
    m_apNode[i] = nullptr;
  }
  m_uNextId = 1;
  m_bStop = false;
  LeaveCriticalSection(&m_cs);
  SplitArchiveOpen("datafile.kdf");
  CServiceThread* pThread = new CServiceThread;
  pThread->Create(0x10000, "FileManager", 2);
  SetThreadPriority(pThread->GetThread(), THREAD_PRIORITY_NORMAL);
  EnterCriticalSection(&m_cs);
  m_pThread = pThread;
  LeaveCriticalSection(&m_cs);
}

uint32_t COrv7FileManager::Submit(COrv7File* pFile) {
  EnterCriticalSection(&m_cs);
  if (pFile == nullptr || m_queue.GetUsedCount() >= kQueueCapacity || m_bStop || m_pThread == nullptr) {
    LeaveCriticalSection(&m_cs);
    return kNotQueued;
  }
  uint32_t slot = kNoSlot;
  for (uint32_t i = 0; i < kQueueCapacity; ++i) {
    if (m_apFile[i] == nullptr) {
      slot = i;
      break;
    }
  }
  // Before the first queued file that is less urgent; equal priorities keep submission order.
  FixedListBase::Node* pAt = m_queue.Begin();
  for (; pAt != m_queue.End(); pAt = pAt->pNext) {
    if (m_apFile[pAt->uValue]->GetPriority() > pFile->GetPriority()) break;
  }
  m_apNode[slot] = m_queue.InsertBefore(pAt, slot);
  m_apFile[slot] = pFile;
  pFile->SetRequestId(m_uNextId);
  pFile->SetStatus(kFilePending);
  if (++m_uNextId == 0) m_uNextId = 1;
  // Refused while the worker is busy; a busy worker finds the file on its next pass.
  m_pThread->Post(&COrv7FileManager::WorkerProc, this);
  LeaveCriticalSection(&m_cs);
  return 0;
}

int32_t COrv7FileManager::WorkerProc(void* pArg) { return static_cast<COrv7FileManager*>(pArg)->WorkerPass(); }

int32_t COrv7FileManager::WorkerPass() {
  EnterCriticalSection(&m_cs);
  if (m_queue.GetUsedCount() == 0) {
    const bool bStop = m_bStop;
    LeaveCriticalSection(&m_cs);
    if (bStop) return 0;
    Sleep(1);
    return 1;
  }
  const uint32_t slot = m_queue.Begin()->uValue;
  COrv7File* pFile = m_apFile[slot];
  LeaveCriticalSection(&m_cs);

  const FileResult r = pFile->ExecuteRequest();

  EnterCriticalSection(&m_cs);
  // Write the status under the lock, so a finished file is off the queue
  // before its requester can see the result and reuse it.
  if (r != kFilePending) {
    m_queue.Erase(m_apNode[slot]);
    m_apFile[slot] = nullptr;
    m_apNode[slot] = nullptr;
  }
  pFile->SetStatus(r);
  LeaveCriticalSection(&m_cs);
  return 1;
}

void COrv7FileManager::Shutdown() {
  EnterCriticalSection(&m_cs);
  m_bStop = true;
  CServiceThread* pThread = m_pThread;
  LeaveCriticalSection(&m_cs);
  if (pThread == nullptr) return;
  pThread->Stop();
  pThread->Close();
  delete pThread;
  EnterCriticalSection(&m_cs);
  m_pThread = nullptr;
  LeaveCriticalSection(&m_cs);
}

bool COrv7FileManager::StopAndWait(DWORD dwMilliseconds) {
  EnterCriticalSection(&m_cs);
  m_bStop = true;
  CServiceThread* pThread = m_pThread;
  LeaveCriticalSection(&m_cs);
  return pThread == nullptr || pThread->WaitIdle(dwMilliseconds);
}

uint32_t COrv7FileManager::GetQueuedCount() {
  EnterCriticalSection(&m_cs);
  const uint32_t n = m_queue.GetUsedCount();
  LeaveCriticalSection(&m_cs);
  return n;
}

void COrv7FileManager::SetNextRequestId(uint32_t uId) {
  EnterCriticalSection(&m_cs);
  m_uNextId = uId == 0 ? 1 : uId;
  LeaveCriticalSection(&m_cs);
}

COrv7FileManager& GetFileManager() {
  static COrv7FileManager s_manager;
  return s_manager;
}

void FileSystemStart() {
  GetFileManager().Start();
  GetDplList().CreateFilePool();
}

void FileSystemStop() {
  GetFileManager().Shutdown();
  // Files a loader gave back while busy still hold package references; the queue has drained now.
  COrv7ResourceLoaderDpl::CloseStaleFiles();
  GetDplList().Shutdown();
  QxFileShutdown();
  // The archive the start opened: a later start opens the one of its own folder.
  SplitArchiveClose();
}

}  // namespace ORV
