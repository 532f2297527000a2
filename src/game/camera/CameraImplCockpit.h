// The cockpit view as the factory builds it for now: it plays its first pass on the player and
// keeps no state of its own.
#pragma once
#include "game/camera/CameraImpl.h"

class COrv7CameraImpl_Cockpit : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView&, int32_t, bool) override { return true; }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // Plays slot 0's pass; always running.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Cockpit(*this); }
  const char* GetName() const override { return "Cockpit"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
};
