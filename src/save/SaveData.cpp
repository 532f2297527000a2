#include "save/SaveData.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ProgramHeap.h"
#include "file/ProfileRecord.h"
#include "save/ReplayViewerInfo.h"
#include "save/SaveProperty.h"
#include "steam/remote_storage.h"
#include "win32/files.h"
#include "win32/misc.h"
#include "win32/sync.h"

namespace ORV {

namespace {

constexpr const char* kLocalSaveFolder = "VESKO\\DRVT";
constexpr const char* kSaveBaseName = "savedata";
// A local save is one record and a small achievement block; anything far
// larger is not a save file and is not read into memory.
constexpr uint32_t kMaxLocalSaveSize = 16u * 1024 * 1024;

bool ActiveUserId(uint64_t* puId) {
  const SOrv7ProfileRecord* pProfile = GetActiveProfileRecord();
  if (pProfile == nullptr || pProfile->pUser == nullptr || pProfile->pUser->pUserId == nullptr) return false;
  *puId = *pProfile->pUser->pUserId;
  return true;
}

void CopyName(char* pDest, size_t nDest, const char* pszSrc) {
  size_t n = 0;
  if (pszSrc != nullptr) {
    while (n + 1 < nDest && pszSrc[n] != 0) {
      pDest[n] = pszSrc[n];
      ++n;
    }
  }
  pDest[n] = 0;
}

void CopyTitle(char16_t* pDest, size_t nDest, const char16_t* pszSrc) {
  size_t n = 0;
  if (pszSrc != nullptr) {
    while (n + 1 < nDest && pszSrc[n] != 0) {
      pDest[n] = pszSrc[n];
      ++n;
    }
  }
  pDest[n] = 0;
}

// The storage's reason for its last failure as a request status.
FileResult StorageError(ISteamRemoteStorage* pStorage) {
  switch (pStorage->GetLastErrorCode()) {
    case kRemoteErrorNotFound: return kFileNotFound;
    case kRemoteErrorTooManyFiles: return kFileTooManyFiles;
    case kRemoteErrorNoSpace: return kFileNoSpace;
    case kRemoteErrorNotConnected: return kFileNotConnected;
    case kRemoteErrorCorrupt: return kFileCorrupt;
    default: return kFileFailure;
  }
}

// Quota test of a write of uSize bytes: 0, kFileNoSpace or the storage's failure.
FileResult CheckQuota(ISteamRemoteStorage* pStorage, uint64_t uSize) {
  uint64_t uTotal = 0, uAvailable = 0;
  if (!pStorage->GetQuota(&uTotal, &uAvailable)) return StorageError(pStorage);
  return uAvailable < uSize ? kFileNoSpace : 0;
}

// A failed write never deletes an earlier file of that name (a record that is
// to replace a good one goes through WriteReplacing first). Only a name that
// did not exist before is deleted after a failure, so nothing partly written
// is left behind.
FileResult WriteKeepingPrevious(ISteamRemoteStorage* pStorage, const char* pszName, const void* pData, int32_t nSize) {
  const bool bExisted = pStorage->FileExists(pszName);
  if (pStorage->FileWrite(pszName, pData, nSize)) return 0;
  const FileResult r = StorageError(pStorage);
  if (!bExisted) pStorage->FileDelete(pszName);
  return r;
}

// The staging name of a record's name (name + ".new"); false when it does not fit.
bool StagingName(char* pszOut, size_t uSize, const char* pszName) {
  const int n = std::snprintf(pszOut, uSize, "%s.new", pszName);
  return n > 0 && static_cast<size_t>(n) < uSize;
}

// Writes a record under a name that may hold a good earlier record, without
// trusting the platform to replace files whole: the new record is first written
// whole under the staging name, and only then over the old record. When that
// second write fails the record under the name may be cut off, so the staging
// copy is kept as the readable one (the load falls back to it); it is removed
// once the name holds the new record. A staging copy that is there already is
// such a kept copy: the name is written first then, and the copy stays until
// that write holds. A name that does not exist yet is written directly. An
// empty record is refused: it would stand in for a good one.
FileResult WriteReplacing(ISteamRemoteStorage* pStorage, const char* pszName, const void* pData, int32_t nSize) {
  if (pData == nullptr || nSize <= 0) return kFileFailure;
  char szStaging[CFileSaveData::kSaveNameSize];
  if (!StagingName(szStaging, sizeof(szStaging), pszName)) return kFileFailure;
  if (pStorage->FileExists(szStaging)) {
    const FileResult r = WriteKeepingPrevious(pStorage, pszName, pData, nSize);
    if (r == 0) pStorage->FileDelete(szStaging);
    return r;
  }
  if (!pStorage->FileExists(pszName)) return WriteKeepingPrevious(pStorage, pszName, pData, nSize);
  FileResult r = 0;
  if (!pStorage->FileWrite(szStaging, pData, nSize)) r = StorageError(pStorage);
  else if (pStorage->GetFileSize(szStaging) != nSize) r = kFileFailure;
  if (r != 0) {
    pStorage->FileDelete(szStaging);
    return r;
  }
  r = WriteKeepingPrevious(pStorage, pszName, pData, nSize);
  if (r == 0) pStorage->FileDelete(szStaging);
  return r;
}

// Size of a remote file that is to be read whole: kFileNotFound when missing,
// kFileCorrupt when it is negative, or above the user's whole quota (it can
// never have been stored there).
FileResult RemoteFileSize(ISteamRemoteStorage* pStorage, const char* pszName, int32_t* pnSize) {
  if (!pStorage->FileExists(pszName)) return kFileNotFound;
  const int32_t nSize = pStorage->GetFileSize(pszName);
  if (nSize < 0) return kFileCorrupt;
  uint64_t uTotal = 0, uAvailable = 0;
  if (pStorage->GetQuota(&uTotal, &uAvailable) && static_cast<uint64_t>(nSize) > uTotal) return kFileCorrupt;
  *pnSize = nSize;
  return 0;
}

int32_t CompareFileTimes(const FILETIME& a, const FILETIME& b) {
  const uint64_t ua = (static_cast<uint64_t>(a.dwHighDateTime) << 32) | a.dwLowDateTime;
  const uint64_t ub = (static_cast<uint64_t>(b.dwHighDateTime) << 32) | b.dwLowDateTime;
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

bool LocalSaveFolder(char* pszOut, size_t nSize) {
  char szDocuments[MAX_PATH];
  if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, szDocuments) != S_OK) return false;
  const int n = std::snprintf(pszOut, nSize, "%s\\%s", szDocuments, kLocalSaveFolder);
  return n > 0 && static_cast<size_t>(n) < nSize;
}

// Visits the regular files of the local folder whose names begin with "savedata".
template <typename F>
bool ForEachLocalSave(const char* pszFolder, F&& visit) {
  char szPattern[MAX_PATH * 2];
  const int n = std::snprintf(szPattern, sizeof(szPattern), "%s\\%s*", pszFolder, kSaveBaseName);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof(szPattern)) return false;
  WIN32_FIND_DATAA data;
  HANDLE hFind = FindFirstFileA(szPattern, &data);
  if (hFind == INVALID_HANDLE_VALUE) return false;
  bool bAny = false;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    bAny = true;
    if (!visit(data)) break;
  } while (FindNextFileA(hFind, &data));
  FindClose(hFind);
  return bAny;
}

