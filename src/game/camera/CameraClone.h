// The blend camera: owns copies of the camera being left, the camera being entered and the
// transition between them, and shows the transition's view until it ends; then it follows the
// camera entered.
#pragma once
#include "game/camera/Camera.h"

class COrv7CameraTransition;

class COrv7Camera_Clone : public COrv7CameraIF {
public:
  COrv7Camera_Clone();
  ~COrv7Camera_Clone() override;
  COrv7Camera_Clone(const COrv7Camera_Clone&) = delete;
  COrv7Camera_Clone& operator=(const COrv7Camera_Clone&) = delete;

  // Takes copies (Clone) of each; null stays null. The arguments stay the caller's.
  void Set(const COrv7CameraIF* pFrom, const COrv7CameraIF* pTo, const COrv7CameraTransition* pTransition);
  // The to-camera's number, -1 without one.
  int32_t GetTargetCameraNumber() const;

  int32_t GetCameraNumber() const override { return -1; }
  void GetAnchorPosition(zylib::Vector4* pOut) const override { *pOut = m_view.m_vAnchor; }
  const zylib::CZyLocator* GetLocator() const override { return &m_view.m_locator; }
  float GetFieldOfView() const override { return m_view.m_fFieldOfView; }
  void GetTargetPosition(zylib::Vector4* pOut) const override { *pOut = m_view.m_vTarget; }
  float GetFocalLength() const override { return m_view.m_fFocalLength; }
  const LensBlock* GetLensParameters() const override { return &m_view.m_lens; }
  const TimeScaleRequest* GetViewFlags() const override { return &m_view.m_flags; }
  int32_t GetActivePassNumber() const override { return -1; }
  int32_t GetPassNumber(int32_t) const override { return -1; }
  float GetPassProgress() const override { return 0.0f; }
  bool Start(const CameraView&, int32_t, bool) override { return false; }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  // Always 0. Without a to-camera nothing changes.
  int32_t Update(float fDelta) override;
  COrv7CameraIF* Clone() const override;
  virtual void Reset() {}
  virtual void Release();

  bool IsBlending() const { return m_pFrom && m_pTransition; }
  const CameraView& GetView() const { return m_view; }

private:
  COrv7CameraIF* m_pFrom = nullptr;
  COrv7CameraIF* m_pTo = nullptr;
  COrv7CameraTransition* m_pTransition = nullptr;
  CameraView m_view;
};
