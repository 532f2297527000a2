// Files over the middleware kit's file system: plain streams, and bound files
// read through a loader. The system creates none of these; they follow the
// same request protocol as every file.
#pragma once
#include "file/FileAny.h"

namespace CriFs {
struct Stream;
struct Binder;
struct Loader;
}  // namespace CriFs

namespace ORV {

constexpr int32_t kFileModeTell = 21;
constexpr int32_t kFileModeBind = 24;
constexpr int32_t kFileModeUnbind = 25;
constexpr int32_t kFileModeLoadBound = 26;
constexpr int32_t kFileModeSeekBound = 27;
constexpr int32_t kFileModeBoundSize = 28;

class COrv7FileCRI : public COrv7File {
public:
  COrv7FileCRI();
  ~COrv7FileCRI() override;

  FileResult ExecuteRequest() override;
  // 0 gives 0; -2 kFileInvalidArgument; others kFileFailure. Kept as the last error.
  virtual FileResult MapError(int32_t nError);

  // Paths over 255 characters and modes over two characters are refused.
  FileResult Open(CriFs::Binder* pBinder, const char* pszPath, const char* pszMode, int32_t nPriority, bool bAsync);
  FileResult Close(bool bAsync);
  FileResult Read(void* pBuffer, uint64_t uSize, bool bAsync);
  FileResult Write(const void* pBuffer, uint64_t uSize, bool bAsync);
  FileResult Seek(int64_t nOffset, int32_t nOrigin, bool bAsync);
  FileResult GetSize(bool bAsync);
  FileResult Tell(bool bAsync);
  FileResult Bind(const char* pszPath, int32_t nPriority, bool bAsync);
  FileResult Unbind(bool bAsync);
  // Loads the bound file from the position: at most uSize bytes, and never more than uBufferSize.
  FileResult Load(void* pBuffer, uint64_t uSize, uint64_t uBufferSize, bool bAsync);
  FileResult SeekBound(int64_t nOffset, int32_t nOrigin, bool bAsync);
  FileResult GetBoundSize(bool bAsync);

  // The middleware priority of a request priority: 2 (<= 200) down to -2 (> 800).
  static int32_t MiddlewarePriority(int32_t nPriority);
  int32_t GetLastMiddlewareError() const { return m_nLastError; }
  bool IsBound() const { return m_pBinder != nullptr; }

private:
  FileResult SetPath(const char* pszPath);
  FileResult StepOpen();
  FileResult StepRead();
  FileResult StepBind();
  FileResult StepUnbind();
  FileResult StepLoad();
  FileResult StepSeekBound();

  CriFs::Stream* m_pStream;
  CriFs::Binder* m_pBinder;
  int32_t m_nBindId;
  CriFs::Loader* m_pLoader;
  char m_szPath[kFileMaxPath];
  int32_t m_nLastError;
  struct Request {
    CriFs::Binder* pBinder;
    char szPath[kFileMaxPath];
    char szMode[3];
    uint8_t* pBuffer;
    uint64_t uSize;
    uint64_t uBufferSize;
    int64_t nRemaining;
    int64_t nOffset;
    int32_t nOrigin;
    bool bLoading;
  } m_req;
};

// Any-file over two middleware files opened in bind mode.
class COrv7FileAnyCRI : public COrv7FileAny {
public:
  COrv7FileAnyCRI();
  ~COrv7FileAnyCRI() override;

  uint64_t SetChunkSize(uint64_t uSize) override;
  FileResult LoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow, uint32_t uOffsetHigh,
                      bool bAsync) override;
  FileResult Configure(const char* pszDevice, const char* pszFullPath, const char* pszMode);
  COrv7FileCRI& GetInner(uint8_t uSelector) { return m_aInner[uSelector == 0 ? 0 : 1]; }

protected:
  FileResult DoOpen() override;
  FileResult DoClose() override;
  FileResult DoRead() override;
  FileResult DoWrite() override;
  FileResult DoSeek() override;
  FileResult DoGetSize() override;
  FileResult DoLoadFile() override;

private:
  COrv7FileCRI m_aInner[2];
  char m_szDevice[32];
  char m_szFullPath[kFileMaxPath];
  char m_szMode[3];
};

}  // namespace ORV
