// The DFM display: the pursuit ring with its bursts and prompt, the escape ring with its bursts,
// gauge and prompt, and the DFM tones and lock-warning level.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudButtonInput.h"
#include "game/hud/HudPartCounts.h"
#include "game/mission/ObjHandle.h"

class COrv7HudLockonSeeker;

// A ring of float samples read as their mean (mode 0) or median (mode 1).
class DfmDistanceFilter {
public:
  enum : int32_t { kMean = 0, kMedian = 1, kCapacity = 8 };
  explicit DfmDistanceFilter(int32_t nMode) : m_nMode(nMode) {}
  void Push(float f) { m_afSamples[m_uCount++ % kCapacity] = f; }
  float GetValue() const;
  void Clear() { m_uCount = 0; }
  // The process-wide filter of the escape gauge: median of 8.
  static DfmDistanceFilter& Get();

  int32_t m_nMode;
  float m_afSamples[kCapacity] = {};
  uint32_t m_uCount = 0;
};

class COrv7HudDfm : public COrv7HudPartCounts {
public:
  enum : int32_t { kIdle = 0, kBuilding = 1, kPossible = 2, kShrinking = 4, kEngaged = 5 };
  enum : int32_t { kBurstNone = 0, kBurstRings = 1, kBurstCollapse = 2 };

  COrv7HudDfm();
  virtual ~COrv7HudDfm();
  void BindSeeker(COrv7HudLockonSeeker* pSeeker) { m_pSeeker = pSeeker; }
  void Reset();
  void Update(float fDelta);
  void Draw();
  void DrawEscapeGauge();

  COrv7HudButtonInput m_entryPrompt;
  COrv7HudButtonInput m_escapePrompt;
  float m_fChargeTime = 0.0f;
  int32_t m_nPursuitState = kIdle;
  int32_t m_nBurstKind = kBurstNone;
  float m_fBurstTime = 0.0f;
  zylib::Vector2 m_vBurstCentre = {0.0f, 0.0f};
  int32_t m_bBurstCentreHeld = 0;
  float m_afFollowTimes[3] = {0.0f, 0.0f, 0.0f};
  int32_t m_nConsecutive = 0;
  float m_fRingRadius = 0.0f;
  zylib::Vector2 m_vRingCentre = {0.0f, 0.0f};
  int32_t m_bRingValid = 0;
  // Kept as a handle: the target may be gone by the next frame.
  ORV::COrv7ObjHandle m_hPreviousTarget;
  int32_t m_nEscapeState = kIdle;
  int32_t m_nEscapeBurstKind = kBurstNone;
  float m_fEscapeBurstTime = 0.0f;
  zylib::Vector2 m_vEscapeBurstCentre = {0.0f, 0.0f};
  float m_fEscapeTimer = 0.0f;
  float m_fEscapeRadius = 0.0f;
  zylib::Vector2 m_vEscapeCentre = {0.0f, 0.0f};
  int32_t m_bEscapeValid = 0;
  int32_t m_nWarningLevel = 0;
  int32_t m_bEscapePending = 0;

private:
  COrv7HudLockonSeeker* m_pSeeker = nullptr;
};
