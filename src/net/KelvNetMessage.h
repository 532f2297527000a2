// Session messages between the cores of a room: a 16-bit body length, a 32-bit sequence word, a
// kind byte and the kind's payload (little-endian). The body length counts the bytes after it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KELV {

constexpr int32_t kMessageHeader = 7;
constexpr int32_t kMessageCapacity = 1515;  // the receive buffers and transport records
constexpr int32_t kMaxPayload = kMessageCapacity - kMessageHeader;

inline uint16_t KelvGet16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t KelvGet32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t KelvGet64(const uint8_t* p) { return uint64_t(KelvGet32(p)) | uint64_t(KelvGet32(p + 4)) << 32; }
inline float KelvGetFloat(const uint8_t* p) {
  const uint32_t n = KelvGet32(p);
  float f;
  std::memcpy(&f, &n, 4);
  return f;
}
inline void KelvPut16(uint8_t* p, uint16_t n) {
  p[0] = uint8_t(n);
  p[1] = uint8_t(n >> 8);
}
inline void KelvPut32(uint8_t* p, uint32_t n) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(n >> (8 * i));
}
inline void KelvPut64(uint8_t* p, uint64_t n) {
  KelvPut32(p, uint32_t(n));
  KelvPut32(p + 4, uint32_t(n >> 32));
}
inline void KelvPutFloat(uint8_t* p, float f) {
  uint32_t n;
  std::memcpy(&n, &f, 4);
  KelvPut32(p, n);
}

class CKelvNetMessage {
public:
  // Payload bytes of the kind, reading the kind's own 16-bit size field from the payload;
  // -1 when nAvailable bytes do not reach that field.
  static int32_t PayloadSize(uint8_t nKind, const uint8_t* pPayload, size_t nAvailable);
  // Payload size plus 5; -1 as above.
  static int32_t GetBodySize(uint8_t nKind, const uint8_t* pPayload, size_t nAvailable);
  // True for the kinds a receiver handles (1, 3..39 without 2).
  static bool IsHandled(uint8_t nKind) { return nKind == 1 || (nKind >= 3 && nKind <= 39); }

  // A received record of n bytes: true when the body length fits the bytes and equals 5 plus the
  // kind's payload size; the kind and payload are then given.
  static bool Check(const uint8_t* p, size_t n, uint8_t* pnKind, const uint8_t** ppPayload, int32_t* pnPayload);

  uint8_t* Payload() { return m_aby + kMessageHeader; }
  const uint8_t* Bytes() const { return m_aby; }
  // Writes the sequence word, the kind and the body length; answers the bytes to send (body
  // length + 2), 0 when the payload does not fit the record.
  int32_t Finish(uint8_t nKind, uint32_t nSequence);

private:
  uint8_t m_aby[kMessageCapacity] = {};
};

}  // namespace KELV
