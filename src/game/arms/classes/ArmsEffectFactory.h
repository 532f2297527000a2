// Effect factories of the weapon classes: one stateless kind per projectile family turns an
// event kind into an effect bound to the weapon, answering the effect handle or -1.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Arms;
class COrv7ArmsTemplate;

enum class EArmsFactoryKind : uint8_t { kNone, kBullet, kMissile, kBomb, kFlare, kCannon, kECM, kDummy };

class COrv7ArmsEffectFactory {
public:
  virtual ~COrv7ArmsEffectFactory() = default;
  virtual int32_t Create(const COrv7ArmsTemplate* pTemplate, uint32_t uEvent, COrv7Arms* pWeapon) = 0;
};

// A kind accepting event kinds First..Last.
template <EArmsFactoryKind Kind, uint32_t First, uint32_t Last>
class COrv7ArmsEffectFactoryRange : public COrv7ArmsEffectFactory {
public:
  static constexpr uint32_t kFirstEvent = First;
  static constexpr uint32_t kLastEvent = Last;
  static bool Accepts(uint32_t uEvent) { return uEvent >= First && uEvent <= Last; }
  int32_t Create(const COrv7ArmsTemplate* pTemplate, uint32_t uEvent, COrv7Arms* pWeapon) override;
};

class COrv7ArmsEffectFactory_Bullet : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kBullet, 0, 9> {};
class COrv7ArmsEffectFactory_Missile : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kMissile, 1, 13> {};
class COrv7ArmsEffectFactory_Bomb : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kBomb, 0, 12> {};
class COrv7ArmsEffectFactory_Cannon : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kCannon, 0, 3> {};
class COrv7ArmsEffectFactory_Flare : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kFlare, 0, 0> {};
class COrv7ArmsEffectFactory_ECM : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kECM, 0, 0> {};

class COrv7ArmsEffectFactory_Dummy : public COrv7ArmsEffectFactory {
public:
  int32_t Create(const COrv7ArmsTemplate*, uint32_t, COrv7Arms*) override { return -1; }
};

// The effect number the kind starts for an accepted event kind; -1 while no number is mapped
// and for event kinds outside the kind's range.
int32_t GetArmsEffectNumber(EArmsFactoryKind eKind, uint32_t uEvent);
// Whether the kind accepts the event kind.
bool ArmsFactoryAccepts(EArmsFactoryKind eKind, uint32_t uEvent);
// A weapon class's CreateEffect: a local factory of the kind; -1 for none.
int32_t CreateArmsEffect(EArmsFactoryKind eKind, const COrv7ArmsTemplate* pTemplate, uint32_t uEvent,
                         COrv7Arms* pWeapon);

}  // namespace ORV
