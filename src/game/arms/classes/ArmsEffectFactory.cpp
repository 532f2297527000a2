/*
 * Turns a weapon's effect phase into started effects and hands back one effect handle, or -1 when
 * nothing is shown. CreateArmsEffect picks a factory by kind, its Create passes that kind to
 * Start, and Start checks the phase range before the family's own function maps the phase to a
 * weapon-effect entry. Nothing is kept between calls, so the result rests on the weapon's owner
 * and type, the phase and the current game state. The local player's shots can add point effects
 * on the aircraft, and several phases also ask the camera director for a shake.
 */
#include "game/arms/classes/ArmsEffectFactory.h"

#include "game/effect/Effect.h"
#include "game/arms/Arms.h"
#include "game/arms/ObjEquipment.h"
#include "game/camera/CameraGameDirector.h"
#include "game/arms/ArmsCarriers.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"

namespace ORV {

// The answer comes from each factory class's own range. kNone and kDummy have no range and fall to
// false.
bool ArmsFactoryAccepts(EArmsFactoryKind eKind, uint32_t uPhase) {
  switch (eKind) {
    case EArmsFactoryKind::kBullet: return COrv7ArmsEffectFactory_Bullet::Accepts(uPhase);
    case EArmsFactoryKind::kMissile: return COrv7ArmsEffectFactory_Missile::Accepts(uPhase);
    case EArmsFactoryKind::kBomb: return COrv7ArmsEffectFactory_Bomb::Accepts(uPhase);
    case EArmsFactoryKind::kFlare: return COrv7ArmsEffectFactory_Flare::Accepts(uPhase);
    case EArmsFactoryKind::kCannon: return COrv7ArmsEffectFactory_Cannon::Accepts(uPhase);
    case EArmsFactoryKind::kECM: return COrv7ArmsEffectFactory_ECM::Accepts(uPhase);
    default: return false;
  }
}

namespace {

COrv7ObjBase* Shooter(const COrv7ArmsTemplate* pWeapon) { return pWeapon ? pWeapon->GetOwner() : nullptr; }
bool IsLocalPlayer(const COrv7ObjBase* p) { return p && p->IsPlayer(); }
int32_t TypeOf(const COrv7ArmsTemplate* pWeapon) { return pWeapon ? pWeapon->m_nTypeId : -1; }

int32_t ArmsEffect(int32_t nEntry, const COrv7ArmsEffectObj* pEffect, float fA = 0.0f) {
  return CEffect::StartArmsEffect(nEntry, pEffect, fA, 0.0f);
}
void Shake(const COrv7ArmsEffectObj* pEffect) {
  if (COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance()) {
    pDirector->RequestExplosion(pEffect, 0.0f);
  }
}
// The shake is requested whether or not the effect started, and the handle returned is the
// effect's alone.
int32_t ArmsEffectShake(int32_t nEntry, const COrv7ArmsEffectObj* pEffect) {
  const int32_t h = ArmsEffect(nEntry, pEffect);
  Shake(pEffect);
  return h;
}
// A point group on the local player's aircraft (its skill variant).
void PlayerPoint(const COrv7ObjBase* pPlayer, int32_t nGroup) {
  CEffect::StartPointEffectWithSkill(nGroup, pPlayer, false);
}

// The alternative gun style: value 2 of the player's selected aircraft is 3.
bool AlternativeGunStyle() {
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  return pInfo && pInfo->GetParam(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), 2) == 3;
}

// The gun-port flashes of the player's current gun.
void GunPortFlashes(COrv7ObjBase* pPlayer) {
  COrv7ObjBase* pObj = ArmsPlayerByClass(pPlayer);
  const ::COrv7ObjEquipment* pGun = pObj ? ObjWorld().GetPlayerWeapons(pObj)->m_pGun : nullptr;
  if (!pGun) return;
  const bool bSecond = pPlayer->m_nCategory != 5;
  // With two or more launchers the flash follows the current one: launcher 3 is odd and lights
  // points 16 and 18, launcher 2 lights 15 and 17. With fewer launchers all points flash at once.
  // Category 5 leaves out 17 and 18 in both cases.
  if (pGun->GetLauncherCount() >= 2) {
    const bool bOdd = (pGun->GetCurrentLauncher() & 1) != 0;
    PlayerPoint(pPlayer, bOdd ? 16 : 15);
    if (bSecond) PlayerPoint(pPlayer, bOdd ? 18 : 17);
  } else {
    PlayerPoint(pPlayer, 15);
    PlayerPoint(pPlayer, 16);
    if (bSecond) {
      PlayerPoint(pPlayer, 17);
      PlayerPoint(pPlayer, 18);
    }
  }
}

int32_t BulletEffect(const COrv7ArmsTemplate* pWeapon, uint32_t uPhase, COrv7ArmsEffectObj* pEffect) {
  COrv7ObjBase* pShooter = Shooter(pWeapon);
  const bool bLocal = IsLocalPlayer(pShooter);
  const bool bOpponent = pShooter && pShooter->IsOtherPlayer();
  const bool bStyle = bLocal && AlternativeGunStyle();
  if (uPhase == 0) {
    if (bLocal) {
      // In the alternative style effect 22 gives the returned handle, but the point effects below
      // still start first. Otherwise control falls through to entry 0.
      const int32_t h = bStyle ? CEffect::StartEffect(22, pEffect) : -1;
      switch (TypeOf(pWeapon)) {
        case 1: PlayerPoint(pShooter, 82); break;
        case 3: PlayerPoint(pShooter, 61); break;
        case 4: PlayerPoint(pShooter, 62); break;
        case 5: PlayerPoint(pShooter, 63); break;
        default: GunPortFlashes(pShooter); break;
      }
      if (bStyle) return h;
    }
    return ArmsEffect(0, pEffect, 1.0f);
  }
  // This test comes after phase 0 has returned, so the other player's shots still show their entry
  // 0 effect and lose only phases 2 and 3.
  if ((uPhase == 2 || uPhase == 3) && bOpponent) return -1;
  // Both tables are indexed by phase and must cover the whole range Start lets through. Slot 0 is
  // a filler, since phase 0 has already returned. Phase 1 gives entry 3, or effect 24 in the
  // alternative style; phase 2 gives entry 2, or effect 23.
  static constexpr int32_t kStyleNumbers[10] = {-1, 24, 23, 25, 26, 27, 28, 29, 30, 31};
  static constexpr int32_t kEntries[10] = {-1, 3, 2, 4, 5, 6, 7, 8, 9, 10};
  if (bStyle) return CEffect::StartEffect(kStyleNumbers[uPhase], pEffect, 0.0f, 1);
  return ArmsEffect(kEntries[uPhase], pEffect, 1.0f);
}

int32_t MissileEffect(const COrv7ArmsTemplate* pWeapon, uint32_t uPhase, COrv7ArmsEffectObj* pEffect) {
  switch (uPhase) {
    case 1: {
      COrv7ObjBase* pShooter = Shooter(pWeapon);
      if (IsLocalPlayer(pShooter)) {
        PlayerPoint(pShooter, 49);
        PlayerPoint(pShooter, 50);
      }
      return ArmsEffect(0, pEffect);
    }
    case 2:
    case 3: {
      const int32_t h = ArmsEffect(3, pEffect);
      // Type 32 shows the same entry but leaves the camera still.
      if (TypeOf(pWeapon) != 32) Shake(pEffect);
      return h;
    }
    case 4: return ArmsEffectShake(2, pEffect);
    case 5: return ArmsEffectShake(4, pEffect);
    case 6: return ArmsLargeBlastTest(pWeapon) ? ArmsEffect(3, pEffect) : -1;
    case 13: return ArmsEffectShake(1, pEffect);
    default: return ArmsEffectShake(static_cast<int32_t>(uPhase) - 2, pEffect);  // 7..12: entries 5..10
  }
}

// The same mapping as MissileEffect with phases one lower: bomb phase 3 and missile phase 4 both
// give entry 2. Unlike there, entry 3 in phases 1 and 2 shakes the camera for every type.
int32_t BombEffect(const COrv7ArmsTemplate* pWeapon, uint32_t uPhase, COrv7ArmsEffectObj* pEffect) {
  switch (uPhase) {
    case 0: return ArmsEffect(0, pEffect);
    case 1:
    case 2: return ArmsEffectShake(3, pEffect);
    case 3: return ArmsEffectShake(2, pEffect);
    case 4: return ArmsEffectShake(4, pEffect);
    case 5: return ArmsLargeBlastTest(pWeapon) ? ArmsEffect(3, pEffect) : -1;
    case 12: return ArmsEffectShake(1, pEffect);
    default: return ArmsEffectShake(static_cast<int32_t>(uPhase) - 1, pEffect);  // 6..11: entries 5..10
  }
}

int32_t CannonEffect(uint32_t uPhase, COrv7ArmsEffectObj* pEffect) {
  // Indexed without a check here, because Start has already limited the phase to 0..3.
  static constexpr int32_t kEntries[4] = {0, 3, 2, 4};
  return ArmsEffect(kEntries[uPhase], pEffect);
}

int32_t FlareEffect(const COrv7ArmsTemplate* pWeapon, COrv7ArmsEffectObj* pEffect) {
  COrv7ObjBase* pShooter = Shooter(pWeapon);
  // Point effect 83 is an extra for the local player in Dfm while bit 0x20 of the circle flags is
  // set. Entry 0 starts in every case and supplies the handle.
  if (IsLocalPlayer(pShooter) && pShooter->IsInDfm()) {
    COrv7ObjBase* pPlayer = ArmsPlayerByClass(pShooter);
    const COrv7Obj_Dfm* pDfm = pPlayer ? ObjWorld().GetPlayerDfm(pPlayer) : nullptr;
    uint32_t uState = 0;
    if (pDfm) ObjWorld().GetDfmCircleFlags(pDfm, &uState);
    if (pDfm && (uState & 0x20u) != 0) CEffect::StartPointEffect(83, pShooter, 0.0f, 0.0f, 0.0f);
  }
  return ArmsEffect(0, pEffect);
}

int32_t Start(EArmsFactoryKind eKind, const COrv7ArmsTemplate* pWeapon, uint32_t uPhase, COrv7ArmsEffectObj* pEffect) {
  // The family functions rely on this test. Without it a missile phase 0 would reach the default
  // case and ask for entry -2, and a cannon phase 4 would read past its table.
  if (!ArmsFactoryAccepts(eKind, uPhase)) return -1;
  switch (eKind) {
    case EArmsFactoryKind::kBullet: return BulletEffect(pWeapon, uPhase, pEffect);
    case EArmsFactoryKind::kMissile: return MissileEffect(pWeapon, uPhase, pEffect);
    case EArmsFactoryKind::kBomb: return BombEffect(pWeapon, uPhase, pEffect);
    case EArmsFactoryKind::kCannon: return CannonEffect(uPhase, pEffect);
    case EArmsFactoryKind::kFlare: return FlareEffect(pWeapon, pEffect);
    case EArmsFactoryKind::kECM: return ArmsEffect(0, pEffect);
    default: return -1;
  }
}

}  // namespace

