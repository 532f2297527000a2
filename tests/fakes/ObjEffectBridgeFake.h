// A recording effect bridge: every start (which call, effect number, object, position) and every
// stop; starts answer handles from 100. Install it with SetObjEffectBridge, or for a scope with
// CObjEffectBridgeInstall.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/object/core/ObjEffectBridge.h"

namespace ORV {

// Records effect starts and stops instead of playing them. The start calls all funnel through Add,
// which appends the full record to starts and the bare number to started, then hands out the next
// handle; Started and Count search the number list alone. Stopped handles go to their own list,
// while fade-outs, object-wide stops and explosion sounds leave no trace. The range queries give
// fixed answers.
class CObjEffectBridgeFake : public IOrv7ObjEffectBridge {
public:
  enum Call { kAircraft, kPoint, kPointSkill, kAt, kArms };
  struct Start {
    Call call;
    int32_t nNumber;
    float fX, fY, fZ, fValue;
    // Stays null for StartEffectAt, whose initializer ends before this member.
    COrv7ObjBase* pObj = nullptr;
  };

  bool Exists() override { return true; }
  int32_t StartAircraftEffect(int32_t n, COrv7ObjBase* p, float fScale, bool) override {
    return Add({kAircraft, n, 0, 0, 0, fScale, p});
  }
  int32_t StartPointEffect(int32_t n, COrv7ObjBase* p, bool) override { return Add({kPoint, n, 0, 0, 0, 0, p}); }
  int32_t StartPointEffectWithSkill(int32_t n, COrv7ObjBase* p, bool) override {
    return Add({kPointSkill, n, 0, 0, 0, 0, p});
  }
  int32_t StartEffectAt(int32_t n, float fX, float fY, float fZ, float fValue) override {
    return Add({kAt, n, fX, fY, fZ, fValue});
  }
  int32_t StartArmsEffect(int32_t n, COrv7ObjBase* p) override { return Add({kArms, n, 0, 0, 0, 0, p}); }
  void StopEffect(int32_t h) override { stopped.push_back(h); }
  void FadeOutEffect(int32_t) override {}
  void StopObjectEffects(COrv7ObjBase*) override {}
  void ClearPointGroup(COrv7ObjBase*, int32_t) override {}
  bool IsNearEffect(const COrv7ObjBase*) override { return true; }
  bool IsInExplosionRange(const COrv7ObjBase*) override { return false; }
  void PlayExplosionSound(COrv7ObjBase*, int32_t) override {}
  void RecordEffectStart(COrv7ObjBase*, int32_t, int32_t) override {}
  void RecordEffectStop(COrv7ObjBase*, int32_t) override {}

  // Handles come from a running counter, whatever the call or number: the first start gets 100,
  // the second 101.
  int32_t Add(const Start& s) {
    starts.push_back(s);
    started.push_back(s.nNumber);
    return next++;
  }
  bool Started(int32_t n) const { return std::count(started.begin(), started.end(), n) > 0; }
  int32_t Count(int32_t n) const { return static_cast<int32_t>(std::count(started.begin(), started.end(), n)); }
  // The handle counter keeps running, so a start after Clear does not repeat a handle given out
  // before it.
  void Clear() {
    starts.clear();
    started.clear();
    stopped.clear();
  }

  std::vector<Start> starts;
  std::vector<int32_t> started, stopped;
  int32_t next = 100;
};

// Installs a bridge for the scope it lives in.
class CObjEffectBridgeInstall {
public:
  explicit CObjEffectBridgeInstall(IOrv7ObjEffectBridge* p) { SetObjEffectBridge(p); }
  // Installs null, not the bridge that was there earlier, so these scopes must follow one another
  // rather than nest.
  ~CObjEffectBridgeInstall() { SetObjEffectBridge(nullptr); }
  CObjEffectBridgeInstall(const CObjEffectBridgeInstall&) = delete;
  CObjEffectBridgeInstall& operator=(const CObjEffectBridgeInstall&) = delete;
};

}  // namespace ORV
