// The members of the String class on its three text forms: the String object (its prototype
// is the class's), the atom and the string. The natives differ only in how they read the text
// of "this"; positions and lengths count characters except where a member says bytes.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <iterator>
#include <utility>
#include <vector>

#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/CharacterSteps.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {
namespace {

using A = const Value*;

const Value& Arg(A a, int n, int i) { return (a && i >= 0 && i < n) ? a[i] : UndefinedValue(); }

// The text of "this" for the prototype of the type code (17 String object, 6 atom, 8 string),
// to its end (the first zero byte or its length); false when "this" is not of that kind.
// Every member scans the text at least once (its end, its characters): the bytes are charged
// to the run's step budget, and a spent budget answers false too.
template <int kKind>
bool ThisText(InterpreterContext* c, const Value& self, const char** pp, size_t* pn) {
  const String* s = nullptr;
  if (kKind == kTypeName) {
    if (self.Code() != kTypeName || !self.u.pName) return false;
    *pp = self.u.pName->Text();
    *pn = TextEnd(*pp, self.u.pName->Length());
    return c->ChargeBytes(*pn);
  }
  if (kKind == kTypeString) {
    if (IsOfType(self, TypeTable(kTypeString))) s = static_cast<const String*>(self.u.pObject);
  } else if (IsOfType(self, TypeTable(kTypeStringObject)) && self.u.pObject) {
    s = static_cast<const StringObject*>(self.u.pObject)->GetString();
  }
  if (!s) return false;
  *pp = s->Text();
  *pn = TextEnd(*pp, s->Length());
  return c->ChargeBytes(*pn);
}

// An argument's atom text, to its end; false when it could not be made.
bool AtomText(InterpreterContext* c, const Value& v, const char** pp, size_t* pn) {
  const InternedName* p = ToAtom(c, v);
  if (!p) return false;
  *pp = p->Text();
  *pn = TextEnd(p->Text(), p->Length());
  return c->ChargeBytes(*pn);
}

void GiveText(InterpreterContext* c, Value& r, const char* p, size_t n) {
  r.SetUndefined();
  String* s = NewString(c, p, n);
  if (!s) return;
  r = ValueFromObject(s);
  Release(s);
}

// The characters from a up to b (character indices, a <= b) as a new string.
void GiveCharacters(InterpreterContext* c, Value& r, const char* p, size_t n, int64_t a, int64_t b) {
  const size_t x = AdvanceCharacters(p, n, uint32_t(a));
  const size_t y = AdvanceCharacters(p, n, uint32_t(b));
  GiveText(c, r, p + x, y > x ? y - x : 0);
}

// The first offset where the needle begins in the bytes, or npos: in time linear in both lengths
// (a needle of many near matches never costs their product).
size_t SearchBytes(const char* p, size_t n, const char* q, size_t m) {
  if (m == 0) return 0;
  if (m > n) return std::string::npos;
  if (m == 1) {
    const void* f = std::memchr(p, q[0], n);
    return f ? size_t(static_cast<const char*>(f) - p) : std::string::npos;
  }
  // (AddressSanitizer's memmem checks the whole haystack on each call: a split into many pieces
  // would cost their product there, so its builds take the portable search.)
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  const void* f = memmem(p, n, q, m);  // two-way search
  return f ? size_t(static_cast<const char*>(f) - p) : std::string::npos;
#else
  // Knuth-Morris-Pratt.
  std::vector<size_t> fail(m + 1, 0);
  for (size_t i = 1, k = 0; i < m; ++i) {
    while (k && q[i] != q[k]) k = fail[k];
    if (q[i] == q[k]) ++k;
    fail[i + 1] = k;
  }
  for (size_t i = 0, k = 0; i < n; ++i) {
    while (k && p[i] != q[k]) k = fail[k];
    if (p[i] == q[k] && ++k == m) return i + 1 - m;
  }
  return std::string::npos;
#endif
}

// The first byte offset at or after nFrom where the needle begins, or npos. The bytes searched
// are charged to the run's budget (a spent budget answers npos).
size_t FindBytes(InterpreterContext* c, const char* p, size_t n, size_t nFrom, const char* q, size_t m) {
  if (nFrom > n) return std::string::npos;
  const size_t nAt = SearchBytes(p + nFrom, n - nFrom, q, m);
  // A search steps over its bytes several times in the worst case (a needle of near matches):
  // four times a plain scan's charge.
  const size_t nScanned = (nAt == std::string::npos ? n - nFrom : nAt + m) + m;
  if (!c->ChargeBytes(4 * uint64_t(nScanned))) return std::string::npos;
  return nAt == std::string::npos ? nAt : nFrom + nAt;
}

#define ORV_STRING(name) \
  template <int kKind>   \
  void name(InterpreterContext* c, const Value& self, A a, int n, Value& r)

ORV_STRING(GetLength) {
  (void)c; (void)a; (void)n;
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes)) return r.SetUndefined();
  r.SetInteger(int32_t(CountCharacters(p, nBytes)));
}
// The class prototype's setter: a plain member on the object itself hides the accessor.
void SetLength(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  if (!IsOfType(self, TypeTable(kTypeStringObject)) || !self.u.pObject) return;
  const Value v = Arg(a, n, 0);
  SetPlainMember(static_cast<Object*>(self.u.pObject), c->Names().Intern("length", 6), v);
  r = v;
}
ORV_STRING(CharAt) {
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes)) return r.SetUndefined();
  int32_t i = 0;
  if (!ValueToIndex(Arg(a, n, 0), &i) || i < 0 || uint32_t(i) >= CountCharacters(p, nBytes))
    return GiveText(c, r, "", 0);
  GiveCharacters(c, r, p, nBytes, i, int64_t(i) + 1);
}
ORV_STRING(CharCodeAt) {
  (void)c;
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes)) return r.SetUndefined();
  int32_t i = 0;
  if (!ValueToIndex(Arg(a, n, 0), &i) || i < 0 || uint32_t(i) >= CountCharacters(p, nBytes))
    return r.SetNumber(std::numeric_limits<float>::quiet_NaN());
  r.SetNumber(float(CodePointAt(uint32_t(i), p, nBytes)));
}
ORV_STRING(Concat) {
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes)) return r.SetUndefined();
  String* s = NewString(c, p, nBytes);
  if (!s) return r.SetUndefined();
  Value out = ValueFromObject(s);
  Release(s);
  for (int i = 0; i < n; ++i) {
    const char* q;
    size_t m;
    // Past the text cap the rest is dropped.
    if (!AtomText(c, a[i], &q, &m) || !c->ChargeBytes(m) || !s->Append(q, m)) break;
  }
  r = out;
}
ORV_STRING(IndexOf) {
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes)) return r.SetUndefined();
  const char* q;
  size_t m;
  if (!AtomText(c, Arg(a, n, 0), &q, &m)) return r.SetInteger(-1);
  int32_t nStart = n >= 2 ? ToInteger(a[1]) : 0;
  if (nStart < 0) nStart = 0;
  const uint32_t nChars = CountCharacters(p, nBytes);
  if (nChars == 0 || uint32_t(nStart) >= nChars) return r.SetInteger(-1);
  const size_t nAt = FindBytes(c, p, nBytes, AdvanceCharacters(p, nBytes, uint32_t(nStart)), q, m);
  r.SetInteger(nAt == std::string::npos ? -1 : int32_t(CountCharacters(p, nAt)));
}
ORV_STRING(LastIndexOf) {
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes)) return r.SetUndefined();
  const char* q;
  size_t m;
  if (!AtomText(c, Arg(a, n, 0), &q, &m)) return r.SetInteger(-1);
  size_t nLast = nBytes;  // the last byte where a match may begin
  if (n >= 2) {
    const int32_t nStart = ToInteger(a[1]);
    if (nStart < 0) return r.SetInteger(-1);
    if (uint32_t(nStart) < nBytes) nLast = uint32_t(nStart);
  }
  if (m > nBytes) return r.SetInteger(-1);
  if (nLast > nBytes - m) nLast = nBytes - m;
  if (m == 0) return r.SetInteger(int32_t(nLast));
  // The last match is the first one of the reversed needle in the reversed text, found in
  // linear time; the copies and the search are charged to the run's budget.
  const size_t nSpan = nLast + m;
  if (!c->ChargeBytes(6 * uint64_t(nSpan) + 2 * m)) return r.SetInteger(-1);
  const std::string text(std::make_reverse_iterator(p + nSpan), std::make_reverse_iterator(p));
  const std::string needle(std::make_reverse_iterator(q + m), std::make_reverse_iterator(q));
  const size_t nAt = SearchBytes(text.data(), text.size(), needle.data(), m);
  r.SetInteger(nAt == std::string::npos ? -1 : int32_t(nSpan - nAt - m));
}
ORV_STRING(Slice) {
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes)) return r.SetUndefined();
  const int64_t nChars = CountCharacters(p, nBytes);
  int64_t nStart = ToInteger(Arg(a, n, 0));
  if (nStart < 0) nStart += nChars;
  if (nStart >= nChars) return GiveText(c, r, "", 0);
  if (nStart < 0) nStart = 0;
  int64_t nEnd = nChars;
  if (n >= 2) {
    int64_t e = ToInteger(a[1]);
    if (e < 0) e += nChars;
    if (e < nChars) nEnd = e;
  }
  if (nEnd < nStart) return GiveText(c, r, "", 0);
  GiveCharacters(c, r, p, nBytes, nStart, nEnd);
}
ORV_STRING(Substr) {
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes) || n == 0) return r.SetUndefined();
  const int64_t nChars = CountCharacters(p, nBytes);
  int64_t s = ToInteger(a[0]);
  if (s < 0) s += nChars;
  if (s < 0) s = 0;
  if (s >= nChars) return GiveText(c, r, "", 0);
  if (n < 2) return GiveCharacters(c, r, p, nBytes, s, nChars);
  int64_t e = s + int64_t(ToInteger(a[1]));
  if (e < 0) e += nChars;
  if (e <= s) return GiveText(c, r, "", 0);
  GiveCharacters(c, r, p, nBytes, s, e < nChars ? e : nChars);
}
ORV_STRING(Substring) {
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes) || n == 0) return r.SetUndefined();
  const int64_t nChars = CountCharacters(p, nBytes);
  int64_t x = ToInteger(a[0]);
  int64_t y = n >= 2 ? int64_t(ToInteger(a[1])) : nChars;
  if (y < x) std::swap(x, y);
  const int64_t nStart = x > 0 ? x : 0;
  if (nStart >= nChars) return GiveText(c, r, "", 0);
  int64_t nEnd = y > 0 ? y : 0;
  if (nEnd > nChars) nEnd = nChars;
  GiveCharacters(c, r, p, nBytes, nStart, nEnd > nStart ? nEnd : nStart);
}
ORV_STRING(Split) {
  r.SetUndefined();
  const char* p;
  size_t nBytes;
  if (!ThisText<kKind>(c, self, &p, &nBytes)) return;
  const char* d;
  size_t m;
  if (!AtomText(c, Arg(a, n, 0), &d, &m)) return;
  size_t nMax = nBytes;
  if (n >= 2) {
    const int32_t k = ToInteger(a[1]);
    nMax = k <= 0 ? 0 : (uint32_t(k) < nBytes ? uint32_t(k) : nBytes);
  }
  Array* pOut = NewArray(c);
  if (!pOut) return;
  Value out = ValueFromObject(pOut);
  Release(pOut);
  // Each piece is a new string and element: four steps of the run's budget.
  auto emit = [&](const char* x, size_t k) {
    if (!c->ChargeSteps(4)) return false;
    String* s = NewString(c, x, k);
    if (!s) return false;
    Value v = ValueFromObject(s);
    Release(s);
    return ArraySetElement(pOut, int32_t(pOut->Length()), v);
  };
  if (m == 0) {
    for (size_t i = 0; i < nMax; ++i)
      if (!emit(p + i, 1)) break;
  } else if (nMax > 0) {
    for (size_t at = 0;;) {
      const size_t nFound = FindBytes(c, p, nBytes, at, d, m);
      if (c->m_bAbort) break;
      if (nFound == std::string::npos) {
        emit(p + at, nBytes - at);
        break;
      }
      if (!emit(p + at, nFound - at) || pOut->Length() >= nMax) break;
      at = nFound + m;
    }
  }
  r = out;
}
template <int kKind, bool kUpper>
void ChangeCase(InterpreterContext* c, const Value& self, A, int, Value& r) {
  const char* p;
  size_t nBytes;
  // Besides the scan of "this": the copy, its change and the new string's copy.
  if (!ThisText<kKind>(c, self, &p, &nBytes) || !c->ChargeBytes(2 * uint64_t(nBytes))) return r.SetUndefined();
  std::string t(p, nBytes);
  for (char& ch : t) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (kUpper ? (u >= 'a' && u <= 'z') : (u >= 'A' && u <= 'Z')) ch = char(kUpper ? u - 32 : u + 32);
  }
  GiveText(c, r, t.data(), t.size());
}
// The String object's text as a string; the primitive forms answer "this" as it is.
template <int kKind>
void ToText(InterpreterContext* c, const Value& self, A, int, Value& r) {
  (void)c;
  if (kKind != kTypeStringObject) {
    r = self;
    return;
  }
  r.SetUndefined();
  if (!IsOfType(self, TypeTable(kTypeStringObject)) || !self.u.pObject) return;
  if (String* s = static_cast<const StringObject*>(self.u.pObject)->GetString()) r = ValueFromObject(s);
}

