#include "file/FileCRI.h"

#include <cstdio>
#include <cstring>

#include "file/CriFs.h"

namespace ORV {

namespace {

bool CopyBounded(char* pDest, size_t nDest, const char* pszSrc) {
  if (pszSrc == nullptr) return false;
  const size_t n = std::strlen(pszSrc);
  if (n >= nDest) return false;
  std::memcpy(pDest, pszSrc, n + 1);
  return true;
}

// "%s/%s" of device and path; false when it does not fit a path buffer.
bool Join(char* pDest, const char* pszDevice, const char* pszPath) {
  const int n = std::snprintf(pDest, kFileMaxPath, "%s/%s", pszDevice, pszPath);
  return n >= 0 && n < static_cast<int>(kFileMaxPath);
}

}  // namespace

// ---- COrv7FileCRI ----

COrv7FileCRI::COrv7FileCRI()
    : m_pStream(nullptr), m_pBinder(nullptr), m_nBindId(0), m_pLoader(nullptr), m_szPath{}, m_nLastError(0), m_req{} {
  m_bCancelAlways = true;
}

COrv7FileCRI::~COrv7FileCRI() {
  if (m_pStream != nullptr) CriFs::CloseStream(m_pStream);
  StepUnbind();
}

int32_t COrv7FileCRI::MiddlewarePriority(int32_t nPriority) {
  if (nPriority <= 200) return 2;
  if (nPriority <= 400) return 1;
  if (nPriority <= 600) return 0;
  if (nPriority <= 800) return -1;
  return -2;
}

FileResult COrv7FileCRI::MapError(int32_t nError) {
  if (nError == 0) return 0;
  m_nLastError = nError;
  return nError == CriFs::kErrorInvalidArgument ? kFileInvalidArgument : kFileFailure;
}

FileResult COrv7FileCRI::SetPath(const char* pszPath) {
  return CopyBounded(m_req.szPath, sizeof(m_req.szPath), pszPath) ? 0 : kFileInvalidArgument;
}

FileResult COrv7FileCRI::Open(CriFs::Binder* pBinder, const char* pszPath, const char* pszMode, int32_t nPriority,
                              bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPath(pszPath) != 0 || !CopyBounded(m_req.szMode, sizeof(m_req.szMode), pszMode)) return kFileInvalidArgument;
  SetMode(kFileModeOpen);
  SetPriority(nPriority);
  m_req.pBinder = pBinder;
  return Run(bAsync);
}

FileResult COrv7FileCRI::Close(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeClose);
  return Run(bAsync);
}

FileResult COrv7FileCRI::Read(void* pBuffer, uint64_t uSize, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if ((pBuffer == nullptr && uSize > 0) || uSize > static_cast<uint64_t>(INT64_MAX)) return kFileInvalidArgument;
  SetMode(kFileModeRead);
  ClearCancel();
  m_req.pBuffer = static_cast<uint8_t*>(pBuffer);
  m_req.uSize = uSize;
  m_req.nRemaining = static_cast<int64_t>(uSize);
  return Run(bAsync);
}

FileResult COrv7FileCRI::Write(const void* pBuffer, uint64_t uSize, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if ((pBuffer == nullptr && uSize > 0) || uSize > static_cast<uint64_t>(INT64_MAX)) return kFileInvalidArgument;
  SetMode(kFileModeWrite);
  m_req.pBuffer = static_cast<uint8_t*>(const_cast<void*>(pBuffer));
  m_req.uSize = uSize;
  return Run(bAsync);
}

FileResult COrv7FileCRI::Seek(int64_t nOffset, int32_t nOrigin, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeSeek);
  m_req.nOffset = nOffset;
  m_req.nOrigin = nOrigin;
  return Run(bAsync);
}

FileResult COrv7FileCRI::GetSize(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeGetSize);
  return Run(bAsync);
}

