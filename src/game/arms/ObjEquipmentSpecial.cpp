/*
 * Runs a special weapon slot whose entries carry the reload timers and whose launchers carry the
 * launch points and load marks. Update advances reloads, refreshes the state word and, on a
 * trigger press that passes its checks, hands over to Fire or, for the continuous type,
 * ReleaseContinuous. Both create a generator that reports back through OnShotLaunched. Fire books
 * ammunition at the press and the report only ends the flight mark, while the continuous type
 * books each shot in the report. Setup must fill the counts before firing, and ResetLaunchers
 * rebuilds the marks from the current ammunition.
 */
#include "game/arms/ObjEquipmentSpecial.h"

#include "core/math/Matrix.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/object/core/ObjBase.h"

namespace {
constexpr int32_t kContinuousType = 16;
constexpr int32_t kTwinRailType = 22;
constexpr int32_t kFinishReloadType = 7;
constexpr int32_t kOwnTargetType = 11;
constexpr int32_t kBomber = 5;
constexpr int32_t kHudMessageNoAmmo = 21;
constexpr int32_t kReadyEffect = 48;
constexpr int32_t kReloadSkill = 18;
constexpr uint32_t kHudFlagSpecial = 0x4000;
constexpr int32_t kRocketType = 18;
// The missile types with DFM launch modes.
constexpr int32_t kFirstDfmType = 7;
constexpr int32_t kLastDfmType = 9;
constexpr uint32_t kDfmLocked = 0x1;
constexpr uint32_t kDfmInner = 0x8;

// Negating both x and z is a rotation of 180 degrees about y, not a mirror: (1, 2, 3) becomes (-1,
// 2, -3).
void HalfTurnY(zylib::Matrix44* p) {
  p->SetIdentity();
  p->row[0].x = -1.0f;
  p->row[2].z = -1.0f;
}
}  // namespace

// These types fire one shot per entry at each press and spend a single unit of ammunition on the
// whole salvo.
bool COrv7ObjEquipment_Special::IsSalvoKind(int32_t n) {
  return n == 8 || n == 9 || n == 13 || n == 18 || n == 22 || n == 23 || n == 25;
}

// For these types Update refuses the local player's release while the aircraft is inverted.
bool COrv7ObjEquipment_Special::IsAttitudeLimited(int32_t n) { return (n >= 14 && n <= 17) || n == 24; }

// Clamped to 0..kMaxEntries because the loops use the result directly as the bound for indexing
// m_aEntries.
int32_t COrv7ObjEquipment_Special::EntryCount() const {
  return m_nEntryCount < 0 ? 0 : (m_nEntryCount > kMaxEntries ? kMaxEntries : m_nEntryCount);
}

int32_t COrv7ObjEquipment_Special::LauncherCount() const {
  return m_nLauncherCount < 0 ? 0 : (m_nLauncherCount > kMaxLaunchers ? kMaxLaunchers : m_nLauncherCount);
}

// For salvo types the count is in salvos, so 2 salvos with 4 entries load the first 8 launchers
// and all entries. Other types load one launcher and one entry per round: 3 rounds load indices 0
// to 2 and leave the rest empty.
void COrv7ObjEquipment_Special::ResetLaunchers() {
  m_nCurrentLauncher = 0;
  m_nCurrentEntry = 0;
  const bool bSalvo = IsSalvoKind(m_nWeaponType);
  // An unlimited count loads everything (the remaining count would read 0).
  const uint64_t uAmmo = m_uAmmo;
  // Formed in 64 bits so that a very large count cannot wrap in the multiplication.
  const uint64_t uSalvoLoads = uAmmo * static_cast<uint64_t>(EntryCount());
  for (int32_t i = 0; i < kMaxLaunchers; ++i) {
    const uint64_t u = static_cast<uint64_t>(i);
    const bool bLoaded = bSalvo ? uAmmo != 0 && u < uSalvoLoads : u < uAmmo;
    m_aLaunchers[i].uFlags = bLoaded ? kLauncherLoaded : kLauncherEmpty;
  }
  for (int32_t j = 0; j < kMaxEntries; ++j) {
    SEntry& e = m_aEntries[j];
    const bool bLoaded = bSalvo ? uAmmo != 0 : static_cast<uint64_t>(j) < uAmmo;
    e.uFlags = bLoaded ? kEntryLoaded : kEntryEmpty;
    e.fTimer = 0.0f;
    e.fRate = 0.0f;
    // OnShotLaunched skips entries with a zero count, so a report from a shot fired before the
    // reset does not alter them.
    e.nInFlight = 0;
  }
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  if (IsOwnerLocalPlayer()) world.SetWeaponState(m_pOwner, COrv7ObjEquipmentWorld::kStateSpecial, 0);
  if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
}

