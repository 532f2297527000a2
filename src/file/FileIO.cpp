/*
 * Runs file requests against Win32 handles or entries of the split archive. Each public request
 * function refuses to start while another request is pending, then fills m_req, sets the mode and
 * calls Run; ExecuteRequest reads the mode and hands over to the matching step. The steps share
 * m_hFile, m_req and the position kept by the base class. An open has to succeed before a read,
 * write, size query or close, and the requests that take the archive flag must be given the same
 * value as the open, since it decides which functions receive m_hFile.
 */
#include "file/FileIO.h"

#include <cstring>

#include "file/SplitArchive.h"
#include "win32/files.h"
#include "win32/sync.h"

namespace ORV {

namespace {

// More than a mapped path can need: it has at most kFileMaxPath (256) bytes, and each character
// uses at least one byte and gives one unit.
constexpr uint32_t kWidePathUnits = 1024;

// UTF-8 of one to three bytes a character to UTF-16. A malformed or truncated
// sequence, or a path that does not fit with its NUL, is refused.
bool Utf8ToWide(char16_t* pOut, uint32_t nUnits, const char* pszIn) {
  // Unsigned bytes matter here: as a signed char, a lead byte such as 0xE3 would be negative and
  // pass the test for ASCII.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pszIn);
  uint32_t n = 0;
  while (*p != 0) {
    uint32_t c;
    // Tail bytes are tested from left to right and a NUL fails the test, so a sequence cut short
    // by the end of the string is never read past it.
    if (p[0] < 0x80) {
      c = p[0];
      p += 1;
    } else if ((p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
      c = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      p += 2;
    } else if ((p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      // The bytes E3 81 82 give 0x3000 | 0x40 | 0x02 = 0x3042. A four-byte sequence matches no
      // branch and ends in the refusal below.
      c = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      p += 3;
    } else {
      return false;
    }
    if (n + 1 >= nUnits) return false;
    pOut[n++] = static_cast<char16_t>(c);
  }
  pOut[n] = 0;
  return true;
}

}  // namespace

CFileIO::CFileIO() : m_hFile(nullptr), m_uLastError(0) {
  std::memset(&m_req, 0, sizeof(m_req));
  m_bCancelAlways = true;
}

// The handle is not closed here, so an open file needs its Close run to the end before the object
// goes.
CFileIO::~CFileIO() = default;

FileResult CFileIO::MapError(uint32_t uError) {
  // A code of 0 leaves m_uLastError alone, so after a success it can still hold the code of an
  // earlier request.
  if (uError == 0) return 0;
  m_uLastError = uError;
  return uError == ERROR_FILE_NOT_FOUND ? kFileNotFound : kFileFailure;
}

// "game:/data/a.bin" becomes "data\a.bin". The prefix is dropped before the length is counted, and
// the length is tested before the first byte is written, so a refused path leaves pszDest as it
// was.
bool CFileIO::MapPath(char* pszDest, const char* pszPath, uint32_t uLength) {
  if (pszDest == nullptr || pszPath == nullptr || uLength == 0) return false;
  if (std::strncmp(pszPath, "game:/", 6) == 0) pszPath += 6;
  const size_t n = std::strlen(pszPath);
  if (n >= uLength) return false;
  for (size_t i = 0; i < n; ++i) pszDest[i] = pszPath[i] == '/' ? '\\' : pszPath[i];
  pszDest[n] = 0;
  return true;
}

// Writes into m_req, so callers must have tested IsPending first. A null path does not touch the
// last error; one that is too long is recorded there.
FileResult CFileIO::SetPath(const char* pszPath) {
  if (pszPath == nullptr) return kFileInvalidArgument;
  if (!MapPath(m_req.szPath, pszPath, kFileMaxPath)) return MapError(ERROR_FILENAME_EXCED_RANGE);
  return 0;
}

FileResult CFileIO::Open(const char* pszPath, uint32_t uAccess, uint32_t uShare, uint32_t uCreation, uint32_t uFlags,
                         int32_t nPriority, bool bAsync, bool bInArchive) {
  // This test has to come before any write to m_req: the object holds one request, and the worker
  // may still be reading it.
  if (IsPending()) return kFileBusy;
  const FileResult r = SetPath(pszPath);
  if (r != 0) {
    // The failure also goes into the status, for a caller that polls the status instead of looking
    // at the return value.
    SetStatus(r);
    return r;
  }
  SetMode(kFileModeOpen);
  SetPriority(nPriority);
  m_req.uAccess = uAccess;
  m_req.uShare = uShare;
  m_req.uCreation = uCreation;
  m_req.uFlags = uFlags;
  m_req.bInArchive = bInArchive;
  return Run(bAsync);
}

FileResult CFileIO::Close(bool bAsync, bool bInArchive) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeClose);
  m_req.bInArchive = bInArchive;
  return Run(bAsync);
}

FileResult CFileIO::Read(void* pDest, uint64_t uSize, bool bAsync, bool bInArchive) {
  if (IsPending()) return kFileBusy;
  if (pDest == nullptr && uSize > 0) return kFileInvalidArgument;
  // nRemaining is signed, so a size above INT64_MAX would start out negative.
  if (uSize > static_cast<uint64_t>(INT64_MAX)) return kFileInvalidArgument;
  SetMode(kFileModeRead);
  ClearCancel();
  m_req.pData = static_cast<uint8_t*>(pDest);
  m_req.uSize = uSize;
  m_req.nRemaining = static_cast<int64_t>(uSize);
  m_req.bInArchive = bInArchive;
  return Run(bAsync);
}

FileResult CFileIO::Write(const void* pSource, uint64_t uSize, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (pSource == nullptr && uSize > 0) return kFileInvalidArgument;
  SetMode(kFileModeWrite);
  // The const is cast away only because reads and writes share pData; StepWrite does not write
  // through it.
  m_req.pData = static_cast<uint8_t*>(const_cast<void*>(pSource));
  m_req.uSize = uSize;
  return Run(bAsync);
}

FileResult CFileIO::Seek(int64_t nOffset, uint32_t uOrigin, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeSeek);
  m_req.nOffset = nOffset;
  m_req.uOrigin = uOrigin;
  return Run(bAsync);
}