FileResult COrv7FileCRI::Tell(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeTell);
  return Run(bAsync);
}

FileResult COrv7FileCRI::Bind(const char* pszPath, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (SetPath(pszPath) != 0) return kFileInvalidArgument;
  SetMode(kFileModeBind);
  SetPriority(nPriority);
  return Run(bAsync);
}

FileResult COrv7FileCRI::Unbind(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeUnbind);
  return Run(bAsync);
}

FileResult COrv7FileCRI::Load(void* pBuffer, uint64_t uSize, uint64_t uBufferSize, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (pBuffer == nullptr && uSize > 0) return kFileInvalidArgument;
  SetMode(kFileModeLoadBound);
  ClearCancel();
  m_req.pBuffer = static_cast<uint8_t*>(pBuffer);
  m_req.uSize = uSize;
  m_req.uBufferSize = uBufferSize;
  m_req.bLoading = false;
  return Run(bAsync);
}

FileResult COrv7FileCRI::SeekBound(int64_t nOffset, int32_t nOrigin, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeSeekBound);
  m_req.nOffset = nOffset;
  m_req.nOrigin = nOrigin;
  return Run(bAsync);
}

FileResult COrv7FileCRI::GetBoundSize(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeBoundSize);
  return Run(bAsync);
}

FileResult COrv7FileCRI::ExecuteRequest() {
  switch (GetMode()) {
    case kFileModeOpen: return StepOpen();
    case kFileModeClose: {
      if (m_pStream == nullptr) return kFileFailure;
      const int32_t e = CriFs::CloseStream(m_pStream);
      m_pStream = nullptr;
      return MapError(e);
    }
    case kFileModeRead: return StepRead();
    case kFileModeWrite: {
      if (CriFs::SeekStream(m_pStream, GetPosition(), 0) < 0) return kFileFailure;
      const int64_t n = CriFs::WriteStream(m_pStream, m_req.pBuffer, static_cast<int64_t>(m_req.uSize));
      if (n < 0) return kFileFailure;
      SetPosition(GetPosition() + n);
      return n;
    }
    case kFileModeSeek: {
      const int64_t pos = CriFs::SeekStream(m_pStream, m_req.nOffset, m_req.nOrigin);
      if (pos < 0) return kFileFailure;
      SetPosition(pos);
      return 0;
    }
    case kFileModeGetSize: {
      const int64_t n = CriFs::GetStreamSize(m_pStream);
      return n < 0 ? kFileFailure : n;
    }
    case kFileModeTell: {
      const int64_t n = CriFs::TellStream(m_pStream);
      return n < 0 ? kFileFailure : n;
    }
    case kFileModeBind: return StepBind();
    case kFileModeUnbind: return StepUnbind();
    case kFileModeLoadBound: return StepLoad();
    case kFileModeSeekBound: return StepSeekBound();
    case kFileModeBoundSize: {
      if (m_pBinder == nullptr) return kFileNotFound;
      const int64_t n = CriFs::GetBoundFileSize(m_pBinder, m_szPath);
      return n < 0 ? kFileNotFound : n;
    }
    default: return kFileBadMode;
  }
}

FileResult COrv7FileCRI::StepOpen() {
  CriFs::Stream* s = CriFs::OpenStream(m_req.pBinder, m_req.szPath, m_req.szMode);
  if (s == nullptr) return kFileFailure;
  if (m_pStream != nullptr) CriFs::CloseStream(m_pStream);
  m_pStream = s;
  std::memcpy(m_szPath, m_req.szPath, sizeof(m_szPath));
  SetPosition(0);
  return 0;
}

