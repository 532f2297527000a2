// The pieces the script fuzz targets share: an allocator that counts the blocks still taken, and
// a reader of bytes and little-endian words that gives 0 once the input is spent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vexil/Memory.h"

namespace vexil_fuzz {

class CountingAllocator : public vexil::MemoryAllocator {
public:
  void* Allocate(size_t n) override {
    void* p = std::malloc(n ? n : 1);
    if (p) ++m_nLive;
    return p;
  }
  void Free(void* p) override {
    if (!p) return;
    --m_nLive;
    std::free(p);
  }
  long m_nLive = 0;
};

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(Byte()) << (8 * i);
    return w;
  }
};

}  // namespace vexil_fuzz
