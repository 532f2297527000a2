/*
 * Works out where an effect sits and how it is turned, from its owner, a model bone, a composite
 * element or the camera. Setup records the sources and runs both update steps once. After that
 * RefreshOwner fetches the owner or bone pose and saves it in m_mtxRefreshed, and UpdateTransform
 * builds the final pose from that copy, so the refresh has to come first. UpdateCameraBlock then
 * derives matrices for camera-fixed nodes from the final pose. The hooks are shared by all nodes,
 * while the current view is chosen per thread.
 */
#include "effector/EffectNode.h"

#include <cmath>

#include "effector/EffectFiles.h"

namespace Effector {

namespace {

// Each hook is tested for null before its call, so a partly filled table works.
SNodeHooks g_hooks;
// Starts with identity matrices and a zero origin, so a node updated before the view is first
// written still gets a usable transform.
SNodeView g_mainView = [] {
  SNodeView v;
  v.mtxCamera.SetIdentity();
  v.mtxView.SetIdentity();
  v.vOrigin = {0.0f, 0.0f, 0.0f, 0.0f};
  return v;
}();
// Not owned: the view must stay alive until this thread sets another one or null.
thread_local const SNodeView* t_pView = nullptr;

const zylib::Vector4 kPoint0{0.0f, 0.0f, 0.0f, 1.0f};

zylib::Matrix44 Identity() {
  zylib::Matrix44 m;
  m.SetIdentity();
  return m;
}

// a x b: transform by a, then by b.
zylib::Matrix44 Then(const zylib::Matrix44& a, const zylib::Matrix44& b) {
  zylib::Matrix44 m;
  m.Multiply(b, a);
  return m;
}

zylib::Matrix44 Inverse(const zylib::Matrix44& m) {
  zylib::Matrix44 r = m;
  r.Invert();
  return r;
}

zylib::Vector4 PositionOf(const zylib::Matrix44& m) { return {m.row[3].x, m.row[3].y, m.row[3].z, 1.0f}; }

}  // namespace

void SetNodeHooks(const SNodeHooks& hooks) { g_hooks = hooks; }
const SNodeHooks& GetNodeHooks() { return g_hooks; }
SNodeView& GetMainNodeView() { return g_mainView; }
const SNodeView& GetCurrentNodeView() { return t_pView ? *t_pView : g_mainView; }
void SetCurrentNodeView(const SNodeView* pView) { t_pView = pView; }

// The Setup call with nulls leaves an ownerless world node at the origin. It calls no hook and
// does not touch CBCF, so nodes can be built before either is ready.
CNode::CNode() {
  for (SCameraBlock& b : m_aCameraBlock) {
    b.mtxWorld.SetZero();
    b.mtxView.SetZero();
    b.vEye = {};
  }
  m_mtxPose.SetZero();
  m_mtxPointOffset.SetZero();
  m_mtxOwnerPose.SetZero();
  m_mtxRefreshed.SetZero();
  m_vPosition = kPoint0;
  m_vTrailPosition = kPoint0;
  m_vUp = {};
  Setup(nullptr, nullptr, false, nullptr, nullptr, nullptr, 0, 0);
}

void CNode::Setup(const void* pModel, const void* pOwner, bool bCameraFlag, const void* pModelPoint,
                  const uint8_t* pElement, const uint8_t* pCompositeEntry, uint8_t bShiftByOrigin,
                  uint8_t bElementFollowsOwner) {
  m_pModel = pModel;
  m_pOwner = pOwner;
  m_attachment = SNodeAttachment{};
  m_bAttachment = pModelPoint && g_hooks.pfnReadAttachment && g_hooks.pfnReadAttachment(pModelPoint, &m_attachment);
  m_pElement = pElement;
  m_pCompositeEntry = pElement ? pCompositeEntry : nullptr;
  m_nComposite = m_nElementIndex = -1;
  // An element that cannot be located turns the composite index back to -1, which is what the
  // later animation and vertex lookups test.
  if (pElement && !CBCF::Get().LocateElement(pElement, &m_nComposite, &m_nElementIndex)) m_nComposite = -1;
  m_mtxPose.SetIdentity();
  m_vUp = {0.0f, 1.0f, 0.0f, 0.0f};
  m_bShiftByOrigin = bShiftByOrigin;
  m_nMode = bCameraFlag ? kModeCamera : kModeWorld;
  // Has to be set before GetOwnerPose below, which passes the element mode on to the hook.
  m_nElementMode = pElement ? 1 : 0;
  m_bElementFollowsOwner = pElement ? bElementFollowsOwner : 0;
  zylib::Matrix44 rotation = Identity();
  if (pOwner) {
    m_vPosition = GetOwnerPosition();
    m_vPosition.w = 1.0f;
    m_vTrailPosition = m_vPosition;
    GetOwnerPose(&rotation);
  } else {
    m_vPosition = kPoint0;
    m_vTrailPosition = kPoint0;
  }
  m_mtxOwnerPose = rotation;
  // The position replaces whatever row 3 the pose hook wrote.
  m_mtxOwnerPose.row[3] = m_vPosition;
  m_mtxPointOffset.SetIdentity();
  if (m_bAttachment) {
    zylib::Matrix44 offset;
    zylib::QuaternionToRows(DecodePackedRotation(m_attachment.uPackedRotation), &offset.row[0], &offset.row[1],
                            &offset.row[2]);
    // The rows are directions, so w is 0 and the translation in row 3 does not leak into them.
    for (int i = 0; i < 3; ++i) offset.row[i].w = 0.0f;
    offset.row[3] = {m_attachment.afOffset[0], m_attachment.afOffset[1], m_attachment.afOffset[2], 1.0f};
    m_mtxPointOffset = offset;
  }
  // Only owners of kind 32 have a reuse number to remember; for others this is 0 and OwnerReplaced
  // does not look at it.
  m_uOwnerSerial = pOwner && g_hooks.pfnOwnerKind && g_hooks.pfnOwnerKind(pOwner) == kOwnerKindWeapon &&
                           g_hooks.pfnReuseNumber
                       ? g_hooks.pfnReuseNumber(pOwner)
                       : 0;
  m_mtxRefreshed = m_mtxPose;
  RefreshOwner();
  UpdateTransform(0.0f);
}

zylib::Vector4 CNode::GetOwnerPosition() const {
  if (!m_pOwner || !g_hooks.pfnOwnerPosition) return kPoint0;
  return g_hooks.pfnOwnerPosition(m_pOwner);
}

// Identity is written first, so a missing owner or hook still gives a valid matrix.
void CNode::GetOwnerPose(zylib::Matrix44* pOut) const {
  pOut->SetIdentity();
  if (m_pOwner && g_hooks.pfnOwnerPose) g_hooks.pfnOwnerPose(m_pOwner, HasElementMode(), pOut);
}

// Fetches the base pose without the attachment offset or animation, which UpdateTransform adds.
// The pose is replaced in steps: first the owner's, then a bone's if the model gives one, then the
// shift by the view origin.
void CNode::RefreshOwner() {
  if (HasElementMode()) {
    // Without the follow flag the element keeps the owner pose taken at Setup, even if the owner
    // moves on.
    if (m_bElementFollowsOwner && m_pOwner) {
      GetOwnerPose(&m_mtxOwnerPose);
      m_mtxOwnerPose.row[3] = GetOwnerPosition();
      m_mtxOwnerPose.row[3].w = 1.0f;
    }
    m_mtxPose = m_mtxOwnerPose;
  } else if (m_pOwner) {
    GetOwnerPose(&m_mtxPose);
    m_mtxPose.row[3] = GetOwnerPosition();
    m_mtxPose.row[3].w = 1.0f;
    if (m_bAttachment && m_pModel && g_hooks.pfnBoneMatrix) {
      zylib::Matrix44 bone;
      const bool bGame = g_hooks.pfnIsGameObject && g_hooks.pfnIsGameObject(m_pOwner);
      if (bGame && g_hooks.pfnIsPlayer && g_hooks.pfnIsPlayer(m_pOwner)) {
        // For a player the bone comes from the attachment's own part. If the part has no skeleton
        // or the bone is refused, the owner pose set above stays.
        if (m_attachment.nDrawBone != -1 && g_hooks.pfnPartHasSkeleton &&
            g_hooks.pfnPartHasSkeleton(m_pModel, m_attachment.nPartSlot) &&
            g_hooks.pfnBoneMatrix(m_pModel, m_attachment.nPartSlot, m_attachment.nDrawBone, &bone))
          m_mtxPose = bone;
      } else {
        const int32_t c = g_hooks.pfnCurrentPart ? g_hooks.pfnCurrentPart(m_pModel) : 0;
        // Part 10 is read at bone 0 whatever the attachment names, and without asking the far
        // update counter. In other parts a nonzero counter skips the bone and leaves the owner
        // pose.
        if (c == 10) {
          if (g_hooks.pfnBoneMatrix(m_pModel, 10, 0, &bone)) m_mtxPose = bone;
        } else if (!(g_hooks.pfnFarUpdateCounter && g_hooks.pfnFarUpdateCounter(m_pOwner) != 0)) {
          if (g_hooks.pfnBoneMatrix(m_pModel, c, m_attachment.nDrawBone, &bone)) m_mtxPose = bone;
        }
      }
    }
  }
  if (m_bShiftByOrigin == 1) {
    const zylib::Vector4& o = GetCurrentNodeView().vOrigin;
    m_mtxPose.row[3].x += o.x;
    m_mtxPose.row[3].y += o.y;
    m_mtxPose.row[3].z += o.z;
    if (m_pOwner) {
      // Taken from the owner and not from m_mtxPose, which may hold a bone by now and is already
      // shifted. An owner at x 10 with an origin x of 100 gives a trail x of 110.
      const zylib::Vector4 p = HasElementMode() ? PositionOf(m_mtxOwnerPose) : GetOwnerPosition();
      m_vTrailPosition = {p.x + o.x, p.y + o.y, p.z + o.z, 1.0f};
    }
  }
  m_mtxRefreshed = m_mtxPose;
}

// Starts from the pose the last refresh left, so that the logic and the render update of one
// frame give the same pose.
void CNode::UpdateTransform(float fTime) {
  if (HasElementMode()) {
    // Restarting from the saved pose keeps the offset and animation from piling up when this runs
    // more than once per refresh.
    m_mtxPose = m_mtxRefreshed;
    if (m_bAttachment) m_mtxPose = Then(m_mtxPointOffset, m_mtxPose);
    if (m_nComposite >= 0) {
      zylib::Matrix44 anim;
      CBCF::Get().SampleAnimation(fTime, m_nComposite, m_nElementIndex, &anim);
      // The animation goes in innermost: a point passes through the animation, then the attachment
      // offset, then the owner pose.
      m_mtxPose = Then(anim, m_mtxPose);
    }
  } else {
    // A world or camera node without an owner keeps its last pose, so a detached effect stays
    // where it was.
    if (!m_pOwner) return;
    m_mtxPose = m_mtxRefreshed;
    // Kind 2 is a point list, and the single point offset is not applied to it.
    if (m_bAttachment && m_attachment.nKind != 2) m_mtxPose = Then(m_mtxPointOffset, m_mtxPose);
  }
  m_vUp = {0.0f, 1.0f, 0.0f, 0.0f};
  // The inverse rotation brings the up axis into the node's own space. With an unrotated pose it
  // stays 0, 1, 0.
  if (IsCameraFixed()) {
    zylib::Matrix34 r;
    for (int i = 0; i < 3; ++i) r.row[i] = {m_mtxPose.row[i].x, m_mtxPose.row[i].y, m_mtxPose.row[i].z, 0.0f};
    r.Invert();
    m_vUp = r.RotateVector(m_vUp);
    m_vUp.w = 0.0f;
  }
  m_vPosition = PositionOf(m_mtxPose);
}

void CNode::UpdateCameraBlock(uint32_t nHalf) {
  if (!IsCameraFixed()) return;
  const SNodeView& v = GetCurrentNodeView();
  // Only the lowest bit picks the block, so 0 and 1 alternate and the block of the other half is
  // left untouched.
  SCameraBlock& b = m_aCameraBlock[nHalf & 1];
  zylib::Matrix44 w = v.mtxCamera;
  // Forces the w column to 0, 0, 0, 1 so that the camera rows form a plain rotation and
  // translation.
  for (int i = 0; i < 3; ++i) w.row[i].w = 0.0f;
  w.row[3].w = 1.0f;
  b.mtxWorld = Then(m_mtxPose, w);
  const zylib::Matrix44 inverse = Inverse(m_mtxPose);
  b.mtxView = Then(inverse, v.mtxView);
  // Row 3 of w is the eye; the inverse pose carries it into the node's space.
  inverse.TransformPoint(w.row[3], &b.vEye);
  b.vEye.w = 1.0f;
}

// Drops the borrowed pointers but keeps the pose, the element and the composite indices, so an
// element's animation can go on without an owner.
void CNode::Detach() {
  m_pOwner = nullptr;
  m_pModel = nullptr;
  m_bAttachment = 0;
}

// Compares the reuse number now with the one from Setup: 5 then and 6 now means the same address
// holds a different weapon.
bool CNode::OwnerReplaced() const {
  if (!m_pOwner || !g_hooks.pfnOwnerKind || g_hooks.pfnOwnerKind(m_pOwner) != kOwnerKindWeapon) return false;
  return g_hooks.pfnReuseNumber && g_hooks.pfnReuseNumber(m_pOwner) != m_uOwnerSerial;
}

// A camera-fixed pose is relative to the camera, so its coordinates are not a world position and
// the origin is given instead.
zylib::Vector4 CNode::GetPosition() const { return IsCameraFixed() ? kPoint0 : m_vPosition; }

// A camera-fixed node with an owner and no element sorts at the owner's place, since its own pose
// is camera-relative.
zylib::Vector4 CNode::GetSortPosition() const {
  return IsCameraFixed() && m_pOwner && !m_pElement ? m_vTrailPosition : m_vPosition;
}

// A located composite element takes precedence over the attachment's count.
int32_t CNode::GetPointCount() const {
  if (m_nComposite >= 0) return CBCF::Get().GetVertexCount(m_nComposite, m_nElementIndex);
  return m_bAttachment ? m_attachment.nPointCount : 0;
}

int32_t CNode::GetVertexSlot() const {
  if (m_nComposite >= 0) return CBCF::Get().GetVertexListSlot(m_nComposite, m_nElementIndex);
  return m_bAttachment ? m_attachment.nVertexSlot : -1;
}

// The early failures leave pOut untouched, but a zero vector is written and then reported as
// false.
bool CNode::GetPointDirection(zylib::Vector4* pOut, float fScale) const {
  if (!m_bAttachment || m_attachment.nDrawBone == -1 || !m_pModel || !g_hooks.pfnPartHasSkeleton ||
      !g_hooks.pfnPartHasSkeleton(m_pModel, m_attachment.nPartSlot) || !g_hooks.pfnNodeOffset)
    return false;
  zylib::Vector4 v{};
  if (!g_hooks.pfnNodeOffset(m_pModel, m_attachment.nPartSlot, &v)) return false;
  v.w = 0.0f;
  // An exactly zero displacement falls back on the model's default vector: 0, 1, 0 with a scale of
  // 2 gives 0, 2, 0.
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && g_hooks.pfnDefaultVector) {
    const zylib::Vector4 d = g_hooks.pfnDefaultVector(m_pModel);
    v = {d.x * fScale, d.y * fScale, d.z * fScale, 0.0f};
  }
  *pOut = v;
  return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f;
}

}  // namespace Effector
