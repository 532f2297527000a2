// Texel reads and writes in the surface formats the game creates.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/refdev.h"
#include "d3d9/refdev_internal.h"

namespace refdev {

// Rounds to the nearest half, ties to even.
uint16_t FloatToHalf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  const uint32_t s = (u >> 16) & 0x8000;
  // A NaN leaves here with its payload dropped: both comparisons below are false for it, so it
  // would go on to the exponent arithmetic.
  if (std::isnan(f)) return static_cast<uint16_t>(s | 0x7E00);
  const float a = std::fabs(f);
  // 65520 lies halfway between 65504, the largest half, and 65536; the tie and all above it become
  // infinity.
  if (a >= 65520.0f) return static_cast<uint16_t>(s | 0x7C00);
  // Below 2^-14 the half is subnormal and its bits are a count of 2^-24 steps. Rounding up to 1024
  // needs no special case, since 0x0400 is the smallest normal half. Ties follow the current
  // rounding mode, to even by default.
  if (a < 6.103515625e-05f) return static_cast<uint16_t>(s | static_cast<uint32_t>(std::lrint(a * 16777216.0f)));
  // Rebias from 127 to 15: 1.0f has exponent 127, which becomes 15 and gives 0x3C00. The range
  // checks above keep the result within 1 to 30.
  uint32_t exp = ((u >> 23) & 255) - 112;
  const uint32_t mant = u & 0x7FFFFF, rest = mant & 0x1FFF;
  uint32_t m10 = mant >> 13;
  // The 13 dropped bits decide: above half goes up, exactly half only from an odd value. With rest
  // 0x1000, m10 = 1 becomes 2 and m10 = 2 stays.
  if (rest > 0x1000 || (rest == 0x1000 && (m10 & 1))) ++m10;
  // A carry out of the mantissa moves to the next power of two, as when a value just under 2.0
  // becomes 0x4000.
  if (m10 == 1024) {
    m10 = 0;
    ++exp;
  }
  return static_cast<uint16_t>(s | (exp << 10) | m10);
}

