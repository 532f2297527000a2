// Blends of child nodes: up to nine along one parameter (child k at k, child k + 1 at k + 1),
// optionally weighted node by node, and the two-child additive layer.
#pragma once
#include <cstdint>

#include "engine/motion/tree/MotionNode.h"

namespace ORV {

class COrv7MotionPlayer;

class COrv7MotionNode_Blend : public COrv7MotionNode {
public:
  static constexpr int32_t kMaxChildren = 9;

  explicit COrv7MotionNode_Blend(COrv7MotionPlayer* pPlayer);
  // Null children are skipped; the others are added in order.
  COrv7MotionNode_Blend(COrv7MotionPlayer* pPlayer, COrv7MotionNode* a, COrv7MotionNode* b = nullptr,
                        COrv7MotionNode* c = nullptr, COrv7MotionNode* d = nullptr, COrv7MotionNode* e = nullptr);
  ~COrv7MotionNode_Blend() override;

  // Takes the node and makes its pose; false (the node is destroyed) past nine children. A null
  // node is ignored.
  bool AddChild(COrv7MotionNode* pNode);
  void SetNodeWeight(int32_t nNode, float fWeight);
  void SetParameter(float f) { m_fParameter = f; }
  float GetParameter() const { return m_fParameter; }
  COrv7MotionNode* GetChild(int32_t i) const { return i >= 0 && i < m_nCount ? m_apChildren[i] : nullptr; }
  COrv7PoseBuffer* GetChildPose(int32_t i) const { return i >= 0 && i < m_nCount ? m_apPoses[i] : nullptr; }
  int32_t GetChildCount() const { return m_nCount; }
  int32_t GetActiveSegment() const;
  int32_t GetUpperChildIndex() const { return GetActiveSegment() + 1; }
  const float* GetNodeWeights() const { return m_pWeights; }

  void Evaluate(COrv7PoseBuffer& pose) override;
  void EvaluateDelta(COrv7PoseBuffer& pose) override;
  void GetRootTransform(LocalTransform* pOut) override;
  void GetRootMotion(LocalTransform* pOut) override;
  void Advance(float fSeconds) override;
  float GetProgress() override;
  bool HasReached(float fFraction) override;
  bool CanSkipEvaluate() override;

protected:
  float ClampParameter();
  void EvaluateBy(COrv7PoseBuffer& pose, bool bDelta);
  void RootBy(LocalTransform* pOut, bool bMotion);
  COrv7MotionNode* ActiveChild() const { return GetChild(GetActiveSegment()); }

  float m_fParameter = 0.0f;
  int32_t m_nCount = 0;
  COrv7MotionPlayer* m_pPlayer;
  COrv7MotionNode* m_apChildren[kMaxChildren] = {};
  COrv7PoseBuffer* m_apPoses[kMaxChildren] = {};
  float* m_pWeights = nullptr;
  int32_t m_nWeights = 0;
};

// Child 0 the base, child 1 a difference layer added on top while the parameter is above 0.
class COrv7MotionNode_AdditionalBlend : public COrv7MotionNode_Blend {
public:
  COrv7MotionNode_AdditionalBlend(COrv7MotionPlayer* pPlayer, COrv7MotionNode* pBase, COrv7MotionNode* pAdditive)
      : COrv7MotionNode_Blend(pPlayer, pBase, pAdditive) {}
  void Evaluate(COrv7PoseBuffer& pose) override;
};

}  // namespace ORV
