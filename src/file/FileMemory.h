// A file over a caller's memory block (never grows; writes stop at its end).
#pragma once
#include "file/File.h"

namespace ORV {

constexpr uint32_t kMemoryAccessRead = 0x1;
constexpr uint32_t kMemoryAccessWrite = 0x2;

class COrv7FileMemory : public COrv7File {
public:
  COrv7FileMemory();
  ~COrv7FileMemory() override;

  FileResult ExecuteRequest() override;

  FileResult Open(void* pBlock, int64_t nSize, uint32_t uAccess, bool bAsync);
  FileResult Close(bool bAsync);
  FileResult Read(void* pDest, int64_t nSize, bool bAsync);
  FileResult Write(const void* pSource, int64_t nSize, bool bAsync);
  // Origin 0 from the start, 1 from the position, 2 from the block's size.
  FileResult Seek(int64_t nOffset, uint32_t uOrigin, bool bAsync);
  FileResult GetSize(bool bAsync);

  const void* GetBlock() const { return m_pBlock; }
  int64_t GetBlockSize() const { return m_nSize; }

private:
  FileResult StepOpen();
  FileResult StepRead();
  FileResult StepWrite();
  FileResult StepSeek();

  uint8_t* m_pBlock;
  int64_t m_nSize;
  uint32_t m_uAccess;
  struct Request {
    uint8_t* pData;
    int64_t nOffsetOrSize;  // open: block size; seek: offset
    int64_t nRequested;
    int64_t nRemaining;
    uint32_t uOrigin;  // open: access flags
  } m_req;
};

}  // namespace ORV