template <int kKind>
void Install(InterpreterContext* c, Object* p) {
  const NativeMember kMembers[] = {
      {"length", FrameNative<GetLength<kKind>>, kKind == kTypeStringObject ? FrameNative<SetLength> : nullptr,
       nullptr},
      {"charAt", nullptr, nullptr, FrameNative<CharAt<kKind>>},
      {"charCodeAt", nullptr, nullptr, FrameNative<CharCodeAt<kKind>>},
      {"concat", nullptr, nullptr, FrameNative<Concat<kKind>>},
      {"indexOf", nullptr, nullptr, FrameNative<IndexOf<kKind>>},
      {"lastIndexOf", nullptr, nullptr, FrameNative<LastIndexOf<kKind>>},
      {"slice", nullptr, nullptr, FrameNative<Slice<kKind>>},
      {"split", nullptr, nullptr, FrameNative<Split<kKind>>},
      {"substr", nullptr, nullptr, FrameNative<Substr<kKind>>},
      {"substring", nullptr, nullptr, FrameNative<Substring<kKind>>},
      {"toLowerCase", nullptr, nullptr, FrameNative<ChangeCase<kKind, false>>},
      {"toUpperCase", nullptr, nullptr, FrameNative<ChangeCase<kKind, true>>},
      {"toString", nullptr, nullptr, FrameNative<ToText<kKind>>},
      {"valueOf", nullptr, nullptr, FrameNative<ToText<kKind>>},
  };
  InstallMembers(c, p, kMembers, sizeof kMembers / sizeof kMembers[0]);
}

