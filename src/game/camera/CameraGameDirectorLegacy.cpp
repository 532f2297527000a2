/*
 * Switches the legacy in-mission view between six embedded cameras, addressed by number. Update
 * applies the number left pending by the previous frame, works out the next one from the player's
 * death and the held button, then runs the current camera, whose status can force a return to
 * camera 0. m_pPlayerCamera remembers the last of cameras 0, 1 and 2, so it stays valid while 40,
 * 76 or 118 is showing. Initialize has to run before Update does anything visible, because it
 * selects the first camera.
 */
#include "game/camera/CameraGameDirectorLegacy.h"

#include "game/camera/CameraDirectorTrace.h"
#include "game/input/GameInputRecord.h"

COrv7CameraGameDirectorLegacy::COrv7CameraGameDirectorLegacy() { m_pPlayerCamera = &m_thirdPersonCamera; }

COrv7CameraGameDirectorLegacy::~COrv7CameraGameDirectorLegacy() { AppendCameraDirectorTrace('L'); }

ORV::COrv7Arms* COrv7CameraGameDirectorLegacy::GetPlayerTarget() const {
  return GetLegacyCameraWorld()->GetPlayerTarget();
}

void COrv7CameraGameDirectorLegacy::SelectCamera(int32_t nNumber) {
  if (nNumber == m_nCurrentNumber) return;
  COrv7Camera* pCamera = nullptr;
  switch (nNumber) {
    case 1:
      pCamera = m_pPlayerCamera = &m_cockpitCamera;
      break;
    case 2:
      pCamera = m_pPlayerCamera = &m_hudCamera;
      break;
    case 40:
      pCamera = &m_areaOutCamera;
      break;
    case 76:
      pCamera = &m_armsCamera;
      break;
    case 118:
      pCamera = &m_crashCamera;
      break;
    // Unlisted numbers fold to 0 here, after the test at the top has compared the raw number. The
    // second test is therefore needed: 7 requested while 0 is current returns without resetting
    // the camera.
    default:
      nNumber = 0;
      if (m_nCurrentNumber == 0) return;
      pCamera = m_pPlayerCamera = &m_thirdPersonCamera;
      break;
  }
  const COrv7CameraIF* pPrevious = m_pCurrentCamera;
  m_pCurrentCamera = pCamera;
  m_nCurrentNumber = nNumber;
  // Camera 76 takes over the previous field of view and a follow target instead of being reset, so
  // the switch causes no jump in zoom.
  if (nNumber == 76) {
    if (pPrevious) m_armsCamera.m_fFieldOfView = pPrevious->GetFieldOfView();
    m_armsCamera.RequestFollow(GetPlayerTarget());
  } else {
    pCamera->Reset();
  }
  m_pPlayerCamera->SetUnderWeaponCamera(nNumber == 76);
}

void COrv7CameraGameDirectorLegacy::Initialize(int32_t nMode) {
  if (!GetLegacyCameraWorld()->HasGameState()) return;
  COrv7CameraDirector::Initialize(nMode);
  m_thirdPersonCamera.Reset();
  m_hudCamera.Reset();
  m_cockpitCamera.Reset();
  m_armsCamera.Reset();
  m_areaOutCamera.Reset();
  m_crashCamera.Reset();
  // With -1 as the current number, SelectCamera(0) passes both of its early returns and really
  // installs the camera.
  m_nCurrentNumber = -1;
  m_nPendingNumber = -1;
  m_fArmsButtonTime = 0.0f;
  SelectCamera(0);
}

void COrv7CameraGameDirectorLegacy::Update(float fDelta) {
  LegacyCameraWorld* pWorld = GetLegacyCameraWorld();
  // While 40 is current, neither pending numbers nor the button are looked at; only the status
  // handling below can leave it.
  if (m_nCurrentNumber != 40) {
    if (m_nPendingNumber != -1) {
      SelectCamera(m_nPendingNumber);
      m_nPendingNumber = -1;
    }
    const ORV::COrv7ObjBase* pPlayer = pWorld->GetPlayer();
    // Set after the pending number was consumed, so the crash camera appears on the next update.
    // Repeating it each frame is harmless, as SelectCamera ignores the current number.
    if (pPlayer && pWorld->IsDead(pPlayer)) m_nPendingNumber = 118;
    if (m_nPendingNumber == -1 && !pWorld->IsCameraBlocked()) {
      const GameInputRecord* pInput = pWorld->GetInputBlock();
      if (pInput && (pInput->uHeld & 0x80u) != 0) {
        m_fArmsButtonTime += fDelta;
        // The hold must exceed 0.3 seconds: with steps of 0.125 the third held frame, at 0.375,
        // qualifies. RequestFollow stands last so that it is called only once the other conditions
        // hold.
        if (m_fArmsButtonTime > 0.3f && m_nCurrentNumber != 76 && m_armsCamera.RequestFollow(GetPlayerTarget()))
          m_nPendingNumber = 76;
      } else {
        m_fArmsButtonTime = 0.0f;
        if (m_nCurrentNumber == 76) m_nPendingNumber = 0;
      }
    }
  }
  if (!m_pCurrentCamera) return;

  // A camera with nothing to follow is replaced by camera 0 once; a second 2 (camera 0 has
  // nothing to follow either) ends the frame.
  for (int32_t nPass = 0; nPass < 2; ++nPass) {
    m_nLastStatus = m_pCurrentCamera->Update(fDelta);
    // The player camera keeps running underneath 76, so its state is current when the view returns
    // to it.
    if (m_nCurrentNumber == 76 && m_pPlayerCamera) m_pPlayerCamera->Update(fDelta);
    if (m_nLastStatus == 0) return;
    m_nPendingNumber = 0;
    if (m_nLastStatus != 2 || nPass == 1) return;
    SelectCamera(0);
    m_nPendingNumber = -1;
  }
}
