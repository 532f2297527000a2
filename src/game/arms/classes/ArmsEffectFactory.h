// Effect factories of the weapon classes: one stateless kind per projectile family turns an
// effect phase into the entries of the weapon-effect table it starts on the effect object (the
// weapon, or a stand-in at an impact point), with muzzle flashes on the player's aircraft or a
// camera shake for large explosions. Create answers the effect handle, or -1.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ArmsEffectObj;
class COrv7ArmsTemplate;

enum class EArmsFactoryKind : uint8_t { kNone, kBullet, kMissile, kBomb, kFlare, kCannon, kECM, kDummy };

class COrv7ArmsEffectFactory {
public:
  virtual ~COrv7ArmsEffectFactory() = default;
  virtual int32_t Create(const COrv7ArmsTemplate* pWeapon, uint32_t uPhase, COrv7ArmsEffectObj* pEffect) = 0;
};

// A kind showing phases First..Last (others give -1 without asking the kind).
template <EArmsFactoryKind Kind, uint32_t First, uint32_t Last>
class COrv7ArmsEffectFactoryRange : public COrv7ArmsEffectFactory {
public:
  static constexpr uint32_t kFirstEvent = First;
  static constexpr uint32_t kLastEvent = Last;
  static bool Accepts(uint32_t uPhase) { return uPhase >= First && uPhase <= Last; }
  int32_t Create(const COrv7ArmsTemplate* pWeapon, uint32_t uPhase, COrv7ArmsEffectObj* pEffect) override;
};

class COrv7ArmsEffectFactory_Bullet : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kBullet, 0, 9> {};
class COrv7ArmsEffectFactory_Missile : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kMissile, 1, 13> {};
class COrv7ArmsEffectFactory_Bomb : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kBomb, 0, 12> {};
class COrv7ArmsEffectFactory_Cannon : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kCannon, 0, 3> {};
class COrv7ArmsEffectFactory_Flare : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kFlare, 0, 0> {};
class COrv7ArmsEffectFactory_ECM : public COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kECM, 0, 0> {};

// The area hit's factory: it shows nothing.
class COrv7ArmsEffectFactory_Dummy : public COrv7ArmsEffectFactory {
public:
  int32_t Create(const COrv7ArmsTemplate*, uint32_t, COrv7ArmsEffectObj*) override { return -1; }
};

// Whether the kind shows the phase at all.
bool ArmsFactoryAccepts(EArmsFactoryKind eKind, uint32_t uPhase);
// The large-blast test: the shooter is not the local player, or the type is one of the heavy
// player weapons (3, 4, 5, 12, 15, 17, 24).
bool ArmsLargeBlastTest(const COrv7ArmsTemplate* pWeapon);
// A weapon class's CreateEffect: a local factory of the kind; -1 for none.
int32_t CreateArmsEffect(EArmsFactoryKind eKind, const COrv7ArmsTemplate* pWeapon, uint32_t uPhase,
                         COrv7ArmsEffectObj* pEffect);

}  // namespace ORV
