// Shot and spawn records, weapon handles, launchers and factories, and the manager's spawning.
#include "game/arms/ArmsCarriers.h"
#include <cmath>
#include <cstring>
#include <new>

#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsImpact.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraManager.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayManager.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionNetwork.h"
#include "online/OnlineArmsPackets.h"
#include "online/OnlineGameInfo.h"
#include "sound/ArmsSound.h"

using ORV::COrv7Arms;
using ORV::COrv7ObjBase;

namespace {

// Template type used to build an area hit. SpawnAreaHit spawns with it and then overwrites
// m_nTypeId with the type its caller asked for.
constexpr int32_t kAreaHitType = 75;
constexpr int32_t kGeneratorCreatePacket = 14;

COrv7ObjBase* PlayerObj() {
  ORV::COrv7ObjManager* p = ORV::CurrentObjManager();
  return p ? p->GetPlayerObj() : nullptr;
}

// Ids arrive as 32-bit values while a handle keeps 16 bits, so the range is checked before
// narrowing; otherwise 65536 would turn into object 0. The generation is cut to its low byte, so
// 256 compares as 0. The result is null for an id out of range, and otherwise whatever the handle
// finds.
COrv7ObjBase* Resolve(int32_t nId, int32_t nGeneration) {
  if (nId < -32768 || nId > 32767) return nullptr;
  ORV::COrv7ObjHandle h;
  h.m_nId = static_cast<int16_t>(nId);
  h.m_uGeneration = static_cast<uint8_t>(nGeneration & 0xFF);
  return h.Get();
}

void CopyPose(const COrv7ObjBase& o, zylib::CZyLocator* pOut) {
  pOut->m_mtxRotation = o.m_current.m_mtxRotation;
  pOut->m_vPosition = o.m_current.m_vPosition;
}

// The manager's figure is preferred because it treats the player's plane specially. Without a
// manager the stored velocity is used, and a null object then gives zero.
zylib::Vector4 VelocityOf(COrv7ObjBase* pObj) {
  zylib::Vector4 v = {0.0f, 0.0f, 0.0f, 0.0f};
  if (COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance()) {
    pManager->GetObjectVelocity(&v, pObj);
  } else if (pObj) {
    v = ORV::GetShooterObject(pObj)->m_vVelocity;
    v.w = 0.0f;
  }
  return v;
}

// Rejects NaN as well as both infinities. Callers check a 3x3 rotation by passing its first
// element with a count of 9, which relies on the rows lying next to each other.
bool Finite(const float* p, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(p[i])) return false;
  }
  return true;
}

// Packets carry three components per row, so the fourth is filled in here: 0 for the rotation
// rows, 1 for the position.
void SetPose(zylib::CZyLocator* pOut, const float (&rotation)[3][3], const float (&position)[3]) {
  for (int32_t r = 0; r < 3; ++r) {
    pOut->m_mtxRotation.row[r] = zylib::Vector4{rotation[r][0], rotation[r][1], rotation[r][2], 0.0f};
  }
  pOut->m_vPosition = zylib::Vector4{position[0], position[1], position[2], 1.0f};
}

// Type 52 counts as a bomb here although GetGeneratorKindForType gives it the one-shot launcher,
// so the two lists have to be kept up separately.
bool IsBombType(int32_t nType) { return nType == 15 || nType == 16 || nType == 17 || nType == 52; }

ORV::COrv7CameraGameDirector* GameDirector() { return ORV::COrv7CameraGameDirector::GetInstance(); }

}  // namespace

// ---- records ----

void COrv7ArmsLaunchInfo::Init(int32_t nType, COrv7ObjBase* pShooter, COrv7ObjBase* pTarget) {
  vVelocity = zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  locator.m_mtxRotation = zylib::Matrix34{};
  locator.m_vPosition = zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  nLauncherKind = -1;
  nWeaponType = nType;
  nSalvoBase = 0;
  nSerialBase = 0;
  uLockKind = bFinishingShot = 0;
  owner.Set(pShooter);
  for (ORV::COrv7ObjHandle& h : aTargets) h.Set(nullptr);
  aTargets[0].Set(pTarget);
  bHasTarget = pTarget ? 1 : 0;
  fLauncherValue = 0.0f;
  // The count is 1 even when the target is null. bHasTarget is what tells the two cases apart, and
  // InitFromShot tests it before it reads a slot.
  nTargetCount = 1;
  nPacketValue = 0;
  uSpawnFlag = 0;
  bLocalShot = 0;
  uLaunchMode = 0;
  bPlayerTarget = 0;
  if (!pShooter) return;
  // Reserves a run of 64 serials, so that each shot of the launch can take nSerialBase + n without
  // touching the counter again. With the counter at 100, shot 2 gets serial 102 and the shooter's
  // next launch starts at 164.
  nSerialBase = pShooter->m_nShotCounter;
  pShooter->m_nShotCounter += 64;
  CopyPose(*pShooter, &locator);
  vVelocity = VelocityOf(pShooter);
  // The conditional binds last, so the whole "or" expression is its test: a player's shot counts
  // as local, and a bot's does so where this side has authority.
  bLocalShot = pShooter->IsPlayer() || (pShooter->IsBot() && COrv7PlayMode::HasAuthority()) ? 1 : 0;
}

