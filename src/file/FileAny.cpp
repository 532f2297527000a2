/*
 * Turns each public call into one stored request and forwards it to an inner file. The call fills
 * m_req, sets the mode and runs; ExecuteRequest then picks the Do step for that mode, and the
 * subclass hands the record on. There is one record per object, so a call made while a request is
 * pending gets kFileBusy and changes nothing. Configure has to come before an open, because the
 * open steps use the names, access or block it stored. Named loads bypass the mode switch:
 * StartLoadFile calls DoLoadFile directly.
 */
#include "file/FileAny.h"

#include <cstdio>
#include <cstring>

#include "win32/files.h"

namespace ORV {

namespace {

// "%s/%s" into a buffer large enough for both parts; the inner file's own
// mapping then refuses a result that does not fit its path buffer.
struct JoinedPath {
  // The device name has at most 31 characters and the path at most kFileMaxPath - 1, so with the
  // slash and the terminator the text needs no more than kFileMaxPath + 32 bytes and snprintf does
  // not cut it.
  char sz[2 * kFileMaxPath + 40];
  JoinedPath(const char* pszDevice, const char* pszPath) { std::snprintf(sz, sizeof(sz), "%s/%s", pszDevice, pszPath); }
};

// Checks the length before touching pDest, so a refused name leaves the old one whole. The
// terminator needs a byte too: a 32-byte buffer takes 31 characters and refuses 32.
bool CopyName(char* pDest, size_t nDest, const char* pszSrc) {
  if (pszSrc == nullptr) return false;
  const size_t n = std::strlen(pszSrc);
  if (n >= nDest) return false;
  std::memcpy(pDest, pszSrc, n + 1);
  return true;
}

}  // namespace

// ---- COrv7FileAny ----

COrv7FileAny::COrv7FileAny() : m_req{}, m_nKind(0), m_bKeepOpen(false) {}

COrv7FileAny::~COrv7FileAny() = default;

FileResult COrv7FileAny::ExecuteRequest() {
  switch (GetMode()) {
    case kFileModeOpen: return DoOpen();
    case kFileModeClose: return DoClose();
    case kFileModeRead: return DoRead();
    case kFileModeWrite: return DoWrite();
    case kFileModeSeek: return DoSeek();
    case kFileModeGetSize: return DoGetSize();
    default: return kFileBadMode;
  }
}

int32_t COrv7FileAny::IsAsyncBusy() { return 0; }

FileResult COrv7FileAny::LoadFile(const char*, void*, uint32_t, uint32_t, uint32_t, bool) { return kFileNotSupported; }

FileResult COrv7FileAny::DoLoadFile() { return 0; }

FileResult COrv7FileAny::Open(uint8_t uSelector, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeOpen);
  SetPriority(nPriority);
  m_req.szPath[0] = 0;
  // Makes DoOpen use the configured full path as it stands, with no device name in front.
  m_req.bPathGiven = false;
  m_req.uSelector = uSelector;
  return Run(bAsync);
}

FileResult COrv7FileAny::OpenPath(const char* pszPath, uint8_t uSelector, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  // The name is copied into the record, so the caller's string may go away once the call returns,
  // even when the open runs later on the worker. A refused name leaves mode and priority as they
  // were.
  if (!CopyName(m_req.szPath, sizeof(m_req.szPath), pszPath)) return kFileInvalidArgument;
  SetMode(kFileModeOpen);
  SetPriority(nPriority);
  m_req.bPathGiven = true;
  m_req.uSelector = uSelector;
  return Run(bAsync);
}

FileResult COrv7FileAny::Close(uint8_t uSelector, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeClose);
  m_req.uSelector = uSelector;
  return Run(bAsync);
}

