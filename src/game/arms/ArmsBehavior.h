// The projectile behaviour a template weapon embeds, and its kinds. The base binds the weapon and
// its state record, launches (poses, seed, sound), carries poses between record and weapon, ends
// expired weapons and offers the shared hit routines. The kinds' own motion is not built yet:
// their operations are counted in the behaviour's call record, and a kind's end test can be set.
#pragma once
#include <cstdint>

#include "game/arms/Arms.h"

class COrv7ArmsSoundBase;

namespace zylib {
class CZyLocator;
struct Vector4;
struct Matrix44;
}

namespace ORV {

class COrv7ArmsTemplate;
class COrv7ObjBase;
struct SArmsSpawnRecord;
struct SArmsHitRecord;
struct SArmsBehaviorState;
struct SArmsBlastRequest;

class COrv7ArmsBehavior {
public:
  // Operation numbers of the call record.
  enum EOp : int32_t {
    kMove = 1, kIsHoming = 3, kFinish = 9, kOnImpact = 10, kUpdateGuidance = 11, kUpdate = 12,
    kApplyToObject = 13, kSyncPosition = 14, kSyncFromObject = 15, kSetTarget = 16, kCheckActivation = 17,
    kStart = 24, kOpCount = 25
  };

  // The stand-in object effects and sound events start on: placed like the weapon, owned by the
  // weapon's owner.
  class COrv7ArmsEffectDummyObj : public COrv7ArmsEffectObj {
  public:
    explicit COrv7ArmsEffectDummyObj(COrv7ObjBase* pOwner = nullptr);
    void GetVectorValue(int32_t nKey, zylib::Vector4* pOut) const override;
    void GetMatrixValue(int32_t nKey, zylib::Matrix44* pOut) const override;
    COrv7ObjBase* GetOwner() const override { return m_pOwner; }
    COrv7ObjBase* GetTarget() const override { return m_pTarget; }
    void SetArmsClass(int32_t n) override { m_nArmsClass = n; }
    int32_t GetArmsClass() const override { return m_nArmsClass; }
    // The dummy lives for the start only: its effects follow the object hit, or none.
    const COrv7Obj* GetEffectAnchor() const override { return m_pHit; }

    COrv7ObjBase* m_pOwner = nullptr;
    COrv7ObjBase* m_pTarget = nullptr;
    COrv7ObjBase* m_pHit = nullptr;
    zylib::Vector4 m_vEvent = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_nArmsClass = 0;
  };

  // What a behaviour reports of a hit: position (w 1), normal (w 0), object, hit kind and kill
  // state (0 lives, 2 downed by this hit, 4 already down).
  struct SHitReport {
    zylib::Vector4 position;
    zylib::Vector4 normal;
    COrv7ObjBase* pObject;
    int32_t nKind;
    int32_t nKillState;
    int32_t nSpare;
  };
  // What a behaviour applies to a target.
  struct SHitApply {
    zylib::Vector4 position;
    COrv7ObjBase* pTarget;
    int32_t nKind;
    float fDamage;
  };

  COrv7ArmsBehavior() = default;
  COrv7ArmsBehavior(const COrv7ArmsBehavior&) = delete;
  COrv7ArmsBehavior& operator=(const COrv7ArmsBehavior&) = delete;
  virtual ~COrv7ArmsBehavior();

  virtual void Move(float fDelta);
  // Keeps the state record (the parameter copy lies inside it).
  virtual void Bind(void* pParams, SArmsBehaviorState* pState);
  virtual bool IsHoming() const { return false; }
  // The record's finished word, expiry, or the kind's own end test.
  virtual bool IsFinished() const;
  virtual bool IsActive() const { return !IsFinished(); }
  virtual SArmsBehaviorState* GetArmsObj() const { return m_pState; }
  // Copies the record's current rotation rows and position.
  virtual void GetLocator(zylib::CZyLocator* pOut) const;
  virtual void Start(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon);
  virtual void Finish();
  virtual void OnImpact(const SArmsHitRecord& hit, int32_t nNotify);
  virtual void UpdateGuidance(float fDelta);
  virtual void Update(float fDelta);
  virtual void ApplyToObject(float fDelta);
  virtual void SyncPosition() {}
  virtual void SyncFromObject();
  virtual void SetTarget(int32_t /*a*/, int32_t /*b*/) { ++m_anCalls[kSetTarget]; }
  virtual void CheckActivation() { ++m_anCalls[kCheckActivation]; }
  // The effect of the phase through the weapon's effect factory; -1 when none starts.
  virtual int32_t CreateEffect(uint32_t uPhase, COrv7ArmsEffectDummyObj* pDummy);
  virtual float GetFloatValue(int32_t /*nKey*/) const { return 0.0f; }
  virtual int32_t GetIntValue(int32_t /*nKey*/) const { return 0; }
  virtual void GetVectorValue(int32_t /*nKey*/, zylib::Vector4* /*pOut*/) const {}
  virtual void GetMatrixValue(int32_t /*nKey*/, zylib::Matrix44* /*pOut*/) const {}

  // Once per weapon, from the weapon's launch after its parameter copy is filled.
  void Launch(const SArmsSpawnRecord& spawn, COrv7ArmsTemplate* pWeapon);
  // Age above 180 s or height below -500.
  bool IsExpired() const;
  void MakeEffectDummy(COrv7ArmsEffectDummyObj* pOut) const;
  // The shared friend-or-foe test.
  bool CanHit(COrv7ObjBase* pObj, bool bStrict) const;
  void ReportHit(const SHitReport& hit);
  void ApplyHit(const SHitApply& hit);
  // A blast of this weapon at the point: its owner and type id, the usual expansion speed.
  void FillBlastRequest(SArmsBlastRequest* pOut, const zylib::Vector4& position, float fRadius, float fDamage,
                        float fDelay, COrv7ObjBase* pExcluded) const;
  // The weapon's sound while its id words still match it and it is active, else null.
  COrv7ArmsSoundBase* GetSound() const;
  // The next output (0..32767) of the weapon's generator.
  int32_t NextRandom();

  SArmsBehaviorState* m_pState = nullptr;
  COrv7ArmsTemplate* m_pWeapon = nullptr;
  uint32_t m_uSoundId = 0;
  uint32_t m_uSoundSerial = 0;
  COrv7ArmsSoundBase* m_pSound = nullptr;

  // The kind's own end test (set by tests and by the kinds once built).
  uint8_t m_bEnded = 0;
  int32_t m_anCalls[kOpCount] = {};
  // The object of the last impact.
  const void* m_pLastImpactObject = nullptr;
  // What bullets must deal to bring the weapon down.
  float m_fHitPoints = 0.0f;

private:
  void ClearSound();
};

// One step of the weapon generator: x * 1103515245 + 12345 with 32-bit wrap; the output is bits
// 16 to 30 of the new state.
int32_t StepArmsRandom(uint32_t* puState);
// The launch seed: the shot serial plus, with an owner, its unit id and member index, run three
// times through the generator, each output fed back.
int32_t MakeArmsSeed(int32_t nSerial, const COrv7ObjBase* pOwner);

// The behaviour kinds: classes/ArmsBehavior_*.h.
class COrv7ArmsBehavior_Bullet;
class COrv7ArmsBehavior_Cannon;
class COrv7ArmsBehavior_Bomb;
class COrv7ArmsBehavior_Flare;
class COrv7ArmsBehavior_ECM;
class COrv7ArmsBehavior_Explosion;
class COrv7ArmsBehavior_Missile;
class COrv7ArmsBehavior_VLSMissile;

}  // namespace ORV
