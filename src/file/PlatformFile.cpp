/*
 * Provides file classes for Steam content and Steam storage, together with helpers that build
 * content names and paths. The two lower classes store a request and answer it by mode, mostly
 * with a fixed result. The two upper ones are set up by Configure and then do their work through
 * other file objects: content goes to one of two inner files opened in the split archive, while
 * storage is read into the caller's buffer and served from there by a memory file. Those inner
 * calls are synchronous, so their result is known on return.
 */
#include "file/PlatformFile.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "steam/content.h"
#include "win32/files.h"
#include "win32/misc.h"
#include "win32/sync.h"

namespace ORV {

namespace {

// Copies at most nDest - 1 bytes and ends them with a NUL; a longer source is cut without notice
// and a null one gives an empty string. nDest must be at least 1, or nDest - 1 would wrap.
void CopyCut(char* pDest, size_t nDest, const char* pszSrc) {
  size_t n = pszSrc != nullptr ? std::strlen(pszSrc) : 0;
  if (n >= nDest) n = nDest - 1;
  if (n > 0) std::memcpy(pDest, pszSrc, n);
  pDest[n] = 0;
}

// Same rule as CopyCut for UTF-16: n + 1 < nDest leaves the last unit for the NUL, and nDest must
// not be 0.
void CopyWide(char16_t* pDest, size_t nDest, const char16_t* pszSrc) {
  size_t n = 0;
  if (pszSrc != nullptr) {
    while (n + 1 < nDest && pszSrc[n] != 0) {
      pDest[n] = pszSrc[n];
      ++n;
    }
  }
  pDest[n] = 0;
}

// Number for the next temporary name, shared by the whole process and atomic so that threads can
// draw names without a lock.
std::atomic<uint16_t> g_uTempCounter{0};

}  // namespace

// ---- CFileSteamContent ----

CFileSteamContent::CFileSteamContent() : m_szPath{}, m_nBusy(0), m_uLastError(0), m_req{} {}
CFileSteamContent::~CFileSteamContent() = default;

// Finishes in one step whatever the mode. Mode 17 is the only one with an effect; the other
// accepted modes return 0 and leave the request's data alone.
FileResult CFileSteamContent::ExecuteRequest() {
  switch (GetMode()) {
    case 1: case 2: case 7: case 15: case 16: case 21: case 22: case 23:
      return 0;
    case 17:
      if (m_req.hFind != nullptr && m_req.hFind != INVALID_HANDLE_VALUE) CloseHandle(m_req.hFind);
      // Cleared so that running this mode again does not close the same handle twice.
      m_req.hFind = nullptr;
      return 0;
    default:
      return kFileBadMode;
  }
}

// Turns an error code into a file result and keeps the code as last error. Codes 2 and 3 both
// become kFileNotFound, whereas CFileIO::MapError does so for a missing file alone.
FileResult CFileSteamContent::MapError(uint32_t uCode) {
  if (uCode == 0) return 0;
  m_uLastError = uCode;
  switch (uCode) {
    case 2: case 3: return kFileNotFound;
    case 5: return kFileAccessDenied;
    case 18: return kFileNoEntry;
    case 112: return kFileNoSpace;
    case 123: return kFileInvalidName;
    case 1167: return kFileNotConnected;
    case 1392: return kFileCorrupt;
    default: break;
  }
  // E_INVALIDARG is a signed HRESULT, hence the cast before comparing it with the unsigned code.
  if (uCode == static_cast<uint32_t>(E_INVALIDARG)) return kFileInvalidArgument;
  // For a code not known above, the thread's own last error replaces uCode, so the stored value
  // can differ from the one passed in.
  m_uLastError = GetLastError();
  return kFileFailure;
}

FileResult CFileSteamContent::Open(int32_t nContentIndex, char* pszPath, uint32_t uValue0, uint32_t uValue1,
                                   uint32_t uValue2, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeOpen);
  SetPriority(nPriority);
  m_req.nContentIndex = nContentIndex;
  // A path too long for the request is cut here, not refused as in CFileIO.
  CopyCut(m_req.szPath, sizeof(m_req.szPath), pszPath);
  m_req.auValue[0] = uValue0;
  m_req.auValue[1] = uValue1;
  m_req.auValue[2] = uValue2;
  // The caller's path is left as it was given: it is "copied back" unchanged.
  return Run(bAsync);
}