// Loops over aTargets use this clamped value instead of the raw field, so a count of -3 reads as 0
// and one that is too large stops at the array's end.
int32_t COrv7ArmsLaunchInfo::GetTargetCount() const {
  return nTargetCount < 0 ? 0 : (nTargetCount > kMaxTargets ? kMaxTargets : nTargetCount);
}

// The other Init methods start from these values, so whatever they leave out keeps them: -1 stands
// for no owner, target or type, and a scale of 1 leaves the damage unchanged when SpawnArms passes
// it on as the damage factor.
void COrv7ArmsSpawnInfo::InitDefault() {
  vVelocity = zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  locator.m_mtxRotation = zylib::Matrix34{};
  locator.m_vPosition = zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  nWeaponType = -1;
  nSalvoIndex = nSerial = 0;
  nOwnerId = -1;
  nOwnerGeneration = 0;
  nTargetId = -1;
  nTargetGeneration = 0;
  uFlag = uLockKind = bFinishingShot = uSpawnFlag = 0;
  fScale = 1.0f;
  uMuzzle = 0;
}

void COrv7ArmsSpawnInfo::InitFromObject(int32_t nType, COrv7ObjBase* pShooter, COrv7ObjBase* pTarget) {
  InitDefault();
  nWeaponType = nType;
  // The target is stored before the shooter is tested, so a call without a shooter still keeps it.
  if (pTarget) {
    nTargetId = pTarget->m_nObjId;
    nTargetGeneration = pTarget->m_nGeneration & 0xFF;
  }
  if (!pShooter) return;
  // A single shot takes one serial from the same counter from which a launch reserves 64, so the
  // two kinds do not overlap.
  nSerial = pShooter->m_nShotCounter;
  pShooter->m_nShotCounter += 1;
  nOwnerId = pShooter->m_nObjId;
  nOwnerGeneration = pShooter->m_nGeneration & 0xFF;
  CopyPose(*pShooter, &locator);
  vVelocity = VelocityOf(pShooter);
}

// n is the shot's place in the launch and picks both its serial and its target slot. With base 100
// and two targets, n = 1 gives serial 101 and the second target; n = 2 gives serial 102 and no
// target.
void COrv7ArmsSpawnInfo::InitFromShot(const COrv7ArmsLaunchInfo& shot, int32_t n, uint8_t uFlagByte) {
  InitDefault();
  vVelocity = shot.vVelocity;
  locator.m_mtxRotation = shot.locator.m_mtxRotation;
  locator.m_vPosition = shot.locator.m_vPosition;
  nWeaponType = shot.nWeaponType;
  nSalvoIndex = shot.nSalvoBase;
  nSerial = shot.nSerialBase + n;
  // A launcher may fire some time after the launch was recorded, so the owner's present velocity
  // replaces the recorded one. The recorded value stays if the owner no longer resolves. The pose
  // is still the one stored in the launch.
  if (COrv7ObjBase* pOwner = shot.owner.Get()) vVelocity = VelocityOf(pOwner);
  uFlag = uFlagByte;
  uLockKind = shot.uLockKind;
  bFinishingShot = shot.bFinishingShot;
  uSpawnFlag = shot.uSpawnFlag;
  // The raw id and generation are copied, not a pointer, so SpawnArms looks the owner up again at
  // the moment of firing.
  nOwnerId = shot.owner.m_nId;
  nOwnerGeneration = shot.owner.m_uGeneration;
  if (shot.bHasTarget && n >= 0 && n < shot.GetTargetCount()) {
    nTargetId = shot.aTargets[n].m_nId;
    nTargetGeneration = shot.aTargets[n].m_uGeneration;
  }
}

// bFinishingShot and fScale are not taken from the packet and keep their defaults of 0 and 1.
// Generations are cut to a byte, the width handles use.
void COrv7ArmsSpawnInfo::InitFromPacket(const SOnlineArmsSpawnPacket& p) {
  InitDefault();
  nWeaponType = p.nWeaponType;
  nSerial = p.nSerial;
  nSalvoIndex = p.nSalvoIndex;
  uLockKind = p.uLockKind;
  uFlag = p.uFlags;
  nOwnerId = p.nOwnerId;
  nOwnerGeneration = p.nOwnerGeneration & 0xFF;
  nTargetId = p.nTargetId;
  nTargetGeneration = p.nTargetGeneration & 0xFF;
  SetPose(&locator, p.aafRotation, p.afPosition);
  vVelocity = zylib::Vector4{p.afVelocity[0], p.afVelocity[1], p.afVelocity[2], 0.0f};
}

COrv7ObjBase* COrv7ArmsSpawnInfo::ResolveOwner() const { return Resolve(nOwnerId, nOwnerGeneration); }
COrv7ObjBase* COrv7ArmsSpawnInfo::ResolveTarget() const { return Resolve(nTargetId, nTargetGeneration); }

// ---- handles ----

void COrv7ArmsHandle::Set(const COrv7Arms* pWeapon) {
  // The handle keeps the owner's id and the shot serial instead of a pointer, so it can outlive
  // the weapon. A weapon without an owner is stored under owner id -1.
  if (!pWeapon) {
    bValid = 0;
    return;
  }
  nOwnerId = pWeapon->GetOwner() ? pWeapon->GetOwner()->m_nObjId : -1;
  nShotSerial = pWeapon->m_nShotSerial;
  bValid = 1;
}

