// The DFM views: three views that keep the player and the pursued aircraft in the picture while
// the pursuit runs (chase, cockpit, HUD), and three entry shots that play while it starts.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CockpitLookLimits.h"
#include "game/camera/CameraThirdPersonInputRelay.h"
#include "game/camera/DfmTargetProxy.h"
#include "game/camera/ViewLookState.h"
#include "game/object/core/ObjComponents.h"

// The chase view turned toward a point between the player and the pursued aircraft, the more the
// further the pursued aircraft is off the nose.
class COrv7CameraImpl_DfmThirdPerson : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // True when slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // 1 at once when the pursued aircraft is another than at Start, or 5 s after the DFM hold ends.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_DfmThirdPerson(*this); }
  const char* GetName() const override { return "DfmThirdPerson"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  COrv7CameraDFMThirdPersonInputRelay m_relay;
  ORV::COrv7Obj_TargetDesc m_target;
  ViewLookState m_look;
  DfmExitTimer m_endTimer;
  int32_t m_nTargetSerial = 0;
};

// The cockpit view whose pilot's head turns toward the pursued aircraft.
class COrv7CameraImpl_DfmCockpit : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // True when there is a pursued aircraft and slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // 1 5 s after the DFM hold ends.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_DfmCockpit(*this); }
  const char* GetName() const override { return "DfmCockpit"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  COrv7CameraDFMThirdPersonInputRelay m_relay;
  ORV::COrv7Obj_TargetDesc m_target;
  DfmExitTimer m_endTimer;
  float m_fYawLeft = 0.0f;
  float m_fYawRight = 0.0f;
  float m_fFreeLookX = 0.0f;
  float m_fFreeLookY = 0.0f;
};

// The HUD view during the pursuit, with free look.
class COrv7CameraImpl_DfmHud : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // True when there is a pursued aircraft and slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // 1 5 s after the DFM hold ends.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_DfmHud(*this); }
  const char* GetName() const override { return "DfmHud"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  COrv7CameraDFMThirdPersonInputRelay m_relay;
  ORV::COrv7Obj_TargetDesc m_target;
  ViewLookState m_look;
  DfmExitTimer m_endTimer;
};

// The chase-side entry shot: plays its pass around the entry target.
class COrv7CameraImpl_DfmEntry : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_DfmEntry(*this); }
  const char* GetName() const override { return "DfmEntry"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
  float GetSpeedScale() const override;

  DfmTargetProxy m_proxy;
  ORV::COrv7ObjBase* m_pProxyObject = nullptr;
  zylib::Vector4 m_vEntryOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_bUseOffset = 0;
  uint8_t m_bSkipFollow = 0;
};

// The cockpit-side entry shot: the pilot's head follows the entry target.
class COrv7CameraImpl_DfmCockpitEntry : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_DfmCockpitEntry(*this); }
  const char* GetName() const override { return "DfmCockpitEntry"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  CockpitLookLimits m_limits;
  DfmTargetProxy m_proxy;
  ORV::COrv7ObjBase* m_pProxyObject = nullptr;
};

// The HUD-side entry shot: the eye point turned onto the entry target.
class COrv7CameraImpl_DfmHudEntry : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView& view) override;
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // 1 once pass 2 has played out.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_DfmHudEntry(*this); }
  const char* GetName() const override { return "DfmHudEntry"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  DfmTargetProxy m_proxy;
  ORV::COrv7ObjBase* m_pProxyObject = nullptr;
};
