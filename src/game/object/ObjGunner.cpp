// The door gunner's figure and gun: motion trees from the mission's motion items, the aim taken
// from the seat, action and idle crossfades and the camera, scope and muzzle locators.
#include "game/object/ObjGunner.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/MotionSetHandles.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/QuatMath.h"
#include "game/camera/Camera.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjMissionItem.h"
#include "game/object/ObjOneshotMotion.h"

namespace ORV {

namespace {

constexpr float kDegToRad = 0.017453292f;

// A player bound to the actor with the mission's motion item as its set (none when absent or
// refused).
COrv7MotionPlayer* MakePlayer(COrv7Actor* pActor, uint32_t uItem) {
  // The caller owns the returned player and gets one even when the item lookup fails or the set is
  // refused; its library is then left without that set.
  auto* pPlayer = new COrv7MotionPlayer();
  pPlayer->Bind(pActor);
  size_t nSize = 0;
  const MissionItemFinder pfnFind = MissionItemLookup();
  if (void* pItem = pfnFind ? pfnFind(uItem, &nSize) : nullptr)
    if (MotionSet* pSet = MotionSet::Prepare(pItem, nSize)) pPlayer->m_library.AddSet(pSet);
  return pPlayer;
}

// Rows and position of a 4x4 node matrix.
void FromMatrix(zylib::CZyLocator* pOut, const zylib::Matrix44& m) {
  // The fourth column of the node matrix is not copied: the rotation rows get w 0 and the position
  // gets w 1.
  for (int i = 0; i < 3; ++i) pOut->m_mtxRotation.row[i] = {m.row[i].x, m.row[i].y, m.row[i].z, 0.0f};
  pOut->m_vPosition = {m.row[3].x, m.row[3].y, m.row[3].z, 1.0f};
}

// The aim blend's three motions at the horizontal aim, its position at the vertical.
void SetAim(COrv7MotionNode_GunnerCrossfade* pCross, float h, float v) {
  // Maps h from [-1, 1] onto the motion's length and v onto [0, 2]. With a length of 2 and h = 0.5
  // the time is 1.5 * 0.5 * 2 = 1.5; v = 0 gives the middle position 1. The length is read from
  // node 0 alone and the resulting time goes to all three nodes.
  COrv7MotionNode_GunnerBlend* pAim = pCross->GetAimBlend();
  const float fLength = pAim->GetAimNode(0)->GetDuration();
  const float t = (h + 1.0f) * 0.5f * fLength;
  for (int i = 0; i < 3; ++i) pAim->GetAimNode(i)->SetTime(t);
  pAim->SetAimParameter(v + 1.0f);
}

// The model slot's draw flag: posed by the motion tree.
constexpr uint32_t kMotionDrivenSlot = 0x200u;

// No crossfade while the mission state is interrupted or in the mission that wants it instant.
bool InstantAction() {
  if (g_pMissionManager && g_pMissionManager->GetMissionState()->m_uInterrupt != 0) return true;
  return COrv7PlayMode::GetCurrentMissionId() == COrv7ObjGunner::kInstantActionMission;
}

// The one-shot the action crossfade shows.
COrv7MotionNode_Oneshot* ActionOneshot(COrv7MotionNode_GunnerCrossfade* pCross) {
  // The cast is unchecked, so the action crossfade's next node must be a one-shot node.
  return pCross ? static_cast<COrv7MotionNode_Oneshot*>(pCross->GetActionCrossfade()->GetNextNode()) : nullptr;
}

}  // namespace

// ---- figure ----

COrv7ObjGunner::COrv7ObjGunner() {
  m_nKind = kObjKindGunner;
  m_nCategory = 6;
}

COrv7ObjGunner::~COrv7ObjGunner() {
  // The gun is only unlinked, not deleted, so it keeps no pointer to a destroyed figure.
  SetGun(nullptr);
  FreeMotion();
}

void COrv7ObjGunner::SetGun(COrv7ObjGunnerGun* pGun) {
  // The previous gun is told to let go before the new one is linked; setting the same gun again
  // skips that step, and null just detaches.
  if (m_pGun && m_pGun != pGun) m_pGun->SetFigure(nullptr);
  m_pGun = pGun;
  if (pGun) pGun->SetFigure(this);
}

void COrv7ObjGunner::FreeMotion() {
  // The hook is cleared only while it is this object, so another owner's hook survives. The root
  // was built on the player, so it goes first. Nulling both pointers makes a second call harmless,
  // as when the destructor follows Release, and lets BindComponents build the tree again.
  if (m_model.m_pPoseHook == this) m_model.m_pPoseHook = nullptr;
  delete m_pMotionRoot;
  m_pMotionRoot = nullptr;
  delete m_pMotionPlayer;  // frees its pose buffer and resets its library
  m_pMotionPlayer = nullptr;
}

void COrv7ObjGunner::BindComponents() {
  COrv7ObjBase::BindComponents();
  // The tree is built once per actor binding: without an actor nothing is made and a later call
  // can still do it, while an existing tree is kept. Side and actor mode below are set on every
  // call.
  if (COrv7Actor* pActor = GetActor(); pActor && !m_pMotionRoot) {
    m_pMotionPlayer = MakePlayer(pActor, kMotionItem);
    m_pMotionRoot = new COrv7MotionNode_GunnerRoot(m_pMotionPlayer, this);
    m_pMotionRoot->GetGunnerCrossfade()->SetAimMotions("gunner_shoot", 0.0f);
    m_pMotionRoot->PlayStand();
    m_model.m_pPoseHook = this;
    pActor->m_auSlotFlags[0] |= kMotionDrivenSlot;
  }
  m_nSide = 1;
  m_model.SetActorMode(2);
}

void COrv7ObjGunner::Release() {
  COrv7ObjBase::Release();
  FreeMotion();
}

COrv7Actor* COrv7ObjGunner::GetGunActor() { return m_pGun ? m_pGun->GetActor() : nullptr; }

void COrv7ObjGunner::ApplyPose(COrv7PoseBuffer& pose) {
  // The stale check comes before evaluation, so a one-shot it drops does not contribute to this
  // pose. Without a tree it is handed a null one-shot.
  DropStaleOneshot();
  if (m_pMotionRoot) m_pMotionRoot->Evaluate(pose);
}

bool COrv7ObjGunner::SeatLocator(zylib::CZyLocator* pOut) const {
  // Without a seat the output is still filled, with the current locator, so callers that ignore
  // the result leave the figure where it is.
  if (!m_pSeat) {
    pOut->Assign(m_current);
    return false;
  }
  pOut->Assign(m_pSeat->GetGunnerSeatLocator());
  return true;
}

// Frame step of figure and gun together: aim, tree, placement, then models. While the motion is
// held, from ReturnToIdleMotion until EnterActionMotion, all of it is skipped, the gun's placement
// included.
void COrv7ObjGunner::UpdateFromSeat(float fDelta) {
  if (m_bMotionHeld) return;
  DropStaleOneshot();
  float h = 0.0f, v = 0.0f;
  if (m_pSeat) m_pSeat->GetGunnerAim(&h, &v);
  // A NaN would pass straight through clamp, so non-finite aim becomes the centre 0; finite values
  // are limited, for example 1.5 to 1.
  h = std::isfinite(h) ? std::clamp(h, -1.0f, 1.0f) : 0.0f;
  v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
  if (m_pMotionRoot) {
    // The aim is set after the advance, so the times taken from the seat are the ones that stand
    // when the pose is evaluated.
    m_pMotionRoot->Advance(fDelta);
    SetAim(m_pMotionRoot->GetGunnerCrossfade(), h, v);
  }
  zylib::CZyLocator seat;
  SeatLocator(&seat);
  m_next.Assign(seat);
  UpdateVelocity(fDelta);
  UpdateTransform(false);
  if (m_pGun) {
    // The copy follows SetAim, so the gun shows this frame's aim. The gun's own tree is not
    // advanced here; that is done by its UpdateMotion.
    if (m_pMotionRoot && m_pGun->m_pMotionRoot)
      m_pGun->m_pMotionRoot->GetGunnerCrossfade()->CopyAimState(*m_pMotionRoot->GetGunnerCrossfade());
    // Gun and figure take the same seat locator with no offset between them.
    m_pGun->m_next.Assign(seat);
    m_pGun->UpdateVelocity(fDelta);
    m_pGun->UpdateTransform(false);
    m_pGun->SyncModel(0, m_pGun->m_current, m_pGun);
  }
  SyncModel(0, m_current, this);
}

void COrv7ObjGunner::ReturnToIdleMotion() {
  COrv7ObjBase::ReturnToIdleMotion();
  if (m_pMotionRoot) {
    COrv7MotionNode_GunnerCrossfade* pCross = m_pMotionRoot->GetGunnerCrossfade();
    // The fade starts only if the action is showing, and with length 0 it is a cut. The hold below
    // is set even when there is no tree.
    if (pCross->IsActionShown()) {
      m_bAction = 0;
      pCross->StartCrossfade(0.0f, false);
    }
  }
  m_bMotionHeld = 1;
}

void COrv7ObjGunner::EnterActionMotion() {
  COrv7ObjBase::EnterActionMotion();
  if (m_pMotionRoot) {
    COrv7MotionNode_GunnerCrossfade* pCross = m_pMotionRoot->GetGunnerCrossfade();
    if (!pCross->IsActionShown()) {
      m_bAction = 1;
      // The instant case passes length 0 and a false flag; otherwise the fade lasts kActionFade
      // with the flag true. If the action already shows, neither the fade nor m_bAction is
      // touched.
      const bool bInstant = InstantAction();
      pCross->StartCrossfade(bInstant ? 0.0f : kActionFade, !bInstant);
    }
  }
  m_bMotionHeld = 0;
}

COrv7MotionNode_Oneshot* COrv7ObjGunner::GetActionOneshot() const {
  return m_pMotionRoot ? ActionOneshot(m_pMotionRoot->GetGunnerCrossfade()) : nullptr;
}

void COrv7ObjGunner::PlayOneshotMotion(int32_t nMotionSet, int32_t /*nIgnored*/, int32_t nKeepRoot) {
  DropStaleOneshot();
  // A zero result leaves the remembered set as it was, so a refused request does not lose track of
  // the one already playing.
  if (const uint32_t u = PlayHandleSet(m_pMotionPlayer, GetActionOneshot(), nMotionSet, nKeepRoot)) m_uOneshotSet = u;
}

void COrv7ObjGunner::SetMotionProgress(float fFrame) {
  DropStaleOneshot();
  // The root is used without a test, so FollowOneshot must return false for a null one-shot, which
  // is what it receives when there is no tree.
  if (FollowOneshot(this, GetActionOneshot(), fFrame)) m_pMotionRoot->Advance(0.01f);
}

void COrv7ObjGunner::DropStaleOneshot() { DropStale(GetActionOneshot(), &m_uOneshotSet); }

void COrv7ObjGunner::GetCameraLocator(zylib::CZyLocator* pOut, float* pfFov) const {
  *pfFov = 0.0f;
  const COrv7Actor* pActor = GetActor();
  zylib::Matrix44* pCamera = nullptr;
  zylib::Matrix44* pFocal = nullptr;
  // Camera and focal point are both required. If either is absent the seat locator is returned and
  // the field of view stays 0, which lets a caller tell the two cases apart.
  if (!pActor || pActor->GetAttachPointRenderMatrix(0, &pCamera, kCameraPoint, -1, 0) < 1 || !pCamera ||
      pActor->GetAttachPointRenderMatrix(0, &pFocal, kFocalPoint, -1, 0) < 1 || !pFocal) {
    SeatLocator(pOut);
    return;
  }
  // The focal length travels in the x position of the focal point: 0.5 there is passed on as 50,
  // and the resulting angle is turned from degrees into radians.
  FromMatrix(pOut, *pCamera);
  *pfFov = FocalLengthToFov(pFocal->row[3].x * 100.0f) * kDegToRad;
}

void COrv7ObjGunner::GetScopeLocator(zylib::CZyLocator* pOut, float* pfFov) const {
  *pfFov = kScopeFov;
  const COrv7Actor* pActor = GetActor();
  zylib::Matrix44* pScope = nullptr;
  // Unlike the camera, the fallback to the seat keeps the scope's fixed field of view.
  if (!pActor || pActor->GetAttachPointRenderMatrix(0, &pScope, kScopePoint, -1, 0) < 1 || !pScope) {
    SeatLocator(pOut);
    return;
  }
  FromMatrix(pOut, *pScope);
}

// ---- gun ----

COrv7ObjGunnerGun::COrv7ObjGunnerGun() {
  m_nKind = kObjKindGunnerGun;
  m_nCategory = 6;
}

COrv7ObjGunnerGun::~COrv7ObjGunnerGun() {
  // The figure's link is cleared only if it still names this gun, since the figure may have been
  // given another one.
  if (m_pFigure && m_pFigure->m_pGun == this) m_pFigure->m_pGun = nullptr;
  FreeMotion();
}

void COrv7ObjGunnerGun::FreeMotion() {
  if (m_model.m_pPoseHook == this) m_model.m_pPoseHook = nullptr;
  delete m_pMotionRoot;
  m_pMotionRoot = nullptr;
  delete m_pMotionPlayer;
  m_pMotionPlayer = nullptr;
}

void COrv7ObjGunnerGun::BindComponents() {
  COrv7ObjBase::BindComponents();
  if (COrv7Actor* pActor = GetActor(); pActor && !m_pMotionRoot) {
    m_pMotionPlayer = MakePlayer(pActor, kMotionItem);
    m_pMotionRoot = new COrv7MotionNode_GunnerGunRoot(m_pMotionPlayer, this);
    m_pMotionRoot->GetGunnerCrossfade()->SetAimMotions("w_mng_shoot", 0.0f);
    m_model.m_pPoseHook = this;
    pActor->m_auSlotFlags[0] |= kMotionDrivenSlot;
  }
  m_nSide = 1;
  m_model.SetActorMode(2);
}

void COrv7ObjGunnerGun::Release() {
  COrv7ObjBase::Release();
  FreeMotion();
}

void COrv7ObjGunnerGun::ApplyPose(COrv7PoseBuffer& pose) {
  DropStaleOneshot();
  if (m_pMotionRoot) m_pMotionRoot->Evaluate(pose);
}

void COrv7ObjGunnerGun::UpdateMotion(float fDelta) {
  DropStaleOneshot();
  // Moves the gun's tree on its own clock, separately from the figure's frame step.
  if (m_pMotionRoot) m_pMotionRoot->Advance(fDelta);
}

void COrv7ObjGunnerGun::ReturnToIdleMotion() {
  COrv7ObjBase::ReturnToIdleMotion();
  if (!m_pMotionRoot) return;
  COrv7MotionNode_GunnerCrossfade* pCross = m_pMotionRoot->GetGunnerCrossfade();
  // Only the crossfade is cut back here; the gun has no hold flag in this path, as its placement
  // is driven by the figure.
  if (pCross->IsActionShown()) pCross->StartCrossfade(0.0f, false);
}

void COrv7ObjGunnerGun::EnterActionMotion() {
  COrv7ObjBase::EnterActionMotion();
  if (!m_pMotionRoot) return;
  COrv7MotionNode_GunnerCrossfade* pCross = m_pMotionRoot->GetGunnerCrossfade();
  if (pCross->IsActionShown()) return;
  const bool bInstant = InstantAction();
  pCross->StartCrossfade(bInstant ? 0.0f : COrv7ObjGunner::kActionFade, !bInstant);
  // The attachment is fitted to the figure only when a real fade runs; an instant switch leaves it
  // unchanged.
  if (!bInstant) BindToFigurePose();
}

void COrv7ObjGunnerGun::BindToFigurePose() {
  DropStaleOneshot();
  // Both objects are checked before their one-shots are fetched, so the root transforms are not
  // read from one that is about to be dropped.
  if (m_pFigure) m_pFigure->DropStaleOneshot();
  COrv7MotionNode_Oneshot* pFigureShot = m_pFigure ? m_pFigure->GetActionOneshot() : nullptr;
  COrv7MotionNode_Oneshot* pGunShot = GetActionOneshot();
  if (!pFigureShot || !pGunShot) return;
  LocalTransform f = motion::Identity(), g = motion::Identity();
  pFigureShot->GetRootTransform(&f);
  pGunShot->GetRootTransform(&g);
  // A non-finite root transform leaves the previous attachment in force.
  if (!FiniteTransform(f) || !FiniteTransform(g)) return;
  // (pG - pF) through the inverse of qG's rotation: the rows of qG applied as columns.
  zylib::Matrix34 r;
  // The dot product with each row applies the transposed, hence inverse, rotation. With rows
  // (0,0,-1), (0,1,0), (1,0,0) an offset of (2,0,0) becomes (0,0,2).
  RowsFromQuaternion(&r, g.qRotation);
  const float dx = g.vTranslation.x - f.vTranslation.x, dy = g.vTranslation.y - f.vTranslation.y,
              dz = g.vTranslation.z - f.vTranslation.z;
  // The current attachment is the starting point: its translation is replaced outright, while its
  // rotation is a factor of the new one.
  LocalTransform a = m_pMotionRoot->GetAttachment();
  a.vTranslation = {dx * r.row[0].x + dy * r.row[0].y + dz * r.row[0].z,
                    dx * r.row[1].x + dy * r.row[1].y + dz * r.row[1].z,
                    dx * r.row[2].x + dy * r.row[2].y + dz * r.row[2].z, 1.0f};
  a.qRotation = motion::QMul(motion::QInverse(f.qRotation), a.qRotation);
  m_pMotionRoot->SetAttachment(a);
}

COrv7MotionNode_Oneshot* COrv7ObjGunnerGun::GetActionOneshot() const {
  return m_pMotionRoot ? ActionOneshot(m_pMotionRoot->GetGunnerCrossfade()) : nullptr;
}

void COrv7ObjGunnerGun::PlayOneshotMotion(int32_t nMotionSet, int32_t /*nIgnored*/, int32_t nKeepRoot) {
  DropStaleOneshot();
  if (const uint32_t u = PlayHandleSet(m_pMotionPlayer, GetActionOneshot(), nMotionSet, nKeepRoot)) m_uOneshotSet = u;
}

void COrv7ObjGunnerGun::SetMotionProgress(float fFrame) {
  DropStaleOneshot();
  // The result is not needed: the gun's tree gets no extra advance here, unlike the figure's.
  FollowOneshot(this, GetActionOneshot(), fFrame);
}

void COrv7ObjGunnerGun::DropStaleOneshot() { DropStale(GetActionOneshot(), &m_uOneshotSet); }

void COrv7ObjGunnerGun::GetMuzzleLocator(zylib::CZyLocator* pOut) const {
  const COrv7Actor* pActor = GetActor();
  const COrv7ActorSkeleton* pSkeleton = pActor ? pActor->GetSlotSkeleton(0) : nullptr;
  // The node index is valid only if the skeleton has more than kMuzzleNode nodes. A null actor
  // gives a null skeleton, so the test also guards the call on the actor.
  const zylib::Matrix44* m = pSkeleton && pSkeleton->GetNodeCount() > kMuzzleNode
                                 ? pActor->GetSlotNodeWorldMatrix(kMuzzleNode, 0)
                                 : nullptr;
  if (!m) {
    pOut->Assign(m_current);
    return;
  }
  // The node's axes are reordered so that its x axis becomes the locator's z and its negated z the
  // locator's x. Swapping two axes alone would mirror the frame; the negation keeps its
  // handedness.
  pOut->m_mtxRotation.row[0] = {-m->row[2].x, -m->row[2].y, -m->row[2].z, 0.0f};
  pOut->m_mtxRotation.row[1] = {m->row[1].x, m->row[1].y, m->row[1].z, 0.0f};
  pOut->m_mtxRotation.row[2] = {m->row[0].x, m->row[0].y, m->row[0].z, 0.0f};
  pOut->m_vPosition = {m->row[3].x, m->row[3].y, m->row[3].z, 1.0f};
}

}  // namespace ORV
