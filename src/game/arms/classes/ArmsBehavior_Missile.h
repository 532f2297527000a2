// The guided-weapon behaviour: launch set-up, guidance toward the target point inside a seeker
// cone, the turn-rate blend, lead, top attack and sea skim; swept hit tests, detonation, the
// proximity fuse of the camera-followed lock shot, decoys, effects and the exhaust light.
#pragma once
#include <cstdint>

#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBlastRequest.h"
#include "game/arms/ArmsHandle.h"
#include "game/mission/ObjHandle.h"

namespace zylib {
struct Matrix34;
}

namespace ORV {

class COrv7IntersectRequest;
struct SArmsMissileView;

// Flight flag bits of the missile view.
enum EArmsMissileFlag : uint32_t {
  kMslSteering = 0x1,
  kMslGuidance = 0x2,
  kMslBlending = 0x4,
  kMslSpeedDecay = 0x8,
  kMslFlightEffect = 0x10,
  kMslHadTarget = 0x20,
  kMslTrackable = 0x40,
  kMslLockShot = 0x80,
  kMslTracking = 0x100,
  kMslMode23 = 0x200,
  kMslMode123 = 0x400,
  kMslMode3 = 0x800,
  kMslMode1 = 0x1000,
  kMslIgnoreTarget = 0x2000,
  kMslClimb = 0x4000,
  kMslDive = 0x8000,
  kMslNoDiveCheck = 0x10000,
  kMslSeaSkim = 0x20000,
  kMslDecoyed = 0x40000,
  kMslTimedIntercept = 0x80000,
  kMslOffsetInVelocityFrame = 0x100000,
  kMslFixedPoint = 0x200000,
  kMslCameraAimed = 0x400000,
  kMslEventMissile = 0x800000,
  kMslSmoothVisual = 0x1000000,
  kMslDetonating = 0x2000000,
  kMslDfmFactorApplied = 0x4000000,
  kMslPlayerShot = 0x8000000,
};

// The arms tuning values the missiles read, with their start values (the DFM damage factor and
// the light colour are the tuner's, ArmsTuner.h).
struct SArmsMissileTuning {
  float fArmingTime = 0.5f;
  float fSkimLookAhead = 0.7f;
  float fMode3DamageFactor = 1.5f;
  float fNonLockLifetime = 3.0f;
  float fHitRadiusFactorMode1 = 1.0f;
  float fHitRadiusFactorOther = 1.0f;
  float fAimOffsetSpread = 0.0f;
  float fAimOffsetHeight = 0.0f;
  float fSurfaceAimForward = 0.0f;
  float fMinDistanceMode1 = 0.0f;
  float fInterceptFarTime = 0.0f;
  float fInterceptNearTime = 0.0f;
  float fInterceptFarDistance = 0.0f;
  float fInterceptNearDistance = 0.0f;
  float fAuxPilot = 0.0f;
  float fAuxGunner = 2.5f;
  uint8_t bInterceptAssist = 0;
  float fLatencyFactor = 1.0f;
};
SArmsMissileTuning& GetArmsMissileTuning();
void ResetArmsMissileTuning();

// The game's services a missile calls; the default form reads the running game. Tests install
// their own with SetArmsMissileWorld.
class COrv7ArmsMissileWorld {
public:
  virtual ~COrv7ArmsMissileWorld() = default;
  virtual COrv7IntersectRequest* RequestSegment(const zylib::Vector4& start, const zylib::Vector4& end, float fRadius,
                                                uint32_t uFilter, int32_t nOwnerKey);
  virtual void FetchResult(COrv7IntersectRequest* pRequest);
  virtual float GetGroundHeight(const zylib::Vector4& position);
  // The current camera view's world position and rotation rows; false without a camera.
  virtual bool GetCameraPose(zylib::Matrix34* pRows, zylib::Vector4* pPosition);
  // The session member's latency in seconds for a network player's object; false when no
  // member is found.
  virtual bool GetMemberLatency(const COrv7ObjBase* pObj, float* pfSeconds);
  // The current network game's type (0 offline).
  virtual int32_t GetNetGameType();
  virtual void ApplyBlast(const SArmsBlastRequest& blast);
  // The mission's notice of an event missile that lost its target.
  virtual void OnEventMissileLost(COrv7Arms* pWeapon);
  // The player object, or null.
  virtual COrv7ObjBase* GetPlayer();
  // The HUD's damage-direction marker for a hit on the player: the shooter, the weapon's velocity
  // and the kind (1 missile, 2 bullet).
  virtual void AddDamageDirection(const COrv7ObjBase* pOwner, const zylib::Vector4& direction, int32_t nKind);
  // A one-frame push of the debris at a point along a direction.
  virtual void ApplyDebrisImpulse(const zylib::Vector4& position, const zylib::Vector4& direction, float fStrength,
                                  float fRadius, float fTorque);
  // The debris physics' blast threshold (radius) and strength.
  virtual float GetDebrisBlastThreshold();
  virtual float GetDebrisBlastStrength();
  // A debris-physics explosion at a point.
  virtual void SpawnDebrisBlast(const zylib::Vector4& position, float fStrength, float fRadius, float fDuration,
                                uint32_t uFlags, float fTorque);
  // Makes the ground around a point ready for this frame's segment tests.
  virtual void PrepareGroundCollision(const zylib::Vector4& position, float fRadius);
  // An aircraft's DFM level index (26 without mission data).
  virtual int32_t GetDfmLevelIndex(const COrv7ObjBase* pObj);
};
// The installed services (null: the default form).
void SetArmsMissileWorld(COrv7ArmsMissileWorld* pWorld);
COrv7ArmsMissileWorld& GetArmsMissileWorld();

// The time to cover the distance from one point to another from the speed under the
// acceleration: the larger root; distance / speed without acceleration; 0 when both are 0.
float ArmsTimeToIntercept(const zylib::Vector4& from, const zylib::Vector4& to, float fSpeed, float fAcceleration);

// The effect phase and sound event code of an impact.
struct SArmsImpactEffect {
  int32_t nPhase;
  int32_t nSound;
};
// By weapon type, struck object (and whether it is the player), hit kind, kill state (-1 nothing
// struck), surface sub-kind and, for type 24, whether the point is more than 500 above ground.
SArmsImpactEffect ChooseArmsImpactEffect(int32_t nType, const COrv7ObjBase* pObj, bool bObjIsPlayer, int32_t nKind,
                                         int32_t nKillState, int32_t nSubKind, bool bHigh);

class COrv7ArmsBehavior_Missile : public COrv7ArmsBehavior {
public:
  // Missile parameter words.
  enum EParam : int32_t {
    kHitPoints = 5, kInitialSpeed = 6, kMaxSpeed = 7, kAcceleration = 8, kGuidanceDelay = 9, kLifetime = 10,
    kSteeringStart = 11, kSeekerMode0 = 12, kSeekerMode23 = 13, kSeekerMode1 = 14, kTurnMode0 = 15,
    kTurnMode23 = 16, kTurnMode1 = 17, kDamage = 18, kHitFront = 19, kHitBack = 20, kHitRadius = 21,
    kLeadGain = 23, kLeadDistance = 24, kDriftDecay = 25, kDriftFade = 26, kScatter = 27, kBlastRadius = 28,
    kClimbHeight = 29, kDiveDistance = 30, kPlayerOnly = 31, kEffectVariant = 32
  };

