// A scripted spin of the player's aircraft: once armed and allowed it plays manoeuvre kind 9
// from the aircraft's pose, keeps the height it started at and reports the pose to take.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/ObjMayaManeuver.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_GearSpin {
public:
  enum : int32_t { kIdle = 0, kArmed = 1, kWaiting = 2, kStarting = 3, kSpinning = 4 };
  enum : uint32_t { kCameraChangeSent = 0x1 };

  COrv7Obj_GearSpin() = default;
  virtual ~COrv7Obj_GearSpin();

  void Bind(COrv7ObjBase* pAircraft);
  void Reset();
  // Armed (1) becomes waiting for permission (2).
  void Arm();
  // The script's first step: an idle spin becomes armed.
  void Enable() {
    if (m_nState == kIdle) m_nState = kArmed;
  }
  void SetCameraChangeTime(float fSeconds) { m_fCameraChangeTime = fSeconds; }
  bool IsSpinning() const { return m_nState > kWaiting; }
  // The player plane's gear-spin permission (its player flag 0x200).
  bool IsAllowed() const;
  void TakeStartPose();
  void UpdatePose(float fDelta);
  void Update(float fDelta);

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vAttitude = {0.0f, 0.0f, 0.0f, 0.0f};  // pitch, heading, bank
  float m_fSpeed = 0.0f;
  COrv7ObjBase* m_pAircraft = nullptr;
  int32_t m_nState = kIdle;
  COrv7Obj_MayaManeuver m_maneuver;
  float m_fReferenceHeight = 0.0f;
  float m_fStartClock = 0.0f;
  uint32_t m_uFlags = 0;
  float m_fCameraChangeTime = 0.0f;
  float m_fSpinClock = 0.0f;
};

}  // namespace ORV
