// The effect library object. The Init worker creates it; until then it does not exist.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}

class CEffect {
public:
  static bool Exists();
  // The object, null while it does not exist.
  static CEffect* GetInstance();
  // Starts the per-frame jobs at the end of a rendered frame.
  void KickFrameJobs();

  // Effect starts answer a handle, -1 when none starts: no effect library exists yet, so -1.
  static int32_t StartEffect(int32_t /*nNumber*/, const void* /*pObj*/) { return -1; }
  static int32_t StartPointEffect(int32_t /*nNumber*/, const void* /*pObj*/, float /*x*/, float /*y*/,
                                  float /*z*/) {
    return -1;
  }
  static int32_t StartModelPointEffect(int32_t /*nNumber*/, const void* /*pObj*/, int32_t /*nPoint*/) { return -1; }
  static int32_t StartAircraftEffect(int32_t /*nNumber*/, const void* /*pObj*/, float /*fScale*/, bool /*bRemote*/) {
    return -1;
  }
  // A point effect on all of the object's points (with the skill variant: the player's).
  static int32_t StartModelPointEffects(int32_t /*nNumber*/, const void* /*pObj*/, bool /*bRemote*/) { return -1; }
  static int32_t StartPointEffectWithSkill(int32_t /*nNumber*/, const void* /*pObj*/, bool /*bRemote*/) { return -1; }
  static int32_t StartArmsEffect(int32_t /*nNumber*/, const void* /*pObj*/) { return -1; }
  // -1 is ignored.
  static void StopEffect(int32_t /*nHandle*/) {}
  static void FadeOutEffect(int32_t /*nHandle*/) {}
  // The bridge's operation on one point group of an object.
  static void ClearPointGroup(const void* /*pObj*/, int32_t /*nGroup*/) {}
  // The near-effect test (distance to the player) and the explosion-effect distance test; no
  // effect library: false.
  static bool IsNearEffect(const void* /*pObj*/) { return false; }
  static bool IsInExplosionRange(const void* /*pObj*/) { return false; }
  // Stops every effect bound to the object.
  void StopObjectEffects(ORV::COrv7ObjBase* pObj);
  // Appends the object to the effect bridge's list of removed objects (online play).
  void QueueObjectRemoval(ORV::COrv7ObjBase* pObj);
  // Enters the object in the effect bridge's object list.
  void AttachObject(ORV::COrv7ObjBase* pObj);
};
