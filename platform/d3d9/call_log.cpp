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
  if (*p == '*') return false;
  if (*p == '.') {
    ++p;
    if (*p == '*') return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  Length e = Length::kNone;
  if (p[0] == 'h' && p[1] == 'h') e = Length::kHh, p += 2;
  else if (p[0] == 'h') e = Length::kH, ++p;
  else if (p[0] == 'l' && p[1] == 'l') e = Length::kLl, p += 2;
  else if (p[0] == 'l') e = Length::kL, ++p;
  else if (p[0] == 'z') e = Length::kZ, ++p;
  else if (p[0] == 'j') e = Length::kJ, ++p;
  else if (p[0] == 't') e = Length::kT, ++p;
  const char c = *p;
  if (c == 0 || !std::strchr("diouxXcspeEfFgGaA%", c)) return false;
  if ((c == 's' || c == 'c') && e != Length::kNone) return false;
  pSpec->pEnd = p + 1;
  pSpec->chConv = c;
  pSpec->eLength = e;
  return true;
}

bool Signed(char c) { return c == 'd' || c == 'i' || c == 'c'; }
bool Floating(char c) { return std::strchr("eEfFgGaA", c) != nullptr; }

void Put(std::vector<unsigned char>& bytes, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  bytes.insert(bytes.end(), b, b + n);
}

template <class T>
T Get(const unsigned char*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

}  // namespace

void CallLog::Add(const char* pszFormat, va_list ap) {
  if (m_entries.size() >= m_nMost) {
    const size_t nDrop = std::min(m_nMost / 2, m_entries.size());
    const uint32_t nCut = nDrop < m_entries.size() ? m_entries[nDrop].nBegin : static_cast<uint32_t>(m_bytes.size());
    m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<ptrdiff_t>(nDrop));
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + nCut);
    for (Entry& e : m_entries) e.nBegin -= nCut;
  }
  const uint32_t nBegin = static_cast<uint32_t>(m_bytes.size());
  va_list whole;
  va_copy(whole, ap);
  for (const char* p = pszFormat; (p = std::strchr(p, '%')) != nullptr;) {
    Spec s;
    if (!ParseSpec(p + 1, &s)) {
      // Kept as text.
      m_bytes.resize(nBegin);
      char buf[kLineBytes];
      std::vsnprintf(buf, sizeof buf, pszFormat, whole);
      va_end(whole);
      Put(m_bytes, buf, std::strlen(buf) + 1);
      m_entries.push_back({nullptr, nBegin});
      return;
    }
    p = s.pEnd;
    const char c = s.chConv;
    if (c == '%') continue;
    if (c == 's') {
      const char* psz = va_arg(ap, const char*);
      const unsigned char bNull = psz == nullptr;
      Put(m_bytes, &bNull, 1);
      if (psz) Put(m_bytes, psz, std::strlen(psz) + 1);
    } else if (c == 'p') {
      const void* pv = va_arg(ap, void*);
      Put(m_bytes, &pv, sizeof pv);
    } else if (Floating(c)) {
      const double d = va_arg(ap, double);
      Put(m_bytes, &d, sizeof d);
    } else if (Signed(c)) {
      long long v;
      switch (s.eLength) {
        case Length::kL: v = va_arg(ap, long); break;
        case Length::kLl: v = va_arg(ap, long long); break;
        case Length::kZ: v = va_arg(ap, ssize_t); break;
        case Length::kJ: v = va_arg(ap, intmax_t); break;
        case Length::kT: v = va_arg(ap, ptrdiff_t); break;
        default: v = va_arg(ap, int); break;
      }
      Put(m_bytes, &v, sizeof v);
    } else {
      unsigned long long v;
      switch (s.eLength) {
        case Length::kL: v = va_arg(ap, unsigned long); break;
        case Length::kLl: v = va_arg(ap, unsigned long long); break;
        case Length::kZ: v = va_arg(ap, size_t); break;
        case Length::kJ: v = va_arg(ap, uintmax_t); break;
        case Length::kT: v = static_cast<unsigned long long>(va_arg(ap, ptrdiff_t)); break;
        default: v = va_arg(ap, unsigned); break;
      }
      Put(m_bytes, &v, sizeof v);
    }
  }
  va_end(whole);
  m_entries.push_back({pszFormat, nBegin});
}

void CallLog::clear() {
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
    ParseSpec(q + 1, &s);
    pText = s.pEnd;
    const size_t nSpec = static_cast<size_t>(s.pEnd - q);
    if (nSpec >= sizeof spec) return line;  // not a format the stand-in writes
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