COrv7Arms* COrv7ArmsHandle::Get() {
  if (!bValid) return nullptr;
  COrv7ArmsManager* pManager = COrv7ArmsManager::GetInstance();
  COrv7Arms* p = pManager ? pManager->FindArms(nOwnerId, nShotSerial) : nullptr;
  // A failed lookup makes the handle invalid for good: later calls return null without searching,
  // until Set is called again.
  if (!p) bValid = 0;
  return p;
}

// ---- tables ----

int32_t GetGeneratorKindForType(int32_t nType) {
  // Consulted when a launch leaves its launcher kind negative. A type that is not listed gets the
  // one-shot launcher, so a new type needs a case here if it must fire in another way.
  switch (nType) {
    case 0: case 1: case 3: case 21: case 74: return kGeneratorPlayerBullet;
    case 18: case 22: return kGeneratorRCL;
    case 8: case 9: case 12: case 13: case 23: case 25: return kGeneratorXMA;
    case 15: case 16: case 17: return kGeneratorBomb;
    case 2: return kGeneratorGatlingGun;
    case 58: case 59: case 72: return kGeneratorFlare;
    default: return kGeneratorOneshot;
  }
}

int32_t GetArmsTypeForEquipKind(int32_t nKind) {
  static constexpr int32_t kTypes[24] = {28, 29, 30, 31, 33, 37, 38, 39, 40, 41, 36, 45,
                                         46, 47, 48, 49, 50, 51, 52, 53, 57, 60, 29, 29};
  // Kind 0 means nothing is equipped and gives -1. Kinds 1 to 24 index the table from zero, so
  // kind 5 reads entry 4, type 33. Anything else, such as 25 or -1, falls back to type 28.
  if (nKind == 0) return -1;
  return nKind >= 1 && nKind <= 24 ? kTypes[nKind - 1] : 28;
}

namespace ORV {
// One block shared by the whole program, zeroed at first. It hands parameters to an area hit while
// that is being spawned, so a caller fills it just before the spawn.
SAreaHitParams& GetAreaHitParams() {
  static SAreaHitParams s_params = {};
  return s_params;
}
namespace {
// The damage word of a block kind (-1 for the kinds without one).
int32_t DamageWord(const SArmsParamArea& a) {
  switch (a.eKind) {
    case EArmsBlockKind::kBullet: return 9;
    case EArmsBlockKind::kMissile:
    case EArmsBlockKind::kVlsMissile: return 18;
    case EArmsBlockKind::kBomb: return 12;
    case EArmsBlockKind::kCannon: return 7;
    default: return -1;
  }
}
}  // namespace
// A type without parameters, or whose block kind has no damage word, yields 0.
float GetArmsBaseDamage(int32_t nType) {
  const SArmsParamArea* a = GetArmsParamArea(nType);
  const int32_t nWord = a ? DamageWord(*a) : -1;
  return nWord >= 0 ? ArmsWordFloat(a->auWords, nWord) : 0.0f;
}
// Writes into the type's own parameter block, so the next GetArmsBaseDamage for that type returns
// the new value. Types without a damage word are ignored.
void SetArmsBaseDamage(int32_t nType, float fDamage) {
  SArmsParamArea* a = GetArmsParamArea(nType);
  const int32_t nWord = a ? DamageWord(*a) : -1;
  if (nWord >= 0) SetArmsWordFloat(a->auWords, nWord, fDamage);
}
}  // namespace ORV

SArmsGeneralTuning& GetArmsGeneralTuning() {
  static SArmsGeneralTuning s_tuning;
  return s_tuning;
}

// ---- launchers and factories ----

COrv7Arms* COrv7ArmsFactory_Sender::Create(const COrv7ArmsSpawnInfo& spawn) {
  // The template is checked before a block is taken, so an unknown type costs nothing from the
  // pool.
  if (!m_pManager || !ORV::GetArmsTemplate(spawn.nWeaponType)) return nullptr;
  SArmsBlock* pBlock = m_pManager->AllocBlocks(1);
  if (!pBlock) return nullptr;
  COrv7Arms* p = ORV::ConstructArms(spawn.nWeaponType, pBlock->pObject, pBlock->pParams);
  // When construction fails, no weapon exists to own the block, so it has to go back to the pool
  // here.
  if (!p) m_pManager->FreeBlocks(pBlock);
  return p;
}

