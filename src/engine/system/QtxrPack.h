// The QTXR texture pack: a 16-byte header ("QTXR", kind, layout, entry count) and a run of
// entries, each a 48-byte head, an optional level-size table and extension block ("eXt" with
// 16-byte records, "GIDX" the texture id), and an image in the pack (kind 1) or at an offset
// from the entry (kind 2, in a separate data block for layout 12). The walker checks every
// entry, table, extension count and image against the sizes it is given before it hands
// anything out.
#pragma once
#include <cstddef>
#include <cstdint>

namespace QX::Texture {

constexpr uint32_t kQtxrRelocatedMarker = 0x7C1D;

// One checked entry.
struct QtxrEntry {
  const uint8_t* pEntry = nullptr;
  uint32_t nEntrySize = 0;
  uint32_t nImageSize = 0;
  uint16_t nHeaderSize = 0;
  uint8_t nLevels = 0;
  uint8_t nFormat = 0;
  uint16_t nWidth = 0, nHeight = 0;
  uint32_t nFlags = 0;
  uint32_t nImageOffset = 0;
  bool bCube = false;
  const uint8_t* pImage = nullptr;  // null when the entry creates nothing (no levels)
  bool bHasId = false;
  uint32_t nId = 0;  // the "GIDX" value as stored
};

// Walks a pack's entries in order. Begin answers 0, -2 for a pack that is null, too small or
// not a valid QTXR header; Next answers 1 with the next entry, 0 after the last, -3 for an
// entry that does not lie within the sizes (the walk then stops). An image lies wholly inside
// the pack or inside the data block when one is given.
class QtxrWalker {
public:
  int32_t Begin(const void* pPack, size_t nPackSize, const void* pData = nullptr, size_t nDataSize = 0);
  int32_t Next(QtxrEntry* pOut);
  uint8_t GetKind() const { return m_nKind; }
  uint8_t GetLayout() const { return m_nLayout; }
  uint16_t GetCount() const { return m_nCount; }

private:
  bool InBlocks(uint64_t nAddress, uint64_t nSize) const;
  const uint8_t* m_pPack = nullptr;
  size_t m_nPackSize = 0;
  const uint8_t* m_pData = nullptr;
  size_t m_nDataSize = 0;
  uint8_t m_nKind = 0, m_nLayout = 0;
  uint16_t m_nCount = 0;
  uint16_t m_nIndex = 0;
  uint64_t m_nOffset = 16;
  bool m_bStopped = false;
};

// Bytes of the level-size table for a level count.
uint32_t QtxrLevelTableSize(uint32_t nLevels);
// Every entry checked (0), or the walker's failure.
int32_t QtxrCheck(const void* pPack, size_t nPackSize, const void* pData, size_t nDataSize);
// Points every entry not yet marked at the data block (see QxTextureRelocatePack). 1 when done;
// 0 for a null pack or data block, layout 0, an entry walk outside the pack, or an offset that
// would not fit 32 bits or not lie inside the data block; then the pack is left as it was.
int32_t QtxrRelocate(void* pPack, size_t nPackSize, void* pData, size_t nDataSize);

}  // namespace QX::Texture
