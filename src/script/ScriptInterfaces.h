// Script interface objects: a mission script's handles on game objects and object groups. Each
// is its class's table and one word (the game object, or the key of the group); it never owns
// what it refers to.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV {
class COrv7ObjHuman;
}

namespace ORV::Script {

// The second word is a generation-checked handle, not a pointer: once the object is deleted or
// its slot reused, the interface resolves to nothing and every method does nothing (queries give
// false or 0).
class ObjectIF {
 public:
  ObjectIF() { m_object.Set(nullptr); }
  explicit ObjectIF(COrv7ObjBase* pObject) { m_object.Set(pObject); }
  ObjectIF(const ObjectIF& other) : m_object(other.m_object) {}
  ObjectIF& operator=(const ObjectIF& other) {
    m_object = other.m_object;
    return *this;
  }
  virtual ~ObjectIF() = default;

  // The object, or null for an empty interface or an object that is gone.
  COrv7ObjBase* GetObject() const { return m_object.Get(); }

  // Virtual operations, in slot order.
  virtual bool IsSame(const ObjectIF& other) const;
  virtual bool IsAlive() const;
  virtual void LocateSub(float x, float y, float z, float fHeading);
  virtual void Locate(const char* pszNode);
  virtual void SetModel(int32_t nModel);
  virtual void SetPhysics(int32_t nType);
  virtual int32_t GetPhysics() const;
  virtual void SetHP(int32_t nHp, bool bForce);
  virtual int32_t GetHP() const;
  virtual void SetUpwardAcceleration(float) {}
  virtual void SetDownwardAcceleration(float) {}
  virtual void SetCorneringRadius(float) {}
  virtual void SetRotSpeed(float) {}
  virtual void SetTarget(const ObjectIF& target, float x, float y, float z);
  virtual void SetTarget(const ObjectIF& target);
  virtual void ResetTarget();
  virtual bool HasTarget() const;
  virtual void SetChainExplosionRadius(float) {}
  virtual void SetChainExplosion(float fFirst, float fSecond);
  virtual void ForceDamage(float fDamage);
  virtual void ForceDamageEx(float fDamage, int32_t nKind, int32_t nDir);
  virtual void ForceExplosionDamage(float x, float y, float z);
  virtual void Attach(const ObjectIF& parent, float x, float y, float z, float fHeading);

  bool IsSameMissionEditorName(const char* pszName) const;
  void SetName(const char* pszName);
  void SetDDName(const char* pszName);
  void SetBelong(int32_t nBelong);
  int32_t GetBelong() const;
  void SetObjectID(int32_t nId);
  int32_t GetObjectID() const;
  void SetSphereHitSize(float fRadius);
  void SetGunHitScale(float fScale);
  void SetController(int32_t nTask);
  void SetWeapon(int32_t nWeapon);
  void SetWeaponPower(float fPower);
  int32_t GetWeaponType() const;
  void EnableWeaponIntercept(bool bEnable);
  void EnableWeaponHitEffect(bool bEnable);
  void SetDestroyMotionFrame(int32_t nFirst, int32_t nSecond);
  void SetDisappearTime(float fSeconds);
  void SetViewClipDisappearTime(float fSeconds);
  void SetHangarModel(int32_t nModel);
  void SetMoveTargetSpeed(float fSpeed);
  void EnableInvincibility(bool bEnable);
  void EnableGroundSnap(bool bEnable);
  void Disappear();
  void Appear();
  void EnableContainer(bool bEnable);
  void SetFirstContainer(const char* pszName);
  void SetSecondContainer(const char* pszName);
  void Fire(float fAngle, float fFirst, float fSecond, int32_t nCount, bool bWarning);
  // Fire(angle): a soldier without a control part fires its held weapon instead.
  void Fire(float fAngle);
  void SetFireOffset(float x, float y, float z);
  void MoveTo(float x, float y, float z, float fSpeed);
  void MoveTo(const char* pszNode, float fSpeed);
  void MoveTo(const char* pszNode, const char* pszFrom, float fSpeed);
  void StopMoving();
  void SetDestinationNodeOffset(float fFirst, float fSecond);
  void PlayModelMotion();
  void SetDdParent(const ObjectIF& parent);
  float GetPositionX() const;
  float GetPositionY() const;
  float GetPositionZ() const;
  void BelongToGlobal();
  void ChangeToDestroyModel();
  void PlayObjSound(int32_t nSound, const char* pszCue);
  void SetPartsVisibility(int32_t nPart, bool bVisible);

 protected:
  COrv7ObjHandle m_object;
};

struct LatestDamageInfo {
  int32_t damage;
  int32_t dir;
  int32_t dying;
  float x;
  float y;
  float z;
};

class HumanIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
  ~HumanIF() override = default;

  void Locate(const char* pszNode) override;
  void SetPhysics(int32_t nType) override;
  int32_t GetPhysics() const override;
  void SetUpwardAcceleration(float fValue) override;
  void SetDownwardAcceleration(float fValue) override;
  void SetCorneringRadius(float fValue) override;
  void SetRotSpeed(float fValue) override;
  void Attach(const ObjectIF& parent, float x, float y, float z, float fHeading) override;