COrv7ArmsGenerator* COrv7ArmsGeneratorFactory_Sender::Create(const COrv7ArmsLaunchInfo& shot) {
  if (!m_pManager || shot.nWeaponType == -1) return nullptr;
  // A kind set in the launch wins over the one derived from the weapon type.
  const int32_t nKind = shot.nLauncherKind < 0 ? GetGeneratorKindForType(shot.nWeaponType) : shot.nLauncherKind;
  if (nKind >= kGeneratorKindCount) return nullptr;
  // Taken after the checks that can refuse the launch; from here on a launcher is built on every
  // path, so the block needs no return.
  void* p = m_pManager->TakeLauncherBlock();
  if (!p) return nullptr;
  // Launchers are built in place inside a block of fixed size, so the build stops if one of these
  // classes outgrows it.
  static_assert(sizeof(COrv7ArmsGenerator_Oneshot) <= COrv7ArmsManager::kLauncherBlockSize);
  static_assert(sizeof(COrv7ArmsGenerator_PlayerBullet) <= COrv7ArmsManager::kLauncherBlockSize);
  static_assert(sizeof(COrv7ArmsGenerator_XMA) <= COrv7ArmsManager::kLauncherBlockSize);
  static_assert(sizeof(COrv7ArmsGenerator_Bomb) <= COrv7ArmsManager::kLauncherBlockSize);
  static_assert(sizeof(COrv7ArmsGenerator_GatlingGun) <= COrv7ArmsManager::kLauncherBlockSize);
  static_assert(sizeof(COrv7ArmsGenerator_Flare) <= COrv7ArmsManager::kLauncherBlockSize);
  COrv7ArmsGenerator* g = nullptr;
  switch (nKind) {
    case kGeneratorPlayerBullet: g = new (p) COrv7ArmsGenerator_PlayerBullet; break;
    case kGeneratorRCL: g = new (p) COrv7ArmsGenerator_RCL; break;
    case kGeneratorXMA: g = new (p) COrv7ArmsGenerator_XMA; break;
    case kGeneratorBomb: g = new (p) COrv7ArmsGenerator_Bomb; break;
    case kGeneratorGatlingGun: g = new (p) COrv7ArmsGenerator_GatlingGun; break;
    case kGeneratorFlare: g = new (p) COrv7ArmsGenerator_Flare; break;
    default: g = new (p) COrv7ArmsGenerator_Oneshot; break;
  }
  g->m_nKind = nKind;
  return g;
}

// ---- manager: velocity and prediction ----

void COrv7ArmsManager::GetObjectVelocity(zylib::Vector4* pOut, COrv7ObjBase* pObj) const {
  if (!pOut) return;
  *pOut = zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  COrv7ObjBase* pShooter = ORV::GetShooterObject(pObj);
  if (!pShooter) return;
  // The player's plane does not use its stored velocity: it takes the movement of the last step,
  // measured over the previous frame's time, and lengthens it by the plane's launch speed addend.
  // Other objects, and a plane that stands still or has no addend, fall through to m_vVelocity.
  if (pShooter->IsPlayer() && pShooter->m_nKind == ORV::kObjKindPlayerPlane) {
    zylib::Vector4 v;
    pShooter->GetStepVelocity(m_fPrevFrameTime, &v);
    v.w = 0.0f;
    constexpr float kNearZero = 1.0f / 65536.0f;
    // Guards the division below: with all three components near zero there is no direction to
    // extend.
    const bool bMoving = std::fabs(v.x) >= kNearZero || std::fabs(v.y) >= kNearZero || std::fabs(v.z) >= kNearZero;
    float a = 0.0f;
    const bool bPlane = ORV::ObjWorld().GetPlaneLaunchSpeedAddend(pShooter, &a);
    if (bMoving && bPlane) {
      // r turns v into a unit direction, so the addend changes the length and not the heading. For
      // v = (3, 0, 4) and a = 10, r is 0.2 and the result is (9, 0, 12): speed 5 becomes 15.
      const float r = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      *pOut = zylib::Vector4{v.x * r * a + v.x, v.y * r * a + v.y, v.z * r * a + v.z, 0.0f};
      return;
    }
  }
  *pOut = pShooter->m_vVelocity;
  pOut->w = 0.0f;
}

// Estimates what one missile would do to the target without firing it. A false result means the
// shot does not count, and pfDamage is then left untouched.
bool COrv7ArmsManager::PredictedDamage(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, int32_t nType, bool bLockFactor,
                                       float* pfDamage) const {
  if (nType != 6 && nType != 7 && nType != 8 && nType != 9 && nType != 12 && nType != 13) return false;
  if (!pOwner || !pOwner->IsPlayer() || !pTarget) return false;
  if (pTarget->m_life.IsDead() || (pTarget->m_uTargetable & 0x1u) == 0 || (pTarget->m_uHitMode & 0x82u) != 0) return false;
  // For these two types a target closer than the minimum lock distance is not counted.
  if (nType == 6 || nType == 7) {
    const zylib::Vector4& a = pOwner->m_current.m_vPosition;
    const zylib::Vector4& b = pTarget->m_current.m_vPosition;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < GetArmsGeneralTuning().fMinLockDistance) return false;
  }
  const ORV::COrv7ArmsTemplate* pTemplate = ORV::GetArmsTemplate(nType);
  if (!pTemplate || pTemplate->GetArmsClass() != COrv7Arms::kMissile) return false;
  float f = ORV::GetArmsBaseDamage(nType);
  if (pOwner->IsInDfm()) f *= ORV::GetArmsDfmDamageFactor();
  // The factors multiply. With a base of 50, a DFM factor of 1.5 and a target factor of 0.8 the
  // result is 60; a lock factor of 1.2 would raise it to 72.
  f *= pTarget->m_life.GetDamageFactor(static_cast<uint32_t>(nType), pOwner);
  if (bLockFactor) f *= GetArmsGeneralTuning().fLockFactor;
  if (pfDamage) *pfDamage = f;
  return true;
}

