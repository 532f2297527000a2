/*
 * Fades between two children over time instead of by the blend parameter. m_nOutgoing is the index
 * of the child being left and 1 - m_nOutgoing that of the child shown; it starts at 1, so child 0
 * is shown first. StartCrossfade flips the index, Advance moves the elapsed time, and the pose and
 * root queries mix by elapsed over duration. Once the duration is 0 the incoming child answers
 * alone.
 */
#include "engine/motion/tree/MotionNode_Crossfade.h"

#include <cstring>

#include "engine/motion/PoseBlend.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/PoseBuffer.h"

namespace ORV {

uint8_t COrv7MotionNode_Crossfade::s_bHoldNodes = 0;

COrv7MotionNode_Crossfade::~COrv7MotionNode_Crossfade() { ReleaseFrozen(); }

void COrv7MotionNode_Crossfade::ReleaseFrozen() {
  delete m_pFrozen;
  m_pFrozen = nullptr;
}

int32_t COrv7MotionNode_Crossfade::StartCrossfade(float fDuration, bool bFreeze) {
  if (fDuration != 0.0f && bFreeze) {
    ReleaseFrozen();
    m_pFrozen = new COrv7PoseBuffer();
    if (m_pPlayer) m_pFrozen->Create(m_pPlayer->m_pActor);
    // Must run before the index flips, while GetNextNode still gives the child shown until now.
    if (COrv7MotionNode* pShown = GetNextNode()) pShown->Evaluate(*m_pFrozen);
  }
  m_fDuration = fDuration;
  m_fElapsed = 0.0f;
  // Each call swaps the roles: from the initial state the first returns 0 and shows child 1, the
  // second returns 1 and shows child 0. A new motion therefore goes on the spare child before this
  // call.
  m_nOutgoing = 1 - m_nOutgoing;
  return m_nOutgoing;
}

void COrv7MotionNode_Crossfade::FirstEvaluation() {
  if (m_bStarted) return;
  m_fDuration = 0.0f;  // a fade started before the node was shown is dropped
  m_bStarted = 1;
}

void COrv7MotionNode_Crossfade::Evaluate(COrv7PoseBuffer& pose) {
  FirstEvaluation();
  COrv7MotionNode* pIn = GetNextNode();
  if (!pIn) return;
  if (!IsFading() || (!m_pFrozen && !GetSpareNode())) {
    pIn->Evaluate(pose);
    return;
  }
  const int32_t nIn = 1 - m_nOutgoing;
  COrv7PoseBuffer* pSource = m_pFrozen;
  // With a frozen pose the outgoing child is not evaluated, so it may change its motion without
  // disturbing the fade.
  if (!pSource) {
    pSource = m_apPoses[m_nOutgoing];
    if (COrv7MotionNode* pOut = GetSpareNode()) pOut->Evaluate(*pSource);
  }
  COrv7PoseBuffer& in = *m_apPoses[nIn];
  pIn->Evaluate(in);
  if (!pSource->m_pTransforms || !in.m_pTransforms || !pose.m_pTransforms) return;
  int32_t n = pose.m_nCount;
  if (pSource->m_nCount < n) n = pSource->m_nCount;
  if (in.m_nCount < n) n = in.m_nCount;
  BlendPoses(pSource->m_pTransforms, in.m_pTransforms, pose.m_pTransforms, n, m_fElapsed / m_fDuration);
  // Comes after the blend, which writes these nodes too. The last index copied is 79, so at least
  // 80 common nodes are needed.
  if (s_bHoldNodes && n > kHoldLast)
    std::memcpy(static_cast<void*>(&pose.m_pTransforms[kHoldFirst]), &in.m_pTransforms[kHoldFirst],
                sizeof(LocalTransform) * (kHoldLast - kHoldFirst + 1));
}

void COrv7MotionNode_Crossfade::EvaluateDelta(COrv7PoseBuffer& pose) {
  FirstEvaluation();
  COrv7MotionNode* pIn = GetNextNode();
  if (!pIn) return;
  COrv7MotionNode* pOut = GetSpareNode();
  // The frozen pose was filled by Evaluate and is no delta, so it can't be mixed with one; the
  // incoming delta is used alone.
  if (!IsFading() || m_pFrozen || !pOut) {
    pIn->EvaluateDelta(pose);
    return;
  }
  COrv7PoseBuffer& a = *m_apPoses[m_nOutgoing];
  COrv7PoseBuffer& b = *m_apPoses[1 - m_nOutgoing];
  pOut->EvaluateDelta(a);
  pIn->EvaluateDelta(b);
  if (!a.m_pTransforms || !b.m_pTransforms || !pose.m_pTransforms) return;
  int32_t n = pose.m_nCount;
  if (a.m_nCount < n) n = a.m_nCount;
  if (b.m_nCount < n) n = b.m_nCount;
  BlendPoses(a.m_pTransforms, b.m_pTransforms, pose.m_pTransforms, n, m_fElapsed / m_fDuration);
}

// A frozen pose holds no root answer of the outgoing child, so such a fade takes the root from the
// incoming child at once.
void COrv7MotionNode_Crossfade::RootBy(LocalTransform* pOut, bool bMotion) {
  COrv7MotionNode* pIn = GetNextNode();
  if (!pIn) return;
  COrv7MotionNode* pOutgoing = GetSpareNode();
  auto ask = [bMotion](COrv7MotionNode* n, LocalTransform* o) { bMotion ? n->GetRootMotion(o) : n->GetRootTransform(o); };
  if (!IsFading() || m_pFrozen || !pOutgoing) {
    ask(pIn, pOut);
    return;
  }
  LocalTransform a = {}, b = {};
  ask(pOutgoing, &a);
  ask(pIn, &b);
  BlendPoses(&a, &b, pOut, 1, m_fElapsed / m_fDuration);
}

void COrv7MotionNode_Crossfade::GetRootTransform(LocalTransform* pOut) { RootBy(pOut, false); }
void COrv7MotionNode_Crossfade::GetRootMotion(LocalTransform* pOut) { RootBy(pOut, true); }

void COrv7MotionNode_Crossfade::Advance(float fSeconds) {
  for (int32_t i = 0; i < m_nCount; ++i) m_apChildren[i]->Advance(fSeconds);
  if (!IsFading()) return;
  m_fElapsed += fSeconds;
  // Reaching the duration exactly still counts as fading: with 0.5 and steps of 0.25 the second
  // step gives a blend factor of 1, and the third ends the fade and frees the frozen pose.
  if (m_fElapsed > m_fDuration) {
    m_fDuration = 0.0f;
    ReleaseFrozen();
  }
}

float COrv7MotionNode_Crossfade::GetProgress() {
  COrv7MotionNode* p = GetNextNode();
  return p ? p->GetProgress() : 0.0f;
}

bool COrv7MotionNode_Crossfade::HasReached(float fFraction) {
  COrv7MotionNode* p = GetNextNode();
  return p && p->HasReached(fFraction);
}

bool COrv7MotionNode_Crossfade::CanSkipEvaluate() {
  COrv7MotionNode* p = GetNextNode();
  return p && p->CanSkipEvaluate();
}

// The one-shot is owned through AddChild; m_pCinema is a plain shortcut to it. The game tree must
// not be null, or the one-shot would land at index 0.
COrv7MotionNode_CinemaCrossfade::COrv7MotionNode_CinemaCrossfade(COrv7MotionPlayer* pPlayer,
                                                                 COrv7MotionNode* pGameTree)
    : COrv7MotionNode_Crossfade(pPlayer), m_pCinema(new COrv7MotionNode_Oneshot(pPlayer, false)) {
  AddChild(pGameTree);
  AddChild(m_pCinema);
  m_fParameter = 0.0f;
}

}  // namespace ORV
