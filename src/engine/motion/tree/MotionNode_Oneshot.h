// The leaf of a motion tree: one clip, looping or once, at a rate, from a start fraction, or
// held on a frame; node 0's movement can be taken out of the pose as root motion.
#pragma once
#include <cstdint>

#include "engine/motion/LocalTransform.h"
#include "engine/motion/tree/MotionNode.h"

namespace ORV {

class COrv7MotionPlayer;
class MotionClip;

class COrv7MotionNode_Oneshot : public COrv7MotionNode {
public:
  static constexpr float kFramesPerSecond = 29.999998f;
  static constexpr float kSecondsPerFrame = 0.033333335f;

  COrv7MotionNode_Oneshot(COrv7MotionPlayer* pPlayer, bool bReference);
  ~COrv7MotionNode_Oneshot() override;

  void Play(MotionClip* pClip, bool bLoop, float fStart, float fRate, int32_t nRootMotion);
  void PlayByName(const char* pName, bool bLoop, float fStart, float fRate, int32_t nRootMotion);
  void PlayByIndex(int32_t nSet, int32_t nMotion, bool bLoop, float fStart, float fRate, int32_t nRootMotion);
  void SetOverrideFrame(float fFrame) { m_fOverrideFrame = fFrame; }
  float GetTime() const { return m_fTime; }
  void SetTime(float fTime) { m_fTime = fTime; }
  int32_t GetFrame() const { return static_cast<int32_t>(m_fTime * kFramesPerSecond); }
  float GetDuration() const { return m_fDuration; }
  // Node 0 at the last frame of the named clip; identity when no set has it.
  void GetEndRootTransform(const char* pName, LocalTransform* pOut) const;
  // The bind pose, then the clip's nodes at the frame (binding the clip to the skeleton first).
  void Sample(COrv7PoseBuffer& pose, float fFrame);

  void Evaluate(COrv7PoseBuffer& pose) override;
  void EvaluateDelta(COrv7PoseBuffer& pose) override;
  void GetRootTransform(LocalTransform* pOut) override;
  void GetRootMotion(LocalTransform* pOut) override;
  void Advance(float fSeconds) override;
  float GetProgress() override;
  bool HasReached(float fFraction) override;
  bool CanSkipEvaluate() override { return false; }

  LocalTransform m_previousRoot;
  COrv7MotionPlayer* m_pPlayer;
  COrv7PoseBuffer* m_pReference = nullptr;
  MotionClip* m_pClip = nullptr;
  float m_fDuration = 0.0f;
  float m_fTime = 0.0f;
  float m_fRate = 1.0f;
  uint8_t m_bLoop = 0;
  uint8_t m_bFrameOverride = 0;
  uint8_t m_bKeepRoot = 0;
  uint8_t m_bFinished = 0;
  float m_fOverrideFrame = 0.0f;
  int32_t m_nRootMotion = 0;

private:
  void BindClip(MotionClip* pClip) const;
  float CurrentFrame() const { return m_bFrameOverride ? m_fOverrideFrame : m_fTime * kFramesPerSecond; }
};

}  // namespace ORV