// Decides before launch whether the whole salvo would destroy a target. If so, it marks that
// target with 0x10 and sets bFinishingShot, the pair SpawnArms needs to turn a weapon into the
// finishing shot. It has two ways: one for the owner's current target alone, and one that weighs
// each distinct target of the salvo.
void COrv7ArmsManager::PredictFinishingShot(COrv7ObjBase* pOwner, COrv7ArmsLaunchInfo* pShot) {
  ORV::COrv7CameraGameDirector* pDirector = GameDirector();
  const ORV::COrv7ArmsTemplate* pTemplate = ORV::GetArmsTemplate(pShot->nWeaponType);
  const int32_t nTargets = pShot->GetTargetCount();
  const ORV::COrv7Obj_Dfm* pDfm = pOwner->GetDfm();
  if (pDfm && (ORV::ArmsDfmFlags(pDfm) & 0x2u) != 0) {
    COrv7ObjBase* pTarget = pOwner->GetTarget();
    if (!pTarget || (pShot->uLockKind != 2 && pShot->uLockKind != 3)) return;
    float fSum = 0.0f;
    bool bAny = false;
    for (int32_t i = 0; i < nTargets; ++i) {
      float f = 0.0f;
      // Every slot aimed at the current target adds its damage, so two missiles of 40 reach 80 and
      // suffice against 70 hit points, though neither would alone.
      if (pShot->aTargets[i].Get() != pTarget) continue;
      if (PredictedDamage(pOwner, pTarget, pShot->nWeaponType, pShot->uLockKind == 3, &f)) {
        fSum += f;
        bAny = true;
      }
    }
    int32_t nOut = 0;
    // The damage test comes first, so the director is asked only about a salvo that is strong
    // enough.
    if (bAny && fSum >= pTarget->m_life.m_fHitPoints && pDirector &&
        pDirector->CheckFinishingShot(pOwner, pTarget, pTemplate, &nOut)) {
      pTarget->m_uLockMark |= 0x10u;
      m_fFinishingShotTimer = 1.0f;
      pShot->bFinishingShot = 1;
    }
    return;
  }
  if (!pOwner->IsInDfm()) return;
  COrv7ObjBase* apTargets[COrv7ArmsLaunchInfo::kMaxTargets] = {};
  float afSum[COrv7ArmsLaunchInfo::kMaxTargets] = {};
  bool abAny[COrv7ArmsLaunchInfo::kMaxTargets] = {};
  int32_t nDistinct = 0;
  for (int32_t i = 0; i < nTargets; ++i) {
    COrv7ObjBase* p = pShot->aTargets[i].Get();
    if (!p) continue;
    // Finds the target's place among those already seen, or appends it, so k indexes the object,
    // its sum and its flag alike. Slots A, B, A give two entries, with both A shots added into
    // entry 0.
    int32_t k = 0;
    while (k < nDistinct && apTargets[k] != p) ++k;
    if (k == nDistinct) apTargets[nDistinct++] = p;
    float f = 0.0f;
    // The lock factor is not applied on this path, whatever the lock kind.
    if (PredictedDamage(pOwner, p, pShot->nWeaponType, false, &f)) {
      afSum[k] += f;
      abAny[k] = true;
    }
  }
  COrv7ObjBase* pChosen = nullptr;
  for (int32_t k = 0; k < nDistinct; ++k) {
    if (abAny[k] && afSum[k] >= apTargets[k]->m_life.m_fHitPoints) apTargets[k]->m_uLockMark |= 0x10u;
  }
  // The loop does not stop at the first success, so if the director accepts several targets, the
  // last one is chosen.
  for (int32_t k = 0; k < nDistinct; ++k) {
    int32_t nOut = 0;
    if ((apTargets[k]->m_uLockMark & 0x10u) && pDirector &&
        pDirector->CheckFinishingShot(pOwner, apTargets[k], pTemplate, &nOut)) {
      pChosen = apTargets[k];
    }
  }
  // Candidate marks are wiped before the chosen target gets its own; otherwise SpawnArms would
  // find marks on targets that were not picked.
  for (int32_t k = 0; k < nDistinct; ++k) apTargets[k]->m_uLockMark &= ~0x10u;
  if (!pChosen) return;
  pChosen->m_uLockMark |= 0x10u;
  m_fFinishingShotTimer = 1.0f;
  pShot->bFinishingShot = 1;
}

// ---- manager: launchers ----

void* COrv7ArmsManager::CreateGenerator(const void* pShot) {
  // The pointer must be to a COrv7ArmsLaunchInfo, since the cast cannot check it. The creating
  // overload reports an id, so the launcher is then looked up by it.
  if (!pShot) return nullptr;
  SArmsGeneratorHandle h;
  if (!CreateGenerator(*static_cast<const COrv7ArmsLaunchInfo*>(pShot), nullptr, &h)) return nullptr;
  return FindGeneratorById(h.nId);
}

