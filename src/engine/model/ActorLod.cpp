// The actor's level-of-detail update: the rule by model kind, the per-group and skinned rules and
// the parts rule of aircraft.
#include <cfloat>
#include <cmath>

#include "engine/frontend/QxFrontEnd.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "render/RenderTexturePool.h"

namespace ORV {

namespace {

// Row vector times matrix: w 1 adds the translation in row 3, while w 0 would turn the vector
// without moving it.
zylib::Vector4 Transform(const zylib::Vector4& v, const zylib::Matrix44& m) {
  zylib::Vector4 r;
  r.x = v.x * m.row[0].x + v.y * m.row[1].x + v.z * m.row[2].x + v.w * m.row[3].x;
  r.y = v.x * m.row[0].y + v.y * m.row[1].y + v.z * m.row[2].y + v.w * m.row[3].y;
  r.z = v.x * m.row[0].z + v.y * m.row[1].z + v.z * m.row[2].z + v.w * m.row[3].z;
  r.w = v.x * m.row[0].w + v.y * m.row[1].w + v.z * m.row[2].w + v.w * m.row[3].w;
  return r;
}

void AddOffset(zylib::Vector4* p, const zylib::Vector4* pOffset) {
  if (!pOffset) return;
  p->x += pOffset->x;
  p->y += pOffset->y;
  p->z += pOffset->z;
}

const zylib::Vector4& CameraUp(const COrv7CameraSet& cameras) { return cameras.m_mtxCamera.row[1]; }

}  // namespace

int32_t COrv7Actor::UpdateLodAndVisibility(const zylib::Vector4* pOffset, const zylib::Matrix44* pMatrix,
                                           int32_t nFrustum) {
  return UpdateLodAndVisibility(pOffset, pMatrix, nFrustum, COrv7CameraSet::GetInstance(), QxDisplayAspectRatio);
}

// Picks one rule per call. A matrix, own or passed in, leads to the sphere rule, and the own
// matrix wins because pMatrix is then replaced by null. Kind 1 goes by parts; the others go by
// skin or by groups, depending on the reference slot's mesh set. The result is nonzero when the
// actor is not culled.
int32_t COrv7Actor::UpdateLodAndVisibility(const zylib::Vector4* pOffset, const zylib::Matrix44* pMatrix,
                                           int32_t nFrustum, const COrv7CameraSet& cameras, float fAspect) {
  if ((m_uFlags & kOwnMatrix) != 0 || pMatrix) {
    UpdateLodBySphere(pOffset, (m_uFlags & kOwnMatrix) != 0 ? nullptr : pMatrix, nFrustum, cameras, fAspect);
    return (m_uFlags & kCulled) == 0;
  }
  if (m_nKind == 1) return UpdateLodByParts(pOffset, nFrustum, cameras);
  // The centre starts again from the model-space sphere on each call, because the skinned and
  // group rules overwrite it with a world position; keeping the last result would transform it
  // twice.
  m_vWorldSphere = m_nDamagedShown ? m_vSphereB : m_vSphereA;
  m_vWorldSphere.w = m_fWorldRadius;
  int32_t nRef;
  // Reference slot: 10 for this model kind, 5 or else 6 while damage is shown and damaged slots
  // exist, otherwise 0 or else 1.
  if ((m_uModelListFlags & 0xF0000u) == 0x60000u) nRef = 10;
  else if (m_nDamagedShown && m_nHasDamagedSlots) nRef = GetSlot(5) ? 5 : 6;
  else nRef = GetSlot(0) ? 0 : 1;
  const COrv7ActorModel* p = GetSlot(nRef);
  // Without meshes and a skeleton in the reference slot no rule runs, and the cull state of the
  // previous update is reported.
  if (!p || !p->m_pMeshSet || !p->m_pState || !p->m_pState->m_pSkeleton) return (m_uFlags & kCulled) == 0;
  if (p->m_pMeshSet->HasSkinSource()) UpdateLodSkinned(pOffset, nFrustum, cameras, fAspect, *p);
  else UpdateLodByGroups(pOffset, nFrustum, cameras, fAspect, nRef, (m_uFlags & kAltGroupRule) != 0);
  return (m_uFlags & kCulled) == 0;
}

void COrv7Actor::UpdateLodSkinned(const zylib::Vector4* pOffset, int32_t nFrustum, const COrv7CameraSet& cameras,
                                  float fAspect, const COrv7ActorModel& ref) {
  const float r = ScreenRatio(fAspect);
  // Size and minimum meet in the unscaled unit: with r at 1, a minimum of 6.48 becomes 0.01, and a
  // size of 0.02 is stored as 12.96 in m_fScreenSize.
  const float fMinimum = m_fSphereMinimum / 648.0f * r;
  const COrv7ActorSkeleton* pSkel = ref.m_pState->m_pSkeleton;
  zylib::Vector4 c;
  // A reference node index past the skeleton falls back to the sphere centre moved by the actor's
  // world matrix.
  if (m_uReferenceNode < pSkel->GetNodeCount()) {
    c = pSkel->GetNodeWorldMatrix(static_cast<int32_t>(m_uReferenceNode))->row[3];
  } else {
    c = Transform({m_vWorldSphere.x, m_vWorldSphere.y, m_vWorldSphere.z, 1.0f}, m_mtxWorld);
  }
  AddOffset(&c, pOffset);
  m_vWorldSphere = {c.x, c.y, c.z, m_vWorldSphere.w};
  const bool bInside = TestSphereInFrustum(cameras, &m_vWorldSphere.x, nFrustum) != 0;
  const float size = bInside ? ScreenSize(m_vWorldSphere, *cameras.m_pViewProjection, CameraUp(cameras)) : 0.0f;
  if (bInside && size != 0.0f) m_uFlags &= ~kCulled;
  else m_uFlags |= kCulled;
  // Starts from no level and no marked slot; ChooseLevel clears kNoLevel only once it has marked a
  // slot that holds a model.
  m_uFlags |= kNoLevel;
  ClearDrawnFlags();
  m_fScreenSize = size * 648.0f * r;
  ChooseLevel(size, fMinimum);
}

// The first threshold that the stored screen size exceeds wins, so thresholds are meant to
// descend. With 200, 80, 20 and a size of 100, level 0 fails and level 1 is taken; if its slot is
// empty the loop goes on to level 2. Below the minimum no slot is marked and the current level
// keeps its old value.
void COrv7Actor::ChooseLevel(float size, float fMinimum) {
  if (size < fMinimum) return;
  // A single level skips the thresholds: passing the minimum is enough.
  if (m_nLevelCount <= 1) {
    m_nCurrentLevel = 0;
    m_nChosenSlot = m_nBaseSlot;
    if (GetSlot(m_nBaseSlot)) {
      MarkSlotDrawn(m_nBaseSlot);
      m_uFlags &= ~kNoLevel;
    }
    return;
  }
  for (int32_t i = 0; i < m_nLevelCount && i < 5; ++i) {
    if (!(m_fScreenSize > static_cast<float>(m_anThresholds[i]))) continue;
    m_nCurrentLevel = i;
    m_nChosenSlot = m_nBaseSlot + i;
    if (GetSlot(m_nChosenSlot)) {
      MarkSlotDrawn(m_nChosenSlot);
      m_uFlags &= ~kNoLevel;
      return;
    }
  }
}

// Sizes the actor by its whole sphere and, where the mesh pass runs, by its largest mesh, then
// picks a level as ChooseLevel does. The caller has already checked that slot nRef has a mesh set,
// a state and a skeleton, so they are used here without tests.
void COrv7Actor::UpdateLodByGroups(const zylib::Vector4* pOffset, int32_t nFrustum, const COrv7CameraSet& cameras,
                                   float fAspect, int32_t nRef, bool bAlternative) {
  const float r = ScreenRatio(fAspect);
  const float fMinimum = m_fRigidMinimum / 648.0f * r;
  float fMeshMinimum;
  uint32_t nKeep;
  MeshMinimum(&fMeshMinimum, &nKeep);
  if (bAlternative) fMeshMinimum *= r;
  const bool bKind6 = (m_uModelListFlags & 0xF0000u) == 0x60000u;
  const zylib::Matrix44& vp = *cameras.m_pViewProjection;
  const zylib::Vector4& up = CameraUp(cameras);

  const COrv7ActorModel* pRef = GetSlot(nRef);
  const COrv7ActorSkeleton* pSkel = pRef->m_pState->m_pSkeleton;
  const uint32_t nNodes = pSkel->GetNodeCount();
  // Node matrices lie in one array, so the pointer to node 0 is indexed by bone further on; a
  // skeleton without nodes gives null.
  const zylib::Matrix44* pNodes = nNodes ? pSkel->GetNodeWorldMatrix(0) : nullptr;
  zylib::Vector4 c = Transform({m_vWorldSphere.x, m_vWorldSphere.y, m_vWorldSphere.z, 1.0f},
                               pNodes ? pNodes[0] : m_mtxWorld);
  AddOffset(&c, pOffset);
  m_vWorldSphere = {c.x, c.y, c.z, m_vWorldSphere.w};
  float size = 0.0f;
  if (TestSphereInFrustum(cameras, &m_vWorldSphere.x, nFrustum)) size = ScreenSize(m_vWorldSphere, vp, up);
  if (bAlternative && bKind6) ClearDrawnFlags();
  // The alternative rule skips the mesh pass while the undamaged model is shown, and the whole
  // sphere alone decides. Otherwise the order matters: spheres first, then their frustum states,
  // then the screen sizes. Taking the larger size keeps an actor visible when a mesh counts
  // although the whole sphere does not.
  if (!bAlternative || m_nDamagedShown) {
    COrv7ActorMeshSet& m = *pRef->m_pMeshSet;
    ComputeMeshSpheres(m, pNodes, nNodes, pOffset, m_fMeshSphereScale);
    CullMeshes(m, cameras, nKeep, nFrustum);
    const float fMeshSize = MeshScreenSizes(m, up, vp, fMeshMinimum, nKeep);
    if (fMeshSize > size) size = fMeshSize;
  }
  if (size == 0.0f) m_uFlags |= kCulled;
  else m_uFlags &= ~kCulled;
  m_fScreenSize = size * 648.0f * r;
  m_uFlags |= kNoLevel;
  ClearDrawnFlags();

  // This model kind has the single slot 10, so only the minimum is tested and thresholds play no
  // part.
  if (bKind6) {
    if (size >= fMinimum) {
      MarkSlotDrawn(10);
      m_uFlags &= ~kNoLevel;
    }
    return;
  }
  int32_t nMarked = -1;
  if (size >= fMinimum) {
    for (int32_t i = 0; i < m_nLevelCount && i < 5; ++i) {
      if (!(m_fScreenSize > static_cast<float>(m_anThresholds[i]))) continue;
      m_nCurrentLevel = i;
      m_nChosenSlot = m_nBaseSlot + i;
      if (GetSlot(m_nChosenSlot)) {
        nMarked = m_nChosenSlot;
        break;
      }
    }
  }
  // When no level qualifies, the last level's slot is marked but kNoLevel stays set, so a mark
  // alone does not prove that a level was chosen. With three levels that is slot 2, or slot 7 for
  // the damaged set, which starts at 5.
  if (nMarked < 0) {
    MarkSlotDrawn(m_nDamagedShown && m_nHasDamagedSlots ? m_nLevelCount + 4 : m_nLevelCount - 1);
    return;
  }
  MarkSlotDrawn(nMarked);
  m_uFlags &= ~kNoLevel;
  if (nMarked == nRef) return;
  // The chosen level's own groups get their spheres and frustum states.
  const COrv7ActorModel* pChosen = GetSlot(nMarked);
  // A chosen slot without meshes or state stays marked; only its sphere and frustum pass is left
  // out.
  if (!pChosen->m_pMeshSet || !pChosen->m_pState) return;
  const COrv7ActorSkeleton* pOwn = pChosen->m_pState->m_pSkeleton;
  const uint32_t nOwnNodes = pOwn ? pOwn->GetNodeCount() : 0;
  ComputeMeshSpheres(*pChosen->m_pMeshSet, nOwnNodes ? pOwn->GetNodeWorldMatrix(0) : nullptr, nOwnNodes, pOffset,
                     m_fMeshSphereScale);
  CullMeshes(*pChosen->m_pMeshSet, cameras, nKeep, nFrustum);
}

// Boxes the group spheres, placed by their bone matrices, and returns the box centre with half the
// diagonal as radius. One group of radius 3 at the origin gives half sides of 3 and a radius of
// sqrt(27), about 5.2, so the result is looser than the input. Group radii are used as they are,
// without the scale of the node matrix.
zylib::Vector4 COrv7Actor::BoundingSphereFromMeshes(const COrv7ActorMeshSet& m, const zylib::Matrix44* pNodes,
                                                    uint32_t nNodes, const zylib::Vector4& sphere, bool bMerge) {
  float lo[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
  float hi[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
  auto grow = [&](const zylib::Vector4& c, float fRadius, float fLane) {
    const float v[3] = {c.x, c.y, c.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::fmin(lo[k], v[k] - fRadius);
      hi[k] = std::fmax(hi[k], v[k] + fRadius);
    }
    lo[3] = std::fmin(lo[3], fLane);
    hi[3] = std::fmax(hi[3], fLane);
  };
  for (uint32_t i = 0; i < m.GetGroupCount(); ++i) {
    zylib::Vector4 s;
    uint16_t nBone = 0;
    // Groups without a sphere or with a bone outside the node array are left out; a null pNodes
    // leaves out all of them.
    if (!m.GetGroupSphere(i, &s, &nBone) || !pNodes || nBone >= nNodes) continue;
    grow(Transform({s.x, s.y, s.z, 1.0f}, pNodes[nBone]), s.w, 1.0f);
  }
  if (bMerge) grow(sphere, sphere.w, sphere.w);
  float sum = 0.0f;
  float c[4];
  for (int k = 0; k < 4; ++k) {
    c[k] = lo[k] * 0.5f + hi[k] * 0.5f;
    const float h = hi[k] * 0.5f - lo[k] * 0.5f;
    sum += h * h;
  }
  return {c[0], c[1], c[2], std::sqrt(sum)};
}

// Works out one sphere around the parts of the current display mode and sets only the cull flag;
// it neither picks a level nor touches the drawn marks.
int32_t COrv7Actor::UpdateLodByParts(const zylib::Vector4* pOffset, int32_t nFrustum, const COrv7CameraSet& cameras) {
  static const int32_t kMode1[] = {1, 2}, kMode34[] = {0, 4, 5, 1, 2}, kOther[] = {0, 4, 5};
  const int32_t* pSlots = kOther;
  int32_t n = 3;
  if (m_nDisplayMode == 1) pSlots = kMode1, n = 2;
  else if (m_nDisplayMode == 3 || m_nDisplayMode == 4) pSlots = kMode34, n = 5;
  bool bFirst = true;
  for (int32_t i = 0; i < n; ++i) {
    const COrv7ActorModel* p = GetSlot(pSlots[i]);
    if (!p || !p->m_pMeshSet || !p->m_pState || !p->m_pState->m_pSkeleton) continue;
    const COrv7ActorSkeleton* pSkel = p->m_pState->m_pSkeleton;
    const uint32_t nNodes = pSkel->GetNodeCount();
    // The first usable part replaces the sphere of the previous update, and later parts merge with
    // the running result. Merging from the start would let the sphere grow from update to update.
    m_vWorldSphere = BoundingSphereFromMeshes(*p->m_pMeshSet, nNodes ? pSkel->GetNodeWorldMatrix(0) : nullptr, nNodes,
                                              m_vWorldSphere, !bFirst);
    bFirst = false;
  }
  // The offset is added once, after the union; inside the loop it would shift the earlier parts
  // again with each further part.
  AddOffset(&m_vWorldSphere, pOffset);
  const int32_t nInside = TestSphereInFrustum(cameras, &m_vWorldSphere.x, nFrustum);
  if (nInside) m_uFlags &= ~kCulled;
  else m_uFlags |= kCulled;
  return nInside;
}

}  // namespace ORV
