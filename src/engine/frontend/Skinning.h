// CPU vertex skinning on the geometry worker: contexts built in a worker slot, one a skinned
// submesh, that blend each vertex by up to four bone matrices into an output block and, with a
// skin topology current, rebuild the normals from the deformed triangles.
//
// Palettes are 4x4 float matrices, rows of four floats, row-vector convention; a vertex names
// absolute bone numbers, palette entry = bone - first bone. A bone outside the palette makes its
// vertex all zero (nothing is read outside the palette).
#pragma once
#include <cstdint>

#include "engine/draw/GeometryRequestManager.h"

namespace QX::Draw::Geometry {

struct NormalTopology;

// Skin-source layout codes.
enum : uint32_t {
  kSkinP = 0x10,
  kSkinPN = 0x11,
  kSkinPNB = 0x12,
  kSkinPNBT = 0x13,
  kSkinP32N16 = 0x16,
  kSkinP32NBT16 = 0x17,
  kSkinP16N16 = 0x18,
};

class SkinningContext : public RequestContext {
public:
  SkinningContext(const float* pPositionPalette, const float* pDirectionPalette, uint16_t nFirstBone,
                  uint16_t nBoneCount, void* pOutput, const void* pInput, int32_t nVertexCount)
      : m_pPositionPalette(pPositionPalette), m_pDirectionPalette(pDirectionPalette), m_nFirstBone(nFirstBone),
        m_nBoneCount(nBoneCount), m_pOutput(pOutput), m_pInput(pInput), m_nVertexCount(nVertexCount) {}

  const float* m_pPositionPalette;
  const float* m_pDirectionPalette;
  uint16_t m_nFirstBone;
  uint16_t m_nBoneCount;
  void* m_pOutput;
  const void* m_pInput;
  int32_t m_nVertexCount;
  NormalTopology* m_pTopology = nullptr;
};

#define ORV_SKINNING_CONTEXT(Name)                      \
  class Name final : public SkinningContext {           \
  public:                                               \
    using SkinningContext::SkinningContext;             \
    void Execute() override;                            \
  };
ORV_SKINNING_CONTEXT(Skinning_P_4W32)
ORV_SKINNING_CONTEXT(Skinning_PN_4W32)
ORV_SKINNING_CONTEXT(Skinning_PNB_4W32)
ORV_SKINNING_CONTEXT(Skinning_PNBT_4W32)
ORV_SKINNING_CONTEXT(Skinning_P32N16_4W32)
ORV_SKINNING_CONTEXT(Skinning_P32NBT16_4W32)
ORV_SKINNING_CONTEXT(Skinning_P16N16_4W32)
ORV_SKINNING_CONTEXT(Skinning_V_W4)
ORV_SKINNING_CONTEXT(Skinning_VN_W4)
ORV_SKINNING_CONTEXT(Skinning_VNB_W4)
ORV_SKINNING_CONTEXT(Skinning_VNBT_W4)
#undef ORV_SKINNING_CONTEXT

// True for the layout codes a skinning context exists for.
bool IsSkinningLayout(uint32_t nLayout);

// Builds the context of the layout in a worker slot (waiting for one when all are lent), with
// the current skin topology, and submits it. No request for an unknown code or while the
// worker is not running.
void CreateSkinningRequest(uint32_t nLayout, const float* pPositionPalette, const float* pDirectionPalette,
                           uint32_t nFirstBone, uint32_t nLastBone, void* pOutput, const void* pInput,
                           int32_t nVertexCount);
// The same for the skinned Qxd10 vertex kinds 64-79.
void CreateSkinningW4Request(uint32_t nKind, const float* pPositionPalette, const float* pDirectionPalette,
                             uint32_t nFirstBone, uint32_t nLastBone, void* pOutput, const void* pInput,
                             int32_t nVertexCount);

// The normalise rule shared with the morphing: +infinite squared length gives quiet NaNs, a
// zero length gives zero, else v / |v| on all four lanes.
void NormaliseVector(const float* pIn, float* pOut);

// Rebuilds the normals (the second vector of each vertex) of nVertexCount vertices of
// nStride bytes at pTarget from the topology's triangles. Triangles that name a vertex past
// the count get a zero face normal; only the vertices the topology covers are rewritten.
void RebuildNormals(NormalTopology& topology, float* pTarget, uint32_t nStride, uint32_t nVertexCount);

}  // namespace QX::Draw::Geometry