namespace {

inline uint32_t Rd32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t Rd16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
constexpr float UnormDivide(uint32_t v, uint32_t nBits) {
  return static_cast<float>(v) / static_cast<float>((1u << nBits) - 1);
}
// The quotients of the narrow channels, computed once (at compile time, correctly rounded as the
// division is at run time).
struct UnormTables {
  float t4[16] = {}, t5[32] = {}, t6[64] = {}, t8[256] = {};
  constexpr UnormTables() {
    for (uint32_t i = 0; i < 16; ++i) t4[i] = UnormDivide(i, 4);
    for (uint32_t i = 0; i < 32; ++i) t5[i] = UnormDivide(i, 5);
    for (uint32_t i = 0; i < 64; ++i) t6[i] = UnormDivide(i, 6);
    for (uint32_t i = 0; i < 256; ++i) t8[i] = UnormDivide(i, 8);
  }
};
constexpr UnormTables g_unorm{};
// The masks keep the index inside its table. Other widths (2, 10 and 16 bits here) divide without
// a mask, so v must already fit.
inline float Unorm(uint32_t v, uint32_t nBits) {
  switch (nBits) {
    case 4: return g_unorm.t4[v & 15];
    case 5: return g_unorm.t5[v & 31];
    case 6: return g_unorm.t6[v & 63];
    case 8: return g_unorm.t8[v & 255];
    default: return UnormDivide(v, nBits);
  }
}

// A DXT block's two thirds colour, (2 x + y) / 3, of every pair of 5- and 6-bit channel values,
// computed once by the same arithmetic (the third colour is that of (e0, e1), the fourth that of
// (e1, e0)).
struct ThirdTables {
  // The first index weighs double: t5[31][0] is 2/3 and t5[0][31] is 1/3.
  float t5[32][32] = {}, t6[64][64] = {};
  constexpr ThirdTables() {
    for (uint32_t a = 0; a < 32; ++a)
      for (uint32_t b = 0; b < 32; ++b) t5[a][b] = (2.0f * UnormDivide(a, 5) + UnormDivide(b, 5)) / 3.0f;
    for (uint32_t a = 0; a < 64; ++a)
      for (uint32_t b = 0; b < 64; ++b) t6[a][b] = (2.0f * UnormDivide(a, 6) + UnormDivide(b, 6)) / 3.0f;
  }
};
constexpr ThirdTables g_third{};

void Color565(uint16_t c, float out[3]) {
  out[0] = Unorm(c >> 11, 5);
  out[1] = Unorm((c >> 5) & 63, 6);
  out[2] = Unorm(c & 31, 5);
}

// One texel of a DXT block: the colour part of DXT1 with its three-colour mode, the
// explicit (DXT3) or interpolated (DXT5) alpha.
// What a DXT block's texels share: its four colours (the colour part of DXT1 with its
// three-colour mode) and the bits of its interpolated alpha (DXT5).
struct DxtBlock {
  float colour[4][3];
  // False only for a DXT1 block with c0 <= c1, where index 3 means transparent black.
  bool bFour;
  // 48 bits, three a texel with texel 0 lowest; 0 for the other formats.
  uint64_t alphaBits;
};

void DecodeBlock(D3DFORMAT f, const uint8_t* block, DxtBlock* d) {
  const uint8_t* colour = f == D3DFMT_DXT1 ? block : block + 8;
  const uint16_t c0 = Rd16(colour), c1 = Rd16(colour + 2);
  Color565(c0, d->colour[0]);
  Color565(c1, d->colour[1]);
  // The mode is told by the order of the two raw 16-bit colours, and only in DXT1; the other
  // formats have four colours in either order.
  d->bFour = f != D3DFMT_DXT1 || c0 > c1;
  if (d->bFour) {
    // (2 e0 + e1) / 3 and (e0 + 2 e1) / 3 from the table of the channels' values.
    const uint32_t a[3] = {static_cast<uint32_t>(c0 >> 11), static_cast<uint32_t>((c0 >> 5) & 63), c0 & 31u};
    const uint32_t b[3] = {static_cast<uint32_t>(c1 >> 11), static_cast<uint32_t>((c1 >> 5) & 63), c1 & 31u};
    for (int c = 0; c < 3; ++c) {
      d->colour[2][c] = c == 1 ? g_third.t6[a[c]][b[c]] : g_third.t5[a[c]][b[c]];
      d->colour[3][c] = c == 1 ? g_third.t6[b[c]][a[c]] : g_third.t5[b[c]][a[c]];
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      d->colour[2][c] = (d->colour[0][c] + d->colour[1][c]) * 0.5f;
      d->colour[3][c] = 0.0f;
    }
  }
  // BlockTexels passes an uninitialised block, so this is set for every format.
  d->alphaBits = 0;
  if (f == D3DFMT_DXT5)
    for (int k = 0; k < 6; ++k) d->alphaBits |= static_cast<uint64_t>(block[2 + k]) << (8 * k);
}

// One texel of a decoded block: its colour and the explicit (DXT3) or interpolated (DXT5) alpha.
void BlockTexel(D3DFORMAT f, const uint8_t* block, const DxtBlock& d, uint32_t x, uint32_t y, float out[4]) {
  const uint8_t* colour = f == D3DFMT_DXT1 ? block : block + 8;
  // One byte a row, two bits a texel with the leftmost lowest. x and y are positions in the block,
  // 0 to 3.
  const uint32_t idx = (colour[4 + y] >> (2 * x)) & 3;
  for (int c = 0; c < 3; ++c) out[c] = d.colour[idx][c];
  out[3] = 1.0f;
  if (f == D3DFMT_DXT1) {
    if (!d.bFour && idx == 3) out[3] = 0.0f;
  } else if (f == D3DFMT_DXT3) {
    // Four bits a texel, the even one in the low half of its byte: x = 1, y = 1 gives i = 5, the
    // high half of byte 2.
    const uint32_t i = y * 4 + x;
    out[3] = static_cast<float>((block[i / 2] >> (4 * (i & 1))) & 15) / 15.0f;
  } else {
    const uint32_t a0 = block[0], a1 = block[1];
    const uint32_t k = (d.alphaBits >> (3 * (y * 4 + x))) & 7;
    // Codes 0 and 1 are the end values. With a0 > a1 the other six lie between them (70 and 0,
    // code 2: 6 x 70 / 7 = 60); otherwise four do (0 and 50, code 2: 50 / 5 = 10), and codes 6 and
    // 7 are 0 and 255.
    float a;
    if (k == 0) a = static_cast<float>(a0);
    else if (k == 1) a = static_cast<float>(a1);
    else if (a0 > a1) a = static_cast<float>(((8 - k) * a0 + (k - 1) * a1)) / 7.0f;
    else if (k < 6) a = static_cast<float>(((6 - k) * a0 + (k - 1) * a1)) / 5.0f;
    else a = k == 6 ? 0.0f : 255.0f;
    out[3] = a / 255.0f;
  }
}

// The sixteen texels of recently read blocks, decoded once: a small table per thread, found by the
// block's bytes (so a texture written since, or another with the same block, reads what a fresh
// decode gives). An empty entry's format is 0, which no block format has.
struct CachedBlock {
  uint64_t raw[2];
  // Part of the key, since the same 16 bytes decode differently as DXT3 and as DXT5.
  uint32_t nFormat;
  float texel[16][4];
};
constexpr uint32_t kCachedBlockBits = 7;
// One table a thread, so the band threads share nothing here and need no lock.
thread_local CachedBlock t_aBlocks[1u << kCachedBlockBits];

}  // namespace