FileResult CFileIO::GetSize(bool bAsync, bool bInArchive) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeGetSize);
  m_req.bInArchive = bInArchive;
  return Run(bAsync);
}

FileResult CFileIO::Delete(const char* pszPath, bool bAsync) {
  if (IsPending()) return kFileBusy;
  const FileResult r = SetPath(pszPath);
  if (r != 0) return r;
  SetMode(kFileModeDelete);
  return Run(bAsync);
}

FileResult CFileIO::CreateDirectory(const char* pszPath, bool bAsync) {
  if (IsPending()) return kFileBusy;
  const FileResult r = SetPath(pszPath);
  if (r != 0) return r;
  SetMode(kFileModeCreateDirectory);
  return Run(bAsync);
}

FileResult CFileIO::RemoveDirectory(const char* pszPath, bool bAsync) {
  if (IsPending()) return kFileBusy;
  const FileResult r = SetPath(pszPath);
  if (r != 0) return r;
  SetMode(kFileModeRemoveDirectory);
  return Run(bAsync);
}

FileResult CFileIO::FindFirst(const char* pszPattern, HANDLE* phFind, WIN32_FIND_DATAA* pData, bool bAsync) {
  if (IsPending()) return kFileBusy;
  // Both are written when the step runs, so for an asynchronous request they must stay valid until
  // it is no longer pending.
  if (phFind == nullptr || pData == nullptr) return kFileInvalidArgument;
  const FileResult r = SetPath(pszPattern);
  if (r != 0) return r;
  SetMode(kFileModeFindFirst);
  m_req.phFind = phFind;
  m_req.pFindData = pData;
  return Run(bAsync);
}

FileResult CFileIO::FindNext(HANDLE hFind, WIN32_FIND_DATAA* pData, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (pData == nullptr) return kFileInvalidArgument;
  SetMode(kFileModeFindNext);
  m_req.hFind = hFind;
  m_req.pFindData = pData;
  return Run(bAsync);
}

