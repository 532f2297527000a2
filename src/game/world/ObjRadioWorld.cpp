/*
 * Turns the live game managers into the plain numbers, flags and small records that the radio
 * system asks for through its world interface. Install registers one static instance; after that
 * each query reads the managers at the moment of the call, and the adapter keeps no state between
 * calls. Most queries first go through a file-local lookup that turns a slot, unit number or
 * weapon handle into a pointer or null. A failed lookup then becomes a neutral answer such as -1,
 * 0 or false. Objects travel as ids and weapons as handles, so the radio side holds no pointers
 * into the object layer.
 */
#include "game/world/ObjRadioWorld.h"

#include "app/info/InfoTables.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraMath.h"
#include "game/flight/path/AsmPath.h"
#include "game/hud/Hud.h"
#include "game/hud/HudDisplay.h"
#include "game/mission/DominationControl.h"
#include "game/mission/MissionManager.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/object/core/HudRequests.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/Vibration.h"
#include "ui/HudRenderer.h"
#include "ui/TextDataList.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"
#include "save/BattleRoyalPoint.h"
#include "save/Property.h"

namespace ORV {

namespace {
// Install hands out this object's address, so it has static storage and stays valid for as long as
// the world is registered.
COrv7ObjRadioWorld g_radioWorld;

// Turns an object into its id, with -1 for null. Ids outside 0 to 0xFFFE also become -1, so 0xFFFE
// passes through while 0xFFFF reads as no object.
int32_t IdOf(const COrv7ObjBase* p) { return p && p->m_nObjId >= 0 && p->m_nObjId < 0xFFFF ? p->m_nObjId : -1; }
}  // namespace

// Uninstalling compares addresses first, so it clears the registration only while this world is
// the current one. A different world registered in the meantime stays in place.
void COrv7ObjRadioWorld::Install(bool bOn) {
  if (bOn) COrv7RadioWorld::SetInstance(&g_radioWorld);
  else if (&COrv7RadioWorld::Get() == &g_radioWorld) COrv7RadioWorld::SetInstance(nullptr);
}

// Without an object manager the count is 0, so a loop over the slots does nothing.
int32_t COrv7ObjRadioWorld::ObjSlotCount() const { return CurrentObjManager() ? COrv7ObjManager::kSlots : 0; }

// Copies one slot into a flat record. On false the output is left untouched; on true it has been
// fully rewritten, so nothing of an earlier object survives in it.
bool COrv7ObjRadioWorld::GetObj(int32_t nId, SRadioObj* pOut) const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager || nId < 0 || nId >= COrv7ObjManager::kSlots) return false;
  COrv7ObjBase* p = pManager->GetObj(nId);
  if (!p) return false;
  SRadioObj& o = *pOut;
  // The reset comes before the fields are filled because the DFM fields below are written only
  // when the object has that component.
  o = SRadioObj();
  // The id is the slot that was asked for, not the object's own stored id.
  o.id = static_cast<uint16_t>(nId);
  const zylib::Vector4& at = p->GetPosition();
  o.x = at.x;
  o.y = at.y;
  o.z = at.z;
  o.stateFlags = p->m_attribute.m_uFlags;
  o.lifeFlags = p->m_life.m_uFlags;
  o.controlFlags = p->m_attribute.m_uStatus;
  o.activeFlags = p->m_uState;
  o.category = p->GetCategory();
  o.aircraftClass = p->m_nAircraftClass;
  o.kind = p->GetKind();
  o.type = static_cast<int32_t>(p->GetTypeId());
  o.team = static_cast<uint32_t>(p->m_nSide);
  o.targetId = IdOf(p->GetTarget());
  // The killer is stored as a raw id, so the range rule of IdOf is repeated here by hand; the unit
  // index below gets the same treatment.
  o.attackerId = p->m_life.m_nKillerId >= 0 && p->m_life.m_nKillerId < 0xFFFF ? p->m_life.m_nKillerId : -1;
  o.unitIndex = p->m_nUnitId >= 0 && p->m_nUnitId < 0xFFFF ? p->m_nUnitId : -1;
  o.onlineSlot = p->m_pOnline ? p->m_pOnline->m_nMemberIndex : -1;
  o.talkerName = p->m_attribute.m_uNameKey;
  o.secondKey = p->m_attribute.m_uSecondNameKey;
  o.isPlayer = p->IsPlayer() ? 1 : 0;
  o.isBot = p->IsBot() ? 1 : 0;
  o.inDfm = p->IsInDfm() ? 1 : 0;
  if (COrv7Obj_Dfm* pDfm = p->GetDfm()) {
    o.hasDfm = 1;
    o.dfmFlags = pDfm->m_uFlags;
    // Repeats bit 0 of the copied flags as a value of its own: flags 0x5 give active, flags 0x4 do
    // not.
    o.dfmActive = (pDfm->m_uFlags & 0x1) != 0;
  }
  o.damagePercent = p->m_life.GetDamagePercent();
  return true;
}

