// The actor's part animation, group states, attachment points, bounds, translation and break-up
// start calls.
#include <cstring>
#include <vector>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "physics/collision/CollisionModel.h"
#include "physics/collision/CollisionWorld.h"

namespace ORV {

namespace {
// Either bit is enough: a slot that is updated but not drawn still has its clips set.
bool IsUpdating(uint32_t uFlags) { return (uFlags & (COrv7ActorModel::kDrawn | COrv7ActorModel::kUpdated)) != 0; }
}  // namespace

// Sets an absolute frame. With kAllSkinned the key is ignored and the frame goes through
// SetClipFrames with mask 0; otherwise only clips matching the low 16 bits of nKey are addressed.
void COrv7Actor::SetPartAnimFrame(int32_t nKey, float fFrame, int32_t nSlot) {
  if ((m_uFlags & kMeshSetReady) == 0) return;
  const bool bAll = (m_uFlags & kAllSkinned) != 0;
  auto apply = [&](COrv7ActorModel* p, const MotionSet** pLast) {
    if (bAll) p->SetClipFrames(fFrame, 0, pLast);
    else p->SetClipFrameByKey(static_cast<uint16_t>(nKey), fFrame, false, false, pLast);
  };
  // A slot named by the caller is set whatever its drawn and updated flags say; those flags filter
  // only the walk over all slots.
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) apply(p, nullptr);
    return;
  }
  // Carried from slot to slot so that a motion set handled by an earlier slot can be skipped when
  // a later one shares it.
  const MotionSet* pLast = nullptr;
  for (int32_t s = 0; s < kSlotCount; ++s)
    if (m_apSlots[s] && IsUpdating(m_auSlotFlags[s])) apply(m_apSlots[s], &pLast);
}

// Maps v from the range -1 to 1 onto 0 to fLength: with fLength 30, -1 gives frame 0, 0 gives 15
// and 1 gives 30. Values outside that range are not clamped here.
void COrv7Actor::SetPartAnimFrameNormalized(int32_t nKey, float v, float fLength) {
  SetPartAnimFrame(nKey, (v + 1.0f) * fLength * 0.5f, -1);
}

// Unlike SetPartAnimFrame this does not ask for kMeshSetReady, and the caller chooses the clip
// mask.
void COrv7Actor::SetAllTrackFrames(float fFrame, uint32_t uMask, int32_t nSlot) {
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) p->SetClipFrames(fFrame, uMask);
    return;
  }
  const MotionSet* pLast = nullptr;
  for (int32_t s = 0; s < kSlotCount; ++s)
    if (m_apSlots[s] && IsUpdating(m_auSlotFlags[s])) m_apSlots[s]->SetClipFrames(fFrame, uMask, &pLast);
}

// A negative nSlot reaches every slot present, drawn or not, so hidden slots hold the same group
// state when they are shown later.
void COrv7Actor::SetMeshGroupState(int32_t nKey, int32_t nState, int32_t nSlot) {
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) p->SetGroupState(static_cast<uint16_t>(nKey), nState);
    return;
  }
  for (COrv7ActorModel* p : m_apSlots)
    if (p) p->SetGroupState(static_cast<uint16_t>(nKey), nState);
}

// Works on the whole actor only: any nSlot other than -1 returns with the states untouched.
void COrv7Actor::SetMeshStateByMask(uint32_t uBits, int32_t nInvert, int32_t nState, int32_t nSlot) {
  if (nSlot != -1) return;
  for (COrv7ActorModel* p : m_apSlots)
    if (p) p->SetStateByMask(uBits, nInvert != 0, nState);
}

void COrv7Actor::SetMeshStateByGroupClass(int32_t nKey, int32_t nOn, int32_t nSlot) {
  if (nSlot != -1) return;
  for (COrv7ActorModel* p : m_apSlots)
    if (p) p->SetStateByClass(static_cast<uint16_t>(nKey), nOn);
}

