/*
 * Builds the player's weapon slots for the aircraft category, gives them the mission's ammunition
 * and switches between the selectable ones. m_apAll owns the slots, while the named pointers and
 * m_apSelectable only alias them, so deletion goes through m_apAll alone. BuildLoadout has to run
 * first, because it records the category and aircraft id that the ammunition code reads. Restart
 * then applies the counts, selects slot 0 and resets the launchers, in that order. UpdateAll ticks
 * the slots in m_apAll order and afterwards refreshes the weapon states reported for the player.
 */
#include "game/arms/ObjEquipmentPlayerUnit.h"

#include <cmath>
#include <initializer_list>

#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/arms/ObjEquipmentMissile.h"
#include "game/arms/ObjEquipmentSpecial.h"
#include "engine/model/Actor.h"
#include "game/arms/ArmsCarriers.h"

namespace ORV {

namespace {
constexpr int32_t kHelicopter = 3;
constexpr int32_t kDoorGunner = 4;
constexpr int32_t kBomber = 5;
constexpr int32_t kGunship = 6;
constexpr int32_t kGunPodType = 1;
constexpr int32_t kWeaponTypes = 76;
constexpr int32_t kHudMessageNoAmmo = 21;

bool IsWeaponType(int32_t n) { return n >= 0 && n < kWeaponTypes; }

// A factor of mission data: not finite or negative counts as 1.
double Factor(float f) { return std::isfinite(f) && f >= 0.0f ? static_cast<double>(f) : 1.0; }

// The test !(d > 0.0) also sends NaN to 0. The cap is compared while the value is still a double,
// since converting an out-of-range double to int32_t is undefined.
int32_t CapCount(double d) {
  if (!(d > 0.0)) return 0;
  return d >= static_cast<double>(::COrv7ObjEquipment::kAmmoCap) ? static_cast<int32_t>(::COrv7ObjEquipment::kAmmoCap)
                                                                 : static_cast<int32_t>(d);
}

// Negative counts become 0; a bare cast would turn -1 into 4294967295.
uint32_t Count(int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0u; }
}  // namespace

COrv7ObjEquipmentPlayerUnit::~COrv7ObjEquipmentPlayerUnit() {
  // The owner is being destroyed with the set: it is not touched.
  m_pOwner = nullptr;
  // ReleaseSlots looks the player up through m_pOwner, so the pointer has to be cleared before
  // this call.
  ReleaseSlots();
}

void COrv7ObjEquipmentPlayerUnit::ReleaseWeaponModels() {
  for (COrv7Actor*& p : m_apWeaponModels) {
    delete p;
    // Nulled so that a repeated release, such as BuildWeaponModels right after ReleaseSlots,
    // deletes nothing twice.
    p = nullptr;
  }
}

void COrv7ObjEquipmentPlayerUnit::BuildWeaponModels() {
  ReleaseWeaponModels();
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  for (int32_t i = 0; i < kWeaponModels; ++i) m_apWeaponModels[i] = world.CreateWeaponModel(i);
}

COrv7Actor* COrv7ObjEquipmentPlayerUnit::GetWeaponModel(const ::COrv7ObjEquipment* pSlot) const {
  if (!pSlot || pSlot->m_nWeaponModel < 0 || pSlot->m_nWeaponModel >= kWeaponModels) return nullptr;
  return m_apWeaponModels[pSlot->m_nWeaponModel];
}

void COrv7ObjEquipmentPlayerUnit::ReleaseSlots() {
  // The player's flare equipment is the flare slot: never left pointing at a deleted one.
  if (COrv7ObjBase* pPlayer = ArmsPlayerByKind(m_pOwner)) {
    ::COrv7ObjEquipment** ppFlare = ObjWorld().GetPlayerFlareSlot(pPlayer);
    // Compared before the slots are deleted below, and cleared only while it still names this
    // set's flare slot.
    if (ppFlare && *ppFlare == m_pFlare) *ppFlare = nullptr;
  }
  for (::COrv7ObjEquipment*& p : m_apAll) {
    if (!p) continue;
    p->Release();
    delete p;
    p = nullptr;
  }
  // These aliased the slots just deleted, so they go with them; GetSelectedSlot returns null until
  // the next build.
  m_pGun = m_pFlare = m_pMissile = m_pSpecial = nullptr;
  for (::COrv7ObjEquipment*& p : m_apSelectable) p = nullptr;
  m_nSelected = 0;
  ReleaseWeaponModels();
}

void COrv7ObjEquipmentPlayerUnit::BuildLoadout(COrv7ObjBase* pPlayer) {
  // Slots of an earlier build are never kept (they would be lost).
  ReleaseSlots();
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  m_uAircraftId = world.GetPlayerAircraftId();
  m_nCategory = world.GetAircraftCategory(m_uAircraftId);
  const auto variantOf = [&](int32_t nType) { return world.FindWeaponIndex(m_uAircraftId, nType); };
  // Gives null for an id outside 0..75, so the missile and special slots can be missing and later
  // code has to test them.
  const auto special = [&](int32_t nType, int32_t nVariant) -> ::COrv7ObjEquipment* {
    if (!IsWeaponType(nType)) return nullptr;
    auto* p = new COrv7ObjEquipment_Special(nVariant, nType, pPlayer);
    p->m_nWeaponModel = nVariant + 1;
    return p;
  };
  const int32_t nArms = world.GetPlayerArmsId();

  switch (m_nCategory) {
    case kGunship: {
      auto* a = new COrv7ObjEquipment_Cannon(5, pPlayer);
      auto* b = new COrv7ObjEquipment_Cannon(4, pPlayer);
      auto* c = new COrv7ObjEquipment_GatlingGun(3, pPlayer);
      m_apAll[0] = m_apSelectable[0] = a;
      m_apAll[1] = m_apSelectable[1] = b;
      m_apAll[2] = m_apSelectable[2] = c;
      break;
    }
    case kDoorGunner: {
      auto* g = new COrv7ObjEquipment_GatlingGun(2, pPlayer);
      m_apAll[0] = m_apSelectable[0] = g;
      break;
    }
    case kBomber: {
      // These types and variants hold only outside a mission. In a mission both types come from
      // its entry and the variants are looked up from the types.
      int32_t nTypeA = 17, nVariantA = 0, nTypeB = 16, nVariantB = 1;
      const int32_t nMission = world.GetMissionId();
      if (nMission >= 0) {
        COrv7ObjEquipmentWorld::SMissionEntry e;
        // After a failed lookup the entry goes back to its default values, whatever the call may
        // have written to it.
        if (!world.GetMissionEntry(nMission, m_uAircraftId, &e)) e = COrv7ObjEquipmentWorld::SMissionEntry{};
        nTypeA = e.anWeaponType[0];
        nTypeB = e.anWeaponType[1];
        nVariantA = variantOf(nTypeA);
        nVariantB = variantOf(nTypeB);
      }
      m_pFlare = new COrv7ObjEquipment_Flare(71, pPlayer);
      m_pMissile = special(nTypeA, nVariantA);
      m_pSpecial = special(nTypeB, nVariantB);
      m_apAll[0] = m_pFlare;
      m_apAll[1] = m_apSelectable[0] = m_pMissile;
      m_apAll[2] = m_apSelectable[1] = m_pSpecial;
      break;
    }
    case kHelicopter: {
      m_pGun = new COrv7ObjEquipment_Bullet(21, pPlayer);
      m_pMissile = special(22, variantOf(22));
      m_pSpecial = special(nArms, variantOf(nArms));
      m_apAll[0] = m_pGun;
      m_apAll[1] = m_apSelectable[0] = m_pMissile;
      m_apAll[2] = m_apSelectable[1] = m_pSpecial;
      break;
    }
    default: {
      m_pGun = new COrv7ObjEquipment_Bullet(0, pPlayer);
      m_pMissile = new COrv7ObjEquipment_Missile(6, pPlayer);
      if (nArms == kGunPodType) {
        const int32_t v = variantOf(kGunPodType);
        auto* pod = new COrv7ObjEquipment_Bullet(kGunPodType, pPlayer, v);
        pod->m_nWeaponModel = v + 1;
        m_pSpecial = pod;
      } else {
        m_pSpecial = special(nArms, variantOf(nArms));
      }
      m_pFlare = new COrv7ObjEquipment_Flare(72, pPlayer);
      m_apAll[0] = m_pGun;
      m_apAll[1] = m_apSelectable[0] = m_pMissile;
      m_apAll[2] = m_apSelectable[1] = m_pSpecial;
      m_apAll[3] = m_pFlare;
      break;
    }
  }
  // Null entries (an unknown weapon id) are closed up so the update order holds.
  int32_t n = 0;
  // Packs in place: with an unknown special weapon, {gun, missile, null, flare} becomes {gun,
  // missile, flare, null}. Each entry is nulled before it is stored again, which keeps it intact
  // when n equals i.
  for (int32_t i = 0; i < kAllSlots; ++i) {
    ::COrv7ObjEquipment* p = m_apAll[i];
    m_apAll[i] = nullptr;
    if (p) m_apAll[n++] = p;
  }
  m_nSelected = 0;
  for (::COrv7ObjEquipment* p : m_apAll)
    if (p) p->Initialize();
  // Gun and flare are not in m_apSelectable, so Switch never deselects them and they stay selected
  // beside the chosen weapon.
  if (m_pGun) m_pGun->Select();
  if (m_pFlare) m_pFlare->Select();
  if (m_apSelectable[0]) m_apSelectable[0]->Select();
  // Set only here because ReleaseSlots, called at the top, needs the previous owner to clear that
  // player's flare pointer.
  m_pOwner = pPlayer;
  if (COrv7ObjBase* p = ArmsPlayerByKind(pPlayer))
    if (::COrv7ObjEquipment** ppFlare = ObjWorld().GetPlayerFlareSlot(p)) *ppFlare = m_pFlare;
  BuildWeaponModels();
}

// Applies the difficulty factor first, then the skill factor, truncating after each. For example,
// 10 rounds at factor 1.5 give 15, and a skill value of 1.25 makes that 18.75, so 18.
int32_t COrv7ObjEquipmentPlayerUnit::ScaleAmmo(int32_t n, int32_t nWeaponType) const {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  double d = n > 0 ? static_cast<double>(n) : 0.0;
  const int32_t nMission = world.GetMissionId();
  if (nMission >= 0) {
    float f0 = 1.0f, f1 = 1.0f;
    world.GetAmmoFactors(nMission, &f0, &f1);
    const int32_t nDifficulty = world.GetDifficulty();
    // Difficulty 0 takes the first factor, 2 and 3 the second; other values leave the count
    // unscaled.
    if (nDifficulty == 0) d *= Factor(f0);
    else if (nDifficulty == 2 || nDifficulty == 3) d *= Factor(f1);
  }
  int32_t nOut = CapCount(std::trunc(d));
  if (!world.HasSkillManager()) return nOut;
  float s = 1.0f;
  float fValue = 1.0f;
  if (nWeaponType == kGunPodType) {
    if (world.CheckSkillEffect(4, &fValue)) s = fValue;
  } else {
    // Indexed by weapon class; the range test on nClass runs before the lookup, so the first three
    // zeros are not read.
    static constexpr int32_t kEffectOfClass[7] = {0, 0, 0, 8, 10, 12, 16};
    const int32_t nClass = world.GetSkillWeaponClass(nWeaponType);
    if (nClass >= 3 && nClass <= 6 && world.CheckSkillEffect(kEffectOfClass[nClass], &fValue)) s = fValue;
  }
  if (nOut > 0) {
    const double dScaled = std::isfinite(s) ? std::trunc(static_cast<double>(nOut) * s) : static_cast<double>(nOut);
    // The skill step cannot empty a slot: 1 round at 0.5 truncates to 0 and is raised to 1. A
    // count that is already 0 after the difficulty step skips this and stays 0.
    nOut = dScaled <= 0.0 ? 1 : CapCount(dScaled);
  }
  return nOut;
}

void COrv7ObjEquipmentPlayerUnit::ApplyMissionAmmo() {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  int32_t nMission = world.GetMissionId();
  if (nMission < 0) return;
  // A follow-on mission takes its counts from the mission after it, except on bombers, which keep
  // their own entry.
  if (world.IsMissionFollowOn(nMission) && m_nCategory != kBomber) nMission = world.GetFollowingMission(nMission);
  if (m_nCategory == kDoorGunner || m_nCategory == kGunship) return;
  COrv7ObjEquipmentWorld::SMissionEntry e;
  if (!world.GetMissionEntry(nMission, m_uAircraftId, &e)) return;
  const auto setAmmo = [](::COrv7ObjEquipment* p, int32_t n) {
    if (p) p->SetAmmo(Count(n), Count(n));
  };
  if (m_nCategory == kBomber) {
    for (::COrv7ObjEquipment* p : {m_pMissile, m_pSpecial}) {
      if (!p) continue;
      const int32_t n = ScaleAmmo(e.CountFor(p->m_nWeaponType), p->m_nWeaponType);
      // On bombers a count of 0 leaves the slot's present ammunition alone, whereas the special
      // slot in the other branch is set to 0.
      if (n > 0) setAmmo(p, n);
    }
  } else {
    if (m_pGun) m_pGun->SetAmmo(::COrv7ObjEquipment::kUnlimited, ::COrv7ObjEquipment::kUnlimited);
    // A negative missile count means the entry sets none and the slot keeps what it has.
    if (m_pMissile && e.nMissileCount >= 0)
      setAmmo(m_pMissile, ScaleAmmo(e.nMissileCount, m_pMissile->m_nWeaponType));
    if (m_pSpecial) setAmmo(m_pSpecial, ScaleAmmo(e.CountFor(m_pSpecial->m_nWeaponType), m_pSpecial->m_nWeaponType));
  }
  // Applies to bombers as well, and the flare count is used unscaled by difficulty or skill.
  if (m_pFlare && e.nFlareCount >= 0) setAmmo(m_pFlare, e.nFlareCount);
}

::COrv7ObjEquipment* COrv7ObjEquipmentPlayerUnit::GetSelectedSlot() const {
  return m_nSelected >= 0 && m_nSelected < kSelectable ? m_apSelectable[m_nSelected] : nullptr;
}

// A missing slot changes nothing at all. bForce only skips the ammunition check; bSilent only
// drops the sound cue.
void COrv7ObjEquipmentPlayerUnit::Switch(int32_t nIndex, bool bResetSeekers, bool bSilent, bool bForce) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  ::COrv7ObjEquipment* pNew = nIndex >= 0 && nIndex < kSelectable ? m_apSelectable[nIndex] : nullptr;
  if (!pNew) return;
  if (nIndex != m_nSelected) {
    // Unlimited slots are tested separately because their remaining count reads 0 and would
    // otherwise be refused.
    if (!bForce && m_nCategory != kBomber && m_nCategory != kGunship && !pNew->IsUnlimited() &&
        pNew->GetRemainingAmmo() == 0) {
      world.RequestHudMessage(kHudMessageNoAmmo);
      return;
    }
    // The old slot is found through m_nSelected, so it must be deselected before the index
    // changes.
    if (::COrv7ObjEquipment* pOld = GetSelectedSlot()) pOld->Deselect();
    pNew->Select();
    m_nSelected = nIndex;
    world.OnWeaponChanged();
    const bool bDfm = world.IsOwnerInDfm(m_pOwner);
    world.RaiseCameraEvent(nIndex == 1 ? (bDfm ? 20 : 18) : (bDfm ? 21 : 19));
    if (m_nCategory != kBomber && !bSilent) world.PlaySoundCue(1, nIndex == 0 ? 22 : 21, 100);
  }
  // Also reached when the index did not change, so choosing the same slot again can still reset
  // the seekers.
  if (::COrv7ObjEquipment* p = GetSelectedSlot()) world.SetLockonWeapon(m_pOwner, p->m_nWeaponType, bResetSeekers);
}

