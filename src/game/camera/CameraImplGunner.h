// The gunner seats' views: the door-gunner seat view that eases between the seat's two camera
// locators, the gunship's side view with its look control, zoom and sway, and the gunship's
// weapon monitor.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/ViewLookState.h"

class COrv7CameraImpl_Gunner : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView&, int32_t, bool) override {
    m_fBlendTimer = 0.0f;
    return true;
  }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // Writes the owner camera itself; 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_Gunner(*this); }
  const char* GetName() const override { return "Gunner"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
  // The base rule with a gunner seat, else the scaled focal length of the field of view.
  float GetFocalLength() const override;

  float m_fBlendTime = 0.1f;
  float m_fBlendTimer = 0.0f;
};

class COrv7CameraImpl_GunShip : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView&, int32_t, bool) override {
    m_look.Reset();
    return true;
  }
  void Stop(const CameraView&) override {}
  // Look control and sway: the sway follows the second look stick and decays by 0.95 a frame,
  // within +-0.2.
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_GunShip(*this); }
  const char* GetName() const override { return "GunShip"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  ViewLookState m_look;
  float m_fZoomBlend = 0.0f;
  float m_fSwayX = 0.0f;
  float m_fSwayY = 0.0f;
};

class COrv7CameraImpl_GunShipGunnerVision : public COrv7CameraImpl {
public:
  // nMonitor 0 to 2 picks the monitor's field of view.
  COrv7CameraImpl_GunShipGunnerVision(COrv7CameraGame* pOwner, ORV::COrv7CameraGameDirector* pDirector,
                                      int32_t nMonitor)
      : COrv7CameraImpl(pOwner, pDirector), m_nMonitor(nMonitor < 0 || nMonitor > 2 ? 0 : nMonitor) {}

  bool Start(const CameraView&, int32_t, bool) override { return true; }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // The gunner's sight turned half about the vertical; 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_GunShipGunnerVision(*this); }
  const char* GetName() const override { return "GunShipGunnerVision"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  int32_t m_nMonitor = 0;
  int32_t m_nReserved = 0;
};