// Writes matrix pointers, not copies, so ppOut needs room for nCount pointers. Returns how many
// were written, which is less than nCount when the lookup runs out, and 0 for a negative key or a
// slot without a skeleton.
int32_t COrv7Actor::GetAttachPointMatrices(int32_t nSlot, zylib::Matrix44** ppOut, int32_t nKey, int32_t nCount,
                                           int32_t nGroup, int32_t nState, int32_t nWorld) const {
  if (!ppOut || nKey < 0) return 0;
  const COrv7ActorSkeleton* pSkel = GetSlotSkeleton(nSlot);
  if (!pSkel) return 0;
  const uint32_t uKey = static_cast<uint32_t>(nKey);
  const int32_t nFirst = pSkel->FindAttachPoint(uKey, 0);
  if (nFirst < 0) return 0;
  int32_t nFound = 0;
  for (int32_t k = 0; k < nCount; ++k) {
    const int32_t i = pSkel->FindAttachPoint(uKey, nFirst + k);
    if (i < 0) break;
    ppOut[nFound++] = nWorld ? pSkel->GetNodeWorldMatrix(i) : pSkel->GetModelSpaceMatrix(i);
    // The group state goes to all slots, not just nSlot, and only once a point was found; nGroup
    // -1 leaves the states alone.
    if (nGroup != -1)
      for (COrv7ActorModel* p : m_apSlots)
        if (p) p->SetGroupState(static_cast<uint16_t>(nGroup), nState);
  }
  return nFound;
}

// Tests the segment from p to q and returns 1 with the hit point in pOut, or 0 with pOut
// unwritten. pOut may be null when only the answer matters.
int32_t COrv7Actor::QueryCollisionParts(zylib::Vector4* pOut, const zylib::Vector4& /*a*/, const zylib::Vector4& p,
                                        const zylib::Vector4& q) const {
  int32_t nSlot = 0;
  // This slot is only a gate: its skeleton must have nodes, but the parts tested below come from
  // slots 3 to 0. Kind 4 takes slot 5 when damaged slots exist and slot 0 is missing or undrawn.
  if (m_nKind == 4) nSlot = m_nHasDamagedSlots && (!m_apSlots[0] || !IsSlotDrawn(0)) ? 5 : 0;
  else if (m_nKind != 1) nSlot = m_nForcedSlot >= 0 ? m_nForcedSlot : (m_apSlots[4] ? 4 : 0);
  const COrv7ActorSkeleton* pSkel = GetSlotSkeleton(nSlot);
  if (!pSkel || pSkel->GetNodeCount() == 0) return 0;
  // The parts list of the highest of slots 3 down to 0 that has one, under that slot's nodes.
  for (int32_t s = 3; s >= 0; --s) {
    const COrv7ActorModel* pSlot = GetSlot(s);
    const COrv7CollisionModel* pParts = pSlot && pSlot->m_pState ? pSlot->m_pState->m_pCollisionParts : nullptr;
    if (!pParts || !pParts->IsBound()) continue;
    const COrv7ActorSkeleton* pNodes = GetSlotSkeleton(s);
    const zylib::Matrix44* pMatrices = CollisionMatrices(pNodes, pParts);
    // The first slot with bound parts decides the result. Too few nodes here, or a miss below,
    // ends the query without trying lower slots.
    if (!pMatrices) return 0;
    COrv7CollisionSegment seg{};
    seg.start = {p.x, p.y, p.z, 1.0f};
    seg.end = {q.x, q.y, q.z, 1.0f};
    zylib::Vector4 point, normal;
    int32_t nPart = -1;
    if (IntersectSegmentModel(seg, pParts, pMatrices, &point, &normal, &nPart, false) == 0) return 0;
    if (pOut) *pOut = point;
    return 1;
  }
  return 0;
}

namespace {
// Shared by all actors; while it is null GetPoseBounds returns 0 and leaves the box alone.
COrv7Actor::PoseBoundsReader g_pfnPoseBoundsReader = nullptr;

// a x b in the row-vector convention: a first, then b.
zylib::Matrix44 Product(const zylib::Matrix44& a, const zylib::Matrix44& b) {
  zylib::Matrix44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float f = 0.0f;
      for (int k = 0; k < 4; ++k) f += a.At(i, k) * b.At(k, j);
      r.At(i, j) = f;
    }
  return r;
}
}  // namespace

void COrv7Actor::SetPoseBoundsReader(PoseBoundsReader pfnReader) { g_pfnPoseBoundsReader = pfnReader; }

