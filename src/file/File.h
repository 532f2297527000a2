// Base of every file object: a request record filled by the request function,
// run either at once on the caller's thread (step after step until it is not
// pending) or on the file manager's worker while the caller polls the status.
#pragma once
#include <atomic>
#include <cstdint>

namespace ORV {

// Result of every request and status word of every file object: 0 or a byte
// count on success; negative codes carry 0xFFFFFFFF in the high word.
using FileResult = int64_t;

constexpr FileResult FileCode(uint32_t uLow) { return static_cast<FileResult>(static_cast<int32_t>(uLow)); }

constexpr FileResult kFilePending = FileCode(0xF0100000u);            // not finished: run the step again
constexpr FileResult kFileBusy = FileCode(0xF00FFFFEu);               // a request is already pending
constexpr FileResult kFileCancelled = FileCode(0xF00FFFFDu);
constexpr FileResult kFileNoEntry = FileCode(0xF00FFFFCu);            // no archive entry, no (more) matches
constexpr FileResult kFileNotQueued = FileCode(0xF00FFFFBu);          // manager queue full or stopping
constexpr FileResult kFileBadMode = FileCode(0xF00FFFFAu);            // mode not handled by this class
constexpr FileResult kFileInvalidArgument = FileCode(0xF00FFFF9u);
constexpr FileResult kFileNotFound = FileCode(0xF00FFFF7u);           // Win32 error 2
constexpr FileResult kFileNotOpen = FileCode(0xF00FFFF5u);
constexpr FileResult kFileOutOfRange = FileCode(0xF00FFFF4u);         // position out of range
constexpr FileResult kFileOverrun = FileCode(0xF00FFFF3u);            // more bytes than asked; out of memory
constexpr FileResult kFileFailure = FileCode(0xF00FFFF2u);
constexpr FileResult kFileBadPackageHeader = FileCode(0xF00FFFF1u);
constexpr FileResult kFilePackageEntryNotFound = FileCode(0xF00FFFF0u);
constexpr FileResult kFileNotSupported = FileCode(0xF00FFFEFu);
constexpr FileResult kFilePackageTableFailed = FileCode(0xF00FFFEEu);
constexpr FileResult kFilePackageRefused = FileCode(0xF00FFFEDu);
constexpr FileResult kFilePackageNoFile = FileCode(0xF00FFFECu);
constexpr FileResult kFileExtractorRefused = FileCode(0xF00FFFEBu);
constexpr FileResult kFileAccessDenied = FileCode(0xF00FFFEAu);       // Win32 error 5
constexpr FileResult kFileInvalidName = FileCode(0xF00FFFE9u);        // Win32 error 123
constexpr FileResult kFileCorrupt = FileCode(0xF00FFFE8u);            // Win32 error 1392, bad save data
constexpr FileResult kFileNotConnected = FileCode(0xF00FFFE7u);       // Win32 error 1167
constexpr FileResult kFileNoSpace = FileCode(0xF00FFFE0u);            // Win32 error 112, storage quota
constexpr FileResult kFileTooManyFiles = FileCode(0xF00FFFD9u);

// Request modes; each class runs those it knows and answers kFileBadMode to the rest.
enum FileMode : int32_t {
  kFileModeNone = 0,
  kFileModeOpen = 1,
  kFileModeClose = 2,
  kFileModeRead = 3,  // extract for the package file
  kFileModeWrite = 4,
  kFileModeSeek = 5,
  kFileModeGetSize = 6,
  kFileModeDelete = 7,
  kFileModeRename = 8,
  kFileModeCopy = 9,
  kFileModeCreateDirectory = 13,
  kFileModeRemoveDirectory = 14,
  kFileModeFindFirst = 15,
  kFileModeFindNext = 16,
  kFileModeFindClose = 17,
  kFileModeGetInformation = 18,
  kFileModeLoadFile = 19,
  kFileModeOpenPackage = 20,
  // 21 to 28: class-specific
};

constexpr uint64_t kFileDefaultChunkSize = 0x8000;
constexpr int32_t kFileDefaultPriority = 1000;
constexpr int32_t kFileLoadPriority = 600;  // loads of whole files and packages

class COrv7File {
public:
  COrv7File();
  COrv7File(const COrv7File&) = delete;
  COrv7File& operator=(const COrv7File&) = delete;

  virtual ~COrv7File();
  // Stores the most bytes one step of a chunked read moves; returns it.
  virtual uint64_t SetChunkSize(uint64_t uSize);
  // One step of the current request for the stored mode.
  virtual FileResult ExecuteRequest();
  // Called with a buffer address and a 32-bit size by the debug file; does nothing here.
  virtual void OnRequestDone(uintptr_t uArg0, uint32_t uArg1);

  // Read and written as one 64-bit unit: the worker writes while the requester polls.
  FileResult GetStatus() const { return m_status.load(std::memory_order_acquire); }
  void SetStatus(FileResult r) {
    m_status.store(r, std::memory_order_release);
    m_status.notify_all();
  }
  bool IsPending() const { return GetStatus() == kFilePending; }
  // Blocks the caller until the current request is no longer pending; its status.
  FileResult WaitWhilePending() const {
    for (FileResult r = GetStatus();; r = GetStatus()) {
      if (r != kFilePending) return r;
      m_status.wait(r, std::memory_order_acquire);
    }
  }
  // As WaitWhilePending for at most nMilliseconds of wall time; true when the request ended.
  bool WaitWhilePendingFor(int32_t nMilliseconds) const;

  uint64_t GetChunkSize() const { return m_uChunkSize; }
  int64_t GetPosition() const { return m_nPosition; }
  void SetPosition(int64_t nPosition) { m_nPosition = nPosition; }
  int32_t GetMode() const { return m_nMode; }
  void SetMode(int32_t nMode) { m_nMode = nMode; }
  int32_t GetPriority() const { return m_nPriority; }
  void SetPriority(int32_t nPriority) { m_nPriority = nPriority; }
  uint32_t GetRequestId() const { return m_uRequestId; }
  void SetRequestId(uint32_t uId) { m_uRequestId = uId; }

  void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  // True when the count reached 0; the holder then destroys the object.
  bool Release() { return m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  int32_t GetRefCount() const { return m_nRefCount.load(std::memory_order_relaxed); }

  // Sets the cancel flag: always in classes that ask for it, else only while pending.
  void Cancel();
  bool IsCancelled() const { return m_bCancel.load(std::memory_order_acquire) != 0; }

protected:
  // Protocol step 3 or 4, after the request record has been filled: submit to
  // the file manager (its answer widened), or run the steps here until the
  // result is not pending.
  FileResult Run(bool bAsync);
  void ClearCancel() { m_bCancel.store(0, std::memory_order_release); }

  bool m_bCancelAlways = false;

private:
  std::atomic<FileResult> m_status;
  int32_t m_nMode;
  uint64_t m_uChunkSize;
  int64_t m_nPosition;
  std::atomic<uint8_t> m_bCancel;
  uint32_t m_uRequestId;
  int32_t m_nPriority;
  std::atomic<int32_t> m_nRefCount;
};

}  // namespace ORV
