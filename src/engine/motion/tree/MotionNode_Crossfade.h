// Timed linear crossfades between two children; the outgoing pose can be frozen when the fade
// starts. The cinema form makes its own one-shot as the second child.
#pragma once
#include <cstdint>

#include "engine/motion/tree/MotionNode_Blend.h"

namespace ORV {

class COrv7MotionNode_Oneshot;

class COrv7MotionNode_Crossfade : public COrv7MotionNode_Blend {
public:
  // While raised, nodes 77 to 79 of the incoming pose pass unblended (one tree's evaluation).
  static uint8_t s_bHoldNodes;
  static constexpr int32_t kHoldFirst = 77;
  static constexpr int32_t kHoldLast = 79;

  explicit COrv7MotionNode_Crossfade(COrv7MotionPlayer* pPlayer) : COrv7MotionNode_Blend(pPlayer) {}
  COrv7MotionNode_Crossfade(COrv7MotionPlayer* pPlayer, COrv7MotionNode* a, COrv7MotionNode* b)
      : COrv7MotionNode_Blend(pPlayer, a, b) {}
  ~COrv7MotionNode_Crossfade() override;

  COrv7MotionNode* GetNextNode() const { return GetChild(1 - m_nOutgoing); }
  COrv7MotionNode* GetSpareNode() const { return GetChild(m_nOutgoing); }
  int32_t GetOutgoingIndex() const { return m_nOutgoing; }
  // Starts a fade to the spare child (0: swaps at once); the new outgoing index.
  int32_t StartCrossfade(float fDuration, bool bFreeze);
  bool IsFading() const { return m_fDuration > 0.0f; }
  float GetElapsed() const { return m_fElapsed; }
  const COrv7PoseBuffer* GetFrozenPose() const { return m_pFrozen; }

  void Evaluate(COrv7PoseBuffer& pose) override;
  void EvaluateDelta(COrv7PoseBuffer& pose) override;
  void GetRootTransform(LocalTransform* pOut) override;
  void GetRootMotion(LocalTransform* pOut) override;
  void Advance(float fSeconds) override;
  float GetProgress() override;
  bool HasReached(float fFraction) override;
  bool CanSkipEvaluate() override;

protected:
  void FirstEvaluation();
  void RootBy(LocalTransform* pOut, bool bMotion);
  void ReleaseFrozen();

  int32_t m_nOutgoing = 1;
  float m_fDuration = 0.0f;
  float m_fElapsed = 0.0f;
  uint8_t m_bStarted = 0;
  COrv7PoseBuffer* m_pFrozen = nullptr;
};

// Child 0 the game tree, child 1 a one-shot for scripted or cut-scene motions.
class COrv7MotionNode_CinemaCrossfade : public COrv7MotionNode_Crossfade {
public:
  COrv7MotionNode_CinemaCrossfade(COrv7MotionPlayer* pPlayer, COrv7MotionNode* pGameTree);
  COrv7MotionNode_Oneshot* GetCinemaNode() const { return m_pCinema; }

private:
  COrv7MotionNode_Oneshot* m_pCinema;
};

}  // namespace ORV
