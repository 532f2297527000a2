/*
 * Steps through UTF-8 text by lead byte alone: each walk first finds the end with TextEnd, then
 * moves by the length table, taking eight bytes at once where they are all ASCII. CodePointAt
 * builds on AdvanceCharacters, and the string forms pass on a text and its length, giving 0 for
 * null. No position is kept between calls, so a lookup by index walks from the start of the text.
 */
#include "vexil/builtin/CharacterSteps.h"

#include <cstring>

#include "vexil/Object.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

namespace {
struct LengthTable {
  uint8_t a[256];
  constexpr LengthTable() : a() {
    for (int i = 0; i < 256; ++i) a[i] = i < 0xC0 ? 1 : i < 0xE0 ? 2 : i < 0xF0 ? 3 : i < 0xF8 ? 4 : 1;
  }
};
constexpr LengthTable kLengths;
}  // namespace

uint32_t SequenceLength(uint8_t nLead) { return kLengths.a[nLead]; }

// A null p gives 0 before memchr sees it; the walks then have an empty range and never read p.
size_t TextEnd(const char* p, size_t nLength) {
  if (!p) return 0;
  const void* z = std::memchr(p, 0, nLength);
  return z ? size_t(static_cast<const char*>(z) - p) : nLength;
}

namespace {
// Whether the eight bytes at p are all below 0x80 (eight one-byte characters).
bool EightAscii(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0x8080808080808080ull) == 0;
}
}  // namespace

uint32_t CountCharacters(const char* p, size_t nLength) {
  const size_t nEnd = TextEnd(p, nLength);
  uint32_t nCount = 0;
  for (size_t i = 0; i < nEnd;) {
    if (nEnd - i >= 8 && EightAscii(p + i)) {
      i += 8;
      nCount += 8;
      continue;
    }
    const size_t k = kLengths.a[uint8_t(p[i])];
    // Comparing with the remainder keeps i from passing nEnd: with only E2 82 left, k is 3, so i
    // becomes nEnd and the cut sequence counts as one character.
    i = k > nEnd - i ? nEnd : i + k;
    ++nCount;
  }
  return nCount;
}

size_t AdvanceCharacters(const char* p, size_t nLength, uint32_t n) {
  const size_t nEnd = TextEnd(p, nLength);
  size_t i = 0;
  for (uint32_t c = 0; c < n && i < nEnd;) {
    // The block step also needs eight characters still wanted, or it would run past character n.
    if (n - c >= 8 && nEnd - i >= 8 && EightAscii(p + i)) {
      i += 8;
      c += 8;
      continue;
    }
    const size_t k = kLengths.a[uint8_t(p[i])];
    i = k > nEnd - i ? nEnd : i + k;
    ++c;
  }
  return i;
}

uint32_t CodePointAt(uint32_t n, const char* p, size_t nLength) {
  const size_t nEnd = TextEnd(p, nLength);
  const size_t i = AdvanceCharacters(p, nLength, n);
  if (i >= nEnd) return 0;
  const auto* s = reinterpret_cast<const uint8_t*>(p);
  const uint32_t nLead = s[i], k = kLengths.a[nLead];
  // The bytes after the lead, 0 past the end.
  auto at = [&](size_t j) -> uint32_t { return i + j < nEnd ? (s[i + j] & 0x3Fu) : 0u; };
  switch (k) {
    case 2: return (nLead & 0x1Fu) << 6 | at(1);
    // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    case 3: return (nLead & 0x0Fu) << 12 | at(1) << 6 | at(2);
    case 4: return (nLead & 0x07u) << 18 | at(1) << 12 | at(2) << 6 | at(3);
    default: return nLead;
  }
}

uint32_t CountStringCharacters(const String* p) { return p ? CountCharacters(p->Text(), p->Length()) : 0; }
uint32_t CountStringCharacters(const InternedName* p) { return p ? CountCharacters(p->Text(), p->Length()) : 0; }
size_t CharacterAt(const String* p, uint32_t n) { return p ? AdvanceCharacters(p->Text(), p->Length(), n) : 0; }
uint32_t StringCodePointAt(const String* p, uint32_t n) { return p ? CodePointAt(n, p->Text(), p->Length()) : 0; }
uint32_t StringCodePointAt(const InternedName* p, uint32_t n) {
  return p ? CodePointAt(n, p->Text(), p->Length()) : 0;
}

}  // namespace vexil
