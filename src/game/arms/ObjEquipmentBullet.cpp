/*
 * Drives a gun that fires for as long as its trigger is held, through one shot generator whose
 * handle stays in m_generator. Setup collects the barrel matrices; Update then works in a fixed
 * order: the owner's gun state, the generator, the heat. Heat feeds back through m_bOverheated,
 * which makes the next Update stop the generator. Update spends no rounds itself: OnShotLaunched
 * charges ammunition and moves on to the next barrel.
 */
#include "game/arms/ObjEquipmentBullet.h"

#include <cmath>

#include "core/math/Matrix.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/object/core/ObjBase.h"

namespace {
constexpr int32_t kGunPodType = 1;
constexpr int32_t kObjKindGunnerSeat = 5;
constexpr int32_t kHeatSkill = 3;
constexpr int32_t kGunEffect = 39;
}  // namespace

void COrv7ObjEquipment_Bullet::ClearHeat() {
  m_bOverheated = 0;
  m_fHeat = 0.0f;
  m_bHeatLatch = 0;
  m_fFiringTime = 0.0f;
}

// Unlike StopFiring, this writes state 0 whatever the current state or inhibition, and leaves
// m_bFireHeld alone, so a trigger still held can start the gun again.
void COrv7ObjEquipment_Bullet::ResetLaunchers() {
  m_nCurrentBarrel = 0;
  ClearHeat();
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  if (IsOwnerLocalPlayer()) world.SetWeaponState(m_pOwner, COrv7ObjEquipmentWorld::kStateGun, 0);
  if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
}

void COrv7ObjEquipment_Bullet::StopFiring() {
  m_nCurrentBarrel = 0;
  ClearHeat();
  m_bFireHeld = 0;
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  if (IsOwnerLocalPlayer()) {
    const int32_t n = world.GetWeaponState(m_pOwner, COrv7ObjEquipmentWorld::kStateGun);
    const bool bInhibit = world.IsWeaponInhibited(m_pOwner, COrv7ObjEquipmentWorld::kStateGun, 0);
    // States 1 and 2 are the active pair, 0 and 3 the idle pair, with 1 and 3 chosen under
    // inhibition. A gun already idle keeps its state.
    if (n == 2 || n == 1) world.SetWeaponState(m_pOwner, COrv7ObjEquipmentWorld::kStateGun, bInhibit ? 3 : 0);
  }
  if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
}

void COrv7ObjEquipment_Bullet::OnShotLaunched(COrv7ArmsGenerator* /*pGenerator*/, ORV::COrv7Arms* /*pWeapon*/) {
  m_nCurrentBarrel = m_nBarrelCount > 0 ? (m_nCurrentBarrel + 1) % m_nBarrelCount : 0;
  if (m_nWeaponType != kGunPodType) {
    AddAmmo(-1);
    return;
  }
  // The gun pod pays one round for two shots: the counter goes from 2 to 1 for free, then from 1
  // to 0 charges the round and returns to 2.
  if (--m_nShotPairCounter <= 0) {
    AddAmmo(-1);
    m_nShotPairCounter = 2;
  }
}

float COrv7ObjEquipment_Bullet::GetFireInterval() const {
  return COrv7ObjEquipmentWorld::Get().GetFireInterval(m_nWeaponType, m_pOwner);
}

// Null means an index out of range or a barrel without a launch point; the matrix getters then
// fall back to the root or to identity.
const zylib::Matrix44* COrv7ObjEquipment_Bullet::BarrelMatrix(int32_t nLauncher) const {
  if (nLauncher < 0 || nLauncher >= m_nBarrelCount || nLauncher >= kMaxBarrels) return nullptr;
  return m_aBarrels[nLauncher].pMatrix;
}

void COrv7ObjEquipment_Bullet::GetLauncherMatrix(zylib::Matrix44* pOut, int32_t nLauncher,
                                                 int32_t /*nVariant*/) const {
  if (!pOut) return;
  zylib::Matrix44 root;
  COrv7ObjEquipmentWorld::Get().GetOwnerRootMatrix(m_pOwner, &root);
  if (const zylib::Matrix44* p = BarrelMatrix(nLauncher)) pOut->Multiply(root, *p);  // barrel x root
  else *pOut = root;
}

void COrv7ObjEquipment_Bullet::GetLauncherLocalMatrix(zylib::Matrix44* pOut, int32_t nLauncher,
                                                      int32_t /*nVariant*/) const {
  if (!pOut) return;
  if (const zylib::Matrix44* p = BarrelMatrix(nLauncher)) *pOut = *p;
  else pOut->SetIdentity();
}

