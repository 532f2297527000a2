/*
 * Derives a payload's size from its kind and applies that one rule both to received records and to
 * outgoing ones. Check accepts a record when the length in its header and the size its kind
 * demands agree exactly, and Finish writes the header from the same size. A new or changed kind
 * therefore needs its size set in PayloadSize alone.
 */
#include "net/KelvNetMessage.h"

namespace KELV {

namespace {
// The size field at an offset, plus a fixed part.
int32_t Sized(const uint8_t* p, size_t n, size_t nAt, int32_t nFixed) {
  if (p == nullptr || n < nAt + 2) return -1;
  return nFixed + int32_t(KelvGet16(p + nAt));
}
}  // namespace

int32_t CKelvNetMessage::PayloadSize(uint8_t nKind, const uint8_t* p, size_t n) {
  switch (nKind) {
    case 1: return 420;
    case 3: case 19: return 12;
    // The size field sits at 152 and the fixed part ends right after it, so a field of 10 gives
    // 164 bytes.
    case 4: return Sized(p, n, 152, 154);
    case 5: return 355;
    case 6: case 21: return 24;
    case 7: return 30;
    case 8: case 15: case 23: case 28: case 33: case 34: case 36: case 37: case 38: return 1;
    case 9: case 12: case 14: case 27: case 32: case 35: return 8;
    case 10: return Sized(p, n, 0, 0);
    case 11: return 272;
    case 13: case 16: return Sized(p, n, 0, 2);
    case 17: case 39: return Sized(p, n, 8, 10);
    case 18: return Sized(p, n, 1, 3);
    case 20: case 31: return 5;
    case 22: return Sized(p, n, 107, 0);
    case 24: case 29: return 2;
    case 25: case 26: case 40: return Sized(p, n, 16, 16);
    case 30: return 13;
    case 41: return 4;
    case 42: return 96;
    // An unlisted kind has no payload, so Check passes it with a body of exactly 5; IsHandled is
    // the separate test of the kind.
    default: return 0;
  }
}

int32_t CKelvNetMessage::GetBodySize(uint8_t nKind, const uint8_t* p, size_t n) {
  const int32_t s = PayloadSize(nKind, p, n);
  return s < 0 ? -1 : s + 5;
}

bool CKelvNetMessage::Check(const uint8_t* p, size_t n, uint8_t* pnKind, const uint8_t** ppPayload,
                            int32_t* pnPayload) {
  if (p == nullptr || n < size_t(kMessageHeader)) return false;
  const size_t nBody = KelvGet16(p);
  // A body under 5 would make the subtraction below wrap. Kind 3 needs a body of 17 and so at
  // least 19 bytes in the record.
  if (nBody < 5 || nBody + 2 > n) return false;
  const uint8_t nKind = p[6];
  const size_t nHave = nBody - 5;
  const int32_t nSize = PayloadSize(nKind, p + kMessageHeader, nHave);
  if (nSize < 0 || size_t(nSize) != nHave) return false;
  *pnKind = nKind;
  *ppPayload = p + kMessageHeader;
  *pnPayload = nSize;
  return true;
}

int32_t CKelvNetMessage::Finish(uint8_t nKind, uint32_t nSequence) {
  // The size field is read back from the payload, so the payload must be filled in before Finish
  // is called.
  const int32_t nSize = PayloadSize(nKind, Payload(), size_t(kMaxPayload));
  if (nSize < 0 || nSize > kMaxPayload) return 0;
  KelvPut16(m_aby, uint16_t(nSize + 5));
  KelvPut32(m_aby + 2, nSequence);
  m_aby[6] = nKind;
  return nSize + kMessageHeader;
}

}  // namespace KELV