FileResult CFileIO::FindClose(HANDLE hFind, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeFindClose);
  m_req.hFind = hFind;
  return Run(bAsync);
}

FileResult CFileIO::GetInformation(const char* pszPath, BY_HANDLE_FILE_INFORMATION* pInfo, bool bAsync) {
  if (IsPending()) return kFileBusy;
  if (pInfo == nullptr) return kFileInvalidArgument;
  const FileResult r = SetPath(pszPath);
  if (r != 0) return r;
  SetMode(kFileModeGetInformation);
  m_req.pInfo = pInfo;
  return Run(bAsync);
}

// One call is one step. StepRead alone returns kFilePending to ask for another call; the other
// modes finish in a single one.
FileResult CFileIO::ExecuteRequest() {
  switch (GetMode()) {
    case kFileModeOpen: return StepOpen();
    case kFileModeClose: return StepClose();
    case kFileModeRead: return StepRead();
    case kFileModeWrite: return StepWrite();
    // No Win32 call is needed, because reads and writes start from the stored position.
    case kFileModeSeek: SetPosition(m_req.nOffset); return 0;
    case kFileModeGetSize: return StepGetSize();
    case kFileModeDelete:
    case kFileModeCreateDirectory:
    case kFileModeRemoveDirectory: return StepPathCall();
    case kFileModeFindFirst:
    case kFileModeFindNext:
    case kFileModeFindClose: return StepFind();
    case kFileModeGetInformation: return StepInformation();
    default: return kFileBadMode;
  }
}

