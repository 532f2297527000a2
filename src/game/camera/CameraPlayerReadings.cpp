#include "game/camera/CameraPlayerReadings.h"

#include "core/math/Matrix.h"
#include "game/arms/ObjEquipment.h"
#include "game/camera/CameraParameter.h"
#include "game/flight/ObjDfm.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerPlane.h"
#include "save/SettingParamList.h"

namespace ORV {

COrv7ObjPlayer* GetPlayerPlane(COrv7ObjBase* pPlayer) {
  COrv7ObjPlayer* p = COrv7ObjPlayer::From(pPlayer);
  return p && p->GetPlayerType() != 3 && p->GetCategory() != kObjCategoryHeli ? p : nullptr;
}

int32_t GetPlayerLockState(const COrv7ObjBase* pPlayer) {
  const COrv7ObjPlayer* p = COrv7ObjPlayer::From(const_cast<COrv7ObjBase*>(pPlayer));
  if (!p) return 0;
  const COrv7ObjBase* pTarget = p->m_lockon.m_target.Get();
  if (!pTarget) return 0;
  return p->m_lockon.IsLockedOn(pTarget) ? 2 : 1;
}

COrv7ObjBase* GetPlayerLockedTarget(const COrv7ObjBase* pPlayer) {
  const int32_t nLock = GetPlayerLockState(pPlayer);
  if (nLock != 2 && nLock != 3) return nullptr;
  return COrv7ObjPlayer::From(const_cast<COrv7ObjBase*>(pPlayer))->m_lockon.m_target.Get();
}

float GetSelectedLauncherLocalX(const COrv7ObjBase* pPlayer) {
  const COrv7ObjPlayer* p = COrv7ObjPlayer::From(const_cast<COrv7ObjBase*>(pPlayer));
  const ::COrv7ObjEquipment* pSlot = p ? p->m_weapons.GetSelectedSlot() : nullptr;
  if (!pSlot) return 0.0f;
  zylib::Matrix44 m;
  m.SetZero();
  pSlot->GetLauncherLocalMatrix(&m, pSlot->GetCurrentLauncher(), -1);
  return m.row[3].x;
}

uint32_t GetPlayerFlagWord(const COrv7ObjBase* pPlayer) {
  const COrv7ObjPlayerPlane* p = COrv7ObjPlayerPlane::From(const_cast<COrv7ObjBase*>(pPlayer));
  return p ? p->m_uPlayerFlags : 0u;
}

bool IsPlayerCameraHeld(COrv7ObjBase* pPlayer) {
  COrv7ObjPlayer* p = COrv7ObjPlayer::From(pPlayer);
  return p && p->GetDfmPlayer() && (GetPlayerFlagWord(pPlayer) & 0x40u) != 0;
}

bool IsPlayerDfmHeld(COrv7ObjBase* pPlayer) {
  COrv7ObjPlayer* p = COrv7ObjPlayer::From(pPlayer);
  return p && p->GetDfmPlayer() && (GetPlayerFlagWord(pPlayer) & 0x10u) != 0;
}

bool TestDfmCameraFlag(COrv7ObjBase* pObj) {
  if (!pObj) return false;
  if (const COrv7Obj_Dfm* pDfm = pObj->GetDfm()) {
    if ((pDfm->m_uFlags & 0x20u) != 0) return true;
  }
  return (GetPlayerControlFlags(pObj) & 0x40u) == 0;
}

void GetViewLocatorRotation(COrv7ObjBase* pPlayer, bool bFlag, zylib::Matrix44* pOut) {
  if (!pOut) return;
  pOut->SetIdentity();
  COrv7ObjPlayer* p = COrv7ObjPlayer::From(pPlayer);
  if (!p) return;
  const bool bB = bFlag && GetCurrentSettingParamList().GetValue(COrv7CameraParameter::kCameraTypeSetting) == 0;
  const zylib::CZyLocator* pLoc = bB ? p->GetEngineLocatorB() : p->GetEngineLocatorA();
  pOut->SetRotationTranslation(pLoc->m_mtxRotation, 0.0f, 0.0f, 0.0f);
}

}  // namespace ORV
