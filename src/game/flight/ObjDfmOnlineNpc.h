// The DFM component of an online aircraft (the mirror of an aircraft another member flies): the
// DFM NPC with the two values synchronised from the remote DFM (chase delay and distance input)
// and the escort display, which shows a remote chaser of the local player's target in one of three
// formation slots around the local player through a delay line.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Locator.h"
#include "core/math/Vector.h"
#include "game/flight/ObjDfmNpc.h"

namespace ORV {

class COrv7Obj_Forecast;

// One entry of the escort delay line; an entry whose time is exactly 0 is free.
struct SEscortSample {
  float fTime = 0.0f;
  zylib::Vector4 vOffset = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 vRoll = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
};

class COrv7Obj_DfmOnlineNpc : public COrv7Obj_DfmNpc {
public:
  // The escort delay line is sized by time: up to kMaxLineDelay seconds of samples, at most one
  // per kSampleSpacing (a 60 Hz frame, less a tenth for clock rounding).
  static constexpr float kMaxLineDelay = 10.0f;
  static constexpr float kSampleSpacing = 0.9f / 60.0f;
  static constexpr int32_t kSamples = static_cast<int32_t>(kMaxLineDelay / kSampleSpacing) + 2;
  static constexpr int32_t kEscortSlots = 3;
  static constexpr float kResetDelay = 3.0f;
  static constexpr float kMaxChaseDelay = 10.0f;
  // Positions of the tuning table's word block.
  enum : int32_t {
    kAnchorDistance = 12,
    kJitterOn = 13,
    kJitterIntervalMin = 14,
    kJitterIntervalMax = 15,
    kJitterWidthX = 16,
    kJitterWidthY = 17,
    kRollOn = 18,
    kRollIntervalMin = 19,
    kRollIntervalMax = 20,
    kRollShareMin = 21,
    kRollShareMax = 22,
    kLineDelay = 23,
  };

  COrv7Obj_DfmOnlineNpc();
  ~COrv7Obj_DfmOnlineNpc() override;

  // Values from a peer: a non-finite one is refused; the delay is kept within 0..10 s, the
  // distance input within -1..1.
  void SetSyncValueA(const float* pValue) override;
  float GetSyncValueB() override { return m_fSyncValueB; }
  void SetSyncValueB(const float* pValue) override;
  int32_t GetTargetStatus() override { return 0; }
  void Reset() override;
  void OnManeuverStarted(COrv7ObjBase* /*pAircraft*/, const int32_t* /*pnKind*/) override {}
  // The pose goes to the owner's forecast part: a manoeuvre, the escort display of a remote
  // chaser of the local player's target, or the delayed replay of a remote chaser of the
  // escaping local player; otherwise the delay line is emptied.
  void UpdateMovement(float dt) override;
  void OnStartVariant() override;
  void OnStartVariantAt(COrv7ObjBase* pTarget) override;

  // Shows the owner in its escort slot around the local player, B[23] seconds late.
  void UpdateEscort(float dt);
  // A state record of kind 12 for the forecast part, as if it came from the owner's member.
  void PushForecast(COrv7Obj_Forecast* pForecast, const zylib::Vector4& position, const zylib::Vector4& rotation,
                    const zylib::Vector4& velocity);

  // The offset jitter and the roll share, each drawn again when its timer has run out.
  void StepJitter(float dt);
  void StepRollShare(float dt);
  // Into the first free entry; false when the line is full.
  bool StoreSample(const SEscortSample& sample);
  // The newest entry older than the line's delay, taken out; false when none is old enough.
  bool TakeSample(SEscortSample* pOut);
  // Where escort slot nSlot shows the owner for the local player at P chasing T: the sample's
  // formation offset along the line from P to T, anchored short of a near target, facing T.
  static void PlaceEscort(const SEscortSample& sample, const zylib::Vector4& P, const zylib::Vector4& T,
                          zylib::Vector4* pPos, float* pRotation);
  // The share of the target's angles an escort shows (the roll kept within -pi..pi); 0 with the
  // roll share off.
  zylib::Vector4 GetRollShare(const zylib::EulerAngles& angles) const;
  // The formation offset of slot 0..2 with the jitter.
  zylib::Vector4 GetEscortOffset(int32_t nSlot) const;
  void ClearSamples();
  COrv7Obj_Forecast* GetForecast() const;
  // Places the owner (and its forecast) at pos looking at the target, at the given speed.
  void PlaceAt(COrv7ObjBase* pTarget, const zylib::Vector4& pos, float fSpeed);

  float m_fRollScale = 0.0f;
  Util::CTimer m_rollTimer;
  float m_vJitter[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  Util::CTimer m_jitterTimer;
  int32_t m_nSampleCount = 0;
  float m_fLastStored = 0.0f;  // mission time of the newest stored sample
  SEscortSample m_samples[kSamples];
  float m_fSyncValueB = 0.0f;
};

}  // namespace ORV