const float (*BlockTexels(D3DFORMAT f, const uint8_t* block))[4] {
  uint64_t raw[2] = {0, 0};
  // No bounds are known here: the caller checks that the 8 or 16 bytes lie in the surface.
  std::memcpy(raw, block, f == D3DFMT_DXT1 ? 8 : 16);
  const uint64_t h = (raw[0] ^ (raw[1] * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(f)) * 0xD6E8FEB86659FD93ull;
  // The top 7 bits of the product pick one of 128 entries. Blocks that fall on the same entry
  // replace each other, which is why a returned pointer lasts only until the next call.
  CachedBlock& e = t_aBlocks[h >> (64 - kCachedBlockBits)];
  // The whole key is compared, so a shared hash costs a decode and never gives another block's
  // texels.
  if (e.raw[0] != raw[0] || e.raw[1] != raw[1] || e.nFormat != static_cast<uint32_t>(f)) {
    DxtBlock d;
    DecodeBlock(f, block, &d);
    for (uint32_t k = 0; k < 16; ++k) BlockTexel(f, block, d, k & 3, k >> 2, e.texel[k]);
    e.raw[0] = raw[0];
    e.raw[1] = raw[1];
    e.nFormat = static_cast<uint32_t>(f);
  }
  return e.texel;
}

bool IsBlockFormat(D3DFORMAT f) { return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5; }

// Unlisted formats count as four bytes. That is no size for a DXT format, so ReadTexel and
// WriteTexel deal with those before they ask.
uint32_t TexelBytes(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8: case D3DFMT_L8: return 1;
    case D3DFMT_R5G6B5: case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8: case D3DFMT_L16: case D3DFMT_R16F: case D3DFMT_D16: return 2;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A16B16G16R16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F: return 8;
    case D3DFMT_A32B32G32R32F: return 16;
    default: return 4;
  }
}

// Depth formats are absent although ReadTexel reads them, so a converting Copy and WritePng refuse
// them.
bool CanRead(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5:
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A8L8: case D3DFMT_L16:
    case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8: case D3DFMT_A2R10G10B10: case D3DFMT_G16R16:
    case D3DFMT_A16B16G16R16: case D3DFMT_R16F: case D3DFMT_G16R16F: case D3DFMT_A16B16G16R16F: case D3DFMT_R32F:
    case D3DFMT_G32R32F: case D3DFMT_A32B32G32R32F: case D3DFMT_R8G8B8: case D3DFMT_DXT1: case D3DFMT_DXT3:
    case D3DFMT_DXT5: return true;
    default: return false;
  }
}

// A writable format must be readable too, because WriteTexel reads the texel back under a partial
// mask.
bool CanWrite(D3DFORMAT f) { return CanRead(f) && !IsBlockFormat(f) && f != D3DFMT_R8G8B8; }

