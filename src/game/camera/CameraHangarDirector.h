// The hangar director: the hangar framework picks a mode per hangar screen; each mode asks the
// hangar scene for a scene state and shows one of the four hangar cameras. The cameras exist
// from Initialize (only while the hangar scene exists) to Finalize.
#pragma once
#include <cstdint>

#include "game/camera/Camera.h"
#include "game/camera/CameraDirector.h"

class COrv7CameraHangar;
class COrv7CameraHangarManual;
class COrv7CameraHangarWeapon;
class COrv7CameraHangarSnapshot;
class COrv7CameraTransition_Easing;

class COrv7CameraHangarDirector : public COrv7CameraDirector {
public:
  COrv7CameraHangarDirector();
  ~COrv7CameraHangarDirector() override;

  int32_t GetCameraNumber() const override { return 0; }
  void Initialize(int32_t nMode) override;
  void Finalize() override;
  void Update(float fDelta) override;
  // A copy of the own view; left as it is while the cameras do not exist.
  void GetView(CameraView* pView) const override;
  void OnEnter(COrv7CameraDirector* pPrevious) override;

  void SetObject(int32_t nSlot, int32_t nMode);
  // Modes 1 to 11; any other, the same mode again, or no hangar scene: nothing.
  void SetMode(int32_t nMode, int32_t nValue, int32_t nKind);
  void SetCamera(COrv7CameraIF* pCamera, bool bImmediate);
  // The manual camera's field-of-view blend, 0 while it does not exist.
  float GetManualBlend() const;

  bool HasCameras() const { return m_pSceneCamera != nullptr; }
  int32_t GetMode() const { return m_nMode; }

  COrv7CameraHangar* m_pSceneCamera = nullptr;
  COrv7CameraHangarManual* m_pManualCamera = nullptr;
  COrv7CameraHangarWeapon* m_pWeaponCamera = nullptr;
  COrv7CameraHangarSnapshot* m_pSnapshotCamera = nullptr;
  COrv7CameraIF* m_pPreviousCamera = nullptr;  // not owned
  COrv7CameraTransition_Easing* m_pTransition = nullptr;
  CameraView m_view;
  int32_t m_nObjectSlot = -1;
  int32_t m_nMode = 0;
  int32_t m_nReserved = 0;
  uint8_t m_bSwitch = 0;

private:
  // The manager's current view; the own view without a manager.
  const CameraView& ManagerView() const;
};
