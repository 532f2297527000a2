// The legacy game director as the camera manager holds it: embedded, never registered. It owns
// six cameras and switches between them by number (0 third person, 1 cockpit, 2 HUD, 40 area
// out, 76 weapon follow, 118 crash).
#pragma once

#include "game/camera/CameraDirector.h"
#include "game/camera/CameraPlayerCameras.h"
#include "game/camera/CameraReplayAttach.h"

class COrv7CameraGameDirectorLegacy : public COrv7CameraDirector {
public:
  COrv7CameraGameDirectorLegacy();
  ~COrv7CameraGameDirectorLegacy() override;
  int32_t GetCameraNumber() const override { return m_nCurrentNumber; }
  void Initialize(int32_t nMode) override;
  void Update(float fDelta) override;

  // Numbers other than the six select 0.
  void SelectCamera(int32_t nNumber);
  void SelectThirdPerson() { SelectCamera(0); }
  ORV::COrv7Arms* GetPlayerTarget() const;

  COrv7CameraThirdPerson m_thirdPersonCamera;
  COrv7CameraHud m_hudCamera;
  COrv7CameraCockpit m_cockpitCamera;
  COrv7CameraArms m_armsCamera;
  COrv7CameraAreaOut m_areaOutCamera;
  COrv7CameraCrash m_crashCamera;
  COrv7CameraPlayer* m_pPlayerCamera = nullptr;
  int32_t m_nCurrentNumber = -1;
  int32_t m_nPendingNumber = -1;
  float m_fArmsButtonTime = 0.0f;
  int32_t m_nLastStatus = 0;  // the status the current camera ended the last update with
};
