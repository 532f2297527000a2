#include "core/NameHash.h"

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// Bit by bit, most significant bit first: names are short and hashed once.
inline uint32_t Step(uint32_t nCrc, uint8_t nByte) {
  nCrc ^= static_cast<uint32_t>(nByte) << 24;
  for (int i = 0; i < 8; ++i) nCrc = (nCrc & 0x80000000u) ? (nCrc << 1) ^ kPolynomial : (nCrc << 1);
  return nCrc;
}

}  // namespace

NameHash CalcCrc32(const char* pszName) {
  if (!pszName || !*pszName) return 0;
  uint32_t nCrc = 0xFFFFFFFFu;
  for (const auto* p = reinterpret_cast<const uint8_t*>(pszName); *p; ++p) nCrc = Step(nCrc, *p);
  return ~nCrc;
}

NameHash CalcCrc32N(const char* pszName, uint32_t nMaxLength) {
  if (!pszName || nMaxLength == 0 || !*pszName) return 0;
  uint32_t nCrc = 0xFFFFFFFFu;
  const auto* p = reinterpret_cast<const uint8_t*>(pszName);
  for (uint32_t i = 0; i < nMaxLength && p[i]; ++i) nCrc = Step(nCrc, p[i]);
  return ~nCrc;
}

NameHash CalcCrc32Buffer(const void* pData, uint32_t nLength) {
  if (!pData || nLength == 0) return 0;
  uint32_t nCrc = 0xFFFFFFFFu;
  const auto* p = static_cast<const uint8_t*>(pData);
  for (uint32_t i = 0; i < nLength; ++i) nCrc = Step(nCrc, p[i]);
  return ~nCrc;
}
