#include "game/arms/classes/ArmsEffectFactory.h"

#include "effector/Effect.h"
#include "game/arms/Arms.h"

namespace ORV {

int32_t GetArmsEffectNumber(EArmsFactoryKind eKind, uint32_t uEvent) {
  // No phase has an effect number yet.
  (void)eKind;
  (void)uEvent;
  return -1;
}

bool ArmsFactoryAccepts(EArmsFactoryKind eKind, uint32_t uEvent) {
  switch (eKind) {
    case EArmsFactoryKind::kBullet: return COrv7ArmsEffectFactory_Bullet::Accepts(uEvent);
    case EArmsFactoryKind::kMissile: return COrv7ArmsEffectFactory_Missile::Accepts(uEvent);
    case EArmsFactoryKind::kBomb: return COrv7ArmsEffectFactory_Bomb::Accepts(uEvent);
    case EArmsFactoryKind::kFlare: return COrv7ArmsEffectFactory_Flare::Accepts(uEvent);
    case EArmsFactoryKind::kCannon: return COrv7ArmsEffectFactory_Cannon::Accepts(uEvent);
    case EArmsFactoryKind::kECM: return COrv7ArmsEffectFactory_ECM::Accepts(uEvent);
    default: return false;
  }
}

namespace {
int32_t Start(EArmsFactoryKind eKind, uint32_t uEvent, COrv7Arms* pWeapon) {
  if (!ArmsFactoryAccepts(eKind, uEvent)) return -1;
  const int32_t nNumber = GetArmsEffectNumber(eKind, uEvent);
  if (nNumber < 0) return -1;
  return CEffect::StartArmsEffect(nNumber, pWeapon);
}
}  // namespace

template <EArmsFactoryKind Kind, uint32_t First, uint32_t Last>
int32_t COrv7ArmsEffectFactoryRange<Kind, First, Last>::Create(const COrv7ArmsTemplate*, uint32_t uEvent,
                                                               COrv7Arms* pWeapon) {
  return Start(Kind, uEvent, pWeapon);
}
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kBullet, 0, 9>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kMissile, 1, 13>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kBomb, 0, 12>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kCannon, 0, 3>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kFlare, 0, 0>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kECM, 0, 0>;

int32_t CreateArmsEffect(EArmsFactoryKind eKind, const COrv7ArmsTemplate* pTemplate, uint32_t uEvent, COrv7Arms* pWeapon) {
  switch (eKind) {
    case EArmsFactoryKind::kBullet: { COrv7ArmsEffectFactory_Bullet f; return f.Create(pTemplate, uEvent, pWeapon); }
    case EArmsFactoryKind::kMissile: { COrv7ArmsEffectFactory_Missile f; return f.Create(pTemplate, uEvent, pWeapon); }
    case EArmsFactoryKind::kBomb: { COrv7ArmsEffectFactory_Bomb f; return f.Create(pTemplate, uEvent, pWeapon); }
    case EArmsFactoryKind::kFlare: { COrv7ArmsEffectFactory_Flare f; return f.Create(pTemplate, uEvent, pWeapon); }
    case EArmsFactoryKind::kCannon: { COrv7ArmsEffectFactory_Cannon f; return f.Create(pTemplate, uEvent, pWeapon); }
    case EArmsFactoryKind::kECM: { COrv7ArmsEffectFactory_ECM f; return f.Create(pTemplate, uEvent, pWeapon); }
    case EArmsFactoryKind::kDummy: { COrv7ArmsEffectFactory_Dummy f; return f.Create(pTemplate, uEvent, pWeapon); }
    default: return -1;
  }
}

}  // namespace ORV
