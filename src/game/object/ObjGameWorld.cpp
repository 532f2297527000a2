// The game's world of the object core: the weapons, flight models, units, flight paths, camera and
// concrete kinds behind the core's questions. Installed before main in every program that links the
// game (the library's link options keep this file in: nothing references it).
#include "engine/model/Actor.h"
#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraManager.h"
#include "game/effect/Effect.h"
#include "game/flight/DfmArbitration.h"
#include "game/flight/DfmStateQuery.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/ObjForecast.h"
#include "game/flight/OnlineDfmRequest.h"
#include "game/object/core/HudRequests.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjAircraftNpc.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/ObjCameraReadings.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/ObjInputHooks.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/EffectGameCalls.h"
#include "game/object/MapWorldCalls.h"
#include "game/object/ResourceWorldCalls.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/Vibration.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "game/unit/UnitManager.h"

// Kept in every program by the game library's link options.
extern "C" const int orv_game_world_anchor = 0;

namespace ORV {

namespace {

// Null when there is no such unit; the methods below turn that into false or null for the core.
const COrv7Unit* UnitOf(int32_t nUnit) { return COrv7UnitManager::GetInstance().GetUnit(nUnit); }

// The player plane scales the damage of impact kind 60 before its stagger takes it; no tuning
// gives the factor, so the damage goes in as it is.
constexpr uint32_t kStaggerScaledKind = 60;
constexpr float kStaggerKindScale = 1.0f;

// The player plane as the flight models read it.
class CGamePlayerPlaneReadings final : public IOrv7PlayerPlaneReadings {
public:
  // The plane is looked up with From and tested, so an object that gives no plane answers false.
  // Most methods further down cast without such a test.
  bool IsStandardControl(const COrv7ObjBase* pPlane) const override {
    COrv7ObjPlayerPlane* p = COrv7ObjPlayerPlane::From(const_cast<COrv7ObjBase*>(pPlane));
    return p && p->IsStandardControl();
  }
  const FlightParameters* GetFlightParameters(const COrv7ObjBase* pPlane) const override {
    const COrv7ObjPlayerPlane* p = COrv7ObjPlayerPlane::From(const_cast<COrv7ObjBase*>(pPlane));
    // Points into the plane itself, so it shows later changes and must not be kept beyond the
    // plane's life.
    return p ? &p->m_engine.m_params : nullptr;
  }
  uint32_t GetPlaneClassPlayerFlags(const COrv7ObjBase* pObj) const override {
    // The dynamic cast makes this question fit for objects of other classes and for null, which
    // both answer 0. That answer looks the same as a plane with no flags set.
    const auto* p = dynamic_cast<const COrv7ObjPlayerPlane*>(pObj);
    return p ? p->m_uPlayerFlags : 0u;
  }
  // From here on the caller must already know that the object is a player plane, since the cast in
  // Plane checks nothing and the result is used at once.
  float GetCachedGroundHeight(const COrv7ObjBase* pPlane) const override { return Plane(pPlane)->GetCachedGroundHeight(); }
  bool IsTouchdownDisabled(const COrv7ObjBase* pPlane) const override { return Plane(pPlane)->IsTouchdownDisabled(); }
  bool IsGearDown(const COrv7ObjBase* pPlane) const override {
    const int32_t nState = Plane(pPlane)->GetGearState();
    // A gear still on its way out already counts as down.
    return nState == COrv7ObjPlayerPlane::kGearExtending || nState == COrv7ObjPlayerPlane::kGearDown;
  }
  void SetGearSequence(COrv7ObjBase* pPlane, bool bDown, bool bImmediate) const override {
    // The method is const because this adapter holds no state; the plane itself is changed.
    Plane(pPlane)->SetGearSequence(bDown, bImmediate);
  }
  int32_t GetSurfaceKind(const COrv7ObjBase* pPlane) const override { return Plane(pPlane)->GetSurfaceKind(); }
  // Read from the base object, so it needs no particular kind, and null gives 0.
  uint32_t GetRoleWord(const COrv7ObjBase* pPlane) const override { return pPlane ? pPlane->m_uRoleWord : 0; }
  const zylib::CZyLocator* GetEngineLocatorC(COrv7ObjBase* pPlane) const override {
    return Plane(pPlane)->GetEngineLocatorC();
  }
  float GetFrameInput(const COrv7ObjBase* pPlane, int32_t nInput) const override {
    // The index goes straight into the plane's array, so the caller must keep it in range.
    return Plane(pPlane)->m_afFrameInputs[nInput];
  }

