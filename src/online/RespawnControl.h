// The online respawn control as the bot unit calls it. Least form: no countdown runs yet; a slot
// may come back once its countdown was started, and its wait is value 4 of the online battle
// table (seconds) for every aircraft category.
#pragma once
#include <cstdint>

class COrv7RespawnControl {
public:
  static constexpr int32_t kSlots = 16;
  static COrv7RespawnControl& GetInstance();
  // Slots outside 0-15 are ignored (never allowed).
  void StartCountdown(int32_t nSlot);
  bool CanRespawn(int32_t nSlot) const;
  float GetRespawnWait(int32_t nSlot) const;
  void Clear();

private:
  bool m_abStarted[kSlots] = {};
};
