/*
 * Parses a model image in place and answers bounds and segment queries from its triangle strips.
 * Open must succeed first: it validates the header and records where the descriptor, index and
 * vertex blocks lie. The queries then walk group to bone matrix to submesh to indices, skipping
 * skinned groups and anything that fails a check. Nothing is copied, so the caller's bytes must
 * outlive the object's use.
 */
#include "game/object/core/ModelGeometry.h"

#include <cstring>

#include "core/RelOffset.h"
#include "core/math/Matrix.h"
#include "game/object/core/IntersectManager.h"

namespace ORV {

namespace {
using zylib::Matrix44;
using zylib::Vector4;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Copies the bytes because the float may lie at an unaligned address, where a pointer cast would
// be undefined behaviour.
float F32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
// Sets w to 1 so that a bone matrix's translation applies to the point.
Vector4 Position(const uint8_t* p) { return {F32(p), F32(p + 4), F32(p + 8), 1.0f}; }
Vector4 Transform(const Matrix44& m, const Vector4& v) {
  Vector4 r = v;
  m.TransformVector4(&r);
  return r;
}
}  // namespace

// Only the low four bits of the layout count. Layout 5 with attribute 18 gives 6 + 2 = 8 words, or
// 32 bytes. An unlisted attribute adds nothing, while an unlisted layout returns 0, which makes
// GetSubmesh refuse the submesh.
uint32_t COrv7ModelGeometry::VertexStrideWords(uint8_t uLayout, uint8_t uAttribute) {
  uint32_t p = 0;
  switch (uLayout & 0x0F) {
    case 0: case 4: p = 4; break;
    case 5: p = 6; break;
    case 6: p = 5; break;
    case 7: p = 9; break;
    default: return 0;
  }
  uint32_t a = 0;
  switch (uAttribute) {
    case 16: a = 1; break;
    case 17: case 18: case 32: a = 2; break;
    case 19: case 20: case 34: a = 3; break;
    case 21: case 33: case 36: a = 4; break;
    case 35: a = 5; break;
    case 37: a = 6; break;
    default: a = 0; break;
  }
  return p + a;
}

bool COrv7ModelGeometry::Open(const void* pData, size_t nSize) {
  // Cleared before any check, so a failed Open leaves the object closed with no groups, even if an
  // earlier image was open.
  m_pImage = nullptr;
  m_nGroups = 0;
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  if (!p) return false;
  if (nSize >= 16 && std::memcmp(p, "GIDX", 4) == 0) {
    // From here p is the image start, and every later offset counts from it, not from the GIDX
    // block.
    p += 16;
    nSize -= 16;
  }
  if (nSize < kHeaderSize) return false;
  if (std::memcmp(p, "QDXR", 4) != 0 && std::memcmp(p, "QDP3", 4) != 0) return false;
  if (p[8] != 2 || p[9] != 0) return false;
  const uint32_t nTotal = RelReadU32(p + 4);
  if (nTotal < kHeaderSize || nTotal > nSize) return false;
  // Held in 64 bits so the sums below cannot wrap and slip a huge size past the checks.
  const uint64_t nDescriptor = RelReadU32(p + 16) & 0xFFFFFu;
  const uint64_t nIndex = RelReadU32(p + 20);
  const uint64_t nVertex = RelReadU32(p + 24);
  const uint64_t nDescEnd = kHeaderSize + nDescriptor;
  if (nDescEnd + nIndex + nVertex > nTotal) return false;
  const uint32_t nGroups = U16(p + 10);
  // Proves the whole group table lies inside the descriptor block, which lets Group check only the
  // index. Two groups need 48 + 2 * 48 = 144 bytes.
  if (kHeaderSize + static_cast<uint64_t>(nGroups) * kGroupSize > nDescEnd) return false;
  m_pImage = p;
  m_nSize = nTotal;
  m_nGroups = static_cast<int32_t>(nGroups);
  m_nFirstBone = U16(p + 12);
  m_nLastBone = U16(p + 14);
  m_nDescriptorEnd = static_cast<size_t>(nDescEnd);
  // The blocks are contiguous: with a descriptor size of 208 and 64 index bytes, indices start at
  // 256 and vertices at 320.
  m_nIndexAt = m_nDescriptorEnd;
  m_nIndexSize = static_cast<size_t>(nIndex);
  m_nVertexAt = m_nIndexAt + m_nIndexSize;
  m_nVertexSize = static_cast<size_t>(nVertex);
  return true;
}

const uint8_t* COrv7ModelGeometry::Group(int32_t nGroup) const {
  if (!m_pImage || nGroup < 0 || nGroup >= m_nGroups) return nullptr;
  return m_pImage + kHeaderSize + static_cast<size_t>(nGroup) * kGroupSize;
}

// The clamp comes before the matrix count check. With a header range of 2 to 5, bone 9 becomes 5;
// if only four matrices were given, the result is null and callers skip the group.
const Matrix44* COrv7ModelGeometry::BoneOf(const uint8_t* g, const Matrix44* pBones, int32_t nBones) const {
  uint32_t b = U16(g + 40);
  if (b < m_nFirstBone) b = m_nFirstBone;
  if (b > m_nLastBone) b = m_nLastBone;
  if (!pBones || nBones <= 0 || b >= static_cast<uint32_t>(nBones)) return nullptr;
  return &pBones[b];
}

// Fills the output only on success. It checks that the index and vertex ranges fit their blocks,
// but not the index values, so callers must compare each one with nVertices before using it.
bool COrv7ModelGeometry::GetSubmesh(const uint8_t* g, uint32_t s, Submesh* out) const {
  const uint64_t nFirst = RelReadU32(g + 44);
  const uint64_t nAt = nFirst + static_cast<uint64_t>(s) * kSubmeshSize;
  // Submesh records follow the group records and stay inside the descriptor block.
  const uint64_t nGroupsEnd = kHeaderSize + static_cast<uint64_t>(m_nGroups) * kGroupSize;
  if (nFirst < nGroupsEnd || nAt + kSubmeshSize > m_nDescriptorEnd) return false;
  const uint8_t* m = m_pImage + nAt;
  const uint64_t nIndexOffset = RelReadU32(m);
  const uint64_t nVertexOffset = RelReadU32(m + 4);
  const uint32_t nVertices = U16(m + 12);
  const uint32_t nStride = VertexStrideWords(m[14], m[15]) * 4;
  const uint32_t nIndices = U16(m + 32);
  // A position is three floats, so a stride under 12 bytes cannot hold one.
  if (nStride < 12) return false;
  if (nIndexOffset + static_cast<uint64_t>(nIndices) * 2 > m_nIndexSize) return false;
  if (nVertexOffset + static_cast<uint64_t>(nVertices) * nStride > m_nVertexSize) return false;
  out->pIndices = m_pImage + m_nIndexAt + nIndexOffset;
  out->nIndices = nIndices;
  out->pVertices = m_pImage + m_nVertexAt + nVertexOffset;
  out->nVertices = nVertices;
  out->nStrideBytes = nStride;
  return true;
}

// The sphere is as stored, with no bone matrix applied. Either output may be null.
bool COrv7ModelGeometry::GetGroupSphere(int32_t nGroup, Vector4* pCentre, float* pRadius) const {
  const uint8_t* g = Group(nGroup);
  if (!g || (U16(g + 38) & kGroupSkinned) != 0) return false;
  if (pCentre) *pCentre = Position(g);
  if (pRadius) *pRadius = F32(g + 12);
  return true;
}

// The box is only grown, so the caller must initialise it; it stays untouched when the result is
// false.
bool COrv7ModelGeometry::GetBounds(const Matrix44* pBones, int32_t nBones, float* pBox) const {
  bool bAny = false;
  for (int32_t n = 0; n < m_nGroups; ++n) {
    const uint8_t* g = Group(n);
    if ((U16(g + 38) & kGroupSkinned) != 0) continue;
    const Matrix44* pBone = BoneOf(g, pBones, nBones);
    if (!pBone) continue;
    const uint32_t nSubmeshes = U16(g + 42);
    for (uint32_t s = 0; s < nSubmeshes; ++s) {
      Submesh sm;
      if (!GetSubmesh(g, s, &sm)) continue;
      for (uint32_t i = 0; i < sm.nIndices; ++i) {
        const uint16_t k = U16(sm.pIndices + i * 2);
        // 0xFFFF separates strips and is not a vertex.
        if (k == 0xFFFF || k >= sm.nVertices) continue;
        GrowBounds(pBox, Transform(*pBone, Position(sm.pVertices + static_cast<size_t>(k) * sm.nStrideBytes)));
        bAny = true;
      }
    }
  }
  return bAny;
}

bool COrv7ModelGeometry::IntersectSegment(const Matrix44* pBones, int32_t nBones, int32_t nGroup, const Vector4& p,
                                          const Vector4& q, float* pT, Vector4* pHit, Vector4* pNormal) const {
  // Starting at 1 with a strict comparison means a hit exactly at the segment's end is not
  // reported, and the first of two equal hits wins.
  float fBest = 1.0f;
  bool bHit = false;
  Vector4 bestHit = {0, 0, 0, 1}, bestNormal = {0, 0, 0, 0};
  const Matrix44* pBestBone = nullptr;
  const float afMin[3] = {p.x < q.x ? p.x : q.x, p.y < q.y ? p.y : q.y, p.z < q.z ? p.z : q.z};
  const float afMax[3] = {p.x > q.x ? p.x : q.x, p.y > q.y ? p.y : q.y, p.z > q.z ? p.z : q.z};
  for (int32_t n = 0; n < m_nGroups; ++n) {
    if (nGroup != -1 && n != nGroup) continue;
    const uint8_t* g = Group(n);
    if ((U16(g + 38) & kGroupSkinned) != 0) continue;
    const Matrix44* pBone = BoneOf(g, pBones, nBones);
    if (!pBone) continue;
    const Vector4 c = Transform(*pBone, Position(g));
    const float r = F32(g + 12);
    const float afC[3] = {c.x, c.y, c.z};
    bool bOutside = false;
    // Compares the segment's box with the sphere's box on each axis. A segment spanning x 0 to 4
    // misses a centre at 7 with radius 2, since 4 < 5.
    for (int i = 0; i < 3; ++i) bOutside = bOutside || afMax[i] < afC[i] - r || afMin[i] > afC[i] + r;
    if (bOutside) continue;
    Matrix44 inverse;
    Vector4 det;
    Matrix44::Inverse(&inverse, &det, *pBone);
    // Skips a bone whose matrix has no usable inverse. Written as a negated test, it also rejects
    // a NaN determinant.
    if (!(det.x > zylib::kTinyThreshold || det.x < -zylib::kTinyThreshold)) continue;
    // Moving the two endpoints into bone space avoids transforming every vertex. An affine matrix
    // keeps the parameter along the segment, so t stays comparable between groups with different
    // bones.
    const Vector4 lp = Transform(inverse, {p.x, p.y, p.z, 1.0f});
    const Vector4 lq = Transform(inverse, {q.x, q.y, q.z, 1.0f});
    const uint32_t nSubmeshes = U16(g + 42);
    for (uint32_t s = 0; s < nSubmeshes; ++s) {
      Submesh sm;
      if (!GetSubmesh(g, s, &sm)) continue;
      uint32_t k = 0;
      uint16_t aWindow[3] = {0, 0, 0};
      for (uint32_t i = 0; i < sm.nIndices; ++i) {
        const uint16_t v = U16(sm.pIndices + i * 2);
        if (v == 0xFFFF || k >= sm.nVertices) {
          k = 0;
          if (v == 0xFFFF) continue;
        }
        aWindow[0] = aWindow[1];
        aWindow[1] = aWindow[2];
        aWindow[2] = v;
        ++k;
        if (k < 3) continue;
        // A bad index still enters the window, so it drops just the triangles that contain it and
        // the strip's winding order carries on.
        if (aWindow[0] >= sm.nVertices || aWindow[1] >= sm.nVertices || aWindow[2] >= sm.nVertices) continue;
        // Every second strip triangle is wound the other way, so its outer indices are swapped to
        // keep normals on one side. Strip 0, 1, 2, 3 gives (0, 1, 2) at k = 3 and (3, 2, 1) at k =
        // 4.
        const uint16_t i0 = (k & 1) ? aWindow[0] : aWindow[2];
        const uint16_t i2 = (k & 1) ? aWindow[2] : aWindow[0];
        const Vector4 a = Position(sm.pVertices + static_cast<size_t>(i0) * sm.nStrideBytes);
        const Vector4 b = Position(sm.pVertices + static_cast<size_t>(aWindow[1]) * sm.nStrideBytes);
        const Vector4 cc = Position(sm.pVertices + static_cast<size_t>(i2) * sm.nStrideBytes);
        float t;
        Vector4 x, nrm;
        if (SegmentHitsTriangle(lp, lq, a, b, cc, &t, &x, &nrm) && t < fBest) {
          fBest = t;
          bestHit = x;
          bestNormal = nrm;
          // The hit is still in this bone's space, so its matrix is remembered for the conversion
          // after the loops.
          pBestBone = pBone;
          bHit = true;
        }
      }
    }
  }
  if (!bHit) return false;
  if (pT) *pT = fBest;
  if (pHit) *pHit = Transform(*pBestBone, {bestHit.x, bestHit.y, bestHit.z, 1.0f});
  // A w of 0 keeps the bone's translation out of the direction.
  if (pNormal) *pNormal = Transform(*pBestBone, {bestNormal.x, bestNormal.y, bestNormal.z, 0.0f});
  return true;
}

}  // namespace ORV