bool COrv7ArmsManager::CreateGenerator(const COrv7ArmsLaunchInfo& shot, void* pEquipment, SArmsGeneratorHandle* pOut) {
  COrv7ObjBase* pOwner = shot.owner.Get();
  if (!pOwner) return false;
  // The prediction may set bFinishingShot, and the caller's launch is const. Setup, the mission
  // event and the packet all use this copy so that they agree.
  COrv7ArmsLaunchInfo copy = shot;
  const ORV::COrv7ArmsTemplate* pTemplate = ORV::GetArmsTemplate(copy.nWeaponType);
  if (!COrv7PlayMode::IsOnline() && pOwner->IsPlayer() && pTemplate &&
      pTemplate->GetArmsClass() == COrv7Arms::kMissile && !IsFinishingShotRunning()) {
    PredictFinishingShot(pOwner, &copy);
  }
  COrv7ArmsGenerator* g = COrv7ArmsGeneratorFactory_Sender(this).Create(copy);
  if (!g) {
    if (pOut) *pOut = SArmsGeneratorHandle{};
    return false;
  }
  g->m_nId = m_nNextGeneratorId++;
  if (m_nNextGeneratorId <= 0) m_nNextGeneratorId = 1;
  // Setup runs before the launcher joins the list, so the manager does not hold one without its
  // launch data.
  g->Setup(copy, pEquipment);
  AddGenerator(g);
  if (pOut) *pOut = SArmsGeneratorHandle{g->m_nId, 1};
  ORV::COrv7MissionArmsEvent::OnGeneratorCreated(copy);
  // Online, a launch of what this member drives goes to the others (a received one applies under
  // the channel's send block, so it is never sent back).
  if (ArmsRecord::SendsLaunchesOf(pOwner)) {
    uint8_t ab[ArmsRecord::kGeneratorCreateBytes];
    ArmsRecord::EncodeGeneratorCreate(copy, ab);
    COrv7MissionNetwork::Send(kGeneratorCreatePacket, ab, sizeof ab, COrv7MissionNetwork::kToAll);
  }
  return true;
}

bool COrv7ArmsManager::CreateGeneratorFromPacket(const SOnlineGeneratorPacket& p) {
  // Values from the network are checked before use: type and kind must be in range and each float
  // finite. The owner must then exist and be controlled by the sender, or the packet is dropped.
  if (p.nWeaponType < 0 || p.nWeaponType >= ORV::kArmsTypeCount) return false;
  if (p.nLauncherKind < -1 || p.nLauncherKind >= kGeneratorKindCount) return false;
  if (!Finite(p.afPosition, 3) || !Finite(&p.aafRotation[0][0], 9) || !Finite(p.afVelocity, 3)) return false;
  COrv7ObjBase* pOwner = Resolve(p.nOwnerId, p.uOwnerGeneration);
  if (!pOwner || !ArmsRecord::SenderControls(p.nSender, pOwner)) return false;
  COrv7ArmsLaunchInfo shot;
  shot.nLauncherKind = p.nLauncherKind;
  shot.nWeaponType = p.nWeaponType;
  shot.nSerialBase = p.nSerialBase;
  shot.nSalvoBase = p.nSalvoBase;
  shot.uLockKind = p.uLockKind;
  shot.owner.m_nId = p.nOwnerId;
  shot.owner.m_uGeneration = p.uOwnerGeneration;
  // The packet's count is clamped before the loop uses it as an index limit: 20 becomes 12 and -1
  // becomes 0.
  shot.nTargetCount = p.nTargetCount < 0 ? 0 : (p.nTargetCount > 12 ? 12 : p.nTargetCount);
  for (int32_t i = 0; i < shot.nTargetCount; ++i) {
    shot.aTargets[i].m_nId = p.anTargetId[i];
    shot.aTargets[i].m_uGeneration = p.auTargetGeneration[i];
  }
  shot.nPacketValue = p.nPacketValue;
  SetPose(&shot.locator, p.aafRotation, p.afPosition);
  shot.vVelocity = zylib::Vector4{p.afVelocity[0], p.afVelocity[1], p.afVelocity[2], 0.0f};
  // Slot 0 decides for the whole launch. If it does not resolve, InitFromShot gives no shot a
  // target, even where later slots are filled.
  shot.bHasTarget = shot.nTargetCount > 0 && shot.aTargets[0].Get() ? 1 : 0;
  shot.bFinishingShot = shot.uSpawnFlag = shot.bLocalShot = 0;
  // The new launcher is expected at the end of the list, so the old count is its index: with three
  // launchers present it is At(3). The remote mark is set after CreateGenerator returns, so Setup
  // has already run without it.
  const int32_t nBefore = m_generators.GetCount();
  if (!CreateGenerator(shot, nullptr, nullptr)) return false;
  if (COrv7ArmsGenerator* g = m_generators.At(nBefore)) g->m_bRemote = 1;
  return true;
}

// ---- manager: spawning ----

namespace {
// A live launch goes to the running recording: the spawn as the replay re-issues it, its position
// relative to a player shooter.
void RecordReplayLaunch(const COrv7ArmsSpawnInfo& spawn, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, bool bMarked) {
  COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  if (!pReplay || !pReplay->GetStore().IsActive()) return;
  ORV::Replay::SReplayLaunchData l{};
  l.nKind = spawn.nWeaponType;
  l.nValue = spawn.nSerial;
  // One byte holds the salvo index, so its low eight bits are what is kept.
  l.auBytes[0] = static_cast<uint8_t>(spawn.nSalvoIndex);
  l.auBytes[1] = spawn.uLockKind;
  l.auBytes[2] = spawn.uFlag;
  l.uFlags = static_cast<uint8_t>((spawn.bFinishingShot ? 0x1u : 0u) | (bMarked ? 0x2u : 0u));
  l.shooter.Set(pOwner);
  l.target.Set(pTarget);
  zylib::Vector4 v = spawn.locator.m_vPosition;
  // A player's launch is stored as an offset from the shooter's next position. With the player at
  // (100, 50, 0) and the weapon at (102, 49, 0), the record holds (2, -1, 0).
  if (pOwner->IsPlayer()) {
    const zylib::Vector4& o = pOwner->m_next.m_vPosition;
    v = {v.x - o.x, v.y - o.y, v.z - o.z, 1.0f};
  }
  l.afPosition[0] = v.x, l.afPosition[1] = v.y, l.afPosition[2] = v.z;
  for (int32_t r = 0; r < 3; ++r) {
    const zylib::Vector4& row = spawn.locator.m_mtxRotation.row[r];
    l.afRows[3 * r] = row.x, l.afRows[3 * r + 1] = row.y, l.afRows[3 * r + 2] = row.z;
  }
  l.afDirection[0] = spawn.vVelocity.x, l.afDirection[1] = spawn.vVelocity.y, l.afDirection[2] = spawn.vVelocity.z;
  pReplay->GetStore().RecordLaunch(l);
}
}  // namespace