int32_t COrv7Actor::GetPoseBounds(float* pBox) const {
  if (!pBox || !g_pfnPoseBoundsReader) return 0;
  int32_t nSlot = 0;
  if (m_nKind == 4) {
    if (m_nHasDamagedSlots && (!m_apSlots[0] || !IsSlotDrawn(0))) {
      // Slot 5 must itself be drawn, otherwise there is no pose to measure and the box stays as
      // given.
      if (!m_apSlots[5] || !IsSlotDrawn(5)) return 0;
      nSlot = 5;
    }
  } else if (m_nKind != 1) {
    nSlot = m_nForcedSlot >= 0 && m_nForcedSlot < kSlotCount ? m_nForcedSlot : (m_apSlots[4] ? 4 : 0);
  }
  const COrv7ActorModel* pSlot = GetSlot(nSlot);
  const COrv7ActorMeshSet* pMesh = pSlot ? pSlot->m_pMeshSet : nullptr;
  if (!pMesh || !pMesh->m_pModel || pMesh->m_nModelSize == 0) return 0;
  zylib::Matrix44 own = m_mtxRotation;
  own.row[3] = {m_vPosition.x, m_vPosition.y, m_vPosition.z, 1.0f};
  zylib::Matrix44 toActor = own;
  // Inverting the actor's rotation and position takes world matrices back to actor space: without
  // rotation, an actor at x 10 and a node at x 12 leave the node at x 2.
  toActor.Invert();
  // Each node matrix followed by the inverse of the actor's own matrix.
  std::vector<zylib::Matrix44> nodes;
  const COrv7ActorSkeleton* pSkel = GetSlotSkeleton(nSlot);
  const int32_t nNodes = pSkel ? pSkel->GetNodeCount() : 0;
  const zylib::Matrix44* pWorld = nNodes > 0 ? pSkel->GetNodeWorldMatrix(0) : nullptr;
  if (pWorld) {
    nodes.reserve(static_cast<size_t>(nNodes));
    for (int32_t i = 0; i < nNodes; ++i) nodes.push_back(Product(pWorld[i], toActor));
  } else {
    // Without nodes the reader still gets one matrix. It is the actor's matrix times its own
    // inverse, so the identity up to rounding, and the model is measured in its own space.
    nodes.push_back(Product(own, toActor));
  }
  // The caller's box keeps two values per axis side by side, while the reader takes the three
  // first values and then the three second ones. The incoming values are handed over too, and the
  // reader's array is copied back even when it returns false.
  float afBox[6] = {pBox[0], pBox[2], pBox[4], pBox[1], pBox[3], pBox[5]};
  const bool bRead = g_pfnPoseBoundsReader(pMesh->m_pModel, pMesh->m_nModelSize, nodes.data(),
                                           static_cast<int32_t>(nodes.size()), afBox);
  pBox[0] = afBox[0];
  pBox[1] = afBox[3];
  pBox[2] = afBox[1];
  pBox[3] = afBox[4];
  pBox[4] = afBox[2];
  pBox[5] = afBox[5];
  return bRead ? 1 : 0;
}

const zylib::Vector4& COrv7Actor::GetBoundingSphere(int32_t nWhich) const { return nWhich ? m_vSphereB : m_vSphereA; }

// Changes only w; the sphere's centre in x, y and z stays.
void COrv7Actor::SetBoundingRadius(float fRadius, int32_t nWhich) { (nWhich ? m_vSphereB : m_vSphereA).w = fRadius; }

float COrv7Actor::GetBoundingRadius(int32_t nWhich) const { return GetBoundingSphere(nWhich).w; }

// Moves the actor by v in one of two ways, depending on whether the damaged slots are shown.
void COrv7Actor::Translate(const zylib::Vector4& v) {
  if (m_nDamagedShown) {
    if (COrv7ActorModel* p = GetSlot(FindFirstDrawnMainSlot())) p->TranslateNodes(v);
    // Only pass 8, skinning, runs here. The world pass would rebuild the node matrices from the
    // root, which has not moved, and lose the translation just added.
    UpdateRenderMatrices(-1, 8);
    return;
  }
  m_vPosition = {m_vPosition.x + v.x, m_vPosition.y + v.y, m_vPosition.z + v.z, 1.0f};
  // The root has to follow the new position before the passes run, since 12 is world (4) plus
  // skinning (8) and the world pass starts from the root.
  UpdateRootMatrix(nullptr);
  UpdateRenderMatrices(-1, 12);
}

