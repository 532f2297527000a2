// The model component: bounds from the actor, pose hand-over and the actor manager request.
#include <cmath>

#include "core/Clock.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorManager.h"
#include "engine/model/ActorModel.h"
#include "engine/motion/tree/PoseBuffer.h"
#include "engine/model/ActorSkeleton.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"

namespace ORV {

using zylib::Vector4;

// While set, RequestActorUpdate applies the pose hook even to culled actors and paused hooks.
bool COrv7Obj_Model::s_bForcePose = false;

namespace {

constexpr int32_t kCentreKey = 148;
constexpr int32_t kAltCentreKey = 426;
constexpr uint32_t kAltCentreFlag = 0x4000000u;

// Rotates v as a row vector, then adds the position. v.w is ignored and the result's w is 1, so a
// sphere's fourth value does not matter.
Vector4 PlaceByPose(const zylib::CZyLocator& pose, const Vector4& v) {
  const zylib::Matrix34& r = pose.m_mtxRotation;
  const Vector4& p = pose.m_vPosition;
  return {v.x * r.row[0].x + v.y * r.row[1].x + v.z * r.row[2].x + p.x,
          v.x * r.row[0].y + v.y * r.row[1].y + v.z * r.row[2].y + p.y,
          v.x * r.row[0].z + v.y * r.row[1].z + v.z * r.row[2].z + p.z, 1.0f};
}

float Dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Distance from c to the segment p..q.
float SegmentDistance(const Vector4& c, const Vector4& p, const Vector4& q) {
  const Vector4 d = {q.x - p.x, q.y - p.y, q.z - p.z, 0.0f};
  const Vector4 e = {c.x - p.x, c.y - p.y, c.z - p.z, 0.0f};
  const float dd = Dot3(d, d);
  float t = dd > 0.0f ? Dot3(e, d) / dd : 0.0f;
  // Clamping keeps the nearest point on the segment: for p = (0,0,0), q = (10,0,0), c = (13,4,0),
  // t drops from 1.3 to 1 and the distance is 5. A segment of no length has t = 0 and measures to
  // p.
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  const Vector4 f = {e.x - d.x * t, e.y - d.y * t, e.z - d.z * t, 0.0f};
  return std::sqrt(Dot3(f, f));
}

}  // namespace

void COrv7Obj_Model::SetActor(COrv7Actor* pActor) {
  m_pActor = pActor;
  RefreshBounds();
}

void COrv7Obj_Model::SetActorMode(int32_t nMode) {
  m_nMode = nMode;
  RefreshBounds();
}

// The radius persists as an override through later refreshes, also without an actor; -1 removes
// it.
void COrv7Obj_Model::SetRadius(float fRadius) {
  m_fRadius = m_fRadiusOverride = fRadius;
  RefreshBounds();
}

void COrv7Obj_Model::SelectDamageModel(int32_t nModel) {
  if (m_pActor) m_pActor->SelectDamageModel(nModel);
  RefreshBounds();
}

// Has to run after any change of actor, mode, radius or damage model, since it also writes radius
// and collision mode back to the actor. The centre comes from the first attach point, else from
// the alternative one if the actor's flag allows it, else from the bounding sphere. The radius is
// the sphere's in all three cases, unless overridden.
void COrv7Obj_Model::RefreshBounds() {
  if (m_pActor) {
    m_pActor->UpdateMatricesNow(-1);
    const int32_t nSphere = m_pActor->m_nDamagedShown ? 1 : 0;
    const int32_t nSlot = m_pActor->FirstExistingSlot();
    zylib::Matrix44* pPoint = nullptr;
    if (m_pActor->GetAttachPointMatrix(nSlot, &pPoint, kCentreKey, -1, 0) == 0 || !pPoint) {
      pPoint = nullptr;
      m_vCentre = m_pActor->GetBoundingSphere(nSphere);
      m_vCentre.w = 1.0f;
      if ((m_pActor->m_uFlags & kAltCentreFlag) != 0 &&
          (m_pActor->GetAttachPointMatrix(nSlot, &pPoint, kAltCentreKey, -1, 0) == 0))
        pPoint = nullptr;
    }
    if (pPoint) m_vCentre = {pPoint->row[3].x, pPoint->row[3].y, pPoint->row[3].z, 1.0f};
    m_fRadius = m_pActor->GetBoundingRadius(nSphere);
  } else {
    m_fRadius = 0.0f;
    m_vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  if (m_fRadiusOverride != -1.0f) m_fRadius = m_fRadiusOverride;
  if (m_pActor) {
    // The actor gets mode 2 for a zero radius, while m_nMode stays 0, so a later refresh with a
    // real radius brings mode 0 back.
    const int32_t nMode = m_nMode == 0 && m_fRadius == 0.0f ? 2 : m_nMode;
    m_pActor->SetBoundingRadius(m_fRadius, m_pActor->m_nDamagedShown ? 1 : 0);
    m_pActor->m_nCollisionMode = nMode;
  }
}

// Keeps two centres because HitsSegment tests mode 1 against the actor's bounding sphere and other
// modes against the chosen centre. Hit tests use the pose last given here.
void COrv7Obj_Model::UpdateWorldCentres(const zylib::CZyLocator& pose) {
  m_vWorldCentre = PlaceByPose(pose, m_vCentre);
  // Without an actor the hit sphere sits on the world centre (not on the world's origin).
  m_vActorCentre =
      m_pActor ? PlaceByPose(pose, m_pActor->GetBoundingSphere(m_pActor->m_nDamagedShown ? 1 : 0)) : m_vWorldCentre;
}

// Needs an actor; both callers check for one first.
void COrv7Obj_Model::CopyPose(const zylib::CZyLocator& pose) const {
  for (int i = 0; i < 3; ++i) m_pActor->m_mtxRotation.row[i] = pose.m_mtxRotation.row[i];
  m_pActor->m_vPosition = pose.m_vPosition;
}

// Poses the actor at once instead of going through the actor manager. A pose hook works on the
// skeleton's local transforms and replaces the motion step, so the closing render matrix update
// has to come after either branch.
void COrv7Obj_Model::UpdateActorPose(float fDelta, const zylib::CZyLocator& pose) {
  if (!m_pActor) return;
  CopyPose(pose);
  m_pActor->UpdateRootMatrix(nullptr);
  if (m_pPoseHook) {
    if (COrv7ActorSkeleton* pSkeleton = PoseSkeleton(m_pActor)) {
      COrv7PoseBuffer view;
      view.View(pSkeleton->GetLocalTransform(0), pSkeleton->GetNodeCount());
      m_pPoseHook->ApplyPose(view);
    }
  } else {
    m_pActor->UpdateLocalMatrices(-1);
    m_pActor->AdvanceMotion(fDelta, -1, 1);
    m_pActor->UpdateRenderMatrices(-1, 4);
  }
  m_pActor->UpdateRenderMatrices(-1, 15);
}

int32_t COrv7Obj_Model::RequestActorUpdate(float /*fDelta*/, const zylib::CZyLocator& pose, COrv7ObjBase* pOwner) {
  ++m_nUpdateRequests;
  if (!m_pActor) return 0;
  CopyPose(pose);
  int32_t nFlags = COrv7ActorManager::kAll;
  if (m_pPoseHook) {
    const int32_t nId = pOwner ? pOwner->m_nObjId : 0;
    if (!s_bForcePose && COrv7PlayMode::IsPilotMission() &&
        (m_pActor->m_uFlags & (COrv7Actor::kNoLevel | COrv7Actor::kCulled)) != 0) {
      // Unseen actors skip posing, except those with bit 0x2000000, which Apply sets for units of
      // team 0. These take turns by id: id 35 has remainder 3 and is posed on frames 3, 19, 35 and
      // so on.
      const bool bTurn = pOwner && (pOwner->m_attribute.m_uFlags & 0x2000000u) != 0 &&
                         static_cast<uint32_t>(nId) % 16u == CGlobalTimer::GetInstance().m_nFrameCount % 16u;
      if (!bTurn) {
        DropBodiesLeftBehind(pose.m_vPosition);
        return nId % 16;
      }
    }
    m_pActor->UpdateRootMatrix(nullptr);
    if (s_bForcePose || !m_pPoseHook->IsPaused()) {
      if (COrv7ActorSkeleton* pSkeleton = PoseSkeleton(m_pActor)) {
        COrv7PoseBuffer view;
        view.View(pSkeleton->GetLocalTransform(0), pSkeleton->GetNodeCount());
        m_pPoseHook->ApplyPose(view);
      }
    }
    // The hook stands in for the motion, so only matrix and collision work is requested, even
    // while it is paused.
    nFlags = COrv7ActorManager::kMatrixTasks | COrv7ActorManager::kCollision;
  } else if (pOwner) {
    const COrv7ActorModel* pModel = m_pActor->GetActiveModel();
    if ((pOwner->m_life.IsDead() && pModel && (pModel->m_uFlags & 0x400u) != 0) || pOwner->m_nCategory == 10)
      nFlags = 31;
  }
  const int32_t nTaken = COrv7ActorManager::GetInstance().Register(m_pActor, nFlags);
  // A refused actor has moved without its collision bodies, so they are dropped if left behind. An
  // accepted one with collision work records where its bodies now belong.
  if (nTaken == 0) DropBodiesLeftBehind(pose.m_vPosition);
  else if ((nFlags & COrv7ActorManager::kCollision) != 0) m_vBodiesAt = pose.m_vPosition;
  return nTaken;
}

void COrv7Obj_Model::DropBodiesLeftBehind(const Vector4& vPosition) {
  if (!m_pActor || m_pActor->GetCollisionEntryCount() == 0) return;
  // Exact comparison is enough, as m_vBodiesAt is a copy of an earlier pose position. An object
  // that has not moved keeps its bodies, even if it has turned.
  if (vPosition.x == m_vBodiesAt.x && vPosition.y == m_vBodiesAt.y && vPosition.z == m_vBodiesAt.z) return;
  m_pActor->ReleaseCollisionShapes();
}

// The sphere is tested against b..c only; a is just passed on to the parts query. In mode 1 with
// an actor the sphere is a quick rejection and the collision parts decide, so pOut may have been
// written although the answer is false.
bool COrv7Obj_Model::HitsSegment(Vector4* pOut, const Vector4& a, const Vector4& b, const Vector4& c,
                                 float fMargin) const {
  if (m_fRadius == 0.0f || m_nMode == 2) return false;
  const Vector4& centre = m_nMode == 1 ? m_vActorCentre : m_vWorldCentre;
  if (!(m_fRadius + fMargin > SegmentDistance(centre, b, c))) return false;
  if (pOut) *pOut = centre;
  if (m_nMode == 1 && m_pActor) return m_pActor->QueryCollisionParts(pOut, a, b, c) != 0;
  return true;
}

// Measures from the world centre in every mode and, unlike HitsSegment, does not exclude mode 2.
// Comparing squares saves the root.
bool COrv7Obj_Model::ContainsPoint(const Vector4& p, float fMargin) const {
  if (m_fRadius == 0.0f) return false;
  const Vector4 d = {p.x - m_vWorldCentre.x, p.y - m_vWorldCentre.y, p.z - m_vWorldCentre.z, 0.0f};
  const float r = m_fRadius + fMargin;
  return r * r > Dot3(d, d);
}

}  // namespace ORV
