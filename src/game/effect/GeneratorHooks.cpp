// What the generator kinds read of the objects their nodes follow: the cone object's shape, rows
// and beam, a weapon effect object's arms class, surface normal, values and muzzle, a demo pool
// entry's active flag, an aircraft's afterburner level, the replay flag and the online rule. The
// cone objects and the player plane are the game's: read through its calls (EffectGameCalls.h).
#include "game/effect/GeneratorHooks.h"

#include "effector/FlashGenerators.h"
#include "effector/GeneratorKinds.h"
#include "effector/ImpactGenerators.h"
#include "game/effect/DemoEffectObjPool.h"
#include "game/effect/Effect.h"
#include "game/effect/EffectGameCalls.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ArmsEffectObj.h"

namespace {

const ORV::COrv7ArmsEffectObj* Weapon(const void* p) {
  const auto* o = static_cast<const ORV::COrv7Obj*>(p);
  return o && o->GetKind() == Effector::kObjectKindWeapon ? static_cast<const ORV::COrv7ArmsEffectObj*>(o) : nullptr;
}

int32_t ArmsClass(const void* p) {
  const ORV::COrv7ArmsEffectObj* w = Weapon(p);
  return w ? w->GetArmsClass() : 0;
}

zylib::Vector4 VectorValue(const void* p, int32_t nKey) {
  zylib::Vector4 v{0.0f, 1.0f, 0.0f, 0.0f};
  if (const ORV::COrv7ArmsEffectObj* w = Weapon(p)) w->GetVectorValue(nKey, &v);
  return v;
}

float FloatValue(const void* p, int32_t nKey) {
  const ORV::COrv7ArmsEffectObj* w = Weapon(p);
  return w ? w->GetFloatValue(nKey) : 0.0f;
}

// A weapon that gives a matrix writes one whose last row is a point.
bool MatrixValue(const void* p, int32_t nKey, zylib::Matrix44* pOut) {
  const ORV::COrv7ArmsEffectObj* w = Weapon(p);
  if (!w) return false;
  zylib::Matrix44 m{};
  w->GetMatrixValue(nKey, &m);
  if (m.row[3].w == 0.0f) return false;
  *pOut = m;
  return true;
}

bool DemoActive(const void* p) {
  const COrv7DemoEffectObjPool* pool = COrv7DemoEffectObjPool::GetInstance();
  const COrv7DemoEffectObjPool::SEntry* e0 = pool ? pool->GetEntry(0) : nullptr;
  if (!e0) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  const auto* a = reinterpret_cast<const uint8_t*>(&e0->obj);
  if (b < a) return false;
  const size_t n = static_cast<size_t>(b - a);
  if (n % sizeof(COrv7DemoEffectObjPool::SEntry) != 0) return false;
  const COrv7DemoEffectObjPool::SEntry* e = pool->GetEntry(static_cast<int32_t>(n / sizeof(COrv7DemoEffectObjPool::SEntry)));
  return e && &e->obj == p && e->nActive != 0;
}

// The player plane's level comes from its flight engine; kind 24 has none lit; the other
// aircraft kinds keep no level of their own yet and burn full.
float AfterburnerLevel(const void* p) {
  const auto* o = static_cast<const ORV::COrv7Obj*>(p);
  if (o->GetKind() == 24) return 0.0f;
  float fLevel = 1.0f;
  if (EffectGame().pfnPlaneAfterburner(o, &fLevel)) return fLevel;
  return 1.0f;
}

bool IsReplay() { return COrv7PlayMode::IsReplay(); }

int32_t OnlineRuleKind() { return CEffect::GetWorld().GetOnlineRuleKind(); }

}  // namespace

void InstallGeneratorObjectHooks() {
  Effector::SGeneratorOwnerHooks o;
  o.pfnFloatValue = &FloatValue;
  o.pfnMatrixValue = &MatrixValue;
  o.pfnDemoActive = &DemoActive;
  o.pfnAfterburnerLevel = &AfterburnerLevel;
  o.pfnIsReplay = &IsReplay;
  o.pfnOnlineRuleKind = &OnlineRuleKind;
  Effector::SetGeneratorOwnerHooks(o);
  Effector::SConeObjectHooks c;
  c.pfnConeShape = EffectGame().pfnConeShape;
  c.pfnConeRows = EffectGame().pfnConeRows;
  c.pfnBeamPart = EffectGame().pfnBeamPart;
  c.pfnBeamValues = EffectGame().pfnBeamValues;
  Effector::SetConeObjectHooks(c);
  Effector::SImpactOwnerHooks h;
  h.pfnArmsClass = &ArmsClass;
  h.pfnVectorValue = &VectorValue;
  Effector::SetImpactOwnerHooks(h);
}

void RemoveGeneratorObjectHooks() {
  Effector::SetGeneratorOwnerHooks({});
  Effector::SetConeObjectHooks({});
  Effector::SetImpactOwnerHooks({});
}
