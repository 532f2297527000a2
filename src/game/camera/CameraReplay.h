// The replay shot camera as the legacy cameras build on it: elapsed time, the followed aircraft,
// sway, clearance, look-at, zoom and pose; and the replay cameras' tuning values.
#pragma once
#include <cstdint>

#include "game/camera/CameraLegacy.h"

struct ReplayCameraTuning {
  float fCrashSwayPeriod = 1.0f;
  float fCrashSwayAmplitude = 0.0f;
  float fCrashZoom = 50.0f;  // like a focal length on a 36 x 24 frame
};

class COrv7CameraReplay : public COrv7CameraLegacy {
public:
  // The tuning in use; the default set-up is counted.
  static void SetDefaultTuning() {
    s_tuning = ReplayCameraTuning{};
    ++s_nDefaultTunings;
  }
  static inline int32_t s_nDefaultTunings = 0;
  static inline ReplayCameraTuning s_tuning;

  void Reset() override;
  // The followed object, else the player.
  ORV::COrv7ObjBase* GetFollowedAircraft() const;
  // Sways the eye and the watched point together.
  void ApplySway(zylib::Vector4* pEye, zylib::Vector4* pTarget, float fPeriod, float fAmplitude, float fDelta);
  // Holds the eye fClearance above the ground (obstacles are not tested).
  void KeepClear(zylib::Vector4* pEye, uint32_t uFlags, float fClearance);
  // Rows of an eye at `eye` looking at `target`, without roll.
  static void LookRotation(const zylib::Vector4& eye, const zylib::Vector4& target, zylib::Matrix34* pOut);
  void SetZoom(float fZoom);
  void SetPose(const zylib::Vector4& position, const zylib::Vector4& row0, const zylib::Vector4& row1,
               const zylib::Vector4& row2);

  float m_fElapsed = 0.0f;
};

// The attach-style shot camera: a shot-parameter record's option word; it holds its pose and
// never ends its shot.
class COrv7CameraAttach : public COrv7CameraReplay {
public:
  int32_t Update(float) override { return 0; }
  int32_t m_nShotOptions = 0;
};

// Camera 40 of the legacy and replay directors: every shot option but the extra rotation (bit 2)
// and the end at the shot's duration (bit 3).
class COrv7CameraAreaOut : public COrv7CameraAttach {
public:
  COrv7CameraAreaOut() { m_nShotOptions = -13; }
  ~COrv7CameraAreaOut() override = default;
};

// Watches a crashing aircraft from a point that recedes at 50 units a second.
class COrv7CameraCrash : public COrv7CameraReplay {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;

  float m_fHeld = 0.0f;
};