int32_t COrv7ObjRadioWorld::PlayerId() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? IdOf(pManager->GetPlayerObj()) : -1;
}

// The slot is checked against kMembers before the manager is asked. An empty member slot and a
// slot out of range both come back as -1.
int32_t COrv7ObjRadioWorld::MemberSlotObj(int32_t nSlot) const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager && nSlot >= 0 && nSlot < COrv7ObjManager::kMembers ? IdOf(pManager->GetMemberSlotObj(nSlot)) : -1;
}

namespace {
// Passes the number on as it stands, so the unit queries below check just the returned pointer for
// null.
COrv7Unit* UnitAt(int32_t n) { return COrv7UnitManager::GetInstance().GetUnit(n); }
}  // namespace

int32_t COrv7ObjRadioWorld::UnitCount() const { return COrv7UnitManager::kUnits; }
bool COrv7ObjRadioWorld::UnitExists(int32_t n) const { return UnitAt(n) != nullptr; }
// Stricter than UnitExists: a unit that is present but lacks the appeared bit exists and is still
// not active.
bool COrv7ObjRadioWorld::UnitActive(int32_t n) const {
  const COrv7Unit* p = UnitAt(n);
  return p && (p->GetFlags() & COrv7Unit::kAppeared) != 0;
}
// 0 stands for a missing unit as well as for a side whose value is 0; UnitExists tells the two
// apart.
uint32_t COrv7ObjRadioWorld::UnitTeam(int32_t n) const {
  const COrv7Unit* p = UnitAt(n);
  return p ? static_cast<uint32_t>(p->m_nSide) : 0;
}
int32_t COrv7ObjRadioWorld::UnitMemberCount(int32_t n) const {
  const COrv7Unit* p = UnitAt(n);
  return p ? p->GetMemberCount() : 0;
}
// The index is checked against the current member count, and a member with no object behind it
// also gives -1 through IdOf.
int32_t COrv7ObjRadioWorld::UnitMember(int32_t n, int32_t i) const {
  const COrv7Unit* p = UnitAt(n);
  return p && i >= 0 && i < p->GetMemberCount() ? IdOf(p->GetMemberObj(i)) : -1;
}
// Needs room for three floats. They keep their old values when the unit is missing, so the result
// has to be tested first.
bool COrv7ObjRadioWorld::UnitPosition(int32_t n, float* pXyz) const {
  const COrv7Unit* p = UnitAt(n);
  if (!p) return false;
  pXyz[0] = p->m_current.m_vPosition.x;
  pXyz[1] = p->m_current.m_vPosition.y;
  pXyz[2] = p->m_current.m_vPosition.z;
  return true;
}

uint32_t COrv7ObjRadioWorld::HudDisplayFlags() const {
  return GetHudDisplayFlags();
}

