// The player's gunner seat on an aircraft the mission moves: a player plane whose flight is
// switched off (the player-object steps only), with the crash motion laid over the carrier's
// transform and the carrier path it follows. Declared here, built in the flight library, as
// the plane is.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/flight/ManeuverDataBase.h"
#include "game/object/ObjPlayerPlane.h"

namespace ORV {

class COrv7MotionCurve;

class COrv7ObjPlayerGunner : public COrv7ObjPlayerPlane {
public:
  static COrv7ObjPlayerGunner* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjPlayerGunner, kObjKindPlayerGunner>(p); }
  static const COrv7ObjPlayerGunner* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjPlayerGunner, kObjKindPlayerGunner>(p); }
  static constexpr uint32_t kCrashMotionItem = 35;
  static constexpr float kDelayPerMetre = 0.01f;
  static constexpr float kCinemaFrameRate = 30.0f;

  // The seat's two camera locators with a field of view each (radians).
  struct SCameraSeat {
    zylib::CZyLocator locatorA;
    float fFovA = 0.0f;
    zylib::CZyLocator locatorB;
    float fFovB = 0.0f;
  };

  COrv7ObjPlayerGunner();
  ~COrv7ObjPlayerGunner() override;

  // The object as a gunner seat (kinds 5 and 6), or null.
  static COrv7ObjPlayerGunner* From(COrv7ObjBase* pObj) {
    if (!pObj) return nullptr;
    const int32_t n = pObj->GetKind();
    return n == kObjKindPlayerGunner || n == kObjKindGunshipGunner ? static_cast<COrv7ObjPlayerGunner*>(pObj) : nullptr;
  }

  // Object slots: the player-object versions; the plane's flight, sweep and input stay off.
  void UpdateLogic(float fDelta, int32_t nWord) override;
  void Restart() override;
  void BindComponents() override;
  void Update(float fDelta) override;
  int32_t UpdateMovement(float fDelta) override;
  void UpdateAfterMove(float /*fDelta*/) override {}
  void PostMoveCheck(float fDelta) override;
  zylib::CZyLocator* GetEngineLocatorA() override { return &m_current; }

  // Crash motion: the mission's crash block laid over the transform, scaled by the strength and
  // delayed by the distance of the cause (one second per 100 m).
  void StartCrashMotion(const zylib::Vector4& cause, float fStrength, float fSpeed);
  void ApplyCrashMotion(zylib::CZyLocator* pLocator);
  // The cinema's pose hook (time in frames of 1/30 s); ignored while the seat is dead or dying.
  void SetCinemaPose(const zylib::CZyLocator& locator, const COrv7MotionCurve* pCurve, float fTime);
  // Follows the carrier curve (while the carrier is dead).
  void UpdateMotionPath(float fDelta);
  void StepCrashTimer(float fDelta);

  float GetGearRatio() const;
  static int32_t GetJoystickSensitivity();

  const SManeuverBlock* m_pCrashMotion = nullptr;
  float m_fCrashTime = 0.0f;
  float m_fCrashStrength = 1.0f;
  float m_fCrashSpeed = 1.0f;
  float m_fFrameTime = 0.0f;
  float m_fCrashDelay = 0.0f;
  uint8_t m_bCrashActive = 0;
  const COrv7MotionCurve* m_pPathMotion = nullptr;
  float m_fPathTime = 0.0f;
  // What the gunner views read: the camera seat (null when none), the seat-view and zoom flags.
  const SCameraSeat* m_pCameraSeat = nullptr;
  uint8_t m_bSeatView = 0;
  uint8_t m_bZoomView = 0;

protected:
  void ResetCrashBlock();

private:
  SManeuverBlock m_crashBlock;
};

}  // namespace ORV
