// The one helper for 32-bit offsets inside loaded images. Stored formats keep
// signed 32-bit offsets; on a 64-bit process they are never widened into
// pointers in place. Readers resolve an offset against the block it lies in,
// and every target is checked to lie inside that block with the bytes the
// reader needs. Relocation turns a block-relative offset into a self-relative
// one in the same four bytes (keeping the flag bits the image reserves) and
// undoes it exactly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ORV {

// A bounded image: the block every offset of one loaded image must stay in.
struct RelBlock {
  const uint8_t* pBase = nullptr;
  size_t nSize = 0;

  bool Contains(const void* p, size_t nNeed) const {
    if (!pBase || !p) return false;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t b = reinterpret_cast<uintptr_t>(pBase);
    if (a < b) return false;
    const size_t nAt = static_cast<size_t>(a - b);
    return nAt <= nSize && nNeed <= nSize - nAt;
  }
  // Bytes from p to the end of the block (0 when p lies outside).
  size_t BytesAfter(const void* p) const { return Contains(p, 0) ? nSize - Offset(p) : 0; }
  size_t Offset(const void* p) const {
    return static_cast<size_t>(reinterpret_cast<const uint8_t*>(p) - pBase);
  }
};

// Little-endian words as stored (images may be unaligned in memory).
inline uint32_t RelReadU32(const void* p) {
  uint8_t b[4];
  std::memcpy(b, p, 4);
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}
inline int32_t RelReadS32(const void* p) { return static_cast<int32_t>(RelReadU32(p)); }
inline void RelWriteU32(void* p, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  std::memcpy(p, b, 4);
}

// The address nOffset bytes from pFrom, or null unless nNeed bytes from there
// lie inside the block.
inline const uint8_t* RelTarget(const RelBlock& block, const void* pFrom, int64_t nOffset, size_t nNeed) {
  if (!block.Contains(pFrom, 0)) return nullptr;
  const int64_t nAt = static_cast<int64_t>(block.Offset(pFrom)) + nOffset;
  if (nAt < 0 || static_cast<uint64_t>(nAt) > block.nSize) return nullptr;
  const uint8_t* p = block.pBase + nAt;
  return block.Contains(p, nNeed) ? p : nullptr;
}

// Resolves the self-relative signed 32-bit offset stored at pWord (offset from
// pWord itself); 0 means none.
inline const uint8_t* RelResolveSelf(const RelBlock& block, const void* pWord, size_t nNeed) {
  if (!block.Contains(pWord, 4)) return nullptr;
  const int32_t n = RelReadS32(pWord);
  return n == 0 ? nullptr : RelTarget(block, pWord, n, nNeed);
}

// Turns the block-relative offset in the word at pWord into a self-relative one
// in place. Bits of uFlagMask are the image's own flags: they are kept, and the
// offset is the remaining bits (sign-extended from the highest offset bit when
// the mask takes top bits; flags in low bits need the word and its target
// aligned to them). False, with nothing changed, when the word or its
// target lies outside the block.
inline bool RelRelocate(const RelBlock& block, void* pWord, uint32_t uFlagMask = 0) {
  if (!block.Contains(pWord, 4)) return false;
  const uint32_t w = RelReadU32(pWord);
  const uint32_t uOfs = w & ~uFlagMask;
  if (uOfs > block.nSize) return false;
  const int64_t nSelf = static_cast<int64_t>(uOfs) - static_cast<int64_t>(block.Offset(pWord));
  const uint32_t uSelf = static_cast<uint32_t>(static_cast<int32_t>(nSelf)) & ~uFlagMask;
  RelWriteU32(pWord, uSelf | (w & uFlagMask));
  return true;
}

// Undoes RelRelocate exactly.
inline bool RelUnrelocate(const RelBlock& block, void* pWord, uint32_t uFlagMask = 0) {
  if (!block.Contains(pWord, 4)) return false;
  const uint32_t w = RelReadU32(pWord);
  const uint32_t uOfsMask = ~uFlagMask;
  uint32_t uSelf = w & uOfsMask;
  // Flags in the top bits: sign-extend from the highest offset bit.
  if (uOfsMask != 0 && !(uOfsMask & 0x80000000u)) {
    uint32_t uTop = 0x40000000u;
    while (!(uOfsMask & uTop)) uTop >>= 1;
    if (uSelf & uTop) uSelf |= ~((uTop << 1) - 1);
  }
  const int64_t nAbs = static_cast<int64_t>(block.Offset(pWord)) + static_cast<int32_t>(uSelf);
  if (nAbs < 0 || static_cast<uint64_t>(nAbs) > block.nSize) return false;
  RelWriteU32(pWord, (static_cast<uint32_t>(nAbs) & uOfsMask) | (w & uFlagMask));
  return true;
}

}  // namespace ORV