// Only the continuous type keeps its generator in m_generator; Fire passes no handle, so its
// salvos cannot be stopped from here.
void COrv7ObjEquipment_Special::StopFiring() {
  if (m_nWeaponType != kContinuousType) return;
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  if (world.IsGeneratorRunning(m_generator)) world.StopGenerator(&m_generator);
}

float COrv7ObjEquipment_Special::GetFireInterval() const {
  return COrv7ObjEquipmentWorld::Get().GetFireInterval(m_nWeaponType, m_pOwner);
}

// Runs from 0 just after the shot to 1 when loaded; with a reload time of 8 and 2 left on the
// timer it gives 0.75. An entry in flight reads 1, since its reload has not begun.
float COrv7ObjEquipment_Special::GetReloadProgress(int32_t nEntry) const {
  if (nEntry < 0 || nEntry >= kMaxEntries) return 0.0f;
  const SEntry& e = m_aEntries[nEntry];
  // Tested before the in-flight bit because Fire can set both on the last shots, and empty has to
  // win.
  if (e.uFlags & kEntryEmpty) return 0.0f;
  if (e.uFlags & (kEntryLoaded | kEntryInFlight)) return 1.0f;
  const float fTime = ReloadTime();
  if (!(fTime > 0.0f)) return 1.0f;
  const float f = 1.0f - e.fTimer / fTime;
  return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

void COrv7ObjEquipment_Special::FinishReload() {
  if (m_nWeaponType != kFinishReloadType || m_uAmmo == 0) return;
  if (m_nCurrentEntry < 0 || m_nCurrentEntry >= kMaxEntries) return;
  SEntry& e = m_aEntries[m_nCurrentEntry];
  if (!(e.uFlags & kEntryReloading)) return;
  // A launcher marked empty has no further round coming, so it stays unloaded even though the
  // entry becomes ready.
  if (e.nLauncher >= 0 && e.nLauncher < kMaxLaunchers && !(m_aLaunchers[e.nLauncher].uFlags & kLauncherEmpty))
    m_aLaunchers[e.nLauncher].uFlags |= kLauncherLoaded;
  e.uFlags = kEntryLoaded;
  e.fTimer = 0.0f;
}

bool COrv7ObjEquipment_Special::IsLauncherReady(int32_t nLauncher) const {
  if (m_nCategory == kBomber && !m_bSelected) return false;
  const int32_t t = m_nWeaponType;
  if (t == 18 || t == 19 || t == 20 || t == 25 || t == 26) return true;
  if (t == kTwinRailType) return false;
  // Fire swaps the loaded bit for the fired bit, which keeps the launcher ready until
  // OnShotLaunched reports its weapon and clears it.
  return IsLauncher(nLauncher) && (m_aLaunchers[nLauncher].uFlags & (kLauncherLoaded | kLauncherFired)) != 0;
}

// Both bits change together because IsLauncherReady accepts either one. The empty mark is left as
// it is.
void COrv7ObjEquipment_Special::SetLauncherReady(int32_t nLauncher, bool bReady) {
  if (!IsLauncher(nLauncher)) return;
  if (bReady) m_aLaunchers[nLauncher].uFlags |= kLauncherLoaded | kLauncherFired;
  else m_aLaunchers[nLauncher].uFlags &= ~(kLauncherLoaded | kLauncherFired);
}

// Falls back in steps: without a launch point the result is the owner's root matrix, and without a
// sub-point it is the launch point in world space. The full chain is sub-point x half turn x
// launch point x root.
void COrv7ObjEquipment_Special::GetLauncherMatrix(zylib::Matrix44* pOut, int32_t nLauncher, int32_t nSub) const {
  if (!pOut) return;
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  zylib::Matrix44 root;
  world.GetOwnerRootMatrix(m_pOwner, &root);
  const SLauncher* p = IsLauncher(nLauncher) ? &m_aLaunchers[nLauncher] : nullptr;
  if (!p || !p->pMatrix) {
    *pOut = root;
    return;
  }
  zylib::Matrix44 world44;
  world44.Multiply(root, *p->pMatrix);  // launch point x root (Multiply(a, b) is b x a)
  zylib::Matrix44 sub;
  if (nSub < 0 || !world.GetLaunchSubPoint(m_pOwner, p->pEntry, nSub, &sub)) {
    *pOut = world44;
    return;
  }
  zylib::Matrix44 turn;
  HalfTurnY(&turn);
  zylib::Matrix44 turned;
  turned.Multiply(turn, sub);  // sub-point x half turn
  pOut->Multiply(world44, turned);
}

// Gives the launch point relative to the owner, or identity when there is none, so that
// multiplying by the root still yields the root.
void COrv7ObjEquipment_Special::GetLauncherLocalMatrix(zylib::Matrix44* pOut, int32_t nLauncher,
                                                       int32_t /*nSub*/) const {
  if (!pOut) return;
  const zylib::Matrix44* p = IsLauncher(nLauncher) ? m_aLaunchers[nLauncher].pMatrix : nullptr;
  if (p) *pOut = *p;
  else pOut->SetIdentity();
}

void COrv7ObjEquipment_Special::Setup() {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  // Stays -1 for owners other than the local player, so the bomber rules do not apply to them.
  m_nCategory = -1;
  m_nShotsFired = 0;
  for (SLauncher& l : m_aLaunchers) l = SLauncher{};
  for (SEntry& e : m_aEntries) e = SEntry{};
  m_nCurrentLauncher = 0;
  m_nCurrentEntry = 0;
  if (IsOwnerLocalPlayer()) {
    const uint32_t uAircraft = world.GetPlayerAircraftId();
    if (m_nWeaponType == kTwinRailType) {
      m_nEntryCount = world.GetAircraftWeaponCount(uAircraft, 3);
      m_nLauncherCount = 2;
      for (int32_t i = 0; i < 2; ++i) {
        zylib::Matrix44* p = nullptr;
        if (world.GetLaunchPoints(m_pOwner, 65 + i, 1, &p) > 0 && p) {
          m_aLaunchers[i].pMatrix = p;
          m_aLaunchers[i].pEntry = world.GetLaunchPointEntry(m_pOwner, 65 + i);
        }
        world.ShowMeshGroup(m_pOwner, 65 + i, true);
      }
    } else {
      const int32_t v = m_nSubIndex;
      m_nEntryCount = world.GetAircraftWeaponCount(uAircraft, v);
      // The mode is switched to 0 for the launch point search and the mesh changes, and the old
      // one is put back afterwards.
      const int32_t nOldMode = world.SetDisplayMode(m_pOwner, 0);
      int32_t nFound = 0;
      for (int32_t k = 0; k < kMaxLaunchers; ++k) {
        zylib::Matrix44* p = nullptr;
        // Each variant has its own block of 12 keys: variant 2 with k = 3 gives 170 + 24 + 3 =
        // 197.
        const int32_t nKey = 170 + 12 * v + k;
        if (world.GetLaunchPoints(m_pOwner, nKey, 1, &p) <= 0 || !p) continue;
        // Found points are packed: if only k = 0 and k = 2 exist, they become launchers 0 and 1,
        // so the firing order meets no gaps.
        m_aLaunchers[nFound].pMatrix = p;
        m_aLaunchers[nFound].pEntry = world.GetLaunchPointEntry(m_pOwner, nKey);
        ++nFound;
      }
      // At least one launcher is kept, since Fire gives up at zero; without a launch point it
      // fires from the root matrix.
      m_nLauncherCount = nFound > 0 ? nFound : 1;
      for (int32_t i = 0; i < 4; ++i) world.ShowMeshGroup(m_pOwner, 128 + i, i == v);
      world.SetDisplayMode(m_pOwner, nOldMode);
      world.SetPlayerSpecialVariant(m_pOwner, v);
    }
    if (m_nEntryCount < 0) m_nEntryCount = 0;
    if (m_nEntryCount > kMaxEntries) m_nEntryCount = kMaxEntries;
    m_nCategory = world.GetAircraftCategory(uAircraft);
  } else {
    // Other owners get four launchers without launch points, so their matrices are the root.
    m_nLauncherCount = 4;
    m_nEntryCount = 4;
  }
  SetAmmo(999, 999);
}

// Keeps the local player's state word for this weapon. On bombers it follows the Asm state bits
// instead of selection and ammunition; twin rails have no word kept here.
void COrv7ObjEquipment_Special::UpdateState(bool bLocal) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  if (!bLocal || m_nWeaponType == kTwinRailType) return;
  constexpr int32_t kState = COrv7ObjEquipmentWorld::kStateSpecial;
  const int32_t nState = world.GetWeaponState(m_pOwner, kState);
  if (m_nCategory == kBomber) {
    const uint32_t uAsm = world.GetAsmState(m_pOwner);
    if ((uAsm & 0x60u) && !(uAsm & 1u)) {
      if (nState == 0) world.PlaySpecialVibration();
      world.SetWeaponState(m_pOwner, kState, 1);
      world.ClearHudParamFlag(kHudFlagSpecial);
    } else {
      world.SetWeaponState(m_pOwner, kState, 3);
    }
    return;
  }
  const bool bInhibit = world.IsWeaponInhibited(m_pOwner, kState, m_nSubIndex);
  if (!m_bSelected || m_uAmmo == 0) {
    // Deselecting the slot or running out only takes the word back from 1 or 2; a word already at
    // 0 or 3 is left alone.
    if (nState == 2 || nState == 1) world.SetWeaponState(m_pOwner, kState, bInhibit ? 3 : 0);
  } else if (nState == 0 || nState == 3) {
    world.StartWeaponEffect(m_pOwner, kReadyEffect);
    world.SetWeaponState(m_pOwner, kState, bInhibit ? 1 : 2);
  }
}