// Reads a whole local file into a new program-heap block; null on failure.
uint8_t* ReadLocalFile(const char* pszPath, uint32_t uSize) {
  HANDLE h = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  uint8_t* p = static_cast<uint8_t*>(GetProgramHeap().Alloc(uSize));
  DWORD nRead = 0;
  if (p == nullptr || !ReadFile(h, p, uSize, &nRead, nullptr) || nRead != uSize) {
    if (p != nullptr) GetProgramHeap().Free(p);
    p = nullptr;
  }
  CloseHandle(h);
  return p;
}

}  // namespace

CFileSaveData::CFileSaveData() : m_uLastError(0), m_req{} {}

CFileSaveData::~CFileSaveData() = default;

FileResult CFileSaveData::MapError(uint32_t uCode) {
  if (uCode == 0) return 0;
  m_uLastError = uCode;
  return kFileFailure;
}

bool CFileSaveData::MakeSaveName(char* pszOut, uint32_t uSize) {
  uint64_t uId = 0;
  if (pszOut == nullptr || uSize == 0 || !ActiveUserId(&uId)) return false;
  const int n = std::snprintf(pszOut, uSize, "%s_%" PRIu64, kSaveBaseName, uId);
  return n > 0 && static_cast<uint32_t>(n) < uSize;
}

bool CFileSaveData::IsPlainName(const char* pszName) {
  if (pszName == nullptr || pszName[0] == 0) return false;
  size_t n = 0;
  for (; pszName[n] != 0; ++n) {
    const char c = pszName[n];
    const bool bPlain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!bPlain || n >= kMaxPlainName) return false;
  }
  return true;
}

