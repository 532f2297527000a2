// Weapon objects: the weapon object (over the value interface effects read, in the object core:
// core/ArmsEffectObj.h) and the template base of every weapon class; the weapon type table and the
// template registry.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/object/core/ArmsEffectObj.h"
#include "game/object/core/ObjBase.h"
#include "game/mission/ObjHandle.h"

class CameraView;

namespace ORV {

class COrv7Actor;
class COrv7ArmsBehavior;

inline constexpr int32_t kArmsTypeCount = 76;

// What a launch reads of a spawn record.
struct SArmsSpawnRecord {
  zylib::Matrix34 rotation;
  zylib::Vector4 position;
  int32_t nType = 0;
  int32_t nSerial = 0;
  int32_t nOwnerId = -1;
  int32_t nTargetId = -1;
  int32_t nSalvoIndex = 0;
  uint8_t uLockKind = 0;
  // The launcher's velocity, the launch-mode byte, the lock-shot byte and the intercept-assist byte.
  zylib::Vector4 launcherVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t uLaunchMode = 0;
  uint8_t uLockShot = 0;
  uint8_t uAssist = 0;
  // The launcher (muzzle) that fired and the factor on the shot's damage.
  uint8_t uMuzzle = 0;
  float fDamageFactor = 1.0f;
};

// The impact a template hands its behaviour.
struct SArmsHitRecord {
  float afPosition[4];
  float afZero[4];
  COrv7ObjBase* pObject;
  int32_t nValue;
  float fValue;
  int32_t nZero;
};

class COrv7Arms : public COrv7ArmsEffectObj {
public:
  enum : uint32_t {
    kFinished = 0x1,
    kLaunched = 0x2,
    kLiveShot = 0x4,
    kFinishingShot = 0x10,
    kImpactBit = 0x20,
    kHeldByGun = 0x40,
    kProbe = 0x80,
  };
  enum EArmsClass : int32_t { kSpecial = 0, kMissile = 1, kBomb = 2, kBullet = 3, kCannon = 4, kFlare = 5 };

  explicit COrv7Arms(uint32_t uType = 0);
  ~COrv7Arms() override = default;

  uint32_t GetType() const { return static_cast<uint32_t>(m_nTypeId); }

  COrv7ObjBase* GetOwner() const override { return m_pOwner; }
  COrv7ObjBase* GetTarget() const override { return m_pTarget; }
  void SetArmsClass(int32_t n) override { m_nArmsClass = n; }
  int32_t GetArmsClass() const override { return m_nArmsClass; }

  virtual bool IsFinished() const = 0;
  virtual void Launch(const SArmsSpawnRecord& spawn);
  virtual void Terminate() {}
  virtual void UpdateGuidance(float /*fDelta*/) {}
  virtual void Move(float /*fDelta*/) {}
  virtual void Update(float fDelta) { m_fAge += fDelta; }
  virtual void ApplyBehavior(float /*fDelta*/) {}
  virtual void Hook17(float /*fDelta*/) {}
  virtual void Render(const ::CameraView* /*pView*/) {}
  virtual void OnHit(COrv7ObjBase* pObj, const zylib::Vector4& hit, int32_t nValue, float fValue, int32_t nNotify) = 0;
  virtual void CheckActivation() {}
  virtual void GetLocator(zylib::CZyLocator* pOut) const;
  virtual void CommitTransform() { m_current = m_next; }
  virtual const zylib::CZyLocator* GetState() const { return &m_current; }
  virtual bool IsHoming() const { return false; }
  virtual bool IsAlive() const { return (m_uFlags & kFinished) == 0 && !IsFinished(); }
  virtual bool IsMissile() const { return GetArmsClass() == kMissile; }
  virtual void SetTarget(int32_t /*a*/, int32_t /*b*/) {}
  virtual int32_t Hook28() { return 0; }
  virtual const char* GetName() const { return nullptr; }
  virtual int32_t GetLiveCount() const { return 0; }
  virtual const void* GetParams() const { return nullptr; }

