/*
 * Connects the mission rules to the live game objects by implementing the abstract worlds that the
 * mission, take-off, gunner, tutorial and roaming code query. `Install` registers one static
 * instance of each with its control; from then on the controls call in through the base
 * interfaces. Player queries look the player up afresh through the current object manager instead
 * of keeping a pointer, so a missing manager or player turns into false, zero or no action. The
 * roaming world works on objects handed to it and on the unit manager's slots.
 */
#include "game/world/ObjMissionWorld.h"

#include <algorithm>
#include <cmath>

#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "game/camera/CameraManager.h"
#include "game/flight/ObjDfmCircle.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/input/Orv7Input.h"
#include "game/map/Map.h"
#include "game/mission/MissionDirectors.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/ObjPlayerGunner.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/world/ObjBattleWorld.h"
#include "game/world/ObjJumpInWorld.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjRadioWorld.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "ui/UIManager.h"

namespace ORV {

namespace {
// These instances declare no fields of their own. Their addresses matter: `Install` registers them
// and later compares against them to recognise its own registration.
COrv7ObjMissionWorld g_world;
COrv7ObjTakeoffWorld g_takeoff;
COrv7ObjGunnerWorld g_gunner;
COrv7ObjTutorialWorld g_tutorial;
COrv7ObjRoamingWorld g_roaming;

// An online player record's kind of a human player in the battle.
constexpr int32_t kHumanPlayerKind = 1;

// The failed director's sequence kind of a failure code: the tips table's entry value for the
// code (1 without a table or an entry).
int32_t TipsFailureKind(int32_t nFailureCode) {
  return COrv7TipsInformation::GetInstance().GetMissionEntryValue(nFailureCode);
}

// Null both without a current manager and when the manager has no player, so callers need only one
// test.
COrv7ObjBase* PlayerObj() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

// Callers also treat a null from the `From` narrowing as "no plane", so the take-off operations do
// nothing when the player is some other kind of object.
COrv7ObjPlayerPlane* PlayerPlane() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? COrv7ObjPlayerPlane::From(pManager->GetPlayerObj()) : nullptr;
}
}  // namespace

// The radio, battle and join worlds get the flag in both directions, ahead of the branch.
// Installing replaces whatever world each control held before.
void COrv7ObjMissionWorld::Install(bool bOn) {
  COrv7ObjRadioWorld::Install(bOn);
  COrv7ObjBattleWorld::Install(bOn);
  COrv7ObjJumpInWorld::Install(bOn);
  if (bOn) {
    COrv7MissionWorld::SetInstance(&g_world);
    COrv7TakeoffControl::SetWorld(&g_takeoff);
    COrv7GunnerMissionControl::SetWorld(&g_gunner);
    COrv7TutorialControl::SetWorld(&g_tutorial);
    COrv7UnitRoamingTable::SetWorld(&g_roaming);
    COrv7MissionFailedDirector::SetKindLookup(&TipsFailureKind);
    return;
  }
  COrv7MissionFailedDirector::SetKindLookup(nullptr);
  // `Get` returns a reference, so identity is checked by address. A world is reset only while this
  // layer's instance is still the registered one; a world that other code has set since then stays
  // in place.
  if (&COrv7MissionWorld::Get() == &g_world) COrv7MissionWorld::SetInstance(nullptr);
  if (&COrv7TakeoffControl::GetWorld() == &g_takeoff) COrv7TakeoffControl::SetWorld(nullptr);
  if (&COrv7GunnerMissionControl::GetWorld() == &g_gunner) COrv7GunnerMissionControl::SetWorld(nullptr);
  if (&COrv7TutorialControl::GetWorld() == &g_tutorial) COrv7TutorialControl::SetWorld(nullptr);
  if (&COrv7UnitRoamingTable::GetWorld() == &g_roaming) COrv7UnitRoamingTable::SetWorld(nullptr);
}

