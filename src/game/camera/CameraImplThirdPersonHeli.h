// The helicopter chase view: a neutral pose of its pose atlas plus three control-driven tracks and
// a distance track, turned toward the helicopter's target (lock view) or a smoothed target
// (follow view), with a pull-back.
#pragma once
#include "game/camera/CameraImpl.h"

class COrv7CameraImpl_ThirdPersonHeli : public COrv7CameraImpl {
public:
  static constexpr float kNear = 1.6666666f;
  static constexpr float kFar = 5.0f;

  COrv7CameraImpl_ThirdPersonHeli(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector);

  // True when slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bFlag) override;
  // Chooses the zoom ends again.
  void Stop(const CameraView&) override { SelectEnds(); }
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_ThirdPersonHeli(*this); }
  const char* GetName() const override { return "ThirdPersonHeli"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  void SelectEnds();

  zylib::Vector4 m_vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vSmoothedTarget = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_qBody = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_afControl[5] = {};
  float m_afTrackStart[3] = {6.8333335f, 10.166667f, 13.5f};
  float m_fLean = 0.0f;
  float m_afTrack[3] = {};
  float m_fDistanceFrom = 0.0f;
  float m_fDistanceTo = 0.0f;
  float m_fZoomTimer = 0.0f;
  float m_fDistance = kNear;
  float m_fPullBackTimer = 0.0f;
  float m_fPullBack = 0.0f;
  uint8_t m_bFollowView = 0;
  float m_fSettleTimer = 0.0f;
  float m_fSettle = 0.0f;
  float m_fTargetTimer = 0.0f;
  uint8_t m_bSnap = 1;
};
