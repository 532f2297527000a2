// The chase view of the ASM run: the ASM chase atlas sampled at the relay's axes, tilted and
// shifted by the ASM camera values, blended with the free look and turned toward the focus
// target while there is one.
#pragma once
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraThirdPersonInputRelay.h"
#include "game/camera/ViewLookState.h"

class COrv7CameraImpl_AsmThirdPerson : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;

  // True when slot 0 holds a pass.
  bool Start(const CameraView& view, int32_t nPrevious, bool bTrial) override;
  void Stop(const CameraView&) override {}
  void HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive, bool bFreeLookAllowed) override;
  // 0.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override { return new COrv7CameraImpl_AsmThirdPerson(*this); }
  const char* GetName() const override { return "ThirdPerson"; }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }

  COrv7CameraASMThirdPersonInputRelay m_relay;
  ViewLookState m_look;
};