// m_hFile and the position change only after the open has succeeded; a failed one leaves both as
// they were.
FileResult CFileIO::StepOpen() {
  if (m_req.bInArchive) {
    HANDLE hEntry = SplitArchiveFind(m_req.szPath);
    if (hEntry == INVALID_HANDLE_VALUE) return kFileNoEntry;
    m_hFile = hEntry;
    SetPosition(0);
    return 0;
  }
  char16_t wide[kWidePathUnits];
  if (!Utf8ToWide(wide, kWidePathUnits, m_req.szPath)) return MapError(ERROR_INVALID_NAME);
  HANDLE h = CreateFileW(wide, m_req.uAccess, m_req.uShare, nullptr, m_req.uCreation, m_req.uFlags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return MapError(GetLastError());
  m_hFile = h;
  SetPosition(0);
  return 0;
}

FileResult CFileIO::StepClose() {
  HANDLE h = m_hFile;
  // Cleared before the result is known, so IsOpen is false even when CloseHandle fails.
  m_hFile = nullptr;
  // An archive entry did not come from CreateFileW, so its handle must not reach CloseHandle.
  if (m_req.bInArchive) return 0;
  if (!CloseHandle(h)) return MapError(GetLastError());
  return 0;
}

// Moves one chunk and advances pData, nRemaining and the position together, so that the next step
// carries on where this one ended.
FileResult CFileIO::StepRead() {
  if (!m_req.bInArchive) {
    LARGE_INTEGER li;
    // The Win32 file pointer is set again for each chunk, since Seek changes the stored position
    // only. The archive read gets the position as an argument instead.
    li.QuadPart = GetPosition();
    if (!SetFilePointerEx(m_hFile, li, nullptr, FILE_BEGIN)) return MapError(GetLastError());
  }
  uint64_t want = GetChunkSize();
  if (want > static_cast<uint64_t>(m_req.nRemaining)) want = static_cast<uint64_t>(m_req.nRemaining);
  // The count is passed on as 32 bits; what lies above the cap is left to later steps.
  if (want > 0x7FFFFFFFu) want = 0x7FFFFFFFu;
  uint32_t got = 0;
  if (m_req.bInArchive) {
    if (!SplitArchiveReadEntry(m_hFile, static_cast<uint64_t>(GetPosition()), m_req.pData,
                               static_cast<uint32_t>(want), &got)) {
      // The archive read says only that it failed; do not let a stale 0 pass for success.
      const FileResult r = MapError(GetLastError());
      return r != 0 ? r : kFileFailure;
    }
  } else {
    DWORD n = 0;
    if (!ReadFile(m_hFile, m_req.pData, static_cast<DWORD>(want), &n, nullptr)) return MapError(GetLastError());
    got = n;
  }
  SetPosition(GetPosition() + got);
  // Nothing more to read, so the result is the bytes moved so far. With 100 bytes asked, chunks of
  // 64 and a file of 80, the steps move 64, 16 and 0 bytes, and the last returns 100 - 20 = 80.
  if (got == 0) return static_cast<FileResult>(m_req.uSize) - m_req.nRemaining;
  m_req.pData += got;
  m_req.nRemaining -= got;
  if (m_req.nRemaining > 0) return kFilePending;
  if (m_req.nRemaining < 0) return kFileOverrun;
  return static_cast<FileResult>(m_req.uSize);
}

// Writes in one step, without regard to the chunk size. The position advances by the count Win32
// reports, which is also the result.
FileResult CFileIO::StepWrite() {
  LARGE_INTEGER li;
  li.QuadPart = GetPosition();
  if (!SetFilePointerEx(m_hFile, li, nullptr, FILE_BEGIN)) return MapError(GetLastError());
  DWORD n = 0;
  if (!WriteFile(m_hFile, m_req.pData, static_cast<DWORD>(m_req.uSize), &n, nullptr)) {
    return MapError(GetLastError());
  }
  SetPosition(GetPosition() + n);
  return n;
}

FileResult CFileIO::StepGetSize() {
  if (m_req.bInArchive) {
    uint64_t size = 0;
    if (!SplitArchiveGetSize(m_hFile, &size)) return kFileNoEntry;
    return static_cast<FileResult>(size);
  }
  LARGE_INTEGER li;
  if (!GetFileSizeEx(m_hFile, &li)) return MapError(GetLastError());
  return li.QuadPart;
}

FileResult CFileIO::StepPathCall() {
  char16_t wide[kWidePathUnits];
  if (!Utf8ToWide(wide, kWidePathUnits, m_req.szPath)) return MapError(ERROR_INVALID_NAME);
  BOOL ok;
  switch (GetMode()) {
    case kFileModeDelete: ok = DeleteFileW(wide); break;
    case kFileModeCreateDirectory: ok = CreateDirectoryW(wide, nullptr); break;
    // ExecuteRequest sends three modes here, so the default is the directory removal.
    default: ok = RemoveDirectoryW(wide); break;
  }
  return ok ? 0 : MapError(GetLastError());
}

// A failed search gives kFileNoEntry whatever the cause. MapError is called just to keep the code,
// by which the caller can tell the end of a listing from another error.
FileResult CFileIO::StepFind() {
  switch (GetMode()) {
    case kFileModeFindFirst: {
      HANDLE h = FindFirstFileA(m_req.szPath, m_req.pFindData);
      *m_req.phFind = h;
      if (h == INVALID_HANDLE_VALUE) {
        MapError(GetLastError());
        return kFileNoEntry;
      }
      return 0;
    }
    case kFileModeFindNext:
      if (!FindNextFileA(m_req.hFind, m_req.pFindData)) {
        MapError(GetLastError());
        return kFileNoEntry;
      }
      return 0;
    // The leading :: is needed to reach the Win32 function, as the plain name would find the
    // member FindClose.
    default:
      ::FindClose(m_req.hFind);
      return 0;
  }
}

// Works through a short-lived handle of its own, so m_hFile and the position of an open file are
// not disturbed.
FileResult CFileIO::StepInformation() {
  char16_t wide[kWidePathUnits];
  if (!Utf8ToWide(wide, kWidePathUnits, m_req.szPath)) return MapError(ERROR_INVALID_NAME);
  HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return MapError(GetLastError());
  const BOOL ok = GetFileInformationByHandle(h, m_req.pInfo);
  // Taken before CloseHandle, which could replace the thread's last error.
  const uint32_t err = ok ? 0 : GetLastError();
  CloseHandle(h);
  return MapError(err);
}

}  // namespace ORV
