/*
 * Builds the node trees of a gunner and of his gun, and drives them with named motions. In both, a
 * crossfade between aim and actions is the base, a reaction crossfade is added over it, and a
 * cinema crossfade sits on top; the gunner also has an arm node between the last two. Play calls
 * load a one-shot that is not the current one and then start the fade that shows it. Advance runs
 * the tree first and then looks for finished reactions. Evaluate adds what no motion holds: hand
 * targets for the gunner, attachment and barrel turn for the gun.
 */
#include "engine/motion/tree/MotionNode_Gunner.h"

#include <cmath>

#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/motion/tree/MotionNames.h"
#include "engine/motion/tree/MotionNode_ArmIK.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/PoseBuffer.h"
#include "engine/motion/tree/QuatMath.h"

namespace ORV {

using namespace motion;

// ---- aim blend ----

COrv7MotionNode_GunnerBlend::COrv7MotionNode_GunnerBlend(COrv7MotionPlayer* pPlayer) {
  // The blend takes ownership of these three, so the destructor deletes m_pBlend only and m_apAim
  // merely points into it.
  for (COrv7MotionNode_Oneshot*& p : m_apAim) p = new COrv7MotionNode_Oneshot(pPlayer, false);
  m_pBlend = new COrv7MotionNode_Blend(pPlayer, m_apAim[0], m_apAim[1], m_apAim[2]);
}

COrv7MotionNode_GunnerBlend::~COrv7MotionNode_GunnerBlend() { delete m_pBlend; }

// The range is 0 (d45) through 1 (0) to 2 (u45), so 1.5 mixes the last two in equal parts. A value
// outside it is clamped at the next pose or root query.
void COrv7MotionNode_GunnerBlend::SetAimParameter(float f) { m_pBlend->SetParameter(f); }
float COrv7MotionNode_GunnerBlend::GetAimParameter() const { return m_pBlend->GetParameter(); }
void COrv7MotionNode_GunnerBlend::Evaluate(COrv7PoseBuffer& pose) { m_pBlend->Evaluate(pose); }
void COrv7MotionNode_GunnerBlend::GetRootTransform(LocalTransform* pOut) { m_pBlend->GetRootTransform(pOut); }
void COrv7MotionNode_GunnerBlend::GetRootMotion(LocalTransform* pOut) { m_pBlend->GetRootMotion(pOut); }
float COrv7MotionNode_GunnerBlend::GetProgress() { return m_pBlend->GetProgress(); }
bool COrv7MotionNode_GunnerBlend::HasReached(float f) { return m_pBlend->HasReached(f); }
bool COrv7MotionNode_GunnerBlend::CanSkipEvaluate() { return m_pBlend->CanSkipEvaluate(); }

// ---- gunner crossfade ----

COrv7MotionNode_GunnerCrossfade::COrv7MotionNode_GunnerCrossfade(COrv7MotionPlayer* pPlayer)
    : COrv7MotionNode_Crossfade(pPlayer),
      m_pAim(new COrv7MotionNode_GunnerBlend(pPlayer)),
      m_pAction(new COrv7MotionNode_Crossfade(pPlayer, new COrv7MotionNode_Oneshot(pPlayer, false),
                                              new COrv7MotionNode_Oneshot(pPlayer, false))) {
  // The order matters: child 0 is shown first, so the tree begins with the aim blend, and
  // IsActionShown compares against child 1.
  AddChild(m_pAim);
  AddChild(m_pAction);
}

void COrv7MotionNode_GunnerCrossfade::SetAimMotions(const char* pBase, float fFade) {
  static const char* const kSuffix[3] = {"d45", "0", "u45"};
  char name[kNameBuffer];
  for (int i = 0; i < 3; ++i) {
    const bool bFits = JoinName(name, "%s_%s", pBase, kSuffix[i]);
    COrv7MotionNode_Oneshot* p = m_pAim->GetAimNode(i);
    // A name that does not fit the buffer is not looked up in cut form; the one-shot is given no
    // motion instead.
    if (bFits) p->PlayByName(name, true, 0.0f, 1.0f, 0);
    else p->Play(nullptr, true, 0.0f, 1.0f, 0);
  }
  // StartCrossfade toggles, so calling it while the aim blend is already shown would bring the
  // action back.
  if (IsActionShown()) StartCrossfade(fFade, false);
}

// From one action to the next the fade runs inside m_pAction, on its spare one-shot. From aiming,
// the motion goes on the one-shot m_pAction already shows, and the outer fade brings it in. The
// casts hold because the constructor fills m_pAction with one-shots only.
void COrv7MotionNode_GunnerCrossfade::PlayAction(const char* pName, bool bLoop, float fFade) {
  if (IsActionShown()) {
    static_cast<COrv7MotionNode_Oneshot*>(m_pAction->GetSpareNode())->PlayByName(pName, bLoop, 0.0f, 1.0f, 0);
    m_pAction->StartCrossfade(fFade, false);
  } else {
    static_cast<COrv7MotionNode_Oneshot*>(m_pAction->GetNextNode())->PlayByName(pName, bLoop, 0.0f, 1.0f, 0);
    StartCrossfade(fFade, false);
  }
}

// Advance does not move the aim one-shots, so copying their times and the parameter is enough to
// put two trees in the same aim. The motions themselves are not copied.
void COrv7MotionNode_GunnerCrossfade::CopyAimState(const COrv7MotionNode_GunnerCrossfade& other) {
  m_pAim->SetAimParameter(other.m_pAim->GetAimParameter());
  for (int i = 0; i < 3; ++i) m_pAim->GetAimNode(i)->SetTime(other.m_pAim->GetAimNode(i)->GetTime());
}

// ---- gunner root ----

COrv7MotionNode_GunnerRoot::COrv7MotionNode_GunnerRoot(COrv7MotionPlayer* pPlayer, COrv7MotionGunnerOwner* pGunner)
    : m_pOwner(pGunner) {
  m_pReaction = new COrv7MotionNode_Crossfade(pPlayer, new COrv7MotionNode_Oneshot(pPlayer, true),
                                              new COrv7MotionNode_Oneshot(pPlayer, true));
  m_pGunner = new COrv7MotionNode_GunnerCrossfade(pPlayer);
  // The reaction crossfade is child 1, so it is asked for its delta, while the gunner crossfade
  // gives the full base pose.
  m_pAdditive = new COrv7MotionNode_AdditionalBlend(pPlayer, m_pGunner, m_pReaction);
  m_pAdditive->SetParameter(1.0f);
  m_pArmIK = new COrv7MotionNode_ArmIK(pPlayer, m_pAdditive);
  m_pCinema = new COrv7MotionNode_CinemaCrossfade(pPlayer, m_pArmIK);
  m_pTop = m_pCinema;
}

COrv7MotionNode_GunnerRoot::~COrv7MotionNode_GunnerRoot() { delete m_pTop; }

// The spare one-shot has to be fetched before the fade starts, because StartCrossfade swaps the
// two. The returned one-shot is the one now shown.
COrv7MotionNode_Oneshot* COrv7MotionNode_GunnerRoot::PlayOnReactionLayer(const char* pName, bool bLoop, float fFade) {
  auto* p = static_cast<COrv7MotionNode_Oneshot*>(m_pReaction->GetSpareNode());
  p->PlayByName(pName, bLoop, 0.0f, 1.0f, 0);
  m_pReaction->StartCrossfade(fFade, false);
  return p;
}

void COrv7MotionNode_GunnerRoot::PlayStand() { PlayOnReactionLayer("gunner_adapt_stand", true, 0.0f); }

// While a reaction is pending, further damage, halcyne and named reactions are dropped, not
// queued. Advance opens the gate again.
void COrv7MotionNode_GunnerRoot::PlayDamage() {
  if (!m_pPending) m_pPending = PlayOnReactionLayer("gunner_adapt_damage", false, 0.1f);
}

void COrv7MotionNode_GunnerRoot::PlayHalcyne() {
  if (!m_pPending) m_pPending = PlayOnReactionLayer("gunner_adapt_halcyne", false, 0.1f);
}

void COrv7MotionNode_GunnerRoot::PlayReaction(const char* pName, float fFade) {
  if (!m_pPending) m_pPending = PlayOnReactionLayer(pName, false, fFade);
}

// Looped motions are not made pending, so Advance does not wait for their end. The index returned
// is that of the child being left; the loop plays on the other one.
int32_t COrv7MotionNode_GunnerRoot::PlayLoopedReaction(const char* pName, float fFade) {
  PlayOnReactionLayer(pName, true, fFade);
  return m_pReaction->GetOutgoingIndex();
}

void COrv7MotionNode_GunnerRoot::Advance(float fSeconds) {
  m_pTop->Advance(fSeconds);
  // Checked after the tree has advanced, so a reaction that ends in this step gives way to the
  // stand loop in the same step. Clearing m_pPending lets the next reaction in.
  if (m_pPending && m_pPending->HasReached(1.0f)) {
    PlayOnReactionLayer("gunner_adapt_stand", true, 0.0f);
    m_pPending = nullptr;
  }
}

void COrv7MotionNode_GunnerRoot::Evaluate(COrv7PoseBuffer& pose) {
  // The targets are set before the tree is evaluated, since the arm node lies inside it. Without a
  // gun, or when a lookup fails, the target set earlier is left as it is.
  if (COrv7Actor* pGun = m_pOwner ? m_pOwner->GetGunActor() : nullptr) {
    const int32_t nSlot = pGun->FirstExistingSlot();
    zylib::Matrix44* p = nullptr;
    if (pGun->GetAttachPointRenderMatrix(nSlot, &p, 269, -1, 0) && p) m_pArmIK->SetTarget(1, *p);
    // Cleared so the matrix of the first lookup can't pass for a result of the second.
    p = nullptr;
    if (pGun->GetAttachPointRenderMatrix(nSlot, &p, 272, -1, 0) && p) {
      // Turned by pi about its own y axis.
      const double a = 3.1415926292538643;
      // c comes out as -1 and s as nearly 0, so rows 0 and 2 change sign, (1, 2, 3) becoming about
      // (-1, -2, -3), while rows 1 and 3 stay.
      const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
      zylib::Matrix44 t = *p;
      t.row[0] = {c * p->row[0].x - s * p->row[2].x, c * p->row[0].y - s * p->row[2].y,
                  c * p->row[0].z - s * p->row[2].z, c * p->row[0].w - s * p->row[2].w};
      // Reads from *p and not from t, whose row 0 has already been replaced.
      t.row[2] = {s * p->row[0].x + c * p->row[2].x, s * p->row[0].y + c * p->row[2].y,
                  s * p->row[0].z + c * p->row[2].z, s * p->row[0].w + c * p->row[2].w};
      m_pArmIK->SetTarget(0, t);
    }
  }
  // The flag is static and so seen by every crossfade evaluated meanwhile, including those nested
  // in this tree. It is lowered right after, or other trees would hold these nodes too.
  if (m_pCinema->IsFading()) COrv7MotionNode_Crossfade::s_bHoldNodes = 1;
  m_pTop->Evaluate(pose);
  COrv7MotionNode_Crossfade::s_bHoldNodes = 0;
}

void COrv7MotionNode_GunnerRoot::GetRootTransform(LocalTransform* pOut) { m_pTop->GetRootTransform(pOut); }
void COrv7MotionNode_GunnerRoot::GetRootMotion(LocalTransform* pOut) { m_pTop->GetRootMotion(pOut); }
float COrv7MotionNode_GunnerRoot::GetProgress() { return m_pTop->GetProgress(); }
bool COrv7MotionNode_GunnerRoot::HasReached(float f) { return m_pTop->HasReached(f); }
bool COrv7MotionNode_GunnerRoot::CanSkipEvaluate() { return m_pTop->CanSkipEvaluate(); }

// ---- gun root ----

COrv7MotionNode_GunnerGunRoot::COrv7MotionNode_GunnerGunRoot(COrv7MotionPlayer* pPlayer, COrv7MotionGunOwner* pOwner)
    : m_pPlayer(pPlayer), m_pOwner(pOwner) {
  m_pGunner = new COrv7MotionNode_GunnerCrossfade(pPlayer);
  m_pReaction = new COrv7MotionNode_Crossfade(pPlayer, new COrv7MotionNode_Oneshot(pPlayer, true),
                                              new COrv7MotionNode_Oneshot(pPlayer, true));
  m_pAdditive = new COrv7MotionNode_AdditionalBlend(pPlayer, m_pGunner, m_pReaction);
  // The reaction layer is off until PlayAdditive raises the parameter to 1; Advance lowers it
  // again.
  m_pAdditive->SetParameter(0.0f);
  m_pCinema = new COrv7MotionNode_CinemaCrossfade(pPlayer, m_pAdditive);
  m_pTop = m_pCinema;
}

// Deleting the top is enough: the cinema crossfade owns the additive blend, which owns the gunner
// and reaction crossfades. The other pointers are shortcuts.
COrv7MotionNode_GunnerGunRoot::~COrv7MotionNode_GunnerGunRoot() { delete m_pTop; }

int32_t COrv7MotionNode_GunnerGunRoot::PlayAdditive(const char* pName, float fFade) {
  static_cast<COrv7MotionNode_Oneshot*>(m_pReaction->GetSpareNode())->PlayByName(pName, false, 0.0f, 1.0f, 0);
  const int32_t n = m_pReaction->StartCrossfade(fFade, false);
  m_pAdditive->SetParameter(1.0f);
  return n;
}

// Speed is in degrees per second. A firing step of 0.1 s from rest gives 400 and turns the barrel
// by 40 degrees; full speed takes 0.215 s, and running down from it takes 0.86 s.
void COrv7MotionNode_GunnerGunRoot::SpinBarrel(float fSeconds) {
  const bool bFiring = m_pOwner && m_pOwner->IsSelectedSlotFiring();
  m_fSpinSpeed += bFiring ? fSeconds * 4000.0f : -fSeconds * 1000.0f;
  m_fSpinSpeed = m_fSpinSpeed < 0.0f ? 0.0f : (m_fSpinSpeed > kMaxSpin ? kMaxSpin : m_fSpinSpeed);
  m_fBarrelAngle += m_fSpinSpeed * fSeconds;
  // Takes off whole turns, the factor being 1/360: 800 gives trunc(2.22) = 2 and leaves 80.
  // Exactly 360 is kept.
  if (m_fBarrelAngle > 360.0f) m_fBarrelAngle -= std::trunc(m_fBarrelAngle * 0.0027777778f) * 360.0f;
}

void COrv7MotionNode_GunnerGunRoot::Advance(float fSeconds) {
  m_pTop->Advance(fSeconds);
  // The finished motion is switched off instead of being faded out, and the base pose shows alone
  // from then on.
  if (m_pReaction->GetNextNode()->HasReached(1.0f)) m_pAdditive->SetParameter(0.0f);
  SpinBarrel(fSeconds);
}

void COrv7MotionNode_GunnerGunRoot::Evaluate(COrv7PoseBuffer& pose) {
  m_pTop->Evaluate(pose);
  if (pose.m_nCount > 0 && pose.m_pTransforms) {
    LocalTransform& r = pose.m_pTransforms[0];
    const zylib::Vector4& p = m_attachment.vTranslation;
    r.vTranslation = {r.vTranslation.x + p.x, r.vTranslation.y + p.y, r.vTranslation.z + p.z, r.vTranslation.w};
    // The attachment stands on the left here, while the barrel turn below stands on the right of
    // its node's rotation; swapping operands changes the result, as quaternion products depend on
    // order.
    r.qRotation = QMul(m_attachment.qRotation, r.qRotation);
  }
  const COrv7ActorSkeleton* k = PoseSkeleton(m_pPlayer ? m_pPlayer->m_pActor : nullptr);
  const int32_t i = k ? k->FindAttachPoint(kBarrelKey, 0) : -1;
  // Also taken without a skeleton, where i is -1, and when the pose is too short to hold the node.
  if (i < 0 || i >= pose.m_nCount) return;  // a gun without a barrel node
  LocalTransform& t = pose.m_pTransforms[i];
  // Applied after the tree, so the spin is added to whatever motion is shown, cinema included. The
  // factor turns degrees into radians: 90 becomes about 1.571.
  t.qRotation = QMul(t.qRotation, QAxisAngle(1.0f, 0.0f, 0.0f, m_fBarrelAngle * 0.017453292f));
}

void COrv7MotionNode_GunnerGunRoot::GetRootTransform(LocalTransform* pOut) { m_pTop->GetRootTransform(pOut); }
void COrv7MotionNode_GunnerGunRoot::GetRootMotion(LocalTransform* pOut) { m_pTop->GetRootMotion(pOut); }
float COrv7MotionNode_GunnerGunRoot::GetProgress() { return m_pTop->GetProgress(); }
bool COrv7MotionNode_GunnerGunRoot::HasReached(float f) { return m_pTop->HasReached(f); }
bool COrv7MotionNode_GunnerGunRoot::CanSkipEvaluate() { return m_pTop->CanSkipEvaluate(); }

}  // namespace ORV
