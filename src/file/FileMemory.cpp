/*
 * Serves file requests from a block of memory that belongs to the caller. The request functions
 * store their arguments in m_req and call Run, and ExecuteRequest carries out the step for the
 * current mode. The block is neither copied nor freed, so it must stay valid from the open until
 * the close. Reads go chunk by chunk and may take several steps; the other requests finish in one.
 */
#include "file/FileMemory.h"

#include <cstring>

namespace ORV {

// A null block and a size of -1 mark the closed state, which a close restores.
COrv7FileMemory::COrv7FileMemory() : m_pBlock(nullptr), m_nSize(-1), m_uAccess(0), m_req{} {}

COrv7FileMemory::~COrv7FileMemory() = default;

FileResult COrv7FileMemory::Open(void* pBlock, int64_t nSize, uint32_t uAccess, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeOpen);
  m_req.pData = static_cast<uint8_t*>(pBlock);
  m_req.nOffsetOrSize = nSize;
  m_req.uOrigin = uAccess;
  return Run(bAsync);
}

FileResult COrv7FileMemory::Close(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeClose);
  return Run(bAsync);
}

FileResult COrv7FileMemory::Read(void* pDest, int64_t nSize, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeRead);
  ClearCancel();
  m_req.pData = static_cast<uint8_t*>(pDest);
  m_req.nRequested = nSize;
  m_req.nRemaining = nSize;
  return Run(bAsync);
}

FileResult COrv7FileMemory::Write(const void* pSource, int64_t nSize, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeWrite);
  m_req.pData = static_cast<uint8_t*>(const_cast<void*>(pSource));
  m_req.nRequested = nSize;
  return Run(bAsync);
}

FileResult COrv7FileMemory::Seek(int64_t nOffset, uint32_t uOrigin, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeSeek);
  m_req.nOffsetOrSize = nOffset;
  m_req.uOrigin = uOrigin;
  return Run(bAsync);
}

FileResult COrv7FileMemory::GetSize(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeGetSize);
  return Run(bAsync);
}

FileResult COrv7FileMemory::ExecuteRequest() {
  switch (GetMode()) {
    case kFileModeOpen: return StepOpen();
    case kFileModeClose:
      m_pBlock = nullptr;
      m_nSize = -1;
      m_uAccess = 0;
      SetPosition(-1);
      return 0;
    case kFileModeRead: return StepRead();
    case kFileModeWrite: return StepWrite();
    case kFileModeSeek: return StepSeek();
    // StepOpen accepts sizes above 0 only, so an open block passes this test.
    case kFileModeGetSize: return (m_pBlock != nullptr && m_nSize > 0) ? m_nSize : kFileNotOpen;
    default: return kFileBadMode;
  }
}

FileResult COrv7FileMemory::StepOpen() {
  // At least one of the two access bits is required. A refused open changes nothing, so a block
  // opened earlier stays in use.
  if (m_req.pData == nullptr || m_req.nOffsetOrSize <= 0 ||
      (m_req.uOrigin & (kMemoryAccessRead | kMemoryAccessWrite)) == 0) {
    return kFileInvalidArgument;
  }
  m_pBlock = m_req.pData;
  m_nSize = m_req.nOffsetOrSize;
  m_uAccess = m_req.uOrigin;
  SetPosition(0);
  return 0;
}

FileResult COrv7FileMemory::StepRead() {
  if (m_pBlock == nullptr || (m_uAccess & kMemoryAccessRead) == 0) return kFileNotOpen;
  const int64_t pos = GetPosition();
  // A position equal to the size is allowed: a read there returns 0 bytes, not an error.
  if (pos < 0 || pos > m_nSize) return kFileOutOfRange;
  if (m_req.nRemaining < 0 || (m_req.pData == nullptr && m_req.nRemaining > 0)) return kFileInvalidArgument;
  // The chunk size is unsigned, so it is capped before the cast to keep it from turning negative.
  int64_t n = static_cast<int64_t>(GetChunkSize() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : GetChunkSize());
  if (n > m_req.nRemaining) n = m_req.nRemaining;
  if (n > m_nSize - pos) n = m_nSize - pos;
  if (n > 0) {
    std::memcpy(m_req.pData, m_pBlock + pos, static_cast<size_t>(n));
    m_req.pData += n;
    m_req.nRemaining -= n;
    SetPosition(pos + n);
  }
  // A chunk size of 0 would never move a byte: the read ends with what it has.
  if (n > 0 && GetPosition() < m_nSize && m_req.nRemaining > 0) return kFilePending;
  // A read at the end of the block comes back short. With 10 bytes, position 4, 20 asked and
  // chunks of 4, the steps move 4 and 2 bytes and the result is 20 - 14 = 6.
  return m_req.nRequested - m_req.nRemaining;
}

FileResult COrv7FileMemory::StepWrite() {
  if (m_pBlock == nullptr || (m_uAccess & kMemoryAccessWrite) == 0) return kFileNotOpen;
  const int64_t pos = GetPosition();
  if (pos < 0 || pos > m_nSize) return kFileOutOfRange;
  if (m_req.nRequested < 0 || (m_req.pData == nullptr && m_req.nRequested > 0)) return kFileInvalidArgument;
  int64_t n = m_req.nRequested;
  // Five bytes written at position 8 of a block of 10 are cut to 2, and 2 is returned.
  if (n > m_nSize - pos) n = m_nSize - pos;
  if (n > 0) std::memcpy(m_pBlock + pos, m_req.pData, static_cast<size_t>(n));
  SetPosition(pos + n);
  return n;
}

FileResult COrv7FileMemory::StepSeek() {
  if (m_pBlock == nullptr) return kFileOutOfRange;  // a closed block has no position in range
  int64_t base;
  switch (m_req.uOrigin) {
    case 0: base = 0; break;
    case 1: base = GetPosition(); break;
    case 2: base = m_nSize; break;
    default: return kFileInvalidArgument;
  }
  const int64_t off = m_req.nOffsetOrSize;
  // Range test before the sum, so a huge offset cannot wrap.
  if ((off < 0 && -(off + 1) >= base) || (off > 0 && off > m_nSize - base)) return kFileOutOfRange;
  SetPosition(base + off);
  return 0;
}

}  // namespace ORV
