// Script interface objects: a mission script's handles on game objects and object groups. Each
// is its class's table and one word (the game object, or the key of the group); it never owns
// what it refers to.
#pragma once
#include <cstdint>

#include "game/object/ObjHandle.h"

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

class HumanIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
};

class GunnerIF : public HumanIF {
 public:
  using HumanIF::HumanIF;
};

class VehicleIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
};

class AircraftIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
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

 private:
  uint32_t m_nKey;  // NameHash of the group's name
};

struct LatestDamageInfo {
  int32_t damage;
  int32_t dir;
  int32_t dying;
  float x;
  float y;
  float z;
};

}  // namespace ORV::Script