int32_t COrv7ObjRadioWorld::BattleRule() const { return COrv7OnlineGameInfo::GetInstance().m_nRule; }
int32_t COrv7ObjRadioWorld::Point(int32_t nSlot) const { return COrv7BattleRoyalPoint::GetPoint(nSlot); }
int32_t COrv7ObjRadioWorld::Rank(int32_t nSlot) const { return COrv7BattleRoyalPoint::GetRank(nSlot); }
int32_t COrv7ObjRadioWorld::FindPlayerByRank(int32_t nRank) const {
  return COrv7BattleRoyalPoint::FindPlayerByRank(nRank);
}

namespace {
// Null outside a mission or when the mission has no domination control. It relies on a mission
// state existing whenever the mission manager does.
const COrv7DominationControl* Domination() {
  return g_pMissionManager ? g_pMissionManager->GetMissionState()->GetDominationControl() : nullptr;
}
// A point in range may still have no unit, so callers test the result even for a valid index.
const COrv7Unit* BaseUnit(int32_t n) {
  const COrv7DominationControl* c = Domination();
  return c && n >= 0 && n < c->GetPointCount() ? c->GetPoint(n).pUnit : nullptr;
}
}  // namespace

// -1 means there is no domination control at all, which keeps it apart from a control with 0
// points.
int32_t COrv7ObjRadioWorld::DominationBaseCount() const {
  const COrv7DominationControl* c = Domination();
  return c ? c->GetPointCount() : -1;
}
int32_t COrv7ObjRadioWorld::DominationBaseUnit(int32_t n) const {
  const COrv7Unit* p = BaseUnit(n);
  return p ? p->m_nUnitId : -1;
}
// The control's no-team value is folded into 0, so a neutral base, a point without a unit and an
// index out of range look alike to the caller.
uint32_t COrv7ObjRadioWorld::DominationBaseTeam(int32_t n) const {
  const COrv7Unit* p = BaseUnit(n);
  const uint32_t uTeam = p ? static_cast<uint32_t>(p->m_nSide) : 0u;
  return uTeam == COrv7DominationControl::kNoTeam ? 0u : uTeam;
}
int32_t COrv7ObjRadioWorld::DominationScore(int32_t n) const {
  const COrv7DominationControl* c = Domination();
  if (!c || (n != 0 && n != 1)) return 0;
  // GetTeamPoints takes a yes or no for the first team: n 0 passes true, n 1 passes false. Other
  // values of n were answered with 0 above.
  return c->GetTeamPoints(n == 0);
}

int32_t COrv7ObjRadioWorld::MissionGroupId() const {
  return COrv7MissionInformation::GetInstance().GetGroupId(COrv7Property::GetInstance().GetPlayRecord().m_nMissionId);
}

int32_t COrv7ObjRadioWorld::FocusSequenceState() const {
  const CameraFocus* p = GetDirectorFocus();
  return p ? p->state : 0;
}

bool COrv7ObjRadioWorld::HudHasMessage(uint32_t uCode) const {
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  return pHud && pHud->GetDisplay().IsMessageShown(static_cast<int32_t>(uCode)) != 0;
}

float COrv7ObjRadioWorld::GroundHeight(float fX, float fZ) const {
  return COrv7ObjBase::GetGroundHeight(zylib::Vector4{fX, 0.0f, fZ, 1.0f});
}

// Linear search over the tracked weapons that stops at the first match; null entries are stepped
// over.
bool COrv7ObjRadioWorld::HasTrackedWeaponType(uint32_t uType) const {
  const COrv7ArmsManager* p = COrv7ArmsManager::GetInstance();
  if (!p) return false;
  for (int32_t i = 0; i < p->GetTrackedCount(); ++i)
    if (const COrv7Arms* a = p->GetTrackedArmsAt(i); a && a->GetType() == uType) return true;
  return false;
}

// Shifts the serial by one so that 0 is free to mean no weapon: serial 0 becomes handle 1. A null
// weapon or a negative serial gives 0. ArmsOf undoes the shift, so the two must change together.
uint32_t COrv7ObjRadioWorld::ArmsHandle(const COrv7Arms* pWeapon) {
  return pWeapon && pWeapon->m_nSerial >= 0 ? static_cast<uint32_t>(pWeapon->m_nSerial) + 1u : 0u;
}