FileResult COrv7FileAny::Read(void* pDest, uint64_t uSize, uint8_t uSelector, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeRead);
  // The cancel flag stays set after the request it was meant for, so it is cleared here or this
  // read would start out cancelled.
  ClearCancel();
  // Only the pointer is kept: the buffer must stay valid until an asynchronous read is no longer
  // pending.
  m_req.pData = static_cast<uint8_t*>(pDest);
  m_req.uSize = uSize;
  m_req.uRemaining = uSize;
  m_req.uSelector = uSelector;
  return Run(bAsync);
}

FileResult COrv7FileAny::Write(const void* pSource, uint64_t uSize, uint8_t uSelector, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeWrite);
  // Reads and writes share pData, hence the cast; DoWrite passes it on as the source.
  m_req.pData = static_cast<uint8_t*>(const_cast<void*>(pSource));
  m_req.uSize = uSize;
  m_req.uSelector = uSelector;
  return Run(bAsync);
}

FileResult COrv7FileAny::Seek(int64_t nOffset, uint32_t uOrigin, uint8_t uSelector, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeSeek);
  m_req.nOffset = nOffset;
  m_req.uOrigin = uOrigin;
  m_req.uSelector = uSelector;
  return Run(bAsync);
}

FileResult COrv7FileAny::GetSize(uint8_t uSelector, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeGetSize);
  m_req.uSelector = uSelector;
  return Run(bAsync);
}

// ---- CFileAnyIO ----

CFileAnyIO::CFileAnyIO()
    : m_szDevice{}, m_szFullPath{}, m_uAccess(0), m_uShare(0), m_uCreation(0), m_uFlags(0) {
  SetKind(kFileKindIO);
  SetKeepOpen(true);
}

CFileAnyIO::~CFileAnyIO() = default;

uint64_t CFileAnyIO::SetChunkSize(uint64_t uSize) {
  m_aInner[0].SetChunkSize(uSize);
  m_aInner[1].SetChunkSize(uSize);
  return COrv7FileAny::SetChunkSize(uSize);
}

FileResult CFileAnyIO::Configure(const char* pszDevice, const char* pszFullPath, uint32_t uAccess, uint32_t uShare,
                                 uint32_t uCreation, uint32_t uFlags) {
  if (IsPending()) return kFileBusy;
  // Both names go through local copies first, so a path that is too long cannot leave the new
  // device name paired with the old path. A null name counts as empty.
  char device[sizeof(m_szDevice)];
  char path[sizeof(m_szFullPath)];
  if (!CopyName(device, sizeof(device), pszDevice != nullptr ? pszDevice : "") ||
      !CopyName(path, sizeof(path), pszFullPath != nullptr ? pszFullPath : "")) {
    return kFileInvalidArgument;
  }
  std::memcpy(m_szDevice, device, sizeof(device));
  std::memcpy(m_szFullPath, path, sizeof(path));
  m_uAccess = uAccess;
  m_uShare = uShare;
  m_uCreation = uCreation;
  m_uFlags = uFlags;
  return 0;
}

FileResult CFileAnyIO::DoOpen() {
  CFileIO& f = GetInner(m_req.uSelector);
  if (!m_req.bPathGiven) {
    return f.Open(m_szFullPath, m_uAccess, m_uShare, m_uCreation, m_uFlags, GetPriority(), false, true);
  }
  const JoinedPath path(m_szDevice, m_req.szPath);
  return f.Open(path.sz, m_uAccess, m_uShare, m_uCreation, m_uFlags, GetPriority(), false, true);
}

FileResult CFileAnyIO::DoClose() { return 0; }  // the inner files stay open

FileResult CFileAnyIO::DoRead() { return GetInner(m_req.uSelector).Read(m_req.pData, m_req.uSize, false, true); }

FileResult CFileAnyIO::DoWrite() { return GetInner(m_req.uSelector).Write(m_req.pData, m_req.uSize, false); }