// Writes through `pOut` without testing it, so the caller must pass a real record. On false the
// record is left untouched.
bool COrv7ObjTakeoffWorld::GetPlane(Plane* pOut) const {
  COrv7ObjPlayerPlane* p = PlayerPlane();
  if (!p) return false;
  const zylib::Vector4 at = p->GetPosition();
  const uint32_t uFlags = p->m_engine.m_flags;
  pOut->fX = at.x;
  pOut->fY = at.y;
  pOut->fZ = at.z;
  pOut->fSpeed = p->GetMoveSpeed();
  pOut->bLandingAssist = (uFlags & COrv6FlightEnginePlayer::kLandingApproach) != 0;
  pOut->bOnGround = (uFlags & COrv6FlightEnginePlayer::kOnGround) != 0;
  pOut->bStopped = p->m_engine.IsStoppedOnGround();
  return true;
}

bool COrv7ObjTakeoffWorld::IsMapLoaded() const { return COrv7Map::Exists(); }

void COrv7ObjTakeoffWorld::SetOverRunway(bool bOn) {
  if (COrv7ObjPlayerPlane* p = PlayerPlane()) p->m_engine.SetInLandingZone(bOn);
}

void COrv7ObjTakeoffWorld::EnterLanding() {
  if (COrv7ObjPlayerPlane* p = PlayerPlane()) p->m_engine.StartLandingApproach();
}

void COrv7ObjTakeoffWorld::SetControlLocks(uint32_t uBits, bool bOn) {
  // Sets or clears just the given bits and keeps locks held for other reasons. With a lock word of
  // 0x5, turning 0x2 on gives 0x7, and turning 0x4 off gives 0x1.
  if (COrv7ObjPlayerPlane* p = PlayerPlane()) p->m_uInputLock = bOn ? (p->m_uInputLock | uBits) : (p->m_uInputLock & ~uBits);
}

void COrv7ObjTakeoffWorld::StartTakeoffRoll(float fHeightParameter, float fX, float fY, float fZ, float fHeading,
                                            bool bKeepHitPoints) {
  COrv7ObjPlayerPlane* p = PlayerPlane();
  if (!p) return;
  p->m_engine.StartTakeoff(fHeightParameter);
  p->PlaceAt(fX, fY, fZ, fHeading);
  // Hit points go back to the maximum unless the caller keeps them; the ammunition below is
  // applied in either case.
  if (!bKeepHitPoints) p->m_life.m_fHitPoints = p->m_life.m_fMaxHp;
  // The landed player is armed again with the mission's ammunition.
  p->m_weapons.ApplyMissionAmmo();
}

// The height argument is not read here: `StartTakeoffRoll` has already handed the engine its
// height parameter, and the engine reports whether the climb-out is done.
bool COrv7ObjTakeoffWorld::IsAboveTakeoffHeight(float /*fHeightParameter*/) const {
  const COrv7ObjPlayerPlane* p = PlayerPlane();
  return p && p->m_engine.HasClimbedOut();
}

// A null `pOut` makes this a plain test for whether a player exists.
bool COrv7ObjMissionWorld::GetPlayer(Player* pOut) const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayer) return false;
  if (pOut) {
    pOut->position = pPlayer->GetPosition();
    // Row 2 of the object's matrix serves as the forward axis; the tutorial world measures its
    // target angle from the same row.
    pOut->forward = pPlayer->m_next.GetMatrix().row[2];
    pOut->fSpeed = pPlayer->GetMoveSpeed();
    pOut->uLifeFlags = pPlayer->m_life.m_uFlags;
    pOut->uPlaneState = 0;
    pOut->bActive = pPlayer->HasState(COrv7ObjBase::kActivated);
  }
  return true;
}

bool COrv7ObjMissionWorld::IsInConeRadar(const zylib::Vector4& point) const {
  return COrv7ConeRadarManager::GetInstance().Contains(point);
}

void COrv7ObjMissionWorld::SetPlayerEnabled(bool bOn) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (COrv7ObjPlayer* p = pManager ? COrv7ObjPlayer::From(pManager->GetPlayerObj()) : nullptr)
    p->m_nControlsEnabled = bOn ? 1 : 0;
}

void COrv7ObjMissionWorld::SetPlayerEngineFlag8() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (COrv7ObjPlayer* p = pManager ? COrv7ObjPlayer::From(pManager->GetPlayerObj()) : nullptr) p->SetLevelForced(true);
}

