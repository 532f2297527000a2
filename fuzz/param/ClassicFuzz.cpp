// The classic store's text loader: the load must carve exactly what the size
// query asked for, inside memory of exactly that size, and a loaded store must
// write exactly the sizes its size queries report.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "file/param/Orv6Txtio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 1 << 16) return 0;
  std::vector<char> text(pData, pData + nSize);  // exact size: reads past it are caught
  ORV::COrv6Txtio store;
  const uint32_t n = store.getLoadSize(text.data(), static_cast<uint32_t>(text.size()));
  if (n == 0 || n > (4u << 20)) return 0;  // large blocks only slow the search down
  auto* pMem = static_cast<uint8_t*>(std::aligned_alloc(16, (n + 15) & ~15u));
  uint8_t* p = pMem;
  int32_t nCode = 0;
  store.loadText(text.data(), static_cast<uint32_t>(text.size()), p, pMem + n, &nCode);
  if (static_cast<uint32_t>(p - pMem) != n) std::abort();
  for (int packed = 0; packed < 2; ++packed) {
    const uint32_t w = store.getWriteSize(packed != 0);
    if (w == 0 || w > (16u << 20)) continue;
    std::vector<uint8_t> out(w);
    if (store.write(out.data(), w, packed != 0) != w) std::abort();
  }
  std::free(pMem);
  return 0;
}
