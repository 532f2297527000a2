/*
 * Wraps a game actor as a breakup::BreakupActor, keeps that view in step with the skeleton and
 * writes the poses of flying pieces back. MakeActorBreakupView allocates an SActorView, and the
 * free, refresh and sync functions cast the base pointer or reference straight back to it, so they
 * must be given views made here. The nodeOf table filled at creation joins the two worlds: refresh
 * reads the skeleton through it and sync writes through it. A view holds plain pointers to its
 * actor and skeleton and owns neither, so both must outlive its use.
 */
#include "game/world/ObjBreakupView.h"

#include <cstring>
#include <vector>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "game/object/core/ObjBase.h"
#include "physics/collision/CollisionModel.h"
#include "physics/collision/CollisionTypes.h"
#include "physics/debris/Breakup.h"

namespace ORV {

namespace {

constexpr uint32_t kSubModels = 1u << 22;  // actor flag: the main slots are sub-models
constexpr uint8_t kPointDetached = 0x20;

// The view with what it keeps of the actor: the skeleton the pieces write to, the node of each
// attachment index and the oriented boxes the part shapes point at.
struct SActorView : breakup::BreakupActor {
  COrv7Actor* pModel = nullptr;
  COrv7ActorSkeleton* pSkeleton = nullptr;
  // Holds -1 for an attachment index without a usable node; refresh and sync both skip those.
  std::vector<int32_t> nodeOf;
  // Must not be resized once the boxes are filled, since growth would move the storage the shapes
  // point at.
  std::vector<COrv7CollisionObb> obbs;
};

physics::Matrix4 ToPhysics(const zylib::Matrix44& m) {
  physics::Matrix4 r;
  for (int i = 0; i < 4; ++i) r.row[i] = physics::Vector3(m.row[i].x, m.row[i].y, m.row[i].z, m.row[i].w);
  return r;
}

// Row-vector layout: the rotation fills rows 0 to 2 with w 0 and the position becomes row 3 with w
// 1.
physics::Matrix4 LocatorRows(const zylib::CZyLocator& l) {
  physics::Matrix4 r;
  for (int i = 0; i < 3; ++i) {
    const zylib::Vector4& v = l.m_mtxRotation.row[i];
    r.row[i] = physics::Vector3(v.x, v.y, v.z, 0.0f);
  }
  r.row[3] = physics::Vector3(l.m_vPosition.x, l.m_vPosition.y, l.m_vPosition.z, 1.0f);
  return r;
}

// Yields null unless the model has a state, a skeleton and bound collision parts, so callers may
// dereference both pointers of a non-null result.
const COrv7ActorModelState* StateWithParts(const COrv7ActorModel* pModel) {
  const COrv7ActorModelState* s = pModel ? pModel->m_pState : nullptr;
  return s && s->m_pSkeleton && s->m_pCollisionParts && s->m_pCollisionParts->IsBound() ? s : nullptr;
}

// With sub-models the lowest main slot that passes StateWithParts wins, and later slots are not
// looked at; otherwise the active model is the one candidate.
const COrv7ActorModelState* BrokenModel(const COrv7Actor& actor) {
  if ((actor.m_uFlags & kSubModels) == 0) return StateWithParts(actor.GetActiveModel());
  for (int32_t i = 0; i < COrv7Actor::kMainSlots; ++i)
    if (const COrv7ActorModelState* s = StateWithParts(actor.GetSlot(i))) return s;
  return nullptr;
}

// The node's world matrix and its motion since the reference pose.
void ReadNodePose(const COrv7ActorSkeleton& skeleton, int32_t nNode, breakup::BreakupNode* pNode) {
  // Dereferenced unchecked: nNode must have a world matrix. Both callers keep to this, because
  // nodeOf takes a node number after its matrix was found.
  pNode->world = ToPhysics(*skeleton.GetNodeWorldMatrix(nNode));
  const zylib::Vector4 d = skeleton.GetNodeOffset(nNode);
  pNode->offset = physics::Vector3(d.x, d.y, d.z);
  const zylib::Vector4 q = skeleton.GetNodeRotationDelta(nNode);
  pNode->rotationDelta = physics::Quaternion(q.x, q.y, q.z, q.w);
}

}  // namespace

breakup::BreakupActor* MakeActorBreakupView(COrv7Actor& actor) {
  const COrv7ActorModelState* pState = BrokenModel(actor);
  if (!pState) return nullptr;
  COrv7ActorSkeleton& skeleton = *pState->m_pSkeleton;
  const COrv7CollisionModel& parts = *pState->m_pCollisionParts;
  auto* v = new SActorView();
  v->pModel = &actor;
  v->pSkeleton = &skeleton;
  // Classes 0 to 6 pass through and anything else becomes 0: 6 stays 6, while 7 and -1 both give
  // 0.
  v->type = static_cast<uint8_t>(actor.m_nBreakupClass >= 0 && actor.m_nBreakupClass <= 6 ? actor.m_nBreakupClass : 0);
  v->flags = actor.m_uFlags & kSubModels;  // a fresh break-up: not broken yet
  v->boundingRadius = actor.GetBoundingRadius(0);
  // Nodes by attachment index.
  const int32_t nPoints = skeleton.GetAttachPointCount();
  const uint16_t* pParents = skeleton.GetParentTable();
  v->nodes.resize(static_cast<size_t>(nPoints));
  // Starts with all indices unmapped, so the early continue below leaves a correct -1 behind.
  v->nodeOf.assign(static_cast<size_t>(nPoints), -1);
  for (int32_t i = 0; i < nPoints; ++i) {
    breakup::BreakupNode& n = v->nodes[static_cast<size_t>(i)];
    const MntNodeEntry* pEntry = skeleton.GetAttachPoint(i);
    const int32_t nNode = pEntry ? pEntry->GetNodeIndex() : -1;
    const zylib::Matrix44* pWorld = nNode >= 0 ? skeleton.GetNodeWorldMatrix(nNode) : nullptr;
    n.exists = pWorld != nullptr;
    // A missing node keeps its empty place in the list, because parts refer to nodes by attachment
    // index and closing the gap would shift the later ones.
    if (!n.exists) continue;
    v->nodeOf[static_cast<size_t>(i)] = nNode;
    ReadNodePose(skeleton, nNode, &n);
    n.partKind = pEntry->GetKey();
    n.pointFlags = pEntry->m_abBytes[16];
    // A node the skeleton already skips starts as detached. Without a parent table no node is
    // taken as detached here.
    n.detached = pParents && pParents[nNode] == COrv7ActorSkeleton::kSkipped;
    if (n.detached) n.pointFlags |= kPointDetached;
  }
  // The collision parts are the part shapes of one group of parts.
  const uint32_t nShapes = parts.GetPartCount();
  // Sized in full before the loop takes addresses of its elements.
  v->obbs.resize(nShapes);
  breakup::BreakupGroup group;
  group.kind = 3;
  group.shapes.resize(nShapes);
  for (uint32_t i = 0; i < nShapes; ++i) {
    breakup::BreakupShape& shape = group.shapes[i];
    const COrv7CollisionPart* pPart = parts.GetPart(i);
    // A part whose box cannot be read is marked as not existing, yet its attachment index and
    // sub-model are still filled in below.
    shape.exists = pPart != nullptr && breakup::PartBoxDataFromModel(parts, i, &shape.box, &v->obbs[i]);
    if (!pPart) continue;
    shape.attachIndex = pPart->GetMatrixIndex();
    uint16_t uSubModel = 0;
    // Copied bytewise, as the raw part bytes promise neither alignment nor a uint16_t object at
    // that offset.
    std::memcpy(&uSubModel, pPart->Bytes() + 16, sizeof uSubModel);
    shape.subModel = uSubModel;
  }
  // The model's break schedule, one entry per part shape; without one no part falls due.
  const BreakUpPartState* pSchedule = pState->GetBreakUpParts();
  // Entries pair with shapes purely by index, so a schedule of another length is ignored as a
  // whole rather than matched in part.
  const bool bSchedule = pSchedule && pState->GetBreakUpPartCount() == nShapes;
  for (uint32_t i = 0; i < nShapes; ++i) {
    breakup::BreakupShape& shape = group.shapes[i];
    if (!bSchedule) {
      shape.detachTime = shape.effectTime = COrv7ActorModelState::kNever;
      continue;
    }
    const BreakUpPartState& e = pSchedule[i];
    shape.effectTime = e.fTime;
    // The effect time stays at fTime and the extra delay moves the detachment alone: with fTime
    // 2.0 and fExtraDelay 0.5, nDelay 1 detaches at 2.5 and any other nDelay at 2.0.
    shape.detachTime = e.nDelay == 1 ? e.fTime + e.fExtraDelay : e.fTime;
    shape.detachState = e.nStageA;
    shape.effectState = e.nStageB;
  }
  // Moving the group does not disturb the boxes, which live in the view's own obbs.
  v->groups.push_back(std::move(group));
  return v;
}

// The cast makes delete run the destructors of the vectors in SActorView without relying on a
// virtual destructor in the base. A null view is harmless.
void FreeActorBreakupView(breakup::BreakupActor* pView) { delete static_cast<SActorView*>(pView); }

// Nodes marked detached keep the pose the view last had; their skeleton matrices may hold what a
// piece wrote, not the animated pose.
void RefreshActorBreakupView(breakup::BreakupActor& view) {
  auto& v = static_cast<SActorView&>(view);
  for (size_t i = 0; i < v.nodes.size(); ++i)
    if (v.nodeOf[i] >= 0 && !v.nodes[i].detached) ReadNodePose(*v.pSkeleton, v.nodeOf[i], &v.nodes[i]);
}

void FillBreakupOwner(const COrv7ObjBase* pObj, breakup::BreakupOwner* pOwner) {
  // With either pointer null nothing is written, so the owner keeps the values it came with.
  if (!pObj || !pOwner) return;
  pOwner->id = pObj->m_nObjId;
  pOwner->category = pObj->m_nCategory;
  pOwner->playerOrBot = pObj->IsPlayerOrBot();
  const zylib::Vector4& p = pObj->m_current.m_vPosition;
  pOwner->position = physics::Vector3(p.x, p.y, p.z);
  pOwner->current = LocatorRows(pObj->m_current);
  pOwner->next = LocatorRows(pObj->m_next);
  pOwner->stateWord = pObj->m_uState;
  // -1 stands for an object without a flight part.
  pOwner->crashKind = pObj->m_pFlight ? pObj->m_pFlight->m_uMode : -1;
  pOwner->crashTimeLeft = pObj->m_deathTimer.GetTime();
  pOwner->crashTimeTotal = pObj->m_deathTimer.GetStartTime();
  // Life parts 1 and 2 map to sides 0 and 1, and a part state other than 1 does not count as
  // damaged.
  pOwner->sideDamaged[0] = pObj->m_life.GetPartState(1) == 1;
  pOwner->sideDamaged[1] = pObj->m_life.GetPartState(2) == 1;
}

void SyncActorBreakupView(breakup::BreakupActor& view, const breakup::BreakupEntry& entry) {
  auto& v = static_cast<SActorView&>(view);
  COrv7ActorSkeleton& skeleton = *v.pSkeleton;
  for (const breakup::BreakupPart* p : entry.parts) {
    // Pieces without a box or with an index outside the table have no node to drive.
    if (!p->box || p->attachIndex < 0 || static_cast<size_t>(p->attachIndex) >= v.nodeOf.size()) continue;
    const int32_t nNode = v.nodeOf[static_cast<size_t>(p->attachIndex)];
    zylib::Matrix44* pWorld = nNode >= 0 ? skeleton.GetNodeWorldMatrix(nNode) : nullptr;
    if (!pWorld) continue;
    // The skeleton passes leave a skipped node's matrix as the piece wrote it.
    skeleton.DetachNode(nNode, true);
    // The w column is rewritten as 0, 0, 0, 1 whatever the pose holds, so the node keeps a plain
    // affine matrix.
    for (int i = 0; i < 4; ++i)
      pWorld->row[i] = {p->pose.row[i].x, p->pose.row[i].y, p->pose.row[i].z, i == 3 ? 1.0f : 0.0f};
  }
  // Runs once after the loop, so that the render matrices take in all the node matrices written
  // above.
  v.pModel->UpdateRenderMatrices(-1, 12u);
}

const COrv7DebrisManager::SActorViews& ActorBreakupViews() {
  // The entries are positional and must follow the member order of SActorViews. Being static, the
  // table can be kept by reference.
  static const COrv7DebrisManager::SActorViews views = {&MakeActorBreakupView, &FreeActorBreakupView,
                                                        &FillBreakupOwner, &SyncActorBreakupView,
                                                        &RefreshActorBreakupView};
  return views;
}

}  // namespace ORV
