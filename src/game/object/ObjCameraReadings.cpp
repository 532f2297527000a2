/*
 * Answers the cameras' questions about player objects and carries out the camera director's
 * vibration and HUD requests. A reading that takes an object casts it to the player kind the
 * question needs and gives null, 0 or false when the cast fails, so a camera may ask about other
 * kinds of object too. Both adapters reach the camera code as pointers to interfaces, so the two
 * Install functions must run before the cameras rely on them.
 */
#include "game/object/ObjCameraReadings.h"

#include <cstring>

#include "core/math/Locator.h"
#include "core/math/Matrix.h"
#include "game/arms/Arms.h"
#include "game/arms/BombPredictor.h"
#include "game/arms/ObjEquipment.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/object/ObjPlayer.h"
#include "game/object/core/HudRequests.h"
#include "game/object/ObjPlayerGunner.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/Vibration.h"
#include "game/resource/GameResource.h"
#include "online/rules/SimpleCommunication.h"

namespace ORV {

namespace {

// From takes a non-const object, so the const is dropped here. A caller that was given a const
// object must not change the player through the result.
COrv7ObjPlayer* Player(const COrv7ObjBase* pObj) { return COrv7ObjPlayer::From(const_cast<COrv7ObjBase*>(pObj)); }

COrv7Obj_DfmPlayer* DfmPlayer(COrv7ObjBase* pObj) {
  COrv7ObjPlayer* p = Player(pObj);
  return p ? p->GetDfmPlayer() : nullptr;
}

const ::COrv7ObjEquipment* SelectedSlot(const COrv7ObjBase* pObj) {
  const COrv7ObjPlayer* p = Player(pObj);
  return p ? p->m_weapons.GetSelectedSlot() : nullptr;
}

// Holds no data, so one shared const instance is enough. The methods are const, yet SetDisplayMode
// changes the player it is given.
class CObjCameraReadings final : public ICameraPlayerReadings {
public:
  bool IsPlayer(const COrv7ObjBase* pObj) const override { return Player(pObj) != nullptr; }
  bool IsPlayerPlaneKind(const COrv7ObjBase* pObj) const override {
    const COrv7ObjPlayer* p = Player(pObj);
    // Player type and category are separate values, so type 3 and helicopters are ruled out by a
    // test each.
    return p && p->GetPlayerType() != 3 && p->GetCategory() != kObjCategoryHeli;
  }
  const zylib::CZyLocator* GetEngineLocator(COrv7ObjBase* pObj, bool bB) const override {
    COrv7ObjPlayer* p = Player(pObj);
    if (!p) return nullptr;
    return bB ? p->GetEngineLocatorB() : p->GetEngineLocatorA();
  }
  const zylib::CZyLocator* GetStartLocator(const COrv7ObjBase* pObj) const override {
    const COrv7ObjPlayer* p = Player(pObj);
    // Points into the player itself, so it must not be kept beyond the player's life.
    return p ? &p->m_startLocator : nullptr;
  }
  bool GetAimLocator(COrv7ObjBase* pObj, zylib::CZyLocator* pOut, int32_t nLauncher, int32_t nMode) const override {
    COrv7ObjPlayer* p = Player(pObj);
    // pOut is left as it was, so the caller must check the result before using it.
    if (!p) return false;
    p->GetAimLocator(pOut, nLauncher, nMode);
    return true;
  }
  void SetDisplayMode(COrv7ObjBase* pObj, int32_t nMode) const override {
    if (COrv7ObjPlayer* p = Player(pObj)) p->SetDisplayMode(nMode);
  }
  uint32_t GetPlaneFlagWord(const COrv7ObjBase* pObj) const override {
    // A narrower cast than Player: a player that is not a plane object reads 0.
    const COrv7ObjPlayerPlane* p = COrv7ObjPlayerPlane::From(const_cast<COrv7ObjBase*>(pObj));
    return p ? p->m_uPlayerFlags : 0u;
  }

  COrv7ObjBase* GetLockTarget(const COrv7ObjBase* pObj) const override {
    const COrv7ObjPlayer* p = Player(pObj);
    // The lock-on part keeps its own target, apart from the base object's m_target.
    return p ? p->m_lockon.m_target.Get() : nullptr;
  }
  bool IsLockedOn(const COrv7ObjBase* pObj, const COrv7ObjBase* pTarget) const override {
    const COrv7ObjPlayer* p = Player(pObj);
    return p && p->m_lockon.IsLockedOn(pTarget);
  }
  int32_t GetSelectedSlotIndex(const COrv7ObjBase* pObj) const override {
    const COrv7ObjPlayer* p = Player(pObj);
    // 0 also stands for a non-player, so it does not prove that slot 0 is selected.
    return p ? p->m_weapons.GetCurrentSlotIndex() : 0;
  }
  int32_t GetSelectedWeaponType(const COrv7ObjBase* pObj) const override {
    const ::COrv7ObjEquipment* pSlot = SelectedSlot(pObj);
    return pSlot ? pSlot->m_nWeaponType : 0;
  }
  float GetSelectedLauncherX(const COrv7ObjBase* pObj) const override {
    const ::COrv7ObjEquipment* pSlot = SelectedSlot(pObj);
    if (!pSlot) return 0.0f;
    zylib::Matrix44 m;
    // Cleared first so that no element is undefined if the call leaves some unwritten. Row 3 holds
    // the translation, and its x is the launcher's offset along the local x axis.
    m.SetZero();
    pSlot->GetLauncherLocalMatrix(&m, pSlot->GetCurrentLauncher(), -1);
    return m.row[3].x;
  }
  bool GetBombImpactPoint(int32_t nKind, zylib::Vector4* pOut) const override {
    return COrv7BombPredictor::Get().GetImpactPoint(nKind, pOut);
  }
  bool IsArmsLaunched(const COrv7Arms* pArms) const override { return pArms && (pArms->m_uFlags & 2u) != 0; }

