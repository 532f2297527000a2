// The QSXR shader pack: a 32-byte header ("QSXR", the entry count as u16 at offset 10) and its
// entries from offset 32 on, each linked to the next by the offset at +0x18. An entry names its
// shader id (+0), the descriptors of its vertex and pixel shader code (+8, +0xC; a descriptor's
// first u32 is the code's offset from the entry, 0 = none) and its vertex and pixel parameter
// lists (+0x10, +0x14; a list is the first record's offset and the record count). Every offset,
// count, name and code stream is checked against the pack's size before an entry is handed out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/shader/ShaderParameter.h"

namespace QX::Shader {

constexpr uint32_t kQsxrHeaderSize = 32;
constexpr uint32_t kQsxrEntryHeaderSize = 0x1C;

struct QsxrEntry {
  const uint8_t* pEntry = nullptr;
  size_t nEntryBytes = 0;  // from the entry to the pack's end
  uint32_t nId = 0;
  const DWORD* pVertexCode = nullptr;  // whole, checked token streams (null: none)
  size_t nVertexCodeBytes = 0;
  const DWORD* pPixelCode = nullptr;
  size_t nPixelCodeBytes = 0;
  const uint8_t* pVertexRecords = nullptr;
  uint32_t nVertexCount = 0;
  const uint8_t* pPixelRecords = nullptr;
  uint32_t nPixelCount = 0;

  ShaderCodeParameters VertexParameters() const {
    return {pVertexCode, pEntry, nEntryBytes, pVertexRecords, nVertexCount};
  }
  ShaderCodeParameters PixelParameters() const { return {pPixelCode, pEntry, nEntryBytes, pPixelRecords, nPixelCount}; }
};

// Bytes of a whole shader model 3.0 token stream of the kind (0 vertex, 1 pixel) within nBytes,
// or 0 when the stream does not end inside them. The code must be 4-byte aligned.
size_t ShaderCodeBytes(const uint8_t* pCode, size_t nBytes, uint32_t nKind);

class QsxrReader {
public:
  // 0, or -2 for a null pack, a pack shorter than its header or without the magic.
  int32_t Begin(const void* pPack, size_t nPackSize);
  uint32_t GetCount() const { return m_nCount; }
  // 1 and the next entry; 0 after the last; -3 for an entry that does not lie whole in the pack
  // (the walk stops there).
  int32_t Next(QsxrEntry* pOut);

private:
  const uint8_t* m_pPack = nullptr;
  size_t m_nSize = 0;
  uint32_t m_nCount = 0;
  uint32_t m_nIndex = 0;
  size_t m_nOffset = 0;
  bool m_bFailed = false;
};

}  // namespace QX::Shader
