/*
 * Indexes a chunked file once and then answers lookups by tag and occurrence. Open records the
 * offset of each chunk after checking its bounds, and the Find methods rely on those checks. The
 * bytes are not copied, so they must outlive the reader and the pointers it returns.
 */
#include "engine/cinematics/ChunkReader.h"

namespace QX::FW::IngameCinematics {

const char* ReadStoredName(const uint8_t* pPayload, uint32_t uSize, uint32_t* pOffset) {
  const uint32_t uOff = *pOffset;
  // Testing the offset first keeps the unsigned subtraction from wrapping.
  if (uOff > uSize || uSize - uOff < 2) return nullptr;
  const uint32_t uLen = ReadU16(pPayload + uOff);
  if (uLen == 0 || uLen > uSize - uOff - 2) return nullptr;
  const uint8_t* pName = pPayload + uOff + 2;
  // The stored length includes the NUL: length 5 at offset 10 moves the offset to 17.
  if (pName[uLen - 1] != 0) return nullptr;
  *pOffset = uOff + 2 + uLen;
  return reinterpret_cast<const char*>(pName);
}

bool ChunkReader::Open(const void* pData, uint64_t uSize) {
  m_pBytes = nullptr;
  m_uSize = 0;
  m_offsets.clear();
  if (!pData || uSize < kHeaderSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  // Collected locally, so a bad chunk halfway through leaves the reader empty.
  std::vector<uint64_t> offsets;
  uint64_t uOff = kHeaderSize;
  while (uOff < uSize) {
    if (uSize - uOff < kChunkHeaderSize) return false;
    const uint64_t uPayload = ReadU32(p + uOff + 4);
    if (uPayload > uSize - uOff - kChunkHeaderSize) return false;
    offsets.push_back(uOff);
    uOff += kChunkHeaderSize + uPayload;
  }
  m_pBytes = p;
  m_uSize = uSize;
  m_offsets.swap(offsets);
  return true;
}

uint8_t ChunkReader::GetFormatCode() const {
  if (!m_pBytes) return 0;
  const uint8_t u = m_pBytes[8];
  return (u == 1 || u == 2) ? u : 0;
}

const uint8_t* ChunkReader::FindEntry(uint16_t uTag, uint32_t n) const {
  for (uint64_t uOff : m_offsets) {
    if (ReadU16(m_pBytes + uOff) != uTag) continue;
    if (n == 0) return m_pBytes + uOff;
    // Counts down over matching tags only, in file order.
    --n;
  }
  return nullptr;
}

const uint8_t* ChunkReader::Find(uint16_t uTag, uint32_t n, uint32_t* pSize) const {
  const uint8_t* pEntry = FindEntry(uTag, n);
  if (!pEntry) return nullptr;
  if (pSize) *pSize = ReadU32(pEntry + 4);
  return pEntry + kChunkHeaderSize;
}

}  // namespace QX::FW::IngameCinematics
