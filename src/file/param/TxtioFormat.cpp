#include "file/param/TxtioFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ORV {
namespace txtio {

const char* const kClassicKeywords[kKeywordCount] = {"S8",  "u8",    "S16", "u16", "S32",    "u32", "u32x",
                                                      "float", "str", "uni", "sub", "subend", "eof", "EOF"};
const char* const kPoolKeywords[kKeywordCount] = {"int8_t", "uint8_t", "int16_t", "uint16_t", "int32_t",
                                                   "uint32_t", "u32x", "float", "str", "uni",
                                                   "sub",      "subend", "eof", "EOF"};
const char* const kPoolReadKeywords[kKeywordCount] = {"s8",  "u8",    "s16", "u16", "s32",    "u32", "u32x",
                                                       "float", "str", "uni", "sub", "subend", "eof", "EOF"};

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsBreak(char c) { return c == '\n' || c == '\r' || static_cast<uint8_t>(c) == 0xFF; }

// Line [s, e) of the text.
struct Cursor {
  const char* p;
  const char* e;
  void SkipBlanks() {
    while (p < e && IsBlank(*p)) ++p;
  }
  // Next token after blanks, into psz (cut to nMax characters); returns its length in the text.
  size_t Token(char* psz, size_t nMax) {
    SkipBlanks();
    const char* s = p;
    while (p < e && !IsBlank(*p)) ++p;
    const size_t n = static_cast<size_t>(p - s);
    const size_t nCopy = n < nMax ? n : nMax;
    std::memcpy(psz, s, nCopy);
    psz[nCopy] = '\0';
    return n;
  }
};

int32_t FindKeyword(const char* const* apTable, const char* psz) {
  for (int32_t i = 0; i < kKeywordCount; ++i) {
    if (std::strcmp(apTable[i], psz) == 0) return i;
  }
  return -1;
}

// End of the line starting at p (first line break or the text's end).
const char* LineEnd(const char* p, const char* pEnd) {
  while (p < pEnd && !IsBreak(*p)) ++p;
  return p;
}

// Position after the line breaks that follow pLineEnd.
uint32_t SkipBreaks(const char* pText, const char* pEnd, const char* pLineEnd) {
  const char* p = pLineEnd;
  while (p < pEnd && (*p == '\n' || *p == '\r')) ++p;
  return static_cast<uint32_t>(p - pText);
}

}  // namespace

