// Input: an item count byte, then per item a 16-bit length and its bytes; the last item is the
// part table. The package is loaded in memory and its part table searched for the colour part;
// the 96 bytes the blender copies must lie in an item.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/model/PlayerTextureBlender.h"
#include "file/dpl/DplPackage.h"
#include "file/dpl/DplWriter.h"

namespace {

volatile uint8_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t nItems = data[0] % 12 + 1;
  size_t at = 1;
  ORV::DplBuildItem root;
  root.bPackage = true;
  for (uint32_t i = 0; i < nItems && at + 2 <= size; ++i) {
    const uint16_t w = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
    at += 2;
    const size_t n = std::min<size_t>(w & 0x7FFF, size - at);
    ORV::DplBuildItem it;
    it.data.assign(data + at, data + at + n);
    at += n;
    root.children.push_back(it);
  }
  if (root.children.empty()) return 0;
  ORV::DplBuiltPackage built;
  ORV::BuildDplPackage(root, built);
  std::vector<DplBlockDescriptor> desc;
  std::vector<void*> mem;
  for (const DplBlockRecord& r : built.blocks) {
    DplBlockDescriptor d{};
    d.SetFromRecord(r);
    const size_t a = r.uAlignment < 16 ? 16 : r.uAlignment;
    const size_t nBytes = (r.uSize + a - 1) / a * a + a;
    void* p = std::aligned_alloc(a, nBytes);
    std::memset(p, 0, nBytes);
    mem.push_back(p);
    d.SetBase(p);
    desc.push_back(d);
  }
  CDplPackage node;
  if (node.Begin(&built.header, desc.data()) == 0 &&
      node.Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0) {
    const uint8_t* pPart = nullptr;
    if (ORV::COrv7PlayerTextureBlender::FindColourPart(&node, &pPart) && pPart) {
      bool bInside = false;
      for (uint32_t i = 0; i < node.GetItemCount(); ++i) {
        const uint8_t* p = static_cast<const uint8_t*>(node.GetItemData(i));
        if (p == pPart && node.GetItemSize(i) >= 96) bInside = true;
      }
      if (!bInside) std::abort();
      uint8_t x = 0;
      for (size_t i = 0; i < 96; ++i) x ^= pPart[i];
      g_sink = x;
    }
  }
  for (void* p : mem) std::free(p);
  return 0;
}
