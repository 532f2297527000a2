// Morph-target blending on the geometry worker: a submesh's skin-source vertices blended with
// the matching vertices of up to eight target streams by per-draw weights, rigid or skinned
// in the same pass by the base vertex's bones.
#pragma once
#include <cstdint>

#include "engine/draw/GeometryRequestManager.h"

namespace QX::Draw::Geometry {

constexpr uint32_t kMorphTargetMax = 8;

// 80 bytes with 32-bit pointers; built in the frame's request memory.
struct MorphRecord {
  const void* apTarget[kMorphTargetMax];
  float afWeight[kMorphTargetMax + 1];  // base weight first
  uint32_t nTargetCount;                // 0..8; a larger count blends the base only
  uint32_t anUnused[2];
};

class MorphingContextRigid : public RequestContext {
public:
  MorphingContextRigid(void* pOutput, const void* pInput, uint32_t nVertexCount, const MorphRecord* pRecord)
      : m_pOutput(pOutput), m_pInput(pInput), m_nVertexCount(nVertexCount), m_pRecord(pRecord) {}
  void* m_pOutput;
  const void* m_pInput;
  uint32_t m_nVertexCount;
  const MorphRecord* m_pRecord;
};

class MorphingContextSkin : public RequestContext {
public:
  MorphingContextSkin(const float* pPositionPalette, const float* pDirectionPalette, uint16_t nFirstBone,
                      uint16_t nBoneCount, void* pOutput, const void* pInput, uint32_t nVertexCount,
                      const MorphRecord* pRecord)
      : m_pPositionPalette(pPositionPalette), m_pDirectionPalette(pDirectionPalette), m_nFirstBone(nFirstBone),
        m_nBoneCount(nBoneCount), m_pOutput(pOutput), m_pInput(pInput), m_nVertexCount(nVertexCount),
        m_pRecord(pRecord) {}
  const float* m_pPositionPalette;
  const float* m_pDirectionPalette;
  uint16_t m_nFirstBone;
  uint16_t m_nBoneCount;
  void* m_pOutput;
  const void* m_pInput;
  uint32_t m_nVertexCount;
  const MorphRecord* m_pRecord;
};

#define ORV_MORPHING_CONTEXT(Name, Base) \
  class Name final : public Base {       \
  public:                                \
    using Base::Base;                    \
    void Execute() override;             \
  };
ORV_MORPHING_CONTEXT(Morphing_P, MorphingContextRigid)
ORV_MORPHING_CONTEXT(Morphing_PN, MorphingContextRigid)
ORV_MORPHING_CONTEXT(Morphing_PNB, MorphingContextRigid)
ORV_MORPHING_CONTEXT(Morphing_PNBT, MorphingContextRigid)
ORV_MORPHING_CONTEXT(Morphing_P_4W32, MorphingContextSkin)
ORV_MORPHING_CONTEXT(Morphing_PN_4W32, MorphingContextSkin)
ORV_MORPHING_CONTEXT(Morphing_PNB_4W32, MorphingContextSkin)
ORV_MORPHING_CONTEXT(Morphing_PNBT_4W32, MorphingContextSkin)
#undef ORV_MORPHING_CONTEXT

// Layout codes 0x10-0x13 only; no request otherwise or while the worker is not running.
void CreateMorphingSkinRequest(uint32_t nLayout, const float* pPositionPalette, const float* pDirectionPalette,
                               uint32_t nFirstBone, uint32_t nLastBone, void* pOutput, const void* pInput,
                               uint32_t nVertexCount, const MorphRecord* pRecord);
void CreateMorphingRigidRequest(uint32_t nLayout, void* pOutput, const void* pInput, uint32_t nVertexCount,
                                const MorphRecord* pRecord);

}  // namespace QX::Draw::Geometry
