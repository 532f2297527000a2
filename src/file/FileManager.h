// The file manager: queues asynchronous file requests by priority (smaller is
// more urgent) and runs their steps on its "FileManager" worker thread, writing
// each result into the file's status where the requester polls it.
#pragma once
#include <cstdint>

#include "core/math/FixedList.h"
#include "win32/sync.h"

class CServiceThread;

namespace ORV {

class COrv7File;

class COrv7FileManager {
public:
  static constexpr uint32_t kQueueCapacity = 32;
  static constexpr uint32_t kNotQueued = 0xF00FFFFBu;

  COrv7FileManager();
  virtual ~COrv7FileManager();
  COrv7FileManager(const COrv7FileManager&) = delete;
  COrv7FileManager& operator=(const COrv7FileManager&) = delete;

  // Resets the queue, sets the next id to 1, opens the split archive
  // "datafile.kdf" (a missing one leaves it closed) and starts the worker.
  // Does nothing while the worker runs.
  void Start();
  // Queues the file and marks it pending; 0, or kNotQueued (status left
  // unchanged) when 32 files are queued, the manager is stopping, or no worker runs.
  uint32_t Submit(COrv7File* pFile);
  // Refuses new files, lets the worker finish every queued request, ends the thread.
  void Shutdown();
  // Refuses new files and waits for the worker to go idle; false on time-out.
  bool StopAndWait(DWORD dwMilliseconds);

  uint32_t GetQueuedCount();
  bool IsRunning() const { return m_pThread != nullptr; }
  // The id the next submission receives (0 is never given).
  void SetNextRequestId(uint32_t uId);

private:
  static int32_t WorkerProc(void* pArg);
  int32_t WorkerPass();

  FixedList<kQueueCapacity> m_queue;  // values are slots of m_apFile
  COrv7File* m_apFile[kQueueCapacity];
  FixedListBase::Node* m_apNode[kQueueCapacity];
  uint32_t m_uNextId;
  bool m_bStop;
  CRITICAL_SECTION m_cs;
  CServiceThread* m_pThread;
};

COrv7FileManager& GetFileManager();

// Start-up and shutdown of the file system: the file manager and its worker.
void FileSystemStart();
void FileSystemStop();

}  // namespace ORV
