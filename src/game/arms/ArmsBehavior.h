// The projectile behaviour a template weapon embeds, and its kinds. The kinds' own motion is not
// built yet: each operation is counted in the behaviour's call record, the finished test reads
// the bound record's finished byte and the kind's end flag.
#pragma once
#include <cstdint>

namespace zylib {
class CZyLocator;
struct Vector4;
struct Matrix44;
}

namespace ORV {

class COrv7ArmsTemplate;
struct SArmsSpawnRecord;
struct SArmsHitRecord;

// The record a behaviour is bound to: a locator first; the finished byte follows it.
struct SArmsBehaviorState;

class COrv7ArmsBehavior {
public:
  // Operation numbers of the call record.
  enum EOp : int32_t {
    kMove = 1, kIsHoming = 3, kFinish = 9, kOnImpact = 10, kUpdateGuidance = 11, kUpdate = 12,
    kApplyToObject = 13, kSyncPosition = 14, kSyncFromObject = 15, kSetTarget = 16, kCheckActivation = 17,
    kStart = 24, kOpCount = 25
  };
  COrv7ArmsBehavior() = default;
  virtual ~COrv7ArmsBehavior();

  virtual void Bind(COrv7ArmsTemplate* pWeapon, void* pRecord);
  virtual void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon);
  virtual void Move(float fDelta);
  virtual bool IsHoming() const { return false; }
  // The bound record's finished byte, or the kind's own end test.
  virtual bool IsFinished() const;
  bool IsActive() const { return !IsFinished(); }
  void* GetArmsObj() const { return m_pRecord; }
  // Copies the bound record's rotation rows and position.
  virtual void GetLocator(zylib::CZyLocator* pOut) const;
  virtual void Finish();
  virtual void OnImpact(const SArmsHitRecord& hit, int32_t nNotify);
  virtual void UpdateGuidance(float fDelta);
  virtual void Update(float fDelta);
  virtual void ApplyToObject(float fDelta);
  virtual void SyncPosition() {}
  virtual void SyncFromObject();
  virtual void SetTarget(int32_t /*a*/, int32_t /*b*/) { ++m_anCalls[kSetTarget]; }
  virtual void CheckActivation() { ++m_anCalls[kCheckActivation]; }
  virtual float GetFloatValue(int32_t /*nKey*/) const { return 0.0f; }
  virtual int32_t GetIntValue(int32_t /*nKey*/) const { return 0; }
  // The queries the weapon forwards; no kind answers one yet (the out value is left as is).
  virtual void GetVectorValue(int32_t /*nKey*/, zylib::Vector4* /*pOut*/) const {}
  virtual void GetMatrixValue(int32_t /*nKey*/, zylib::Matrix44* /*pOut*/) const {}

  void* m_pRecord = nullptr;
  COrv7ArmsTemplate* m_pWeapon = nullptr;
  // The kind's own end test (set by tests and by the kinds once built).
  uint8_t m_bEnded = 0;
  int32_t m_anCalls[kOpCount] = {};
  // The object of the last impact.
  const void* m_pLastImpactObject = nullptr;
};

class COrv7ArmsBehavior_Bullet : public COrv7ArmsBehavior {
public:
  float m_afVector[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t m_auWords[8] = {};
};
class COrv7ArmsBehavior_Missile : public COrv7ArmsBehavior {};
class COrv7ArmsBehavior_VLSMissile : public COrv7ArmsBehavior_Missile {};
class COrv7ArmsBehavior_Bomb : public COrv7ArmsBehavior {};
class COrv7ArmsBehavior_Flare : public COrv7ArmsBehavior {};
class COrv7ArmsBehavior_Cannon : public COrv7ArmsBehavior {};
class COrv7ArmsBehavior_ECM : public COrv7ArmsBehavior {};
class COrv7ArmsBehavior_Explosion : public COrv7ArmsBehavior {};

}  // namespace ORV