void COrv7ObjEquipmentPlayerUnit::SelectSlot(int32_t nIndex, bool bResetSeekers, bool bSilent) {
  Switch(nIndex, bResetSeekers, bSilent, false);
}

void COrv7ObjEquipmentPlayerUnit::Restart() {
  ApplyMissionAmmo();
  // Slot 0 even when the mission left it empty.
  Switch(0, true, true, true);
  // Must follow ApplyMissionAmmo: a special slot marks its launchers loaded or empty from its
  // current count.
  ResetAll();
  if (COrv7ObjBase* p = ArmsPlayerByKind(m_pOwner)) ObjWorld().RefreshPlayerWeaponStates(p);
}

void COrv7ObjEquipmentPlayerUnit::UpdateAll(float fDelta) {
  for (::COrv7ObjEquipment* p : m_apAll)
    if (p) p->Tick(fDelta);
  // The reported copies follow the state words one weapon step later.
  if (COrv7ObjBase* p = ArmsPlayerByKind(m_pOwner)) ObjWorld().RefreshPlayerWeaponStates(p);
}

void COrv7ObjEquipmentPlayerUnit::ClearFireFlags() {
  for (::COrv7ObjEquipment* p : m_apAll)
    if (p) p->ClearFireFlags();
}

void COrv7ObjEquipmentPlayerUnit::ResetAll() {
  for (::COrv7ObjEquipment* p : m_apAll)
    if (p) p->ResetLaunchers();
}

void COrv7ObjEquipmentPlayerUnit::StopAll() {
  for (::COrv7ObjEquipment* p : m_apAll)
    if (p) p->StopFiring();
}

}  // namespace ORV
