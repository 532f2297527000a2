// The player's seat at a helicopter's door gun: turns the analog controls into two aim values
// that the gunner figure and its gun follow, triggers the current weapon and steps the figure,
// the gun and the part animation. Built in the flight library.
#pragma once
#include <cstdint>

#include "game/object/ObjGunner.h"
#include "game/object/ObjPlayerGunner.h"

namespace ORV {

struct COrv7InputRecord;

class COrv7ObjPlayerGunnerHeli : public COrv7ObjPlayerGunner, public COrv7GunnerSeatView {
public:
  static constexpr float kCrashStrength = 1.0f;
  static constexpr float kCrashSpeed = 0.4f;
  static constexpr int32_t kDetectedEffects[2] = {15, 16};
  // Gunner record flags: held 0x1 zoom, 0x2 fire held; pressed 0x2 fire.
  enum : uint32_t { kZoom = 0x1, kFire = 0x2 };

  COrv7ObjPlayerGunnerHeli();
  ~COrv7ObjPlayerGunnerHeli() override;

  void UpdateLogic(float fDelta, int32_t nWord) override;
  int32_t OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender = COrv7Obj_Life::kSenderLocal) override;
  void Restart() override;
  void PostMoveCheck(float fDelta) override;
  void Activate() override;
  // Seen by an object (nBy its handle's four bytes): the gun shows effects 15 and 16.
  void OnDetected(int32_t nBy, int32_t nHow) override;
  void GetAimLocator(zylib::CZyLocator* pOut, int32_t nLauncher, int32_t nMode) override;
  bool IsGunFiring() override;
  void LockInput(bool a, bool b, bool c) override;
  void UnlockInput(bool a, bool b, bool c) override;

  void SetSeatOffset(const zylib::Vector4& v) { m_vSeatOffset = v; }
  // Both aim values (clamped by the next UpdateLogic); non-finite values are refused.
  void SetAim(float fFirst, float fSecond);
  void GetSeatPosition(zylib::Vector4* pOut) const;
  void EnableWeapon(bool bOn) { m_bFireAllowed = bOn ? 1 : 0; }
  // The figure and the gun the factory made for the seat (not owned).
  void SetGunner(COrv7ObjGunner* pFigure, COrv7ObjGunnerGun* pGun);
  void AttachGunner(COrv7ObjGunner* pFigure, COrv7ObjGunnerGun* pGun) override { SetGunner(pFigure, pGun); }
  COrv7ObjGunner* GetGunnerFigure() const override { return m_pFigure; }
  void SetGunnerInput(const COrv7InputRecord* pRecord) { m_pGunnerInput = pRecord; }

  // Seat view of the figure.
  void GetGunnerAim(float* pfHorizontal, float* pfVertical) const override;
  const zylib::CZyLocator& GetGunnerSeatLocator() const override { return m_current; }
  bool IsGunnerSlotFiring() const override;

  COrv7ObjGunner* m_pFigure = nullptr;
  COrv7ObjGunnerGun* m_pGun = nullptr;
  uint8_t m_bZoom = 0;
  float m_fAimFirst = 0.0f, m_fAimSecond = 0.0f;
  zylib::Vector4 m_vSeatOffset = {-1.0f, 0.8f, 1.2f, 0.0f};
  uint8_t m_bFireAllowed = 1;
  uint8_t m_bControlsOn = 1;

private:
  void StepGunner(float fDelta);
  const COrv7InputRecord* m_pGunnerInput = nullptr;
  // The figure's camera (A) and scope (B) locators for the gunner view; the zoom shows B.
  SCameraSeat m_cameraSeat;
};

}  // namespace ORV
