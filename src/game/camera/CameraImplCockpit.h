// The cockpit view of planes: the eye inside the player's aircraft. Slot 0's pass is a pose
// atlas sampled at times the look input and the bearing of a target choose; the result is placed
// in the aircraft's frame.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraThirdPersonInputRelay.h"

class COrv7CameraImpl_Cockpit : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // Reads the look limits from slot 0's pass; false without one.
  bool Start(const CameraView& view, int32_t nPrevious, bool bFlag) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // 0, or 1 for camera 10 once the player's camera has not been held for 5 s.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Cockpit(*this); }
  const char* GetName() const override { return "Cockpit"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  COrv7CameraThirdPersonInputRelay m_relay;
  float m_fHeadX = 0.0f;
  float m_fHeadY = 0.0f;
  float m_fLimitLeft = 0.0f;
  float m_fLimitRight = 0.0f;
  float m_fTargetYaw = 0.0f;    // bearing fractions of the target, [-1, 1]
  float m_fTargetPitch = 0.0f;
  float m_fTargetWeight = 0.0f;
  float m_fTargetEased = 0.0f;
  float m_fGazeYaw = 0.0f;
  float m_fGazePitch = 0.0f;
  uint8_t m_bGazeStarted = 0;
  uint8_t m_bZoomLens = 0;
  uint8_t m_bTargetPresent = 0;
  CockpitExitTimer m_exitTimer;
};
