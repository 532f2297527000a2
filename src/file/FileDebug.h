// The engine file (over the engine's own file interface) and the debug file,
// a one-object way to test, size, read, write and delete a file by a plain
// path, which gets the device "disk:" when it names none.
#pragma once
#include "file/File.h"
#include "file/FileIO.h"

namespace ORV {

class COrv7FileQx : public COrv7File {
public:
  COrv7FileQx();
  ~COrv7FileQx() override;

  // Asks the engine for the read unit; stored only when the engine accepts it.
  uint64_t SetChunkSize(uint64_t uSize) override;
  FileResult ExecuteRequest() override;

  // Paths over 255 characters are refused with kFileInvalidArgument.
  FileResult Open(const char* pszPath, int32_t nAccess, int32_t nCreation, int32_t nPriority, bool bAsync);
  FileResult Close(bool bAsync);
  FileResult Read(void* pBuffer, int64_t nSize, bool bAsync);
  FileResult Write(const void* pBuffer, int64_t nSize, bool bAsync);
  FileResult Seek(int64_t nOffset, int32_t nOrigin, bool bAsync);
  FileResult GetSize(bool bAsync);
  FileResult Delete(const char* pszPath, bool bAsync);
  FileResult Rename(const char* pszPath, const char* pszNewPath, bool bAsync);
  FileResult Copy(const char* pszPath, const char* pszNewPath, bool bAsync);
  FileResult CreateDirectory(const char* pszPath, bool bAsync);
  FileResult RemoveDirectory(const char* pszPath, bool bAsync);
  FileResult FindFirst(const char* pszPattern, void* pRecord, bool bAsync);
  FileResult FindNext(void* pRecord, bool bAsync);
  FileResult FindClose(bool bAsync);
  FileResult GetInformation(const char* pszPath, void* pRecord, bool bAsync);
  // The engine's device query when r is 0xFFFFFFFFFEFFFFEE, else 0.
  int64_t QueryDevice(FileResult r) const;

  // The engine's priority class of a request priority: 1 (<= 200) to 4 (> 800).
  static int32_t PriorityClass(int32_t nPriority);

  int32_t GetEngineHandle() const { return m_hFile; }

private:
  FileResult SetPaths(int32_t nMode, const char* pszPath, const char* pszSecond);

  int32_t m_hFile;
  int32_t m_hFind;
  struct Request {
    char szPath[kFileMaxPath];
    char szSecond[kFileMaxPath];
    int32_t nAccess;
    int32_t nCreation;
    int32_t nOrigin;
    void* pRecord;
    uint8_t* pBuffer;
    int64_t nSize;  // read and write size, or seek offset
  } m_req;
};

class COrv7FileDebugSimple : public COrv7File {
public:
  COrv7FileDebugSimple();
  explicit COrv7FileDebugSimple(const char* pszName);
  ~COrv7FileDebugSimple() override;

  // Below 256 characters: the name itself when it holds ':', else "disk:" and
  // the name. A longer name (or one that "disk:" would push over) leaves the path.
  void SetPath(const char* pszName);
  const char* GetPath() const { return m_szPath; }

  FileResult ExecuteRequest() override;

  // A request while one is pending returns 0 and leaves it alone.
  FileResult Exists(bool bAsync);
  FileResult Read(void* pBuffer, int64_t nSize, int64_t nOffset, bool bAsync);
  FileResult Write(const void* pBuffer, int64_t nSize, bool bAsync);
  FileResult GetSize(bool bAsync);
  FileResult Delete(bool bAsync);
  // 0 while pending, -1 after a failure status, 1 otherwise.
  int32_t GetState() const;

  FileResult GetLastFailure() const { return m_nLastFailure; }

private:
  FileResult StepExists();
  FileResult StepGetSize();
  FileResult StepRead();
  FileResult StepWrite();
  FileResult StepDelete();
  void Record(FileResult r) { m_nLastFailure = r; }

  char m_szPath[kFileMaxPath];
  FileResult m_nLastFailure;
  COrv7FileQx m_engine;
  uint8_t* m_pBuffer;
  int64_t m_nSize;
  int64_t m_nOffset;
};

}  // namespace ORV