void COrv7ObjEquipment_Bullet::Setup() {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  for (SBarrel& b : m_aBarrels) b = SBarrel{};
  m_nBarrelCount = 0;
  if (m_nWeaponType == kGunPodType) {
    // The old mode is restored at the end of this branch, so an early return must not be added in
    // between.
    const int32_t nOldMode = world.SetDisplayMode(m_pOwner, 0);
    for (int32_t k = 0; k < kMaxBarrels && m_nBarrelCount < kMaxBarrels; ++k) {
      zylib::Matrix44* p = nullptr;
      if (world.GetLaunchPoints(m_pOwner, 170 + 12 * m_nVariant + k, 1, &p) > 0 && p) {
        // Points are packed from barrel 0 while nIndex keeps the searched offset: if only k = 1 is
        // found, barrel 0 holds it with nIndex 1.
        m_aBarrels[m_nBarrelCount].pMatrix = p;
        m_aBarrels[m_nBarrelCount].nIndex = k;
        ++m_nBarrelCount;
      }
    }
    if (m_nBarrelCount < 1) m_nBarrelCount = 1;  // a barrel without a point fires from the owner
    for (int32_t i = 0; i < 4; ++i) world.ShowMeshGroup(m_pOwner, 128 + i, i == m_nVariant);
    world.SetDisplayMode(m_pOwner, nOldMode);
    SetAmmo(999, 999);
  } else {
    zylib::Matrix44* ap[kMaxBarrels] = {};
    int32_t n = world.GetLaunchPoints(m_pOwner, 64, kMaxBarrels, ap);
    n = n < 0 ? 0 : (n > kMaxBarrels ? kMaxBarrels : n);
    for (int32_t i = 0; i < n; ++i) {
      m_aBarrels[i].pMatrix = ap[i];
      m_aBarrels[i].nIndex = i;
    }
    m_nBarrelCount = n;
    if (n > 0) SetAmmo(kUnlimited, kUnlimited);
  }
  ClearHeat();
  m_nShotPairCounter = 2;
}

void COrv7ObjEquipment_Bullet::Update(float fDelta) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  const bool bLocal = IsOwnerLocalPlayer();
  const bool bTrigger = m_bFireHeld && m_uAmmo != 0;
  constexpr int32_t kGun = COrv7ObjEquipmentWorld::kStateGun;
  if (bLocal && m_nWeaponType != kGunPodType && m_nWeaponType != 26) {
    const int32_t n = world.GetWeaponState(m_pOwner, kGun);
    const bool bInhibit = world.IsWeaponInhibited(m_pOwner, kGun, 0);
    if (!bTrigger) {
      if (n == 2 || n == 1) world.SetWeaponState(m_pOwner, kGun, bInhibit ? 3 : 0);
      m_fFiringTime = 0.0f;
    } else {
      if (n == 0 || n == 3) {
        world.StartWeaponEffect(m_pOwner, kGunEffect);
        world.SetWeaponState(m_pOwner, kGun, bInhibit ? 1 : 2);
      }
      m_fFiringTime += fDelta;
    }
  }
  const int32_t nGunState = world.GetWeaponState(m_pOwner, kGun);

  const bool bFiring = m_bFireHeld && !m_bOverheated;
  if (!bFiring) {
    if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
  } else if (m_uAmmo == 0 && m_nWeaponType == kGunPodType) {
    world.RequestHudMessage(21);
  } else if (!world.IsGeneratorRunning(m_generator) && (!bLocal || nGunState == 2 || nGunState == 1)) {
    // For a local owner the generator waits for an active gun state, which is why the state block
    // runs first; other owners start at once. The running check keeps a held trigger from creating
    // a second generator.
    COrv7ArmsLaunchInfo shot;
    shot.Init(m_nWeaponType, m_pOwner, nullptr);
    world.CreateGenerator(shot, this, &m_generator);
  }

  if (bLocal && m_nWeaponType != kGunPodType) {
    if (bFiring) world.OnGunFiring(fDelta);
    else world.OnGunIdle(fDelta);
  }

  const bool bBot = m_pOwner && m_pOwner->IsBot();
  const bool bGunner = m_pOwner && m_pOwner->GetKind() == kObjKindGunnerSeat;
  if ((bLocal || bBot) && !bGunner) {
    float fScale = 1.0f;
    float fSkill = 1.0f;
    if (bLocal && world.CheckSkillEffect(kHeatSkill, &fSkill) && std::isfinite(fSkill)) fScale = fSkill;
    // A bot's gun fills its heat in 13% of the usual time, so 10 becomes 1.3, and below it takes
    // four times as long to cool.
    if (bBot && !bLocal) fScale *= 0.13f;
    const float fHeatTime = world.GetGunHeatTime(m_nWeaponType, m_pOwner) * fScale;
    if (fHeatTime != 0.0f) {
      const float fCoolTime = world.GetGunCoolTime(m_nWeaponType, m_pOwner) * (bBot && !bLocal ? 4.0f : 1.0f);
      if (!bFiring) {
        // After overheating, the latch freezes the heat until the trigger is released or the slot
        // is deselected. Then a cool time of 2 with fDelta 0.5 removes 0.25 per call.
        // m_bOverheated clears only when heat reaches zero, not as soon as it drops below 1.
        if (!m_bHeatLatch) m_fHeat = fCoolTime > 0.0f ? m_fHeat - fDelta / fCoolTime : 0.0f;
        if (!m_bHeatLatch && !(m_fHeat > 0.0f)) {
          m_fHeat = 0.0f;
          m_bOverheated = 0;
        }
      } else {
        m_fHeat += fDelta / fHeatTime;
        if (m_fHeat >= 1.0f) {
          m_fHeat = 1.0f;
          m_bOverheated = 1;
          m_bHeatLatch = 1;
        }
      }
      if (world.IsGunHeatSuppressed()) ClearHeat();
    }
  }
  // Cleared after the heat step, so cooling begins on the Update following the release.
  if (!m_bFirePressed || !m_bSelected) m_bHeatLatch = 0;
}

// A slot of another class has no heat to check, so its held trigger alone counts as firing.
bool IsEquipmentGunFiring(const COrv7ObjEquipment* pSlot) {
  if (!pSlot || !pSlot->m_bFireHeld) return false;
  const auto* pGun = dynamic_cast<const COrv7ObjEquipment_Bullet*>(pSlot);
  return !pGun || !pGun->m_bOverheated;
}
