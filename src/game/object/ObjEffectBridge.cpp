/*
 * Passes the game objects' effect requests on to the effect system, the mission explosion sound
 * and the replay store. Callers get the one shared bridge from GameObjEffectBridge and use it
 * through its interface. The bridge has no fields, and what a start call returns is handed back
 * unchanged.
 */
#include "game/object/core/ObjEffectBridge.h"

#include "game/effect/Effect.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjSoundWorld.h"
#include "game/mission/ReplayStore.h"

namespace ORV {

namespace {
class CDefaultBridge : public IOrv7ObjEffectBridge {
public:
  bool Exists() override { return CEffect::Exists(); }
  int32_t StartAircraftEffect(int32_t n, COrv7ObjBase* o, float fScale, bool bRemote) override {
    return CEffect::StartAircraftEffect(n, o, fScale, bRemote);
  }
  int32_t StartPointEffect(int32_t n, COrv7ObjBase* o, bool bRemote) override {
    // Every point of the object's point group, started now.
    (void)bRemote;
    return CEffect::StartPointEffect(n, o, true, 0.0f);
  }
  int32_t StartPointEffectWithSkill(int32_t n, COrv7ObjBase* o, bool bRemote) override {
    return CEffect::StartPointEffectWithSkill(n, o, bRemote);
  }
  int32_t StartEffectAt(int32_t n, float x, float y, float z, float) override {
    // No object is bound: the null pointer with three coordinates selects the overload that takes
    // a position. The last float is not forwarded.
    return CEffect::StartPointEffect(n, nullptr, x, y, z);
  }
  int32_t StartArmsEffect(int32_t n, COrv7ObjBase* o) override { return CEffect::StartArmsEffect(n, o); }
  void StopEffect(int32_t h) override { CEffect::StopEffect(h); }
  void FadeOutEffect(int32_t h) override { CEffect::FadeOutEffect(h); }
  void StopObjectEffects(COrv7ObjBase* o) override {
    // Unlike the static CEffect calls, this one and ClearDamageFrames need the effect instance;
    // while there is none, the request is dropped.
    if (CEffect* p = CEffect::GetInstance()) p->StopObjectEffects(o);
  }
  void ClearPointGroup(COrv7ObjBase* o, int32_t n) override { CEffect::ClearPointGroup(o, n); }
  void ClearDamageFrames() override {
    if (CEffect* p = CEffect::GetInstance()) p->ClearDamageFrames();
  }
  bool IsNearEffect(const COrv7ObjBase* o) override { return CEffect::IsNearEffect(o); }
  bool IsInExplosionRange(const COrv7ObjBase* o) override { return CEffect::IsInExplosionRange(o); }
  void PlayExplosionSound(COrv7ObjBase* o, int32_t nCue) override { PlayMissionExplosion(o, nCue); }
  void RecordEffectStart(COrv7ObjBase* o, int32_t nKind, int32_t nValue) override {
    COrv7ReplayStore::RecordObjEffect(o, nKind, nValue);
  }
  void RecordEffectStop(COrv7ObjBase* o, int32_t nWhich) override { COrv7ReplayStore::RecordObjEffectStop(o, nWhich); }
};

CDefaultBridge s_default;
}  // namespace

IOrv7ObjEffectBridge& GameObjEffectBridge() { return s_default; }

}  // namespace ORV