FileResult COrv7FileCRI::StepRead() {
  if (CriFs::SeekStream(m_pStream, GetPosition(), 0) < 0) return kFileFailure;
  int64_t want = static_cast<int64_t>(GetChunkSize() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : GetChunkSize());
  if (want > m_req.nRemaining) want = m_req.nRemaining;
  const int64_t got = CriFs::ReadStream(m_pStream, m_req.pBuffer, want);
  if (got < 0) return kFileFailure;
  SetPosition(GetPosition() + got);
  if (got == 0) return static_cast<FileResult>(m_req.uSize) - m_req.nRemaining;
  m_req.pBuffer += got;
  m_req.nRemaining -= got;
  if (m_req.nRemaining > 0) return kFilePending;
  if (m_req.nRemaining < 0) return kFileOverrun;
  return static_cast<FileResult>(m_req.uSize);
}

FileResult COrv7FileCRI::StepBind() {
  StepUnbind();
  m_pBinder = CriFs::CreateBinder();
  m_pLoader = CriFs::CreateLoader();
  const int32_t id = (m_pBinder != nullptr && m_pLoader != nullptr) ? CriFs::BindFile(m_pBinder, m_req.szPath) : -1;
  const int64_t size = id > 0 ? CriFs::GetBoundFileSize(m_pBinder, m_req.szPath) : -1;
  if (id <= 0 || size < 0) {
    StepUnbind();
    return kFileFailure;
  }
  m_nBindId = id;
  const int32_t prio = MiddlewarePriority(GetPriority());
  CriFs::SetBindPriority(m_pBinder, id, prio);
  CriFs::SetLoaderPriority(m_pLoader, prio);
  CriFs::SetLoaderReadUnit(m_pLoader, GetChunkSize());
  std::memcpy(m_szPath, m_req.szPath, sizeof(m_szPath));
  SetPosition(0);
  return 0;
}

FileResult COrv7FileCRI::StepUnbind() {
  if (m_pBinder != nullptr && m_nBindId > 0) CriFs::Unbind(m_pBinder, m_nBindId);
  if (m_pLoader != nullptr) CriFs::DestroyLoader(m_pLoader);
  if (m_pBinder != nullptr) CriFs::DestroyBinder(m_pBinder);
  m_pLoader = nullptr;
  m_pBinder = nullptr;
  m_nBindId = 0;
  return 0;
}

FileResult COrv7FileCRI::StepLoad() {
  if (m_pLoader == nullptr || m_pBinder == nullptr) return kFileFailure;
  switch (CriFs::GetLoaderStatus(m_pLoader)) {
    case CriFs::LoaderStatus::Stopped: {
      if (m_req.bLoading) return kFileFailure;  // stopped under us
      const CriFs::BindStatus b = CriFs::GetBindStatus(m_pBinder, m_nBindId);
      if (b == CriFs::BindStatus::Binding) return kFilePending;
      if (b != CriFs::BindStatus::Bound) return kFileFailure;
      uint64_t n = m_req.uSize < m_req.uBufferSize ? m_req.uSize : m_req.uBufferSize;
      if (n > static_cast<uint64_t>(INT64_MAX)) n = static_cast<uint64_t>(INT64_MAX);
      if (CriFs::StartLoad(m_pLoader, m_pBinder, m_szPath, GetPosition(), static_cast<int64_t>(n), m_req.pBuffer) !=
          CriFs::kErrorNone) {
        return kFileFailure;
      }
      m_req.bLoading = true;
      return kFilePending;
    }
    case CriFs::LoaderStatus::Loading: return kFilePending;
    case CriFs::LoaderStatus::Complete: {
      const int64_t n = CriFs::GetLoadedSize(m_pLoader);
      SetPosition(GetPosition() + n);
      CriFs::StopLoader(m_pLoader);
      m_req.bLoading = false;
      return n;
    }
    default:
      CriFs::StopLoader(m_pLoader);
      m_req.bLoading = false;
      return kFileFailure;
  }
}

