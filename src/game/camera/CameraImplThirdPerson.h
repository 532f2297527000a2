// The chase view of the jet and the gunner: every pose comes from the view's pose atlas, sampled
// at times the input relay and the sway choose, then turned by the free look and swung toward
// the target look.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraThirdPersonInputRelay.h"
#include "game/camera/ViewLookState.h"

class COrv7CameraImpl_ThirdPerson : public COrv7CameraImpl {
public:
  COrv7CameraImpl_ThirdPerson(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector);

  // True when slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bFlag) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // 0, or 1 for camera 9 once the player's camera has not been held for 5 s.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_ThirdPerson(*this); }
  const char* GetName() const override { return "ThirdPerson"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  // Swings the view to the target look along an arc about the look pivots.
  void BlendToTargetLook(zylib::Matrix44* pView, const zylib::Matrix44& target, float w) const;

  zylib::Matrix44 m_mtxFrame;
  zylib::Matrix44 m_mtxTargetLook;
  COrv7CameraThirdPersonInputRelay m_relay;
  ViewLookState m_look;
  float m_fSwayVelocity = 0.0f;
  float m_fSway = 0.5f;
  uint8_t m_bFollowViewLocator = 1;
  CockpitExitTimer m_endTimer;
};
