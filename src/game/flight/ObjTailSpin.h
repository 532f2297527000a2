// The player's scripted tail spin: the aircraft is pulled onto a named flight path while the
// stick is worked, released as progress grows, then the sequence waits for level flight and
// tells the mission script (event 52).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/path/FlightPathTrace.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_TailSpin {
public:
  enum : int32_t { kIdle = 0, kFollowing = 1, kWaitingLevel = 2, kFinished = 3 };
  static constexpr float kLevelThreshold = 0.008726646f;
  // While the path has let go, the player's flight input is locked (input-lock bit 0x10).
  static constexpr uint32_t kOwnerSpinFlag = 0x10;

  COrv7Obj_TailSpin() = default;
  virtual ~COrv7Obj_TailSpin();

  // The player aircraft: the sequence switches its control mode (expert while it runs, the
  // setting's afterwards), its forced level-off and its flight-input lock.
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset();
  void Begin(const char* pszGroup, const char* pszPath, float fDuration);
  void Update(float fDelta);
  void Finish();
  void EndPath();
  void CheckLevel();
  float GetRemainingFraction() const;
  void SetExtra(int32_t nValue) { m_nExtra = nValue; }
  int32_t GetExtra() const { return m_nExtra; }
  const zylib::Vector4& GetPosition() const { return m_vPosition; }
  const zylib::Vector4& GetAngles() const { return m_vAngles; }
  const zylib::Vector4& GetTracePosition() const { return m_trace.m_position; }
  const zylib::Vector4& GetTraceAngles() const { return m_trace.m_angles; }

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fOwnerSpeed = 0.0f;
  COrv7ObjBase* m_pOwner = nullptr;
  const void* m_pPath = nullptr;
  COrv7FlightPathTrace m_trace;
  float m_fElapsed = 0.0f;
  float m_fDuration = 0.0f;
  int32_t m_nState = kIdle;
  int32_t m_nExtra = 0;

  // One follow step (state 1).
  void Follow(float fDelta);

private:
  void ReadOwnerPose();
  void Hold(int32_t nOn);
  void SetSpinLock(bool bOn);
};

}  // namespace ORV