  bool HasDfmPlayer(COrv7ObjBase* pObj) const override { return DfmPlayer(pObj) != nullptr; }
  uint32_t GetDfmPlayerModeFlags(COrv7ObjBase* pObj) const override {
    const COrv7Obj_DfmPlayer* pDfm = DfmPlayer(pObj);
    // Masks away the other bits, so a non-zero result means at least one of these four is set.
    return pDfm ? pDfm->m_uFlags & (COrv7Obj_Dfm::kEngaged | COrv7Obj_Dfm::kChase | COrv7Obj_Dfm::kEscape |
                                    COrv7Obj_Dfm::kManeuver)
                : 0u;
  }
  uint32_t GetDfmPlayerAsmFlags(COrv7ObjBase* pObj) const override {
    const COrv7Obj_DfmPlayer* pDfm = DfmPlayer(pObj);
    return pDfm ? pDfm->m_asm.m_uFlags : 0u;
  }
  float GetDfmCircleProgress(COrv7ObjBase* pObj) const override {
    COrv7Obj_DfmPlayer* pDfm = DfmPlayer(pObj);
    COrv7Obj_DfmCircle* pCircle = pDfm ? pDfm->GetCircle() : nullptr;
    return pCircle ? pCircle->GetProgressRatio() : 0.0f;
  }

  bool GetGunnerCameraSeat(COrv7ObjBase* pObj, zylib::CZyLocator* pA, float* pfFovA, zylib::CZyLocator* pB,
                           float* pfFovB) const override {
    const COrv7ObjPlayerGunner* p = COrv7ObjPlayerGunner::From(pObj);
    // The outputs are written only past this test. They are copies, so they stay usable when the
    // seat changes later.
    if (!p || !p->m_pCameraSeat) return false;
    *pA = p->m_pCameraSeat->locatorA;
    *pfFovA = p->m_pCameraSeat->fFovA;
    *pB = p->m_pCameraSeat->locatorB;
    *pfFovB = p->m_pCameraSeat->fFovB;
    return true;
  }
  bool IsGunnerSeatView(COrv7ObjBase* pObj) const override {
    const COrv7ObjPlayerGunner* p = COrv7ObjPlayerGunner::From(pObj);
    return p && p->m_bSeatView;
  }
  bool IsGunnerZoomView(COrv7ObjBase* pObj) const override {
    const COrv7ObjPlayerGunner* p = COrv7ObjPlayerGunner::From(pObj);
    return p && p->m_bZoomView;
  }

  bool GetEventShake(const COrv7ObjBase* pObj, float* pElapsed, float* pAmplitude) const override {
    const COrv7ObjPlayerHeli* pHeli = COrv7ObjPlayerHeli::Cast(pObj);
    // The shake values belong to the helicopter's wind behaviour, so other objects report false
    // and leave both outputs unwritten.
    if (!pHeli) return false;
    *pElapsed = pHeli->m_behavior.m_wind.m_fTime;
    *pAmplitude = pHeli->m_behavior.m_wind.m_fAmplitude;
    return true;
  }
  float GetSoundSpeed(float fAltitude) const override { return COrv6FlightEnginePlayer::SoundSpeed(fAltitude); }

  COrv7ObjBase* GetCommunicationSubject() const override {
    const uint32_t uHandle = COrv7SimpleCommunication::GetInstance().GetDesignatedAircraft();
    if (uHandle == 0) return nullptr;
    COrv7ObjHandle h;
    // The designated aircraft arrives as a plain 32-bit word. The memcpy turns it back into a
    // handle without breaking the aliasing rules, and the assert stops the build if the sizes
    // differ.
    static_assert(sizeof h == sizeof uHandle);
    std::memcpy(&h, &uHandle, sizeof h);
    return h.Get();
  }

  COrv7Resource* FindPlayerAircraftPackage() const override {
    return GetGameResource().FindPlayerAircraftPackageA();
  }
};

}  // namespace

namespace {

class CGameDirectorWorld final : public CameraDirectorWorld {
public:
  void PlayVibration(int32_t nPattern) override {
    // A negative pattern plays nothing; without the test, -1 would become 4294967295 in the cast.
    if (nPattern >= 0) COrv7VibrationManager::GetInstance().PlayPattern(static_cast<uint32_t>(nPattern), 1.0f);
  }
  // The malfunction and fall sequences hide the HUD with its display flag (the HUD's request
  // calls; nothing without a HUD).
  void SetHudHideFlag(uint32_t uFlag) override { SetHudFlag(uFlag); }
};

}  // namespace

void InstallCameraDirectorWorld() {
  // The static lives for the rest of the run, so the installed pointer stays valid, and a second
  // call installs the same object.
  static CGameDirectorWorld s_world;
  SetGameDirectorWorld(&s_world);
}

void InstallCameraPlayerReadings() {
  static const CObjCameraReadings s_readings;
  SetCameraPlayerReadings(&s_readings);
}

}  // namespace ORV
