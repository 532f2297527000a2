// Country keys from the platform through the table lookup and the code formatting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzTouch.h"
#include "net/KelvNetUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string key(reinterpret_cast<const char*>(pData), nSize);
  const int n = KelvCountryIndex(key.c_str());
  char sz[4];
  KelvFormatCountry(n, sz, nSize > 0 ? int(pData[0] % 5) : 4);
  KelvFormatCountry(n - 1, sz, sizeof(sz));
  volatile uint32_t s = FuzzTouch(sz, sizeof(sz));
  (void)s;
  return 0;
}
