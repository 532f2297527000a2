// The effect library object. The Init worker creates it; until then it does not exist.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}

// Where StartEffect hands its requests; tests install a recording one.
class CEffectStarter {
public:
  virtual ~CEffectStarter() = default;
  virtual int32_t StartEffect(int32_t /*nNumber*/, const void* /*pObj*/) { return -1; }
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
  static int32_t StartPointEffect(int32_t /*nNumber*/, const void* /*pObj*/, float /*x*/, float /*y*/,
                                  float /*z*/) {
    return -1;
  }
  static int32_t StartModelPointEffect(int32_t /*nNumber*/, const void* /*pObj*/, int32_t /*nPoint*/) { return -1; }
  // Stops every effect bound to the object.
  void StopObjectEffects(ORV::COrv7ObjBase* pObj);
  // Appends the object to the effect bridge's list of removed objects (online play).
  void QueueObjectRemoval(ORV::COrv7ObjBase* pObj);
  // Enters the object in the effect bridge's object list.
  void AttachObject(ORV::COrv7ObjBase* pObj);
};