void ReadTexels2x2(const Surface& s, const uint32_t xs[2], const uint32_t ys[2], float t[4][4]) {
  const bool bBlock = IsBlockFormat(s.eFormat);
  // The shortcut needs both columns and both rows in one block, inside the surface. Columns 4 and
  // 5 share one; 3 and 4, or a wrapped 7 and 0, do not and go texel by texel.
  if (bBlock && s.pBits && xs[0] >> 2 == xs[1] >> 2 && ys[0] >> 2 == ys[1] >> 2 && xs[0] < s.nWidth &&
      xs[1] < s.nWidth && ys[0] < s.nHeight && ys[1] < s.nHeight) {
    const uint32_t nBlock = s.eFormat == D3DFMT_DXT1 ? 8 : 16;
    // The pitch spans a row of blocks, four texel rows: in DXT1 with pitch 32, texel (9, 5) is at
    // 1 x 32 + 2 x 8 = 48.
    const size_t at = static_cast<size_t>(ys[0] / 4) * s.nPitch + static_cast<size_t>(xs[0] / 4) * nBlock;
    if (at + nBlock <= s.nBytes) {
      // One block: its texels decoded once for the four.
      const float(*texel)[4] = BlockTexels(s.eFormat, s.pBits + at);
      for (int k = 0; k < 4; ++k) std::memcpy(t[k], texel[(ys[k >> 1] & 3) * 4 + (xs[k & 1] & 3)], 16);
      return;
    }
  }
  for (int k = 0; k < 4; ++k) ReadTexel(s, xs[k & 1], ys[k >> 1], t[k]);
}

void ReadTexel(const Surface& s, uint32_t x, uint32_t y, float v[4]) {
  // Set first, so that every early return below gives opaque black and a format without alpha can
  // leave v[3] alone.
  v[0] = v[1] = v[2] = 0.0f;
  v[3] = 1.0f;
  if (!s.pBits || x >= s.nWidth || y >= s.nHeight) return;
  if (Is32Bit(s.eFormat)) {  // the common case first
    ReadTexel32(s, x, y, v);
    return;
  }
  if (IsBlockFormat(s.eFormat)) {
    const size_t at = static_cast<size_t>(y / 4) * s.nPitch + static_cast<size_t>(x / 4) * (s.eFormat == D3DFMT_DXT1 ? 8 : 16);
    if (at + (s.eFormat == D3DFMT_DXT1 ? 8 : 16) > s.nBytes) return;
    std::memcpy(v, BlockTexels(s.eFormat, s.pBits + at)[(y & 3) * 4 + (x & 3)], 16);
    return;
  }
  // Must come before the switch, which has no case for a depth format.
  if (IsDepthFormat(s.eFormat)) {
    ReadDepthTexel(s, x, y, v);
    return;
  }
  const uint32_t nBytes = TexelBytes(s.eFormat);
  const size_t at = static_cast<size_t>(y) * s.nPitch + static_cast<size_t>(x) * nBytes;
  if (at + nBytes > s.nBytes) return;
  const uint8_t* p = s.pBits + at;
  switch (s.eFormat) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: {
      const uint32_t c = Rd32(p);
      v[0] = Unorm((c >> 16) & 255, 8), v[1] = Unorm((c >> 8) & 255, 8), v[2] = Unorm(c & 255, 8);
      if (s.eFormat == D3DFMT_A8R8G8B8) v[3] = Unorm(c >> 24, 8);
      break;
    }
    case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8: {
      const uint32_t c = Rd32(p);
      v[0] = Unorm(c & 255, 8), v[1] = Unorm((c >> 8) & 255, 8), v[2] = Unorm((c >> 16) & 255, 8);
      if (s.eFormat == D3DFMT_A8B8G8R8) v[3] = Unorm(c >> 24, 8);
      break;
    }
    case D3DFMT_R8G8B8: v[0] = Unorm(p[2], 8), v[1] = Unorm(p[1], 8), v[2] = Unorm(p[0], 8); break;
    case D3DFMT_R5G6B5: Color565(Rd16(p), v); break;
    case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5: {
      const uint16_t c = Rd16(p);
      v[0] = Unorm((c >> 10) & 31, 5), v[1] = Unorm((c >> 5) & 31, 5), v[2] = Unorm(c & 31, 5);
      if (s.eFormat == D3DFMT_A1R5G5B5) v[3] = static_cast<float>(c >> 15);
      break;
    }
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: {
      const uint16_t c = Rd16(p);
      v[0] = Unorm((c >> 8) & 15, 4), v[1] = Unorm((c >> 4) & 15, 4), v[2] = Unorm(c & 15, 4);
      if (s.eFormat == D3DFMT_A4R4G4B4) v[3] = Unorm(c >> 12, 4);
      break;
    }
    case D3DFMT_A8: v[3] = Unorm(p[0], 8); break;
    case D3DFMT_L8: v[0] = v[1] = v[2] = Unorm(p[0], 8); break;
    case D3DFMT_A8L8: v[0] = v[1] = v[2] = Unorm(p[0], 8), v[3] = Unorm(p[1], 8); break;
    case D3DFMT_L16: v[0] = v[1] = v[2] = Unorm(Rd16(p), 16); break;
    case D3DFMT_A2R10G10B10: {
      const uint32_t c = Rd32(p);
      v[0] = Unorm((c >> 20) & 1023, 10), v[1] = Unorm((c >> 10) & 1023, 10), v[2] = Unorm(c & 1023, 10);
      v[3] = Unorm(c >> 30, 2);
      break;
    }
    case D3DFMT_G16R16: v[0] = Unorm(Rd16(p), 16), v[1] = Unorm(Rd16(p + 2), 16), v[2] = 1.0f; break;
    case D3DFMT_A16B16G16R16:
      for (int c = 0; c < 4; ++c) v[c] = Unorm(Rd16(p + 2 * c), 16);
      break;
    case D3DFMT_R16F: v[0] = HalfToFloat(Rd16(p)), v[1] = v[2] = 1.0f; break;
    case D3DFMT_G16R16F: v[0] = HalfToFloat(Rd16(p)), v[1] = HalfToFloat(Rd16(p + 2)), v[2] = 1.0f; break;
    case D3DFMT_A16B16G16R16F:
      for (int c = 0; c < 4; ++c) v[c] = HalfToFloat(Rd16(p + 2 * c));
      break;
    case D3DFMT_R32F: std::memcpy(v, p, 4), v[1] = v[2] = 1.0f; break;
    case D3DFMT_G32R32F: std::memcpy(v, p, 8), v[2] = 1.0f; break;
    case D3DFMT_A32B32G32R32F: std::memcpy(v, p, 16); break;
    default: break;
  }
}