void COrv7ObjMissionWorld::DestroyPlayer(uint32_t uCause, float fEffectScale) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr) pPlayer->Destroy(uCause, fEffectScale);
}

// Index `i` addresses both the object manager's member slot and the online record, so the two must
// stay in step. A slot counts only if it has an object, none of the destroyed bits are set, and
// its record is of the human kind; a surviving member of another kind does not keep this true.
bool COrv7ObjMissionWorld::IsAnyPlayerSlotUp() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return false;
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  for (int32_t i = 0; i < COrv7ObjManager::kMembers; ++i) {
    const COrv7ObjBase* p = pManager->GetMemberSlotObj(i);
    const SOrv7OnlinePlayerRecord* r = info.GetRecord(i);
    if (p && !(p->m_life.m_uFlags & kDestroyedBits) && r && r->nKind == kHumanPlayerKind) return true;
  }
  return false;
}

bool COrv7ObjGunnerWorld::IsPausePressed() const {
  return (COrv7Input::GetInstance().m_uPause & COrv7Input::kPausePressed) != 0;
}

bool COrv7ObjGunnerWorld::IsDemoSkipPressed() const { return COrv7UIManager::GetInstance().IsDemoSkipPressed(); }

int32_t COrv7ObjGunnerWorld::GetCameraNumber() const {
  const COrv7CameraManager* c = COrv7CameraManager::GetInstance();
  const COrv7CameraDirector* d = c ? c->GetCurrentDirector() : nullptr;
  return d ? d->GetCameraNumber() : 0;
}

// The cast serves only as a type test. The outputs are optional and are written only when the
// player is a gunner.
bool COrv7ObjGunnerWorld::GetPlayerGunner(bool* pbFireSwitch, int32_t* pnBusy) const {
  if (!COrv7ObjPlayerGunner::Cast(PlayerObj())) return false;
  if (pbFireSwitch) *pbFireSwitch = false;
  if (pnBusy) *pnBusy = 0;
  return true;
}

// A missing player reads as not destroyed.
bool COrv7ObjGunnerWorld::IsPlayerDestroyed() const {
  const COrv7ObjBase* p = PlayerObj();
  return p && p->m_life.IsDead();
}

void COrv7ObjGunnerWorld::ActivatePlayer() {
  if (COrv7ObjBase* p = PlayerObj()) p->Activate();
}

// Every player gets its transform updated; only a gunner then also gets a logic step, using the
// current frame's delta.
void COrv7ObjGunnerWorld::CommitPlayer() {
  COrv7ObjBase* p = PlayerObj();
  if (!p) return;
  p->UpdateTransform(false);
  if (COrv7ObjPlayerGunner::Cast(p)) p->UpdateLogic(CGlobalTimer::GetInstance().GetFrameDelta(), 0);
}

void COrv7ObjGunnerWorld::StopMissionSounds() { COrv7MissionSound::Get().StopAll(); }

uint32_t COrv7ObjGunnerWorld::GetMissionNameHash() const {
  const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
  // Mission ids start at 1 here; zero or below means no mission, and gives hash 0 without asking
  // the table.
  return nMission > 0 ? COrv7MissionInformation::GetInstance().GetField2C(nMission) : 0u;
}

