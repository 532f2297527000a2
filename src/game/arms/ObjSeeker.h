// Seeker heads of the player's lock-on: turn toward a target at a limited rate and lock
// within 2 degrees of it.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;
class COrv7Obj_Lockon;

class COrv7Obj_Seeker {
public:
  enum EState : int32_t { kIdle = 0, kTracking = 1, kLocked = 2, kHeldTracking = 3, kHeldLocked = 4 };
  static constexpr float kTurnScale = 0.002230143f;
  static constexpr float kLockAngle = 0.0349f;
  static constexpr int32_t kEventLockGained = 12;
  static constexpr int32_t kEventLockLost = 13;

  virtual ~COrv7Obj_Seeker() = default;
  virtual void Init(int32_t nWeaponKind, COrv7Obj_Lockon* pOwner);
  virtual void Reset() { Init(m_nWeaponKind, nullptr); }
  virtual void StartLock(const COrv7ObjHandle& target, float fRate, float fRange, float fCone, int32_t nIndex);
  virtual bool TryLock(float fAngle, const COrv7ObjHandle& target);
  virtual void Update(float fDelta);
  virtual void Track(float fDelta);
  virtual void Wander(float fDelta);
  virtual bool IsInView(COrv7ObjBase* pObj, float fRange, float fCone);
  virtual bool CheckTarget() { return IsInView(m_target.Get(), m_fRange, m_fCone); }
  virtual void UpdateHold();
  virtual const zylib::CZyLocator* GetViewLocator();
  virtual float GetTrackError();

  bool IsTracking() const { return m_nState == kTracking; }
  bool IsLocked() const { return m_nState == kLocked; }
  bool IsHeld() const { return m_nState == kHeldTracking || m_nState == kHeldLocked; }
  bool IsReady() const { return m_nState != kIdle && !(m_fLockDelay > 0.0f); }
  bool IsBusy() const { return m_fLockDelay > 0.0f; }
  // Where the head points on the screen, for the HUD marker.
  bool ProjectMarker(zylib::Vector2* pScreen);
  // The target's aim position in the view frame, normalised; zero without a target.
  zylib::Vector4 TargetDirection() { return TargetDirectionOf(m_target.Get()); }

  zylib::Vector4 m_vHeadDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  zylib::Vector4 m_vSavedDirection = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t m_nState = kIdle;
  int32_t m_nWeaponKind = -1;
  int32_t m_nIndex = -1;
  float m_fLockDelay = 0.0f;
  float m_fTrackRate = 0.0f;
  COrv7ObjHandle m_target;
  float m_fLockTime = 0.0f;
  float m_fRange = 0.0f;
  float m_fCone = 0.0f;
  uint8_t m_bHold = 0;
  COrv7Obj_Lockon* m_pOwner = nullptr;

protected:
  zylib::Vector4 TargetDirectionOf(COrv7ObjBase* pObj);
};

// Looks from the predicted impact point of the player's bomb.
class COrv7Obj_SeekerGPB : public COrv7Obj_Seeker {
public:
  void Update(float fDelta) override;
  const zylib::CZyLocator* GetViewLocator() override { return &m_view; }
  zylib::CZyLocator m_view;
};

// Looks from the helicopter's gun and turns almost at once.
class COrv7Obj_SeekerHeli4AGM : public COrv7Obj_Seeker {
public:
  void StartLock(const COrv7ObjHandle& target, float fRate, float fRange, float fCone, int32_t nIndex) override;
  void Update(float fDelta) override;
  const zylib::CZyLocator* GetViewLocator() override { return &m_view; }
  zylib::CZyLocator m_view;
};

// The multi-lock seeker: a lock delay and a dwell time while the player is in DFM or ASM.
class COrv7Obj_SeekerXAAM : public COrv7Obj_Seeker {
public:
  void Init(int32_t nWeaponKind, COrv7Obj_Lockon* pOwner) override;
  void StartLock(const COrv7ObjHandle& target, float fRate, float fRange, float fCone, int32_t nIndex) override;
  bool TryLock(float fAngle, const COrv7ObjHandle& target) override;
  void Update(float fDelta) override;
  float GetTrackError() override;
  // The player's DFM is active or the player is in ASM.
  static bool IsSpecialMode();

  float m_fLockDelaySetting = 0.0f;
  float m_fDwellNeeded = 0.0f;
  float m_fDwell = 0.0f;
  zylib::Vector2 m_aBoxes[2][4] = {};
};

// The multi-lock seeker record of a weapon type: lock delay, dwell time, box width, box height.
struct SMultiLockSeekerParams {
  float fLockDelay = 0.0f, fDwell = 0.0f, fBoxWidth = 32.0f, fBoxHeight = 18.0f;
};
SMultiLockSeekerParams GetMultiLockSeekerParams(int32_t nType);

}  // namespace ORV