FileResult CFileSteamContent::Close(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeClose);
  return Run(bAsync);
}

FileResult CFileSteamContent::Delete(uint32_t uValue, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeDelete);
  m_req.auValue[0] = uValue;
  return Run(bAsync);
}

FileResult CFileSteamContent::FindFirst(uintptr_t v0, uintptr_t v1, uintptr_t v2, uintptr_t v3, uintptr_t v4,
                                        uintptr_t v5, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeFindFirst);
  const uintptr_t v[6] = {v0, v1, v2, v3, v4, v5};
  // Copies all six values in one go, so auValue needs room for at least six pointer-sized
  // elements.
  std::memcpy(m_req.auValue, v, sizeof(v));
  return Run(bAsync);
}

FileResult CFileSteamContent::FindNext(uintptr_t v0, uintptr_t v1, uintptr_t v2, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeFindNext);
  m_req.auValue[0] = v0;
  m_req.auValue[1] = v1;
  m_req.auValue[2] = v2;
  return Run(bAsync);
}

FileResult CFileSteamContent::FindClose(HANDLE hFind, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeFindClose);
  m_req.hFind = hFind;
  return Run(bAsync);
}

FileResult CFileSteamContent::Request22(uint32_t v0, uint32_t v1, uint32_t v2, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(22);
  m_req.auValue[0] = v0;
  m_req.auValue[1] = v1;
  m_req.auValue[2] = v2;
  return Run(bAsync);
}

// Fills m_szPath, which is separate from m_req.szPath, so the path of a pending request does not
// change.
void CFileSteamContent::SetPath(const char* pszPath) { CopyCut(m_szPath, sizeof(m_szPath), pszPath); }

// ---- CFileSteamStorage ----

CFileSteamStorage::CFileSteamStorage() : m_szNameArea{}, m_uFileSize(0), m_uLastError(0), m_req{} {}
CFileSteamStorage::~CFileSteamStorage() = default;

// Opening gives kFileNotFound for any name and user. Reads and writes return 0 without touching
// pBuffer, and the size is whatever m_uFileSize holds, which starts at 0.
FileResult CFileSteamStorage::ExecuteRequest() {
  switch (GetMode()) {
    case kFileModeOpen: return kFileNotFound;
    case kFileModeClose: case kFileModeRead: case kFileModeWrite: case kFileModeDelete: return 0;
    case kFileModeGetSize: return m_uFileSize;
    default: return kFileBadMode;
  }
}

FileResult CFileSteamStorage::MapError(uint32_t uCode) {
  if (uCode == 0) return 0;
  m_uLastError = uCode;
  return kFileFailure;
}

void CFileSteamStorage::SetName(const char16_t* pszName) { CopyWide(m_req.szName, kMaxName, pszName); }

FileResult CFileSteamStorage::Open(int32_t nContentIndex, const char16_t* pszName, uint32_t uValue, int32_t nPriority,
                                   bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeOpen);
  SetPriority(nPriority);
  m_req.nContentIndex = nContentIndex;
  ISteamUser* pUser = SteamUser();
  // Without a Steam user interface the request carries user id 0.
  m_req.uUserId = pUser != nullptr ? pUser->GetSteamID() : 0;
  m_req.uFlag = 1;
  m_req.uValue = uValue;
  SetName(pszName);
  return Run(bAsync);
}

// Takes the user id from the caller instead of asking Steam. Priority and content index are not
// set here and keep their earlier values.
FileResult CFileSteamStorage::OpenForUser(uint32_t uUserLow, uint32_t uUserHigh, const char16_t* pszName,
                                          uint32_t uValue, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeOpen);
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 2 give 0x0000000100000002.
  m_req.uUserId = (static_cast<uint64_t>(uUserHigh) << 32) | uUserLow;
  m_req.uFlag = 1;
  m_req.uValue = uValue;
  SetName(pszName);
  return Run(bAsync);
}

FileResult CFileSteamStorage::Close(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeClose);
  return Run(bAsync);
}

FileResult CFileSteamStorage::Read(void* pBuffer, uint32_t uSize, uint32_t uValue, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeRead);
  m_req.pBuffer = pBuffer;
  m_req.uSize = uSize;
  m_req.uValue = uValue;
  return Run(bAsync);
}

FileResult CFileSteamStorage::Write(const void* pBuffer, uint32_t uSize, uint32_t uValue, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeWrite);
  m_req.pBuffer = const_cast<void*>(pBuffer);
  m_req.uSize = uSize;
  m_req.uValue = uValue;
  return Run(bAsync);
}

