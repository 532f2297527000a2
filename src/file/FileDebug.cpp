#include "file/FileDebug.h"

#include <cstdio>
#include <cstring>

#include "file/QxFile.h"

namespace ORV {

namespace {

bool CopyPath(char* pDest, const char* pszSrc) {
  if (pszSrc == nullptr) return false;
  const size_t n = std::strlen(pszSrc);
  if (n >= kFileMaxPath) return false;
  std::memcpy(pDest, pszSrc, n + 1);
  return true;
}

constexpr int32_t kEngineRead = 1;
constexpr int32_t kEngineWrite = 2;
constexpr int32_t kEngineCreateAlways = 2;
constexpr int32_t kEngineOpenExisting = 3;

}  // namespace

// ---- COrv7FileQx ----

COrv7FileQx::COrv7FileQx() : m_hFile(-1), m_hFind(-1) { std::memset(&m_req, 0, sizeof(m_req)); }

COrv7FileQx::~COrv7FileQx() = default;

int32_t COrv7FileQx::PriorityClass(int32_t nPriority) {
  if (nPriority <= 200) return 1;
  if (nPriority <= 400) return 2;
  if (nPriority <= 800) return 3;
  return 4;
}

uint64_t COrv7FileQx::SetChunkSize(uint64_t uSize) {
  if (QxFileSetReadUnit(m_hFile, uSize) >= 0) COrv7File::SetChunkSize(uSize);
  return GetChunkSize();
}

FileResult COrv7FileQx::SetPaths(int32_t nMode, const char* pszPath, const char* pszSecond) {
  if (!CopyPath(m_req.szPath, pszPath)) return kFileInvalidArgument;
  if (pszSecond != nullptr && !CopyPath(m_req.szSecond, pszSecond)) return kFileInvalidArgument;
  SetMode(nMode);
  return 0;
}

FileResult COrv7FileQx::Open(const char* pszPath, int32_t nAccess, int32_t nCreation, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPaths(kFileModeOpen, pszPath, nullptr) != 0) return kFileInvalidArgument;
  m_req.nAccess = nAccess;
  m_req.nCreation = nCreation;
  SetPriority(nPriority);
  return Run(bAsync);
}

FileResult COrv7FileQx::Close(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeClose);
  return Run(bAsync);
}

FileResult COrv7FileQx::Read(void* pBuffer, int64_t nSize, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeRead);
  ClearCancel();
  m_req.pBuffer = static_cast<uint8_t*>(pBuffer);
  m_req.nSize = nSize;
  return Run(bAsync);
}

FileResult COrv7FileQx::Write(const void* pBuffer, int64_t nSize, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeWrite);
  m_req.pBuffer = static_cast<uint8_t*>(const_cast<void*>(pBuffer));
  m_req.nSize = nSize;
  return Run(bAsync);
}

FileResult COrv7FileQx::Seek(int64_t nOffset, int32_t nOrigin, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeSeek);
  m_req.nSize = nOffset;
  m_req.nOrigin = nOrigin;
  return Run(bAsync);
}

FileResult COrv7FileQx::GetSize(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeGetSize);
  return Run(bAsync);
}

FileResult COrv7FileQx::Delete(const char* pszPath, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPaths(kFileModeDelete, pszPath, nullptr) != 0) return kFileInvalidArgument;
  return Run(bAsync);
}

FileResult COrv7FileQx::Rename(const char* pszPath, const char* pszNewPath, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPaths(kFileModeRename, pszPath, pszNewPath) != 0) return kFileInvalidArgument;
  return Run(bAsync);
}

FileResult COrv7FileQx::Copy(const char* pszPath, const char* pszNewPath, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPaths(kFileModeCopy, pszPath, pszNewPath) != 0) return kFileInvalidArgument;
  return Run(bAsync);
}

FileResult COrv7FileQx::CreateDirectory(const char* pszPath, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPaths(kFileModeCreateDirectory, pszPath, nullptr) != 0) return kFileInvalidArgument;
  return Run(bAsync);
}

FileResult COrv7FileQx::RemoveDirectory(const char* pszPath, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPaths(kFileModeRemoveDirectory, pszPath, nullptr) != 0) return kFileInvalidArgument;
  return Run(bAsync);
}

