// The online respawn control as the bot unit calls it. Least form: no countdown runs yet; a slot
// may come back once its countdown was started, and its wait is value 4 of the online battle
// table (seconds) for every aircraft category.
#pragma once
#include <cstdint>

#include "game/mission/FlightMissionControl.h"

class COrv7RespawnControl {
public:
  static constexpr int32_t kSlots = 16;
  static COrv7RespawnControl& GetInstance();
  // Slots outside 0-15 are ignored (never allowed).
  void StartCountdown(int32_t nSlot);
  bool CanRespawn(int32_t nSlot) const;
  float GetRespawnWait(int32_t nSlot) const;
  void Clear();
  // The local player's remaining respawn wait in seconds: -1 while no countdown runs (the
  // least form runs none; tests set it).
  float GetRemainingTime() const { return m_fRemaining; }
  void SetRemainingTime(float f) { m_fRemaining = f; }
  // The running online battle's respawn control; null outside online play (nothing sets it but
  // tests yet).
  static COrv7RespawnControl* GetCurrent() { return s_pCurrent; }
  static void SetCurrent(COrv7RespawnControl* p) { s_pCurrent = p; }
  // The mission's respawn points (the flight mission control's spawn points; none without one).
  static int32_t GetRespawnPointCount() {
    const COrv7FlightMissionControl* c = COrv7FlightMissionControl::GetCurrent();
    return c ? static_cast<int32_t>(c->m_spawnPoints.size()) : 0;
  }
  // Null outside 0 .. count - 1.
  static const SOrv7SpawnPoint* GetRespawnPoint(int32_t n) {
    const COrv7FlightMissionControl* c = COrv7FlightMissionControl::GetCurrent();
    return c && n >= 0 && n < GetRespawnPointCount() ? &c->m_spawnPoints[static_cast<size_t>(n)] : nullptr;
  }

private:
  bool m_abStarted[kSlots] = {};
  float m_fRemaining = -1.0f;
  static inline COrv7RespawnControl* s_pCurrent = nullptr;
};