FileResult CFileSteamStorage::GetSize(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeGetSize);
  return Run(bAsync);
}

FileResult CFileSteamStorage::Delete(uint32_t uValue, const char16_t* pszName, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeDelete);
  m_req.uValue = uValue;
  SetName(pszName);
  return Run(bAsync);
}

// ---- CFileAnySteamContent ----

CFileAnySteamContent::CFileAnySteamContent()
    : m_nContentIndex(0), m_szPackName{}, m_uAccess(0), m_uShare(0), m_uCreation(0), m_uFlags(0), m_auReserved{} {
  SetKind(kFileKindContent);
  SetKeepOpen(false);
}

CFileAnySteamContent::~CFileAnySteamContent() = default;

// Both inner files get the size, so it holds whichever one a request's selector picks.
uint64_t CFileAnySteamContent::SetChunkSize(uint64_t uSize) {
  m_aInner[0].SetChunkSize(uSize);
  m_aInner[1].SetChunkSize(uSize);
  return COrv7FileAny::SetChunkSize(uSize);
}

int32_t CFileAnySteamContent::IsAsyncBusy() { return m_container.GetBusy(); }

// Keeps the settings that DoOpen uses later, so it has to be called before the open. It is refused
// while a request is pending, since that request may be reading them.
FileResult CFileAnySteamContent::Configure(int32_t nContentIndex, const char* pszPackName, uint32_t uAccess,
                                           uint32_t uShare, uint32_t uCreation, uint32_t uFlags) {
  if (IsPending()) return kFileBusy;
  m_nContentIndex = nContentIndex;
  CopyCut(m_szPackName, sizeof(m_szPackName), pszPackName);
  m_uAccess = uAccess;
  m_uShare = uShare;
  m_uCreation = uCreation;
  m_uFlags = uFlags;
  return 0;
}

FileResult CFileAnySteamContent::DoOpen() {
  // The content index does not take part in the path.
  char path[kFileMaxPath];
  // A path given with the request takes the place of the configured pack name. One that does not
  // fit is reported as an invalid name, before any inner file is touched.
  if (!MakeContentPath(path, sizeof(path), m_req.bPathGiven ? m_req.szPath : m_szPackName)) return kFileInvalidName;
  // The last argument opens an entry of the split archive; reading, size and closing pass the same
  // flag, as the inner handle requires.
  return GetInner(m_req.uSelector)
      .Open(path, m_uAccess, m_uShare, m_uCreation, m_uFlags, kFileLoadPriority, false, true);
}

// The container is closed even when closing the inner file failed. The inner file's error is
// returned first, the container's result otherwise.
FileResult CFileAnySteamContent::DoClose() {
  const FileResult r = GetInner(m_req.uSelector).Close(false, true);
  const FileResult rc = m_container.Close(false);
  return r < 0 ? r : rc;
}

FileResult CFileAnySteamContent::DoRead() {
  return GetInner(m_req.uSelector).Read(m_req.pData, m_req.uSize, false, true);
}

FileResult CFileAnySteamContent::DoWrite() { return GetInner(m_req.uSelector).Write(m_req.pData, m_req.uSize, false); }

FileResult CFileAnySteamContent::DoSeek() {
  // Origins 1 and 2 pass through; any other value becomes 0 instead of being refused.
  const uint32_t origin = (m_req.uOrigin == 1 || m_req.uOrigin == 2) ? m_req.uOrigin : 0;
  return GetInner(m_req.uSelector).Seek(m_req.nOffset, origin, false);
}

FileResult CFileAnySteamContent::DoGetSize() { return GetInner(m_req.uSelector).GetSize(false, true); }

FileResult CFileAnySteamContent::LoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow,
                                          uint32_t uOffsetHigh, bool bAsync) {
  return StartLoadFile(pszName, pDest, uSize, uOffsetLow, uOffsetHigh, bAsync);
}

FileResult CFileAnySteamContent::DoLoadFile() { return 0; }

// ---- CFileAnySteamStorage ----

CFileAnySteamStorage::CFileAnySteamStorage()
    : m_nContentIndex(0), m_szName{}, m_pBuffer(nullptr), m_uSize(0), m_uOffset(0), m_uAccess(0) {
  SetKind(kFileKindStorage);
  SetKeepOpen(true);
}

