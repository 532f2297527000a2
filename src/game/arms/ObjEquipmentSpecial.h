// The special-weapon slot: up to twelve launch points of the loadout variant and a separate pool
// of reload entries. Salvo kinds release one shot per entry at once, each at its own locked
// target; type 16 fires continuously through a launcher; the others one shot a press.
#pragma once
#include "game/arms/ObjEquipment.h"

class COrv7ObjEquipment_Special : public COrv7ObjEquipment_Sub {
public:
  static constexpr int32_t kMaxLaunchers = 12;
  static constexpr int32_t kMaxEntries = 36;
  enum : uint32_t { kLauncherLoaded = 0x1, kLauncherFired = 0x2, kLauncherEmpty = 0x4 };
  enum : uint32_t { kEntryLoaded = 0x1, kEntryInFlight = 0x2, kEntryReloading = 0x4, kEntryEmpty = 0x8 };

  COrv7ObjEquipment_Special(int32_t nVariant, int32_t nWeaponType, ORV::COrv7ObjBase* pOwner)
      : COrv7ObjEquipment_Sub(nVariant, kSpecial, nWeaponType, pOwner) {}

  static bool IsSalvoKind(int32_t nWeaponType);
  static bool IsAttitudeLimited(int32_t nWeaponType);

  void ResetLaunchers() override;
  void StopFiring() override;
  void OnShotLaunched(COrv7ArmsGenerator* pGenerator, ORV::COrv7Arms* pWeapon) override;
  float GetFireInterval() const override;
  int32_t GetSalvoSize() const override { return m_nEntryCount; }
  float GetReloadProgress(int32_t nEntry) const override;
  void FinishReload() override;
  bool IsLauncherReady(int32_t nLauncher) const override;
  void SetLauncherReady(int32_t nLauncher, bool bReady) override;
  int32_t GetLauncherCount() const override { return m_nLauncherCount; }
  int32_t GetCurrentLauncher() const override { return m_nCurrentLauncher; }
  // Sub index -1: the launch point in world space; else its sub-point turned half about Y.
  // Without a launch point: the owner's root matrix.
  void GetLauncherMatrix(zylib::Matrix44* pOut, int32_t nLauncher, int32_t nSub) const override;
  void GetLauncherLocalMatrix(zylib::Matrix44* pOut, int32_t nLauncher, int32_t nSub) const override;
  void Setup() override;
  void Update(float fDelta) override;

  struct SLauncher {
    zylib::Matrix44* pMatrix = nullptr;
    // The launch point's attachment entry, for its sub-points.
    const ORV::MntNodeEntry* pEntry = nullptr;
    uint32_t uFlags = kLauncherLoaded;
  };
  struct SEntry {
    float fTimer = 0.0f;
    float fRate = 0.0f;
    int32_t nLauncher = 0;
    int32_t nInFlight = 0;
    uint32_t uFlags = kEntryLoaded;
  };
  SLauncher m_aLaunchers[kMaxLaunchers];
  SEntry m_aEntries[kMaxEntries];
  int32_t m_nLauncherCount = 1;
  int32_t m_nEntryCount = 1;
  int32_t m_nCurrentLauncher = 0;
  int32_t m_nCurrentEntry = 0;
  int32_t m_nShotsFired = 0;
  SArmsGeneratorHandle m_generator;
  int32_t m_nCategory = -1;

private:
  bool IsLauncher(int32_t n) const { return n >= 0 && n < m_nLauncherCount && n < kMaxLaunchers; }
  int32_t EntryCount() const;
  int32_t LauncherCount() const;
  float ReloadTime() const { return GetFireInterval(); }
  void Fire(bool bLocal);
  void ReleaseContinuous();
  void UpdateState(bool bLocal);
};