  COrv7ArmsBehavior_Missile();
  ~COrv7ArmsBehavior_Missile() override = default;

  void Move(float fDelta) override;
  void Bind(void* pParams, SArmsBehaviorState* pState) override;
  bool IsHoming() const override;
  bool IsActive() const override;
  void GetLocator(zylib::CZyLocator* pOut) const override;
  void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon) override;
  void Finish() override;
  void OnImpact(const SArmsHitRecord& hit, int32_t nNotify) override;
  void UpdateGuidance(float fDelta) override;
  void Update(float fDelta) override;
  void ApplyToObject(float fDelta) override;
  void SyncPosition() override;
  // The int form the manager calls: a the flag, no decoy object (SetTargetObject takes one).
  void SetTarget(int32_t a, int32_t b) override;
  void CheckActivation() override;
  int32_t CreateEffect(uint32_t uPhase, COrv7ArmsEffectDummyObj* pDummy) override;
  float GetFloatValue(int32_t nKey) const override;
  void GetVectorValue(int32_t nKey, zylib::Vector4* pOut) const override;
  void GetMatrixValue(int32_t nKey, zylib::Matrix44* pOut) const override;

  virtual void GetVelocity(zylib::Vector4* pOut, const zylib::CZyLocator& pose);
  virtual void GetAimPoint(zylib::Vector4* pOut, const zylib::CZyLocator& pose);
  virtual void TurnTowards(zylib::Matrix34* pOut, const zylib::CZyLocator& pose, const zylib::Vector4& aim,
                           float fDelta);
  // A collision result (or one built the same way for a fuse).
  struct SDetonation {
    zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::Vector4 normal = {0.0f, 1.0f, 0.0f, 0.0f};
    COrv7ObjBase* pObject = nullptr;
    int32_t nKind = 0;
    int32_t nSubKind = 0;
  };
  virtual void Detonate(const SDetonation& hit);

  // The decoy and evasion entry: a set flag stops detonation on the own target; a null decoy
  // ends tracking; a decoy (a weapon in flight) redirects a tracking missile that is not yet
  // decoyed.
  void SetTargetObject(bool bFlag, COrv7Arms* pDecoy);
  virtual void SetTurnRate(float fRate, float fBlendTime);
  void StartTurnBlend();
  void SetInterceptTime(float t);
  void SelfDestruct(float fDelta);
  void PlayImpactEffects(const SHitReport& impact);
  void UpdateLight(float fDelta);

  SArmsMissileView* View() const { return m_pMissile; }
  float Param(int32_t nWord) const;
  COrv7ObjBase* Owner() const;
  COrv7ObjBase* Target() const;

  COrv7IntersectRequest* m_pObjectQuery = nullptr;
  COrv7IntersectRequest* m_pGroundQuery = nullptr;
  SHitReport m_impact = {};
  int32_t m_nFlightEffect = -1;
  COrv7ArmsHandle m_decoy;
  int32_t m_nLight = 0;
  int32_t m_nLightStep = 0;
  float m_fLightTimer = 0.0f;
  // The sound event code of the last impact (the weapon sound plays no events yet).
  int32_t m_nLastImpactSound = -1;
  const uint32_t* m_pParams = nullptr;
  SArmsMissileView* m_pMissile = nullptr;

protected:
  // A non-finite pose or speed ends the missile; true when it did.
  bool FinishIfNotFinite();

private:
  void RunInterceptAssist(const SArmsSpawnRecord& spawn);
  void QueueHitTests();
};

}  // namespace ORV
