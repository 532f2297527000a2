// Views for situations outside normal flight: the gaze shot that plays the focus passes one after
// the other, the helicopter's evasion, the paused game's loop, the cut-scene camera's pose shown
// as it is, and the seamless hand-over that keeps the cut-scene's last pose relative to the
// player.
#pragma once
#include "game/camera/CameraImpl.h"

class COrv7CameraImpl_GazeEvent : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // False when neither focus pass exists (the focus state is then reset).
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // 0 while the pass plays; 1 when it has ended (asking for the next pass once) or when the
  // timer ran out.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_GazeEvent(*this); }
  const char* GetName() const override { return "GazeEvent"; }
  // The focus state's target, pass label and shot index.
  bool SaveState(CameraViewState* pState) const override;
  bool LoadState(const CameraViewState& state) override;

  struct FocusPass {
    int32_t nPass = -1;
    const CameraPassRecord* pRecord = nullptr;
  };
  FocusPass m_aFocusPass[2];
  int32_t m_nPassCount = 0;
  // The named gaze target is kept by handle; only its position at Start is used.
  ORV::COrv7ObjHandle m_gazeTarget;
  uint8_t m_bGazeTarget = 0;
  zylib::Vector4 m_vGazeTargetPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vGazeOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fTimer = 0.0f;
  int32_t m_nShotIndex = 0;
  int32_t m_nLabelAtStart = 0;
  uint8_t m_bNextRaised = 0;
  uint8_t m_bDone = 0;

private:
  void FinishFocus();
};

class COrv7CameraImpl_HeriAvoidance : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // 1 once the pass time passes its duration less the avoidance lead-out.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_HeriAvoidance(*this); }
  const char* GetName() const override { return "HeriAvoidance"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
};

class COrv7CameraImpl_Pause : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView&, int32_t, bool) override { return m_apPass[0] != nullptr; }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // Loops the pass; always 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Pause(*this); }
  const char* GetName() const override { return "Pause"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
};

class COrv7CameraImpl_Demo : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // The camera manager's second view; always 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Demo(*this); }
  const char* GetName() const override { return "Demo"; }
  float GetFocalLength() const override;
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
};

class COrv7CameraImpl_Seamless : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // Takes the cut-scene camera's last pose and keeps it relative to the cut-scene's reference
  // pose of the player; true.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // The kept pose relative to the player; always 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Seamless(*this); }
  const char* GetName() const override { return "Seamless"; }
  float GetFocalLength() const override;
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  zylib::Matrix34 m_relativeRotation = {};
  zylib::Vector4 m_vRelativeOffset = {0.0f, 0.0f, 0.0f, 0.0f};
};