void COrv7ObjEquipment_Special::Update(float fDelta) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  const bool bLocal = IsOwnerLocalPlayer();
  const bool bRunning = world.IsGeneratorRunning(m_generator);
  const int32_t nEntries = EntryCount();

  // Reloading pauses while the continuous generator runs, so its entries recover only after the
  // burst.
  if (!bRunning) {
    float r = 1.0f;
    float fSkill = 1.0f;
    if (bLocal && world.CheckSkillEffect(kReloadSkill, &fSkill)) r = fSkill;
    bool bHold = false;
    if (IsSalvoKind(m_nWeaponType)) {
      // A salvo type waits until none of its entries is in flight, so the whole salvo starts
      // reloading together.
      for (int32_t j = 0; j < nEntries; ++j) bHold = bHold || (m_aEntries[j].uFlags & kEntryInFlight) != 0;
    }
    for (int32_t j = 0; j < nEntries && !bHold; ++j) {
      SEntry& e = m_aEntries[j];
      // An entry whose flight mark was cleared has no flags left; this is where its reload begins.
      if (!(e.uFlags & (kEntryLoaded | kEntryInFlight | kEntryEmpty))) e.uFlags |= kEntryReloading;
      if (!(e.uFlags & kEntryReloading)) continue;
      // The skill value speeds up the countdown: with fRate 1, a step of 0.1 and a skill of 1.5
      // take 0.15 off the timer.
      e.fTimer -= e.fRate * fDelta * r;
      if (e.fTimer > 0.0f) continue;
      if (e.nLauncher >= 0 && e.nLauncher < kMaxLaunchers && !(m_aLaunchers[e.nLauncher].uFlags & kLauncherEmpty))
        m_aLaunchers[e.nLauncher].uFlags |= kLauncherLoaded;
      e.uFlags = kEntryLoaded;
      e.fTimer = 0.0f;
    }
  }

  // Other owners and twin rails pass the state check unconditionally with 2. The local player's
  // reported copy is refreshed only after all slots have ticked, so a word written by UpdateState
  // below gates firing from the next step.
  int32_t s = 2;
  if (bLocal && m_nWeaponType != kTwinRailType) s = world.GetReportedWeaponState(m_pOwner, COrv7ObjEquipmentWorld::kStateSpecial);
  UpdateState(bLocal);

  bool bRelease = m_bFirePressed != 0;
  if (bLocal && m_bFirePressed && m_bSelected && m_uAmmo == 0) world.RequestHudMessage(kHudMessageNoAmmo);
  if (bRelease) {
    bool bAnyLoaded = false;
    for (int32_t j = 0; j < nEntries; ++j) bAnyLoaded = bAnyLoaded || (m_aEntries[j].uFlags & kEntryLoaded) != 0;
    bRelease = m_bSelected && s == 2 && m_uAmmo != 0 && !world.IsGeneratorRunning(m_generator) && bAnyLoaded;
    if (bRelease && bLocal && IsAttitudeLimited(m_nWeaponType) && world.IsOwnerInverted(m_pOwner)) bRelease = false;
  }
  if (bRelease) {
    if (m_nWeaponType == kContinuousType) ReleaseContinuous();
    else Fire(bLocal);
  }

  // Comes after the release, so a continuous generator started just above also stops in this step
  // if the trigger is not held.
  if (!m_bFireHeld && m_nWeaponType == kContinuousType && world.IsGeneratorRunning(m_generator))
    world.StopGenerator(&m_generator);
}

