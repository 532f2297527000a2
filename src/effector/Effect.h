// The effect library object. The Init worker creates it; until then it does not exist.
#pragma once
#include <cstdint>

class CDplPackage;
namespace zylib {
struct Vector4;
}
namespace ORV {
class COrv7ObjBase;
}

// Where StartEffect hands its requests; tests install a recording one.
class CEffectStarter {
public:
  virtual ~CEffectStarter() = default;
  virtual int32_t StartEffect(int32_t /*nNumber*/, const void* /*pObj*/) { return -1; }
  // The numbered effect with its two start values (StartEffect's other form).
  virtual int32_t StartEffectWith(int32_t /*nNumber*/, const void* /*pObj*/, float /*fA*/, int32_t /*nB*/) {
    return -1;
  }
  // An entry of the weapon-effect table on the object.
  virtual int32_t StartArmsEffect(int32_t /*nNumber*/, const void* /*pObj*/, float /*fA*/, float /*fB*/) {
    return -1;
  }
  // A point group of the object (bSkill: the player's skill variant).
  virtual int32_t StartPointEffect(int32_t /*nGroup*/, const void* /*pObj*/, bool /*bSkill*/) { return -1; }
  virtual void StopEffect(int32_t /*nHandle*/) {}
  virtual void SetTrackedPosition(const zylib::Vector4& /*position*/) {}
  static void SetInstance(CEffectStarter* pStarter);
  static CEffectStarter* GetInstance();
};

class CEffect {
public:
  static bool Exists();
  // The object, null while it does not exist.
  static CEffect* GetInstance();
  // Starts the per-frame jobs at the end of a rendered frame.
  void KickFrameJobs();

  // Effect starts answer a handle, -1 when none starts: no effect library exists yet, so -1
  // unless a starter is installed (tests).
  static int32_t StartEffect(int32_t nNumber, const void* pObj);
  static int32_t StartEffect(int32_t nNumber, const void* pObj, float fA, int32_t nB);
  static int32_t StartPointEffect(int32_t nNumber, const void* pObj, float x, float y, float z);
  static int32_t StartModelPointEffect(int32_t /*nNumber*/, const void* /*pObj*/, int32_t /*nPoint*/) { return -1; }
  static int32_t StartAircraftEffect(int32_t /*nNumber*/, const void* /*pObj*/, float /*fScale*/, bool /*bRemote*/) {
    return -1;
  }
  // A point effect on all of the object's points (with the skill variant: the player's).
  static int32_t StartModelPointEffects(int32_t /*nNumber*/, const void* /*pObj*/, bool /*bRemote*/) { return -1; }
  static int32_t StartPointEffectWithSkill(int32_t nNumber, const void* pObj, bool bRemote);
  static int32_t StartArmsEffect(int32_t nNumber, const void* pObj, float fA = 0.0f, float fB = 0.0f);
  // -1 is ignored.
  static void StopEffect(int32_t nHandle);
  // The position the running tracked effect follows.
  static void SetTrackedPosition(const zylib::Vector4& position);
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

  // The map's side of the effect library (EffectMap.cpp). No effect definitions are loaded
  // yet: the map data load finds nothing to load and no effect number is continuous; starts
  // are counted.
  static bool LoadMapData(const CDplPackage* pMapPackage);
  static void ReleaseMapData();
  // The environment record's value at byte 16 and the whole record.
  static void ApplyMapEnvironment(float fValue, const void* pRecord, uint32_t uSize);
  // 1 when the effect number's definition is continuous, else 0.
  static int32_t GetEffectClass(int32_t nNumber);
  // Bound of the map's placed effects.
  static void SetPlacedEffectCapacity(int32_t nCapacity);
  static int32_t GetPlacedEffectCapacity();
  // Starts an effect once at a temporary object placed at the position.
  static void RequestEffectAt(int32_t nNumber, const zylib::Vector4& position, int32_t nStart);
  // The demo-effect object pool's spawn: a continuous effect at a place (rows of a 3 x 4
  // rotation in afOrientation).
  static void SpawnPlacedEffect(int32_t nNumber, const zylib::Vector4& position, const float afOrientation[12],
                                int32_t nStart);
  static int32_t GetRequestCount();
  static int32_t GetSpawnCount();
  // The map's effect depth-bias value, read by an effect draw.
  static void SetMapDepthBias(float fBias);
  static float GetMapDepthBias();
};
