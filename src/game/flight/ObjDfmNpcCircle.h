// The lock circle of a computer pilot in DFM as the local player sees it: a circle that trails the
// target's recorded position by a lag, two aim markers that chase it, and the base's lock progress.
// Every sampling interval the target's turn direction is quantised to eight sectors and scored
// against the last 64: erratic turning lengthens the lag and briefly freezes the markers' motion,
// steady turning shortens it.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Shake2D.h"
#include "core/math/Vector.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/Queue.h"

namespace ORV {

class COrv7Obj_DfmNpcCircle : public COrv7Obj_DfmCircle {
public:
  // -1 no turn; 0 to 7 one of eight 45-degree sectors.
  using DIR_TYPE = int32_t;
  enum : uint32_t { kDisturbed = 0x100000, kRandomAim = 0x200000, kFollowPlaced = 0x400000 };

  COrv7Obj_DfmNpcCircle();
  ~COrv7Obj_DfmNpcCircle() override;

  bool GetAimPoint(zylib::Vector2* pOut) override;
  bool IsReady() override;
  int32_t GetRadiusPointCount() override { return 3; }
  const float* GetRadiusPoint(int32_t i) override;
  float GetDuration() override;
  float GetGraceTime() override;
  void Reset() override;
  void Restart() override;
  void Update(float dt) override;

  bool IsOffScreen() const { return m_offScreenTimer.IsRunning() && !m_entryTimer.IsRunning(); }
  DIR_TYPE GetTurnDirection();
  void SampleDirection();
  void UpdateLag(float dt);
  void UpdateAim(float dt);
  void UpdateOffScreen(float dt);
  zylib::Vector4 GetLeadPoint();
  bool ProjectAimPoint(zylib::Vector2* pOut, const zylib::Vector4& direction);
  void GetEdgePoint(zylib::Vector2* pOut, bool bAllowRandom);
  // With dt 0 the point goes back to its previous value and the velocity stays.
  void SmoothPoint(zylib::Vector2* pPoint, const zylib::Vector2& previous, float dt, const zylib::Vector2& ref,
                   zylib::Vector2* pVelocity);

  zylib::Vector4 m_vSamplePos = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_vSampleRot[3] = {0.0f, 0.0f, 0.0f};
  zylib::Vector2 m_vAimA = {0.0f, 0.0f};
  zylib::Vector2 m_vAimB = {0.0f, 0.0f};
  zylib::Vector2 m_vCirclePos = {0.0f, 0.0f};
  zylib::Vector2 m_vAimPos = {0.0f, 0.0f};
  zylib::Vector2 m_vCircleRefVel = {0.0f, 0.0f};
  zylib::Vector2 m_vCircleVel = {0.0f, 0.0f};
  zylib::Vector2 m_vAimRefVel = {0.0f, 0.0f};
  zylib::Vector2 m_vAimVel = {0.0f, 0.0f};
  zylib::Vector2 m_vFollowGoal = {0.0f, 0.0f};
  zylib::Vector2 m_vFollowPos = {0.0f, 0.0f};
  float m_fDrift = 0.0f;
  Util::CTimer m_warmupTimer;
  Util::CTimer m_sampleTimer;
  Util::CTimer m_offScreenTimer;
  Util::CTimer m_disturbTimer;
  Util::CTimer m_pullTimer;
  Util::CTimer m_entryTimer;
  float m_fLag = 1.0f;
  float m_fLagInput = 0.0f;
  float m_fLagFinal = 0.0f;
  Util::CQueueRelease<DIR_TYPE, 64> m_dirQueue;
  Util::COrv7Shake2D m_shake;

private:
  float Level(int32_t nPosition) const;
  bool IsNear() const;
  void TakeSample();
};

}  // namespace ORV
