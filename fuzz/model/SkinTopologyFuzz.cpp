// Input: one byte choosing the layout (position and one to three directions), then the skin
// topology block, copied into a 16-byte aligned buffer of exactly its size. A refused block
// stays untouched; a relocated one is skinned with the normal rebuild for every group and
// submesh it answers, at the record's vertex count and one more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/frontend/SkinTopology.h"
#include "engine/frontend/Skinning.h"

namespace {

using namespace QX::Draw::Geometry;

struct Aligned {
  explicit Aligned(size_t n) : n(n), p(static_cast<uint8_t*>(::operator new(n ? n : 1, std::align_val_t(16)))) {}
  ~Aligned() { ::operator delete(p, std::align_val_t(16)); }
  size_t n;
  uint8_t* p;
};

template <class T>
void Skin(NormalTopology* t, uint32_t nDirs, uint32_t nVertices) {
  alignas(16) float pal[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const size_t nIn = 16 * (nDirs + 1) + 32, nOut = 16 * (nDirs + 1);
  Aligned in(nIn * nVertices), out(nOut * nVertices);
  for (size_t v = 0; v < nVertices; ++v) {
    float* f = reinterpret_cast<float*>(in.p + nIn * v);
    std::memset(f, 0, nIn);
    f[0] = static_cast<float>(v % 7);
    f[1] = static_cast<float>(v % 5);
    f[2] = static_cast<float>(v % 3);
    f[4 * (nDirs + 1) + 4] = 1.0f;  // bones 0, weight 1
  }
  T c(pal, pal, 0, 1, out.p, in.p, static_cast<int32_t>(nVertices));
  c.m_pTopology = t;
  c.Execute();
}

int32_t Read32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The submesh count of a group of a relocated block (self-relative offsets).
uint32_t SubmeshCount(const uint8_t* p, uint32_t g) {
  const uint8_t* pTable = p + Read32(p);
  const uint8_t* pEntry = pTable + 4 * g + Read32(pTable + 4 * g);
  return pEntry[4] | (pEntry[5] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t nDirs = data[0] % 3 + 1;
  Aligned block(size - 1);
  std::memcpy(block.p, data + 1, size - 1);
  if (!RelocateSkinTopology(block.p, block.n)) {
    if (block.n && std::memcmp(block.p, data + 1, block.n) != 0) std::abort();
    return 0;
  }
  std::vector<uint8_t> once(block.p, block.p + block.n);
  if (!RelocateSkinTopology(block.p, block.n) || std::memcmp(once.data(), block.p, block.n) != 0) std::abort();
  if (block.n < 13) return 0;
  const uint32_t nGroups = block.p[4] | (block.p[5] << 8);
  for (uint32_t g = 0; g < nGroups; ++g) {
    for (uint32_t s = 0; s < SubmeshCount(block.p, g); ++s) {
      NormalTopology* t = FindNormalTopology(block.p, g, s);
      if (!t) continue;
      const uint32_t n = t->VertexCount();
      for (uint32_t nv : {n, n + 1}) {
        if (nDirs == 1) Skin<Skinning_PN_4W32>(t, 1, nv);
        else if (nDirs == 2) Skin<Skinning_PNB_4W32>(t, 2, nv);
        else Skin<Skinning_PNBT_4W32>(t, 3, nv);
      }
    }
  }
  return 0;
}