FileResult CFileSaveData::ExecuteRequest() {
  switch (GetMode()) {
    case kModeLoadSave: return DoLoadSave();
    case kModeSave: return DoSave();
    case kModeLoadReplay: return DoLoadReplay();
    case kModeSaveReplay: return DoSaveReplay();
    case kModeDelete: return DoDelete();
    case kModeListReplays: return DoListReplays();
    default: return kFileBadMode;
  }
}

// ---- request functions ----

FileResult CFileSaveData::LoadSave(int32_t nUserIndex, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kModeLoadSave);
  SetPriority(nPriority);
  m_req.nUserIndex = nUserIndex;
  return Run(bAsync);
}

FileResult CFileSaveData::Save(int32_t nUserIndex, const char16_t* pszTitle, const void* pData, uint32_t uSize,
                               uint32_t uValue, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kModeSave);
  SetPriority(nPriority);
  m_req.nUserIndex = nUserIndex;
  CopyTitle(m_req.szTitle, 64, pszTitle);
  m_req.pData = pData;
  m_req.uSize = uSize;
  m_req.uValue = uValue;
  return Run(bAsync);
}

FileResult CFileSaveData::LoadReplay(int32_t nUserIndex, const char* pszName, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kModeLoadReplay);
  SetPriority(nPriority);
  m_req.nUserIndex = nUserIndex;
  // A name too long for the record is kept whole-or-empty, never cut into another name.
  CopyName(m_req.szName, kMaxName, IsPlainName(pszName) ? pszName : "");
  return Run(bAsync);
}

FileResult CFileSaveData::SaveReplay(int32_t nUserIndex, const char* pszName, const char16_t* pszTitle,
                                     uint32_t uPieceCount, const SReplayPiece* pPieces, uint32_t uMostFiles,
                                     uint32_t uValue, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kModeSaveReplay);
  SetPriority(nPriority);
  m_req.nUserIndex = nUserIndex;
  CopyName(m_req.szName, kMaxName, IsPlainName(pszName) ? pszName : "");
  CopyTitle(m_req.szTitle, 64, pszTitle);
  m_req.uPieceCount = uPieceCount;
  m_req.pPieces = pPieces;
  m_req.uMostFiles = uMostFiles;
  m_req.uValue = uValue;
  return Run(bAsync);
}

FileResult CFileSaveData::Delete(int32_t nUserIndex, const char* pszName, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kModeDelete);
  SetPriority(nPriority);
  m_req.nUserIndex = nUserIndex;
  CopyName(m_req.szName, kMaxName, IsPlainName(pszName) ? pszName : "");
  return Run(bAsync);
}

FileResult CFileSaveData::ListReplays(int32_t nUserIndex, SReplayNameRecord* pRecords, uint32_t uCapacity,
                                      uint32_t* puCount, uint32_t uLimit, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kModeListReplays);
  SetPriority(nPriority);
  m_req.nUserIndex = nUserIndex;
  m_req.pRecords = pRecords;
  m_req.uCapacity = uCapacity;
  m_req.puCount = puCount;
  m_req.uLimit = uLimit;
  return Run(bAsync);
}

// ---- steps (each request runs whole in one step) ----

// Reads the save record of the named file into the game.
static FileResult LoadSaveFile(ISteamRemoteStorage* pStorage, const char* szName) {
  int32_t nSize = 0;
  const FileResult r = RemoteFileSize(pStorage, szName, &nSize);
  if (r != 0) return r;
  if (nSize <= 0) return kFileCorrupt;
  void* pBuffer = GetProgramHeap().Alloc(static_cast<size_t>(nSize));
  if (pBuffer == nullptr) return kFileFailure;
  FileResult result;
  if (pStorage->FileRead(szName, pBuffer, nSize) != nSize) {
    result = StorageError(pStorage);
  } else {
    result = LoadSaveRecord(pBuffer, static_cast<uint32_t>(nSize)) == 1 ? 0 : kFileCorrupt;
  }
  GetProgramHeap().Free(pBuffer);
  return result;
}

FileResult CFileSaveData::DoLoadSave() {
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  char szName[kSaveNameSize];
  if (!MakeSaveName(szName, sizeof(szName))) return kFileFailure;
  const FileResult r = LoadSaveFile(pStorage, szName);
  // A write that failed over the record keeps its staging copy: the readable record then.
  char szStaging[kSaveNameSize];
  if (r == 0 || r == kFileNotConnected || !StagingName(szStaging, sizeof(szStaging), szName) ||
      !pStorage->FileExists(szStaging))
    return r;
  return LoadSaveFile(pStorage, szStaging) == 0 ? 0 : r;
}

