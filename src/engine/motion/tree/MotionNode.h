// The node of a motion tree: writes a pose, moves time, reports progress and root movement.
#pragma once

namespace ORV {

struct LocalTransform;
class COrv7PoseBuffer;

class COrv7MotionNode {
public:
  virtual ~COrv7MotionNode() = default;
  virtual void Evaluate(COrv7PoseBuffer& pose) = 0;
  // The pose relative to the first frame of the motions played (for additive layers).
  virtual void EvaluateDelta(COrv7PoseBuffer& pose) = 0;
  virtual void GetRootTransform(LocalTransform* pOut) = 0;
  // The root node's movement since the previous Advance.
  virtual void GetRootMotion(LocalTransform* pOut) = 0;
  virtual void Advance(float fSeconds) = 0;
  virtual float GetProgress() = 0;
  // The active motion does not loop and its progress has reached the fraction (less 0.01).
  virtual bool HasReached(float fFraction) = 0;
  // Last frame's pose may stay.
  virtual bool CanSkipEvaluate() = 0;
};

}  // namespace ORV
