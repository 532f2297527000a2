/*
 * Moves bytes between caller memory and a borrowed buffer through one position shared by reads and
 * writes, so reading back what was written needs a SetPosition first. Read and Write transfer what
 * fits, while the fixed-width calls transfer a whole value or nothing.
 */
#include "core/math/MemoryStream.h"

#include <cstring>

namespace ORV {

void MemoryStream::Init(void* buffer, uint32_t size) {
  m_pBuffer = static_cast<uint8_t*>(buffer);
  m_uSize = size;
  m_uPosition = 0;
}

uint32_t MemoryStream::Read(void* destination, uint32_t length) {
  const uint32_t rem = Remaining();
  // With 2 bytes left and a length of 4, 2 are copied and returned.
  const uint32_t n = length < rem ? length : rem;
  // A stream without a buffer always has n = 0, so memcpy never gets its null pointer.
  if (n) std::memcpy(destination, m_pBuffer + m_uPosition, n);
  m_uPosition += n;
  return n;
}

uint32_t MemoryStream::Write(const void* source, uint32_t length) {
  const uint32_t rem = Remaining();
  const uint32_t n = length < rem ? length : rem;
  if (n) std::memcpy(m_pBuffer + m_uPosition, source, n);
  m_uPosition += n;
  return n;
}

bool MemoryStream::ReadFixed(void* out, uint32_t width) {
  // Comparing with the remainder avoids overflow in position + width. On failure out keeps the
  // caller's preset 0, which only the unmoved position tells apart from a stored 0.
  if (Remaining() < width) return false;
  std::memcpy(out, m_pBuffer + m_uPosition, width);
  m_uPosition += width;
  return true;
}

void MemoryStream::WriteFixed(const void* in, uint32_t width) {
  if (Remaining() < width) return;
  std::memcpy(m_pBuffer + m_uPosition, in, width);
  m_uPosition += width;
}

// The host is little-endian, which is the stream's byte order.
uint8_t MemoryStream::ReadU8() { uint8_t v = 0; ReadFixed(&v, 1); return v; }
int8_t MemoryStream::ReadS8() { int8_t v = 0; ReadFixed(&v, 1); return v; }
uint16_t MemoryStream::ReadU16() { uint16_t v = 0; ReadFixed(&v, 2); return v; }
int16_t MemoryStream::ReadS16() { int16_t v = 0; ReadFixed(&v, 2); return v; }
uint32_t MemoryStream::ReadU32() { uint32_t v = 0; ReadFixed(&v, 4); return v; }
int32_t MemoryStream::ReadS32() { int32_t v = 0; ReadFixed(&v, 4); return v; }
float MemoryStream::ReadFloat() { float v = 0.0f; ReadFixed(&v, 4); return v; }

void MemoryStream::WriteU8(uint8_t v) { WriteFixed(&v, 1); }
void MemoryStream::WriteU16(uint16_t v) { WriteFixed(&v, 2); }
void MemoryStream::WriteU32(uint32_t v) { WriteFixed(&v, 4); }
void MemoryStream::WriteS32(int32_t v) { WriteFixed(&v, 4); }
void MemoryStream::WriteFloat(float v) { WriteFixed(&v, 4); }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stream byte order is little-endian");

}  // namespace ORV
