/*
 * Mixes the poses and root transforms of child nodes along one parameter, where neighbouring whole
 * numbers stand for neighbouring children. A query clamps the parameter, finds the segment it
 * falls in, asks the two children at its ends into separate storage and blends them by the
 * fraction left over. The node owns its children and one scratch pose for each, kept at the same
 * index. The additive form replaces the pose evaluation alone: it lays child 1's delta over child
 * 0.
 */
#include "engine/motion/tree/MotionNode_Blend.h"

#include <initializer_list>
#include <new>

#include "engine/motion/PoseBlend.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/PoseBuffer.h"
#include "engine/motion/tree/QuatMath.h"

namespace ORV {

using namespace motion;

COrv7MotionNode_Blend::COrv7MotionNode_Blend(COrv7MotionPlayer* pPlayer) : m_pPlayer(pPlayer) {}

// Skipped nulls leave no gap, so later children move down: with a, null, c the node c becomes
// child 1 and is reached at parameter 1.
COrv7MotionNode_Blend::COrv7MotionNode_Blend(COrv7MotionPlayer* pPlayer, COrv7MotionNode* a, COrv7MotionNode* b,
                                             COrv7MotionNode* c, COrv7MotionNode* d, COrv7MotionNode* e)
    : m_pPlayer(pPlayer) {
  for (COrv7MotionNode* p : {a, b, c, d, e}) AddChild(p);
}

COrv7MotionNode_Blend::~COrv7MotionNode_Blend() {
  for (int32_t i = 0; i < m_nCount; ++i) {
    delete m_apPoses[i];
    delete m_apChildren[i];
  }
  delete[] m_pWeights;
}

bool COrv7MotionNode_Blend::AddChild(COrv7MotionNode* pNode) {
  if (!pNode) return false;
  if (m_nCount >= kMaxChildren) {
    delete pNode;
    return false;
  }
  m_apChildren[m_nCount] = pNode;
  m_apPoses[m_nCount] = new COrv7PoseBuffer();
  if (m_pPlayer) m_apPoses[m_nCount]->Create(m_pPlayer->m_pActor);
  ++m_nCount;
  return true;
}

// The first call makes the array, one zeroed entry per bind pose node. From then on the whole pose
// takes the masked blend, with weight 0 for the nodes not set yet. Without a bind pose the call
// has no effect.
void COrv7MotionNode_Blend::SetNodeWeight(int32_t nNode, float fWeight) {
  if (!m_pWeights) {
    const int32_t n = m_pPlayer && m_pPlayer->m_pBindPose ? m_pPlayer->m_pBindPose->m_nCount : 0;
    if (n <= 0) return;
    m_pWeights = new (std::nothrow) float[static_cast<size_t>(n)]();
    if (!m_pWeights) return;
    m_nWeights = n;
  }
  if (nNode >= 0 && nNode < m_nWeights) m_pWeights[nNode] = fWeight;
}

int32_t COrv7MotionNode_Blend::GetActiveSegment() const {
  if (m_nCount <= 1) return 0;
  for (int32_t i = 0; i <= m_nCount - 2; ++i)
    if (static_cast<float>(i) <= m_fParameter && m_fParameter <= static_cast<float>(i + 1)) return i;
  return 0;
}

float COrv7MotionNode_Blend::ClampParameter() {
  const float fMax = m_nCount > 1 ? static_cast<float>(m_nCount - 1) : 0.0f;
  float p = m_fParameter;
  if (!(p >= 0.0f)) p = 0.0f;  // NaN too
  if (p > fMax) p = fMax;
  // Written back, so GetParameter reports the clamped value afterwards: 2.7 with three children
  // becomes 2.0.
  m_fParameter = p;
  return p;
}

void COrv7MotionNode_Blend::EvaluateBy(COrv7PoseBuffer& pose, bool bDelta) {
  if (m_nCount == 0) return;
  const float p = ClampParameter();
  auto eval = [bDelta](COrv7MotionNode* n, COrv7PoseBuffer& b) { bDelta ? n->EvaluateDelta(b) : n->Evaluate(b); };
  // At 0 child 0 writes straight into the caller's pose. This also covers a single child, whose
  // parameter is clamped to 0, so child i + 1 exists below.
  if (p == 0.0f) {
    eval(m_apChildren[0], pose);
    return;
  }
  const int32_t i = GetActiveSegment();
  COrv7PoseBuffer& a = *m_apPoses[i];
  COrv7PoseBuffer& b = *m_apPoses[i + 1];
  eval(m_apChildren[i], a);
  eval(m_apChildren[i + 1], b);
  if (!a.m_pTransforms || !b.m_pTransforms || !pose.m_pTransforms) return;
  int32_t n = pose.m_nCount;
  if (a.m_nCount < n) n = a.m_nCount;
  if (b.m_nCount < n) n = b.m_nCount;
  // The fraction within the segment: p = 1.25 gives i = 1 and t = 0.25, and p = 1.0 gives i = 0
  // and t = 1.
  const float t = p - static_cast<float>(i);
  if (m_pWeights) {
    if (m_nWeights < n) n = m_nWeights;
    BlendPosesMasked(a.m_pTransforms, b.m_pTransforms, pose.m_pTransforms, n, t, m_pWeights);
  } else {
    BlendPoses(a.m_pTransforms, b.m_pTransforms, pose.m_pTransforms, n, t);
  }
}

void COrv7MotionNode_Blend::Evaluate(COrv7PoseBuffer& pose) { EvaluateBy(pose, false); }
void COrv7MotionNode_Blend::EvaluateDelta(COrv7PoseBuffer& pose) { EvaluateBy(pose, true); }

void COrv7MotionNode_Blend::RootBy(LocalTransform* pOut, bool bMotion) {
  if (m_nCount == 0) return;
  const float p = ClampParameter();
  auto ask = [bMotion](COrv7MotionNode* n, LocalTransform* o) { bMotion ? n->GetRootMotion(o) : n->GetRootTransform(o); };
  if (p == 0.0f) {
    ask(m_apChildren[0], pOut);
    return;
  }
  const int32_t i = GetActiveSegment();
  LocalTransform a = {}, b = {};
  ask(m_apChildren[i], &a);
  ask(m_apChildren[i + 1], &b);
  BlendPoses(&a, &b, pOut, 1, p - static_cast<float>(i));
}

void COrv7MotionNode_Blend::GetRootTransform(LocalTransform* pOut) { RootBy(pOut, false); }
void COrv7MotionNode_Blend::GetRootMotion(LocalTransform* pOut) { RootBy(pOut, true); }

// Children outside the active segment advance too, so their time has kept up when the parameter
// moves to them.
void COrv7MotionNode_Blend::Advance(float fSeconds) {
  for (int32_t i = 0; i < m_nCount; ++i) m_apChildren[i]->Advance(fSeconds);
}

// Progress, like the two queries below, comes from the lower child of the segment alone, however
// close the parameter is to the upper one.
float COrv7MotionNode_Blend::GetProgress() {
  COrv7MotionNode* c = ActiveChild();
  return c ? c->GetProgress() : 0.0f;
}

bool COrv7MotionNode_Blend::HasReached(float fFraction) {
  COrv7MotionNode* c = ActiveChild();
  return c && c->HasReached(fFraction);
}

bool COrv7MotionNode_Blend::CanSkipEvaluate() {
  COrv7MotionNode* c = ActiveChild();
  return c && c->CanSkipEvaluate();
}

// The parameter is a switch here, not a strength: 0.3 and 1.0 both add the full delta, and 0
// leaves child 1 unevaluated.
void COrv7MotionNode_AdditionalBlend::Evaluate(COrv7PoseBuffer& pose) {
  if (m_nCount == 0) return;
  float p = m_fParameter;
  if (!(p >= 0.0f)) p = 0.0f;
  if (p > 1.0f) p = 1.0f;
  m_fParameter = p;
  m_apChildren[0]->Evaluate(pose);
  if (p == 0.0f || m_nCount < 2) return;
  COrv7PoseBuffer& d = *m_apPoses[1];
  m_apChildren[1]->EvaluateDelta(d);
  if (!d.m_pTransforms || !pose.m_pTransforms) return;
  const int32_t n = pose.m_nCount < d.m_nCount ? pose.m_nCount : d.m_nCount;
  for (int32_t i = 0; i < n; ++i) {
    LocalTransform& t = pose.m_pTransforms[i];
    const LocalTransform& e = d.m_pTransforms[i];
    t.vTranslation.x += e.vTranslation.x;
    t.vTranslation.y += e.vTranslation.y;
    t.vTranslation.z += e.vTranslation.z;
    // A rotation with no x, y or z part turns nothing, so the product is spared.
    if (e.qRotation.x != 0.0f || e.qRotation.y != 0.0f || e.qRotation.z != 0.0f)
      t.qRotation = QMul(t.qRotation, e.qRotation);
  }
}

}  // namespace ORV
