// Any-files: one object owning one or two inner files and forwarding each
// request to the inner file the request's selector names (0 the first, any
// other value the second), so a package's index and data read through one
// shared, reference-counted object.
#pragma once
#include "file/File.h"
#include "file/FileIO.h"
#include "file/FileMemory.h"

namespace ORV {

constexpr int32_t kFileKindMemory = 1;
constexpr int32_t kFileKindIO = 2;  // Win32 (archive) or middleware files
constexpr int32_t kFileKindContent = 5;
constexpr int32_t kFileKindStorage = 7;

class COrv7FileAny : public COrv7File {
public:
  COrv7FileAny();
  ~COrv7FileAny() override;

  // Modes 1 to 6 go to the Do steps; every other mode (19 included) is refused.
  FileResult ExecuteRequest() override;

  virtual int32_t IsAsyncBusy();
  // Loads a named file (its size when pDest is null); runs only synchronously.
  virtual FileResult LoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow,
                              uint32_t uOffsetHigh, bool bAsync);

  FileResult Open(uint8_t uSelector, int32_t nPriority, bool bAsync);
  FileResult OpenPath(const char* pszPath, uint8_t uSelector, int32_t nPriority, bool bAsync);
  FileResult Close(uint8_t uSelector, bool bAsync);
  FileResult Read(void* pDest, uint64_t uSize, uint8_t uSelector, bool bAsync);
  FileResult Write(const void* pSource, uint64_t uSize, uint8_t uSelector, bool bAsync);
  FileResult Seek(int64_t nOffset, uint32_t uOrigin, uint8_t uSelector, bool bAsync);
  FileResult GetSize(uint8_t uSelector, bool bAsync);

  int32_t GetKind() const { return m_nKind; }
  void SetKind(int32_t nKind) { m_nKind = nKind; }
  bool IsKeepOpen() const { return m_bKeepOpen; }
  void SetKeepOpen(bool bKeepOpen) { m_bKeepOpen = bKeepOpen; }

protected:
  virtual FileResult DoOpen() = 0;
  virtual FileResult DoClose() = 0;
  virtual FileResult DoRead() = 0;
  virtual FileResult DoWrite() = 0;
  virtual FileResult DoSeek() = 0;
  virtual FileResult DoGetSize() = 0;
  virtual FileResult DoLoadFile();
  // The request step of the LoadFile overrides: keeps the name, buffer, size and
  // 64-bit offset, then runs DoLoadFile at once (an async call reaches the worker,
  // which refuses the mode: loads run synchronously).
  FileResult StartLoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow,
                           uint32_t uOffsetHigh, bool bAsync);

  struct Request {
    char szPath[kFileMaxPath];  // open: relative path; load: file name
    bool bPathGiven;
    uint8_t uSelector;
    uint8_t* pData;
    uint64_t uSize;
    uint64_t uRemaining;
    int64_t nOffset;
    uint32_t uOrigin;
  } m_req;

private:
  int32_t m_nKind;
  bool m_bKeepOpen;
};

// Any-file of two CFileIO inner files that always read the split archive.
class CFileAnyIO : public COrv7FileAny {
public:
  CFileAnyIO();
  ~CFileAnyIO() override;

  uint64_t SetChunkSize(uint64_t uSize) override;
  FileResult LoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow, uint32_t uOffsetHigh,
                      bool bAsync) override;

  // kFileBusy while a request is pending; kFileInvalidArgument for a device
  // name over 31 or a path over 255 characters (never cut).
  FileResult Configure(const char* pszDevice, const char* pszFullPath, uint32_t uAccess, uint32_t uShare,
                       uint32_t uCreation, uint32_t uFlags);

  CFileIO& GetInner(uint8_t uSelector) { return m_aInner[uSelector == 0 ? 0 : 1]; }

protected:
  FileResult DoOpen() override;
  FileResult DoClose() override;
  FileResult DoRead() override;
  FileResult DoWrite() override;
  FileResult DoSeek() override;
  FileResult DoGetSize() override;
  FileResult DoLoadFile() override;

private:
  CFileIO m_aInner[2];
  char m_szDevice[32];
  char m_szFullPath[kFileMaxPath];
  uint32_t m_uAccess;
  uint32_t m_uShare;
  uint32_t m_uCreation;
  uint32_t m_uFlags;
};

// Any-file over one memory file.
class COrv7FileAnyMemory : public COrv7FileAny {
public:
  COrv7FileAnyMemory();
  ~COrv7FileAnyMemory() override;

  // The block that the next open opens.
  FileResult Configure(void* pBlock, int64_t nSize, uint32_t uAccess);
  COrv7FileMemory& GetInner() { return m_memory; }

protected:
  FileResult DoOpen() override;
  FileResult DoClose() override;
  FileResult DoRead() override;
  FileResult DoWrite() override;
  FileResult DoSeek() override;
  FileResult DoGetSize() override;

private:
  COrv7FileMemory m_memory;
  void* m_pBlock;
  int64_t m_nSize;
  uint32_t m_uAccess;
};

}  // namespace ORV
