// The components a game object embeds or owns. Least forms: each keeps the words that the object
// base, the manager and their callers read; steps that need subsystems not built yet do nothing.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "core/math/Locator.h"
#include "game/object/ObjHandle.h"

namespace ORV {

class COrv7Actor;

// Current target of an object.
class COrv7Obj_TargetDesc {
public:
  virtual ~COrv7Obj_TargetDesc() = default;
  void Set(const COrv7ObjBase* pObj);
  void SetByUnit(int32_t nUnit, int32_t nMember);
  void SetBySlot(int32_t nId);
  COrv7ObjBase* Get() const { return m_handle.Get(); }
  void Reset();

  COrv7ObjHandle m_handle;
  int32_t m_nId = -1;          // remembered object id
  int32_t m_nGeneration = -1;  // remembered generation
};

class COrv7Obj_Life {
public:
  enum : uint32_t { kDead = 0x1, kHitByLocalPlayer = 0x80 };
  virtual ~COrv7Obj_Life() = default;
  bool IsDead() const { return (m_uFlags & kDead) != 0; }
  bool IsAlive() const { return !IsDead(); }
  int32_t GetPartState(int32_t nPart) const { return nPart >= 0 && nPart < 4 ? m_anPartState[nPart] : 0; }

  COrv7ObjBase* m_pOwner = nullptr;
  float m_fHitPoints = 1.0f;
  uint32_t m_uFlags = 0;
  int32_t m_anPartState[4] = {0, 0, 0, 0};
};

class COrv7Obj_Attribute {
public:
  virtual ~COrv7Obj_Attribute() = default;
  // Category-dependent attribute flags: no attribute table exists yet, so nothing changes.
  void ApplyCategoryFlags(COrv7ObjBase* /*pObj*/) {}

  COrv7ObjBase* m_pOwner = nullptr;
  float m_fFirst = 0.0f;
  uint32_t m_uFlags = 0;
  uint32_t m_uControl = 0;  // 0x1 auto-pilot
  uint32_t m_uStatus = 0;
  NameHash m_uNameKey = 0;
  int32_t m_nRangeClass = 0;  // model update range: 0 24000, 1 10000, 2 3000, else never
};

class COrv7Obj_Model {
public:
  virtual ~COrv7Obj_Model() = default;
  void UpdateActorPose(int32_t /*nValue*/, const zylib::CZyLocator& /*pose*/) {}
  // Counts the requests; no actor is posed yet.
  void RequestActorUpdate(float /*fDelta*/, const zylib::CZyLocator& /*pose*/, COrv7ObjBase* /*pObj*/) {
    ++m_nUpdateRequests;
  }
  bool HitsSegment(const zylib::Vector4& /*a*/, const zylib::Vector4& /*b*/) const { return false; }
  bool ContainsPoint(const zylib::Vector4& /*p*/, float /*r*/) const { return false; }

  COrv7Actor* m_pActor = nullptr;
  zylib::Vector4 m_vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fRadius = 0.0f;
  int32_t m_nMode = 0;
  int32_t m_nUpdateRequests = 0;
};

class COrv7Obj_Effect {
public:
  enum : uint32_t { kSync = 0x2 };
  virtual ~COrv7Obj_Effect() = default;

  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_uFlags = 0;
};

class COrv7Obj_Collision {
public:
  virtual ~COrv7Obj_Collision() = default;

  COrv7ObjBase* m_pOwner = nullptr;
};

// Container-shield occlusion probe of the flight component; no probe is cast yet (counted).
class COrv7Obj_ContainerShield {
public:
  void StartProbe(float /*fDelta*/) { ++m_nStarted; }
  void FinishProbe(float /*fDelta*/) { ++m_nFinished; }

  int32_t m_nStarted = 0;
  int32_t m_nFinished = 0;
};

class COrv7Obj_Flight {
public:
  explicit COrv7Obj_Flight(COrv7ObjBase* pOwner) : m_pOwner(pOwner) {}
  virtual ~COrv7Obj_Flight() = default;

  COrv7ObjBase* m_pOwner;
  uint32_t m_uFlags = 0;
  uint8_t m_uMode = 0;  // the flight data's mode byte
  int32_t m_anAttackers[2] = {0, 0};
  COrv7Obj_ContainerShield m_shield;
};

// Script control component.
class COrv7Obj_Gunner {
public:
  explicit COrv7Obj_Gunner(COrv7ObjBase* pOwner) : m_pOwner(pOwner) {}
  virtual ~COrv7Obj_Gunner() = default;
  void Setup() {}
  void FollowHost(float /*fDelta*/) {}
  void PostMoveCheck(float /*fDelta*/) {}

  COrv7ObjBase* m_pOwner;
};

class COrv7Obj_Online {
public:
  virtual ~COrv7Obj_Online() = default;

  int32_t m_nMemberIndex = -1;
};

}  // namespace ORV