namespace {
// Inverse of ArmsHandle: handle 1 looks up serial 0. Handle 0 and values above 0x7FFFFFFF are
// refused before the conversion to a signed serial. The handle queries below treat a null result
// as no weapon.
const COrv7Arms* ArmsOf(uint32_t uArms) {
  const COrv7ArmsManager* p = COrv7ArmsManager::GetInstance();
  return p && uArms != 0 && uArms <= 0x7FFFFFFFu ? p->FindBySerial(static_cast<int32_t>(uArms - 1)) : nullptr;
}
}  // namespace

int32_t COrv7ObjRadioWorld::ArmsClass(uint32_t uArms) const {
  const COrv7Arms* p = ArmsOf(uArms);
  return p ? p->GetArmsClass() : -1;
}
bool COrv7ObjRadioWorld::IsArmsLive(uint32_t uArms) const {
  const COrv7Arms* p = ArmsOf(uArms);
  return p && p->IsAlive();
}
bool COrv7ObjRadioWorld::IsArmsHoming(uint32_t uArms) const {
  const COrv7Arms* p = ArmsOf(uArms);
  return p && p->IsHoming();
}
uint32_t COrv7ObjRadioWorld::ArmsFlags(uint32_t uArms) const {
  const COrv7Arms* p = ArmsOf(uArms);
  return p ? p->m_uFlags : 0u;
}

// Three answers: -1 without the database or the path, otherwise 1 or 0 for whether the path is
// entirely flagged.
int32_t COrv7ObjRadioWorld::AsmPathAllFlagged(uint32_t uPath) const {
  const COrv7FlightPathDataBase* pBase = COrv7FlightPathDataBase::GetInstance();
  const COrv7AsmPath* pPath = pBase ? pBase->FindAsmPath(static_cast<int32_t>(uPath)) : nullptr;
  if (!pPath) return -1;
  return pPath->IsAllFlagged() ? 1 : 0;
}

namespace {
// Common entry for the per-object queries; the range test runs before the manager is indexed.
COrv7ObjBase* ObjAt(int32_t nId) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager && nId >= 0 && nId < COrv7ObjManager::kSlots ? pManager->GetObj(nId) : nullptr;
}
// The IsPlayer test comes first and the cast then confirms the class, so an object that reports
// itself as a player but is of another class still gives null.
COrv7ObjPlayer* PlayerAt(int32_t nId) {
  COrv7ObjBase* p = ObjAt(nId);
  return p && p->IsPlayer() ? dynamic_cast<COrv7ObjPlayer*>(p) : nullptr;
}
// Null if any link is missing: no object, not a player, no DFM component, or a component of
// another class.
COrv7Obj_DfmPlayer* DfmPlayerAt(int32_t nId) {
  COrv7ObjPlayer* p = PlayerAt(nId);
  return p ? dynamic_cast<COrv7Obj_DfmPlayer*>(p->GetDfm()) : nullptr;
}
}  // namespace

// The lock tests come before the projection, so an object that cannot be locked costs no screen
// transform. The projected point is dropped; just the success of WorldToScreen counts.
bool COrv7ObjRadioWorld::IsTargetableOnScreen(int32_t nId) const {
  COrv7ObjBase* p = ObjAt(nId);
  const int32_t nContext = 0;
  if (!p || !p->CanLockOn(&nContext) || !p->IsLockable()) return false;
  zylib::Vector2 at;
  return WorldToScreen(&at, p->GetPosition(), true) != 0;
}

