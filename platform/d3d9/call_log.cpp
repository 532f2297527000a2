/*
 * Stores calls as a format pointer plus a packed run of argument bytes, and turns them into text
 * on demand. Add takes the argument kinds from LayoutOf, which parses a format once and caches the
 * result, and appends the values to m_bytes; Line walks the same format again and reads them back
 * in the same order. Both sides must therefore agree on the bytes each conversion occupies. A
 * format with a conversion that cannot be kept is written out at once and stored as text. There is
 * no locking here, so callers must serialise access.
 */
#include "d3d9/call_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace d3d9sim_detail {
namespace {

constexpr size_t kLineBytes = 512;  // the line buffer the log has always written into

enum class Length : uint8_t { kNone, kHh, kH, kL, kLl, kZ, kJ, kT };

// One conversion of a format: where it ends (past its letter), its letter and length.
struct Spec {
  const char* pEnd = nullptr;
  char chConv = 0;
  Length eLength = Length::kNone;
};

// Parses the conversion after a '%'; false for what the log does not keep as arguments
// ('*' widths, long doubles, wide texts, %n).
bool ParseSpec(const char* p, Spec* pSpec) {
  while (*p && std::strchr("-+ #0'", *p)) ++p;
  while (*p >= '0' && *p <= '9') ++p;
  // A '*' would consume an extra int argument, for which the layout has no code.
  if (*p == '*') return false;
  if (*p == '.') {
    ++p;
    if (*p == '*') return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  Length e = Length::kNone;
  // The two-letter forms are tested before the one-letter ones; otherwise the second h or l would
  // be taken for the conversion letter.
  if (p[0] == 'h' && p[1] == 'h') e = Length::kHh, p += 2;
  else if (p[0] == 'h') e = Length::kH, ++p;
  else if (p[0] == 'l' && p[1] == 'l') e = Length::kLl, p += 2;
  else if (p[0] == 'l') e = Length::kL, ++p;
  else if (p[0] == 'z') e = Length::kZ, ++p;
  else if (p[0] == 'j') e = Length::kJ, ++p;
  else if (p[0] == 't') e = Length::kT, ++p;
  const char c = *p;
  // strchr also finds the terminating zero, so the end of the format has to be ruled out first.
  if (c == 0 || !std::strchr("diouxXcspeEfFgGaA%", c)) return false;
  if ((c == 's' || c == 'c') && e != Length::kNone) return false;
  pSpec->pEnd = p + 1;
  pSpec->chConv = c;
  pSpec->eLength = e;
  return true;
}

// %c counts as signed because a char reaches a variadic call promoted to int.
bool Signed(char c) { return c == 'd' || c == 'i' || c == 'c'; }
bool Floating(char c) { return std::strchr("eEfFgGaA", c) != nullptr; }

// Values are packed without alignment, so Put and Get move them with memcpy instead of casting the
// pointer.
void Put(std::vector<unsigned char>& bytes, const void* p, size_t n) {
  const size_t nAt = bytes.size();
  bytes.resize(nAt + n);
  std::memcpy(bytes.data() + nAt, p, n);
}

template <class T>
T Get(const unsigned char*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

}  // namespace

// How Add reads a format's arguments, worked out once per format.
enum class Arg : uint8_t { kText, kPointer, kDouble, kInt, kLong, kLongLong, kSsize, kIntmax, kPtrdiff,
                           // The unsigned kinds must stay last, from kUnsigned on: Add compares
                           // the code with kUnsigned to decide whether it stores u or v.
                           kUnsigned, kULong, kULongLong, kSize, kUIntmax, kUPtrdiff };

// The cache key is the address of the format, not its text, so the contents at that address must
// not change. Equal literals at two addresses simply get a layout each.
const CallLog::Layout& CallLog::LayoutOf(const char* pszFormat) {
  auto it = m_layouts.find(pszFormat);
  if (it != m_layouts.end()) return it->second;
  Layout layout;
  for (const char* p = pszFormat; (p = std::strchr(p, '%')) != nullptr;) {
    Spec s;
    if (!ParseSpec(p + 1, &s)) {
      // One unsupported conversion sends the whole line to text, so the kinds gathered so far are
      // dropped.
      layout.bKeptAsText = true;
      layout.args.clear();
      break;
    }
    p = s.pEnd;
    const char c = s.chConv;
    Arg a;
    if (c == '%') continue;
    if (c == 's') a = Arg::kText;
    else if (c == 'p') a = Arg::kPointer;
    else if (Floating(c)) a = Arg::kDouble;
    else if (Signed(c)) {
      switch (s.eLength) {
        case Length::kL: a = Arg::kLong; break;
        case Length::kLl: a = Arg::kLongLong; break;
        case Length::kZ: a = Arg::kSsize; break;
        case Length::kJ: a = Arg::kIntmax; break;
        case Length::kT: a = Arg::kPtrdiff; break;
        // h and hh land here because such arguments arrive promoted to int; Line prints them with
        // the original spec, which shortens them again.
        default: a = Arg::kInt; break;
      }
    } else {
      switch (s.eLength) {
        case Length::kL: a = Arg::kULong; break;
        case Length::kLl: a = Arg::kULongLong; break;
        case Length::kZ: a = Arg::kSize; break;
        case Length::kJ: a = Arg::kUIntmax; break;
        case Length::kT: a = Arg::kUPtrdiff; break;
        default: a = Arg::kUnsigned; break;
      }
    }
    layout.args.push_back(static_cast<uint8_t>(a));
  }
  return m_layouts.emplace(pszFormat, std::move(layout)).first->second;
}

void CallLog::Add(const char* pszFormat, va_list ap) {
  // At the limit the older half goes in one step, so the cost of moving the rest is spread over
  // many calls. With a limit of 200000, the next line first removes 100000 entries and the bytes
  // before entry 100000; the surviving offsets are lowered by the same amount.
  if (m_entries.size() >= m_nMost) {
    const size_t nDrop = std::min(m_nMost / 2, m_entries.size());
    const uint32_t nCut = nDrop < m_entries.size() ? m_entries[nDrop].nBegin : static_cast<uint32_t>(m_bytes.size());
    m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<ptrdiff_t>(nDrop));
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + nCut);
    for (Entry& e : m_entries) e.nBegin -= nCut;
  }
  const uint32_t nBegin = static_cast<uint32_t>(m_bytes.size());
  const Layout& layout = LayoutOf(pszFormat);
  if (layout.bKeptAsText) {
    char buf[kLineBytes];
    std::vsnprintf(buf, sizeof buf, pszFormat, ap);
    Put(m_bytes, buf, std::strlen(buf) + 1);
    m_entries.push_back({nullptr, nBegin});
    return;
  }
  for (const uint8_t code : layout.args) {
    long long v = 0;
    unsigned long long u = 0;
    switch (static_cast<Arg>(code)) {
      case Arg::kText: {
        // The characters are copied now because the caller's string may be gone when the line is
        // read. The leading byte is 1 for a null pointer, and then no characters follow.
        const char* psz = va_arg(ap, const char*);
        const unsigned char bNull = psz == nullptr;
        Put(m_bytes, &bNull, 1);
        if (psz) Put(m_bytes, psz, std::strlen(psz) + 1);
        continue;
      }
      case Arg::kPointer: {
        const void* pv = va_arg(ap, void*);
        Put(m_bytes, &pv, sizeof pv);
        continue;
      }
      case Arg::kDouble: {
        const double d = va_arg(ap, double);
        Put(m_bytes, &d, sizeof d);
        continue;
      }
      case Arg::kInt: v = va_arg(ap, int); break;
      case Arg::kLong: v = va_arg(ap, long); break;
      case Arg::kLongLong: v = va_arg(ap, long long); break;
      case Arg::kSsize: v = va_arg(ap, ssize_t); break;
      case Arg::kIntmax: v = va_arg(ap, intmax_t); break;
      case Arg::kPtrdiff: v = va_arg(ap, ptrdiff_t); break;
      case Arg::kUnsigned: u = va_arg(ap, unsigned); break;
      case Arg::kULong: u = va_arg(ap, unsigned long); break;
      case Arg::kULongLong: u = va_arg(ap, unsigned long long); break;
      case Arg::kSize: u = va_arg(ap, size_t); break;
      case Arg::kUIntmax: u = va_arg(ap, uintmax_t); break;
      case Arg::kUPtrdiff: u = static_cast<unsigned long long>(va_arg(ap, ptrdiff_t)); break;
    }
    // Integers are stored widened to long long size, so Line needs just two integer readers
    // whatever the length was.
    if (code >= static_cast<uint8_t>(Arg::kUnsigned)) Put(m_bytes, &u, sizeof u);
    else Put(m_bytes, &v, sizeof v);
  }
  m_entries.push_back({pszFormat, nBegin});
}