FileResult COrv7FileQx::FindFirst(const char* pszPattern, void* pRecord, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPaths(kFileModeFindFirst, pszPattern, nullptr) != 0) return kFileInvalidArgument;
  m_req.pRecord = pRecord;
  return Run(bAsync);
}

FileResult COrv7FileQx::FindNext(void* pRecord, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeFindNext);
  m_req.pRecord = pRecord;
  return Run(bAsync);
}

FileResult COrv7FileQx::FindClose(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeFindClose);
  return Run(bAsync);
}

FileResult COrv7FileQx::GetInformation(const char* pszPath, void* pRecord, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPaths(kFileModeGetInformation, pszPath, nullptr) != 0) return kFileInvalidArgument;
  m_req.pRecord = pRecord;
  return Run(bAsync);
}

int64_t COrv7FileQx::QueryDevice(FileResult r) const {
  return r == static_cast<FileResult>(0xFFFFFFFFFEFFFFEEull) ? QxFileQueryDevice() : 0;
}

FileResult COrv7FileQx::ExecuteRequest() {
  switch (GetMode()) {
    case kFileModeOpen: {
      const int32_t h = QxFileOpen(m_req.szPath, m_req.nAccess, m_req.nCreation, PriorityClass(GetPriority()), 0);
      if (h < 0) return h;
      m_hFile = h;
      SetPosition(0);
      return 0;
    }
    case kFileModeClose: {
      const int32_t r = QxFileClose(m_hFile);
      if (r >= 0) m_hFile = -1;
      return r;
    }
    case kFileModeRead: {
      const int64_t n = QxFileRead(m_hFile, m_req.pBuffer, m_req.nSize);
      if (n > 0) SetPosition(GetPosition() + n);
      return n;
    }
    case kFileModeWrite: {
      const int64_t n = QxFileWrite(m_hFile, m_req.pBuffer, m_req.nSize);
      if (n > 0) SetPosition(GetPosition() + n);
      return n;
    }
    case kFileModeSeek: {
      const int64_t r = QxFileSeek(m_hFile, m_req.nSize, m_req.nOrigin);
      if (r > 0) SetPosition(r);
      return r;
    }
    case kFileModeGetSize: return QxFileGetSize(m_hFile);
    case kFileModeDelete: return QxFileDelete(m_req.szPath);
    case kFileModeRename: return QxFileRename(m_req.szPath, m_req.szSecond, 0);
    case kFileModeCopy: return QxFileCopy(m_req.szPath, m_req.szSecond, 0);
    case kFileModeCreateDirectory: return QxFileCreateDirectory(m_req.szPath);
    case kFileModeRemoveDirectory: return QxFileRemoveDirectory(m_req.szPath);
    case kFileModeFindFirst: {
      const int32_t h = QxFileFindFirst(m_req.szPath, m_req.pRecord);
      if (h < 0) return h;
      m_hFind = h;
      return 0;
    }
    case kFileModeFindNext: return QxFileFindNext(m_hFind, m_req.pRecord);
    case kFileModeFindClose: {
      const int32_t r = QxFileFindClose(m_hFind);
      m_hFind = -1;
      return r;
    }
    case kFileModeGetInformation: return QxFileGetInformation(m_req.szPath, m_req.pRecord);
    default: return kFileBadMode;
  }
}

// ---- COrv7FileDebugSimple ----

COrv7FileDebugSimple::COrv7FileDebugSimple()
    : m_szPath{}, m_nLastFailure(0), m_pBuffer(nullptr), m_nSize(0), m_nOffset(0) {}

COrv7FileDebugSimple::COrv7FileDebugSimple(const char* pszName) : COrv7FileDebugSimple() { SetPath(pszName); }

COrv7FileDebugSimple::~COrv7FileDebugSimple() = default;

void COrv7FileDebugSimple::SetPath(const char* pszName) {
  if (pszName == nullptr || std::strlen(pszName) >= kFileMaxPath) return;
  char path[kFileMaxPath];
  const int n = std::strchr(pszName, ':') != nullptr ? std::snprintf(path, sizeof(path), "%s", pszName)
                                                     : std::snprintf(path, sizeof(path), "disk:%s", pszName);
  if (n < 0 || n >= static_cast<int>(sizeof(path))) return;  // would not fit: never cut
  std::memcpy(m_szPath, path, static_cast<size_t>(n) + 1);
}

