// The circle of another player's aircraft that chases the local player, as that player sees it:
// its circle samples are placed around the local player's aircraft on this screen, extrapolated
// over the sample interval, and the shown points move smoothly towards them. When both players
// chase the same aircraft it behaves as the NPC circle.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/DfmCircleData.h"
#include "game/flight/ObjDfmNpcCircle.h"

namespace ORV {

class COrv7Obj_DfmOnlinePlayerCircle : public COrv7Obj_DfmNpcCircle {
public:
  // Positions of the tuning table's word block.
  enum : int32_t { kSampleInterval = 24, kExtraTime = 25, kMaxPointSpeed = 26, kSampleScale = 27 };

  COrv7Obj_DfmOnlinePlayerCircle();

  void ReceiveSample(const float* pfTime, const SDfmCircleData* pData) override;
  int32_t GetCircleKind() override { return m_applied.nKind; }
  float GetSpeedScale() override { return m_fDelay; }
  int32_t Hook9() override { return m_applied.nFlag; }
  float GetDuration() override { return GetKindDuration(m_applied.nKind); }
  float GetGraceTime() override;
  void Reset() override;
  void Hook17() override { Reset(); }
  void Update(float dt) override;

  void ResetOnline();
  void UpdateOnline(float dt);
  void Interpolate(float dt);
  void ApplySample();
  float GetKindDuration(int32_t nKind);
  // How far past the last sample step the goals lie; 1 without a positive interval.
  static float GetExtrapolation(float fInterval, float fExtra);

  int32_t m_nApplied = 0;
  float m_fPendingTime = 0.0f;
  SDfmCircleData m_pending;
  float m_fAppliedTime = 0.0f;
  SDfmCircleData m_applied;
  zylib::Vector2 m_vTargetScreen = {0.0f, 0.0f};
  float m_fBlendEnd = 0.0f;
  zylib::Vector2 m_vAimPrev = {0.0f, 0.0f};
  zylib::Vector2 m_vFollowPrev = {0.0f, 0.0f};
  zylib::Vector2 m_vAimTarget = {0.0f, 0.0f};
  zylib::Vector2 m_vFollowTarget = {0.0f, 0.0f};
  zylib::Vector2 m_vAimSpeed = {0.0f, 0.0f};
  zylib::Vector2 m_vFollowSpeed = {0.0f, 0.0f};
  float m_fRadiusPrev = 0.0f;
  float m_fRadiusTarget = 0.0f;
  float m_fProgressPrev = 0.0f;
  float m_fProgressPrev2 = 0.0f;
  float m_fProgressTarget = 0.0f;
  float m_fDelay = 3.0f;
  float m_fDelayPrev = 3.0f;
  float m_fDelayTarget = 3.0f;
};

}  // namespace ORV
