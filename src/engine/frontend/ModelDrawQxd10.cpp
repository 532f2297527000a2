// The Qxd10 draw walks and their builder: one rigid request a mesh, with the shader's parameter
// values captured, queued by the mesh's blend mode and far bit.
#include <cstring>
#include <new>

#include "d3d9/d3dx9math.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/ModelCulling.h"
#include "engine/frontend/ModelDrawBuild.h"
#include "engine/frontend/ModelDrawRequests.h"
#include "engine/frontend/ModelInfo.h"
#include "engine/frontend/Qxd10Image.h"
#include "engine/shader/ShaderContext.h"

namespace QX::Model {

namespace {

// These bits are tested in the first byte of a group record.
constexpr uint8_t kQxd10BoneAttached = 0x08;
constexpr uint8_t kQxd10NeverCulled = 0x10;
constexpr uint8_t kQxd10DepthAtSetUp = 0x20;

// Copying the bytes reads a value at any alignment and without breaking the aliasing rules, as the
// block is addressed as raw bytes.
uint16_t U16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void* ArenaBlock(size_t nBytes) {
  void* p = nullptr;
  if (QX::Draw::QxDrawAllocRequest(static_cast<uint32_t>(nBytes), &p) != 0) QX::Draw::RequestManager::Get().SetOverflow();
  return p;
}

// The mesh's request, queued; returns the next mesh record.
uint8_t* BuildQxd10Mesh(Qxd10MeshRecord* pMesh, ModelDrawRecord& rec) {
  // A mesh record is followed directly by its nPartCount part entries, so the next record can only
  // be found by adding this mesh's own tail.
  auto* pNext = reinterpret_cast<uint8_t*>(pMesh + 1) + size_t{pMesh->nPartCount} * kQxd10RecordSize;
  void* pBlock = ArenaBlock(sizeof(RequestQxd10DrawRigid));
  QX::Shader::IShaderContext* s = nullptr;
  if (QxShaderLookup(pMesh->nShaderId, &s) != 0) s = nullptr;
  uint8_t* pValues = nullptr;
  // Without a shader n stays 0, and the request is queued with null values; Execute then skips the
  // upload.
  uint32_t n = 0;
  if (s) s->GetParameterSize(&n);
  if (n) {
    pValues = static_cast<uint8_t*>(ArenaBlock(n));
    // The shader gets the address of this copy, so pValues still names the start of the values
    // whatever happens to c.
    uint8_t* c = pValues;
    s->WriteParameterValues(&c);
  }
  // The request keeps plain pointers to the mesh and the values. The model's block must therefore
  // outlive the queue, which is why ModelInfo::Release waits for the render thread before it
  // unloads.
  auto* r = new (pBlock) RequestQxd10DrawRigid(pMesh, pValues);
  auto& rm = QX::Draw::RequestManager::Get();
  // The far bit counts only for blended meshes. With anValues[2] = 0x13 the blend mode is 3, so
  // the mesh goes far if anValues[0] has bit 0x2 and is sorted by depth if not; with 0x10 the mode
  // is 0 and the mesh is opaque either way.
  if ((pMesh->anValues[2] & 0xF) == 0) rm.PushOpaque(r);
  else if (pMesh->anValues[0] & 0x2) rm.PushFar(r);
  else rm.PushSorted(r, GetDepth(&rec));
  return pNext;
}

// Skips a group's meshes.
uint8_t* SkipMeshes(uint8_t* p, uint32_t nMeshes) {
  for (uint32_t m = 0; m < nMeshes; ++m) {
    auto* pMesh = reinterpret_cast<Qxd10MeshRecord*>(p);
    p += sizeof(Qxd10MeshRecord) + size_t{pMesh->nPartCount} * kQxd10RecordSize;
  }
  return p;
}

// pPosition points into the group record rather than at a copy. The same four floats at byte 16
// serve as the culling sphere, with the radius last.
ModelDrawRecord GroupRecord(uint8_t* pGroup) {
  ModelDrawRecord rec{};
  float fBias;
  std::memcpy(&fBias, pGroup + 12, 4);
  rec.pPosition = reinterpret_cast<const float*>(pGroup + 16);
  rec.fDepthBias = fBias;
  return rec;
}

}  // namespace

void ModelInfo10::DrawImage(uint32_t) {
  auto* pBlock = static_cast<uint8_t*>(m_pModel);
  if (!pBlock || !QX::Draw::RequestManager::Get().HasArena()) return;
  CullingContext cull;
  cull.Init();
  const auto* pSphere = reinterpret_cast<const float*>(pBlock + 16);
  if (!cull.IsVisible(pSphere, pSphere[3])) return;
  const uint16_t nGroups = U16(pBlock + 10);
  uint8_t* p = pBlock + kQxd10HeaderSize;
  for (uint32_t g = 0; g < nGroups; ++g) {
    uint8_t* pGroup = p;
    const uint32_t nMeshes = U32(pGroup + 8);
    // This steps past the group record before the culling test, so both the skip and the build
    // start at the group's first mesh.
    p += kQxd10RecordSize;
    const auto* gs = reinterpret_cast<const float*>(pGroup + 16);
    if (!(pGroup[0] & kQxd10NeverCulled) && !cull.IsVisible(gs, gs[3])) {
      p = SkipMeshes(p, nMeshes);
      continue;
    }
    ModelDrawRecord rec = GroupRecord(pGroup);
    for (uint32_t m = 0; m < nMeshes; ++m) p = BuildQxd10Mesh(reinterpret_cast<Qxd10MeshRecord*>(p), rec);
  }
}

void ModelInfo10::DrawImagePalette(const void* pMatrices) {
  auto* pBlock = static_cast<uint8_t*>(m_pModel);
  if (!pBlock || !QX::Draw::RequestManager::Get().HasArena()) return;
  const uint16_t nFirst = U16(pBlock + 12), nLast = U16(pBlock + 14);
  ModelDrawRecord pal{};
  // The copied palette starts at bone nFirst, so it is indexed by nBone - nFirst below: with
  // nFirst 4, bone 6 is matrix 2.
  CopyMatrixPalette(&pal, static_cast<const D3DXMATRIX*>(pMatrices), uint32_t{nLast} + 1, nFirst, nLast);
  const uint16_t nGroups = U16(pBlock + 10);
  uint8_t* p = pBlock + kQxd10HeaderSize;
  for (uint32_t g = 0; g < nGroups; ++g) {
    uint8_t* pGroup = p;
    const uint32_t nMeshes = U32(pGroup + 8);
    p += kQxd10RecordSize;
    D3DXMATRIX saved;
    bool bSaved = false;
    const uint16_t nBone = U16(pGroup + 4);
    if ((pGroup[0] & kQxd10BoneAttached) && pal.pMatrices && nBone >= nFirst && nBone <= nLast) {
      QxMatrixGet(&saved);
      D3DXMATRIX mm;
      // The bone's matrix is the left factor, so it applies first and the caller's matrix after
      // it.
      D3DXMatrixMultiply(&mm, pal.pMatrices + (nBone - nFirst), &saved);
      QxMatrixSet(&mm);
      bSaved = true;
    }
    ModelDrawRecord rec = GroupRecord(pGroup);
    // The depth is computed while the bone's matrix is current; the meshes are then built under
    // the caller's matrix. Clearing bSaved keeps the end of the loop from restoring a second time.
    if (pGroup[0] & kQxd10DepthAtSetUp) {
      ComputeDepth(&rec);
      if (bSaved) {
        QxMatrixSet(&saved);
        bSaved = false;
      }
    }
    if (pGroup[0] & kQxd10GroupSkinned) {
      // Skinned Qxd10 meshes are not drawn.
      p = SkipMeshes(p, nMeshes);
    } else {
      for (uint32_t m = 0; m < nMeshes; ++m) p = BuildQxd10Mesh(reinterpret_cast<Qxd10MeshRecord*>(p), rec);
    }
    if (bSaved) QxMatrixSet(&saved);
  }
}

}  // namespace QX::Model
