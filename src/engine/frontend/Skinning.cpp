/*
 * Skins vertices on the CPU in two stages: a create call packs pointers, a bone range and a count
 * into a context built in a request manager slot, and the context's Execute later does the work.
 * The plain float layouts share one templated loop, followed by a normal rebuild where the vertex
 * has directions; the 52-byte layout has its own loop. Contexts keep bare pointers, so palettes,
 * input and output must stay valid until Execute has run.
 */
#include "engine/frontend/Skinning.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>

#include "engine/frontend/SkinKernels.h"
#include "engine/frontend/SkinTopology.h"

namespace QX::Draw::Geometry {

// Post constructs contexts in a slot without a size test of its own. The context classes add no
// members to SkinningContext, so this one size stands for the others.
static_assert(sizeof(Skinning_PNBT_4W32) <= RequestManager::kSlotSize, "a skinning context fits a worker slot");

namespace {

// An input vertex is eight floats longer than an output vertex: with kDirs = 3 the input advances
// 24 floats (96 bytes) and the output 16 (64 bytes). A zero or negative count writes nothing.
template <int kDirs>
void SkinVertices(const SkinningContext& c, float* pOut) {
  const auto* pIn = static_cast<const float*>(c.m_pInput);
  const Skin::Palette pal{c.m_pPositionPalette, c.m_pDirectionPalette, c.m_nFirstBone, c.m_nBoneCount};
  for (int32_t v = 0; v < c.m_nVertexCount; ++v) {
    Skin::SkinOne<kDirs>(pal, pIn, pOut);
    pIn += 4 * (kDirs + 1) + 8;
    pOut += 4 * (kDirs + 1);
  }
}

// The vertices are skinned straight into the output and their normals rebuilt there: the
// output is what skinning into the topology's result scratch and copying it out would give,
// without the copy.
template <int kDirs>
void SkinWithNormals(SkinningContext& c) {
  constexpr uint32_t kStride = 16 * (kDirs + 1);
  float* pOut = static_cast<float*>(c.m_pOutput);
  // The context's count is signed; converted without the clamp, -1 would become 4294967295 and
  // defeat the index checks in RebuildNormals.
  const uint32_t nCount = c.m_nVertexCount > 0 ? static_cast<uint32_t>(c.m_nVertexCount) : 0;
  SkinVertices<kDirs>(c, pOut);
  // Must follow the skinning, since the faces come from deformed positions. kDirs has to be at
  // least 1: at a 16-byte stride the normal would land on the next vertex's position.
  if (NormalTopology* t = c.m_pTopology) RebuildNormals(*t, pOut, kStride, nCount);
}

}  // namespace

void NormaliseVector(const float* pIn, float* pOut) { Skin::Store(pOut, Skin::Normalise(_mm_loadu_ps(pIn))); }

// Works in two passes, unit face normals into the scratch and then a sum per vertex. The aligned
// loads and stores need pTarget and the scratch on 16-byte boundaries and a stride that is a
// multiple of 16.
void RebuildNormals(NormalTopology& t, float* pTarget, uint32_t nStride, uint32_t nVertexCount) {
  const uint16_t* pTri = t.Triangles();
  float* pFace = t.FaceScratch();
  const uint32_t nFloats = nStride / 4;
  if (t.nTriangleCount && pTri && pFace) {
    for (uint32_t i = 0; i < t.nTriangleCount; ++i) {
      const uint32_t i0 = pTri[3 * i], i1 = pTri[3 * i + 1], i2 = pTri[3 * i + 2];
      __m128 n = _mm_setzero_ps();
      if (i0 < nVertexCount && i1 < nVertexCount && i2 < nVertexCount) {
        const __m128 v0 = _mm_load_ps(pTarget + nFloats * i0);
        const __m128 v1 = _mm_load_ps(pTarget + nFloats * i1);
        const __m128 v2 = _mm_load_ps(pTarget + nFloats * i2);
        // Normalising here gives each face equal weight in the vertex sums, whatever its area.
        // Swapping two indices of a triangle flips its normal.
        n = Skin::Normalise(Skin::Cross(_mm_sub_ps(v0, v1), _mm_sub_ps(v1, v2)));
      }
      _mm_store_ps(pFace + 4 * i, n);
    }
  }
  // One list of face numbers per vertex, in vertex order, each ended by 0xFFFF. For 0, 2, FFFF,
  // FFFF, 1, FFFF vertex 0 sums faces 0 and 2, vertex 1 gets a zero normal and vertex 2 takes face
  // 1. The cursor runs on across vertices, so none may be skipped.
  const uint16_t* pAdj = t.Adjacency();
  if (!pAdj || !pFace) return;
  const uint32_t nCovered = t.VertexCount() < nVertexCount ? t.VertexCount() : nVertexCount;
  for (uint32_t v = 0; v < nCovered; ++v) {
    __m128 s = _mm_setzero_ps();
    for (; *pAdj != 0xFFFF; ++pAdj) s = _mm_add_ps(s, _mm_load_ps(pFace + 4 * *pAdj));
    ++pAdj;
    _mm_store_ps(pTarget + nFloats * v + 4, Skin::Normalise(s));
  }
}

void Skinning_P_4W32::Execute() { SkinVertices<0>(*this, static_cast<float*>(m_pOutput)); }
void Skinning_PN_4W32::Execute() { SkinWithNormals<1>(*this); }
void Skinning_PNB_4W32::Execute() { SkinWithNormals<2>(*this); }
void Skinning_PNBT_4W32::Execute() { SkinWithNormals<3>(*this); }

void Skinning_P32N16_4W32::Execute() {
  const auto* pIn = static_cast<const uint8_t*>(m_pInput);
  auto* pOut = static_cast<uint8_t*>(m_pOutput);
  const Skin::Palette pal{m_pPositionPalette, m_pDirectionPalette, m_nFirstBone, m_nBoneCount};
  for (int32_t v = 0; v < m_nVertexCount; ++v, pIn += 52, pOut += 20) {
    float p[4];
    // Strides of 52 and 20 bytes do not keep 16-byte alignment, hence the copies through locals.
    // Copying back 12 bytes keeps the fourth lane out of the output.
    std::memcpy(p, pIn, 12);
    p[3] = 0.0f;
    int32_t anBone[4];
    float afWeight[4];
    std::memcpy(anBone, pIn + 20, 16);
    std::memcpy(afWeight, pIn + 36, 16);
    float q[4];
    Skin::Store(q, Skin::BlendPoint(pal, _mm_loadu_ps(p), anBone, afWeight));
    std::memcpy(pOut, q, 12);
  }
}

// Layouts without a kernel: the output keeps what it held.
void Skinning_P32NBT16_4W32::Execute() {}
void Skinning_P16N16_4W32::Execute() {}
void Skinning_V_W4::Execute() {}
void Skinning_VN_W4::Execute() {}
void Skinning_VNB_W4::Execute() {}
void Skinning_VNBT_W4::Execute() {}

// Tests the low byte alone: 0x213 passes as 0x13, while 0x14 and 0x23 fail.
bool IsSkinningLayout(uint32_t nLayout) {
  const uint32_t b = nLayout & 0xFF;
  if ((b >> 4) != 1) return false;
  switch (b & 0xF) {
    case 0: case 1: case 2: case 3: case 6: case 7: case 8: return true;
    default: return false;
  }
}

namespace {
template <class T>
void Post(const float* pPos, const float* pDir, uint32_t nFirst, uint32_t nLast, void* pOut, const void* pIn,
          int32_t nCount, bool bTopology) {
  const auto nFirst16 = static_cast<uint16_t>(nFirst);
  // The range is inclusive and kept in 16 bits: bones 10 to 14 give 5, and a last bone just below
  // the first gives 0.
  const auto nBones = static_cast<uint16_t>(static_cast<uint16_t>(nLast) - nFirst16 + 1);
  void* pSlot = RequestManager::Get().TakeSlot();
  if (!pSlot) return;
  T* p = new (pSlot) T(pPos, pDir, nFirst16, nBones, pOut, pIn, nCount);
  // The topology is picked up on the calling thread when the request is made, and before Submit,
  // after which the worker may already be running the context.
  if (bTopology) p->m_pTopology = QxModelGetNormalTopology();
  RequestManager::Get().Submit(p);
}
}  // namespace

void CreateSkinningRequest(uint32_t nLayout, const float* pPos, const float* pDir, uint32_t nFirst, uint32_t nLast,
                           void* pOut, const void* pIn, int32_t nCount) {
  if (!IsSkinningLayout(nLayout)) return;
  switch (nLayout & 0xF) {
    case 0: return Post<Skinning_P_4W32>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, true);
    case 1: return Post<Skinning_PN_4W32>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, true);
    case 2: return Post<Skinning_PNB_4W32>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, true);
    case 3: return Post<Skinning_PNBT_4W32>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, true);
    case 6: return Post<Skinning_P32N16_4W32>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, true);
    case 7: return Post<Skinning_P32NBT16_4W32>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, true);
    // Reached by code 8 alone, as IsSkinningLayout has refused the other values.
    default: return Post<Skinning_P16N16_4W32>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, true);
  }
}

void CreateSkinningW4Request(uint32_t nKind, const float* pPos, const float* pDir, uint32_t nFirst, uint32_t nLast,
                             void* pOut, const void* pIn, int32_t nCount) {
  // Bit 3 of the kind makes no difference to the choice: 65 and 73 both give Skinning_VN_W4. Kinds
  // outside 64 to 79 post nothing.
  switch (nKind) {
    case 65: case 67: case 73: case 75:
      return Post<Skinning_VN_W4>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, false);
    case 68: case 69: case 76: case 77:
      return Post<Skinning_VNB_W4>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, false);
    case 70: case 71: case 78: case 79:
      return Post<Skinning_VNBT_W4>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, false);
    case 64: case 66: case 72: case 74:
      return Post<Skinning_V_W4>(pPos, pDir, nFirst, nLast, pOut, pIn, nCount, false);
    default: return;
  }
}

}  // namespace QX::Draw::Geometry
