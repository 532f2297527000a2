#include "core/NameHash.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
// x^n mod P, the polynomial's remainder of degree below 32.
constexpr uint64_t PowerOfXModP(int n) {
  uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & 0x100000000ull) r ^= 0x100000000ull | kPolynomial;
  }
  return r;
}

// floor(x^64 / P), Barrett's constant for the last 64 bits.
constexpr uint64_t BarrettMu() {
  unsigned __int128 r = static_cast<unsigned __int128>(1) << 64;
  const unsigned __int128 p = 0x100000000ull | kPolynomial;
  uint64_t q = 0;
  for (int i = 64; i >= 32; --i)
    if ((r >> i) & 1) {
      r ^= p << (i - 32);
      q |= 1ull << (i - 32);
    }
  return q;
}
constexpr uint64_t kBarrettMu = BarrettMu();
static_assert(kBarrettMu == 0x104D101DFull);

// Long buffers fold 16 bytes at a time with carry-less multiplies: the 128-bit remainder X
// (first byte most significant) followed by a block D is congruent to
// hi(X)·(x^192 mod P) + lo(X)·(x^128 mod P) + D. A last partial block folds the same way, and
// the X left at the end is reduced to the register without the tables.
__attribute__((target("ssse3"))) inline __m128i LoadBigEndian128(const uint8_t* q, __m128i reverse) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), reverse);
}

// Short buffers skip the chain of folds: a block B followed by e more bytes is congruent to
// hi(B)·(x^(8e+64) mod P) + lo(B)·(x^(8e) mod P), so every block is brought to the buffer's end
// at once, side by side, and their sum with the last partial block is the remainder X.
constexpr size_t kReachBytes = 128;
struct alignas(16) SReach {
  uint64_t nLow, nHigh;  // x^(8e) mod P, x^(8e+64) mod P
};
struct SReachTable {
  SReach a[kReachBytes];
};
constexpr SReachTable MakeReach() {
  SReachTable t{};
  for (size_t e = 0; e < kReachBytes; ++e) t.a[e] = SReach{PowerOfXModP(int(8 * e)), PowerOfXModP(int(8 * e + 64))};
  return t;
}
constexpr SReachTable kReach = MakeReach();
static_assert(kReach.a[16].nLow == PowerOfXModP(128) && kReach.a[16].nHigh == PowerOfXModP(192));

__attribute__((target("pclmul,ssse3"))) inline __m128i Reach(__m128i b, size_t e) {
  const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(&kReach.a[e]));
  return _mm_xor_si128(_mm_clmulepi64_si128(b, k, 0x11), _mm_clmulepi64_si128(b, k, 0x00));
}

// The last r bytes of the buffer (r < 16), from its last 16 bytes with the rest masked off.
__attribute__((target("ssse3"))) inline __m128i LoadLastBytes(const uint8_t* pEnd, size_t r, __m128i reverse) {
  alignas(16) static constexpr uint8_t kKeep[32] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 16 - r));
  return _mm_and_si128(LoadBigEndian128(pEnd - 16, reverse), keep);
}

// The remainder X of a buffer of 32 to kReachBytes - 1 bytes whose first block is x.
__attribute__((target("pclmul,ssse3"))) inline __m128i ReachAll(__m128i x, const uint8_t* p, size_t n, __m128i reverse) {
  x = _mm_xor_si128(Reach(x, n - 16), LoadLastBytes(p + n, n % 16, reverse));
  for (size_t i = 16; i + 16 <= n; i += 16) x = _mm_xor_si128(x, Reach(LoadBigEndian128(p + i, reverse), n - i - 16));
  return x;
}

// The same for a longer buffer, one block at a time.
__attribute__((target("pclmul,ssse3"))) inline __m128i FoldChain(__m128i x, const uint8_t* p, size_t n, __m128i reverse) {
  const __m128i k = _mm_set_epi64x(static_cast<long long>(PowerOfXModP(192)), static_cast<long long>(PowerOfXModP(128)));
  p += 16;
  n -= 16;
  for (; n >= 16; n -= 16, p += 16)
    x = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), LoadBigEndian128(p, reverse));
  if (n > 0) {
    // The last r = n bytes T: X·x^(8r) + T is H·x^128 + L, where H is X's top r bytes and L the
    // rest of X moved up r bytes with T below it; H folds as a block does. The register's byte j
    // is the (15 - j)th byte in buffer order, so the moves are byte shuffles picked from a
    // window of the table, and T comes from the last 16 bytes (the buffer holds at least 32).
    alignas(16) static constexpr uint8_t kMoves[48] = {
        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
        0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMoves + 16 - n));
    const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMoves + 32 - n));
    const __m128i h = _mm_shuffle_epi8(x, top);
    const __m128i l = _mm_xor_si128(_mm_shuffle_epi8(x, up), LoadLastBytes(p + n, n, reverse));
    x = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(h, k, 0x11), _mm_clmulepi64_si128(h, k, 0x00)), l);
  }
  return x;
}

__attribute__((target("pclmul,ssse3"))) uint32_t UpdateFolded(uint32_t nCrc, const uint8_t* p, size_t n) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i first = _mm_xor_si128(LoadBigEndian128(p, reverse), _mm_set_epi32(static_cast<int>(nCrc), 0, 0, 0));
  const __m128i x = n < kReachBytes ? ReachAll(first, p, n, reverse) : FoldChain(first, p, n, reverse);
  // The register is X·x^32 mod P. With X's 32-bit quarters a3..a0 (a3 the top one), that is
  // a3·(x^128 mod P) + a2·(x^96 mod P) + a1·(x^64 mod P) + a0·x^32: three products side by side
  // and a shift, 64 bits in all; Barrett's quotient of those leaves the remainder. Everything
  // stays in the vector register until the last move.
  const __m128i kHigh = _mm_set_epi64x(static_cast<long long>(PowerOfXModP(128)), static_cast<long long>(PowerOfXModP(64)));
  const __m128i kMid = _mm_set_epi64x(0, static_cast<long long>(PowerOfXModP(96)));
  const __m128i kReduce = _mm_set_epi64x(static_cast<long long>(0x100000000ull | kPolynomial), static_cast<long long>(kBarrettMu));
  const __m128i odd = _mm_srli_epi64(x, 32);                           // a1 low, a3 high
  const __m128i even = _mm_and_si128(x, _mm_set_epi32(0, -1, 0, -1));  // a0 low, a2 high
  const __m128i z = _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(odd, kHigh, 0x11), _mm_clmulepi64_si128(odd, kHigh, 0x00)),
      _mm_xor_si128(_mm_clmulepi64_si128(even, kMid, 0x01), _mm_move_epi64(_mm_slli_epi64(even, 32))));
  const __m128i q = _mm_srli_epi64(_mm_clmulepi64_si128(_mm_srli_epi64(z, 32), kReduce, 0x00), 32);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(z, _mm_clmulepi64_si128(q, kReduce, 0x10))));
}

bool CanFold() {
  static const bool s_b = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return s_b;
}
#endif

// Buffers of 32 bytes and more take the folding path where the processor has it.
uint32_t UpdateBuffer(uint32_t nCrc, const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  if (n >= 32 && CanFold()) return UpdateFolded(nCrc, p, n);
#endif
  return Update(nCrc, p, n);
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
  return ~UpdateBuffer(0xFFFFFFFFu, static_cast<const uint8_t*>(pData), nLength);
}