// Pursuers are numbered 0 to 3. A missing handle and a handle whose object is gone both give -1.
int32_t COrv7ObjRadioWorld::DfmHeldTarget(int32_t nId, int32_t i) const {
  COrv7ObjBase* p = ObjAt(nId);
  COrv7Obj_Dfm* pDfm = p ? p->GetDfm() : nullptr;
  if (!pDfm || i < 0 || i >= 4) return -1;
  COrv7ObjHandle* h = pDfm->GetPursuerHandle(static_cast<uint32_t>(i));
  return h ? IdOf(h->Get()) : -1;
}

int32_t COrv7ObjRadioWorld::DfmTarget(int32_t nId) const {
  COrv7ObjBase* p = ObjAt(nId);
  COrv7Obj_Dfm* pDfm = p ? p->GetDfm() : nullptr;
  return pDfm ? IdOf(pDfm->m_hChaseTarget.Get()) : -1;
}

bool COrv7ObjRadioWorld::DfmOverLimit(int32_t nId) const {
  COrv7ObjBase* p = ObjAt(nId);
  const COrv7Obj_Dfm* pDfm = p ? p->GetDfm() : nullptr;
  // Strictly greater: a pursuit exactly as long as the minimum press time is not yet over the
  // limit.
  return pDfm && pDfm->GetPursuitTime() > pDfm->GetPressMinTime();
}

// Uses two separate codes for the missing cases, so the caller can tell no player aircraft from a
// player aircraft without a DFM player component.
int32_t COrv7ObjRadioWorld::DfmResultCode(int32_t nId) const {
  if (!PlayerAt(nId)) return kNoPlayerAircraft;
  const COrv7Obj_DfmPlayer* pDfm = DfmPlayerAt(nId);
  return pDfm ? pDfm->m_nChaseOutcome : kNoDfmPlayer;
}

// With an angle ratio of 0.3 and a distance ratio of 0.7 the gauge is 0.7. Both outputs stay
// unwritten when the result is false.
bool COrv7ObjRadioWorld::DfmPlayerGauge(int32_t nId, float* pGauge, uint8_t* pByte) const {
  const COrv7Obj_DfmPlayer* pDfm = DfmPlayerAt(nId);
  if (!pDfm) return false;
  const float a = pDfm->GetAngleRatio(), d = pDfm->GetDistanceRatio();
  *pGauge = a > d ? a : d;
  *pByte = pDfm->m_uHudState;
  return true;
}

bool COrv7ObjRadioWorld::DfmAsmCondition(int32_t nId) const {
  const COrv7Obj_DfmPlayer* pDfm = DfmPlayerAt(nId);
  // Either bit of the mask is enough: flags 0x20 or 0x40 satisfy it, 0x10 does not.
  return pDfm && (pDfm->m_asm.m_uFlags & 0x60u) != 0;
}

bool COrv7ObjRadioWorld::SpecialWeapon(int32_t i, uint32_t* pWeapon, uint32_t* pState) const {
  // The player's weapon set holds one special-weapon slot: record 0.
  const COrv7ObjPlayer* p = PlayerAt(PlayerId());
  // Any index other than 0 ends up as a null slot and returns false below, so a caller can step i
  // upwards until the call fails.
  const ::COrv7ObjEquipment* pSlot = p && i == 0 ? p->m_weapons.m_pSpecial : nullptr;
  if (!pSlot || pSlot->m_nWeaponType < 0) return false;
  *pWeapon = static_cast<uint32_t>(pSlot->m_nWeaponType);
  *pState = 0;
  return true;
}