  // The methods of this group need an object already known to be a player, as the cast in Player
  // is not checked. A player that has no dogfight part may give null here, as GetPlayerAsmFlags
  // allows for.
  COrv7Obj_DfmPlayer* GetDfmPlayer(COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->GetDfmPlayer(); }
  const zylib::CZyLocator* GetEngineLocatorB(COrv7ObjBase* pPlayer) const override {
    return Player(pPlayer)->GetEngineLocatorB();
  }
  // Asks the same as IsStandardControl but without its test, so it is meant for objects known to
  // be players.
  bool IsPlayerStandardControl(COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->IsStandardControl(); }
  uint32_t GetInputLock(const COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->m_uInputLock; }
  int32_t GetControlsEnabled(const COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->m_nControlsEnabled; }
  bool IsAutoControlActive(COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->IsAutoControlActive(); }
  void SetStandardControl(COrv7ObjBase* pPlayer, bool bOn) const override { Player(pPlayer)->SetStandardControl(bOn); }
  // Overwrites the whole lock word. A caller that wants to change one bit has to read GetInputLock
  // first and write the rest back.
  void SetInputLock(COrv7ObjBase* pPlayer, uint32_t uLock) const override { Player(pPlayer)->m_uInputLock = uLock; }
  void SetLevelForced(COrv7ObjBase* pPlayer, bool bOn) const override { Player(pPlayer)->SetLevelForced(bOn); }
  void ResetSpecBias(COrv7ObjBase* pPlayer, bool bFlag) const override { Player(pPlayer)->ResetSpecBias(bFlag); }

