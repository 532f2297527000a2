// Places its owner on the traced aircraft's recorded state of a moment ago, with an offset in
// that aircraft's frame that the player can steer, and a 2D shake.
#pragma once
#include <cstdint>

#include "core/math/Shake2D.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_ReplayTrace {
public:
  static constexpr float kTurn = 0.34906584f;

  COrv7Obj_ReplayTrace() { Reset(); }
  virtual ~COrv7Obj_ReplayTrace();

  void Reset();
  void Start(const zylib::Vector4& offset, const COrv7ObjBase* pTarget);
  void ClearTarget() { m_hTarget = COrv7ObjHandle(); }
  // Moves the offset and the followers by the player's stick.
  void Steer(float fDelta);
  // 1 when a pose was produced; 0 (the pose kept) without a target or a recorded state.
  int32_t Update(float fDelta, float fLookBehind, bool bSteer);

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};  // pitch, yaw, roll, the recorded fourth
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fYawTurn = 0.0f;
  float m_fPitchTurn = 0.0f;
  float m_fFollowH = 0.0f;
  float m_fFollowV = 0.0f;
  COrv7ObjHandle m_hTarget;
  Util::COrv7Shake2D m_shake;
};

}  // namespace ORV
