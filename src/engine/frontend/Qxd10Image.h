// The Qxd10 format: its file records, the check of an image against its size and the run-time
// image built from it in one model-heap block (header, each group followed by its meshes, each
// mesh record followed by its part records).
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32/types.h"

class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;

namespace QX::Model {

constexpr uint32_t kQxd10HeaderSize = 32;
constexpr uint32_t kQxd10RecordSize = 32;  // group header, mesh header, part record
constexpr uint8_t kQxd10GroupSkinned = 0x02;

struct Qxd10MeshRecord {
  IDirect3DVertexBuffer9* pVertexBuffer;
  uint32_t nVertexBytes;
  IDirect3DIndexBuffer9* pIndexBuffer;
  uint32_t nIndexBytes;
  // The skinning stream of a skinned kind (null for rigid kinds).
  IDirect3DVertexBuffer9* pSkinningBuffer;
  uint32_t nShaderId;
  uint16_t nPartCount;
  uint16_t anValues[3];  // mesh header 24, 28, 30
  uint16_t nKind;
  uint16_t nVertexCount;
  uint16_t nStride;
  uint16_t nSkinningBytes;
  uint16_t nIndexCount;
  uint16_t nIndexWord;
  uint8_t aMaterial[48];
};

// Counts of a Qxd10 image whose every record, block and count fits in nBytes; false otherwise
// (also for a vertex format below 0x80).
struct Qxd10Counts {
  uint32_t nGroups, nMeshes, nParts;
};
bool CheckQxd10(const void* pImage, size_t nBytes, Qxd10Counts* pOut);
size_t Qxd10RuntimeSize(const Qxd10Counts& c);

// Builds the run-time image of a checked image into pBlock (Qxd10RuntimeSize bytes) with its
// buffers on the engine's device (none without a device). E_OUTOFMEMORY, with every buffer
// taken released, when a buffer cannot be had.
HRESULT BuildQxd10(const void* pImage, const Qxd10Counts& c, uint8_t* pBlock);
// Releases every buffer of a run-time image.
void ReleaseQxd10(uint8_t* pBlock);

// Walks a run-time image: fn(group header, mesh record or null, parts).
template <class F>
void ForEachQxd10Mesh(uint8_t* pBlock, F&& fn) {
  const uint16_t nGroups = *reinterpret_cast<const uint16_t*>(pBlock + 10);
  uint8_t* p = pBlock + kQxd10HeaderSize;
  for (uint32_t g = 0; g < nGroups; ++g) {
    uint8_t* pGroup = p;
    const uint32_t nMeshes = *reinterpret_cast<const uint32_t*>(pGroup + 8);
    p += kQxd10RecordSize;
    for (uint32_t m = 0; m < nMeshes; ++m) {
      auto* pMesh = reinterpret_cast<Qxd10MeshRecord*>(p);
      p += sizeof(Qxd10MeshRecord);
      fn(pGroup, pMesh, p);
      p += size_t{pMesh->nPartCount} * kQxd10RecordSize;
    }
  }
}

}  // namespace QX::Model