// Fills the record in stages and returns early, so fields that are not reached keep what the
// caller put there. Pass a freshly initialised `Target`, or old target data will look current.
void COrv7ObjTutorialWorld::GetTarget(Target* pOut) const {
  COrv7ObjBase* p = PlayerObj();
  if (!pOut || !p) return;
  pOut->bPlayer = true;
  pOut->bDfm = p->GetDfm() != nullptr;
  // The player's DFM part: its phase bits (engaged 0x1 and chasing 0x2 count as in the DFM; the
  // attack and manoeuvre bits 0x20 and 0x40 as a DFM hit), its circle's ready test and state bit 3.
  COrv7ObjPlayer* pPlayer = p->IsPlayer() ? dynamic_cast<COrv7ObjPlayer*>(p) : nullptr;
  if (COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr) {
    pOut->uDfmState = pDfm->m_uFlags;
    // Either of the two low bits is enough: flags 0x22 count as in the DFM, 0x20 alone does not.
    pOut->bInDfm = (pDfm->m_uFlags & 0x3u) != 0;
    COrv7Obj_DfmCircle* pCircle = pDfm->GetCircle();
    pOut->bCircleReady = pCircle && pCircle->IsReady();
    pOut->bCircleFirm = pCircle && (pCircle->m_uFlags & 0x8u) != 0;
  }
  const COrv7ObjBase* t = p->GetTarget();
  if (!t) return;
  pOut->bTarget = true;
  pOut->nTargetType = t->GetKind();
  const zylib::Vector4 a = p->GetPosition();
  const zylib::Vector4 b = t->GetPosition();
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float fDistSq = dx * dx + dy * dy + dz * dz;
  // An overflowed or NaN distance becomes 0, which makes `fLen` 0 below and so leaves the angle
  // unset.
  pOut->fDistanceSq = std::isfinite(fDistSq) ? fDistSq : 0.0f;
  const zylib::Vector4& f = p->m_next.GetMatrix().row[2];
  // Multiplying both lengths lets the dot product give a cosine even if the forward row is not
  // unit length. Forward (0,0,2) and offset (3,0,4) give 2 * 5 = 10, dot product 8, cosine 0.8,
  // angle about 0.64 radians.
  const float fLen = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z) * std::sqrt(pOut->fDistanceSq);
  // Written as a negated comparison so that NaN is rejected as well as zero.
  if (!(fLen > 0.0f) || !std::isfinite(fLen)) return;  // on the target, or no forward axis: angle 0
  // Rounding can push the cosine slightly past 1, where `acos` would return NaN. The clamp lets a
  // NaN input through, hence the finite test on the next line.
  const float c = std::clamp((f.x * dx + f.y * dy + f.z * dz) / fLen, -1.0f, 1.0f);
  pOut->fAngle = std::isfinite(c) ? std::acos(c) : 0.0f;
}

// Taken from the saved aircraft choice, not from the player object, so it needs no spawned player.
int32_t COrv7ObjTutorialWorld::GetAircraftCategory() const {
  return COrv7Obj_FactoryBase::GetAircraftCategory(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()));
}

// The position comes from the unit's current state, whereas `GetPosition` below reads the object's
// own. False means a null object or no unit under its id.
bool COrv7ObjRoamingWorld::GetUnitOf(const COrv7ObjBase* pObj, Unit* pOut) const {
  const COrv7Unit* pUnit = pObj ? COrv7UnitManager::GetInstance().GetUnit(pObj->m_nUnitId) : nullptr;
  if (!pUnit) return false;
  if (pOut) {
    pOut->nSlot = pObj->m_nUnitId;
    pOut->uName = pUnit->GetNameHash();
    pOut->position = pUnit->m_current.m_vPosition;
    pOut->position.w = 1.0f;
  }
  return true;
}

// Empty slots are skipped and the lowest match wins: if slots 3 and 7 share a name, slot 3 is
// returned. `pOut` may be null for a mere existence test.
bool COrv7ObjRoamingWorld::FindUnit(NameHash uName, Unit* pOut) const {
  const COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  for (int32_t i = 0; i < COrv7UnitManager::kUnits; ++i) {
    const COrv7Unit* pUnit = units.GetUnit(i);
    if (!pUnit || pUnit->GetNameHash() != uName) continue;
    if (pOut) {
      pOut->nSlot = i;
      pOut->uName = uName;
      pOut->position = pUnit->m_current.m_vPosition;
      pOut->position.w = 1.0f;
    }
    return true;
  }
  return false;
}

// A null object counts as inactive.
bool COrv7ObjRoamingWorld::IsActive(const COrv7ObjBase* pObj) const {
  return pObj && pObj->HasState(COrv7ObjBase::kActivated);
}

bool COrv7ObjRoamingWorld::GetPosition(const COrv7ObjBase* pObj, zylib::Vector4* pOut) const {
  if (!pObj) return false;
  if (pOut) *pOut = pObj->GetPosition();
  return true;
}

}  // namespace ORV
