// Base of the camera directors: each decides which camera shows in one situation of the game and
// yields that camera's view.
#pragma once
#include <cstdint>

class COrv7CameraIF;
class CameraView;
struct LensBlock;

class COrv7CameraDirector {
public:
  static constexpr uint32_t kFlagActive = 1u;  // the manager's active director

  COrv7CameraDirector() = default;
  COrv7CameraDirector(const COrv7CameraDirector&) = delete;
  COrv7CameraDirector& operator=(const COrv7CameraDirector&) = delete;
  virtual ~COrv7CameraDirector();

  virtual int32_t GetCameraNumber() const { return -1; }
  virtual const LensBlock* GetViewParameters() const { return nullptr; }
  // Keeps only the active flag and forgets the current camera.
  virtual void Initialize(int32_t nMode);
  virtual void Finalize() {}
  virtual void Update(float fDelta) = 0;
  virtual void LateUpdate(float) {}
  // The current camera's view; without one the view is left as it is.
  virtual void GetView(CameraView* pView) const;
  virtual void OnEnter(COrv7CameraDirector*) {}
  virtual void OnLeave(COrv7CameraDirector*) {}

  bool IsActive() const { return (m_uFlags & kFlagActive) != 0; }

  int32_t m_nClassifiedKind = 0;
  int32_t m_nEffectiveView = 0;  // 0 outside, 1 cockpit, 2 HUD
  int32_t m_nViewKind = 0;
  int32_t m_nDisplayState = 1;
  COrv7CameraIF* m_pCurrentCamera = nullptr;  // not owned
  uint32_t m_uFlags = 0;
};
