/*
 * Launches single missiles from a ring of rails, each with its own flags and reload timer. A fire
 * press turns the current rail from kLoaded to kRequested, and a later step of Update hands a
 * requested rail to Launch, which creates the shot and leaves the rail kReloading or kEmpty.
 * Update also counts the timers down to kLoaded and refills the slot once its ammunition runs out.
 * For a local owner, launching also depends on the reported weapon state.
 */
#include "game/arms/ObjEquipmentMissile.h"

#include <cmath>

#include "core/math/Matrix.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/object/core/ObjBase.h"

namespace {
constexpr float kLockWindow = 4.0f;
constexpr uint32_t kDfmLocked = 0x1;
constexpr uint32_t kDfmInner = 0x8;
constexpr int32_t kInnerLaunchCue = 42;
constexpr int32_t kReloadSkill = 18;
constexpr int32_t kMissileEffect = 40;
}  // namespace

float COrv7ObjEquipment_Missile::ReloadTime() const {
  return COrv7ObjEquipmentWorld::Get().GetMissileReloadTime(m_nWeaponType, m_pOwner);
}

void COrv7ObjEquipment_Missile::ResetLaunchers() {
  m_nCurrentRail = 0;
  m_fLockWindow = 0.0f;
  for (int32_t i = 0; i < kRails; ++i) {
    SRail& r = m_aRails[i];
    r.fReloadTimer = 0.0f;
    // Rails beyond the ammunition start empty: with 1 round, rail 0 is loaded and the later ones
    // are kEmpty. Unlimited ammunition loads them all.
    r.uFlags = m_uAmmo != kUnlimited && static_cast<uint32_t>(i) >= m_uAmmo ? kEmpty : kLoaded;
  }
  if (IsOwnerLocalPlayer()) COrv7ObjEquipmentWorld::Get().SetWeaponState(m_pOwner, COrv7ObjEquipmentWorld::kStateMissile, 0);
  m_nPendingReloads = 0;
}