void COrv7ObjEquipment_Special::ReleaseContinuous() {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  const int32_t nEntries = EntryCount();
  int64_t nCount = 0;
  for (int32_t j = 0; j < nEntries; ++j) nCount += (m_aEntries[j].uFlags & kEntryLoaded) ? 1 : 0;
  if (nCount > nEntries) nCount = nEntries;
  // An unlimited count limits nothing.
  if (!IsUnlimited() && nCount > static_cast<int64_t>(m_uAmmo)) nCount = m_uAmmo;
  COrv7ArmsLaunchInfo shot;
  shot.Init(m_nWeaponType, m_pOwner, nullptr);
  shot.nSalvoBase = m_nCurrentLauncher;
  shot.nTargetCount = static_cast<int32_t>(nCount);
  if (world.CreateGenerator(shot, this, &m_generator)) m_nShotsFired = 0;
}

void COrv7ObjEquipment_Special::Fire(bool bLocal) {
  COrv7ObjEquipmentWorld& world = COrv7ObjEquipmentWorld::Get();
  const bool bSalvo = IsSalvoKind(m_nWeaponType);
  const int32_t nEntries = EntryCount();
  const int32_t nLaunchers = LauncherCount();
  const int32_t nShots = bSalvo ? nEntries : 1;
  // Also protects the modulo steps at the end, which would divide by zero.
  if (nShots <= 0 || nEntries <= 0 || nLaunchers <= 0) return;
  if (m_nCurrentEntry < 0 || m_nCurrentEntry >= nEntries) m_nCurrentEntry = 0;
  if (m_nCurrentLauncher < 0 || m_nCurrentLauncher >= nLaunchers) m_nCurrentLauncher = 0;

  ORV::COrv7ObjBase* apTargets[COrv7ArmsLaunchInfo::kMaxTargets] = {};
  int32_t nTargets = 0;
  if (bLocal) {
    const int32_t nLocked = world.CountLockedSeekers(m_pOwner);
    // Seekers without a target are skipped, so apTargets has no gaps and its first element is the
    // one passed to Init.
    for (int32_t j = 0; j < nLocked && nTargets < COrv7ArmsLaunchInfo::kMaxTargets; ++j) {
      if (ORV::COrv7ObjBase* p = world.GetSeekerTarget(m_pOwner, j)) apTargets[nTargets++] = p;
    }
  } else if (m_nWeaponType == kOwnTargetType) {
    if (ORV::COrv7ObjBase* p = world.GetOwnerTarget(m_pOwner)) apTargets[nTargets++] = p;
  }
  // Targets beyond the number of shots are dropped; a single-shot type keeps only the first.
  if (nTargets > nShots) nTargets = nShots;

  COrv7ArmsLaunchInfo shot;
  shot.Init(m_nWeaponType, m_pOwner, nTargets > 0 ? apTargets[0] : nullptr);
  for (int32_t k = 1; k < nTargets; ++k) shot.aTargets[k].Set(apTargets[k]);
  shot.nSalvoBase = m_nCurrentLauncher;
  shot.nTargetCount = nShots;
  if (world.IsOnlinePlay() && m_nWeaponType != kRocketType && m_nWeaponType != kTwinRailType) {
    const ORV::COrv7ObjBase* pFirst = world.GetSeekerTarget(m_pOwner, 0);
    if (pFirst && pFirst->GetCategory() == ORV::kObjCategoryHeli) shot.bPlayerTarget = 1;
  }
  uint32_t uDfm = 0;
  if (bLocal && nTargets > 0 && m_nWeaponType >= kFirstDfmType && m_nWeaponType <= kLastDfmType &&
      world.GetDfmLaunchState(m_pOwner, &uDfm)) {
    const bool bLocked = (uDfm & kDfmLocked) != 0;
    // Type 7 chooses between modes 1 and 2 by the lock, while types 8 and 9 use 2 whenever the
    // launch state is available.
    if (m_nWeaponType == kFirstDfmType) {
      shot.uLaunchMode = bLocked ? 2 : 1;
      if (bLocked) {
        const bool bInner = (uDfm & kDfmInner) != 0;
        world.SetHudDisplayFlag(bInner ? 2u : 1u);
        if (bInner) world.CountDfmLaunch();
      }
    } else {
      shot.uLaunchMode = 2;
    }
  }
  // Leaves before any bookkeeping, so a failed creation costs no ammunition and marks nothing as
  // fired.
  if (!world.CreateGenerator(shot, this, nullptr)) return;

  AddAmmo(-1);
  // Counted before the loop clears any loaded bits. With 6 loaded launchers and a salvo of 4, 2
  // stay loaded, so nSpare is 4 - 2 = 2 fired launchers that must reload for the last salvo.
  int32_t nLoaded = 0;
  for (int32_t i = 0; i < nLaunchers; ++i) nLoaded += (m_aLaunchers[i].uFlags & kLauncherLoaded) ? 1 : 0;
  const uint32_t uLeft = static_cast<uint32_t>(nLoaded - nShots);
  int32_t nSpare = uLeft < static_cast<uint32_t>(nEntries) ? nEntries - (nLoaded - nShots) : 0;
  const bool bLimited = !IsUnlimited();
  const uint64_t uAmmo = m_uAmmo;
  for (int32_t k = 0; k < nShots; ++k) {
    SEntry& e = m_aEntries[m_nCurrentEntry];
    SLauncher& l = m_aLaunchers[m_nCurrentLauncher];
    e.fTimer = ReloadTime();
    e.fRate = 1.0f;
    // Remembered so that the end of the reload fills this launcher and OnShotLaunched can match
    // the weapon to the entry.
    e.nLauncher = m_nCurrentLauncher;
    ++e.nInFlight;
    e.uFlags = kEntryInFlight;
    l.uFlags = (l.uFlags & ~kLauncherLoaded) | kLauncherFired;
    if (bLimited) {
      if (bSalvo) {
        if (uAmmo == 0) {
          l.uFlags |= kLauncherEmpty;
          e.uFlags |= kEntryEmpty;
        } else if (uAmmo == 1) {
          // With one salvo left, the first nSpare launchers may reload and the others are marked
          // empty.
          if (nSpare > 0) --nSpare;
          else l.uFlags |= kLauncherEmpty;
        } else if (uAmmo * static_cast<uint64_t>(nEntries) < static_cast<uint64_t>(nLaunchers)) {
          l.uFlags |= kLauncherEmpty;
        }
      } else if (uAmmo == 0) {
        l.uFlags |= kLauncherEmpty;
        e.uFlags |= kEntryEmpty;
      } else if (uAmmo < static_cast<uint64_t>(nLaunchers)) {
        // With 3 rounds left, 4 launchers and 2 entries, the launcher is marked empty but the
        // entry still reloads to serve another launcher.
        l.uFlags |= kLauncherEmpty;
        if (uAmmo < static_cast<uint64_t>(nEntries)) e.uFlags |= kEntryEmpty;
      }
    }
    // Launchers and entries wrap separately: after a salvo of 4 from 6 launchers, the next starts
    // at launcher 4 and entry 0.
    m_nCurrentLauncher = (m_nCurrentLauncher + 1) % nLaunchers;
    m_nCurrentEntry = (m_nCurrentEntry + 1) % nEntries;
  }
}

