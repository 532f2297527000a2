// Input: one byte choosing the creation flags (in place with the id given, copying, or a
// 16-byte prefix in place), then a model image copied into a buffer of exactly its size.
// The probe and the model-info manager take it; a refused image must be left untouched, and
// nothing registered. A created model is read through every record the user view and the
// Qxd10 run-time image hand out, drawn through the rigid passes and the palette walk (which
// write the run-time words of its submeshes), then released: an image loaded in place must come
// back byte for byte, a copied one must never change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/math/QxMath.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/ModelInfo.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/ModelInfoUser.h"
#include "engine/frontend/Qxd10Image.h"
#include "engine/frontend/Qxd20Image.h"

namespace {

using namespace QX::Model;

volatile int32_t g_sink;

void Touch(const uint8_t* p, size_t n, const uint8_t* pBase, size_t nSize) {
  if (p < pBase || n > nSize || static_cast<size_t>(p - pBase) > nSize - n) std::abort();
  int32_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= p[i];
  g_sink = x;
}

// The answers summed as the sink takes them (wrapping).
template <class... T>
uint32_t U(T... v) {
  return (static_cast<uint32_t>(v) + ... + 0u);
}

void ReadUser(IModelInfoUser* u) {
  float s[4];
  uint32_t x = U(u->GetGroupCount(), u->GetModelSphere(s));
  for (uint32_t g = 0; g < 4; ++g) {
    x += U(u->GetGroupFlags(g), u->GetSubmeshCount(g), u->GetGroupSphere(g, s));
    for (uint32_t m = 0; m < 4; ++m) {
      x += U(u->GetSubmeshMaterialBits(g, m), u->GetVertexCount(g, m), u->GetIndexCount(g, m));
      for (uint32_t p = 0; p < 5; ++p) {
        x += U(u->GetMaterialFlags(g, m, p), u->GetShaderId(g, m, p), u->GetTextureCount(g, m, p));
        for (uint32_t t = 0; t < 3; ++t) x += U(u->GetTextureId(g, m, p, t));
      }
    }
  }
  g_sink = x;
}

// The draws' requests go nowhere; the frame is dropped after each input.
void DropRequests(QX::Draw::IRequestBase*, QX::Draw::IRequestBase*, float) {}

constexpr uint32_t kPaletteBones = 256;

void Draw(IModelInfo* p) {
  static float s_aPalette[kPaletteBones][16];
  static const bool s_bPalette = [] {
    for (auto& m : s_aPalette) {
      for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    return true;
  }();
  (void)s_bPalette;
  for (uint32_t nPass = 0; nPass < 4; ++nPass) p->Draw(nPass);
  if (auto* p20 = dynamic_cast<ModelInfo20*>(p)) {
    const auto* h = static_cast<const Qxd20Header*>(p20->GetHeader());
    if (h && h->nLastBone < kPaletteBones) {
      ModelDrawKey k{0, 0, 0};
      p20->DrawPalette(&s_aPalette[0][0], 0, &k);
      p20->DrawPalette(nullptr, 0, &k);  // the same frame: the skinned output is reused
    }
  }
  QX::Draw::RequestManager::Get().DropFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const bool s_bSetUp = [] {
    QX::EngineMemory::Get().Initialize(0x800000);
    static float s_aStack[16][16];
    QxMatrixInitStack(s_aStack, 16);
    QX::QxMatrixIdentity();
    QxModelSetOrderCallback(&DropRequests);
    QxModelSetDrawFlags(0x40000);
    return QxModelInitialize(0x200000, 4) == 1 && QxDrawInitRequestArena(0x100000) == 1;
  }();
  if (!s_bSetUp) std::abort();
  if (nSize < 1) return 0;
  static const uint32_t kFlags[4] = {5, 1, 4, 5};
  const uint32_t nFlags = kFlags[pData[0] & 3];
  std::vector<uint8_t> image(pData + 1, pData + nSize);
  const std::vector<uint8_t> original(image);
  g_sink = static_cast<int32_t>(ProbeModelVersion(image.data(), image.size()));
  ModelInfoManager& m = *QxModelGetModule();
  const int32_t r = QxModelCreate(image.data(), image.size(), 0x1234, nFlags);
  IModelInfo* p = nullptr;
  if (r != 1) {
    if (image != original || m.GetCount() != 0 || m.GetPool().GetLiveCount() != 0) std::abort();
    return 0;
  }
  // A GIDX prefix may have given another id.
  uint32_t nId = 0x1234;
  if (m.Find(nId, &p) != 0 && !(nFlags & 1) && image.size() >= 16) std::memcpy(&nId, image.data() + 8, 4);
  if (m.Find(nId, &p) != 0 || !p) std::abort();
  IModelInfoUser* u = nullptr;
  if (m.CreateUser(nId, &u) == 0) {
    ReadUser(u);
    delete u;
  }
  if (auto* p10 = dynamic_cast<ModelInfo10*>(p)) {
    auto* rt = static_cast<uint8_t*>(p10->GetModel());
    const size_t n = p10->RuntimeBytes();
    ForEachQxd10Mesh(rt, [&](uint8_t* pGroup, Qxd10MeshRecord* pMesh, uint8_t* pParts) {
      Touch(pGroup, kQxd10RecordSize, rt, n);
      Touch(reinterpret_cast<uint8_t*>(pMesh), sizeof(*pMesh), rt, n);
      Touch(pParts, size_t{pMesh->nPartCount} * kQxd10RecordSize, rt, n);
    });
  }
  Draw(p);
  const bool bInPlace = dynamic_cast<ModelInfo20NoCopy*>(p) != nullptr;
  const size_t nHeader = (nFlags & 1) ? 0 : 16;
  bool bKeepMarks = false;
  if (bInPlace && image.size() >= nHeader + 20) bKeepMarks = (image[nHeader + 18] & 0xF0) != 0 || image[nHeader + 19] != 0;
  if (QxModelRelease(nId) != 0 || m.GetCount() != 0 || m.GetPool().GetLiveCount() != 0) std::abort();
  if (!bKeepMarks && image != original) std::abort();
  return 0;
}
