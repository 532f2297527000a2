#include "file/dpl/SegmentKey.h"

#include <cstring>

namespace ORV {

namespace {

// The key constants, all in one place. Keys are consecutive 8-byte runs of the
// binary fraction of a Machin-type series, 16 atan(1/5) - 4 atan(1/239),
// computed in fixed point; key index i takes the bytes from offset 8 i.
constexpr uint32_t kSeriesA = 5;
constexpr uint32_t kSeriesB = 239;
constexpr uint32_t kFactorA = 16;
constexpr uint32_t kFactorB = 4;
constexpr uint32_t kKeyCount = 256;
constexpr uint32_t kKeyStride = 8;

// Fixed-point number: cell 0 the integer part, then 32-bit fraction digits,
// most significant first, each held in a 64-bit cell.
constexpr uint32_t kGuardDigits = 4;
constexpr uint32_t kDigits = 1 + (kKeyCount * kKeyStride) / 4 + kGuardDigits;

struct Fixed {
  uint64_t d[kDigits];
};

void SetInt(Fixed& a, uint32_t v) {
  std::memset(a.d, 0, sizeof(a.d));
  a.d[0] = v;
}
// Digits before uFrom are known to be 0.
void DivScalar(Fixed& a, uint32_t s, uint32_t uFrom = 0) {
  uint64_t r = 0;
  for (uint32_t i = uFrom; i < kDigits; ++i) {
    const uint64_t v = (r << 32) | a.d[i];
    a.d[i] = v / s;
    r = v % s;
  }
}
void MulScalar(Fixed& a, uint32_t s) {
  uint64_t c = 0;
  for (uint32_t i = kDigits; i-- > 0;) {
    const uint64_t v = a.d[i] * s + c;
    a.d[i] = v & 0xFFFFFFFFu;
    c = v >> 32;
  }
  a.d[0] += c << 32;
}
void Add(Fixed& a, const Fixed& b) {
  uint64_t c = 0;
  for (uint32_t i = kDigits; i-- > 0;) {
    const uint64_t v = a.d[i] + b.d[i] + c;
    a.d[i] = i ? (v & 0xFFFFFFFFu) : v;
    c = v >> 32;
  }
}
void Sub(Fixed& a, const Fixed& b) {
  uint64_t borrow = 0;
  for (uint32_t i = kDigits; i-- > 0;) {
    const uint64_t sub = b.d[i] + borrow;
    if (i && a.d[i] < sub) {
      a.d[i] = a.d[i] + (1ull << 32) - sub;
      borrow = 1;
    } else {
      a.d[i] -= sub;
      borrow = 0;
    }
  }
}
// atan(1/x) = sum over k of (-1)^k / ((2k + 1) x^(2k + 1)).
void ArcTanInverse(Fixed& out, uint32_t x) {
  static Fixed power, term;
  SetInt(out, 0);
  SetInt(power, 1);
  DivScalar(power, x);
  uint32_t uFrom = 0;
  while (uFrom < kDigits && power.d[uFrom] == 0) ++uFrom;
  for (uint32_t k = 0; uFrom < kDigits; ++k) {
    term = power;
    DivScalar(term, 2 * k + 1, uFrom);
    if (k & 1)
      Sub(out, term);
    else
      Add(out, term);
    DivScalar(power, x * x, uFrom);
    while (uFrom < kDigits && power.d[uFrom] == 0) ++uFrom;
  }
}

struct KeyTable {
  uint8_t ab[kKeyCount * kKeyStride];
  KeyTable() {
    static Fixed a, b;
    ArcTanInverse(a, kSeriesA);
    MulScalar(a, kFactorA);
    ArcTanInverse(b, kSeriesB);
    MulScalar(b, kFactorB);
    Sub(a, b);
    for (uint32_t j = 0; j < sizeof(ab); ++j)
      ab[j] = static_cast<uint8_t>(a.d[1 + j / 4] >> (24 - 8 * (j % 4)));
  }
};

const KeyTable& GetKeyTable() {
  static const KeyTable s_Table;
  return s_Table;
}

}  // namespace

void BuildSegmentKey(int32_t nKeyIndex, uint8_t abKey[8]) {
  const uint32_t i = static_cast<uint32_t>(nKeyIndex) & 0xFF;
  std::memcpy(abKey, GetKeyTable().ab + i * kKeyStride, 8);
}

void ScrambleXor(void* pData, uint32_t uSize, const uint8_t abKey[8], uint32_t uKeyOffset) {
  uint8_t* p = static_cast<uint8_t*>(pData);
  uint32_t i = 0;
  uint32_t k = uKeyOffset & 7;
  for (; i < uSize && k != 0; ++i, k = (k + 1) & 7) p[i] ^= abKey[k];
  uint64_t uKey;
  std::memcpy(&uKey, abKey, 8);
  for (; i + 8 <= uSize; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    v ^= uKey;
    std::memcpy(p + i, &v, 8);
  }
  for (k = 0; i < uSize; ++i, ++k) p[i] ^= abKey[k];
}

}  // namespace ORV
