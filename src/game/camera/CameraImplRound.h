// The round views: during a focus shot the current view gives way to its round variant, which
// keeps the player's own viewpoint and turns it toward the focus target while a focus pass
// plays (slot 1), then raises director event 33 once and ends. Slot 0 holds the view's own
// pose source.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/ViewLookState.h"

namespace ORV {
class CameraDirectorWorld;
}

// Shared by the three round views.
class COrv7CameraImpl_RoundBase : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // Stops the mission's camera event (0, 0, 0).
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // The focus state's target, pass label and shot index.
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  float m_fEndTime = 0.0f;
  uint8_t m_bDone = 0;

protected:
  // Sets slot 1 to the first focus pass and the end time (play time less the lead-out; with
  // bFloor 0.1 when that is 0). False without a focus pass.
  bool SetFocusPass(bool bFloor);
  // The focus sample at the pass time (true while the pass plays) and the look point.
  bool SampleFocus(CameraPassSample* pSample, zylib::Vector4* pLookPoint, ORV::COrv7ObjBase** ppTarget) const;
  // Advances the pass while it plays (0); else raises event 33 the first time and answers 1.
  int32_t Finish(bool bPlaying, float fDelta);
  void NotifyStart(bool bTrial);
  ORV::CameraDirectorWorld* World() const;
};

class COrv7CameraImpl_CockpitYRound : public COrv7CameraImpl_RoundBase {
public:
  using COrv7CameraImpl_RoundBase::COrv7CameraImpl_RoundBase;

  // False without a focus pass or a player.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_CockpitYRound(*this); }
  const char* GetName() const override { return "ThirdPersonYRound"; }

  zylib::Vector4 m_vLookPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fLimitLeft = 0.0f;
  float m_fLimitRight = 0.0f;
  float m_fYawFraction = 0.0f;
  float m_fPitchFraction = 0.0f;
  float m_fHeldPitch = 0.0f;
};

class COrv7CameraImpl_HudYRound : public COrv7CameraImpl_RoundBase {
public:
  using COrv7CameraImpl_RoundBase::COrv7CameraImpl_RoundBase;

  // False without a focus pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_HudYRound(*this); }
  const char* GetName() const override { return "HUD"; }
};

class COrv7CameraImpl_ThirdPersonYRound : public COrv7CameraImpl_RoundBase {
public:
  using COrv7CameraImpl_RoundBase::COrv7CameraImpl_RoundBase;

  // Whether slot 1 holds a focus pass; without one Update ends at once.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_ThirdPersonYRound(*this); }
  const char* GetName() const override { return "ThirdPersonYRound"; }

  ViewLookState m_look;
};