int32_t COrv7FileDebugSimple::GetState() const {
  const FileResult r = GetStatus();
  if (r == kFilePending) return 0;
  return r < 0 ? -1 : 1;
}

FileResult COrv7FileDebugSimple::Exists(bool bAsync) {
  if (IsPending()) return 0;
  SetMode(kFileModeOpen);
  const FileResult r = Run(bAsync);
  if (bAsync) return r == 0 ? 1 : 0;
  return r;
}

FileResult COrv7FileDebugSimple::Read(void* pBuffer, int64_t nSize, int64_t nOffset, bool bAsync) {
  if (IsPending()) return 0;
  SetMode(kFileModeRead);
  ClearCancel();
  m_pBuffer = static_cast<uint8_t*>(pBuffer);
  m_nSize = nSize;
  m_nOffset = nOffset;
  return Run(bAsync);
}

FileResult COrv7FileDebugSimple::Write(const void* pBuffer, int64_t nSize, bool bAsync) {
  if (IsPending()) return 0;
  SetMode(kFileModeWrite);
  m_pBuffer = static_cast<uint8_t*>(const_cast<void*>(pBuffer));
  m_nSize = nSize;
  return Run(bAsync);
}

FileResult COrv7FileDebugSimple::GetSize(bool bAsync) {
  if (IsPending()) return 0;
  SetMode(kFileModeGetSize);
  return Run(bAsync);
}

FileResult COrv7FileDebugSimple::Delete(bool bAsync) {
  if (IsPending()) return 0;
  SetMode(kFileModeDelete);
  return Run(bAsync);
}

FileResult COrv7FileDebugSimple::ExecuteRequest() {
  switch (GetMode()) {
    case kFileModeOpen: return StepExists();
    case kFileModeRead: return StepRead();
    case kFileModeWrite: return StepWrite();
    case kFileModeGetSize: return StepGetSize();
    case kFileModeDelete: return StepDelete();
    default: return 0;
  }
}

FileResult COrv7FileDebugSimple::StepExists() {
  FileResult r = m_engine.Open(m_szPath, kEngineRead, kEngineOpenExisting, kFileLoadPriority, false);
  if (r < 0) {
    Record(r);
    return 0;
  }
  r = m_engine.Close(false);
  if (r < 0) Record(r);
  return 1;
}

FileResult COrv7FileDebugSimple::StepGetSize() {
  FileResult r = m_engine.Open(m_szPath, kEngineRead, kEngineOpenExisting, kFileLoadPriority, false);
  if (r < 0) {
    Record(r);
    return 0;
  }
  const FileResult size = m_engine.GetSize(false);
  if (size < 0) {
    Record(size);
    r = m_engine.Close(false);
    if (r < 0) Record(r);
    return 0;
  }
  r = m_engine.Close(false);
  if (r < 0) Record(r);
  return size;
}

FileResult COrv7FileDebugSimple::StepRead() {
  FileResult r = m_engine.Open(m_szPath, kEngineRead, kEngineOpenExisting, kFileLoadPriority, false);
  if (r < 0) {
    Record(r);
    return 0;
  }
  r = m_engine.Seek(m_nOffset, 0, false);
  if (r >= 0) r = m_engine.Read(m_pBuffer, m_nSize, false);
  if (r < 0) {
    Record(r);
    r = m_engine.Close(false);
    if (r < 0) Record(r);
    return 0;
  }
  r = m_engine.Close(false);
  if (r < 0) Record(r);
  OnRequestDone(reinterpret_cast<uintptr_t>(m_pBuffer), static_cast<uint32_t>(m_nSize));
  return 1;
}

FileResult COrv7FileDebugSimple::StepWrite() {
  FileResult r = m_engine.Open(m_szPath, kEngineWrite, kEngineCreateAlways, kFileLoadPriority, false);
  if (r < 0) {
    Record(r);
    return 0;
  }
  const FileResult w = m_engine.Write(m_pBuffer, m_nSize, false);
  r = m_engine.Close(false);
  if (w < 0 || r < 0) {
    Record(w < 0 ? w : r);
    return 0;
  }
  return 1;
}

FileResult COrv7FileDebugSimple::StepDelete() {
  const FileResult r = m_engine.Delete(m_szPath, false);
  if (r < 0) Record(r);
  return r;
}

}  // namespace ORV