// Each code as UTF-8: up to 127 one byte, up to 2047 two, else three from its low 16 bits.
void FromCharCode(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r.SetUndefined();
  std::string t;
  for (int i = 0; i < n && t.size() + 3 <= String::kMaxLength; ++i) {
    const uint32_t k = uint32_t(ToInteger(a[i]));
    if (k <= 0x7F) {
      t += char(k);
    } else if (k <= 0x7FF) {
      t += char(0xC0 | (k >> 6));
      t += char(0x80 | (k & 0x3F));
    } else {
      const uint32_t w = k & 0xFFFF;
      t += char(0xE0 | (w >> 12));
      t += char(0x80 | ((w >> 6) & 0x3F));
      t += char(0x80 | (w & 0x3F));
    }
  }
  if (const InternedName* p = c->Names().Intern(t.data(), t.size())) r.SetName(p);
}

}  // namespace

void RegisterStringObjectMembers(InterpreterContext* c, Object* p) { Install<kTypeStringObject>(c, p); }
void RegisterAtomMembers(InterpreterContext* c, Object* p) { Install<kTypeName>(c, p); }
void RegisterStringMembers(InterpreterContext* c, Object* p) { Install<kTypeString>(c, p); }
void RegisterStringClassMembers(InterpreterContext*, Object* p) { InstallMethod(p, "fromCharCode", FrameNative<FromCharCode>); }

}  // namespace vexil