float COrv7ObjEquipment_Missile::GetReloadProgress(int32_t nLauncher) const {
  if (!IsRail(nLauncher)) return 0.0f;
  const SRail& r = m_aRails[nLauncher];
  if (r.uFlags & kEmpty) return 0.0f;
  if (r.uFlags & (kLoaded | kRequested)) return 1.0f;
  const float fTime = ReloadTime();
  if (!(fTime > 0.0f)) return 1.0f;
  // A timer at 3 with a reload time of 4 gives 0.25.
  const float f = 1.0f - r.fReloadTimer / fTime;
  return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

void COrv7ObjEquipment_Missile::FinishReload() {
  if (m_uAmmo == 0 || !IsRail(m_nCurrentRail)) return;
  SRail& r = m_aRails[m_nCurrentRail];
  if (r.uFlags & kReloading) {
    r.uFlags = kLoaded;
    r.fReloadTimer = 0.0f;
  }
}

bool COrv7ObjEquipment_Missile::IsLauncherReady(int32_t nLauncher) const {
  return IsRail(nLauncher) && (m_aRails[nLauncher].uFlags & (kLoaded | kRequested)) != 0;
}

void COrv7ObjEquipment_Missile::SetLauncherReady(int32_t nLauncher, bool bReady) {
  if (!IsRail(nLauncher)) return;
  // Setting ready also sets kRequested, so Update can launch this rail without a new fire press.
  if (bReady) m_aRails[nLauncher].uFlags |= kLoaded | kRequested;
  else m_aRails[nLauncher].uFlags &= ~(kLoaded | kRequested);
}

void COrv7ObjEquipment_Missile::GetLauncherMatrix(zylib::Matrix44* pOut, int32_t nLauncher,
                                                  int32_t /*nVariant*/) const {
  if (!pOut) return;
  zylib::Matrix44 root;
  COrv7ObjEquipmentWorld::Get().GetOwnerRootMatrix(m_pOwner, &root);
  const zylib::Matrix44* p = IsRail(nLauncher) ? m_aRails[nLauncher].pMatrix : nullptr;
  if (p) pOut->Multiply(root, *p);  // rail x root
  else *pOut = root;
}

void COrv7ObjEquipment_Missile::Setup() {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  m_nRailCount = kRails;
  for (int32_t i = 0; i < kRails; ++i) {
    SRail& r = m_aRails[i];
    r = SRail{};
    zylib::Matrix44* p = nullptr;
    if (world.GetLaunchPoints(m_pOwner, 65 + i, 1, &p) > 0) r.pMatrix = p;
    world.ShowMeshGroup(m_pOwner, 65 + i, true);
    r.nIndex = i;
    r.uFlags = kLoaded;
  }
  SetAmmo(999, 999);
}

void COrv7ObjEquipment_Missile::Launch(int32_t nRail, bool bLocal) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  SRail& r = m_aRails[nRail];
  r.uFlags &= ~kRequested;
  ORV::COrv7ObjBase* pTarget = bLocal ? world.GetLockedTarget(m_pOwner) : nullptr;
  COrv7ArmsLaunchInfo shot;
  shot.Init(m_nWeaponType, m_pOwner, pTarget);
  shot.nSalvoBase = nRail;
  if (r.pMatrix) {
    // A rail without a launch point keeps the owner's own locator.
    zylib::Matrix44 m;
    GetLauncherMatrix(&m, nRail, 0);
    for (int k = 0; k < 3; ++k) {
      zylib::Vector4 row = m.row[k];
      // Each axis is scaled to unit length so that scale in the matrices does not reach the shot's
      // rotation: (0, 3, 0) becomes (0, 1, 0). A zero axis is left as it is, avoiding a division
      // by zero.
      const float f = row.x * row.x + row.y * row.y + row.z * row.z;
      if (f > 0.0f) {
        const float fInv = 1.0f / __builtin_sqrtf(f);
        row.x *= fInv;
        row.y *= fInv;
        row.z *= fInv;
      }
      row.w = 0.0f;
      shot.locator.m_mtxRotation.row[k] = row;
    }
    shot.locator.m_vPosition = zylib::Vector4{m.row[3].x, m.row[3].y, m.row[3].z, 1.0f};
  }
  if (world.IsOnlinePlay() && world.IsPlayerHelicopter(pTarget)) shot.bPlayerTarget = 1;
  uint32_t uDfm = 0;
  if (bLocal && world.GetDfmLaunchState(m_pOwner, &uDfm)) {
    const bool bLocked = (uDfm & kDfmLocked) != 0;
    const bool bInner = (uDfm & kDfmInner) != 0;
    shot.uLaunchMode = !bLocked ? 1 : (bInner ? 3 : 2);
    if (bLocked) {
      world.PlayDfmLaunchVibration(bInner);
      if (bInner) world.PlaySoundCue(1, kInnerLaunchCue, 100);
      world.SetHudDisplayFlag(bInner ? 2u : 1u);
      if (bInner) world.CountDfmLaunch();
    }
  }
  world.CreateGenerator(shot, this, nullptr);
  AddAmmo(-1);
  r.fReloadTimer = ReloadTime() * (world.IsFastReload() ? 0.75f : 1.0f);
  r.fReloadRate = 1.0f;
  // Judged after the round is spent. With two rails, going from 3 rounds to 2 still leaves one for
  // each rail, so this one reloads; going from 2 to 1 leaves a round only for the other rail, so
  // this one stays empty.
  r.uFlags = IsUnlimited() || m_uAmmo >= static_cast<uint32_t>(m_nRailCount) ? kReloading : kEmpty;
}

