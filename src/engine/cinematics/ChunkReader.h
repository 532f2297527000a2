// Chunked cinema files: a 16-byte header, then {u16 tag, u16 reserved, u32 size, payload} chunks
// back to back to the end of the file. Open checks that every chunk lies inside the bytes.
#pragma once
#include <cstdint>
#include <vector>

namespace QX::FW::IngameCinematics {

// Little-endian reads from bytes already checked to be in range.
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A stored name {u16 length, length bytes ending in NUL} at offset *pOffset of a payload of
// uSize bytes. Null when it overruns the payload, is empty or lacks its NUL; otherwise the
// offset moves past it.
const char* ReadStoredName(const uint8_t* pPayload, uint32_t uSize, uint32_t* pOffset);

class ChunkReader {
 public:
  static constexpr uint32_t kHeaderSize = 16;
  static constexpr uint32_t kChunkHeaderSize = 8;

  // False (and no chunks) when the file is shorter than its header or a chunk overruns it.
  bool Open(const void* pData, uint64_t uSize);

  const uint8_t* GetBytes() const { return m_pBytes; }
  uint64_t GetSize() const { return m_uSize; }
  uint32_t GetCount() const { return static_cast<uint32_t>(m_offsets.size()); }
  uint8_t GetFormatCode() const;  // 1 or 2 as stored, anything else 0
  uint8_t GetVersionA() const { return m_pBytes ? m_pBytes[10] : 0; }
  uint8_t GetVersionB() const { return m_pBytes ? m_pBytes[11] : 0; }

  // Payload of the n-th chunk with this tag (counting from 0), or null; *pSize gets its size.
  const uint8_t* Find(uint16_t uTag, uint32_t n, uint32_t* pSize = nullptr) const;
  // Header of that chunk, or null.
  const uint8_t* FindEntry(uint16_t uTag, uint32_t n) const;

 private:
  const uint8_t* m_pBytes = nullptr;
  uint64_t m_uSize = 0;
  std::vector<uint64_t> m_offsets;
};

}  // namespace QX::FW::IngameCinematics
