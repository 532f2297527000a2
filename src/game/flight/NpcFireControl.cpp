/*
 * Decides when an aircraft launches its weapons, in two steps that share the timer fields.
 * UpdateTimers measures how closely the owner's nose points at a valid target and adds up or
 * clears the aim and lock times; UpdateFiring reads those times and the reload state and launches
 * through Fire. Entries of kind 1 use the special shot count and reload, while the others take
 * turns among up to four launchers. A separate delayed shot goes from Arm through UpdateTimers,
 * which raises kPending, to FirePending.
 */
#include "game/flight/NpcFireControl.h"

#include <cmath>

#include "core/math/Random.h"
#include "game/object/core/ObjBase.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmCircle.h"

namespace ORV {

namespace {

constexpr float kTiny = 1.0f / 65536.0f;
constexpr uint32_t kDeadBits = 0x80007Fu;

// Caps the count at the width of m_fLauncherTimer, so an entry with 6 launchers uses 4 and the
// loops stay inside the array.
int32_t LauncherCount(const SFlightWeaponEntry& e) {
  return e.uLauncherCount < COrv7NpcFireControl::kLaunchers ? e.uLauncherCount : COrv7NpcFireControl::kLaunchers;
}

float DistanceSq(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void COrv7NpcFireControl::Reset() {
  m_uFlags = 0;
  for (int32_t i = 0; i < kEntries; ++i) {
    m_fAimTime[i] = m_fLockTime[i] = m_fShotTimer[i] = 0.0f;
    for (float& t : m_fLauncherTimer[i]) t = 0.0f;
  }
  m_fSpecialReload = m_fSpecialInterval = 0.0f;
  m_nSpecialShots = 0;
  m_fPendingDelay = 0.0f;
}

void COrv7NpcFireControl::Arm() { m_fPendingDelay = RandomUnit() + 0.5f; }

COrv7ObjBase* COrv7NpcFireControl::GetValidTarget() const {
  COrv7ObjBase* p = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  if (!p || (p->m_life.m_uFlags & kDeadBits) != 0 || !p->HasState(COrv7ObjBase::kActive)) return nullptr;
  return p;
}

bool COrv7NpcFireControl::IsCircleLocked() const {
  COrv7Obj_Dfm* pDfm = m_pOwner ? m_pOwner->GetDfm() : nullptr;
  COrv7Obj_DfmCircle* pCircle = pDfm ? pDfm->GetCircle() : nullptr;
  return pCircle && (pCircle->m_uFlags & COrv7Obj_DfmCircle::kLocked) != 0;
}

void COrv7NpcFireControl::UpdateTimers(float dt) {
  // Runs before the owner check, so the delay counts down even while no owner is set.
  if (m_fPendingDelay > 0.0f) {
    m_fPendingDelay -= dt;
    if (m_fPendingDelay <= 0.0f && !(m_uFlags & kPending)) m_uFlags |= kPending;
  }
  if (!m_pOwner) return;
  // Cosine between nose and target direction. It stays -1 without a valid target, which clears the
  // aim time for any cone angle below pi.
  float c = -1.0f;
  if (COrv7ObjBase* pTarget = GetValidTarget()) {
    const zylib::Vector4& a = m_pOwner->GetPosition();
    const zylib::Vector4& b = pTarget->GetPosition();
    const float d2 = DistanceSq(a, b);
    // The limit applies to a squared distance, so objects closer than 1/256 of a unit give no
    // direction and the division below stays defined.
    if (d2 >= kTiny) {
      float f[4] = {0.0f, 0.0f, 1.0f, 0.0f};
      m_pOwner->GetForward(f);
      const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
      if (fl > 0.0f) c = ((b.x - a.x) * f[0] + (b.y - a.y) * f[1] + (b.z - a.z) * f[2]) / (std::sqrt(d2) * fl);
    }
  }
  const bool bLocked = IsCircleLocked();
  const COrv7Obj_Flight* pFlight = m_pOwner->m_pFlight;
  for (int32_t i = 0; i < kEntries; ++i) {
    const SFlightWeaponEntry* e = pFlight ? pFlight->GetWeaponEntry(i) : nullptr;
    if (!e) continue;
    if (e->uKind == 1) {
      // A reload that runs out at exactly 0 ends the silence as well.
      const bool bWasReloading = m_fSpecialReload > 0.0f;
      if (bWasReloading) m_fSpecialReload -= dt;
      if (m_fSpecialReload < 0.0f || (bWasReloading && m_fSpecialReload <= 0.0f)) {
        m_fSpecialReload = 0.0f;
        m_nSpecialShots = 0;
      }
    } else {
      for (int32_t l = 0; l < LauncherCount(*e); ++l) {
        if (m_fLauncherTimer[i][l] > 0.0f) m_fLauncherTimer[i][l] -= dt;
      }
    }
    // A cone angle of 0.5 gives a limit near 0.878: a cosine of 0.9 adds dt, while 0.8 starts the
    // time again from 0.
    m_fAimTime[i] = c < std::cos(e->fConeAngle) ? 0.0f : m_fAimTime[i] + dt;
    m_fLockTime[i] = bLocked ? m_fLockTime[i] + dt : 0.0f;
  }
}

// Uses m_pOwner unchecked, so callers must have tested it first.
void COrv7NpcFireControl::Fire(int32_t nWeaponType, int32_t nEntry, int32_t nLockMode) {
  COrv7ArmsLaunchInfo shot;
  shot.Init(nWeaponType, m_pOwner, m_pOwner->GetTarget());
  shot.nPacketValue = nEntry;
  shot.uLockKind = static_cast<uint8_t>(nLockMode);
  m_pOwner->Fire(&shot);
}

void COrv7NpcFireControl::UpdateFiring(float dt) {
  if (!m_pOwner) return;
  COrv7ObjBase* pTarget = GetValidTarget();
  float d2 = 0.0f, s = 1.0f;
  if (pTarget) {
    d2 = DistanceSq(m_pOwner->GetPosition(), pTarget->GetPosition());
    s = pTarget->m_attribute.m_afScale[(m_pOwner->m_attribute.m_uFlags & 0x1u) ? 0 : 1];
  }
  const bool bLocked = IsCircleLocked();
  const COrv7Obj_Flight* pFlight = m_pOwner->m_pFlight;
  for (int32_t i = 0; i < kEntries; ++i) {
    const SFlightWeaponEntry* e = pFlight ? pFlight->GetWeaponEntry(i) : nullptr;
    if (!e) continue;
    const float range = e->fRange * s;
    if (e->uKind == 1) {
      // The call that brings the interval to 0 does not fire; the next one may. After the last
      // shot of the salvo the reload starts, and UpdateTimers sets the shot count back to 0 when
      // it has run out.
      if (m_fSpecialInterval > 0.0f) {
        m_fSpecialInterval -= dt;
      } else if (pTarget && m_nSpecialShots < e->uLauncherCount && m_fSpecialReload <= 0.0f && d2 < range * range) {
        Fire(GetArmsTypeForEquipKind(e->nEquipKind), i, bLocked ? 2 : 1);
        ++m_nSpecialShots;
        m_fSpecialInterval = e->fShotInterval;
        if (m_nSpecialShots >= e->uLauncherCount) m_fSpecialReload = e->fReloadTime;
      }
      continue;
    }
    // Either time is enough: a long lock lets the entry fire even when the nose has just left the
    // cone.
    if (m_fAimTime[i] < e->fAimTime && m_fLockTime[i] < e->fAimTime) continue;
    if (m_fShotTimer[i] > 0.0f) {
      m_fShotTimer[i] -= dt;
      continue;
    }
    // At most one launcher fires per pass. With two launchers, an interval of 0.5 and a reload of
    // 3, the second follows about half a second after the first, then both wait for their reload.
    for (int32_t l = 0; l < LauncherCount(*e); ++l) {
      if (m_fLauncherTimer[i][l] > 0.0f) continue;
      if (pTarget) {
        Fire(GetArmsTypeForEquipKind(e->nEquipKind), i, bLocked ? 2 : 1);
        m_fLauncherTimer[i][l] = e->fReloadTime;
      }
      break;
    }
    m_fShotTimer[i] = e->fShotInterval;
  }
}

void COrv7NpcFireControl::FirePending() {
  // Without a target the flag stays raised, so the shot waits for one.
  if (!(m_uFlags & kPending) || !m_pOwner || !m_pOwner->GetTarget()) return;
  Fire(kPendingWeaponType, 1, 2);
  m_uFlags &= ~kPending;
}

}  // namespace ORV
