// Bends a gunner's two arms (shoulder, elbow, hand) after the child's pose so that each hand
// meets its target matrix.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "engine/motion/LocalTransform.h"
#include "engine/motion/tree/MotionNode.h"

namespace ORV {

class COrv7MotionPlayer;

class COrv7MotionNode_ArmIK : public COrv7MotionNode {
public:
  struct Arm {
    zylib::Matrix44 target;
    zylib::Matrix44 hand;
    zylib::Matrix44 elbow;
    zylib::Matrix44 shoulder;
    zylib::Matrix44 shoulderParent;
    LocalTransform handLocal;
    LocalTransform elbowLocal;
    LocalTransform shoulderLocal;
  };
  // Skeleton keys of hand, elbow and shoulder by arm.
  static constexpr uint16_t kKeys[2][3] = {{272, 271, 270}, {269, 268, 267}};

  COrv7MotionNode_ArmIK(COrv7MotionPlayer* pPlayer, COrv7MotionNode* pChild);
  ~COrv7MotionNode_ArmIK() override;
  void SetTarget(int32_t nArm, const zylib::Matrix44& m);
  // One arm's solution from the gathered matrices into its local transforms.
  static void Solve(Arm& arm);

  void Evaluate(COrv7PoseBuffer& pose) override;
  void EvaluateDelta(COrv7PoseBuffer&) override {}
  void GetRootTransform(LocalTransform* pOut) override;
  void GetRootMotion(LocalTransform* pOut) override;
  void Advance(float fSeconds) override;
  float GetProgress() override;
  bool HasReached(float fFraction) override;
  bool CanSkipEvaluate() override;

  COrv7MotionPlayer* m_pPlayer;
  COrv7MotionNode* m_pChild;
  Arm m_aArms[2];
  uint8_t m_bEnabled = 1;
};

}  // namespace ORV
