// The player object's readings that the input layer and the vibration take. Least form: no
// object is a player object of this kind yet, so `From` answers null.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;
class COrv6FlightEnginePlayer;

class COrv7Obj_TailSpin {
public:
  // 1 - elapsed / duration, clamped to 0..1.
  float GetRemaining() const { return 0.0f; }
};

class COrv7Obj_DfmPlayer {
public:
  uint32_t m_uState = 0;     // bit 1, bit 5 dogfight running, bit 6, bit 19 tail spin
  uint32_t m_uSubState = 0;
  COrv7Obj_TailSpin m_tailSpin;
};

class COrv7ObjPlayer {
public:
  // The object as a player object, or null.
  static COrv7ObjPlayer* From(COrv7ObjBase*) { return nullptr; }
  // 3 helicopter.
  int32_t GetPlayerType() const { return 0; }
  bool IsGunFiring() const { return false; }
  float GetSpeed() const { return 0.0f; }
  COrv7Obj_DfmPlayer* GetDfm() const { return nullptr; }
  bool IsDfmEngaged() const { return false; }
  // The object's state code (4: the pattern-12 state).
  int32_t GetStateCode() const { return 0; }
  COrv6FlightEnginePlayer* GetFlightEngine() const { return nullptr; }
};

// The player plane's flight-model readings.
class COrv6FlightEnginePlayer {
public:
  float m_fBrakeRamp = 0.0f;
  float m_fNetThrottle = 0.0f;
  uint8_t m_bBoostCapable = 0;
  float m_fBoostLevel = 0.0f;
  float m_fStallWarning = 0.0f;
  float m_fStallLevel = 0.0f;
  uint32_t m_uFlags = 0;  // bit 7 drifting
};

}  // namespace ORV