namespace {
// Reads the 32-bit word at byte 16 through memcpy, so the record needs no alignment. A null record
// gives 0, and the callers pass a null pointer on separately to keep "no record" distinct from "no
// flags".
uint32_t ParamWord(const uint8_t* p) {
  uint32_t v = 0;
  if (p) std::memcpy(&v, p + 16, 4);
  return v;
}
}  // namespace

// Does nothing without an own state whose m_uShared is nonzero, or once kBreakUpStarted is set.
// The flag is not set here, so the schedule can be built again until it is.
void COrv7Actor::StartBreakUp(int32_t nKind, float fSpeed) {
  if ((m_uFlags & kBreakUpStarted) != 0 || !m_pOwnState || !m_pOwnState->m_uShared) return;
  const uint32_t uParams = ParamWord(m_pParams);
  m_pOwnState->BuildBreakUpSchedule(m_pParams ? &uParams : nullptr, m_nParameterKind, nKind, fSpeed);
}

void COrv7Actor::StartBreakUpAt(int32_t nKey) {
  if ((m_uFlags & kBreakUpStarted) != 0 || !m_pOwnState || !m_pOwnState->m_uShared) return;
  const uint32_t uParams = ParamWord(m_pParams);
  m_pOwnState->ForceBreakUpPart(m_pParams ? &uParams : nullptr, static_cast<uint16_t>(nKey), m_nParameterKind);
  // From here on both start calls return early, so the forced part's schedule is not overwritten
  // by them.
  m_uFlags |= kBreakUpStarted;
}

void COrv7Actor::SetAlternateMinimumSize(int32_t nOn) {
  if (m_nKind != 4 || !m_pParams) return;
  if (nOn) m_uFlags |= kAlternateMinimum;
  else m_uFlags &= ~kAlternateMinimum;
}

// The parameter flag works in reverse: bit 18 set clears kAlternateMinimum, and bit 18 clear sets
// it. This replaces whatever SetAlternateMinimumSize chose.
void COrv7Actor::RefreshAlternateMinimumSize() {
  if (m_nKind != 4 || !m_pParams) return;
  if (ParamFlags() & (1u << 18)) m_uFlags &= ~kAlternateMinimum;
  else m_uFlags |= kAlternateMinimum;
}

namespace {
COrv7Actor::SCollisionOwnerOps g_collisionOwnerOps;
}  // namespace

// Returns the start of the node world matrices, or null when the parts need more matrices than
// there are nodes, such as 21 against 20. pParts must not be null.
const zylib::Matrix44* COrv7Actor::CollisionMatrices(const COrv7ActorSkeleton* pNodes,
                                                     const COrv7CollisionModel* pParts) {
  // The parts' matrix indices must stay inside the node array.
  if (!pNodes || pNodes->GetNodeCount() == 0 || pNodes->GetNodeCount() < pParts->GetMatrixCount()) return nullptr;
  return pNodes->GetNodeWorldMatrix(0);
}

void COrv7Actor::SetCollisionOwnerOps(const SCollisionOwnerOps& ops) { g_collisionOwnerOps = ops; }

void COrv7Actor::ReleaseCollisionShapes() {
  if (ParamFlags() & (1u << 9)) return;
  COrv7CollisionWorld* pWorld = COrv7CollisionWorld::GetInstance();
  // Compacts the list in place. The write index never passes the read index, so with A, B and C
  // listed and only B held back, B moves to entry 0 and the count becomes 1.
  int32_t nKept = 0;
  for (int32_t i = 0; i < m_nCollisionEntries; ++i) {
    COrv7CollisionBody* b = m_apCollisionEntries[i];
    // A body the world would not release yet still reads the actor's shape: it stays listed.
    if (b && pWorld->ReleaseBody(b, m_uCollisionKey) == 0 && b->IsActive()) m_apCollisionEntries[nKept++] = b;
  }
  for (int32_t i = nKept; i < kCollisionEntries; ++i) m_apCollisionEntries[i] = nullptr;
  m_nCollisionEntries = nKept;
}

