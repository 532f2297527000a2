/*
 * Plays a single clip as a leaf of the motion tree and turns its clock into a pose, a pose
 * difference or a root step. A Play call sets clip, duration and start time; Advance then moves
 * the clock, and Evaluate samples the frame that belongs to it. Sampling goes through BindClip,
 * which ties the clip's tracks to the actor's skeleton when needed. Advance stores the root as it
 * was before its step, so GetRootMotion gives that step's movement only when read after Advance.
 */
#include "engine/motion/tree/MotionNode_Oneshot.h"

#include <cmath>

#include "engine/model/ActorSkeleton.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/PoseBuffer.h"
#include "engine/motion/tree/QuatMath.h"

namespace ORV {

using namespace motion;

COrv7MotionNode_Oneshot::COrv7MotionNode_Oneshot(COrv7MotionPlayer* pPlayer, bool bReference)
    : m_previousRoot(Identity()), m_pPlayer(pPlayer) {
  if (bReference) {
    m_pReference = new COrv7PoseBuffer();
    if (pPlayer) m_pReference->Create(pPlayer->m_pActor);
  }
}

COrv7MotionNode_Oneshot::~COrv7MotionNode_Oneshot() { delete m_pReference; }

// fStart is a fraction of the clip, not seconds: a 60-frame clip lasts 2 seconds, so 0.25 starts
// it at 0.5 seconds, which is frame 15. A null clip leaves zero duration and no loop, and sampling
// then returns early.
void COrv7MotionNode_Oneshot::Play(MotionClip* pClip, bool bLoop, float fStart, float fRate, int32_t nRootMotion) {
  SetIdentity(&m_previousRoot);
  m_pClip = pClip;
  m_bFinished = 0;
  m_nRootMotion = nRootMotion;
  m_fRate = fRate;
  m_bFrameOverride = 0;
  if (pClip) {
    // The reference is frame 0 whatever fStart says. Sample reads m_pClip, so the clip has to be
    // stored before this.
    if (m_pReference) Sample(*m_pReference, 0.0f);
    m_fDuration = static_cast<float>(MotionClip::GetLength(pClip)) * kSecondsPerFrame;
    m_fTime = m_fDuration * fStart;
    m_bLoop = bLoop ? 1 : 0;
    MotionClip::SetBindSerial(pClip, 0);
  } else {
    m_fDuration = 0.0f;
    m_fTime = 0.0f;
    m_bLoop = 0;
  }
}

void COrv7MotionNode_Oneshot::PlayByName(const char* pName, bool bLoop, float fStart, float fRate, int32_t nRootMotion) {
  Play(m_pPlayer ? m_pPlayer->m_library.FindMotion(pName) : nullptr, bLoop, fStart, fRate, nRootMotion);
}

void COrv7MotionNode_Oneshot::PlayByIndex(int32_t nSet, int32_t nMotion, bool bLoop, float fStart, float fRate,
                                          int32_t nRootMotion) {
  Play(m_pPlayer ? m_pPlayer->m_library.GetMotion(nSet, nMotion) : nullptr, bLoop, fStart, fRate, nRootMotion);
}

// The serial is kept with the clip, not the node, so a clip last bound to another skeleton is
// bound again here. m_pPlayer must not be null; the callers test it first.
void COrv7MotionNode_Oneshot::BindClip(MotionClip* pClip) const {
  const COrv7ActorSkeleton* k = PoseSkeleton(m_pPlayer->m_pActor);
  if (!k || MotionClip::GetBindSerial(pClip) == k->GetSerial()) return;
  MotionClip::BindTracks(pClip, k->GetNodeCount(), k->GetNodeKeys(), k->GetNodeIndexTable(), k->IsBindPose() ? 0 : 1);
  MotionClip::SetBindSerial(pClip, k->GetSerial());
}

void COrv7MotionNode_Oneshot::Sample(COrv7PoseBuffer& pose, float fFrame) {
  if (!m_pPlayer || !m_pClip) return;
  BindClip(m_pClip);
  if (!pose.m_pTransforms) return;
  // The bind pose goes first because the clip is written over it; the other order would erase the
  // sampled nodes.
  m_pPlayer->CopyBindPose(pose);
  MotionClip::EvaluatePose(m_pClip, fFrame, pose.m_pTransforms, pose.m_nCount);
}

void COrv7MotionNode_Oneshot::GetEndRootTransform(const char* pName, LocalTransform* pOut) const {
  SetIdentity(pOut);
  MotionClip* c = m_pPlayer ? m_pPlayer->m_library.FindMotion(pName) : nullptr;
  if (!c) return;
  BindClip(c);
  const uint16_t n = MotionClip::GetLength(c);
  // Frames count from 0, so a clip of length 30 is read at 29, and one of length 0 at 0.
  MotionClip::EvaluateNode(c, n ? static_cast<float>(n - 1) : 0.0f, pOut, 1, 0);
}

void COrv7MotionNode_Oneshot::Advance(float fSeconds) {
  if (!m_pClip) return;
  if (m_nRootMotion) GetRootTransform(&m_previousRoot);
  m_fTime = m_fRate * fSeconds + m_fTime;
  if (m_fTime > m_fDuration) {
    if (m_bLoop && m_fDuration > 0.0f) {
      // Drops whole laps and keeps the rest: 2.3 seconds into a 1-second loop becomes 0.3, even
      // after a long step.
      m_fTime = m_fTime - std::trunc(m_fTime / m_fDuration) * m_fDuration;
    } else {
      // A clip of no length stays at 0.
      m_fTime = m_fDuration;
      if (!m_bLoop) m_bFinished = 1;
    }
  }
}

void COrv7MotionNode_Oneshot::Evaluate(COrv7PoseBuffer& pose) {
  if (m_bFrameOverride) {
    Sample(pose, m_fOverrideFrame);
    if (!m_bKeepRoot && pose.m_nCount > 0) SetIdentity(&pose.m_pTransforms[0]);
  } else {
    Sample(pose, m_fTime * kFramesPerSecond);
  }
  // With root motion on, node 0 is cleared even if m_bKeepRoot is set; its movement is handed out
  // by GetRootMotion and would otherwise count twice.
  if (m_nRootMotion && pose.m_nCount > 0) SetIdentity(&pose.m_pTransforms[0]);
}

void COrv7MotionNode_Oneshot::EvaluateDelta(COrv7PoseBuffer& pose) {
  Sample(pose, m_fTime * kFramesPerSecond);
  if (!m_pReference || !m_pReference->m_pTransforms || !pose.m_pTransforms) return;
  const int32_t n = pose.m_nCount < m_pReference->m_nCount ? pose.m_nCount : m_pReference->m_nCount;
  for (int32_t i = 0; i < n; ++i) {
    LocalTransform& t = pose.m_pTransforms[i];
    const LocalTransform& r = m_pReference->m_pTransforms[i];
    // The reference rotation times this result gives the sampled rotation back.
    t.qRotation = QMul(QInverse(r.qRotation), t.qRotation);
    t.vTranslation = {t.vTranslation.x - r.vTranslation.x, t.vTranslation.y - r.vTranslation.y,
                      t.vTranslation.z - r.vTranslation.z, t.vTranslation.w - r.vTranslation.w};
  }
}

// Leaves pOut untouched without a player or clip, so callers fill it beforehand.
void COrv7MotionNode_Oneshot::GetRootTransform(LocalTransform* pOut) {
  if (!m_pPlayer || !m_pClip) return;
  BindClip(m_pClip);
  MotionClip::EvaluateNode(m_pClip, CurrentFrame(), pOut, 1, 0);
}

void COrv7MotionNode_Oneshot::GetRootMotion(LocalTransform* pOut) {
  if (!m_pClip) {
    SetIdentity(pOut);
    return;
  }
  LocalTransform current = {};
  GetRootTransform(&current);
  const zylib::Vector4& p = m_previousRoot.vTranslation;
  pOut->vTranslation = {current.vTranslation.x - p.x, current.vTranslation.y - p.y, current.vTranslation.z - p.z,
                        current.vTranslation.w - p.w};
  pOut->qRotation = QMul(QInverse(m_previousRoot.qRotation), current.qRotation);
}

float COrv7MotionNode_Oneshot::GetProgress() { return m_fDuration != 0.0f ? m_fTime / m_fDuration : 0.0f; }

// The 0.01 of slack makes HasReached(1.0) true from 99 percent on, before Advance stops the clock.
// A looping clip never reaches anything.
bool COrv7MotionNode_Oneshot::HasReached(float fFraction) {
  float f = fFraction - 0.01f;
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  return !m_bLoop && GetProgress() >= f;
}

}  // namespace ORV
