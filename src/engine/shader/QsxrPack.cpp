/*
 * Walks a shader pack entry by entry, checking offsets against the bytes left before following
 * them. Begin has to come first; each Next then checks the code and parameter lists of one entry
 * and moves on by its link. The results point into the pack itself, so the pack must outlive them.
 */
#include "engine/shader/QsxrPack.h"

#include <cstring>

namespace QX::Shader {

namespace {

uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The code of a descriptor at offset nDescriptor from the entry (0: none). False when bad.
bool ReadCode(const uint8_t* e, size_t n, uint32_t nDescriptor, uint32_t nKind, const DWORD** ppCode,
              size_t* pBytes) {
  *ppCode = nullptr;
  *pBytes = 0;
  if (nDescriptor == 0) return true;
  // The sum is made in 64 bits: in 32 bits an offset of 0xFFFFFFFE plus 4 would wrap to 2 and
  // pass.
  if (static_cast<uint64_t>(nDescriptor) + 4 > n) return false;
  const uint32_t nCode = Read32(e + nDescriptor);
  if (nCode == 0 || nCode >= n) return false;
  const uint8_t* pCode = e + nCode;
  const size_t nBytes = ShaderCodeBytes(pCode, n - nCode, nKind);
  if (nBytes == 0) return false;
  *ppCode = reinterpret_cast<const DWORD*>(pCode);
  *pBytes = nBytes;
  return true;
}

bool ReadList(const uint8_t* e, size_t n, uint32_t nList, const uint8_t** ppRecords, uint32_t* pCount) {
  *ppRecords = nullptr;
  *pCount = 0;
  if (nList == 0) return true;
  if (static_cast<uint64_t>(nList) + 8 > n) return false;
  const uint32_t nFirst = Read32(e + nList), nCount = Read32(e + nList + 4);
  if (nCount == 0) return true;
  if (static_cast<uint64_t>(nFirst) + static_cast<uint64_t>(nCount) * kQsxrParameterRecordSize > n) return false;
  for (uint32_t i = 0; i < nCount; ++i) {
    // The item read here is thrown away; the read only proves that the record is valid.
    QsxrParameterItem it;
    if (!ReadQsxrParameterRecord(e, n, e + nFirst + static_cast<size_t>(i) * kQsxrParameterRecordSize, &it))
      return false;
  }
  *ppRecords = e + nFirst;
  *pCount = nCount;
  return true;
}

}  // namespace

size_t ShaderCodeBytes(const uint8_t* pCode, size_t nBytes, uint32_t nKind) {
  if (!pCode || reinterpret_cast<uintptr_t>(pCode) % 4 != 0) return 0;
  const size_t nDwords = nBytes / 4;
  if (nDwords < 2 || Read32(pCode) != (nKind == 0 ? 0xFFFE0300u : 0xFFFF0300u)) return 0;
  size_t i = 1;
  while (i < nDwords) {
    const uint32_t t = Read32(pCode + i * 4);
    if (t == 0x0000FFFFu) return (i + 1) * 4;
    // Bit 31 marks a parameter token, which cannot stand where an instruction is expected.
    if (t & 0x80000000u) return 0;
    // A comment token (low half 0xFFFE) keeps its length in bits 16 to 30, an instruction in bits
    // 24 to 27. For example, 0x02000001 is followed by two dwords, so i moves on by 3.
    const size_t nLength = (t & 0xFFFFu) == 0xFFFEu ? (t >> 16) & 0x7FFFu : (t >> 24) & 0xFu;
    if (nLength > nDwords - i - 1) return 0;
    i += 1 + nLength;
  }
  return 0;
}

int32_t QsxrReader::Begin(const void* pPack, size_t nPackSize) {
  m_pPack = static_cast<const uint8_t*>(pPack);
  m_nSize = nPackSize;
  m_nCount = 0;
  m_nIndex = 0;
  m_nOffset = kQsxrHeaderSize;
  m_bFailed = false;
  if (!pPack || nPackSize < kQsxrHeaderSize || std::memcmp(pPack, "QSXR", 4) != 0) return -2;
  m_nCount = static_cast<uint32_t>(m_pPack[10]) | static_cast<uint32_t>(m_pPack[11]) << 8;
  return 0;
}

int32_t QsxrReader::Next(QsxrEntry* pOut) {
  if (m_bFailed) return -3;
  if (!m_pPack || m_nIndex >= m_nCount) return 0;
  m_bFailed = true;  // until the entry proves whole
  if (m_nOffset > m_nSize || m_nSize - m_nOffset < kQsxrEntryHeaderSize) return -3;
  const uint8_t* e = m_pPack + m_nOffset;
  const size_t n = m_nSize - m_nOffset;
  QsxrEntry out;
  out.pEntry = e;
  out.nEntryBytes = n;
  out.nId = Read32(e);
  if (!ReadCode(e, n, Read32(e + 8), 0, &out.pVertexCode, &out.nVertexCodeBytes) ||
      !ReadCode(e, n, Read32(e + 0xC), 1, &out.pPixelCode, &out.nPixelCodeBytes) ||
      !ReadList(e, n, Read32(e + 0x10), &out.pVertexRecords, &out.nVertexCount) ||
      !ReadList(e, n, Read32(e + 0x14), &out.pPixelRecords, &out.nPixelCount))
    return -3;
  if (m_nIndex + 1 < m_nCount) {
    // Entries follow one another: the next one starts past this one's header.
    const uint32_t nNext = Read32(e + 0x18);
    // The link must clear this entry's header, so the offset grows by at least 28 bytes a step.
    // The last entry's link is not read.
    if (nNext < kQsxrEntryHeaderSize || nNext > n) return -3;
    m_nOffset += nNext;
  }
  ++m_nIndex;
  m_bFailed = false;
  *pOut = out;
  return 1;
}

}  // namespace QX::Shader
