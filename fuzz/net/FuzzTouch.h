// Reads every byte a parser hands out, so the sanitizer sees any read past a buffer.
#pragma once
#include <cstddef>
#include <cstdint>

inline uint32_t FuzzTouch(const void* p, size_t n) {
  const auto* b = static_cast<const volatile uint8_t*>(p);
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) s += b[i];
  return s;
}
