// The helicopter cockpit view: the eye inside the player helicopter, from its pose atlas sampled
// by the smoothed controls, the aiming unit's height and yaw and the gaze toward its target.
#pragma once
#include "game/camera/CameraImpl.h"

class COrv7CameraImpl_CockpitHeli : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // Reads the look limits from slot 0's pass; false without one.
  bool Start(const CameraView& view, int32_t nPrevious, bool bFlag) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_CockpitHeli(*this); }
  const char* GetName() const override { return "CockpitHeli"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  zylib::Vector4 m_vTracked = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vSmoothed = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_afControl[3] = {};  // stick x, stick y, collective
  float m_fLimitLeft = 0.0f;
  float m_fLimitRight = 0.0f;
  float m_fPullBackTime = 0.0f;
  float m_fPullBack = 0.0f;
  float m_fYawInput = 0.5f;
  float m_fHeightInput = 0.5f;
  float m_fGazePitch = 0.0f;
  float m_fGazeYaw = 0.0f;
  uint8_t m_bFirstFrame = 1;
  uint8_t m_bReseed = 1;
};
