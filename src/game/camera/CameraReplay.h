// The replay shot camera base: the followed aircraft, the shot clock, the viewer's zoom and
// look-around, the hand-held wobble of eye and target, obstacle handling, look-at with roll and
// the lens; and the crash camera built on it.
#pragma once
#include <cstdint>

#include "game/camera/CameraLegacy.h"
#include "game/camera/CameraReplayMath.h"

struct ReplayCameraTuning {
  float fCrashSwayPeriod = 1.0f;
  float fCrashSwayAmplitude = 0.0f;
  float fCrashZoom = 50.0f;  // like a focal length on a 36 x 24 frame
};

// The replay director's wobble switch, read by every shot.
bool IsReplayWobbleEnabled();
void SetReplayWobbleEnabled(bool bOn);

// {period seconds, amplitude}; a zero period is no wobble.
struct WobblePair {
  float fPeriod;
  float fAmplitude;
};

// {range, offset, nearFactor, farFactor} of FollowWithLag.
struct FollowLag {
  float fRange;
  float fOffset;
  float fNear;
  float fFar;
};

class COrv7CameraReplay : public COrv7CameraLegacy {
public:
  static constexpr int32_t kFlagZoom = 0x1;
  static constexpr int32_t kFlagLook = 0x4;
  static constexpr int32_t kFlagEndByDuration = 0x8;

  // The tuning in use; the default set-up is counted.
  static void SetDefaultTuning() {
    s_tuning = ReplayCameraTuning{};
    ++s_nDefaultTunings;
  }
  static inline int32_t s_nDefaultTunings = 0;
  static inline ReplayCameraTuning s_tuning;

  // Legacy reset; the player aircraft followed; clock, zoom, look and focal 0; target wobble off.
  void Reset() override;
  // The followed object, else the player.
  ORV::COrv7ObjBase* GetFollowedAircraft() const;

  void Advance(float fDelta);
  void UpdateViewerInput(float fDelta);
  void SetFocalLength(float fFocal);
  void SetFocalLengthCurve(float t, const float* pCurve) { SetFocalLength(CubicBezier(t, pCurve)); }
  void ApplyWobble(zylib::Vector4* pEye, zylib::Vector4* pTarget, const WobblePair& eye, const WobblePair& target,
                   float fDelta);
  // True when the point moved.
  bool ResolveObstacles(zylib::Vector4* pPoint, const zylib::Vector4& second, uint32_t uFlags, float fClearance);
  static void FollowWithLag(zylib::Vector4* pState, const zylib::Vector4& goal, const zylib::Vector4& reference,
                            const FollowLag& lag);
  // True when the point lay inside the radius.
  static bool PushOutFrom(zylib::Vector4* pPoint, const zylib::Vector4& aircraft, float fRadius);
  void LookAt(zylib::Matrix34* pOut, const zylib::Vector4& eye, const zylib::Vector4& target, float fRollDegrees);
  void ApplyViewerLook(zylib::Matrix34* pRotation) const;
  zylib::Vector4 OrientOffset(const zylib::Vector4& offset, const zylib::EulerAngles& angles, bool bKeepRoll) const;
  // The replayed pose fAhead seconds on; without one the aircraft's current pose and false.
  bool GetPoseAt(zylib::CZyLocator* pOut, const ORV::COrv7ObjBase* pAircraft, float fAhead) const;
  ORV::COrv7ObjBase* PickObjectNear(const zylib::Vector4& centre, float fRadius, bool bAirOnly, bool bOtherSide) const;
  bool IsObjectNear(const zylib::Vector4& centre, float fFactor, bool bAirOnly, bool bOtherSide) const;
  static bool IsBelowGround(const zylib::Vector4& point, float fMargin);
  void SetShotPose(const zylib::Vector4& eye, const zylib::Matrix34& rotation);

  // Sways the eye and the watched point together (the crash camera's).
  void ApplySway(zylib::Vector4* pEye, zylib::Vector4* pTarget, float fPeriod, float fAmplitude, float fDelta);
  // Holds the eye fClearance above the ground (obstacles are not tested).
  void KeepClear(zylib::Vector4* pEye, uint32_t uFlags, float fClearance);
  // Rows of an eye at `eye` looking at `target`, without roll.
  static void LookRotation(const zylib::Vector4& eye, const zylib::Vector4& target, zylib::Matrix34* pOut);
  void SetZoom(float fZoom);
  void SetPose(const zylib::Vector4& position, const zylib::Vector4& row0, const zylib::Vector4& row1,
               const zylib::Vector4& row2);

  int32_t m_nShotFlags = -1;
  float m_fElapsed = 0.0f;
  float m_afSpare[2] = {0.0f, 0.0f};
  float m_fZoomOffset = 0.0f;
  float m_fLookYaw = 0.0f;
  float m_fLookPitch = 0.0f;
  float m_fFocalLength = 0.0f;
  CameraWobbleState m_targetWobble;
};

// Watches a crashing aircraft from a point that recedes at 50 units a second.
class COrv7CameraCrash : public COrv7CameraReplay {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;

  float m_fHeld = 0.0f;
};