  // Flagged finished by the manager, or finished by itself.
  bool IsDone() const { return (m_uFlags & kFinished) != 0 || IsFinished(); }

  int32_t m_nTeam = 0;
  zylib::Vector4 m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vCollisionSphere = {0.0f, 0.0f, 0.0f, 0.0f};
  COrv7ObjBase* m_pOwner = nullptr;
  COrv7ObjBase* m_pShooter = nullptr;
  COrv7ObjBase* m_pTarget = nullptr;
  COrv7ObjHandle m_ownerHandle;
  COrv7ObjHandle m_targetHandle;
  float m_fAge = 0.0f;
  uint32_t m_uFlags = 0;
  int32_t m_nShotSerial = 0;
  uint8_t m_uLockKind = 0;
  uint8_t m_uSalvoIndex = 0;
  int32_t m_nArmsClass = 0;
  int32_t m_nSoundKind = 0;
};

class COrv7ArmsTemplate : public COrv7Arms {
public:
  // An actor with this flag has animated parts: drawn for the player, its part-animation track
  // of this key shows the weapon's age.
  static constexpr uint32_t kAnimatedWeaponFlag = 0x400000;
  static constexpr int32_t kAnimatedWeaponTrack = 226;

  COrv7ArmsTemplate() = default;
  ~COrv7ArmsTemplate() override = default;

  COrv7Actor* GetModel() const override;
  bool IsFinished() const override;
  void Launch(const SArmsSpawnRecord& spawn) override;
  void Terminate() override;
  void UpdateGuidance(float fDelta) override;
  void Move(float fDelta) override;
  void Update(float fDelta) override;
  void ApplyBehavior(float fDelta) override;
  // Draws the weapon's model at its pose, relative to the view's camera anchor.
  void Render(const ::CameraView* pView) override;
  void OnHit(COrv7ObjBase* pObj, const zylib::Vector4& hit, int32_t nValue, float fValue, int32_t nNotify) override;
  void CheckActivation() override;
  void GetLocator(zylib::CZyLocator* pOut) const override;
  void CommitTransform() override;
  const zylib::CZyLocator* GetState() const override;
  bool IsHoming() const override;
  void SetTarget(int32_t a, int32_t b) override;

  virtual COrv7ArmsBehavior* GetBehaviorBase() = 0;
  const COrv7ArmsBehavior* GetBehaviorBase() const { return const_cast<COrv7ArmsTemplate*>(this)->GetBehaviorBase(); }
  virtual COrv7ArmsBehavior* GetBehavior() = 0;
  virtual const void* GetDefaultParams() const = 0;
  // The effects of the phase through the class's effect factory, started on the effect object
  // (the weapon itself or a stand-in at an impact point); -1 when none starts.
  virtual int32_t CreateEffect(uint32_t uPhase, COrv7ArmsEffectObj* pEffect) = 0;
  virtual void* GetStateParams() = 0;
  virtual void* GetBehaviorState() = 0;
  virtual void ResetParams() {}
};

// The class name, arms class and sound kind of a weapon type; a null name for the types without
// a class.
struct SArmsTypeRow {
  const char* pszClass;
  int32_t nArmsClass;
  int32_t nSoundKind;
};
// The row of type 0..75, null outside.
const SArmsTypeRow* GetArmsTypeRow(int32_t nType);

// Stores the template under its type id (the first call clears the table).
void RegisterArmsTemplate(COrv7ArmsTemplate* pTemplate);
// The template of type 0..75 (null for the types without a class and outside the range). The
// first call builds every weapon class's template from the registration list.
COrv7ArmsTemplate* GetArmsTemplate(int32_t nType);

// The object that physically fires for the owner (the owner itself when no unit mounts it).
COrv7ObjBase* GetShooterObject(COrv7ObjBase* pOwner);
// The player's DFM hit on the other player who is his target, outside mission rules: damage x 0.1.
bool ApplyDfmVersusDamageFactor(COrv7ObjBase* pAttacker, COrv7ObjBase* pVictim, float* pfDamage);

}  // namespace ORV