void COrv7ObjEquipment_Missile::Update(float fDelta) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  float fSkill = 1.0f;
  float fRate = 1.0f;
  if (IsOwnerLocalPlayer() && world.CheckSkillEffect(kReloadSkill, &fSkill) && std::isfinite(fSkill)) fRate = fSkill;
  for (int32_t i = 0; i < kRails; ++i) {
    SRail& r = m_aRails[i];
    if (!(r.uFlags & kReloading)) continue;
    r.fReloadTimer -= r.fReloadRate * fDelta * fRate;
    if (r.fReloadTimer > 0.0f) continue;
    r.fReloadTimer = 0.0f;
    r.uFlags = kLoaded;
    if (m_nPendingReloads > 0) {
      --m_nPendingReloads;
      AddAmmo(1);
    }
  }

  const bool bLocal = IsOwnerLocalPlayer();
  constexpr int32_t kState = COrv7ObjEquipmentWorld::kStateMissile;
  // Read before the state is changed below, so a change made in this call can open the launch gate
  // on the next Update at the earliest.
  const int32_t nReported = bLocal ? world.GetReportedWeaponState(m_pOwner, kState) : 0;
  if (bLocal) {
    const int32_t nState = world.GetWeaponState(m_pOwner, kState);
    const bool bInhibit = world.IsWeaponInhibited(m_pOwner, kState, 0);
    const bool bReady = m_bSelected && m_uAmmo != 0;
    const bool bLock = world.HasLock(m_pOwner);
    const bool bLocked = bLock && bReady;
    if (!bReady) m_fLockWindow = 0.0f;
    // Pressing fire without a lock keeps the weapon state active for the length of kLockWindow,
    // and each further press restarts it. The window does not run down while a lock is held.
    if (m_bFirePressed && bReady && !bLock) {
      m_fLockWindow = kLockWindow;
    } else if (!bLock && m_fLockWindow > 0.0f) {
      m_fLockWindow -= fDelta;
      if (m_fLockWindow < 0.0f) m_fLockWindow = 0.0f;
    }
    if (bLocked || m_fLockWindow > 0.0f) {
      if (nState == 0 || nState == 3) {
        world.StartWeaponEffect(m_pOwner, kMissileEffect);
        world.SetWeaponState(m_pOwner, kState, bInhibit ? 1 : 2);
      }
    } else if (nState == 2 || nState == 1) {
      world.SetWeaponState(m_pOwner, kState, bInhibit ? 3 : 0);
    }
  }

  if (m_bFirePressed && m_bSelected && m_uAmmo != 0 && IsRail(m_nCurrentRail)) {
    SRail& r = m_aRails[m_nCurrentRail];
    if (r.uFlags & kLoaded) {
      r.uFlags = (r.uFlags & ~kLoaded) | kRequested;
      r.fReloadTimer = 0.0f;
      // The ring advances on the request, not on the launch, so the next press uses the next rail
      // even while this one still waits.
      m_nCurrentRail = (m_nCurrentRail + 1) % m_nRailCount;
    }
  }

  if (!bLocal || nReported == 2) {
    for (int32_t k = 0; k < m_nRailCount; ++k) {
      // Starting at the current rail and wrapping takes waiting rails in ring order; the break
      // limits launches to one per Update.
      const int32_t i = (m_nCurrentRail + k) % m_nRailCount;
      if (!(m_aRails[i].uFlags & kRequested)) continue;
      Launch(i, bLocal);
      break;
    }
  }

  // Out of ammunition, the rails reload at half rate, so a time of 4 takes 8 before any skill
  // factor. Each of the first two rails to finish adds one round through m_nPendingReloads, and a
  // count above zero keeps this block from restarting the timers every frame.
  if (m_uAmmo == 0 && m_nPendingReloads == 0) {
    const float fTime = ReloadTime();
    for (int32_t k = 0; k < m_nRailCount; ++k) {
      SRail& r = m_aRails[(m_nCurrentRail + k) % m_nRailCount];
      r.uFlags = (r.uFlags & ~kEmpty) | kReloading;
      r.fReloadTimer = fTime;
      r.fReloadRate = 0.5f;
    }
    m_nPendingReloads = 2;
  }
}
