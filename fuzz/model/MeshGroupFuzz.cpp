// Mesh-group tables: the input is a table (a 16-byte header and 16-byte entries). After the
// attach its entry offset must lead from the word at +8 to the first entry; every entry the
// count and the size both allow is read through the key and class tests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "engine/model/ModelImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 16) return 0;
  std::vector<uint8_t> table(pData, pData + nSize);
  uint8_t* p = table.data();
  if (ORV::MeshGroupTable::Attach(p) != p + 16) std::abort();
  uint32_t nOffset;
  std::memcpy(&nOffset, p + 8, 4);
  if (nOffset != 8) std::abort();
  const int32_t nCount = ORV::MeshGroupTable::GetCount(p);
  const int32_t nFit = static_cast<int32_t>((nSize - 16) / 16);
  uint32_t nSum = 0;
  for (int32_t i = 0; i < nCount && i < nFit; ++i) {
    const uint8_t* e = ORV::MeshGroupTable::GetEntry(p, i);
    if (e != p + 16 + 16 * i) std::abort();
    fuzzinput::TouchBytes(e, 16);
    int16_t nKey;
    std::memcpy(&nKey, e + 2, 2);
    if (!ORV::MeshGroupTable::HasKey(p, i, nKey)) std::abort();
    nSum += ORV::MeshGroupTable::HasClass(p, i, 1 << (i % 16)) ? 1u : 0u;
  }
  fuzzinput::g_uSink = fuzzinput::g_uSink + nSum;
  return 0;
}
