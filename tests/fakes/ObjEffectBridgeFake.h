// A recording stand-in of the object effect bridge: installed while it lives, it lists the
// aircraft effects and the point effects with skill that objects start (number and object) and
// answers every start with the effect's number as its handle.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "game/object/ObjEffectBridge.h"

namespace fakes {

class RecordingObjEffectBridge : public ORV::IOrv7ObjEffectBridge {
public:
  using Start = std::pair<int32_t, ORV::COrv7ObjBase*>;
  RecordingObjEffectBridge() { ORV::SetObjEffectBridge(this); }
  ~RecordingObjEffectBridge() override { ORV::SetObjEffectBridge(nullptr); }

  bool Exists() override { return true; }
  int32_t StartAircraftEffect(int32_t n, ORV::COrv7ObjBase* p, float, bool) override {
    aircraft.push_back({n, p});
    return n;
  }
  int32_t StartPointEffect(int32_t, ORV::COrv7ObjBase*, bool) override { return -1; }
  int32_t StartPointEffectWithSkill(int32_t n, ORV::COrv7ObjBase* p, bool) override {
    pointWithSkill.push_back({n, p});
    return n;
  }
  int32_t StartEffectAt(int32_t, float, float, float, float) override { return -1; }
  int32_t StartArmsEffect(int32_t, ORV::COrv7ObjBase*) override { return -1; }
  void StopEffect(int32_t) override {}
  void FadeOutEffect(int32_t) override {}
  void StopObjectEffects(ORV::COrv7ObjBase*) override {}
  void ClearPointGroup(ORV::COrv7ObjBase*, int32_t) override {}
  bool IsNearEffect(const ORV::COrv7ObjBase*) override { return true; }
  bool IsInExplosionRange(const ORV::COrv7ObjBase*) override { return false; }
  void PlayExplosionSound(ORV::COrv7ObjBase*, int32_t) override {}
  void RecordEffectStart(ORV::COrv7ObjBase*, int32_t, int32_t) override {}
  void RecordEffectStop(ORV::COrv7ObjBase*, int32_t) override {}

  std::vector<Start> aircraft;
  std::vector<Start> pointWithSkill;
};

}  // namespace fakes