FileResult CFileAnyIO::DoSeek() {
  // Origins 1 and 2 pass through and any other value becomes 0, so an origin of 7 seeks as 0 does.
  const uint32_t origin = (m_req.uOrigin == 1 || m_req.uOrigin == 2) ? m_req.uOrigin : 0;
  return GetInner(m_req.uSelector).Seek(m_req.nOffset, origin, false);
}

FileResult CFileAnyIO::DoGetSize() { return GetInner(m_req.uSelector).GetSize(false, true); }

FileResult CFileAnyIO::LoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow,
                                uint32_t uOffsetHigh, bool bAsync) {
  return StartLoadFile(pszName, pDest, uSize, uOffsetLow, uOffsetHigh, bAsync);
}

FileResult COrv7FileAny::StartLoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow,
                                       uint32_t uOffsetHigh, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (!CopyName(m_req.szPath, sizeof(m_req.szPath), pszName)) return kFileInvalidArgument;
  SetMode(kFileModeLoadFile);
  SetPriority(kFileLoadPriority);
  m_req.pData = static_cast<uint8_t*>(pDest);
  m_req.uSize = uSize;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0x10 give 0x100000010.
  m_req.nOffset = static_cast<int64_t>((static_cast<uint64_t>(uOffsetHigh) << 32) | uOffsetLow);
  if (bAsync) return Run(true);  // the worker answers kFileBadMode: loads run synchronously
  // Sets the status by hand because Run would go through ExecuteRequest, which refuses this mode.
  // While it is pending, other requests on this object get kFileBusy.
  SetStatus(kFilePending);
  const FileResult r = DoLoadFile();
  SetStatus(r);
  return r;
}

FileResult CFileAnyIO::DoLoadFile() {
  // A local file does the load, so the two inner files keep their open state and position.
  CFileIO f;
  const JoinedPath path(m_szDevice, m_req.szPath);
  FileResult r = f.Open(path.sz, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, kFileLoadPriority,
                        false, true);
  if (r < 0) return r;
  // With no destination the call answers the file's size and ignores the offset, so a caller can
  // ask first and then allocate. The size stays in r across the close, whose own result is
  // dropped.
  if (m_req.pData == nullptr) {
    r = f.GetSize(false, true);
    f.Close(false, true);
    return r;
  }
  r = f.Seek(m_req.nOffset, 0, false);
  if (r < 0) {
    f.Close(false, true);
    return r;
  }
  r = f.Read(m_req.pData, m_req.uSize, false, true);
  f.Close(false, true);
  return r;
}

// ---- COrv7FileAnyMemory ----

COrv7FileAnyMemory::COrv7FileAnyMemory() : m_pBlock(nullptr), m_nSize(0), m_uAccess(0) {
  SetKind(kFileKindMemory);
  SetKeepOpen(true);
}

COrv7FileAnyMemory::~COrv7FileAnyMemory() = default;

// Stores the block's address without copying the block, so the memory must still be there when the
// open runs.
FileResult COrv7FileAnyMemory::Configure(void* pBlock, int64_t nSize, uint32_t uAccess) {
  if (IsPending()) return kFileBusy;
  m_pBlock = pBlock;
  m_nSize = nSize;
  m_uAccess = uAccess;
  return 0;
}

FileResult COrv7FileAnyMemory::DoOpen() { return m_memory.Open(m_pBlock, m_nSize, m_uAccess, false); }
FileResult COrv7FileAnyMemory::DoClose() { return m_memory.Close(false); }
FileResult COrv7FileAnyMemory::DoRead() {
  return m_memory.Read(m_req.pData, static_cast<int64_t>(m_req.uSize), false);
}
FileResult COrv7FileAnyMemory::DoWrite() {
  return m_memory.Write(m_req.pData, static_cast<int64_t>(m_req.uSize), false);
}
FileResult COrv7FileAnyMemory::DoSeek() { return m_memory.Seek(m_req.nOffset, m_req.uOrigin, false); }
FileResult COrv7FileAnyMemory::DoGetSize() { return m_memory.GetSize(false); }

}  // namespace ORV
