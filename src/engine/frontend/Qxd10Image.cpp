/*
 * Turns a Qxd10 file image into a run-time block with Direct3D buffers. CheckQxd10 walks the file
 * once, bounding every offset and count, and its counts give Qxd10RuntimeSize the size of the
 * block the caller provides. BuildQxd10 repeats the same walk without bounds tests, so it must
 * only see an image that passed, together with that image's counts. ReleaseQxd10 walks the
 * finished block instead of the file and needs only the counts copied into it.
 */
#include "engine/frontend/Qxd10Image.h"

#include <cstring>

#include "core/RelOffset.h"
#include "d3d9/d3d9.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/frontend/VertexKind.h"

namespace QX::Model {

namespace {

// Headers and part records are 32 bytes, so with this every mesh record, which holds pointers,
// starts at a multiple of 8 from the block's start.
static_assert(sizeof(Qxd10MeshRecord) % 8 == 0, "mesh records keep the block 8-byte aligned");

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return ORV::RelReadU32(p); }

// Written with a subtraction so that a huge nLen cannot wrap: with n 100 and nAt 96, a length of 4
// fits and 5 does not.
bool Fits(size_t nAt, size_t nLen, size_t n) { return nAt <= n && nLen <= n - nAt; }

// Stored 1, 2 and 3 become 2, 3 and 4; everything else, 0 included, becomes 1.
uint8_t AddressMode(uint8_t b) { return b == 1 ? 2 : b == 2 ? 3 : b == 3 ? 4 : 1; }

// A buffer of nBytes (none for 0 bytes).
bool MakeVertexBuffer(IDirect3DDevice9* d, uint32_t nBytes, IDirect3DVertexBuffer9** pp) {
  // Zero bytes is a success that leaves the pointer null, so later code tests the pointer and not
  // this result.
  if (nBytes == 0) return true;
  return d->CreateVertexBuffer(nBytes, 0, 0, D3DPOOL_MANAGED, pp, nullptr) >= 0 && *pp;
}
bool MakeIndexBuffer(IDirect3DDevice9* d, uint32_t nBytes, IDirect3DIndexBuffer9** pp) {
  if (nBytes == 0) return true;
  return d->CreateIndexBuffer(nBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, pp, nullptr) >= 0 && *pp;
}

// The mesh's buffers, filled: the vertex conversion (a skinned kind also into its skinning
// stream) and the indices. False when a buffer cannot be had or locked.
bool FillMesh(IDirect3DDevice9* d, Qxd10MeshRecord* r, const uint8_t* pVertices, const uint8_t* pIndices,
              uint32_t nFirstBone) {
  const bool bSkinned = IsSkinnedVertexKind(r->nKind);
  const uint32_t nSkinBytes = uint32_t{r->nVertexCount} * VertexKindSkinningSize(r->nKind);
  if (!MakeVertexBuffer(d, r->nVertexBytes, &r->pVertexBuffer) ||
      (bSkinned && !MakeVertexBuffer(d, nSkinBytes, &r->pSkinningBuffer)) ||
      !MakeIndexBuffer(d, r->nIndexBytes, &r->pIndexBuffer))
    return false;
  if (r->pVertexBuffer) {
    void* pOut = nullptr;
    void* pSkin = nullptr;
    if (r->pVertexBuffer->Lock(0, 0, &pOut, 0) < 0 || !pOut) return false;
    // A skinned mesh is converted only when both streams are locked. If the second lock fails, the
    // first buffer is still unlocked below before the failure is returned.
    const bool bSkinLocked = bSkinned && r->pSkinningBuffer->Lock(0, 0, &pSkin, 0) >= 0 && pSkin;
    if (!bSkinned || bSkinLocked) ConvertVertexStream(r->nKind, r->nVertexCount, pOut, pSkin, pVertices, nFirstBone);
    if (bSkinLocked) r->pSkinningBuffer->Unlock();
    r->pVertexBuffer->Unlock();
    if (bSkinned && !bSkinLocked) return false;
  }
  if (r->pIndexBuffer) {
    void* pOut = nullptr;
    if (r->pIndexBuffer->Lock(0, 0, &pOut, 0) < 0 || !pOut) return false;
    std::memcpy(pOut, pIndices, r->nIndexBytes);
    r->pIndexBuffer->Unlock();
  }
  return true;
}

// Clearing the pointer makes a second release of the same record do nothing.
template <class B>
void ReleaseBuffer(B*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

bool CheckQxd10(const void* pImage, size_t n, Qxd10Counts* pOut) {
  const auto* p = static_cast<const uint8_t*>(pImage);
  if (!p || n < kQxd10HeaderSize || U32(p) != kQxd10Magic) return false;
  const uint16_t nVersion = U16(p + 8);
  if (nVersion != 1 && nVersion != 2) return false;
  Qxd10Counts c{U16(p + 10), 0, 0};
  size_t at = kQxd10HeaderSize;
  for (uint32_t g = 0; g < c.nGroups; ++g) {
    if (!Fits(at, kQxd10RecordSize, n)) return false;
    const uint32_t nMeshes = U32(p + at + 8);
    at += kQxd10RecordSize;
    // Dividing the bytes left bounds the count before the loop starts, without a product that
    // could overflow: 100 bytes left allow at most 3 records of 32.
    if (nMeshes > (n - at) / kQxd10RecordSize) return false;
    c.nMeshes += nMeshes;
    for (uint32_t m = 0; m < nMeshes; ++m) {
      if (!Fits(at, kQxd10RecordSize, n)) return false;
      const uint8_t* h = p + at;
      const uint32_t nParts = U32(h + 20);
      at += kQxd10RecordSize;
      // The run-time record keeps the part count in 16 bits, so a larger one would be cut short
      // and the release walk would lose its place.
      if (nParts > 0xFFFF || nParts > (n - at) / kQxd10RecordSize) return false;
      c.nParts += nParts;
      at += size_t{nParts} * kQxd10RecordSize;
      const uint32_t nIndex = U32(h), nVertex = U32(h + 4), nMaterial = U32(h + 8);
      // Index and vertex blocks both start with 8 bytes whose first two are the element count.
      // Those 8 bytes must fit before the count is read, and only then can the data behind them be
      // measured.
      if (!Fits(nIndex, 8, n) || !Fits(nIndex + 8, size_t{U16(p + nIndex)} * 2, n)) return false;
      if (!Fits(nVertex, 8, n) || p[nVertex + 2] < 0x80) return false;
      const size_t nStored = VertexKindStoredSize(VertexKindFromFormat(p[nVertex + 2]));
      if (!Fits(nVertex + 8, size_t{U16(p + nVertex)} * nStored, n)) return false;
      if (!Fits(nMaterial, 48, n)) return false;
    }
  }
  *pOut = c;
  return true;
}

// The extra 1 is the file header. One group with 2 meshes and 3 parts takes 5 records of 32 bytes,
// which is 160, plus two mesh records.
size_t Qxd10RuntimeSize(const Qxd10Counts& c) {
  return (size_t{c.nGroups} + c.nParts + 1) * kQxd10RecordSize + size_t{c.nMeshes} * sizeof(Qxd10MeshRecord);
}

HRESULT BuildQxd10(const void* pImage, const Qxd10Counts& c, uint8_t* pBlock) {
  const auto* p = static_cast<const uint8_t*>(pImage);
  // Zeroing first makes every buffer pointer null, so ReleaseQxd10 can run over meshes that never
  // got their buffers.
  std::memset(pBlock, 0, Qxd10RuntimeSize(c));
  std::memcpy(pBlock, p, kQxd10HeaderSize);
  const uint32_t nFirstBone = U16(p + 12);
  IDirect3DDevice9* d = QxSystemGetDevice();
  uint8_t* o = pBlock + kQxd10HeaderSize;
  size_t at = kQxd10HeaderSize;
  bool bFailed = false;
  for (uint32_t g = 0; g < c.nGroups; ++g) {
    uint8_t* pGroup = o;
    std::memcpy(pGroup, p + at, kQxd10RecordSize);
    const uint32_t nMeshes = U32(p + at + 8);
    at += kQxd10RecordSize;
    o += kQxd10RecordSize;
    // The file's own flag is dropped; the format of the group's first mesh decides it anew.
    pGroup[0] &= static_cast<uint8_t>(~kQxd10GroupSkinned);
    for (uint32_t m = 0; m < nMeshes; ++m) {
      const uint8_t* h = p + at;
      const uint32_t nParts = U32(h + 20);
      const uint8_t* pIndex = p + U32(h);
      const uint8_t* pVertex = p + U32(h + 4);
      auto* r = reinterpret_cast<Qxd10MeshRecord*>(o);
      o += sizeof(Qxd10MeshRecord);
      const uint8_t nFormat = pVertex[2];
      if (m == 0 && nFormat >= 0xC0) pGroup[0] |= kQxd10GroupSkinned;
      r->nShaderId = U32(h + 12);
      r->nPartCount = static_cast<uint16_t>(nParts);
      r->anValues[0] = U16(h + 24);
      r->anValues[1] = U16(h + 28);
      r->anValues[2] = U16(h + 30);
      r->nKind = VertexKindFromFormat(nFormat);
      r->nVertexCount = U16(pVertex);
      r->nStride = VertexKindStoredSize(r->nKind);
      r->nSkinningBytes = VertexKindSkinningBytes(r->nKind);
      r->nIndexCount = U16(pIndex);
      r->nIndexWord = U16(pIndex + 2);
      std::memcpy(r->aMaterial, p + U32(h + 8), 48);
      r->nVertexBytes = uint32_t{r->nVertexCount} * r->nStride;
      r->nIndexBytes = uint32_t{r->nIndexCount} * 2;
      // After one failure no more buffers are made, but the loop goes on filling records, because
      // the release walk needs each mesh's part count to find the next mesh.
      if (d && !bFailed && !FillMesh(d, r, pVertex + 8, pIndex + 8, nFirstBone)) bFailed = true;
      at += kQxd10RecordSize;
      // Parts are translated, not copied: the file's values at bytes 16 to 21 are remapped, byte
      // 28 is stored plus one, and bytes not written here stay zero.
      for (uint32_t i = 0; i < nParts; ++i, at += kQxd10RecordSize, o += kQxd10RecordSize) {
        const uint8_t* s = p + at;
        std::memset(o, 0, kQxd10RecordSize);
        std::memcpy(o, s, 4);
        for (int k = 0; k < 3; ++k) o[16 + k] = AddressMode(s[16 + k]);
        o[19] = s[19] == 0 ? 2 : 1;
        o[20] = s[20] == 0 ? 2 : 1;
        o[21] = s[21] == 0 ? 2 : s[21] == 1 ? 1 : 0;
        std::memcpy(o + 24, s + 24, 4);
        o[28] = static_cast<uint8_t>(s[28] + 1);
      }
    }
  }
  if (bFailed) {
    ReleaseQxd10(pBlock);
    return E_OUTOFMEMORY;
  }
  return 0;
}

void ReleaseQxd10(uint8_t* pBlock) {
  ForEachQxd10Mesh(pBlock, [](uint8_t*, Qxd10MeshRecord* r, uint8_t*) {
    ReleaseBuffer(r->pVertexBuffer);
    ReleaseBuffer(r->pSkinningBuffer);
    ReleaseBuffer(r->pIndexBuffer);
  });
}

}  // namespace QX::Model
