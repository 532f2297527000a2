/*
 * Runs a request either through the file manager or by calling ExecuteRequest here until its
 * result is no longer pending, and keeps the outcome in the status that waiting and cancelling
 * look at.
 */
#include "file/File.h"

#include "file/FileManager.h"

#include <chrono>
#include <thread>

namespace ORV {

COrv7File::COrv7File()
    : m_status(0),
      m_nMode(kFileModeNone),
      m_uChunkSize(kFileDefaultChunkSize),
      m_nPosition(0),
      m_bCancel(0),
      m_uRequestId(0),
      m_nPriority(kFileDefaultPriority),
      m_nRefCount(1) {}

COrv7File::~COrv7File() = default;

uint64_t COrv7File::SetChunkSize(uint64_t uSize) {
  m_uChunkSize = uSize;
  return uSize;
}

FileResult COrv7File::ExecuteRequest() { return 0; }

void COrv7File::OnRequestDone(uintptr_t, uint32_t) {}

bool COrv7File::WaitWhilePendingFor(int32_t nMilliseconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
  while (IsPending()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void COrv7File::Cancel() {
  if (m_bCancelAlways || IsPending()) m_bCancel.store(1, std::memory_order_release);
}

FileResult COrv7File::Run(bool bAsync) {
  if (bAsync) return FileCode(GetFileManager().Submit(this));
  // Marks the object pending before the first step, so that during a synchronous run Cancel from
  // another thread still takes effect and callers testing IsPending see it busy.
  SetStatus(kFilePending);
  FileResult r;
  do {
    r = ExecuteRequest();
  } while (r == kFilePending);
  SetStatus(r);
  return r;
}

}  // namespace ORV
