// A ground object the mission script moves on foot or on wheels (kind 24): all the ground
// behaviour plus an action state machine that walks it to a point or a script node.
#pragma once
#include <cstdint>
#include <memory>

#include "core/Fsm.h"
#include "game/object/ObjGround.h"

class COrv7ScriptPathWalker;
class COrv7ScriptNodeRegistry;

namespace ORV {

class COrv7ObjGunnerGround;

class COrv7ObjGunnerGround_ActionState : public CFsm<COrv7ObjGunnerGround_ActionState> {
public:
  // The walker works on the registry (an empty one of its own when null).
  COrv7ObjGunnerGround_ActionState(COrv7ObjGunnerGround* pOwner, COrv7ScriptNodeRegistry* pRegistry);
  ~COrv7ObjGunnerGround_ActionState() override;

  void Tick(float fDelta);
  // With a node name (non-zero) the walker plans to that node; otherwise it heads for the point.
  // False when the node is unknown (nothing changes then).
  bool MoveTo(float fSpeed, const zylib::Vector4& point, NameHash uNode);
  bool IsMoving() const;
  bool IsIn(State pfnState) const { return GetState() == pfnState; }

  int32_t StateInit(int32_t nEvent);
  int32_t StateIdle(int32_t nEvent);
  int32_t StateMoveTo(int32_t nEvent);
  int32_t StateBrake(int32_t nEvent);

  COrv7ObjGunnerGround* m_pOwner;
  std::unique_ptr<COrv7ScriptPathWalker> m_pWalker;
  float m_fDt = 0.0f;
};

class COrv7ObjGunnerGround : public COrv7ObjGround {
public:
  COrv7ObjGunnerGround();
  ~COrv7ObjGunnerGround() override;

  void UpdateLogic(float fDelta, int32_t nWord) override;
  void BindComponents() override;
  void Release() override;

  // Walk step toward a goal: true (nothing changed) when the goal lies behind within 5 m.
  bool WalkStep(float fDelta, const zylib::Vector4& goal);
  // Brakes at the walking deceleration; true once the speed is 0.
  bool BrakeStep(float fDelta);
  void TurnStep(float fDelta, const zylib::Vector4& goal, bool bInstant);

  std::unique_ptr<COrv7ObjGunnerGround_ActionState> m_pActionState;
  float m_fWalkTurnRate = 60.0f;  // degrees per second
  float m_fWalkAccel = 10.0f;
  float m_fWalkDecel = 40.0f;
  float m_fWalkLookahead = 10.0f;
  zylib::Matrix44* m_pMuzzleMatrix = nullptr;
};

}  // namespace ORV