void COrv7ObjEquipment_Special::OnShotLaunched(COrv7ArmsGenerator* /*pGenerator*/, ORV::COrv7Arms* pWeapon) {
  const int32_t nEntries = EntryCount();
  const int32_t nLaunchers = LauncherCount();
  if (m_nWeaponType == kContinuousType) {
    if (nEntries <= 0 || nLaunchers <= 0) return;
    if (m_nCurrentEntry < 0 || m_nCurrentEntry >= nEntries) m_nCurrentEntry = 0;
    if (m_nCurrentLauncher < 0 || m_nCurrentLauncher >= nLaunchers) m_nCurrentLauncher = 0;
    SEntry& e = m_aEntries[m_nCurrentEntry];
    SLauncher& l = m_aLaunchers[m_nCurrentLauncher];
    e.fTimer = ReloadTime();
    e.fRate = 1.0f;
    e.uFlags &= ~kEntryLoaded;
    ++e.nInFlight;
    e.nLauncher = m_nCurrentEntry;
    l.uFlags = (l.uFlags & ~kLauncherLoaded) | kLauncherFired;
    if (!IsUnlimited()) {
      int32_t nLoaded = 0;
      for (int32_t i = 0; i < nLaunchers; ++i) nLoaded += (m_aLaunchers[i].uFlags & kLauncherLoaded) ? 1 : 0;
      // The current shot is still in m_uAmmo, hence <=: with 4 rounds and 4 entries only 3 remain
      // afterwards, so this entry is marked empty.
      e.uFlags |= m_uAmmo <= static_cast<uint32_t>(nEntries) ? kEntryEmpty : kEntryReloading;
      if (m_uAmmo <= static_cast<uint32_t>(nLoaded)) l.uFlags |= kLauncherEmpty;
    }
    ++m_nShotsFired;
    m_nCurrentLauncher = (m_nCurrentLauncher + 1) % nLaunchers;
    m_nCurrentEntry = (m_nCurrentEntry + 1) % nEntries;
    AddAmmo(-1);
    return;
  }
  // From here the type is one fired by Fire, and the weapon's salvo index is taken as the launcher
  // it left.
  if (!pWeapon) return;
  const int32_t nLauncher = pWeapon->m_uSalvoIndex;
  if (nLauncher < kMaxLaunchers) m_aLaunchers[nLauncher].uFlags &= ~kLauncherFired;
  // One weapon frees at most one entry. If 4 entries share 2 launchers, entries 0 and 2 both name
  // launcher 0; its first report frees entry 0 and its second entry 2. The empty mark survives, so
  // a spent entry does not reload.
  for (SEntry& e : m_aEntries) {
    if (e.nLauncher != nLauncher || e.nInFlight == 0) continue;
    if (--e.nInFlight == 0) {
      e.uFlags &= ~kEntryInFlight;
      break;
    }
  }
}
