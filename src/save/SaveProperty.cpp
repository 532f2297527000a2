#include "save/SaveProperty.h"

#include <cstring>
#include <mutex>

#include "core/NameHash.h"

namespace {

void WriteBytes(void* pBuffer, uint32_t* puOffset, const void* pSource, uint32_t uCount) {
  if (pBuffer != nullptr && pSource != nullptr) {
    std::memcpy(static_cast<uint8_t*>(pBuffer) + *puOffset, pSource, uCount);
  }
  *puOffset += uCount;
}

}  // namespace

COrv7SaveProperty::COrv7SaveProperty() : m_header{kMagic, 0, 0, kVersion, 0} { Reset(); }

COrv7SaveProperty::~COrv7SaveProperty() { Release(); }

void COrv7SaveProperty::Reset() {
  m_header = Header{kMagic, 0, 0, kVersion, 0};
  std::memset(m_abBody, 0, sizeof(m_abBody));
}

void COrv7SaveProperty::Release() {}

bool COrv7SaveProperty::Write(void* pBuffer, uint32_t* puOffset) {
  m_header.uTrailerFlag = 1;
  WriteBytes(pBuffer, puOffset, &m_header, kHeaderSize);
  WriteBytes(pBuffer, puOffset, m_abBody, kBodySize);
  const uint32_t uCrc = pBuffer != nullptr ? CalcCrc32Buffer(pBuffer, *puOffset) : 0;
  WriteBytes(pBuffer, puOffset, &uCrc, 4);
  return true;
}

bool COrv7SaveProperty::ReadRecord(const void* pBuffer, uint32_t* puOffset, uint32_t uSize, uint32_t uVersion,
                                   int32_t) {
  if (pBuffer == nullptr || puOffset == nullptr || *puOffset > uSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pBuffer);
  const uint32_t uStart = *puOffset;
  if (uSize - uStart < kHeaderSize) return false;
  // Everything is checked on a copy, so a refusal leaves the record as it was.
  Header h;
  std::memcpy(&h, p + uStart, kHeaderSize);
  if (h.uDeclaredSize > uSize) return false;
  const uint32_t uTrailer = h.uTrailerFlag == 1 ? 4 : 0;
  if (h.uTrailerFlag == 1) {
    if (uSize < 4) return false;
    uint32_t uStored;
    std::memcpy(&uStored, p + uSize - 4, 4);
    if (CalcCrc32Buffer(p, uSize - 4) != uStored) return false;
  }
  if (h.uVersion != uVersion) return false;
  if (uSize - uStart - kHeaderSize < static_cast<uint64_t>(kBodySize) + uTrailer) return false;
  m_header = h;
  std::memcpy(m_abBody, p + uStart + kHeaderSize, kBodySize);
  *puOffset = uStart + kHeaderSize + kBodySize;
  return true;
}

bool COrv7SaveProperty::ReadAchievementBlock(const void* pBuffer, uint32_t* puOffset, uint32_t uSize) {
  if (m_header.uTrailerFlag != 1 || pBuffer == nullptr || puOffset == nullptr) return true;
  // The block lies between the sub-records and the 4-byte CRC.
  if (uSize < 4 || *puOffset > uSize - 4 || uSize - 4 - *puOffset < 4) return true;
  uint32_t uLength;
  std::memcpy(&uLength, static_cast<const uint8_t*>(pBuffer) + *puOffset, 4);
  if (uLength > uSize - 4 - *puOffset - 4) return true;
  *puOffset += 4 + uLength;
  return true;
}

namespace {
std::mutex g_recordLock;
}

COrv7SaveProperty& GetSaveRecord() {
  static COrv7SaveProperty* s_pRecord = new COrv7SaveProperty();
  return *s_pRecord;
}

int32_t LoadSaveRecord(const void* pData, uint32_t uSize) {
  std::lock_guard<std::mutex> lock(g_recordLock);
  uint32_t uOffset = 0;
  return GetSaveRecord().ReadRecord(pData, &uOffset, uSize, COrv7SaveProperty::kVersion, 1) ? 1 : 0;
}