CFileAnySteamStorage::~CFileAnySteamStorage() = default;

FileResult CFileAnySteamStorage::Configure(int32_t nContentIndex, const char16_t* pszName, void* pBuffer,
                                           uint32_t uSize, uint32_t uOffset, uint32_t uAccess) {
  if (IsPending()) return kFileBusy;
  m_nContentIndex = nContentIndex;
  CopyWide(m_szName, CFileSteamStorage::kMaxName, pszName);
  m_pBuffer = pBuffer;
  m_uSize = uSize;
  m_uOffset = uOffset;
  m_uAccess = uAccess;
  return 0;
}

// Reads the stored file into the caller's buffer, then opens the memory file over the bytes that
// were read. A read of 1000 bytes into a buffer of 4096 gives a file of 1000, so later writes stop
// there; an empty read is refused by the memory file, which needs a size above 0.
FileResult CFileAnySteamStorage::DoOpen() {
  // The mask 3 covers the memory file's read and write bits. Testing it here refuses a useless
  // open before the storage is asked.
  if (m_pBuffer == nullptr || (m_uAccess & 3u) == 0) return kFileInvalidArgument;
  CFileSteamStorage storage;
  FileResult r = storage.Open(m_nContentIndex, m_szName, 0, kFileLoadPriority, false);
  if (r < 0) return r;
  r = storage.Read(m_pBuffer, m_uSize, 0, false);
  // Closed before the read result is looked at, so a failed read does not leave the storage open.
  storage.Close(false);
  if (r < 0) return r;
  const int64_t nRead = r < static_cast<int64_t>(m_uSize) ? r : static_cast<int64_t>(m_uSize);
  return m_memory.Open(m_pBuffer, nRead, m_uAccess, false);
}

// Ends the memory file only. The buffer stays the caller's, with whatever the writes put into it.
FileResult CFileAnySteamStorage::DoClose() { return m_memory.Close(false); }
FileResult CFileAnySteamStorage::DoRead() { return m_memory.Read(m_req.pData, static_cast<int64_t>(m_req.uSize), false); }
FileResult CFileAnySteamStorage::DoWrite() {
  return m_memory.Write(m_req.pData, static_cast<int64_t>(m_req.uSize), false);
}
// The origin goes on unchanged, so a value above 2 is refused by the memory file.
FileResult CFileAnySteamStorage::DoSeek() { return m_memory.Seek(m_req.nOffset, m_req.uOrigin, false); }
FileResult CFileAnySteamStorage::DoGetSize() { return m_memory.GetSize(false); }

// ---- names ----

uint32_t MakeContentTempName(char* pszOut, uint32_t uSize) {
  // Draws a number even when no buffer is given. The full name needs 8 bytes with its NUL; a
  // smaller buffer gets it cut.
  uint16_t old = g_uTempCounter.load();
  uint16_t next;
  // When another thread changed the counter first, the failed exchange reloads old and next is
  // worked out again, so two callers never take the same count.
  do {
    // The count wraps from 0xFFFE to 0, so names repeat after 65535 draws.
    next = old >= 0xFFFE ? 0 : static_cast<uint16_t>(old + 1);
  } while (!g_uTempCounter.compare_exchange_weak(old, next));
  if (pszOut != nullptr && uSize > 0) std::snprintf(pszOut, uSize, "Cts%04x", old);
  // The name shows the number drawn and the result is one higher: a counter of 0x002A gives
  // "Cts002a" and returns 43. The result is therefore never 0.
  return static_cast<uint32_t>(old) + 1;
}

void SetContentTempCounter(uint16_t uCounter) { g_uTempCounter.store(uCounter); }
uint16_t GetContentTempCounter() { return g_uTempCounter.load(); }

bool MakeContentPath(char* pszOut, uint32_t uSize, const char* pszName) {
  if (pszOut == nullptr || uSize == 0) return false;
  const int n = std::snprintf(pszOut, uSize, "%s/%s", SteamContent_GetFolder(), pszName != nullptr ? pszName : "");
  // snprintf returns the length the whole path needs without its NUL, so a value of uSize or more
  // means it was cut. With uSize 8, "dir/abc" (7) is accepted and "dir/abcd" (8) is not, though
  // the cut text remains in pszOut.
  return n >= 0 && static_cast<uint32_t>(n) < uSize;
}

}  // namespace ORV