bool ArmsLargeBlastTest(const COrv7ArmsTemplate* pWeapon) {
  // A null weapon or one without an owner counts as not the local player's, so the answer is true.
  if (!IsLocalPlayer(Shooter(pWeapon))) return true;
  switch (TypeOf(pWeapon)) {
    case 3: case 4: case 5: case 12: case 15: case 17: case 24: return true;
    default: return false;
  }
}

template <EArmsFactoryKind Kind, uint32_t First, uint32_t Last>
int32_t COrv7ArmsEffectFactoryRange<Kind, First, Last>::Create(const COrv7ArmsTemplate* pWeapon, uint32_t uPhase,
                                                               COrv7ArmsEffectObj* pEffect) {
  return Start(Kind, pWeapon, uPhase, pEffect);
}
// Create's body is in this source file, so each range has to be instantiated here for other files
// to link against it. The kinds and limits must match the base classes in the header; changing a
// range there needs the same change here.
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kBullet, 0, 9>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kMissile, 1, 13>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kBomb, 0, 12>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kCannon, 0, 3>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kFlare, 0, 0>;
template class COrv7ArmsEffectFactoryRange<EArmsFactoryKind::kECM, 0, 0>;

int32_t CreateArmsEffect(EArmsFactoryKind eKind, const COrv7ArmsTemplate* pWeapon, uint32_t uPhase,
                         COrv7ArmsEffectObj* pEffect) {
  // Each factory lives on the stack for a single call, which is enough because it holds no state.
  // kNone ends in the default.
  switch (eKind) {
    case EArmsFactoryKind::kBullet: { COrv7ArmsEffectFactory_Bullet f; return f.Create(pWeapon, uPhase, pEffect); }
    case EArmsFactoryKind::kMissile: { COrv7ArmsEffectFactory_Missile f; return f.Create(pWeapon, uPhase, pEffect); }
    case EArmsFactoryKind::kBomb: { COrv7ArmsEffectFactory_Bomb f; return f.Create(pWeapon, uPhase, pEffect); }
    case EArmsFactoryKind::kFlare: { COrv7ArmsEffectFactory_Flare f; return f.Create(pWeapon, uPhase, pEffect); }
    case EArmsFactoryKind::kCannon: { COrv7ArmsEffectFactory_Cannon f; return f.Create(pWeapon, uPhase, pEffect); }
    case EArmsFactoryKind::kECM: { COrv7ArmsEffectFactory_ECM f; return f.Create(pWeapon, uPhase, pEffect); }
    case EArmsFactoryKind::kDummy: { COrv7ArmsEffectFactory_Dummy f; return f.Create(pWeapon, uPhase, pEffect); }
    default: return -1;
  }
}

}  // namespace ORV