void CallLog::clear() {
  // The layouts stay, since they depend on the formats and not on the entries.
  m_entries.clear();
  m_bytes.clear();
}

std::string CallLog::Line(size_t i) const {
  const Entry& e = m_entries[i];
  const unsigned char* p = m_bytes.data() + e.nBegin;
  if (!e.pszFormat) return std::string(reinterpret_cast<const char*>(p));
  std::string line;
  char one[kLineBytes];
  char spec[32];
  const char* pText = e.pszFormat;
  for (const char* q; (q = std::strchr(pText, '%')) != nullptr;) {
    line.append(pText, q);
    Spec s;
    // The result needs no check: an entry with a format pointer comes from a format that LayoutOf
    // has parsed to its end.
    ParseSpec(q + 1, &s);
    pText = s.pEnd;
    const size_t nSpec = static_cast<size_t>(s.pEnd - q);
    if (nSpec >= sizeof spec) return line;  // not a format the stand-in writes
    // The spec is copied with its flags, width and precision, so snprintf formats the value as the
    // whole format would have.
    std::memcpy(spec, q, nSpec);
    spec[nSpec] = 0;
    const char c = s.chConv;
    one[0] = 0;
    if (c == '%') {
      std::snprintf(one, sizeof one, "%%");
    } else if (c == 's') {
      const bool bNull = *p++ != 0;
      const char* psz = bNull ? nullptr : reinterpret_cast<const char*>(p);
      if (psz) p += std::strlen(psz) + 1;
      std::snprintf(one, sizeof one, spec, psz);
    } else if (c == 'p') {
      std::snprintf(one, sizeof one, spec, Get<const void*>(p));
    } else if (Floating(c)) {
      std::snprintf(one, sizeof one, spec, Get<double>(p));
    } else if (Signed(c)) {
      const long long v = Get<long long>(p);
      // The widened value is cast back to the type the length names, since snprintf reads its
      // argument by that type.
      switch (s.eLength) {
        case Length::kL: std::snprintf(one, sizeof one, spec, static_cast<long>(v)); break;
        case Length::kLl: std::snprintf(one, sizeof one, spec, v); break;
        case Length::kZ: std::snprintf(one, sizeof one, spec, static_cast<ssize_t>(v)); break;
        case Length::kJ: std::snprintf(one, sizeof one, spec, static_cast<intmax_t>(v)); break;
        case Length::kT: std::snprintf(one, sizeof one, spec, static_cast<ptrdiff_t>(v)); break;
        default: std::snprintf(one, sizeof one, spec, static_cast<int>(v)); break;
      }
    } else {
      const unsigned long long v = Get<unsigned long long>(p);
      switch (s.eLength) {
        case Length::kL: std::snprintf(one, sizeof one, spec, static_cast<unsigned long>(v)); break;
        case Length::kLl: std::snprintf(one, sizeof one, spec, v); break;
        case Length::kZ: std::snprintf(one, sizeof one, spec, static_cast<size_t>(v)); break;
        case Length::kJ: std::snprintf(one, sizeof one, spec, static_cast<uintmax_t>(v)); break;
        case Length::kT: std::snprintf(one, sizeof one, spec, static_cast<ptrdiff_t>(v)); break;
        default: std::snprintf(one, sizeof one, spec, static_cast<unsigned>(v)); break;
      }
    }
    line += one;
    // A 512-byte buffer holds 511 characters and a terminator, so formatting can stop once the
    // line has that length.
    if (line.size() >= kLineBytes - 1) break;
  }
  if (line.size() < kLineBytes - 1) line += pText;
  if (line.size() > kLineBytes - 1) line.resize(kLineBytes - 1);
  return line;
}

std::vector<std::string> CallLog::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i) lines.push_back(Line(i));
  return lines;
}

size_t CallLog::CountPrefix(const std::string& prefix) const {
  size_t n = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    // The text before a format's first conversion decides most prefixes without writing the line.
    if (const char* f = m_entries[i].pszFormat) {
      // If the fixed text and the prefix differ in their common part, the line cannot match; if
      // the fixed text covers the whole prefix, it does. For "Clear flags=%u" the fixed text has
      // 12 characters, so "Clear" is decided here, while "Clear flags=1" needs the written line.
      const char* pConv = std::strchr(f, '%');
      const size_t nFixed = pConv ? static_cast<size_t>(pConv - f) : std::strlen(f);
      const size_t nCmp = std::min(nFixed, prefix.size());
      if (std::strncmp(f, prefix.c_str(), nCmp) != 0) continue;
      if (nFixed >= prefix.size()) {
        ++n;
        continue;
      }
    }
    if (Line(i).compare(0, prefix.size(), prefix) == 0) ++n;
  }
  return n;
}

}  // namespace d3d9sim_detail