FileResult CFileSaveData::DoSave() {
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  char szName[kSaveNameSize];
  if (!MakeSaveName(szName, sizeof(szName))) return kFileFailure;
  // An empty record never replaces a save.
  if (m_req.uSize == 0 || m_req.uSize > static_cast<uint32_t>(INT32_MAX) || m_req.pData == nullptr) {
    return kFileFailure;
  }
  const FileResult r = CheckQuota(pStorage, m_req.uSize);
  if (r != 0) return r;
  return WriteReplacing(pStorage, szName, m_req.pData, static_cast<int32_t>(m_req.uSize));
}

FileResult CFileSaveData::DoLoadReplay() {
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  if (!IsPlainName(m_req.szName)) return kFileFailure;
  int32_t nSize = 0;
  const FileResult r = RemoteFileSize(pStorage, m_req.szName, &nSize);
  if (r != 0) return r;
  // An empty file reaches the viewer as no data, which it refuses.
  void* pBuffer = nullptr;
  if (nSize > 0) {
    pBuffer = GetProgramHeap().Alloc(static_cast<size_t>(nSize));
    if (pBuffer == nullptr) return kFileFailure;
    if (pStorage->FileRead(m_req.szName, pBuffer, nSize) != nSize) {
      GetProgramHeap().Free(pBuffer);
      return StorageError(pStorage);
    }
  }
  if (GetReplayViewerInfo().Load(pBuffer, nSize)) return 0;  // the viewer owns the block now
  if (pBuffer != nullptr) GetProgramHeap().Free(pBuffer);
  return kFileCorrupt;
}

bool CFileSaveData::MakeStoredReplayName(char* pszOut, uint32_t uSize, const char* pszName) {
  uint64_t uId = 0;
  if (pszOut == nullptr || uSize == 0 || pszName == nullptr || !ActiveUserId(&uId)) return false;
  const int n = std::snprintf(pszOut, uSize, "%s_%016" PRIx64, pszName, uId);
  return n > 0 && static_cast<uint32_t>(n) < uSize;
}

FileResult CFileSaveData::DoSaveReplay() {
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  char szName[kReplayNameSize];
  if (!IsPlainName(m_req.szName) || !MakeStoredReplayName(szName, sizeof(szName), m_req.szName)) return kFileFailure;

  // Every remote file counts while the new name begins with 'R', the save file included.
  uint32_t uFiles = 0;
  for (int32_t i = pStorage->GetFileCount() - 1; i >= 0; --i) {
    const char* pszFile = pStorage->GetFileNameAndSize(i, nullptr);
    if (pszFile != nullptr && (pszFile[0] == 'R' || m_req.szName[0] == 'R')) ++uFiles;
  }
  if (uFiles >= m_req.uMostFiles) return kFileTooManyFiles;

  if (m_req.uPieceCount > 0 && m_req.pPieces == nullptr) return kFileFailure;
  uint64_t uTotal = 0;
  for (uint32_t i = 0; i < m_req.uPieceCount; ++i) {
    const SReplayPiece& piece = m_req.pPieces[i];
    if (piece.pData == nullptr && piece.uSize > 0) return kFileFailure;
    uTotal += piece.uSize;
    if (uTotal > static_cast<uint64_t>(INT32_MAX)) return kFileFailure;
  }
  if (uTotal == 0) return kFileFailure;
  uint8_t* pBuffer = static_cast<uint8_t*>(GetProgramHeap().Alloc(static_cast<size_t>(uTotal)));
  if (pBuffer == nullptr) return kFileFailure;
  size_t nAt = 0;
  for (uint32_t i = 0; i < m_req.uPieceCount; ++i) {
    const SReplayPiece& piece = m_req.pPieces[i];
    if (piece.uSize > 0) std::memcpy(pBuffer + nAt, piece.pData, piece.uSize);
    nAt += piece.uSize;
  }
  FileResult result = CheckQuota(pStorage, uTotal);
  if (result == 0) {
    result = WriteKeepingPrevious(pStorage, szName, pBuffer, static_cast<int32_t>(uTotal));
  }
  GetProgramHeap().Free(pBuffer);
  return result;
}

FileResult CFileSaveData::DoDelete() {
  if (!IsPlainName(m_req.szName)) return kFileFailure;
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  return pStorage->FileDelete(m_req.szName) ? 0 : StorageError(pStorage);
}

