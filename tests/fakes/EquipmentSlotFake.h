// An equipment slot whose launch points, reload ratios and ready flag a test sets; it fires
// nothing itself and counts the weapons launchers report back. PutSelected places slots in a
// player's set without handing them over (the set deletes only its own slots).
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"

class CEquipmentSlotFake : public COrv7ObjEquipment {
public:
  static constexpr int32_t kMaxLaunchers = 12;

  explicit CEquipmentSlotFake(int32_t nWeaponType = -1, int32_t nKind = kSpecial)
      : COrv7ObjEquipment(nKind, nWeaponType, nullptr) {
    m_uMaxAmmo = kAmmoCap;
    for (zylib::Matrix44& m : m_aLaunchers) m.SetIdentity();
  }

  void OnShotLaunched(COrv7ArmsGenerator* /*pGenerator*/, ORV::COrv7Arms* /*pWeapon*/) override { ++m_nShotsReported; }
  float GetFireInterval() const override { return m_fFireInterval; }
  float GetReloadProgress(int32_t n) const override { return n >= 0 && n < kMaxLaunchers ? m_afReload[n] : 0.0f; }
  bool IsLauncherReady(int32_t /*n*/) const override { return m_bReady != 0; }
  int32_t GetLauncherCount() const override { return m_nLauncherCount; }
  int32_t GetCurrentLauncher() const override { return m_nCurrentLauncher; }
  void GetLauncherMatrix(zylib::Matrix44* pOut, int32_t n, int32_t /*nVariant*/) const override {
    if (pOut && n >= 0 && n < kMaxLaunchers) *pOut = m_aLaunchers[n];
  }
  void Setup() override {}
  void Update(float /*fDelta*/) override {}

  // A limited count (capacity 999).
  void SetCount(uint32_t n) { m_uAmmo = n; }

  int32_t m_nLauncherCount = 1;
  int32_t m_nCurrentLauncher = 0;
  float m_fFireInterval = 0.0f;
  float m_afReload[kMaxLaunchers] = {};
  uint8_t m_bReady = 0;
  zylib::Matrix44 m_aLaunchers[kMaxLaunchers];
  int32_t m_nShotsReported = 0;
};

// Selectable slot nIndex of the set, selected.
inline void PutSelected(ORV::COrv7ObjEquipmentPlayerUnit& set, COrv7ObjEquipment* pSlot, int32_t nIndex) {
  set.m_apSelectable[nIndex] = pSlot;
  set.m_nSelected = nIndex;
}
