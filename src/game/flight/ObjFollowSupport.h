// Helps the player keep behind the pursued aircraft while chasing: keeps the chase pose inside a
// cone around the pursued aircraft and turns its attitude towards it by a weight of at most 0.95
// that grows with distance and falls with the angle off, the assist settings and time.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;
class COrv7Obj_DfmPlayer;

class COrv7Obj_FollowSupport {
public:
  enum : uint32_t { kRotationReady = 0x2, kFading = 0x4 };
  static constexpr float kMaxWeight = 0.95f;
  // The assist block of the pursued aircraft's level: [0..2] base weights, [3] near and [4] far
  // distance, [5] assist-mode factor, [6] fade delay, [7] fade length, [8] [9] pitch angle start
  // and end, [10] [11] yaw angle start and end (degrees), [12] recording time of the angle
  // change, [13] late yaw end, [14] late pitch end, [15] change duration.
  struct SParams {
    float af[16];
  };
  // The values the component reads of the dogfight tuning, by meaning.
  struct STuning {
    SParams block = {{0.5f, 0.5f, 0.5f, 100.0f, 1000.0f, 1.0f, 2.0f, 1.0f, 10.0f, 45.0f, 10.0f, 45.0f, 30.0f,
                      45.0f, 45.0f, 5.0f}};
    float fConeLimit = 180.0f;  // degrees; 180 or more is no limit
    float fRampTime = 1.0f;
    float afRampBase[3] = {0.5f, 0.5f, 0.5f};
    // The ramp's values for [3], [4], [5], [8], [9], [10], [11].
    float afRampAssist[7] = {100.0f, 1000.0f, 1.0f, 10.0f, 45.0f, 10.0f, 45.0f};
    float fVariantBase = 1.0f;
    float fWeightTime = 1.0f;
    float fWeightFloor = 0.0f;
    float fAssistStrength = 1.0f;
    float fFadeUnit = 1.0f;
    float fPathStart = 60.0f, fPathLength = 30.0f, fPathEnd = 1.0f;
  };

  COrv7Obj_FollowSupport() { Reset(); }
  virtual ~COrv7Obj_FollowSupport();
  virtual void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  virtual void Reset();
  virtual void Update(float fDelta);

  // At chase entry: the ramp restarts; with the flag the weight timer counts down from its time.
  void Start(bool bFlag);
  // A hit of the player: the fade timer runs from now.
  void OnHit();
  void SetApproachFlag(bool b) { m_bApproach = b; }
  // While a manoeuvre places the owner: the follow rotation from that pose (pitch, yaw, roll)
  // and the owner's position instead of the chase record's.
  void OnManeuverPose(const zylib::Vector4& angles);
  // The pursued aircraft's level block (16 floats) and the dogfight tuning's block of the same
  // shape, whose values the ramp blends toward.
  void TakeTuning(const float* pLevelBlock, const float* pRampBlock);
  // An AI aircraft busy in one of its special states: the assist settings do not weaken the
  // weight.
  static bool IsInSpecialState(const COrv7ObjBase* pObj);

  void BlendParameters(SParams* pOut);
  float ComputeWeight(const SParams& params) const;
  void AngleWeights(float* pYaw, float* pPitch, float fBase, const SParams& params) const;
  void ApplyAssist();
  void LimitRecordToCone();
  void ComputeFollowRotation();

  STuning m_tuning;
  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_uFlags = 0;
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  Util::CTimer m_rampTimer;
  Util::CTimer m_fadeTimer;
  Util::CTimer m_weightTimer;
  uint32_t m_uRestart = 0;
  float m_fExtraWeight = 0.0f;
  bool m_bApproach = false;

private:
  COrv7Obj_DfmPlayer* Record() const;
  COrv7ObjBase* Pursued() const;
  float RecordingTime() const;
  // The rotation taking the forward row of the attitude at the position to the pursued.
  void FollowRotationFrom(const zylib::Vector4& angles, const zylib::Vector4& position);
};

}  // namespace ORV
