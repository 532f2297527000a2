/*
 * Copies fields between save records and a byte buffer in the machine's own byte order, advancing
 * the caller's offset.
 */
#include "save/PropertyBase.h"

#include <cstring>

void COrv7SavePropertyBase::WriteBytes(void* pBuffer, uint32_t* puOffset, const void* pSource, uint32_t uCount) {
  // The offset moves even when the copy is skipped: two 4-byte fields from 0 end at 8 either way.
  if (pBuffer != nullptr && pSource != nullptr) std::memcpy(static_cast<uint8_t*>(pBuffer) + *puOffset, pSource, uCount);
  *puOffset += uCount;
}

void COrv7SavePropertyBase::ReadBytes(void* pDestination, uint32_t uCount, const void* pBuffer, uint32_t* puOffset) {
  if (pDestination != nullptr && pBuffer != nullptr)
    std::memcpy(pDestination, static_cast<const uint8_t*>(pBuffer) + *puOffset, uCount);
  *puOffset += uCount;
}

uint32_t COrv7SavePropertyBase::ReadU32(const void* pBuffer, uint32_t* puOffset) {
  // Stays 0 if ReadBytes skips the copy.
  uint32_t u = 0;
  ReadBytes(&u, 4, pBuffer, puOffset);
  return u;
}