bool COrv7ObjRadioWorld::WeaponSlot(int32_t nId, int32_t n, SRadioWeaponSlot* pOut) const {
  const COrv7ObjPlayer* p = PlayerAt(nId);
  if (!p || n < 0 || n >= COrv7ObjEquipmentPlayerUnit::kAllSlots) return false;
  const ::COrv7ObjEquipment* pSlot = p->m_weapons.m_apAll[n];
  if (!pSlot) return false;
  SRadioWeaponSlot& w = *pOut;
  w = SRadioWeaponSlot();
  w.kind = pSlot->m_nKind;
  // A slot without launchers counts as ready. The count is tested first, so the launcher query is
  // made only when there is at least one launcher.
  w.ready = pSlot->GetLauncherCount() == 0 || pSlot->IsLauncherReady(pSlot->GetCurrentLauncher()) ? 1 : 0;
  w.selected = pSlot->m_bSelected;
  w.remaining = pSlot->GetRemainingAmmo();
  // A capacity of 0 marks unlimited ammunition, so divide by it only after testing for 0.
  w.capacity = pSlot->IsUnlimited() ? 0 : pSlot->GetMaxAmmo();
  w.weaponCode = pSlot->m_nWeaponType < 0 ? 0 : static_cast<uint32_t>(pSlot->m_nWeaponType);
  return true;
}

// For a player just weapon slot 0 counts, with its trigger either newly pressed or held. The
// branch returns in every case, so a player never reaches the flight test used for other objects.
bool COrv7ObjRadioWorld::IsFiring(int32_t nId) const {
  if (const COrv7ObjPlayer* p = PlayerAt(nId)) {
    const ::COrv7ObjEquipment* pSlot = p->m_weapons.m_apAll[0];
    return pSlot && (pSlot->m_bFirePressed || pSlot->m_bFireHeld);
  }
  const COrv7ObjBase* p = ObjAt(nId);
  return p && p->m_pFlight && p->m_pFlight->HasActiveEntry(nullptr);
}

// A negative target asks whether anything can be locked at all, a valid id asks about that object.
// -1 means nId is no player, so test for 1 rather than for non-zero.
int32_t COrv7ObjRadioWorld::LockOnHolds(int32_t nId, int32_t nTarget) const {
  const COrv7ObjPlayer* p = PlayerAt(nId);
  if (!p) return -1;
  if (nTarget < 0) return p->m_lockon.CountLockableTargets() > 0 ? 1 : 0;
  const COrv7ObjBase* pTarget = ObjAt(nTarget);
  return pTarget && p->m_lockon.IsLockedOn(pTarget) ? 1 : 0;
}

int32_t COrv7ObjRadioWorld::LockCandidate(int32_t nId, int32_t i) const {
  const COrv7ObjPlayer* p = PlayerAt(nId);
  if (!p || i < 0) return -1;
  int32_t n = 0;
  const COrv7Obj_Lockon::CCandidate* pList = p->m_lockon.GetSearchList(&n);
  // The index must lie below both the count the search reports and the fixed list size.
  if (!pList || i >= n || i >= COrv7Obj_Lockon::kListSize) return -1;
  return IdOf(pList[i].target.Get());
}

// The cast of a null player gives null, so an unknown id and a player who is not in a helicopter
// both answer false.
bool COrv7ObjRadioWorld::IsManeuverPlaying(int32_t nId) const {
  const COrv7ObjPlayerHeli* p = dynamic_cast<const COrv7ObjPlayerHeli*>(PlayerAt(nId));
  return p && p->m_maneuver.IsPlaying();
}

int32_t COrv7ObjRadioWorld::LineTextLead(uint32_t uTextId) const {
  // English is the fallback while no HUD renderer exists. The buffer holds two letters and the
  // terminating zero.
  char acLanguage[3] = {'E', 'N', 0};
  if (const COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) r->GetLanguage(acLanguage);
  const char16_t* psz = COrv7TextDataList::GetGlobal().FindTextById(nullptr, uTextId, acLanguage);
  // Returns the first UTF-16 unit of the text, for example 65 for a line that starts with A. A
  // missing and an empty text both give -1.
  return psz && psz[0] ? static_cast<int32_t>(psz[0]) : -1;
}

void COrv7ObjRadioWorld::PlayVibration(uint32_t uPattern) {
  COrv7VibrationManager::GetInstance().PlayPattern(uPattern, 1.0f);
}

void COrv7ObjRadioWorld::ShowSubtitle(uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText) {
  ShowHudRadioSubtitle(uSpeakerText, uArgb, uLineText);
}

}  // namespace ORV