FileResult CFileSaveData::DoListReplays() {
  if (m_req.pRecords == nullptr || m_req.puCount == nullptr) return kFileFailure;
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  const uint32_t uLimit = m_req.uCapacity < m_req.uLimit ? m_req.uCapacity : m_req.uLimit;
  uint32_t uFound = 0;
  if (uLimit > 0) {
    for (int32_t i = pStorage->GetFileCount() - 1; i >= 0; --i) {
      const char* pszFile = pStorage->GetFileNameAndSize(i, nullptr);
      if (pszFile == nullptr || (pszFile[0] != 'R' && pszFile[0] != 'r')) continue;
      SReplayNameRecord& rec = m_req.pRecords[uFound % uLimit];
      std::memset(&rec, 0, sizeof(rec));
      CopyName(rec.szName, sizeof(rec.szName), pszFile);
      ++uFound;
    }
  }
  *m_req.puCount = uFound < uLimit ? uFound : uLimit;
  return 0;
}

// ---- local save files ----

int32_t HasLocalSaveFiles() {
  char szFolder[MAX_PATH * 2];
  if (!LocalSaveFolder(szFolder, sizeof(szFolder))) return 0;
  return ForEachLocalSave(szFolder, [](const WIN32_FIND_DATAA&) { return false; }) ? 1 : 0;
}

int32_t ImportLocalSave() {
  char szFolder[MAX_PATH * 2];
  if (!LocalSaveFolder(szFolder, sizeof(szFolder))) return 0;

  // The file accessed last; the first match is the start.
  WIN32_FIND_DATAA chosen{};
  bool bChosen = false;
  ForEachLocalSave(szFolder, [&](const WIN32_FIND_DATAA& data) {
    if (!bChosen || CompareFileTimes(data.ftLastAccessTime, chosen.ftLastAccessTime) == 1) chosen = data;
    bChosen = true;
    return true;
  });
  if (!bChosen) return 0;
  if (chosen.nFileSizeHigh != 0 || chosen.nFileSizeLow == 0 || chosen.nFileSizeLow > kMaxLocalSaveSize) return 0;
  const uint32_t uSize = chosen.nFileSizeLow;
  char szPath[MAX_PATH * 3];
  const int n = std::snprintf(szPath, sizeof(szPath), "%s\\%s", szFolder, chosen.cFileName);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof(szPath)) return 0;

  uint8_t* pRead = ReadLocalFile(szPath, uSize);
  if (pRead == nullptr) return 0;

  std::unique_ptr<COrv7SaveProperty> pRecord(new COrv7SaveProperty());
  pRecord->Reset();
  uint32_t uOffset = 0;
  if (!pRecord->ReadRecord(pRead, &uOffset, uSize, COrv7SaveProperty::kVersion, 1) ||
      !pRecord->ReadAchievementBlock(pRead, &uOffset, uSize)) {
    GetProgramHeap().Free(pRead);
    return 0;
  }
  uint32_t uWriteSize = 0;
  pRecord->Write(nullptr, &uWriteSize);
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  uint8_t* pWrite = nullptr;
  if (CheckQuota(pStorage, uWriteSize) == 0) pWrite = static_cast<uint8_t*>(GetProgramHeap().Alloc(uWriteSize));
  if (pWrite == nullptr) {
    GetProgramHeap().Free(pRead);
    return 0;
  }
  uint32_t uWritten = 0;
  pRecord->Write(pWrite, &uWritten);
  pRecord->Release();
  GetProgramHeap().Free(pRead);

  char szName[CFileSaveData::kSaveNameSize];
  const bool bOk = CFileSaveData::MakeSaveName(szName, sizeof(szName)) &&
                   WriteReplacing(pStorage, szName, pWrite, static_cast<int32_t>(uWritten)) == 0;
  GetProgramHeap().Free(pWrite);
  if (!bOk) return 0;

  // Renamed files no longer match, so the import runs once. The names are
  // gathered first so the search does not see its own renames.
  std::vector<std::string> names;
  ForEachLocalSave(szFolder, [&](const WIN32_FIND_DATAA& data) {
    names.emplace_back(data.cFileName);
    return true;
  });
  for (const std::string& name : names) {
    char szFrom[MAX_PATH * 3];
    char szTo[MAX_PATH * 3];
    const int a = std::snprintf(szFrom, sizeof(szFrom), "%s\\%s", szFolder, name.c_str());
    const int b = std::snprintf(szTo, sizeof(szTo), "%s\\imported_%s", szFolder, name.c_str());
    if (a > 0 && b > 0 && static_cast<size_t>(a) < sizeof(szFrom) && static_cast<size_t>(b) < sizeof(szTo)) {
      MoveFileA(szFrom, szTo);  // the result of each move is ignored
    }
  }
  return 1;
}

}  // namespace ORV
