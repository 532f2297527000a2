// Reader and writer over a caller's byte buffer; never touches bytes outside it.
// Multi-byte values are little-endian and unaligned.
#pragma once

#include <cstdint>

namespace ORV {

class MemoryStream {
 public:
  MemoryStream() = default;
  MemoryStream(void* buffer, uint32_t size) { Init(buffer, size); }

  void Init(void* buffer, uint32_t size);
  uint32_t GetPosition() const { return m_uPosition; }
  // Not checked: a position past the end reads and writes nothing.
  void SetPosition(uint32_t position) { m_uPosition = position; }
  uint8_t* GetBuffer() const { return m_pBuffer; }
  uint32_t GetSize() const { return m_uSize; }
  uint32_t Remaining() const { return m_uPosition < m_uSize ? m_uSize - m_uPosition : 0; }

  // Copies min(remaining, length) bytes; returns that count.
  uint32_t Read(void* destination, uint32_t length);
  // Fixed-width reads return 0 and keep the position when fewer bytes than the width remain.
  uint8_t ReadU8();
  int8_t ReadS8();
  uint16_t ReadU16();
  int16_t ReadS16();
  uint32_t ReadU32();
  int32_t ReadS32();
  float ReadFloat();

  uint32_t Write(const void* source, uint32_t length);
  // Fixed-width writes do nothing when fewer bytes than the width remain.
  void WriteU8(uint8_t v);
  void WriteU16(uint16_t v);
  void WriteU32(uint32_t v);
  void WriteS32(int32_t v);
  void WriteFloat(float v);

 private:
  bool ReadFixed(void* out, uint32_t width);
  void WriteFixed(const void* in, uint32_t width);

  uint8_t* m_pBuffer = nullptr;
  uint32_t m_uSize = 0;
  uint32_t m_uPosition = 0;
};

}  // namespace ORV
