// When a computer-flown aircraft fires: per timed weapon entry, how long the target has stayed in
// the entry's cone and how long the DFM circle has been locked, the salvo and launcher timers, and
// a one-shot fire of weapon type 29 after a random delay.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class COrv7NpcFireControl {
public:
  enum : uint32_t { kPending = 0x1 };
  static constexpr int32_t kEntries = 3;
  static constexpr int32_t kLaunchers = 4;
  static constexpr int32_t kPendingWeaponType = 29;

  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset();
  // The one-shot fire becomes due after 0.5 .. 1.5 s.
  void Arm();
  void UpdateTimers(float dt);
  void UpdateFiring(float dt);
  void FirePending();

  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_uFlags = 0;
  float m_fAimTime[kEntries] = {};
  float m_fLockTime[kEntries] = {};
  float m_fLauncherTimer[kEntries][kLaunchers] = {};
  float m_fShotTimer[kEntries] = {};
  float m_fSpecialReload = 0.0f;
  float m_fSpecialInterval = 0.0f;
  int32_t m_nSpecialShots = 0;
  float m_fPendingDelay = 0.0f;

private:
  COrv7ObjBase* GetValidTarget() const;
  bool IsCircleLocked() const;
  void Fire(int32_t nWeaponType, int32_t nEntry, int32_t nLockMode);
};

}  // namespace ORV