// m_apLive can have empty slots below m_nLive, so m_nLive is an upper bound and this walk gives
// the true number.
int32_t COrv7ArmsManager::CountLive() const {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nLive; ++i) n += m_apLive[i] ? 1 : 0;
  return n;
}

COrv7Arms* COrv7ArmsManager::SpawnArms(const COrv7ArmsSpawnInfo& spawn) {
  COrv7ObjBase* pOwner = spawn.ResolveOwner();
  if (!pOwner) return nullptr;
  const bool bLive = IsLive();
  // A refused live shot is still reported to the owner, with a null weapon, so it can tell that
  // nothing was fired. An owner that does not resolve ends the call earlier, with no one to tell.
  const auto refuse = [&]() -> COrv7Arms* {
    if (bLive) pOwner->OnArmsFired(nullptr, spawn);
    return nullptr;
  };
  const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  if (pCameras && pCameras->IsFinishingShotViewRunning() && pOwner->IsNpc()) return refuse();
  COrv7ObjBase* pTarget = spawn.nTargetId != -1 ? spawn.ResolveTarget() : nullptr;
  // An id of -1 means an unguided shot and passes. A target that was named but has since gone
  // refuses the spawn, so the weapon is not fired without it.
  if (spawn.nTargetId != -1 && !pTarget) return refuse();
  if (m_pending.GetCount() >= kBlocks) return refuse();
  // Read now because the mark is cleared further down, while the replay record still needs it.
  const bool bMarked = pTarget && (pTarget->m_uLockMark & 0x10u);
  // The cheap upper bound is tested first, and the exact count is walked only when that bound says
  // the pool is full. Weapons still pending count too, since they hold blocks already.
  if (m_pending.GetCount() + m_nLive >= kBlocks && m_pending.GetCount() + CountLive() >= kBlocks) {
    // When the pool is truly full, a player's shot may push out another weapon; other shooters are
    // refused.
    if (!pOwner->IsPlayer() || !EvictOne()) return refuse();
  }
  COrv7Arms* p = COrv7ArmsFactory_Sender(this).Create(spawn);
  if (!p) return refuse();
  const int32_t nClass = p->GetArmsClass();
  if (nClass == COrv7Arms::kMissile || (nClass == COrv7Arms::kBomb && !COrv7PlayMode::IsMissionRules())) {
    p->m_uFlags |= COrv7Arms::kProbe;
  }
  // The first weapon spawned at a marked target uses up the mark, so later shots of the same salvo
  // do not become finishing shots as well.
  if (pTarget && (pTarget->m_uLockMark & 0x10u)) {
    pTarget->m_uLockMark &= ~0x10u;
    if (spawn.bFinishingShot && pOwner->IsPlayer() && !IsFinishingShotRunning()) p->m_uFlags |= COrv7Arms::kFinishingShot;
  }
  if (bLive) p->m_uFlags |= COrv7Arms::kLiveShot;
  else p->m_uFlags &= ~COrv7Arms::kLiveShot;
  ORV::SArmsSpawnRecord record;
  record.rotation = spawn.locator.m_mtxRotation;
  record.position = spawn.locator.m_vPosition;
  record.nType = spawn.nWeaponType;
  record.nSerial = spawn.nSerial;
  record.nOwnerId = spawn.nOwnerId;
  record.nTargetId = pTarget ? spawn.nTargetId : -1;
  record.nSalvoIndex = spawn.nSalvoIndex;
  record.uLockKind = spawn.uLockKind;
  record.launcherVelocity = spawn.vVelocity;
  record.uLaunchMode = spawn.uFlag;
  record.uLockShot = spawn.bFinishingShot;
  record.uMuzzle = spawn.uMuzzle;
  record.fDamageFactor = spawn.fScale;
  // The flags above are set before Launch, so the weapon can already see them while it starts.
  p->Launch(record);
  if (p->m_uFlags & COrv7Arms::kFinishingShot) {
    m_pFinishingShot = p;
    if (COrv7CameraManager* pManager = COrv7CameraManager::GetInstance()) pManager->FollowFinishingShot(p);
    if (ORV::COrv7CameraGameDirector* pDirector = GameDirector()) pDirector->RaiseEvent(23);
    if (pTarget) pTarget->m_uLockMark |= 0x08u;
  }
  m_pending.PushBack(p);
  if (bLive) {
    RecordReplayLaunch(spawn, pOwner, pTarget, bMarked);
    ORV::COrv7MissionArmsEvent::OnArmsSpawned(p, spawn);
    pOwner->OnArmsFired(p, spawn);
  }
  // SpawnAreaHit replaces m_nTypeId after this function returns, so the checks below do not see
  // the type its caller asked for.
  const int32_t nType = p->m_nTypeId;
  const bool bPlayer = pOwner == PlayerObj() || pOwner->IsPlayer();
  // Type 48 is of the missile class but stays out of the missile lists. A missile aimed at the
  // player goes into m_tracked as well as m_missiles.
  if (nClass == COrv7Arms::kMissile && nType != 48) {
    if (bPlayer) m_pLastMissile = p;
    m_missiles.PushBack(p);
    if (pTarget && pTarget == PlayerObj()) m_tracked.PushBack(p);
  }
  if (IsBombType(nType)) m_bombs.PushBack(p);
  if (nType == 16 && bPlayer) {
    m_pLastBomb = p;
    if (COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent()) {
      pControl->GetBomberControl()->OnMugbReleased();
    }
  }
  if (bLive && bPlayer) COrv7MissionSound::Get().OnWeaponFired(p->m_nSoundKind);
  const int32_t nKind = p->m_nSoundKind;
  // These sound kinds loop for shooters other than the player; the player's own shots were handled
  // by OnWeaponFired above.
  if (bLive && !bPlayer && (nKind == 3 || nKind == 4 || nKind == 18 || (nKind >= 22 && nKind <= 24)))
    CreateNpcGunLoopSound(p, pOwner);
  return p;
}

