#include "engine/system/QtxrPack.h"

#include <cstring>

namespace QX::Texture {

namespace {

constexpr uint32_t kEntryHead = 48;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool ValidHeader(const uint8_t* p, size_t n) {
  if (!p || n < 16 || std::memcmp(p, "QTXR", 4) != 0) return false;
  const uint8_t kind = p[4], layout = p[5];
  return (kind == 1 && layout == 0) || (kind == 2 && (layout == 0 || layout == 12));
}

}  // namespace

uint32_t QtxrLevelTableSize(uint32_t nLevels) { return nLevels <= 1 ? 0 : ((nLevels - 1) / 4 + 1) * 16; }

bool QtxrWalker::InBlocks(uint64_t a, uint64_t n) const {
  const uint64_t p = reinterpret_cast<uintptr_t>(m_pPack);
  if (a >= p && a - p <= m_nPackSize && n <= m_nPackSize - (a - p)) return true;
  if (!m_pData) return false;
  const uint64_t d = reinterpret_cast<uintptr_t>(m_pData);
  return a >= d && a - d <= m_nDataSize && n <= m_nDataSize - (a - d);
}

int32_t QtxrWalker::Begin(const void* pPack, size_t nPackSize, const void* pData, size_t nDataSize) {
  *this = QtxrWalker{};
  const uint8_t* p = static_cast<const uint8_t*>(pPack);
  if (!ValidHeader(p, nPackSize)) {
    m_bStopped = true;
    return -2;
  }
  m_pPack = p;
  m_nPackSize = nPackSize;
  m_pData = static_cast<const uint8_t*>(pData);
  m_nDataSize = pData ? nDataSize : 0;
  m_nKind = p[4];
  m_nLayout = p[5];
  m_nCount = Get16(p + 6);
  return 0;
}

int32_t QtxrWalker::Next(QtxrEntry* pOut) {
  if (m_bStopped || m_nIndex >= m_nCount) return 0;
  m_bStopped = true;  // until the entry checks out
  if (m_nOffset > m_nPackSize || m_nPackSize - m_nOffset < kEntryHead) return -3;
  const uint8_t* e = m_pPack + m_nOffset;
  const uint64_t nLeft = m_nPackSize - m_nOffset;
  QtxrEntry r;
  r.pEntry = e;
  r.nEntrySize = Get32(e + 0x00);
  r.nImageSize = Get32(e + 0x08);
  r.nHeaderSize = Get16(e + 0x0C);
  r.nLevels = e[0x11];
  r.nFormat = e[0x13];
  r.nWidth = Get16(e + 0x14);
  r.nHeight = Get16(e + 0x16);
  r.nFlags = Get32(e + 0x1C);
  r.nImageOffset = Get32(e + 0x20);
  r.bCube = (r.nFlags & 0x200) != 0;
  if (r.nHeaderSize < kEntryHead || r.nHeaderSize > nLeft) return -3;
  // The extension block follows the level table (and a cube map's face block) inside the header.
  if (r.nHeaderSize > kEntryHead) {
    const uint64_t nExt = kEntryHead + QtxrLevelTableSize(r.nLevels) + (r.bCube ? 16 : 0);
    if (nExt + 16 > r.nHeaderSize) return -3;
    if (std::memcmp(e + nExt, "eXt\0", 4) == 0) {
      const uint64_t nRecords = Get32(e + nExt + 8) / 16;
      if (nRecords > (r.nHeaderSize - nExt - 16) / 16) return -3;
      for (uint64_t i = 0; i < nRecords; ++i) {
        const uint8_t* rec = e + nExt + 16 + i * 16;
        if (std::memcmp(rec, "GIDX", 4) == 0) {
          r.bHasId = true;
          r.nId = Get32(rec + 8);
          break;
        }
      }
    }
  }
  const uint64_t nStride = m_nKind == 1 ? r.nEntrySize : r.nHeaderSize;
  if (r.nLevels != 0) {
    const uint64_t nImage = reinterpret_cast<uintptr_t>(e) + (m_nKind == 1 ? r.nHeaderSize : r.nImageOffset);
    if (!InBlocks(nImage, r.nImageSize)) return -3;
    r.pImage = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(nImage));
  }
  ++m_nIndex;
  if (m_nIndex < m_nCount) {
    if (nStride < kEntryHead || nStride > nLeft) return -3;
    m_nOffset += nStride;
  }
  m_bStopped = false;
  *pOut = r;
  return 1;
}

int32_t QtxrCheck(const void* pPack, size_t nPackSize, const void* pData, size_t nDataSize) {
  QtxrWalker w;
  if (int32_t r = w.Begin(pPack, nPackSize, pData, nDataSize); r != 0) return r;
  QtxrEntry e;
  int32_t r;
  while ((r = w.Next(&e)) == 1) {
  }
  return r;
}

int32_t QtxrRelocate(void* pPack, size_t nPackSize, void* pData, size_t nDataSize) {
  uint8_t* p = static_cast<uint8_t*>(pPack);
  const uint8_t* d = static_cast<const uint8_t*>(pData);
  if (!p || !d || nPackSize < 16 || p[5] == 0) return 0;
  const uint8_t kind = p[4];
  const uint16_t nCount = Get16(p + 6);
  if (nCount == 0) return 1;
  if (nPackSize < 16 + kEntryHead) return 0;
  // The first entry's image lands on the block's first byte, unless the block is the pack file.
  int64_t nDelta = static_cast<int64_t>(reinterpret_cast<uintptr_t>(d)) - static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
  if (!(nDataSize >= 4 && std::memcmp(d, "QTXR", 4) == 0)) nDelta -= static_cast<int64_t>(Get32(p + 16 + 0x20)) + 16;
  const uint64_t nData = reinterpret_cast<uintptr_t>(d);
  // Two passes: every offset is checked before any is changed.
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t nOffset = 16;
    for (uint32_t i = 0; i < nCount; ++i) {
      if (nOffset > nPackSize || nPackSize - nOffset < kEntryHead) return 0;
      uint8_t* e = p + nOffset;
      if (Get32(e + 0x04) != kQtxrRelocatedMarker) {
        const int64_t nNew = static_cast<int64_t>(Get32(e + 0x20)) + nDelta;
        if (pass == 0) {
          if (nNew < 0 || nNew > 0xFFFFFFFFll) return 0;
          const uint64_t a = reinterpret_cast<uintptr_t>(e) + static_cast<uint64_t>(nNew);
          const uint64_t n = Get32(e + 0x08);
          if (a < nData || a - nData > nDataSize || n > nDataSize - (a - nData)) return 0;
        } else {
          Put32(e + 0x20, static_cast<uint32_t>(nNew));
          Put32(e + 0x04, kQtxrRelocatedMarker);
        }
      }
      const uint64_t nStride = kind == 1 ? Get32(e + 0x00) : Get16(e + 0x0C);
      if (i + 1 < nCount) {
        if (nStride < kEntryHead || nStride > nPackSize - nOffset) return 0;
        nOffset += nStride;
      }
    }
  }
  return 1;
}

}  // namespace QX::Texture
