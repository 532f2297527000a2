// The standard missile slot: two rails fired in turn, one missile a trigger press at the first
// seeker's lock, each rail reloading on its own timer; an empty slot slowly regains two.
#pragma once
#include "game/arms/ObjEquipment.h"

class COrv7ObjEquipment_Missile : public COrv7ObjEquipment_Main {
public:
  static constexpr int32_t kRails = 2;
  enum : uint32_t { kLoaded = 0x1, kRequested = 0x2, kReloading = 0x4, kEmpty = 0x8 };

  COrv7ObjEquipment_Missile(int32_t nWeaponType, ORV::COrv7ObjBase* pOwner)
      : COrv7ObjEquipment_Main(kMissile, nWeaponType, pOwner) {}

  void ResetLaunchers() override;
  int32_t GetSalvoSize() const override { return m_nRailCount; }
  float GetReloadProgress(int32_t nLauncher) const override;
  void FinishReload() override;
  bool IsLauncherReady(int32_t nLauncher) const override;
  void SetLauncherReady(int32_t nLauncher, bool bReady) override;
  int32_t GetLauncherCount() const override { return m_nRailCount; }
  int32_t GetCurrentLauncher() const override { return m_nCurrentRail; }
  // Without a launch point: the owner's root matrix.
  void GetLauncherMatrix(zylib::Matrix44* pOut, int32_t nLauncher, int32_t nVariant) const override;
  void Setup() override;
  void Update(float fDelta) override;

  struct SRail {
    zylib::Matrix44* pMatrix = nullptr;
    int32_t nIndex = 0;
    float fReloadTimer = 0.0f;
    float fReloadRate = 0.0f;
    uint32_t uFlags = kLoaded;
  };
  SRail m_aRails[kRails];
  int32_t m_nCurrentRail = 0;
  int32_t m_nRailCount = kRails;
  float m_fLockWindow = 0.0f;
  int32_t m_nPendingReloads = 0;

private:
  bool IsRail(int32_t n) const { return n >= 0 && n < m_nRailCount && n < kRails; }
  float ReloadTime() const;
  void Launch(int32_t nRail, bool bLocal);
};
