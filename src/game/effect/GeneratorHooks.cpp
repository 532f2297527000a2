// What the flash, light and impact generator kinds read of the objects their nodes follow: the
// cone object's shape, rows and beam, and a weapon effect object's arms class and surface normal.
#include "game/effect/GeneratorHooks.h"

#include "effector/FlashGenerators.h"
#include "effector/GeneratorKinds.h"
#include "effector/ImpactGenerators.h"
#include "game/arms/Arms.h"
#include "game/object/ObjSimpleKinds.h"

namespace {

const ORV::COrv7ObjConeRadarEffect* Cone(const void* p) {
  const auto* o = static_cast<const ORV::COrv7Obj*>(p);
  return o && o->GetKind() == Effector::kObjectKindCone ? static_cast<const ORV::COrv7ObjConeRadarEffect*>(o) : nullptr;
}

const ORV::COrv7ArmsEffectObj* Weapon(const void* p) {
  const auto* o = static_cast<const ORV::COrv7Obj*>(p);
  return o && o->GetKind() == Effector::kObjectKindWeapon ? static_cast<const ORV::COrv7ArmsEffectObj*>(o) : nullptr;
}

bool ConeShape(const void* p, float* pWidth, float* pHeight, float* pRange) {
  const ORV::COrv7ObjConeRadarEffect* c = Cone(p);
  if (!c) return false;
  *pWidth = c->GetWidth();
  *pHeight = c->GetHeight();
  *pRange = c->GetRemaining();
  return true;
}

bool ConeRows(const void* p, zylib::Vector4 aRows[3]) {
  const ORV::COrv7ObjConeRadarEffect* c = Cone(p);
  if (!c) return false;
  for (int i = 0; i < 3; ++i) aRows[i] = c->m_current.GetMatrix().row[i];
  return true;
}

// The searchlight's beam is the cone's locator; its outer and inner values the cone's radii at
// the ceiling and at the apex, its length the height left to the ceiling.
bool BeamPart(const void* p, zylib::Matrix44* pOut) {
  const ORV::COrv7ObjConeRadarEffect* c = Cone(p);
  if (!c) return false;
  pOut->SetRotationTranslationV(c->m_coneLocator.GetMatrix(), c->m_coneLocator.GetPosition());
  return true;
}

bool BeamValues(const void* p, float afValues[3]) {
  const ORV::COrv7ObjConeRadarEffect* c = Cone(p);
  if (!c) return false;
  afValues[0] = c->GetWidth();
  afValues[1] = c->GetHeight();
  afValues[2] = c->GetRemaining();
  return true;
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

}  // namespace

void InstallGeneratorObjectHooks() {
  Effector::SConeObjectHooks c;
  c.pfnConeShape = &ConeShape;
  c.pfnConeRows = &ConeRows;
  c.pfnBeamPart = &BeamPart;
  c.pfnBeamValues = &BeamValues;
  Effector::SetConeObjectHooks(c);
  Effector::SImpactOwnerHooks h;
  h.pfnArmsClass = &ArmsClass;
  h.pfnVectorValue = &VectorValue;
  Effector::SetImpactOwnerHooks(h);
}

void RemoveGeneratorObjectHooks() {
  Effector::SetConeObjectHooks({});
  Effector::SetImpactOwnerHooks({});
}