int32_t ParseLine(const char* pText, uint32_t uSize, uint32_t& uPos, Dialect dialect, LineValue* pValue,
                  char* pszChildName) {
  if (AtEnd(pText, uSize, uPos)) return kLineEof;
  const bool bPool = dialect == Dialect::kPool;
  const char* const pEnd = pText + uSize;
  const char* const s = pText + uPos;
  const char* const e = LineEnd(s, pEnd);
  uPos = SkipBreaks(pText, pEnd, e);
  if (static_cast<uint32_t>(e - s) > kMaxLineLength) return kLineTooLong;

  Cursor c{s, e};
  c.SkipBlanks();
  if (c.p == e) return kLineNothing;
  if (*c.p == '#' || *c.p == ';') return bPool ? kLineComment : kLineNothing;

  char szKey[kMaxLineLength + 1];
  c.Token(szKey, kMaxLineLength);
  int32_t nKey;
  if (bPool) {
    if (std::strcmp(szKey, "f32") == 0) std::strcpy(szKey, "float");
    nKey = FindKeyword(kPoolKeywords, szKey);
    if (nKey < 0) nKey = FindKeyword(kPoolReadKeywords, szKey);
  } else {
    nKey = FindKeyword(kClassicKeywords, szKey);
  }
  const size_t nNameMax = bPool ? 63 : 127;
  if (nKey == kKeyEof || nKey == kKeyEOFUpper) return kLineEof;
  if (nKey == kKeySubEnd) return kLineSubEnd;
  if (nKey == kKeySub) {
    char szName[kMaxLineLength + 1];
    c.Token(szName, nNameMax);
    if (pszChildName) std::strcpy(pszChildName, szName);
    return kLineSub;
  }

  LineValue v;
  std::memset(&v, 0, sizeof(v));
  v.nType = nKey;
  {
    char szName[kMaxLineLength + 1];
    c.Token(szName, nNameMax);
    std::strcpy(v.szName, szName);
  }
  c.SkipBlanks();
  if (c.p == e || *c.p != ':') return kLineNothing;
  ++c.p;
  c.SkipBlanks();

  char szTok[kMaxLineLength + 1];
  const char* pLast = e;  // end of the line the value ends on
  if ((nKey == kTypeStr && c.p < e && *c.p == '"') || nKey == kTypeUni) {
    const char* q = c.p;
    if (nKey == kTypeUni) {
      while (q < e && *q != '"') ++q;
      if (q == e) return kLineNothing;
    }
    // The text runs to the next double quote, over line breaks if need be.
    const char* t = q + 1;
    const char* z = t;
    while (z < pEnd && *z != '"' && static_cast<uint8_t>(*z) != 0xFF) ++z;
    if (z >= pEnd || *z != '"') return kLineNothing;
    const size_t n = static_cast<size_t>(z - t);
    if (nKey == kTypeStr) {
      const size_t nKeep = n < kMaxStrBytes ? n : kMaxStrBytes;
      std::memcpy(v.abValue, t, nKeep);
      v.abValue[nKeep] = 0;
      v.uTextBytes = static_cast<uint32_t>(nKeep);
      v.bHasText = true;
    } else {
      size_t nUnits = n / 2;
      if (nUnits > kMaxUniUnits) nUnits = kMaxUniUnits;
      std::memcpy(v.abValue, t, nUnits * 2);
      v.abValue[nUnits * 2] = 0;
      v.abValue[nUnits * 2 + 1] = 0;
      v.uTextBytes = static_cast<uint32_t>(nUnits * 2);
    }
    if (z >= e) {
      pLast = LineEnd(z, pEnd);
      uPos = SkipBreaks(pText, pEnd, pLast);
    }
    Cursor d{z + 1, pLast};
    const size_t nLen = d.Token(szTok, kMaxLineLength);
    if (nLen == 0) {
      if (bPool) return kLineNothing;
      v.nLength = 0;
    } else {
      if (d.p < pLast) return kLineNothing;  // a blank follows the length
      const int32_t nDecl = ParseS32(szTok);
      v.nLength = nDecl < 0 ? 0 : nDecl;
    }
  } else {
    const size_t nMax = nKey == kTypeStr ? (bPool ? kMaxStrBytes : 127) : kMaxLineLength;
    const size_t nLen = c.Token(szTok, nMax);
    if (nLen == 0 || c.p < e) return kLineNothing;  // empty value, or a blank after it
    int32_t n32 = 0;
    uint32_t u32 = 0;
    switch (nKey) {
      case kTypeS8: n32 = static_cast<int8_t>(ParseS32(szTok)); break;
      case kTypeU8: n32 = static_cast<uint8_t>(ParseS32(szTok)); break;
      case kTypeS16: n32 = static_cast<int16_t>(ParseS32(szTok)); break;
      case kTypeU16: n32 = static_cast<uint16_t>(ParseS32(szTok)); break;
      case kTypeS32: n32 = ParseS32(szTok); break;
      case kTypeU32: u32 = ParseU32(szTok, kTypeU32); std::memcpy(&n32, &u32, 4); break;
      case kTypeU32x: u32 = ParseU32(szTok, kTypeU32x); std::memcpy(&n32, &u32, 4); break;
      case kTypeFloat: {
        const float f = ParseFloat(szTok);
        std::memcpy(&n32, &f, 4);
        break;
      }
      case kTypeStr: {
        const size_t nKeep = std::strlen(szTok);
        std::memcpy(v.abValue, szTok, nKeep + 1);
        v.uTextBytes = static_cast<uint32_t>(nKeep);
        v.bHasText = true;
        break;
      }
      default: break;  // unknown keyword: an entry without a type
    }
    if (nKey != kTypeStr) std::memcpy(v.abValue, &n32, 4);
  }
  if (pValue) *pValue = v;
  return kLineEntry;
}

int32_t ParseS32(const char* psz) {
  const char* p = psz;
  bool bNeg = false;
  if (*p == '+' || *p == '-') bNeg = *p++ == '-';
  uint64_t u = 0;
  while (*p >= '0' && *p <= '9') {
    u = u * 10 + static_cast<uint64_t>(*p++ - '0');
    if (u > 0x80000000ull) u = 0x80000000ull;  // saturate like the C library's conversion
  }
  if (bNeg) return u >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(u);
  return u > 0x7FFFFFFFull ? INT32_MAX : static_cast<int32_t>(u);
}

