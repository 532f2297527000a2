// Files over the platform's downloadable content and per-user storage. On this
// platform the content files read packs from the split archive under the
// content folder ("target/"), and the storage files report every file as not
// found.
#pragma once
#include "file/FileAny.h"
#include "file/FileIO.h"
#include "file/FileMemory.h"
#include "win32/types.h"

namespace ORV {

// Container file of the platform's content: every request succeeds and does nothing.
class CFileSteamContent : public COrv7File {
public:
  CFileSteamContent();
  ~CFileSteamContent() override;

  FileResult ExecuteRequest() override;
  // 0 gives 0; Win32 codes map to file results, unknown ones to kFileFailure
  // (the last error then becomes GetLastError).
  virtual FileResult MapError(uint32_t uCode);

  // The path is handed back unchanged.
  FileResult Open(int32_t nContentIndex, char* pszPath, uint32_t uValue0, uint32_t uValue1, uint32_t uValue2,
                  int32_t nPriority, bool bAsync);
  FileResult Close(bool bAsync);
  FileResult Delete(uint32_t uValue, bool bAsync);
  FileResult FindFirst(uintptr_t v0, uintptr_t v1, uintptr_t v2, uintptr_t v3, uintptr_t v4, uintptr_t v5,
                       bool bAsync);
  FileResult FindNext(uintptr_t v0, uintptr_t v1, uintptr_t v2, bool bAsync);
  // Closes the handle with CloseHandle.
  FileResult FindClose(HANDLE hFind, bool bAsync);
  FileResult Request22(uint32_t v0, uint32_t v1, uint32_t v2, bool bAsync);

  // Copies at most 255 characters.
  void SetPath(const char* pszPath);
  const char* GetPath() const { return m_szPath; }
  int32_t GetBusy() const { return m_nBusy; }
  uint32_t GetLastErrorCode() const { return m_uLastError; }

private:
  char m_szPath[kFileMaxPath];
  int32_t m_nBusy;  // nothing sets it
  uint32_t m_uLastError;
  struct Request {
    int32_t nContentIndex;
    char szPath[kFileMaxPath];
    uintptr_t auValue[6];
    HANDLE hFind;
  } m_req;
};

// Container file of the per-user storage: opens fail with kFileNotFound.
class CFileSteamStorage : public COrv7File {
public:
  static constexpr uint32_t kMaxName = 64;  // characters of a wide name, NUL included

  CFileSteamStorage();
  ~CFileSteamStorage() override;

  FileResult ExecuteRequest() override;
  virtual FileResult MapError(uint32_t uCode);

  // Takes the platform user's id.
  FileResult Open(int32_t nContentIndex, const char16_t* pszName, uint32_t uValue, int32_t nPriority, bool bAsync);
  FileResult OpenForUser(uint32_t uUserLow, uint32_t uUserHigh, const char16_t* pszName, uint32_t uValue,
                         bool bAsync);
  FileResult Close(bool bAsync);
  FileResult Read(void* pBuffer, uint32_t uSize, uint32_t uValue, bool bAsync);
  FileResult Write(const void* pBuffer, uint32_t uSize, uint32_t uValue, bool bAsync);
  FileResult GetSize(bool bAsync);
  FileResult Delete(uint32_t uValue, const char16_t* pszName, bool bAsync);

  uint64_t GetRequestUserId() const { return m_req.uUserId; }
  const char16_t* GetRequestName() const { return m_req.szName; }
  uint32_t GetLastErrorCode() const { return m_uLastError; }

private:
  void SetName(const char16_t* pszName);

  char16_t m_szNameArea[260];
  uint32_t m_uFileSize;  // 0
  uint32_t m_uLastError;
  struct Request {
    int32_t nContentIndex;
    uint64_t uUserId;
    uint32_t uFlag;  // 1
    uint32_t uValue;
    char16_t szName[kMaxName];
    void* pBuffer;
    uint32_t uSize;
  } m_req;
};

// Any-file of a content pack: reads "<content folder>/<name>" from the split archive.
class CFileAnySteamContent : public COrv7FileAny {
public:
  CFileAnySteamContent();
  ~CFileAnySteamContent() override;

  uint64_t SetChunkSize(uint64_t uSize) override;
  int32_t IsAsyncBusy() override;
  // Stores mode 19; its step loads nothing.
  FileResult LoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow, uint32_t uOffsetHigh,
                      bool bAsync) override;

  // The name is cut at 255 characters; kFileBusy while a request is pending.
  FileResult Configure(int32_t nContentIndex, const char* pszPackName, uint32_t uAccess, uint32_t uShare,
                       uint32_t uCreation, uint32_t uFlags);

  CFileIO& GetInner(uint8_t uSelector) { return m_aInner[uSelector == 0 ? 0 : 1]; }
  CFileSteamContent& GetContainer() { return m_container; }
  int32_t GetContentIndex() const { return m_nContentIndex; }

protected:
  FileResult DoOpen() override;
  FileResult DoClose() override;
  FileResult DoRead() override;
  FileResult DoWrite() override;
  FileResult DoSeek() override;
  FileResult DoGetSize() override;
  FileResult DoLoadFile() override;

private:
  CFileSteamContent m_container;
  CFileIO m_aInner[2];
  int32_t m_nContentIndex;
  char m_szPackName[kFileMaxPath];
  uint32_t m_uAccess;
  uint32_t m_uShare;
  uint32_t m_uCreation;
  uint32_t m_uFlags;
  uint32_t m_auReserved[2];
};

// Any-file of a storage pack: read whole into the caller's buffer, then
// served by an embedded memory file.
class CFileAnySteamStorage : public COrv7FileAny {
public:
  CFileAnySteamStorage();
  ~CFileAnySteamStorage() override;

  FileResult Configure(int32_t nContentIndex, const char16_t* pszName, void* pBuffer, uint32_t uSize,
                       uint32_t uOffset, uint32_t uAccess);

protected:
  FileResult DoOpen() override;
  FileResult DoClose() override;
  FileResult DoRead() override;
  FileResult DoWrite() override;
  FileResult DoSeek() override;
  FileResult DoGetSize() override;

private:
  COrv7FileMemory m_memory;
  int32_t m_nContentIndex;
  char16_t m_szName[CFileSteamStorage::kMaxName];
  void* m_pBuffer;
  uint32_t m_uSize;
  uint32_t m_uOffset;
  uint32_t m_uAccess;  // bit 0 read, bit 1 write
};

// "Cts%04x" of the counter, which then advances (0xFFFE wraps to 0); returns
// the old counter plus one. No caller in the system.
uint32_t MakeContentTempName(char* pszOut, uint32_t uSize);
void SetContentTempCounter(uint16_t uCounter);
uint16_t GetContentTempCounter();
// "<content folder>/<name>" ("target/%s" by default); false when it does not fit.
bool MakeContentPath(char* pszOut, uint32_t uSize, const char* pszName);

}  // namespace ORV
