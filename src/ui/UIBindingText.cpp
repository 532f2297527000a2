/*
 * Turns number pairs into delimited text and back, and checks device names. Parsing moves one
 * cursor through a bounded text and takes tokens in pairs; formatting writes whole entries such as
 * "3#17,", which parse back to the same pair. The functions keep no state and work on the caller's
 * buffers.
 */
#include "ui/UIBindingText.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

bool IsDelimiter(char c) { return c == ',' || c == '#'; }

// atoi's reading of a token: optional blanks and sign, then digits; wraps like a 32-bit int.
int32_t ReadInt(std::string_view t) {
  // Reading stops at the first other character: "12x" gives 12 and "abc" gives 0.
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
  bool bNegative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) bNegative = t[i++] == '-';
  // Unsigned, because overflow of a signed integer would be undefined.
  uint32_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10u + static_cast<uint32_t>(t[i] - '0');
  return static_cast<int32_t>(bNegative ? 0u - v : v);
}

}  // namespace

void ParseBindingList(const char* psz, size_t uBytes, bool bShortCodes, BindingSet& out) {
  out.clear();
  if (!psz) return;
  const std::string_view text(psz, strnlen(psz, uBytes));
  size_t at = 0;
  // A run of delimiters counts as one, so "3##17,," holds just the tokens 3 and 17.
  auto Next = [&](std::string_view& token) {
    while (at < text.size() && IsDelimiter(text[at])) ++at;
    if (at >= text.size()) return false;
    const size_t start = at;
    while (at < text.size() && !IsDelimiter(text[at])) ++at;
    token = text.substr(start, at - start);
    return true;
  };
  std::string_view action, key;
  while (Next(action) && Next(key)) {
    if (key == "undefined") break;
    const int32_t nKey = ReadInt(key);
    // A repeated action keeps its last key. With short codes a key of -1 is stored as 65535.
    out[ReadInt(action)] = bShortCodes ? static_cast<int32_t>(static_cast<uint16_t>(nKey)) : nKey;
  }
}

bool FormatBindingList(const BindingSet& set, int32_t nSkipAction, char* pszOut, uint32_t uBytes) {
  if (!pszOut || uBytes == 0) return false;
  pszOut[0] = 0;
  size_t used = 0;
  for (const auto& [nAction, nKey] : set) {
    if (nSkipAction != -1 && nAction == nSkipAction) continue;
    char szEntry[32];
    const int n = std::snprintf(szEntry, sizeof(szEntry), "%i#%i,", nAction, nKey);
    // The extra byte is the terminator: "3#17," needs 6 free bytes.
    if (n <= 0 || used + static_cast<size_t>(n) + 1 > uBytes) return false;
    std::memcpy(pszOut + used, szEntry, static_cast<size_t>(n) + 1);
    used += static_cast<size_t>(n);
  }
  return true;
}

bool IsBindingDeviceName(const char* psz, size_t uBytes) {
  if (!psz) return false;
  const size_t n = strnlen(psz, uBytes);
  // n equal to uBytes means no terminator was found within the buffer.
  if (n == uBytes || n > 259) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(psz[i]);
    if (c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '=') return false;
  }
  return true;
}