  // This group is for NPC aircraft, cast unchecked through Npc; another kind or null must be
  // sorted out by the caller.
  const COrv7FlightPathBase* GetNpcRelativePath(const COrv7ObjBase* pNpc) const override {
    return Npc(pNpc)->GetRelativePath();
  }
  bool IsNpcMovingWithObj(const COrv7ObjBase* pNpc) const override { return Npc(pNpc)->IsMovingWithObj(); }
  bool IsNpcAttackingBack(const COrv7ObjBase* pNpc) const override { return Npc(pNpc)->IsAttackingBack(); }
  bool IsNpcFarFromMoveTarget(const COrv7ObjBase* pNpc) const override { return Npc(pNpc)->IsFarFromMoveTarget(); }
  bool IsNpcDfmOpponentOfAnyPlayer(const COrv7ObjBase* pNpc) const override {
    return Npc(pNpc)->IsDfmOpponentOfAnyPlayer();
  }
  bool IsNpcBusy(const COrv7ObjBase* pNpc) const override { return Npc(pNpc)->IsBusy(); }
  bool IsNpcManeuverPlaying(const COrv7ObjBase* pNpc) const override { return Npc(pNpc)->IsManeuverPlaying(); }
  bool CanNpcAttackTarget(COrv7ObjBase* pNpc) const override { return Npc(pNpc)->CanAttackTarget(); }
  uint32_t GetNpcDfmRole(const COrv7ObjBase* pNpc) const override { return Npc(pNpc)->GetDfmRole(); }
  int32_t GetNpcSelectedMainMode(const COrv7ObjBase* pNpc) const override { return Npc(pNpc)->SelectedMainMode(); }
  void ResetNpcRelativeFlightPath(COrv7ObjBase* pNpc) const override { Npc(pNpc)->ResetRelativeFlightPath(); }
  void DropNpcPlayerTarget(COrv7ObjBase* pNpc) const override { Npc(pNpc)->DropPlayerTarget(); }

private:
  // The object the caller has found to be of the kind.
  static COrv7ObjPlayerPlane* Plane(const COrv7ObjBase* p) {
    // A static cast has no check at run time: a wrong kind is undefined behaviour and null stays
    // null. The const cast lets one helper serve both the reading and the changing methods.
    return static_cast<COrv7ObjPlayerPlane*>(const_cast<COrv7ObjBase*>(p));
  }
  static COrv7ObjPlayer* Player(const COrv7ObjBase* p) {
    return static_cast<COrv7ObjPlayer*>(const_cast<COrv7ObjBase*>(p));
  }
  static COrv7ObjAircraftNpc* Npc(const COrv7ObjBase* p) {
    return static_cast<COrv7ObjAircraftNpc*>(const_cast<COrv7ObjBase*>(p));
  }
};

// Gives the object core its way into the game without the core knowing the concrete classes.
// Managers are looked up at each call and not stored, because this object is built before main,
// when they may not exist yet. Where a manager or unit is missing, the call does nothing or gives
// a plain default. Methods that take a dogfight part or a player use it without a test.
class CGameObjWorld final : public IOrv7ObjWorld {
public:
  // Each Make call hands the caller an object created with new, which has to come back through the
  // matching Release method.
  COrv7Obj_Flight* MakeFlight(COrv7ObjBase* pOwner) override { return new COrv7Obj_Flight(pOwner); }
  COrv7Obj_Gunner* MakeScriptControl(COrv7ObjBase* pOwner) override { return new COrv7Obj_Gunner(pOwner); }
  COrv7Obj_PlayerEffect* MakePlayerEffect(COrv7ObjBase* pPlayer) override { return new COrv7Obj_PlayerEffect(pPlayer); }
  // Deleting null does nothing, so an owner that has no such part may release it as well.
  void ReleaseFlight(COrv7Obj_Flight* pFlight) override { delete pFlight; }
  void ReleaseScriptControl(COrv7Obj_Gunner* pControl) override { delete pControl; }
  void ReleasePlayerEffect(COrv7Obj_PlayerEffect* pEffect) override { delete pEffect; }
  IOrv7ObjEffectBridge& GetEffectBridge() override { return GameObjEffectBridge(); }
  void FeedStagger(COrv7ObjBase* pObj, uint32_t uKind, float fDamage) override {
    if (COrv7ObjPlayerPlane* pPlane = COrv7ObjPlayerPlane::Cast(pObj)) {
      // A plane in this state takes no stagger, and the return ends the call without trying the
      // online branch.
      if (pPlane->HasState(COrv7ObjBase::kOnRadar)) return;
      // With the factor at 1.0, a damage of 20 from kind 60 goes in as 20. The factor applies just
      // to player planes; the online branch passes the damage on as it came.
      pPlane->m_stagger.OnHit(uKind == kStaggerScaledKind ? fDamage * kStaggerKindScale : fDamage);
    } else if (COrv7ObjOnlineAircraft* pMirror = COrv7ObjOnlineAircraft::Cast(pObj)) {
      // An online aircraft staggers here only when it stands for another player.
      if (pMirror->IsOtherPlayer()) pMirror->m_stagger.OnHit(fDamage);
    }
  }

