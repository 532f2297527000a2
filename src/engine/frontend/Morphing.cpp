/*
 * Blends morph targets into a base vertex stream on the geometry worker, with or without bone
 * skinning. A create function checks the layout code, takes a worker slot, builds the matching
 * context in it and submits it; the context's Execute then runs one of two templates, chosen by
 * how many direction vectors follow the position. Streams gathers the inputs and weights for both.
 * Contexts hold pointers only, so the record, palettes and vertex buffers must stay valid until
 * Execute has finished.
 */
#include "engine/frontend/Morphing.h"

#include <xmmintrin.h>

#include <new>

#include "engine/frontend/SkinKernels.h"

namespace QX::Draw::Geometry {

// The skinned contexts are the larger ones and share one set of fields, so testing one of them
// covers every type that Post builds.
static_assert(sizeof(Morphing_PNBT_4W32) <= RequestManager::kSlotSize, "a morphing context fits a worker slot");

namespace {

// Entry 0 is the base and entry i + 1 is target i, so afWeight is indexed like the streams and not
// like apTarget.
struct Streams {
  const float* apIn[kMorphTargetMax + 1];
  __m128 aw[kMorphTargetMax + 1];
  uint32_t n;  // streams including the base

  Streams(const void* pInput, const MorphRecord* r) {
    apIn[0] = static_cast<const float*>(pInput);
    // Without a record the base weight is 0, so positions come out as zero and not as an unmorphed
    // copy.
    aw[0] = _mm_set1_ps(r ? r->afWeight[0] : 0.0f);
    n = 1;
    // The arrays hold nine entries. A larger count returns here with n still 1, before any target
    // is read.
    if (!r || r->nTargetCount > kMorphTargetMax) return;
    for (uint32_t i = 0; i < r->nTargetCount; ++i) {
      apIn[i + 1] = static_cast<const float*>(r->apTarget[i]);
      aw[i + 1] = _mm_set1_ps(r->afWeight[i + 1]);
    }
    n = r->nTargetCount + 1;
  }
};

template <int kDirs>
void MorphRigid(const MorphingContextRigid& c) {
  // Input stride in floats: four per element, then four bone indices and four bone weights. With
  // three directions that is 4 * 4 + 8 = 24 floats, or 96 bytes.
  constexpr uint32_t kIn = 4 * (kDirs + 1) + 8;
  Streams s(c.m_pInput, c.m_pRecord);
  auto* pOut = static_cast<float*>(c.m_pOutput);
  for (uint32_t v = 0; v < c.m_nVertexCount; ++v) {
    for (int e = 0; e <= kDirs; ++e) {
      // Gather, then blend.
      __m128 g[kMorphTargetMax + 1];
      // Aligned loads and stores: each stream and the output must lie on 16-byte boundaries.
      for (uint32_t i = 0; i < s.n; ++i) g[i] = _mm_load_ps(s.apIn[i] + 4 * e);
      __m128 acc = _mm_mul_ps(s.aw[0], g[0]);
      for (uint32_t i = 1; i < s.n; ++i) acc = _mm_add_ps(acc, _mm_mul_ps(s.aw[i], g[i]));
      // Weights are used as given and need not sum to 1. Directions are normalised after blending,
      // while positions keep the weighted sum.
      _mm_store_ps(pOut + 4 * e, e == 0 ? acc : Skin::Normalise(acc));
    }
    // The bone data is stepped over but not written, so the output is packed at 4 * (kDirs + 1)
    // floats a vertex.
    for (uint32_t i = 0; i < s.n; ++i) s.apIn[i] += kIn;
    pOut += 4 * (kDirs + 1);
  }
}

template <int kDirs>
void MorphSkin(const MorphingContextSkin& c) {
  constexpr uint32_t kIn = 4 * (kDirs + 1) + 8;
  Streams s(c.m_pInput, c.m_pRecord);
  const Skin::Palette pal{c.m_pPositionPalette, c.m_pDirectionPalette, c.m_nFirstBone, c.m_nBoneCount};
  auto* pOut = static_cast<float*>(c.m_pOutput);
  for (uint32_t v = 0; v < c.m_nVertexCount; ++v) {
    const float* pBase = s.apIn[0];
    int32_t anBone[4];
    std::memcpy(anBone, pBase + 4 * (kDirs + 1), 16);
    Skin::Bones b;
    // Only the base vertex supplies bones, and they transform the targets too. When they cannot be
    // loaded the whole vertex is written as zeros, which keeps later vertices in place.
    if (!b.Load(pal, anBone, pBase + 4 * (kDirs + 1) + 4, kDirs > 0)) {
      for (int e = 0; e <= kDirs; ++e) _mm_store_ps(pOut + 4 * e, _mm_setzero_ps());
    } else {
      for (int e = 0; e <= kDirs; ++e) {
        __m128 acc = _mm_setzero_ps();
        for (uint32_t i = 0; i < s.n; ++i) {
          const __m128 x = _mm_load_ps(s.apIn[i] + 4 * e);
          acc = _mm_add_ps(acc, _mm_mul_ps(s.aw[i], e == 0 ? b.Point(x) : b.Direction(x)));
        }
        _mm_store_ps(pOut + 4 * e, e == 0 ? acc : Skin::Normalise(acc));
      }
    }
    for (uint32_t i = 0; i < s.n; ++i) s.apIn[i] += kIn;
    pOut += 4 * (kDirs + 1);
  }
}

// Only the low byte counts: 0x13 and 0x113 both pass, 0x14 and 0x23 do not.
bool MorphLayout(uint32_t nLayout) { return ((nLayout & 0xFF) >> 4) == 1 && (nLayout & 0xF) <= 3; }

template <class T, class... A>
void Post(A... args) {
  void* p = RequestManager::Get().TakeSlot();
  if (!p) return;
  RequestManager::Get().Submit(new (p) T(args...));
}

}  // namespace

void Morphing_P::Execute() { MorphRigid<0>(*this); }
void Morphing_PN::Execute() { MorphRigid<1>(*this); }
void Morphing_PNB::Execute() { MorphRigid<2>(*this); }
void Morphing_PNBT::Execute() { MorphRigid<3>(*this); }
void Morphing_P_4W32::Execute() { MorphSkin<0>(*this); }
void Morphing_PN_4W32::Execute() { MorphSkin<1>(*this); }
void Morphing_PNB_4W32::Execute() { MorphSkin<2>(*this); }
void Morphing_PNBT_4W32::Execute() { MorphSkin<3>(*this); }

void CreateMorphingSkinRequest(uint32_t nLayout, const float* pPos, const float* pDir, uint32_t nFirst,
                               uint32_t nLast, void* pOut, const void* pIn, uint32_t nCount,
                               const MorphRecord* pRecord) {
  if (!MorphLayout(nLayout)) return;
  const auto f = static_cast<uint16_t>(nFirst);
  // The last bone is inclusive: first 5 and last 7 give 3 bones.
  const auto nBones = static_cast<uint16_t>(static_cast<uint16_t>(nLast) - f + 1);
  switch (nLayout & 0xF) {
    case 0: return Post<Morphing_P_4W32>(pPos, pDir, f, nBones, pOut, pIn, nCount, pRecord);
    case 1: return Post<Morphing_PN_4W32>(pPos, pDir, f, nBones, pOut, pIn, nCount, pRecord);
    case 2: return Post<Morphing_PNB_4W32>(pPos, pDir, f, nBones, pOut, pIn, nCount, pRecord);
    default: return Post<Morphing_PNBT_4W32>(pPos, pDir, f, nBones, pOut, pIn, nCount, pRecord);
  }
}

void CreateMorphingRigidRequest(uint32_t nLayout, void* pOut, const void* pIn, uint32_t nCount,
                                const MorphRecord* pRecord) {
  if (!MorphLayout(nLayout)) return;
  switch (nLayout & 0xF) {
    case 0: return Post<Morphing_P>(pOut, pIn, nCount, pRecord);
    case 1: return Post<Morphing_PN>(pOut, pIn, nCount, pRecord);
    case 2: return Post<Morphing_PNB>(pOut, pIn, nCount, pRecord);
    default: return Post<Morphing_PNBT>(pOut, pIn, nCount, pRecord);
  }
}

}  // namespace QX::Draw::Geometry