void WriteTexel(const Surface& s, uint32_t x, uint32_t y, const float v[4], uint32_t nWriteMask) {
  // WriteTexel32 makes its own bounds checks, so this may come before those below.
  if (nWriteMask == 15 && Is32Bit(s.eFormat)) {
    WriteTexel32(s, x, y, v);
    return;
  }
  if (!s.pBits || x >= s.nWidth || y >= s.nHeight || !CanWrite(s.eFormat)) return;
  const uint32_t nBytes = TexelBytes(s.eFormat);
  const size_t at = static_cast<size_t>(y) * s.nPitch + static_cast<size_t>(x) * nBytes;
  if (at + nBytes > s.nBytes) return;
  uint8_t* p = s.pBits + at;
  float w[4];
  // Channels outside the mask come from the texel itself and are encoded again: mask 7 takes red,
  // green and blue from v and alpha from the surface.
  if (nWriteMask != 15) {
    ReadTexel(s, x, y, w);
    for (int c = 0; c < 4; ++c)
      if ((nWriteMask >> c) & 1) w[c] = v[c];
  } else {
    std::memcpy(w, v, 16);
  }
  uint32_t u = 0;
  switch (s.eFormat) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8:
      u = (ToUnorm(w[0], 8) << 16) | (ToUnorm(w[1], 8) << 8) | ToUnorm(w[2], 8) |
          ((s.eFormat == D3DFMT_A8R8G8B8 ? ToUnorm(w[3], 8) : 255u) << 24);
      std::memcpy(p, &u, 4);
      break;
    case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
      u = ToUnorm(w[0], 8) | (ToUnorm(w[1], 8) << 8) | (ToUnorm(w[2], 8) << 16) |
          ((s.eFormat == D3DFMT_A8B8G8R8 ? ToUnorm(w[3], 8) : 255u) << 24);
      std::memcpy(p, &u, 4);
      break;
    // memcpy takes the low two bytes of u, which relies on a little-endian machine.
    case D3DFMT_R5G6B5: u = (ToUnorm(w[0], 5) << 11) | (ToUnorm(w[1], 6) << 5) | ToUnorm(w[2], 5); std::memcpy(p, &u, 2); break;
    // One bit of alpha, set from 0.5 up, and always set in the X format.
    case D3DFMT_A1R5G5B5: case D3DFMT_X1R5G5B5:
      u = (ToUnorm(w[0], 5) << 10) | (ToUnorm(w[1], 5) << 5) | ToUnorm(w[2], 5) |
          ((s.eFormat == D3DFMT_X1R5G5B5 || w[3] >= 0.5f) ? 0x8000u : 0u);
      std::memcpy(p, &u, 2);
      break;
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
      u = (ToUnorm(w[0], 4) << 8) | (ToUnorm(w[1], 4) << 4) | ToUnorm(w[2], 4) |
          ((s.eFormat == D3DFMT_A4R4G4B4 ? ToUnorm(w[3], 4) : 15u) << 12);
      std::memcpy(p, &u, 2);
      break;
    case D3DFMT_A8: p[0] = static_cast<uint8_t>(ToUnorm(w[3], 8)); break;
    // Luminance takes red alone; green and blue are dropped, not weighed in.
    case D3DFMT_L8: p[0] = static_cast<uint8_t>(ToUnorm(w[0], 8)); break;
    case D3DFMT_A8L8: p[0] = static_cast<uint8_t>(ToUnorm(w[0], 8)), p[1] = static_cast<uint8_t>(ToUnorm(w[3], 8)); break;
    case D3DFMT_L16: u = ToUnorm(w[0], 16); std::memcpy(p, &u, 2); break;
    case D3DFMT_A2R10G10B10:
      // An alpha of 0.5 is stored as 2 (0.5 x 3 + 0.5, truncated) and reads back as 2/3.
      u = (ToUnorm(w[0], 10) << 20) | (ToUnorm(w[1], 10) << 10) | ToUnorm(w[2], 10) | (ToUnorm(w[3], 2) << 30);
      std::memcpy(p, &u, 4);
      break;
    case D3DFMT_G16R16: {
      const uint16_t h[2] = {static_cast<uint16_t>(ToUnorm(w[0], 16)), static_cast<uint16_t>(ToUnorm(w[1], 16))};
      std::memcpy(p, h, 4);
      break;
    }
    case D3DFMT_A16B16G16R16: {
      uint16_t h[4];
      for (int c = 0; c < 4; ++c) h[c] = static_cast<uint16_t>(ToUnorm(w[c], 16));
      std::memcpy(p, h, 8);
      break;
    }
    // Float formats are not clamped to 0..1; halves overflow to infinity from 65520 and keep a NaN
    // as a NaN.
    case D3DFMT_R16F: { const uint16_t h = FloatToHalf(w[0]); std::memcpy(p, &h, 2); break; }
    case D3DFMT_G16R16F: {
      const uint16_t h[2] = {FloatToHalf(w[0]), FloatToHalf(w[1])};
      std::memcpy(p, h, 4);
      break;
    }
    case D3DFMT_A16B16G16R16F: {
      uint16_t h[4];
      for (int c = 0; c < 4; ++c) h[c] = FloatToHalf(w[c]);
      std::memcpy(p, h, 8);
      break;
    }
    case D3DFMT_R32F: std::memcpy(p, w, 4); break;
    case D3DFMT_G32R32F: std::memcpy(p, w, 8); break;
    case D3DFMT_A32B32G32R32F: std::memcpy(p, w, 16); break;
    default: break;
  }
}

// ReadTexel sends these formats to ReadDepthTexel; the FOURCC ones have no name in the D3DFORMAT
// enumeration.
bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D16 || f == D3DFMT_D24FS8 ||
         f == MAKEFOURCC('I', 'N', 'T', 'Z') || f == MAKEFOURCC('D', 'F', '2', '4') || f == MAKEFOURCC('D', 'F', '1', '6') ||
         f == MAKEFOURCC('R', 'A', 'W', 'Z');
}

}  // namespace refdev