  // Lets the core tell a missing weapons manager from a real answer, since the calls below pass
  // over its absence in silence.
  bool HasArms() const override { return COrv7ArmsManager::GetInstance() != nullptr; }
  void OnArmsObjectRemoved(COrv7ObjBase* pObj) override {
    if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) pArms->OnObjectRemoved(pObj);
  }
  void ForgetScriptObject(COrv7ObjBase* pObj) override {
    // Nothing has to be forgotten while no handler caller is set.
    if (IOrv7ScriptHandlerCaller* pCaller = COrv7Obj_Gunner::GetHandlerCaller()) pCaller->ForgetObject(pObj);
  }
  // Without a weapons manager the launch is dropped and the caller is not told.
  void LaunchArms(COrv7ObjBase* pSource, const zylib::Vector4& position, float fSpeed, float fValueA, float fValueB,
                  int32_t nType, COrv7ObjBase* pTarget, float fValueC) override {
    if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance())
      pArms->Launch(pSource, position, fSpeed, fValueA, fValueB, nType, pTarget, fValueC);
  }
  // False covers both a missing manager and a type without a template. The output is written only
  // on true and must not be null.
  bool GetArmsTemplateClass(uint32_t uType, int32_t* pnClass) const override {
    const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
    const SArmsTemplate* pTemplate = pArms ? pArms->GetTemplate(uType) : nullptr;
    if (!pTemplate) return false;
    *pnClass = pTemplate->nClass;
    return true;
  }
  // Finds the weapon again by owner and serial, so a hit from one that is no longer listed leaves
  // no marker. Class 1 adds marker 1, class 3 adds marker 2, and other classes add none.
  void MarkWeaponHit(int32_t nOwnerId, int32_t nSerial) override {
    const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
    if (const SArmsWeapon* pWeapon = pArms ? pArms->FindWeapon(nOwnerId, nSerial) : nullptr) {
      if (pWeapon->nClass == 1) AddHudWeaponHitMarker(1);
      else if (pWeapon->nClass == 3) AddHudWeaponHitMarker(2);
    }
  }
  // The shot is passed on untyped, so nothing here can check it: the caller must hand over the
  // structure that CreateGenerator expects.
  void CreateArmsGenerator(const void* pShot) override {
    if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) pArms->CreateGenerator(pShot);
  }
  float GetArmsClassFactor(int32_t nRow, int32_t nColumn) const override {
    const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
    // The fallback of 1.0 leaves a product unchanged. Row and column are not checked against the
    // matrix.
    return pArms ? pArms->m_aafClassMatrix[nRow][nColumn] : 1.0f;
  }

  void StartModelPointEffect(int32_t nNumber, const COrv7Obj* pObj, int32_t nPoint) override {
    CEffect::StartModelPointEffect(nNumber, pObj, nPoint);
  }
  void StartPointEffectAt(int32_t nNumber, const COrv7Obj* pObj, float fX, float fY, float fZ) override {
    CEffect::StartPointEffect(nNumber, pObj, fX, fY, fZ);
  }

  // The dogfight calls use the part they are given directly, so the core must have one before it
  // asks.
  void ResetDfm(COrv7Obj_Dfm* pDfm) override { pDfm->Reset(); }
  void OnDfmOwnerDestroyed(COrv7Obj_Dfm* pDfm) override { pDfm->OnOwnerDestroyed(); }
  void OnDfmOwnerDeactivated(COrv7Obj_Dfm* pDfm) override { pDfm->OnOwnerDeactivated(); }
  uint32_t GetDfmFlags(const COrv7Obj_Dfm* pDfm) const override { return pDfm->m_uFlags; }
  bool IsDfmKillFlagged(const COrv7Obj_Dfm* pDfm) const override {
    return (pDfm->m_uFlags & COrv7Obj_Dfm::kKillInDfm) != 0;
  }
  bool ApplyDfmRemoteBlock(COrv7Obj_Dfm* pDfm, const uint8_t* pRecord, size_t nSize) override {
    // The record must hold two bytes more than m_auRemote. If that block were 30 bytes, a record
    // of 31 would be refused with nothing changed and one of 32 accepted; longer ones pass too.
    if (nSize < 2 + sizeof(pDfm->m_auRemote)) return false;
    pDfm->InitRemoteBlock(pRecord);
    return true;
  }
  void OnObjectDestroyedForDfm(COrv7ObjBase* pObj) override {
    // With no arbitration present there is nobody to tell, and the destruction is passed over.
    if (COrv7DFM_Arbitration* pArbitration = GetHostDfmArbitration()) pArbitration->OnObjectDestroyedHook(pObj);
  }

  // This is the fixed number of unit places and not of units in play, so a loop over it has to
  // expect false or null for some of them.
  int32_t GetUnitCount() const override { return COrv7UnitManager::kUnits; }
  bool GetUnitId(int32_t nUnit, int32_t* pnId) const override {
    const COrv7Unit* pUnit = UnitOf(nUnit);
    // The place number and the id are separate values: the first finds the unit, the second is
    // what the unit reports.
    if (!pUnit) return false;
    *pnId = pUnit->GetUnitId();
    return true;
  }
  COrv7ObjBase* GetUnitMemberObj(int32_t nUnit, int32_t nMember) const override {
    const COrv7Unit* pUnit = UnitOf(nUnit);
    // Null can mean a missing unit or a member without an object; the caller cannot tell which.
    return pUnit ? pUnit->GetMemberObj(nMember) : nullptr;
  }
  // Returns the unit's own array, not a copy. The count is the array's size and not the number of
  // keys in use; MarkPathFlag in the flight component, for one, stops at the first zero key.
  const int32_t* GetUnitPathKeys(int32_t nUnit, int32_t* pnKeys) const override {
    const COrv7Unit* pUnit = UnitOf(nUnit);
    if (!pUnit) return nullptr;
    *pnKeys = static_cast<int32_t>(sizeof(pUnit->m_anPathKeys) / sizeof(pUnit->m_anPathKeys[0]));
    return pUnit->m_anPathKeys;
  }
  bool GetUnitPathEntryKeys(int32_t nUnit, int32_t* pnGroup, int32_t* pnEntry) const override {
    const COrv7Unit* pUnit = UnitOf(nUnit);
    if (!pUnit) return false;
    *pnGroup = pUnit->m_nPathGroupKey;
    *pnEntry = pUnit->m_nPathEntryKey;
    return true;
  }
  bool GetSessionUnit(int32_t nUnit, int32_t* pnSide, int32_t* pnOnlineKey) const override {
    const COrv7Unit* pUnit = UnitOf(nUnit);
    // Units that belong to neither a player, another player nor a bot answer false, as a missing
    // unit does, and both outputs stay as they were.
    if (!pUnit || !(pUnit->IsPlayerUnit() || pUnit->IsOtherPlayerUnit() || pUnit->IsBotUnit())) return false;
    *pnSide = pUnit->m_nSide;
    *pnOnlineKey = pUnit->m_nOnlineKey;
    return true;
  }
  bool FindPathEntry(const void** ppPath, int32_t* pnEntry, int32_t nGroup, int32_t nEntry) const override {
    const COrv7FlightPathDataBase* pPaths = COrv7FlightPathDataBase::GetInstance();
    // Without the path database the search is not made, so the outputs are not written.
    return pPaths && pPaths->FindPathEntry(ppPath, pnEntry, nGroup, nEntry);
  }
  bool GetAsmContainerPath(const COrv7ObjBase* pContainer, ::COrv7AsmPath** ppPath, int32_t* pnEntry) const override {
    // The cast is unchecked, so the caller must know the object to be an asm container.
    return static_cast<const COrv7ObjAsmContainer*>(pContainer)->GetAsmPath(ppPath, pnEntry);
  }
  // Copies the path's present state into the caller's structure, so it is a snapshot and does not
  // follow the path as it moves on. If the path is not found, the structure is left unchanged.
  bool GetAsmPathState(int32_t nKey, SOrv7AsmPathState* pOut) const override {
    const COrv7FlightPathDataBase* pPaths = COrv7FlightPathDataBase::GetInstance();
    const COrv7AsmPath* pPath = pPaths ? pPaths->FindAsmPath(nKey) : nullptr;
    if (!pPath) return false;
    pOut->uNodeFlags = pPath->GetCurrentNodeFlags();
    pOut->nNodeKey = pPath->m_nCurrentNodeKey;
    pOut->bAllFlagged = pPath->IsAllFlagged();
    return true;
  }

  bool GetCameraWorldPosition(zylib::Vector4* pOut) const override {
    COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
    // False leaves the output untouched, so a caller can keep a position it had set before.
    if (!pCameras) return false;
    *pOut = pCameras->GetView().GetWorldPosition();
    return true;
  }
  bool GetCameraAnchorPosition(zylib::Vector4* pOut) const override {
    COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
    if (!pCameras) return false;
    *pOut = pCameras->GetView().GetAnchorPosition();
    return true;
  }

  bool CommitPlayerStart(COrv7ObjBase* pObj) override {
    COrv7ObjPlayer* pPlayer = COrv7ObjPlayer::From(pObj);
    // True means that the start was committed; other kinds are refused without a change.
    if (!pPlayer) return false;
    pPlayer->CommitStartTransform();
    return true;
  }
  void AdvancePlayerEquipmentMotion(COrv7ObjBase* pObj, float fDelta) override {
    auto* pPlayer = dynamic_cast<COrv7ObjPlayer*>(pObj);
    if (!pPlayer) return;
    // Slot 0 is left out and slots 1 to 4 are advanced; empty ones are skipped.
    for (int32_t i = 1; i < 5; ++i)
      if (COrv7Actor* pActor = pPlayer->m_apExtraActor[i]) pActor->AdvanceMotion(fDelta, -1, 1);
  }
  // Switching the hold on and off are two separate calls on the player, each given true. Objects
  // for which From finds no player are ignored.
  void SetPlayerControlHold(COrv7ObjBase* pObj, bool bOn) override {
    COrv7ObjPlayer* p = COrv7ObjPlayer::From(pObj);
    if (!p) return;
    if (bOn)
      p->SetControlHold(true);
    else
      p->ClearControlHold(true);
  }
  void LockPlayerInput(COrv7ObjBase* pObj, bool a, bool b, bool c) override {
    if (COrv7ObjPlayer* p = COrv7ObjPlayer::From(pObj)) p->LockInput(a, b, c);
  }
  void UnlockPlayerInput(COrv7ObjBase* pObj, bool a, bool b, bool c) override {
    if (COrv7ObjPlayer* p = COrv7ObjPlayer::From(pObj)) p->UnlockInput(a, b, c);
  }
  // Every kind's online forecast is a COrv7Obj_Forecast.
  void RestartForecast(COrv7ObjBase* pObj, const zylib::Vector4& vPosition, const zylib::Matrix34& rotation) override {
    // The static cast rests on the rule above, because the object hands out its forecast as a more
    // general type. A null object and a missing forecast both end as a null pointer, so the single
    // test covers them.
    if (auto* p = pObj ? static_cast<COrv7Obj_Forecast*>(pObj->GetOnlineForecast()) : nullptr) p->ForceState(vPosition, rotation);
  }
  void FlagCrashMotion(COrv7ObjBase* pObj) override {
    // The dynamic cast yields null for null and for objects that are not aircraft, so both are
    // ignored.
    if (auto* pAircraft = dynamic_cast<COrv7ObjAircraft*>(pObj)) pAircraft->FlagCrashMotion();
  }

  bool IsDfmManeuverPlaying(const COrv7Obj_Dfm* pDfm) const override { return pDfm->m_maneuver.IsPlaying(); }
  bool IsDfmChasing(const COrv7Obj_Dfm* pDfm, const COrv7ObjBase* pObj) const override {
    return pDfm->m_hChaseTarget.RefersTo(pObj);
  }
  int32_t GetDfmTargetStatus(COrv7Obj_Dfm* pDfm) override { return pDfm->GetTargetStatus(); }
  bool GetDfmCircleFlags(const COrv7Obj_Dfm* pDfm, uint32_t* puFlags) const override {
    const COrv7Obj_DfmCircle* pCircle = DfmCurrentState(pDfm);
    // Tells a dogfight without a current circle from one whose flags are all zero.
    if (!pCircle) return false;
    *puFlags = pCircle->m_uFlags;
    return true;
  }
  bool IsDfmTargetInCircle(const COrv7Obj_Dfm* pDfm) const override { return DfmStateAllowsGuidance(pDfm); }
  void OnDfmWeaponHit(COrv7Obj_Dfm* pDfm) override { pDfm->OnWeaponHit(); }
  const IOrv7PlayerPlaneReadings& GetPlayerPlaneReadings() const override {
    // Built on the first call and shared from then on. It holds no data of its own, so one
    // instance serves every caller.
    static const CGamePlayerPlaneReadings s_readings;
    return s_readings;
  }
  bool IsPlayerClass(const COrv7ObjBase* pObj) const override {
    // Accepts classes derived from the player too, and answers false for null. This is the test to
    // make before the methods below, which cast without checking.
    return dynamic_cast<const COrv7ObjPlayer*>(pObj) != nullptr;
  }
  COrv7Obj_Dfm* GetPlayerDfm(COrv7ObjBase* pPlayer) override { return Player(pPlayer)->GetDfmPlayer(); }
  uint32_t GetPlayerAsmFlags(COrv7ObjBase* pPlayer) override {
    const COrv7Obj_DfmPlayer* pDfm = Player(pPlayer)->GetDfmPlayer();
    // A player without a dogfight part gives 0, the same as one with no flags set.
    return pDfm ? pDfm->m_asm.m_uFlags : 0u;
  }
  // The address of a member of the player: the caller must not delete it or use it after the
  // player is gone. The lock-on part below is handed out in the same way.
  COrv7ObjEquipmentPlayerUnit* GetPlayerWeapons(COrv7ObjBase* pPlayer) override { return &Player(pPlayer)->m_weapons; }
  COrv7Obj_Lockon* GetPlayerLockon(COrv7ObjBase* pPlayer) override { return &Player(pPlayer)->m_lockon; }
  ::COrv7ObjEquipment** GetPlayerFlareSlot(COrv7ObjBase* pPlayer) override { return &Player(pPlayer)->m_pFlareEquipment; }
  int32_t GetPlayerType(const COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->GetPlayerType(); }
  bool IsPlayerFlagB(const COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->IsPlayerFlagB(); }
  bool GetPlayerAssistMode(const COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->GetAssistMode(); }
  // Returned by value, so the caller holds the heading of this moment.
  zylib::Vector4 GetPlayerHeading(const COrv7ObjBase* pPlayer) const override { return Player(pPlayer)->m_hud.vHeading; }
  void SetPlayerSpecialVariant(COrv7ObjBase* pPlayer, int32_t nVariant) override {
    Player(pPlayer)->m_nSpecialVariant = nVariant;
  }
  int32_t GetPlayerWeaponState(const COrv7ObjBase* pPlayer, int32_t nWhich) const override {
    // The index is used as it comes; a value outside the array is the caller's to prevent.
    return Player(pPlayer)->m_anWeaponState[nWhich];
  }
  void SetPlayerWeaponState(COrv7ObjBase* pPlayer, int32_t nWhich, int32_t nState) override {
    COrv7ObjPlayer* p = Player(pPlayer);
    // Goes through the player's setters instead of writing the array that GetPlayerWeaponState
    // reads. A number that is neither gun nor missile is taken as the special weapon.
    if (nWhich == COrv7ObjPlayer::kWeaponGun) p->SetGunState(nState);
    else if (nWhich == COrv7ObjPlayer::kWeaponMissile) p->SetMissileState(nState);
    else p->SetSpecialState(nState);
  }
  int32_t GetPlayerReportedWeaponState(const COrv7ObjBase* pPlayer, int32_t nWhich) const override {
    // A separate array from the one GetPlayerWeaponState reads, so the two answers may differ.
    return Player(pPlayer)->m_anReportedWeaponState[nWhich];
  }
  void RefreshPlayerWeaponStates(COrv7ObjBase* pPlayer) override { Player(pPlayer)->RefreshReportedWeaponStates(); }
  bool IsPlayerWeaponInhibited(const COrv7ObjBase* pPlayer, int32_t nWhich, int32_t nVariant) const override {
    const uint32_t u = Player(pPlayer)->m_uWeaponInhibit;
    if (nWhich == COrv7ObjPlayer::kWeaponGun) return (u & COrv7ObjPlayer::kInhibitGun) != 0;
    if (nWhich == COrv7ObjPlayer::kWeaponMissile) return (u & COrv7ObjPlayer::kInhibitMissile) != 0;
    // This bit blocks the special weapon whatever its variant.
    if (u & COrv7ObjPlayer::kInhibitSpecial) return true;
    // Variants 0 to 2 have neighbouring bits: variant 2 tests the first bit shifted left by two.
    // For a variant of -1 or 3 the answer is false here, as only the bit for the whole weapon
    // could block it.
    return nVariant >= 0 && nVariant <= 2 && (u & (COrv7ObjPlayer::kInhibitSpecialVariant0 << nVariant)) != 0;
  }
  bool GetPlaneLaunchSpeedAddend(const COrv7ObjBase* pObj, float* pfAddend) const override {
    const auto* pPlane = dynamic_cast<const COrv7ObjPlayerPlane*>(pObj);
    // False leaves the output unwritten, so the caller has to supply its own value for other
    // objects.
    if (!pPlane) return false;
    *pfAddend = pPlane->m_fLaunchSpeedAddend;
    return true;
  }
  bool NotifyNpcThreat(COrv7ObjBase* pObj, const zylib::Vector4& position, int32_t nType, int32_t nClass) override {
    COrv7ObjAircraftNpc* pNpc = COrv7ObjAircraftNpc::Cast(pObj);
    // False tells the caller that the object is not an NPC aircraft; true says that the threat was
    // passed on, not that the NPC reacts to it.
    if (!pNpc) return false;
    pNpc->NotifyThreat(SNpcThreat{position, nType, nClass});
    return true;
  }
  // Patterns play with a fixed value of 1.0. The manager comes as a reference, so these calls need
  // no test for null.
  void PlayVibrationPattern(uint32_t uPattern) override { COrv7VibrationManager::GetInstance().PlayPattern(uPattern, 1.0f); }
  void PlayVibrationEvent(uint32_t uEvent) override { COrv7VibrationManager::GetInstance().PlayGameEvent(uEvent); }
  void PlayMissileFireVibration(bool bInner) override { COrv7VibrationManager::GetInstance().OnMissileFire(bInner); }
  void PlaySpecialWeaponVibration() override { COrv7VibrationManager::GetInstance().OnSpecialWeapon(); }
  void PlayFlightContactVibration() override { COrv7VibrationManager::GetInstance().OnFlightContact(); }
  CDplPackage* GetPlayerAircraftPackage() override { return ActorPackages().GetAircraftPackage(); }
  // Asks with member -1 for the local one.
  int32_t GetLocalMemberResourceGroup() override { return GetMemberResourceGroup(-1); }

private:
  // An object the weapons found to be a player kind.
  static COrv7ObjPlayer* Player(COrv7ObjBase* p) { return static_cast<COrv7ObjPlayer*>(p); }
  // Unlike the helper of the readings class, this pair keeps const apart, so a const question
  // cannot change the player by mistake. Neither version checks the kind.
  static const COrv7ObjPlayer* Player(const COrv7ObjBase* p) { return static_cast<const COrv7ObjPlayer*>(p); }
};

// Every program of the game answers the core's questions, the input's player queries, the cameras'
// player readings and director world, the map's, the effect bridge's and the game resource's
// calls, before main. The world is never destroyed: objects of static storage still ask it as they
// go at exit.
const bool g_bWorld = (SetObjWorld(new CGameObjWorld()), InstallInputPlayerHooks(), InstallCameraPlayerReadings(),
                       InstallCameraDirectorWorld(), InstallMapWorldCalls(), InstallEffectGameCalls(),
                       InstallResourceWorldCalls(), true);

}  // namespace

}  // namespace ORV
