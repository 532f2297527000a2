// The DFM lock circle: a screen circle whose radius follows the distance to the target. While the
// target stays inside, the progress fills faster the nearer it sits to the centre; a full progress
// is the lock, after which the second stage runs. Outside, a grace time runs, then the progress
// drains. A shot at a locked target empties it and holds the circle off for a while.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;
struct SDfmCircleData;

class COrv7Obj_DfmCircle {
public:
  enum : uint32_t {
    kLocked = 0x1,
    kGrace = 0x2,
    kInside = 0x4,
    kInner = 0x8,
    kSecondStage = 0x10,
    kAltAim = 0x400,
  };
  // Positions of the circle tuning record (the mission-variant block of the tuning table).
  enum : int32_t { kBlockFloats = 10, kInnerRatio = 20, kRadiusPoints = 22 };

  COrv7Obj_DfmCircle();
  virtual ~COrv7Obj_DfmCircle() = default;

  // Squared screen distance of the target from the centre; half the screen width squared when it
  // cannot be projected.
  virtual float GetViewMetric();
  virtual bool GetAimPoint(zylib::Vector2* pOut) = 0;
  virtual void ReceiveSample(const float* /*pfTime*/, const SDfmCircleData* /*pData*/) {}
  virtual bool IsTargetInside() { return (m_uFlags & kInside) != 0; }
  virtual bool IsReady() { return false; }
  virtual float Hook6() { return 0.0f; }
  virtual int32_t GetCircleKind() { return 6; }
  virtual float GetSpeedScale() { return 1.0f; }
  virtual int32_t Hook9() { return 0; }
  virtual int32_t GetRadiusPointCount() { return 2; }
  // (distance in metres, radius in reference units); null outside the two points.
  virtual const float* GetRadiusPoint(int32_t i);
  virtual float GetDuration();
  virtual float GetGraceTime();
  virtual float GetWeight() { return 1.0f; }
  virtual void Bind(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  virtual void Reset();
  virtual void Hook17() {}
  virtual void Restart() { Reset(); }
  virtual void Update(float dt) {
    UpdateRadius();
    UpdateLock(dt);
  }

  void UpdateRadius();
  void UpdateLock(float dt);
  // Progress over the duration in [0, 1]; 1 when the duration is not positive. Inline so the
  // cameras can read it without linking the flight library.
  float GetProgressRatio() {
    const float d = GetDuration();
    if (!(d > 0.0f)) return 1.0f;
    return std::fmin(std::fmax(m_fProgress / d, 0.0f), 1.0f);
  }
  float GetSecondStageRatio();
  void ResetProgress();
  void OnShotFired();
  void UpdateWander(float dt);
  // The owner's block w of ten floats.
  const float* GetTuningBlock() const;
  // The circle tuning record of the play.
  static const float* GetTuningRecord();
  // The difficulty scales s[0..6] for the owner (the player-only ones 1 for other owners).
  void GetScales(float* pScales) const;

  // value + step x RandomSigned, turned back at the bound and clamped to it.
  static float RandomStep(float fValue, float fStep, float fBound);

  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_uFlags = 0;
  float m_fProgress = 0.0f;
  float m_fRadius = 0.0f;
  Util::CTimer m_graceTimer;
  float m_fSecondStage = 0.0f;
  float m_fHoldOff = 0.0f;
  float m_fHoldOffAlt = 0.0f;
  float m_fRate = 0.0f;
  zylib::Vector2 m_vCentre = {0.0f, 0.0f};
  zylib::Vector2 m_vWander = {0.0f, 0.0f};
  float m_fJitter = 0.0f;

protected:
  bool IsPlayerOwner() const;
  bool IsScripted() const;
};

}  // namespace ORV
