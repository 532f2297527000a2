// The gun slot: continuous fire through a launcher while the trigger is held, rounds spread
// over up to two barrels, heat and overheating; also the gun pod (weapon type 1).
#pragma once
#include "game/arms/ObjEquipment.h"

class COrv7ObjEquipment_Bullet : public COrv7ObjEquipment {
public:
  static constexpr int32_t kMaxBarrels = 2;

  COrv7ObjEquipment_Bullet(int32_t nWeaponType, ORV::COrv7ObjBase* pOwner, int32_t nVariant = 0)
      : COrv7ObjEquipment(kGun, nWeaponType, pOwner), m_nVariant(nVariant) {}

  void ResetLaunchers() override;
  void StopFiring() override;
  void OnShotLaunched(COrv7ArmsGenerator* pGenerator, ORV::COrv7Arms* pWeapon) override;
  float GetFireInterval() const override;
  int32_t GetLoadoutVariant() const override { return m_nVariant; }
  int32_t GetSalvoSize() const override { return 1; }
  float GetReloadProgress(int32_t /*nLauncher*/) const override { return 1.0f; }
  bool IsLauncherReady(int32_t /*nLauncher*/) const override { return m_nWeaponType == 1; }
  int32_t GetLauncherCount() const override { return m_nBarrelCount; }
  int32_t GetCurrentLauncher() const override { return m_nCurrentBarrel; }
  // Without a launch point: the owner's root matrix.
  void GetLauncherMatrix(zylib::Matrix44* pOut, int32_t nLauncher, int32_t nVariant) const override;
  void GetLauncherLocalMatrix(zylib::Matrix44* pOut, int32_t nLauncher, int32_t nVariant) const override;
  void Setup() override;
  void Update(float fDelta) override;
  virtual float GetHeat() const { return m_fHeat; }

  struct SBarrel {
    zylib::Matrix44* pMatrix = nullptr;
    int32_t nIndex = 0;
  };
  SBarrel m_aBarrels[kMaxBarrels];
  int32_t m_nCurrentBarrel = 0;
  int32_t m_nBarrelCount = 0;
  int32_t m_bOverheated = 0;
  float m_fHeat = 0.0f;
  int32_t m_bHeatLatch = 0;
  float m_fFiringTime = 0.0f;
  SArmsGeneratorHandle m_generator;
  int32_t m_nVariant = 0;
  int32_t m_nShotPairCounter = 2;

private:
  const zylib::Matrix44* BarrelMatrix(int32_t nLauncher) const;
  void ClearHeat();
};

// The gun slot's trigger is held and the gun is not overheated.
bool IsEquipmentGunFiring(const COrv7ObjEquipment* pSlot);
