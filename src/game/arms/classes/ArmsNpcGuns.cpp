/*
 * Runs three owner-bound weapons: a close-in gun (type 47), a burst gun (type 46) and a trail
 * weapon (type 53). Launch copies the owner's weapon record into members, and Update then runs the
 * timers. The close-in gun holds one enemy missile or bomb and hits it when a countdown ends. The
 * other two request segment tests in Update and read the results in ApplyBehavior, which must
 * follow it because the next Update drops the requests. For the two guns, MakeShot supplies the
 * start, velocity and life of single bullets.
 */
#include "game/arms/classes/ArmsNpcGuns.h"

#include <cmath>

#include "app/info/InfoTables.h"
#include "game/effect/Effect.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsOwnLogic.h"
#include "game/arms/classes/ArmsOwnerData.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/arms/ArmsCarriers.h"
#include "sound/ArmsSound.h"

namespace ORV {

namespace {

// Record speeds are in km/h and become m/s: 3600 gives 1000.
constexpr float kKmh = 0.2777778f;
constexpr float kDeg = 0.017453292f;
constexpr float kNearZero = 0.000015258789f;

// The record's value when finite, else the member's.
void Take(float* pMember, float fRecord) {
  if (std::isfinite(fRecord)) *pMember = fRecord;
}

// a / b when b is above 0 and the quotient finite, else 0.
float SafeQuotient(float a, float b) {
  // Written as a negation so that a NaN divisor also gives 0.
  if (!(b > 0.0f)) return 0.0f;
  const float q = a / b;
  return std::isfinite(q) ? q : 0.0f;
}

// Without a type row the class and sound kind keep their earlier values.
void InitType(COrv7Arms* p, int32_t nType) {
  p->m_nTypeId = nType;
  if (const SArmsTypeRow* r = GetArmsTypeRow(nType)) {
    p->m_nArmsClass = r->nArmsClass;
    p->m_nSoundKind = r->nSoundKind;
  }
}

const char* ClassName(int32_t nType) {
  const SArmsClassRow* r = GetArmsClassRow(nType);
  if (r) return r->pszName;
  const SArmsTypeRow* t = GetArmsTypeRow(nType);
  return t ? t->pszClass : nullptr;
}

COrv7ArmsDropWorld* Segments() {
  COrv7ArmsManager* p = COrv7ArmsManager::GetInstance();
  return p ? p->m_bombSim.GetWorld() : nullptr;
}

COrv7ObjBase* PlayerObj() {
  const COrv7ObjManager* p = CurrentObjManager();
  return p ? p->GetPlayerObj() : nullptr;
}

// Without a manager the hit is dropped.
void ReportToManager(COrv7Arms* pWeapon, COrv7ObjBase* pObj, const COrv7IntersectRequest& r, float fDamage) {
  COrv7ArmsManager* p = COrv7ArmsManager::GetInstance();
  if (!p) return;
  const zylib::Vector4& at = r.m_vHitPosition;
  p->ReportHit(pWeapon, pObj, r.m_nKind, zylib::Vector4{at.x, at.y, at.z, 1.0f}, fDamage);
}

zylib::Vector4 Forward(const COrv7ObjBase& o) { return o.m_current.m_mtxRotation.row[2]; }

}  // namespace

// The same n gives the same direction, since n seeds the pitch and n + 1 the yaw. A draw of 0 maps
// to -fSpread and 32767 to +fSpread. The addition is done unsigned, so the largest n wraps instead
// of overflowing.
zylib::Vector4 ArmsShotDirection(const zylib::Vector4& d, int32_t n, float fSpread) {
  uint32_t u1 = static_cast<uint32_t>(n);
  uint32_t u2 = static_cast<uint32_t>(n) + 1u;
  const float fPitch = (static_cast<float>(StepArmsRandom(&u1)) / 32767.0f * 2.0f - 1.0f) * fSpread;
  const float fYaw = (static_cast<float>(StepArmsRandom(&u2)) / 32767.0f * 2.0f - 1.0f) * fSpread;
  return TurnArmsDirection(d, fYaw, fPitch);
}

// ---- shared ----

bool COrv7ArmsController::IsControllerFinished(float fLife) const {
  const COrv7ObjBase* pOwner = m_ownerHandle.Get();
  // An age equal to fLife still runs; only a greater one ends the weapon.
  return !pOwner || pOwner->m_life.IsDead() || m_fAge > fLife;
}

const SArmsWeaponRecord* COrv7ArmsController::OwnerRecord() const {
  return GetOwnerWeaponRecord(m_ownerHandle.Get(), m_uSalvoIndex);
}

// ---- close-in gun ----

COrv7Arms_NpcCIWS::COrv7Arms_NpcCIWS() { InitType(this, 47); }
// Only this constructor raises s_nLive, and Terminate lowers it. The void* itself is not used.
COrv7Arms_NpcCIWS::COrv7Arms_NpcCIWS(void*) : COrv7Arms_NpcCIWS() { ++s_nLive; }
const char* COrv7Arms_NpcCIWS::GetName() const { return ClassName(47); }

void COrv7Arms_NpcCIWS::Launch(const SArmsSpawnRecord& spawn) {
  COrv7Arms::Launch(spawn);
  m_nSeedA = m_nSeedB = MakeArmsSeed(m_nShotSerial, GetOwner());
  // Without a record the members keep their values. The record's drop is stored with its sign
  // turned, its angle goes from degrees to radians, and its interval becomes the time a target is
  // held before the hit.
  if (const SArmsWeaponRecord* r = OwnerRecord()) {
    Take(&m_fLife, r->fDuration);
    Take(&m_fMuzzleSpeed, r->fSpeed * kKmh);
    Take(&m_fSpread, r->fSpread);
    m_fDamage = static_cast<float>(r->uDamage);
    Take(&m_fDrop, -r->fDrop);
    Take(&m_fScatter, r->fScatter);
    Take(&m_fEngageTime, r->fInterval);
    Take(&m_fRange, r->fRange);
    Take(&m_fCone, r->fAngle * kDeg);
  }
  // Bullets live long enough to fly a tenth beyond the range: range 2000 at speed 1000 gives 2.2
  // seconds. A speed of 0 gives a life of 0.
  m_fBulletLife = SafeQuotient(m_fRange * 1.1f, m_fMuzzleSpeed);
  m_vVelocity = spawn.launcherVelocity;
}

void COrv7Arms_NpcCIWS::Terminate() {
  CEffect::StopEffect(m_nEffect);
  m_nEffect = -1;
  --s_nLive;
}

// pOwner must not be null; Update checks it before it calls Search. A weapon already held by a gun
// is refused, so two guns do not share a target. The finishing-shot flag counts only for the
// missile list.
bool COrv7Arms_NpcCIWS::Takes(COrv7Arms* w, const COrv7ObjBase* pOwner, bool bMissileList) const {
  if (!w || w == this || w->m_nTeam == pOwner->m_nSide) return false;
  if ((w->m_uFlags & COrv7Arms::kHeldByGun) || (bMissileList && (w->m_uFlags & COrv7Arms::kFinishingShot))) return false;
  if ((w->m_uFlags & COrv7Arms::kFinished) || w->IsFinished()) return false;
  const zylib::Vector4& a = m_current.m_vPosition;
  const zylib::Vector4& b = w->m_current.m_vPosition;
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A distance of 0 is refused because it divides the cosine below; the negated form also refuses
  // NaN.
  if (!(d > 0.0f && d < m_fRange)) return false;
  const zylib::Vector4 f = Forward(*pOwner);
  const float fLen = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
  if (!(fLen > 0.0f)) return false;
  // Rounding can push the cosine slightly past 1, where acos would give NaN, hence the clamp.
  const float c = std::fmax(-1.0f, std::fmin(1.0f, (f.x * dx + f.y * dy + f.z * dz) / (fLen * d)));
  const float fAngle = std::acos(c);
  // acos gives no negative angle, so the upper limit decides and m_fCone acts as a half-angle.
  // With 30 degrees, a target 29 degrees off the owner's forward axis is taken and one at 31 is
  // not.
  return fAngle >= -m_fCone && fAngle < m_fCone;
}

// Takes the first match in list order, not the nearest, and looks at bombs only when no missile
// fits. The flag set on the target keeps other guns off it.
bool COrv7Arms_NpcCIWS::Search(COrv7ObjBase* pOwner) {
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  if (!pManager) return false;
  COrv7Arms* pFound = nullptr;
  for (int32_t i = 0; !pFound && i < pManager->m_missiles.GetCount(); ++i) {
    if (Takes(pManager->m_missiles.At(i), pOwner, true)) pFound = pManager->m_missiles.At(i);
  }
  for (int32_t i = 0; !pFound && i < pManager->m_bombs.GetCount(); ++i) {
    if (Takes(pManager->m_bombs.At(i), pOwner, false)) pFound = pManager->m_bombs.At(i);
  }
  if (!pFound) return false;
  m_target.Set(pFound);
  pFound->m_uFlags |= COrv7Arms::kHeldByGun;
  m_fEngageTimer = m_fEngageTime;
  m_nEngaged = 1;
  return true;
}

void COrv7Arms_NpcCIWS::Update(float fDelta) {
  COrv7Arms::Update(fDelta);
  COrv7ObjBase* pOwner = m_ownerHandle.Get();
  if (IsFinished() || !pOwner) return;
  if (!m_nEngaged) Search(pOwner);
  if (m_nEngaged) m_nEffect = CEffect::StartArmsEffect(0, this);
  if (!(m_uFlags & kLiveShot) || !m_nEngaged) return;
  m_fEngageTimer -= fDelta;
  COrv7Arms* pTarget = m_target.Get();
  // The target has gone by itself; dropping the engagement lets the next Update search again.
  if (!pTarget) {
    m_target.Clear();
    m_nEngaged = 0;
    return;
  }
  const zylib::Vector4& a = m_current.m_vPosition;
  const zylib::Vector4& b = pTarget->m_current.m_vPosition;
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  // When gun and target coincide the old aim stays, which avoids dividing by a zero length.
  if (std::fabs(dx) >= kNearZero || std::fabs(dy) >= kNearZero || std::fabs(dz) >= kNearZero) {
    const float r = 1.0f / std::sqrt(dx * dx + dy * dy + dz * dz);
    m_vAim = zylib::Vector4{dx * r, dy * r, dz * r, 0.0f};
  }
  // The countdown decides the hit, not the bullets from MakeShot. With an engage time of 1.0 and
  // steps of 0.25, the update that finds the target already leaves 0.75; the fourth reaches 0,
  // which is not below it, and the fifth hits.
  if (m_fEngageTimer < 0.0f) {
    if (COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance()) {
      pManager->HitObject(pTarget, nullptr, zylib::Vector4{b.x, b.y, b.z, 1.0f}, -1, 0.0f);
    }
    m_target.Clear();
    m_nEngaged = 0;
  }
}

void COrv7Arms_NpcCIWS::MakeShot(int32_t n, SArmsShotRecord* pOut) {
  if (!pOut) return;
  const COrv7ObjBase* pOwner = m_ownerHandle.Get();
  const zylib::Vector4 at = pOwner ? pOwner->GetPosition() : m_current.m_vPosition;
  pOut->position = zylib::Vector4{at.x, at.y, at.z, 0.0f};
  // The scattered direction is stored back, so a further shot before Update aims again scatters
  // from this one.
  m_vAim = ArmsShotDirection(m_vAim, n, m_fSpread);
  pOut->velocity = zylib::Vector4{m_vAim.x * m_fMuzzleSpeed, m_vAim.y * m_fMuzzleSpeed, m_vAim.z * m_fMuzzleSpeed, 0.0f};
  pOut->fLife = m_fBulletLife;
}

// ---- burst gun ----

COrv7Arms_NpcMassiveBullet::COrv7Arms_NpcMassiveBullet() { InitType(this, 46); }
COrv7Arms_NpcMassiveBullet::COrv7Arms_NpcMassiveBullet(void*) : COrv7Arms_NpcMassiveBullet() { ++s_nLive; }
const char* COrv7Arms_NpcMassiveBullet::GetName() const { return ClassName(46); }

// The stored pointer is used only while the sound object still matches the id words saved by
// MakeSound.
COrv7ArmsSoundBase* COrv7Arms_NpcMassiveBullet::LiveSound() const {
  return IsSoundObjectLive(m_pSound, m_auSoundId) ? m_pSound : nullptr;
}

void COrv7Arms_NpcMassiveBullet::MakeSound() {
  // An installed creator stands in for the burst's own sound.
  m_pSound = ArmsSoundCreatorSlot() ? CreateArmsSound(this) : CreateMassiveBulletSound(this);
  m_auSoundId[0] = m_pSound ? m_pSound->GetIdWord(0) : 0;
  m_auSoundId[1] = m_pSound ? m_pSound->GetIdWord(1) : 0;
}

void COrv7Arms_NpcMassiveBullet::Launch(const SArmsSpawnRecord& spawn) {
  COrv7Arms::Launch(spawn);
  m_nSeedA = m_nSeedB = MakeArmsSeed(m_nShotSerial, GetOwner());
  float fBurstTime = 0.0f, fRange = 0.0f;
  // Some record fields have another meaning here: the interval is the time between hit tests, and
  // the scatter is the time between bullets.
  if (const SArmsWeaponRecord* r = OwnerRecord()) {
    Take(&m_fMuzzleSpeed, r->fSpeed * kKmh);
    Take(&m_fSpread, r->fSpread);
    m_fDamage = static_cast<float>(r->uDamage);
    Take(&m_fDrop, -r->fDrop);
    Take(&m_fHitRadius, r->fRadius);
    Take(&m_fCheckInterval, r->fInterval);
    Take(&m_fBurstInterval, r->fScatter);
    Take(&fBurstTime, r->fBurstTime);
    Take(&fRange, r->fRange);
  }
  m_vVelocity = spawn.launcherVelocity;
  // The burst time divided by the bullet interval, cut to a whole number: 2.0 / 0.25 gives 8. A
  // zero interval gives 0, which is raised to one bullet. The cap is the largest float below 2^31,
  // as converting a greater value to int32_t would be undefined.
  const float fCount = SafeQuotient(fBurstTime, m_fBurstInterval);
  m_nBulletCount = fCount >= 2147483520.0f ? 2147483520 : static_cast<int32_t>(fCount);
  if (m_nBulletCount < 1) m_nBulletCount = 1;
  uint32_t u = static_cast<uint32_t>(m_nSeedB);
  m_fStartDelay = static_cast<float>(StepArmsRandom(&u)) / 32767.0f * 0.1f;
  m_fBulletLife = SafeQuotient(fRange, m_fMuzzleSpeed);
  const float fInterval = m_fBurstInterval > 0.0f ? m_fBurstInterval : 0.0f;
  // Lasts until the final bullet has flown out: 8 bullets at 0.25, a delay of 0.05 and a bullet
  // life of 1.5 give 3.55 seconds.
  m_fLife = static_cast<float>(m_nBulletCount) * fInterval + m_fStartDelay + m_fBulletLife;
  m_fCheckTimer = 0.0f;
  // Without a positive interval, radius and damage the timer stays 0, and Update then makes no hit
  // tests. Otherwise the first test falls at a random point within the first nine tenths of the
  // interval.
  if (m_fCheckInterval > 0.0f && m_fHitRadius > 0.0f && m_fDamage > 0.0f) {
    m_fCheckTimer = static_cast<float>(StepArmsRandom(&u) % 100) * 0.01f * m_fCheckInterval * 0.9f;
  }
  m_nSeedB = static_cast<int32_t>(u);
  m_nFireEffect = CEffect::StartArmsEffect(0, this);
  m_bSoundOn = 1;
  MakeSound();
}

void COrv7Arms_NpcMassiveBullet::Terminate() {
  CEffect::StopEffect(m_nFireEffect);
  CEffect::StopEffect(m_nStartEffect);
  m_nFireEffect = m_nStartEffect = -1;
  // The sound must be ended before the id words are cleared, because LiveSound compares against
  // them.
  if (COrv7ArmsSoundBase* p = LiveSound()) p->SetPhase(kTaskFinished);
  m_pSound = nullptr;
  m_auSoundId[0] = m_auSoundId[1] = 0;
  // With this at 0, MakeShot does not create the sound anew.
  m_bSoundOn = 0;
  --s_nLive;
}

void COrv7Arms_NpcMassiveBullet::Update(float fDelta) {
  COrv7Arms::Update(fDelta);
  m_pHitRequest = nullptr;
  if (IsFinished()) return;
  if (m_fStartDelay > 0.0f) {
    m_fStartDelay -= fDelta;
    if (m_fStartDelay <= 0.0f) {
      m_fStartDelay = 0.0f;
      // Play types 2..5 choose effects 48..51; other types, or no current mission, keep 47.
      int32_t nEffect = 47;
      const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
      if (nMission >= 0) {
        const int32_t nPlay = COrv7MissionInformation::GetInstance().GetPlayType(nMission);
        if (nPlay >= 2 && nPlay <= 5) nEffect = 46 + nPlay;
      }
      m_nStartEffect = CEffect::StartEffect(nEffect, this);
    }
  }
  if (!(m_uFlags & kLiveShot) || !(m_fCheckTimer > 0.0f)) return;
  m_fCheckTimer -= fDelta;
  if (!(m_fCheckTimer < 0.0f)) return;
  m_fCheckTimer = m_fCheckInterval;
  COrv7ObjBase* pOwner = m_ownerHandle.Get();
  COrv7ArmsDropWorld* w = Segments();
  if (!pOwner || !w) return;
  zylib::CZyLocator fire;
  pOwner->GetFireLocator(&fire, m_nTypeId);
  // One segment stands for the whole burst. Its scatter always uses seed 0, so the offset from the
  // fire direction is the same at each test, and speed times bullet life gives back the record's
  // range.
  const zylib::Vector4 d = ArmsShotDirection(fire.m_mtxRotation.row[2], 0, m_fSpread);
  const float k = m_fMuzzleSpeed * m_fBulletLife;
  const zylib::Vector4& a = m_current.m_vPosition;
  const zylib::Vector4 b{a.x + d.x * k, a.y + d.y * k, a.z + d.z * k, a.w};
  m_pHitRequest = w->RequestSegment(a, b, m_fHitRadius, 64, pOwner->m_nSerial, false);
}

void COrv7Arms_NpcMassiveBullet::ApplyBehavior(float) {
  COrv7IntersectRequest* r = m_pHitRequest;
  // Cleared before any return, so a request is handled once at most.
  m_pHitRequest = nullptr;
  COrv7ArmsDropWorld* w = Segments();
  if (!r || !w) return;
  w->FetchResult(r);
  if (!r->HasHit()) return;
  COrv7ObjBase* pObj = r->m_hitObject.Get();
  if (!pObj) return;
  const COrv7ObjBase* pOwner = m_ownerHandle.Get();
  // An owner that is not a player does not hurt its own side. For a player owner, or once the
  // owner is gone, the side is not compared.
  if (pOwner && !pOwner->IsPlayer() && pObj->m_nSide == pOwner->m_nSide) return;
  if (pObj->IsPlayer()) {
    const COrv7ObjBase* pPlayer = ArmsPlayerByKind(pObj);
    if (pPlayer && ObjWorld().IsPlayerFlagB(pPlayer)) return;
  }
  ReportToManager(this, pObj, *r, m_fDamage);
}

void COrv7Arms_NpcMassiveBullet::MakeShot(int32_t n, SArmsShotRecord* pOut) {
  if (!pOut) return;
  zylib::CZyLocator fire;
  if (COrv7ObjBase* pOwner = m_ownerHandle.Get()) {
    pOwner->GetFireLocator(&fire, m_nTypeId);
  } else {
    // With the owner gone, bullets leave from the weapon's own pose.
    fire = m_current;
  }
  const zylib::Vector4 d = ArmsShotDirection(fire.m_mtxRotation.row[2], n, m_fSpread);
  pOut->velocity = zylib::Vector4{d.x * m_fMuzzleSpeed, d.y * m_fMuzzleSpeed, d.z * m_fMuzzleSpeed, 0.0f};
  const zylib::Vector4& p = fire.m_vPosition;
  const zylib::Vector4& v = pOut->velocity;
  // The bullet starts a thirtieth of a second along its path: at speed 900 that is 30 units ahead
  // of the fire point.
  pOut->position = zylib::Vector4{p.x + v.x * 0.033333335f, p.y + v.y * 0.033333335f, p.z + v.z * 0.033333335f, 0.0f};
  pOut->fLife = m_fBulletLife;
  if (m_bSoundOn == 1 && !LiveSound()) MakeSound();
  // An installed creator may supply another sound class; the cast then gives null and no shot is
  // played.
  if (auto* pSound = dynamic_cast<COrv7ArmsMassiveBulletSound*>(LiveSound())) COrv7ArmsMassiveBulletSound::PlayShot(pSound);
}

// ---- trail weapon ----

COrv7Arms_NpcICBM::COrv7Arms_NpcICBM() { InitType(this, 53); }
COrv7Arms_NpcICBM::COrv7Arms_NpcICBM(void*) : COrv7Arms_NpcICBM() { ++s_nLive; }
const char* COrv7Arms_NpcICBM::GetName() const { return ClassName(53); }

void COrv7Arms_NpcICBM::Launch(const SArmsSpawnRecord& spawn) {
  COrv7Arms::Launch(spawn);
  // The record's scatter and burst time serve as lengths here: that of the tested segment behind
  // the owner, and the gap before it.
  if (const SArmsWeaponRecord* r = OwnerRecord()) {
    Take(&m_fLife, r->fDuration);
    m_fDamage = static_cast<float>(r->uDamage);
    Take(&m_fRadius, r->fRadius);
    Take(&m_fRearLength, r->fScatter);
    Take(&m_fFrontOffset, r->fBurstTime);
    Take(&m_fCheckInterval, r->fInterval);
  }
  m_fCheckTimer = 0.0f;
  m_fSampleTimer = 0.0f;
  m_nPathCount = 0;
  m_pNoseRequest = nullptr;
  for (COrv7IntersectRequest*& p : m_apPathRequests) p = nullptr;
}

void COrv7Arms_NpcICBM::Update(float fDelta) {
  COrv7Arms::Update(fDelta);
  m_pNoseRequest = nullptr;
  for (COrv7IntersectRequest*& p : m_apPathRequests) p = nullptr;
  if (IsFinished()) return;
  COrv7ObjBase* pOwner = m_ownerHandle.Get();
  if (!pOwner) return;
  m_next.m_vPosition = pOwner->GetPosition();
  m_next.m_mtxRotation = pOwner->m_current.m_mtxRotation;
  m_fSampleTimer -= fDelta;
  // Once a second the owner's position joins the path. A full path first drops its oldest point,
  // so the points stay ordered from oldest to newest and the index stays in range.
  if (m_fSampleTimer <= 0.0f) {
    m_fSampleTimer = 1.0f;
    if (m_nPathCount >= kPathPoints) {
      for (int32_t i = 1; i < kPathPoints; ++i) m_avPath[i - 1] = m_avPath[i];
      --m_nPathCount;
    }
    m_avPath[m_nPathCount++] = pOwner->GetPosition();
  }
  m_fCheckTimer += fDelta;
  if (!(m_fCheckTimer > m_fCheckInterval)) return;
  m_fCheckTimer = 0.0f;
  COrv7ArmsDropWorld* w = Segments();
  if (!w) return;
  const zylib::Vector4 f = Forward(*pOwner);
  const zylib::Vector4& at = m_next.m_vPosition;
  // The first segment lies behind the owner: an offset of 10 and a length of 50 cover the stretch
  // from 10 to 60 units back.
  const zylib::Vector4 a{at.x - f.x * m_fFrontOffset, at.y - f.y * m_fFrontOffset, at.z - f.z * m_fFrontOffset, at.w};
  const zylib::Vector4 b{a.x - f.x * m_fRearLength, a.y - f.y * m_fRearLength, a.z - f.z * m_fRearLength, a.w};
  m_pNoseRequest = w->RequestSegment(a, b, m_fRadius, 64, pOwner->m_nSerial, false);
  // Neighbouring points form the path segments, so 4 points give 3 requests and a single point
  // gives none. The request array needs at least kPathPoints - 1 slots.
  for (int32_t i = 0; i + 1 < m_nPathCount; ++i) {
    m_apPathRequests[i] = w->RequestSegment(m_avPath[i], m_avPath[i + 1], m_fRadius, 64, pOwner->m_nSerial, false);
  }
}

// Only the current player object counts. True means damage was reported; a missing request, a miss
// or another object gives false.
bool COrv7Arms_NpcICBM::ApplyRequest(COrv7IntersectRequest* r) {
  COrv7ArmsDropWorld* w = Segments();
  COrv7ObjBase* pPlayer = PlayerObj();
  if (!r || !w || !pPlayer) return false;
  w->FetchResult(r);
  if (!r->HasHit() || r->m_hitObject.Get() != pPlayer) return false;
  ReportToManager(this, pPlayer, *r, m_fDamage);
  return true;
}

void COrv7Arms_NpcICBM::ApplyBehavior(float) {
  COrv7IntersectRequest* pNose = m_pNoseRequest;
  m_pNoseRequest = nullptr;
  bool bDone = ApplyRequest(pNose);
  // The first segment that hits the player ends the testing, so one check reports damage once at
  // most even where segments overlap. The remaining requests are cleared without being fetched.
  for (COrv7IntersectRequest*& p : m_apPathRequests) {
    if (!bDone) bDone = ApplyRequest(p);
    p = nullptr;
  }
}

}  // namespace ORV
