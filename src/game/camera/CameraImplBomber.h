// Three small views: the bomber's look at the predicted bomb impact (the look stick swings it to
// a fixed frame turned by the stick), the bail-out pass played from the pilot's seat and the
// frozen view while the player's aircraft is exchanged.
#pragma once
#include "game/camera/CameraImpl.h"

class COrv7CameraImpl_Bomber : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // Takes the look limits; true when slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // Always 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Bomber(*this); }
  const char* GetName() const override { return "Bomber"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  float m_fPitch = 0.0f;
  float m_fYaw = 0.0f;
  float m_fPitchTarget = 0.0f;
  float m_fYawTarget = 0.0f;
  float m_fBasePitch = 0.0f;
  float m_fBaseYaw = 0.0f;
  float m_fSmoothedStickWeight = 0.0f;
  float m_fStickWeight = 0.0f;
  // Largest pitch, magnitude of the smallest pitch, largest yaw, magnitude of the smallest yaw;
  // copied from the camera parameters at Start (none before).
  float m_afLimits[4] = {};
  uint8_t m_bLimits = 0;
};

class COrv7CameraImpl_BailOut : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // The seat offset from attach point 220; true when slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // Plays the pass at the seat; always 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_BailOut(*this); }
  const char* GetName() const override { return "BailOut"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  // The seat attach point's translation less the eye's place on an aircraft or a helicopter.
  static zylib::Vector4 SeatOffsetFrom(const zylib::Matrix44& seat, bool bHeli);

  zylib::Vector4 m_vSeatOffset = {0.0f, 0.0f, 0.0f, 0.0f};
};

class COrv7CameraImpl_ChangeAircraft : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // Takes the previous view's pose, lens and field of view; true.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // Changes nothing; always 0.
  int32_t Update(float) override { return 0; }
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_ChangeAircraft(*this); }
  const char* GetName() const override { return "ChangeAircraft"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
};