FileResult COrv7FileCRI::StepSeekBound() {
  if (m_pBinder == nullptr) return kFileFailure;
  int64_t pos;
  switch (m_req.nOrigin) {
    case 0: pos = m_req.nOffset; break;
    case 1: pos = GetPosition() + m_req.nOffset; break;
    case 2: pos = CriFs::GetBoundFileSize(m_pBinder, m_szPath) - m_req.nOffset; break;
    default: return kFileFailure;
  }
  if (pos < 0) return kFileFailure;
  SetPosition(pos);
  return 0;
}

// ---- COrv7FileAnyCRI ----

COrv7FileAnyCRI::COrv7FileAnyCRI() : m_szDevice{}, m_szFullPath{}, m_szMode{} {
  SetKind(kFileKindIO);
  SetKeepOpen(true);
}

COrv7FileAnyCRI::~COrv7FileAnyCRI() = default;

uint64_t COrv7FileAnyCRI::SetChunkSize(uint64_t uSize) {
  m_aInner[0].SetChunkSize(uSize);
  m_aInner[1].SetChunkSize(uSize);
  return COrv7FileAny::SetChunkSize(uSize);
}

FileResult COrv7FileAnyCRI::Configure(const char* pszDevice, const char* pszFullPath, const char* pszMode) {
  if (IsPending()) return kFileBusy;
  char device[sizeof(m_szDevice)];
  char path[sizeof(m_szFullPath)];
  char mode[sizeof(m_szMode)];
  if (!CopyBounded(device, sizeof(device), pszDevice) || !CopyBounded(path, sizeof(path), pszFullPath) ||
      !CopyBounded(mode, sizeof(mode), pszMode)) {
    return kFileInvalidArgument;
  }
  std::memcpy(m_szDevice, device, sizeof(device));
  std::memcpy(m_szFullPath, path, sizeof(path));
  std::memcpy(m_szMode, mode, sizeof(mode));
  return 0;
}

FileResult COrv7FileAnyCRI::DoOpen() {
  COrv7FileCRI& f = GetInner(m_req.uSelector);
  if (!m_req.bPathGiven) return f.Bind(m_szFullPath, GetPriority(), false);
  char path[kFileMaxPath];
  if (!Join(path, m_szDevice, m_req.szPath)) return kFileInvalidArgument;
  return f.Bind(path, GetPriority(), false);
}

FileResult COrv7FileAnyCRI::DoClose() { return 0; }

FileResult COrv7FileAnyCRI::DoRead() {
  return GetInner(m_req.uSelector).Load(m_req.pData, m_req.uSize, m_req.uSize, false);
}

FileResult COrv7FileAnyCRI::DoWrite() { return kFileNotSupported; }

FileResult COrv7FileAnyCRI::DoSeek() {
  const int32_t origin = (m_req.uOrigin == 1 || m_req.uOrigin == 2) ? static_cast<int32_t>(m_req.uOrigin) : 0;
  return GetInner(m_req.uSelector).SeekBound(m_req.nOffset, origin, false);
}

FileResult COrv7FileAnyCRI::DoGetSize() { return GetInner(m_req.uSelector).GetBoundSize(false); }

FileResult COrv7FileAnyCRI::LoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow,
                                     uint32_t uOffsetHigh, bool bAsync) {
  return StartLoadFile(pszName, pDest, uSize, uOffsetLow, uOffsetHigh, bAsync);
}

FileResult COrv7FileAnyCRI::DoLoadFile() {
  char path[kFileMaxPath];
  if (!Join(path, m_szDevice, m_req.szPath)) return kFileInvalidArgument;
  COrv7FileCRI f;
  FileResult r = f.Bind(path, kFileLoadPriority, false);
  if (r < 0) return r;
  if (m_req.pData == nullptr) {
    r = f.GetBoundSize(false);
    f.Unbind(false);
    return r;
  }
  r = f.SeekBound(m_req.nOffset, 0, false);
  if (r >= 0) r = f.Load(m_req.pData, m_req.uSize, m_req.uSize, false);
  f.Unbind(false);
  return r;
}

}  // namespace ORV
