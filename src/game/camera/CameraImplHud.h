// The HUD views: the eye at the pilot's eye point with the flight HUD drawn over the picture.
// The jet HUD view takes look input and the target look; the helicopter one aims at the
// helicopter's target; the impact one keeps the eye point and turns it toward a hit object while
// an impact pass plays.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraThirdPersonInputRelay.h"
#include "game/camera/ViewLookState.h"

class COrv7CameraImpl_Hud : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // True when slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // 0, or 1 for camera 11 once the player's camera has not been held for 5 s.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Hud(*this); }
  const char* GetName() const override { return "HUD"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  COrv7CameraThirdPersonInputRelay m_relay;
  ViewLookState m_look;
  uint8_t m_bDfmLens = 0;
  CockpitExitTimer m_endTimer;
};

class COrv7CameraImpl_HudHeli : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_HudHeli(*this); }
  const char* GetName() const override { return "HudHeli"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  zylib::Vector4 m_vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vSmoothed = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_afControl[3] = {};
  float m_fPullBackTimer = 0.0f;
  float m_fPullBack = 0.0f;
  zylib::Vector4 m_qAim = {0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t m_bFirstFrame = 1;
  uint8_t m_bSnap = 1;
};

class COrv7CameraImpl_HudImpact : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // False without a director, or when the follow set refuses the event's impact pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // 0 while slot 2's pass plays, then 1.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_HudImpact(*this); }
  const char* GetName() const override { return "HudImpact"; }
  bool OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird) override;
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  uint8_t m_bNormalSpeed = 1;
  uint8_t m_bNotify = 1;
  uint8_t m_bSpecialPass = 0;
  uint8_t m_bEnded = 0;
};

// Pass kinds 2, 17 and 25 on slot 0, or an assign-table entry for the active pass, make every
// transition of the impact views the in-out easing (7). Shared by the impact views.
bool OverrideImpactPassKinds(const COrv7CameraImpl& view, int32_t* pFirst, int32_t* pSecond, int32_t* pThird);
// Words of the impact views' state records: target, pass label and the first two target flags.
bool SaveImpactTarget(const COrv7CameraImpl& view, CameraViewState* pOut);
// Reads them back from byte uAt; false (nothing changed) for a bad record.
bool LoadImpactTarget(COrv7CameraImpl& view, const CameraViewState& state, uint32_t uAt);