COrv7Arms* COrv7ArmsManager::SpawnFromPacket(const SOnlineArmsSpawnPacket& p, uint8_t uSpawnFlag) {
  if (p.nWeaponType < 0 || p.nWeaponType >= ORV::kArmsTypeCount) return nullptr;
  if (!Finite(p.afPosition, 3) || !Finite(&p.aafRotation[0][0], 9) || !Finite(p.afVelocity, 3)) return nullptr;
  COrv7ObjBase* pOwner = Resolve(p.nOwnerId, p.nOwnerGeneration);
  if (!pOwner || !ArmsRecord::SenderControls(p.nSender, pOwner)) return nullptr;
  COrv7ArmsSpawnInfo spawn;
  spawn.InitFromPacket(p);
  spawn.uSpawnFlag = uSpawnFlag;
  // Bit 0x2 says the sender's target was marked. Setting the mark again lets SpawnArms see it and
  // pass it to the replay record; the weapon does not become a finishing shot, because
  // InitFromPacket leaves bFinishingShot at 0.
  if (p.uFlags & 0x2u) {
    if (COrv7ObjBase* pTarget = spawn.ResolveTarget()) pTarget->m_uLockMark |= 0x10u;
  }
  return SpawnArms(spawn);
}

COrv7Arms* COrv7ArmsManager::SpawnAreaHit(COrv7ObjBase* pOwner, const zylib::Vector4& position, const void* pParams,
                                          int32_t nWeaponType) {
  if (!IsLive()) return nullptr;
  COrv7ArmsSpawnInfo spawn;
  spawn.InitDefault();
  if (pOwner) {
    spawn.nOwnerId = pOwner->m_nObjId;
    spawn.nOwnerGeneration = pOwner->m_nGeneration & 0xFF;
  }
  spawn.locator.m_mtxRotation.SetIdentity();
  spawn.locator.m_vPosition = zylib::Vector4{position.x, position.y, position.z, 1.0f};
  spawn.nWeaponType = kAreaHitType;
  // The shared block has to be filled before SpawnArms runs. With null parameters the spawn uses
  // whatever the block holds at that time.
  if (pParams) std::memcpy(&ORV::GetAreaHitParams(), pParams, sizeof(ORV::SAreaHitParams));
  COrv7Arms* p = SpawnArms(spawn);
  // The weapon was built from the area hit template; from here on it carries the type that caused
  // the hit.
  if (p) p->m_nTypeId = nWeaponType;
  return p;
}

COrv7Arms* COrv7ArmsManager::SpawnAreaHitAt(COrv7ObjBase* pOwner, const zylib::Vector4& position, float fA, float fB,
                                            float fC, int32_t nWeaponType, const COrv7ObjBase* pExcluded, float fD) {
  // Saved here and put back after the spawn, so this call's values do not leak into a later area
  // hit that passes no parameters.
  const ORV::SAreaHitParams saved = ORV::GetAreaHitParams();
  // The block stores raw words, so a float goes in as its bit pattern and not as a converted
  // integer: 1.0f becomes 0x3F800000.
  const auto bits = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  ORV::SAreaHitParams block = {};
  block.auWords[0] = 0x30400u;
  block.auWords[1] = bits(0.0f);
  block.auWords[2] = bits(0.5235988f);
  block.auWords[3] = block.auWords[4] = bits(0.2f);
  block.auWords[5] = bits(0.0f);
  // The order of the words differs from that of the arguments: fA, fC, fB go to words 6, 7 and 8.
  block.auWords[6] = bits(fA);
  block.auWords[7] = bits(fC);
  block.auWords[8] = bits(fB);
  block.auWords[9] = bits(-1.0f);
  block.auWords[10] = block.auWords[11] = bits(0.0f);
  block.auWords[12] = bits(fD);
  // With no object to exclude, the word holds -1, that is 0xFFFFFFFF.
  block.auWords[13] = static_cast<uint32_t>(pExcluded ? pExcluded->m_nObjId : -1);
  COrv7Arms* p = SpawnAreaHit(pOwner, position, &block, nWeaponType);
  ORV::GetAreaHitParams() = saved;
  return p;
}
