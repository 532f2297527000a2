#include "core/NameHash.h"

#include <cstring>

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// Slicing tables of the most-significant-bit-first CRC: kTables[0][b] is the register after
// shifting the byte b through it from the top; kTables[k][b] is that value carried k bytes
// further. Eight bytes then take eight look-ups instead of 64 conditional shifts, with the
// same result as the bit-by-bit definition.
struct SliceTables {
  uint32_t a[8][256];
};

constexpr SliceTables MakeTables() {
  SliceTables t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = b << 24;
    for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : (c << 1);
    t.a[0][b] = c;
  }
  for (int k = 1; k < 8; ++k)
    for (uint32_t b = 0; b < 256; ++b) t.a[k][b] = (t.a[k - 1][b] << 8) ^ t.a[0][t.a[k - 1][b] >> 24];
  return t;
}

constexpr SliceTables kTables = MakeTables();

inline uint32_t LoadBigEndian32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}

// The register over n bytes, starting from nCrc.
uint32_t Update(uint32_t nCrc, const uint8_t* p, size_t n) {
  const auto& t = kTables.a;
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t a = nCrc ^ LoadBigEndian32(p);
    const uint32_t b = LoadBigEndian32(p + 4);
    nCrc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^ t[3][b >> 24] ^
           t[2][(b >> 16) & 0xFF] ^ t[1][(b >> 8) & 0xFF] ^ t[0][b & 0xFF];
  }
  if (n >= 4) {
    const uint32_t a = nCrc ^ LoadBigEndian32(p);
    nCrc = t[3][a >> 24] ^ t[2][(a >> 16) & 0xFF] ^ t[1][(a >> 8) & 0xFF] ^ t[0][a & 0xFF];
    p += 4;
    n -= 4;
  }
  for (; n; --n, ++p) nCrc = (nCrc << 8) ^ t[0][(nCrc >> 24) ^ *p];
  return nCrc;
}

}  // namespace

NameHash CalcCrc32(const char* pszName) {
  if (!pszName || !*pszName) return 0;
  return ~Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(pszName), std::strlen(pszName));
}

NameHash CalcCrc32N(const char* pszName, uint32_t nMaxLength) {
  if (!pszName || nMaxLength == 0 || !*pszName) return 0;
  return ~Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(pszName), strnlen(pszName, nMaxLength));
}

NameHash CalcCrc32Buffer(const void* pData, uint32_t nLength) {
  if (!pData || nLength == 0) return 0;
  return ~Update(0xFFFFFFFFu, static_cast<const uint8_t*>(pData), nLength);
}