void COrv7Actor::RegisterCollisionShapes(int32_t nSlot) {
  const uint32_t uParams = ParamFlags();
  if (uParams & (1u << 9)) return;
  COrv7CollisionWorld* pWorld = COrv7CollisionWorld::GetInstance();
  const zylib::Vector4& sphere = m_nDamagedShown ? m_vSphereB : m_vSphereA;
  // The category is built up from bits: a kind 4 actor with parameter bit 10 and no owner flag
  // 0x100 gets 0x02, 0x80 and 0x08, so 0x8A.
  uint8_t uCategory = 2;
  const uint32_t uOwnerFlags =
      m_pOwner && g_collisionOwnerOps.pfnFlags ? g_collisionOwnerOps.pfnFlags(m_pOwner) : 0u;
  if (m_nKind == 1 || (uOwnerFlags & 0x100u)) uCategory = 0x42;
  if (uParams & (1u << 10)) uCategory |= 0x80;
  if ((m_uFlags & 0x2000u) || m_nKind == 4) uCategory |= 0x08;
  // Copied into a member because the probes are given its address, and a local would be gone after
  // this call.
  m_vCollisionSphere = sphere;
  const auto Add = [&](COrv7CollisionBody* b) {
    if (!b) return;
    if (m_nCollisionEntries < kCollisionEntries) {
      m_apCollisionEntries[m_nCollisionEntries++] = b;
    } else {
      // With the list full the body is given back at once; otherwise no entry would remain through
      // which to release it later.
      pWorld->ReleaseBody(b, 0);
    }
  };
  const auto Probe = [&](const zylib::Vector4* pAt) {
    Add(pWorld->CreateProbe(&m_vCollisionSphere, pAt, uCategory, 1, false, false));
  };
  // One slot's collision parts, else a probe at its node 0 (an empty slot registers nothing).
  const auto RegisterSlot = [&](int32_t s) {
    COrv7ActorModel* pSlot = GetSlot(s);
    if (!pSlot) return;
    COrv7ActorModelState* pState = pSlot->m_pState;
    COrv7ActorSkeleton* pSkel = GetSlotSkeleton(s);
    zylib::Matrix44* pWorldMatrices = pSkel && pSkel->GetNodeCount() ? pSkel->GetNodeWorldMatrix(0) : nullptr;
    const COrv7CollisionModel* pParts = pState ? pState->m_pCollisionParts : nullptr;
    if (pParts && pParts->IsBound()) {
      if (const zylib::Matrix44* pMatrices = CollisionMatrices(pSkel, pParts)) {
        // The count tells whether Add really listed the body. If creation failed, the slot falls
        // through to a probe instead of going without collision.
        const int32_t nBefore = m_nCollisionEntries;
        Add(pWorld->CreateModelBody(pParts, pMatrices, 0, uCategory, 1, false, false));
        if (m_nCollisionEntries != nBefore) return;
      }
    }
    // Row 3 of node 0's world matrix is its translation, so the probe is placed by the node;
    // without nodes it uses the actor's position.
    Probe(pWorldMatrices ? reinterpret_cast<const zylib::Vector4*>(&pWorldMatrices->row[3]) : &m_vPosition);
  };
  // An explicit slot overrides the collision mode. In mode 0 the whole actor is a single probe at
  // its position.
  if (nSlot >= 0) {
    RegisterSlot(nSlot);
  } else if (m_nCollisionMode != 0) {
    RegisterSlot(m_nBaseSlot);
    if (m_nCollisionSource != 0) RegisterSlot(m_nDamagedShown ? 5 : 0);
  } else {
    Probe(&m_vPosition);
  }
  // Comes last because the owner's key and id are written into bodies already listed.
  if (m_pOwner) SetCollisionOwner(m_pOwner);
}

void COrv7Actor::SetCollisionOwner(void* pOwner) {
  // The key is also kept on the actor, since ReleaseCollisionShapes passes it to the world. A null
  // owner or an unset callback gives 0.
  m_uCollisionKey = pOwner && g_collisionOwnerOps.pfnKey ? g_collisionOwnerOps.pfnKey(pOwner) : 0u;
  const uint32_t uId = pOwner && g_collisionOwnerOps.pfnId ? g_collisionOwnerOps.pfnId(pOwner) : 0u;
  for (int32_t i = 0; i < m_nCollisionEntries; ++i) {
    if (COrv7CollisionBody* b = m_apCollisionEntries[i]) {
      b->uOwnerKey = m_uCollisionKey;
      b->uOwnerId = uId;
    }
  }
}

}  // namespace ORV