uint32_t ParseU32(const char* psz, int32_t nKind) {
  if (nKind == kTypeU32) {
    const char* p = psz;
    bool bNeg = false;
    if (*p == '+' || *p == '-') bNeg = *p++ == '-';
    uint64_t u = 0;
    while (*p >= '0' && *p <= '9') {
      u = u * 10 + static_cast<uint64_t>(*p++ - '0');
      if (u > 0xFFFFFFFFull) u = 0xFFFFFFFFull;
    }
    const uint32_t r = static_cast<uint32_t>(u);
    return bNeg ? 0u - r : r;
  }
  if (nKind == kTypeU32x) {
    // Eight characters; a shorter token counts as padded at its end with zero digits.
    uint32_t r = 0;
    bool bEnded = false;
    for (int i = 0; i < 8; ++i) {
      const char ch = bEnded ? '\0' : psz[i];
      if (ch == '\0') bEnded = true;
      uint32_t d = 0;
      if (ch >= '0' && ch <= '9') d = static_cast<uint32_t>(ch - '0');
      else if (ch >= 'a' && ch <= 'f') d = static_cast<uint32_t>(ch - 'a' + 10);
      r = (r << 4) | d;
    }
    return r;
  }
  return 0;
}

float ParseFloat(const char* psz) { return std::strtof(psz, nullptr); }

bool FormatU32(char* psz, size_t nSize, uint32_t u, int32_t nKind) {
  if (nKind == kTypeU32) {
    char tmp[11];
    int n = 0;
    do {
      tmp[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (static_cast<size_t>(n) + 1 > nSize) return false;
    for (int i = 0; i < n; ++i) psz[i] = tmp[n - 1 - i];
    psz[n] = '\0';
    return true;
  }
  if (nKind == kTypeU32x) {
    if (nSize < 9) return false;
    std::snprintf(psz, nSize, "%08x", u);
    return true;
  }
  return false;
}

uint32_t PackedAlignment(int32_t nType) {
  switch (nType) {
    case kTypeS16: case kTypeU16: return 2;
    case kTypeS32: case kTypeU32: case kTypeU32x: case kTypeFloat: return 4;
    default: return 1;
  }
}

uint32_t PackedScalarSize(int32_t nType) {
  switch (nType) {
    case kTypeS8: case kTypeU8: return 1;
    case kTypeS16: case kTypeU16: return 2;
    case kTypeS32: case kTypeU32: case kTypeU32x: case kTypeFloat: return 4;
    default: return 0;
  }
}

void Sink::Put(const void* p, uint64_t n) {
  if (pBuf) {
    if (bOverflow || nPos + n > nCapacity) {
      bOverflow = true;
      return;
    }
    std::memcpy(pBuf + nPos, p, n);
  }
  nPos += n;
}

void Sink::Zeros(uint64_t n) {
  if (pBuf) {
    if (bOverflow || nPos + n > nCapacity) {
      bOverflow = true;
      return;
    }
    std::memset(pBuf + nPos, 0, n);
  }
  nPos += n;
}

void Sink::Text(const char* psz) { Put(psz, std::strlen(psz)); }

void Sink::Format(const char* pszFormat, ...) {
  char line[1024];
  va_list ap;
  va_start(ap, pszFormat);
  const int n = std::vsnprintf(line, sizeof(line), pszFormat, ap);
  va_end(ap);
  if (n < 0) {
    bFailed = true;
    return;
  }
  Put(line, static_cast<uint64_t>(n) < sizeof(line) ? static_cast<uint64_t>(n) : sizeof(line) - 1);
}

void Sink::Value(const void* p, uint32_t nBytes) {
  uint8_t b[4];
  std::memcpy(b, p, nBytes);
  if (bBigEndian) {
    for (uint32_t i = 0; i < nBytes / 2; ++i) {
      const uint8_t t = b[i];
      b[i] = b[nBytes - 1 - i];
      b[nBytes - 1 - i] = t;
    }
  }
  Put(b, nBytes);
}

void Sink::PatchWord(uint64_t nAt, uint32_t u) {
  if (!pBuf || bOverflow || nAt + 4 > nCapacity) return;
  uint8_t b[4];
  std::memcpy(b, &u, 4);
  if (bBigEndian) {
    uint8_t t = b[0]; b[0] = b[3]; b[3] = t;
    t = b[1]; b[1] = b[2]; b[2] = t;
  }
  std::memcpy(pBuf + nAt, b, 4);
}

bool WalkPath::Push(const void* p) {
  if (nDepth > kMaxDepth) return false;
  for (int32_t i = 0; i < nDepth; ++i) {
    if (apBlock[i] == p) return false;
  }
  apBlock[nDepth++] = p;
  return true;
}

}  // namespace txtio
}  // namespace ORV
