// The player's seat at the side guns of a gunship: two aim angles moved by the analog controls
// within the camera parameters' limits, three gun mounts animated toward the aim point, a
// gun / third-person view toggle, the weapon cycle and the hook animation. Built in the flight
// library.
#pragma once
#include <cstdint>

#include "game/object/ObjPlayerGunner.h"

namespace ORV {

class COrv7IntersectRequest;
struct COrv7InputRecord;

class COrv7ObjPlayerGunnerGunship : public COrv7ObjPlayerGunner {
public:
  static COrv7ObjPlayerGunnerGunship* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjPlayerGunnerGunship, kObjKindGunshipGunner>(p); }
  static const COrv7ObjPlayerGunnerGunship* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjPlayerGunnerGunship, kObjKindGunshipGunner>(p); }
  static constexpr int32_t kMounts = 3;
  static constexpr int32_t kMountKeys[kMounts] = {309, 311, 307};
  static constexpr int32_t kHookTrack = 275;
  static constexpr float kAimReach = 2000.0f;
  static constexpr uint32_t kAimSegmentFlags = 2;
  enum : int32_t { kEventWeaponCycled = 41, kEventGunView = 42, kEventThirdPerson = 43 };
  // Gunner record flags: held 0x1 the held view, 0x2 fire; pressed 0x2 fire, 0x40 weapon cycle,
  // 0x80 view toggle.
  enum : uint32_t { kHeldView = 0x1, kFire = 0x2, kCycle = 0x40, kToggleView = 0x80 };

  COrv7ObjPlayerGunnerGunship();
  ~COrv7ObjPlayerGunnerGunship() override;

  void UpdateLogic(float fDelta, int32_t nWord) override;
  void Restart() override;
  void BindComponents() override;
  int32_t UpdateMovement(float fDelta) override;
  void UpdateBonePose(float fDelta) override;
  void GetAimLocator(zylib::CZyLocator* pOut, int32_t nLauncher, int32_t nMode) override;

  // 0 to 1 across the clamp ranges; 0 when the two limits are equal.
  float GetAimPitchRatio() const;
  float GetAimYawRatio() const;
  // Radians; non-finite values are refused.
  void SetGunAngles(float fPitch, float fYaw);
  void EnableHeavyWeapon(bool bOn);
  void EnableThirdPersonView(bool bOn);
  // 3 for weapon index 0, 2 for index 1, 1 otherwise.
  int32_t GetWeaponType() const;
  void StartHookAnimation() { m_bHookRunning = 1; }
  void ResetGunship();
  // The frame's gunner record; the process-wide gunner record unless a test hands its own.
  void SetGunnerInput(const COrv7InputRecord* pRecord) { m_pGunnerInput = pRecord; }

  float m_fAimPitch = 0.0f, m_fAimYaw = 0.0f;
  float m_afMountAngles[kMounts][2] = {};  // vertical, horizontal
  zylib::Vector4 m_avMountPositions[kMounts] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  float m_fViewPitch = 0.0f, m_fViewYaw = 0.0f;
  float m_fAimRate = 0.0f;
  int32_t m_nAimHit = 0;
  zylib::Vector4 m_vAimPoint = {0, 0, 0, 0};
  COrv7IntersectRequest* m_pAimRequest = nullptr;
  uint8_t m_bHeldView = 1;
  uint8_t m_bGunView = 1;
  uint8_t m_bHeavyWeaponEnabled = 1;
  uint8_t m_bThirdPersonAllowed = 1;
  uint8_t m_bHookRunning = 0;
  float m_fHookTime = 0.0f;

protected:
  // Whether the camera director's gunner view is active, and a numbered camera event.
  virtual bool IsGunnerViewActive();
  virtual void RaiseCameraEvent(int32_t nEvent);

private:
  void Aim(float fDelta, const COrv7InputRecord& in);
  void CycleWeapon();
  void ViewLocator(zylib::CZyLocator* pOut) const;

  const COrv7InputRecord* m_pGunnerInput = nullptr;
};

}  // namespace ORV
