// File over Win32 handles, or, opened "in the archive", over an entry of the
// split archive. Paths are device-mapped: a leading "game:/" is dropped and
// '/' becomes '\'; the rest is relative to the data folder.
#pragma once
#include "file/File.h"
#include "win32/types.h"

struct WIN32_FIND_DATAA;
struct BY_HANDLE_FILE_INFORMATION;

namespace ORV {

constexpr uint32_t kFileMaxPath = 256;  // mapped path buffer, NUL included

class CFileIO : public COrv7File {
public:
  CFileIO();
  ~CFileIO() override;

  FileResult ExecuteRequest() override;
  // 0 gives 0; any other code is kept as last error and gives kFileNotFound
  // for 2, kFileFailure for the rest.
  virtual FileResult MapError(uint32_t uError);
  // Maps a device path into pszDest (uLength bytes). A path that does not fit
  // is refused (false), never cut.
  virtual bool MapPath(char* pszDest, const char* pszPath, uint32_t uLength);

  // Request functions; the asynchronous flag queues the request on the file
  // manager, otherwise it runs here to its end.
  FileResult Open(const char* pszPath, uint32_t uAccess, uint32_t uShare, uint32_t uCreation, uint32_t uFlags,
                  int32_t nPriority, bool bAsync, bool bInArchive);
  FileResult Close(bool bAsync, bool bInArchive);
  FileResult Read(void* pDest, uint64_t uSize, bool bAsync, bool bInArchive);
  FileResult Write(const void* pSource, uint64_t uSize, bool bAsync);
  // Always positions from the start of the file; the origin is stored only.
  FileResult Seek(int64_t nOffset, uint32_t uOrigin, bool bAsync);
  FileResult GetSize(bool bAsync, bool bInArchive);
  FileResult Delete(const char* pszPath, bool bAsync);
  FileResult CreateDirectory(const char* pszPath, bool bAsync);
  FileResult RemoveDirectory(const char* pszPath, bool bAsync);
  FileResult FindFirst(const char* pszPattern, HANDLE* phFind, WIN32_FIND_DATAA* pData, bool bAsync);
  FileResult FindNext(HANDLE hFind, WIN32_FIND_DATAA* pData, bool bAsync);
  FileResult FindClose(HANDLE hFind, bool bAsync);
  FileResult GetInformation(const char* pszPath, BY_HANDLE_FILE_INFORMATION* pInfo, bool bAsync);

  HANDLE GetHandle() const { return m_hFile; }
  uint32_t GetLastErrorCode() const { return m_uLastError; }
  bool IsOpen() const { return m_hFile != nullptr; }

private:
  FileResult StepOpen();
  FileResult StepClose();
  FileResult StepRead();
  FileResult StepWrite();
  FileResult StepGetSize();
  FileResult StepPathCall();
  FileResult StepFind();
  FileResult StepInformation();
  // Stores the mapped path or reports why it cannot be used.
  FileResult SetPath(const char* pszPath);

  HANDLE m_hFile;
  uint32_t m_uLastError;
  struct Request {
    char szPath[kFileMaxPath];
    uint32_t uAccess;
    uint32_t uShare;
    uint32_t uCreation;
    uint32_t uFlags;
    bool bInArchive;
    uint8_t* pData;  // read destination (advanced) or write source
    uint64_t uSize;
    int64_t nRemaining;
    int64_t nOffset;
    uint32_t uOrigin;
    HANDLE hFind;
    HANDLE* phFind;
    WIN32_FIND_DATAA* pFindData;
    BY_HANDLE_FILE_INFORMATION* pInfo;
  } m_req;
};

}  // namespace ORV
