// The fly-by shots: placed ahead of where the followed aircraft will be in 1.5 s, filming it
// pass; a missile it fires during the shot can be followed to its impact (phases 1 to 3).
#pragma once
#include <cstdint>

#include "game/camera/CameraReplayAttach.h"

class COrv7CameraPass : public COrv7CameraAttach {
public:
  static constexpr uint32_t kCannotRun = 0x1u;
  static constexpr uint32_t kDistanceZoom = 0x2u;
  static constexpr uint32_t kHitRecorded = 0x4u;

  COrv7CameraPass() : COrv7CameraAttach(11) {}
  virtual int32_t GetPassKind() const = 0;
  void Reset() override;
  int32_t Update(float fDelta) override;

  zylib::Vector4 m_vEyeStart = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vLook = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vSmoothed = {0.0f, 0.0f, 0.0f, 1.0f};  // the missile point
  zylib::Vector4 m_vMissileMove = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vRemembered = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vImpact = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t m_uPassFlags = kCannotRun;
  int32_t m_nPhase = 0;
  int32_t m_nSubStep = 0;
  float m_fImpactProgress = 0.0f;
  float m_fFocal = 0.0f, m_fPreviousFocal = 0.0f, m_fStartFocal = 0.0f;
  float m_fBankRate = 0.0f;
  float m_fRoll = 0.0f, m_fYaw = 0.0f;
  float m_afTimer[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_abTimerRunning[3] = {0, 0, 0};
  uint8_t m_abTimerCountDown[3] = {0, 0, 0};
  // The followed missile, copied from its weapon-fire record (never a pointer into the replay).
  bool m_bHasMissile = false;
  int32_t m_nMissileUnit = -1, m_nMissileArms = 0;
  uint8_t m_bMissileFollow = 1;
  bool m_bMissileInWindow = false;
  float m_fImpactDelay = 0.0f;
  float m_fFade = 0.0f;
  float m_fBlend = 0.0f;

private:
  void StepMissile(float fDelta, const zylib::Vector4& lagged);
  bool FindHitRecord() const;
};

class COrv7CameraPassFront : public COrv7CameraPass {
public:
  int32_t GetPassKind() const override { return 0; }
};
class COrv7CameraPassFix : public COrv7CameraPass {
public:
  int32_t GetPassKind() const override { return 1; }
};
class COrv7CameraPassFollow : public COrv7CameraPass {
public:
  int32_t GetPassKind() const override { return 2; }
};

// True for the weapon classes a fly-by counts as missiles (6, 8, 9, 12, 13, 25).
bool IsFlyByMissileClass(int32_t nClass);
