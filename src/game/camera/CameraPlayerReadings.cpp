/*
 * Answers the cameras' questions about the player through one installed set of readings, or an
 * empty set until the game installs its own. The functions below combine the raw readings into a
 * lock state, hold flags and a view rotation. The installed set is kept by pointer and not owned,
 * so it must live until it is replaced.
 */
#include "game/camera/CameraPlayerReadings.h"

#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "game/camera/CameraParameter.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"
#include "save/SettingParamList.h"

namespace ORV {

namespace {
const ICameraPlayerReadings* g_pReadings = nullptr;
}  // namespace

const ICameraPlayerReadings& CameraPlayerReadings() {
  static const ICameraPlayerReadings s_empty;
  return g_pReadings ? *g_pReadings : s_empty;
}

void SetCameraPlayerReadings(const ICameraPlayerReadings* pReadings) { g_pReadings = pReadings; }

COrv7ObjBase* GetPlayerPlane(COrv7ObjBase* pPlayer) {
  return CameraPlayerReadings().IsPlayer(pPlayer) && CameraPlayerReadings().IsPlayerPlaneKind(pPlayer) ? pPlayer
                                                                                                       : nullptr;
}

int32_t GetPlayerLockState(const COrv7ObjBase* pPlayer) {
  const ICameraPlayerReadings& r = CameraPlayerReadings();
  if (!r.IsPlayer(pPlayer)) return 0;
  const COrv7ObjBase* pTarget = r.GetLockTarget(pPlayer);
  if (!pTarget) return 0;
  return r.IsLockedOn(pPlayer, pTarget) ? 2 : 1;
}

COrv7ObjBase* GetPlayerLockedTarget(const COrv7ObjBase* pPlayer) {
  const int32_t nLock = GetPlayerLockState(pPlayer);
  // A target that is present but not locked gives state 1, and so null here.
  if (nLock != 2 && nLock != 3) return nullptr;
  return CameraPlayerReadings().GetLockTarget(pPlayer);
}

float GetSelectedLauncherLocalX(const COrv7ObjBase* pPlayer) {
  return CameraPlayerReadings().GetSelectedLauncherX(pPlayer);
}

uint32_t GetPlayerFlagWord(const COrv7ObjBase* pPlayer) { return CameraPlayerReadings().GetPlaneFlagWord(pPlayer); }

bool IsPlayerCameraHeld(COrv7ObjBase* pPlayer) {
  return CameraPlayerReadings().HasDfmPlayer(pPlayer) && (GetPlayerFlagWord(pPlayer) & 0x40u) != 0;
}

bool IsPlayerDfmHeld(COrv7ObjBase* pPlayer) {
  return CameraPlayerReadings().HasDfmPlayer(pPlayer) && (GetPlayerFlagWord(pPlayer) & 0x10u) != 0;
}

bool TestDfmCameraFlag(COrv7ObjBase* pObj) {
  if (!pObj) return false;
  if (const COrv7Obj_Dfm* pDfm = pObj->GetDfm()) {
    if ((ObjWorld().GetDfmFlags(pDfm) & 0x20u) != 0) return true;
  }
  // The control flags read 0 for now, so an object that gets this far answers true.
  return (GetPlayerControlFlags(pObj) & 0x40u) == 0;
}

void GetViewLocatorRotation(COrv7ObjBase* pPlayer, bool bFlag, zylib::Matrix44* pOut) {
  if (!pOut) return;
  pOut->SetIdentity();
  // This test must come first: GetEngineLocator can return null for an object that is not a
  // player, and its result is used unchecked below.
  if (!CameraPlayerReadings().IsPlayer(pPlayer)) return;
  // The setting is read only when bFlag is set.
  const bool bB = bFlag && GetCurrentSettingParamList().GetValue(COrv7CameraParameter::kCameraTypeSetting) == 0;
  const zylib::CZyLocator* pLoc = CameraPlayerReadings().GetEngineLocator(pPlayer, bB);
  pOut->SetRotationTranslation(pLoc->m_mtxRotation, 0.0f, 0.0f, 0.0f);
}

}  // namespace ORV
