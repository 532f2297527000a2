// Input: one byte of bind flag, then the model block, copied into a buffer of exactly its size.
// A refused block stays untouched; a relocated one is walked through every mesh, texture
// reference, parameter record and name the front end hands out (each must lie in the block),
// relocated again, and unrelocated twice, which must give back every offset as loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/Qxd20Records.h"

namespace {

using namespace QX::Model;

volatile uint8_t g_sink;
const uint8_t* g_pBlock;
size_t g_nSize;

void Touch(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  if (b < g_pBlock || n > g_nSize || static_cast<size_t>(b - g_pBlock) > g_nSize - n) std::abort();
  uint8_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= b[i];
  g_sink = x;
}

size_t After(const void* p) { return g_nSize - static_cast<size_t>(static_cast<const uint8_t*>(p) - g_pBlock); }

// The block's offset words as the file form holds them: the tables and the mesh materials.
std::vector<uint32_t> OffsetWords(const uint8_t* p, size_t n) {
  std::vector<uint32_t> out;
  Qxd20ModelHeader h;
  std::memcpy(&h, p, sizeof(h));
  out = {h.nMeshTable, h.nItemTable, h.nGroupTable};
  for (uint32_t i = 0; i < h.nMeshCount; ++i) {
    uint32_t w;
    std::memcpy(&w, p + h.nMeshTable + i * 16, 4);
    out.push_back(w);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const int32_t bBind = pData[0] & 1;
  std::vector<uint8_t> block(pData + 1, pData + nSize);
  const std::vector<uint8_t> original(block);
  uint8_t* p = block.data();
  const size_t n = block.size();
  g_pBlock = p;
  g_nSize = n;
  const uint16_t nCount = n >= sizeof(Qxd20ModelHeader) ? reinterpret_cast<Qxd20ModelHeader*>(p)->nRelocationCount : 0;
  // 0 with the block changed: relocated, but a texture reference bound nothing.
  if (QxModelRelocate(p, n, bBind) == 0 && block == original) return 0;  // refused, untouched
  const std::vector<uint32_t> words = nCount == 0 ? OffsetWords(original.data(), n) : std::vector<uint32_t>{};
  const auto* h = reinterpret_cast<const Qxd20ModelHeader*>(p);
  for (uint32_t i = 0; i < h->nMeshCount; ++i) {
    Qxd20Material* m = QxModelGetMesh(p, i);
    if (!m) std::abort();
    Touch(m, sizeof(Qxd20Material));
    for (uint32_t t = 0; t < QxModelGetTextureCount(m); ++t) Touch(QxModelGetTexture(m, t), sizeof(Qxd20TextureReference));
    for (QxShaderMaterialParameter* r = QxModelGetFirstMaterialParam(m, After(m)); r;
         r = QxModelGetNextMaterialParam(r, After(r))) {
      Touch(r, 16 + (r->nCount == 16 ? 64 : 16));
      if (const char* s = MaterialParameterName(r, After(r))) Touch(s, std::strlen(s) + 1);
    }
  }
  QxModelSetCurrent(p);
  QxModelPrepareMaterials();
  for (uint32_t i = 0; i <= h->nItemCount; ++i)
    if (Qxd20Material* m = QxModelGetItemMesh(i)) Touch(m, sizeof(Qxd20Material));
  for (uint32_t i = 0; i < 4; ++i) {
    QxModelNextGroup();
    QxModelNextMaterial();
    if (Qxd20MeshSlot* s = QxModelGetCurrentMesh()) Touch(s, sizeof(Qxd20MeshSlot));
  }
  QxModelSetCurrent(nullptr);
  // Another holder is refused once the block counts its most holders (a block loaded with a
  // count one below that reaches it with the first).
  const bool bHoldersFull = h->nRelocationCount == 0xFFFF;
  if (QxModelRelocate(p, n, bBind) != (bHoldersFull ? 0 : 1)) std::abort();
  if (QxModelUnrelocate(p, n) != 1 || QxModelUnrelocate(p, n) != 1) std::abort();
  if (nCount == 0) {
    if (OffsetWords(p, n) != words) std::abort();
    if (QxModelUnrelocate(p, n) != 0) std::abort();
    if (GetLostAwareTextureCount() != 0) std::abort();  // every tracker went with the last holder
  }
  return 0;
}