  // The human object, null for an empty interface or another kind of object.
  COrv7ObjHuman* GetHuman() const;

  void SetMotionScriptType(int32_t nType);
  int32_t GetMotionScriptType() const;
  void SetMotionVariationType(int32_t nType);
  int32_t GetMotionVariationType() const;
  bool HasNodeAttribute(int32_t nAttribute) const;
  void EnableAutoBrake(bool bEnable);
  void EnableAutoBrakeAdjustSpeed(bool bEnable);
  void EnableRandomIdlingMotion(bool bEnable);
  bool IsRandomIdlingMotion() const;
  bool IsCourch() const;
  void Crouch(float fRate);
  void Stand(float fRate);
  // The idle state without the crouch test (what WaitStand starts with).
  void StandUp();
  void SetActMotion(const char* pszName, float fFirst, bool bLoop, bool bSecond, float fBlend, int32_t nLast);
  void SetMotion(const char* pszName, float fCrossfade, bool bLoop, float fSwitch, int32_t nLast);
  void SetOneshotMotionProgress(float fProgress);
  void SetOneshotMotionRate(float fRate);
  void SetBlendMotion(int32_t nKind, const char* pszName, float fCrossfade, bool bLoop, float fSwitch, int32_t nLast);
  void SetBrakeMotion(const char* pszName, float a, float b, float c, int32_t nMode);
  void SetOneshotBrakeMotion(const char* pszName, float fValue);
  void StepBack(float fSpeed, float fSeconds);
  void SetAction(const char* pszName, float fRate);
  const char* GetActionName() const;
  LatestDamageInfo GetLatestDamageInfo() const;
  int32_t GetMoveDirection() const;
  void ResetRotSpeed();
  void SetAttentionType(int32_t nType);
  int32_t GetAttentionType() const;
  void SetDyingType(int32_t nType);
  int32_t GetDyingType() const;
  int32_t GetFootstepType() const;
  void SetFootstepMoveSpeed(float fSpeed);
  void SetMotionScale(float fScale);
  void SetAutoMotionScale(float a, float b, float c);
  void SetDashBrakeDist(float fDistance);
  void RotateTo(const char* pszNode, float fSpeed);
  void RotateTo(const ObjectIF& target, float fSpeed);
  void RotateToNodeDirection(float fSpeed);
  void DispatchEvent(int32_t nEvent);
  void AttachToVehicle(const ObjectIF& vehicle);
  int32_t GetNodeActionType() const;
  int32_t GetStateVariable(int32_t nIndex) const;
  void SetStateVariable(int32_t nIndex, int32_t nValue);
  void SetPartsDraw(int32_t nPart, bool bVisible);
  void EnableMotionUpdate(bool bEnable);
};

class GunnerIF : public HumanIF {
 public:
  using HumanIF::HumanIF;
  ~GunnerIF() override = default;

  virtual void SetMotion(const char* pszName, float fValue, bool bFlag);
  void SetBlendMotion(const char* pszName, float fCrossfade);
  void SetExplosionMotion();
  void SetOffset(float x, float y, float z, float fAngle);
  void SetCameraOffset(float, float, float) {}
  void EnableBlendTest(bool) {}
  // The three aim motions of a base name: "<base>_d45", "<base>_0", "<base>_u45" (cut to fit).
  static void FormAimMotionNames(const char* pszBase, char (*pszOut)[64]);
};

class VehicleIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
  void SetUpwardAcceleration(float fValue) override;
  void SetDownwardAcceleration(float fValue) override;
  void SetCorneringRadius(float fValue) override;
  void SetRotSpeed(float fValue) override;
};

class AircraftIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
  void SetCorneringRadius(float fValue) override;
  void SetRotSpeed(float fValue) override;
};

class HeliIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
};

class ObjectGroupIF {
 public:
  ObjectGroupIF() : m_nKey(0) {}
  explicit ObjectGroupIF(uint32_t nKey) : m_nKey(nKey) {}
  ObjectGroupIF(const ObjectGroupIF& other) : m_nKey(other.m_nKey) {}
  ObjectGroupIF& operator=(const ObjectGroupIF& other) {
    m_nKey = other.m_nKey;
    return *this;
  }
  virtual ~ObjectGroupIF() = default;

  uint32_t GetKey() const { return m_nKey; }

  // The first group of the game script with this key; without one the counts are 0, the damage
  // rate 0 and IsAllDead true, and the setters do nothing.
  int32_t GetCount() const;
  int32_t GetDeadCount() const;
  bool IsAllDead() const;
  void Add(const ObjectIF& object);
  void EnableLocator(bool bEnable);
  void EnableEscortContainer(bool bEnable);
  void SetEscortContainerId(const char* pszName);
  float GetDamageRate() const;

 private:
  uint32_t m_nKey;  // NameHash of the group's name
};


}  // namespace ORV::Script
