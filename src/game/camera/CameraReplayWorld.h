// What the replay director and its shot cameras read of the rest of the game, behind one
// replaceable interface (tests install their own). Defaults reach the replay object, the replay
// input words, the mission manager and play mode, the settings list, the global clock and the
// intersect manager; readings no owner offers yet answer neutrally (see the pending services).
#pragma once
#include <cstdint>

#include "core/math/Locator.h"

namespace ORV {
class COrv7ObjBase;
}
class COrv7ReplayManager;
struct ReplayInputWords;

// One object a shot may place itself by.
struct ReplayCandidate {
  ORV::COrv7ObjBase* pObj = nullptr;
  int32_t nUnit = 0;       // 0 is the player's unit
  uint32_t uFlags = 0;     // bit 0 surface, bit 1 air / active
  uint32_t uState = 0;     // any of 0x80007F: destroyed
  float fRadius = 0.0f;    // collision radius
  float fHealth = 1.0f;
  int32_t nSide = 0;
  bool bHasActor = true;
  bool bGroundUnit = false;
  bool bPlayer = false;
};

class ReplayCameraWorld {
public:
  virtual ~ReplayCameraWorld() = default;
  virtual COrv7ReplayManager* GetReplay();
  virtual const ReplayInputWords& GetInput();
  virtual bool HasMissionManager();
  virtual int32_t GetMissionStateWord();
  virtual bool IsPilotMission();
  // The player aircraft's replay camera flags (0 until the player offers them).
  virtual uint32_t GetReplayCameraFlags(const ORV::COrv7ObjBase*) { return 0; }
  virtual int32_t GetSetting(int32_t nKey);
  virtual void SetSetting(int32_t nKey, int32_t nValue);
  virtual float GetFrameDelta();
  // The aircraft's replay field of view from the per-aircraft camera table (radians).
  virtual float GetAircraftReplayFov();
  // Immediate segment test (kind 1, group 2); the hit's position and normal.
  virtual bool IntersectSegmentNow(const zylib::Vector4& from, const zylib::Vector4& to, zylib::Vector4* pHit,
                                   zylib::Vector4* pNormal);
  // A deferred segment test answered by LateUpdate; the handle is >= 0, -1 when refused.
  virtual int32_t RequestSegment(const zylib::Vector4& from, const zylib::Vector4& to);
  // The hit of a request; false when the handle is unknown. The request is dropped.
  virtual bool FetchSegment(int32_t nHandle, bool* pHit);
  // The attach point's translation in the aircraft's model; false when missing.
  virtual bool GetAttachPoint(const ORV::COrv7ObjBase* pObj, int32_t nId, zylib::Vector4* pOut);
  // Centre of the aircraft actor's first bounding sphere (model frame); false without an actor.
  virtual bool GetBoundingCentre(const ORV::COrv7ObjBase* pObj, zylib::Vector4* pOut);
  virtual float GetCollisionRadius(const ORV::COrv7ObjBase*) { return 10.0f; }
  virtual zylib::Vector4 GetVelocity(const ORV::COrv7ObjBase*);
  virtual float GetSpeed(const ORV::COrv7ObjBase*);
  // The unit manager's member objects from unit 1 on; at most nCapacity written.
  virtual int32_t GetCandidates(ReplayCandidate* /*pOut*/, int32_t /*nCapacity*/) { return 0; }
  // Does the segment meet the object's collision volume (0.1 tolerance)?
  virtual bool SegmentHitsObject(const ORV::COrv7ObjBase*, const zylib::Vector4&, const zylib::Vector4&) {
    return false;
  }
  virtual int32_t GetUnitOf(const ORV::COrv7ObjBase*) { return 0; }
  virtual int32_t GetSideOf(const ORV::COrv7ObjBase*) { return 0; }
  // A recorded object id still exists.
  virtual bool ObjectExists(int32_t /*nId*/) { return false; }
  // Weapon template 12 is a missile template the arms manager offers.
  virtual bool IsMissileTemplateAvailable() { return false; }
  // The fired weapon of (unit, arms id): position, movement this frame, whether it homes.
  virtual bool GetArms(int32_t /*nUnit*/, int32_t /*nArmsId*/, zylib::Vector4* /*pPos*/, zylib::Vector4* /*pMove*/,
                       bool* /*pHoming*/) {
    return false;
  }
  virtual bool GetObjectPosition(int32_t /*nId*/, zylib::Vector4* /*pOut*/) { return false; }
  // The player actor's view mode (1 or 2; anything else 0) and its change.
  virtual int32_t GetActorViewMode(const ORV::COrv7ObjBase* pObj);
  virtual void ApplyViewMode(ORV::COrv7ObjBase* pObj, int32_t nMode);
  // The camera manager's view-type word.
  virtual void SetManagerViewType(int32_t nType);

  int32_t m_nLastRequest = -1;
  bool m_bRequestHit = false;
};

// The world in use (never null); null restores the defaults.
ReplayCameraWorld* GetReplayCameraWorld();
void SetReplayCameraWorld(ReplayCameraWorld* pWorld);
