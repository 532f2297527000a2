/*
 * Runs the local player's own object on top of the base object: lock-on, weapons, display mode,
 * input locks, checkpoints and the readings kept for the HUD and the replay. Each Update steps the
 * base first, then the lock-on, and captures the gun and replay readings last, so they show the
 * finished step. A target set here goes to both the lock-on and the base, which must agree. Input
 * locks are bits gathered in one word by LockInput, mission end and self-destruction, and Reset
 * clears them all.
 */
#include "game/object/ObjPlayer.h"

#include <cmath>
#include <cstring>

#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "engine/model/Actor.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/PlayRecord.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "save/Property.h"
#include "save/SettingParamList.h"
#include "sound/SoundCue.h"

namespace ORV {

COrv7ObjPlayer::COrv7ObjPlayer() {
  m_nKind = kObjKindPlayer;
  m_weapons.Bind(this);
  // The player's own aircraft runs its effects through a player effect.
  m_effect.CreatePlayerEffect(this);
}

COrv7ObjPlayer::~COrv7ObjPlayer() {
  // The extra actors are owned here; empty entries are null and deleting them does nothing.
  for (COrv7Actor* p : m_apExtraActor) delete p;
}

void COrv7ObjPlayer::SetModelVisible(bool bShow, bool bSecond) {
  m_bHidden = bShow ? 0 : 1;
  m_partAnimation.SetFlag(4, !bShow);
  m_bSecondModel = bSecond ? 1 : 0;
  m_partAnimation.SetFlag(9, bSecond);
}

int32_t COrv7ObjPlayer::ChooseDisplayMode(int32_t nParam0, int32_t nSetting) {
  if (nParam0 == 5) return 0;
  // Only 1 and 2 pass through; a setting of 3, for example, gives mode 0.
  return nSetting == 1 || nSetting == 2 ? nSetting : 0;
}

void COrv7ObjPlayer::SetDisplayMode(int32_t nMode) {
  if (COrv7Actor* pActor = GetActor()) pActor->m_nDisplayMode = nMode;
  // The mode is written first, so the part animation is initialised from an actor already in its
  // new mode.
  m_partAnimation.Initialize(GetActor());
}

void COrv7ObjPlayer::SetDisplayModeFromSetting(int32_t nValue) {
  if (!GetActor()) return;
  SetDisplayMode(ChooseDisplayMode(0, nValue));
}

void COrv7ObjPlayer::Reset() {
  COrv7ObjBase::Reset();
  // While m_bResetDone is clear, the part animation is initialised with the actor in mode 0, and
  // the mode it had is then put back, unless that was -1.
  if (!m_bResetDone) {
    m_bResetDone = 1;
    if (COrv7Actor* pActor = GetActor()) {
      const int32_t nKept = pActor->GetDisplayMode();
      pActor->m_nDisplayMode = 0;
      m_partAnimation.Initialize(pActor);
      if (nKept != -1) pActor->m_nDisplayMode = nKept;
    }
  }
  ResetEngine();
  m_partAnimation.Reset();
  m_lockon.Reset();
  m_weapons.Restart();
  m_replayBlock.Clear();
  // With the flag down, the next capture into an active store is recorded even if it equals the
  // cleared block.
  m_bReplayBlockRecorded = false;

  int32_t nParam0 = 0;
  if (const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance()) {
    nParam0 = pInfo->GetParam(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), 0);
  }
  if (COrv7Actor* pActor = GetActor()) {
    // The test for 5 has to be made here, because SetDisplayModeFromSetting passes 0 as the
    // aircraft's parameter.
    if (nParam0 == 5) {
      SetDisplayMode(0);
    } else {
      SetDisplayModeFromSetting(GetCurrentSettingParamList().GetValue(kSettingDisplayMode));
    }
    (void)pActor;
  }

  for (int32_t& n : m_anControlRecord) n = 0;
  m_anControlRecord[0] = -1;
  m_anControlRecord[1] = -1;
  m_fBothYawTime = 0.0f;
  m_fLastAltitude = 0.0f;
  m_uInputLock = 0;
  m_nControlsEnabled = 1;
  m_nKillCount = 0;
  m_fSpawnTime = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
}

void COrv7ObjPlayer::BindComponents() {
  COrv7ObjBase::BindComponents();
  m_weapons.Bind(this);
  m_weapons.BuildLoadout(this);
}

void COrv7ObjPlayer::Update(float fDelta) {
  COrv7ObjBase::Update(fDelta);
  // A forced target, or a state in which no DFM can start, pauses the lock-on only; the captures
  // below still run.
  if (!IsTargetForced() && CanStartDfm()) m_lockon.Update(fDelta);
  CaptureGunReadings();
  CaptureReplayBlock();
}

void COrv7ObjPlayer::CaptureGunReadings() {
  const ::COrv7ObjEquipment* pGun = m_weapons.m_pGun;
  // Heat and overheating exist only for bullet equipment. With no gun, or another kind, the cast
  // gives null and both read 0.
  const auto* pBullet = dynamic_cast<const ::COrv7ObjEquipment_Bullet*>(pGun);
  m_hud.bGunTrigger = pGun && pGun->m_bFireHeld ? 1 : 0;
  m_hud.bGunOverheat = pBullet && pBullet->m_bOverheated ? 1 : 0;
  const float fHeat = pBullet ? pBullet->GetHeat() : 0.0f;
  // Held within 0 to 1: 1.3 reads as 1, and a negative or NaN heat reads as 0.
  m_hud.fGunHeat = fHeat > 0.0f ? (fHeat < 1.0f ? fHeat : 1.0f) : 0.0f;
}

void COrv7ObjPlayer::CaptureReplayBlock() {
  // Words 0 and 1 keep what the reset gave them.
  const ORV::Replay::SReplayPlayerBlockD last = m_replayBlock;
  // Built from zero on each capture, so a bit drops out as soon as its condition ends.
  uint32_t uStatus = 0;
  if (const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent())
    if (pControl->GetTakeoffState() != 0) uStatus |= kBlockTakeoff;
  if (const COrv7Obj_DfmPlayer* pDfm = GetDfmPlayer()) {
    if ((pDfm->m_uAssistFlags & COrv7Obj_DfmPlayer::kLandingAssistFlag) != 0) uStatus |= kBlockLandingAssist;
    // The DFM part's flag word, bit by bit.
    static constexpr struct {
      uint32_t uDfm, uBlock;
    } kDfmBits[] = {{0x2u, 0x10u}, {0x1u, 0x20u}, {0x4u, 0x40u}, {0x40u, 0x400u}, {0x20u, 0x2000u}, {0x200u, 0x1000u}};
    // The bits change places on the way: DFM flags 0x5 (0x1 and 0x4) become 0x20 and 0x40,
    // together 0x60.
    for (const auto& b : kDfmBits)
      if ((pDfm->m_uFlags & b.uDfm) != 0) uStatus |= b.uBlock;
  }
  if (IsPlayerFlagB()) uStatus |= kBlockFlagB;
  m_replayBlock.uStatus = uStatus;
  m_replayBlock.nStatusWord = 0;
  // Fixed content here keeps the byte comparison below from seeing a change that is none.
  std::memset(m_replayBlock.abZero, 0, sizeof(m_replayBlock.abZero));
  m_replayBlock.nWeaponSlot = m_weapons.m_nSelected;
  const COrv7ObjEquipment* pSlot = m_weapons.GetSelectedSlot();
  m_replayBlock.nLauncher = pSlot ? pSlot->GetCurrentLauncher() : 0;
  COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  if (!pReplay || !pReplay->GetStore().IsActive()) {
    // Lowering the flag makes the first block after the store becomes active again a recorded one,
    // changed or not.
    m_bReplayBlockRecorded = false;
    return;
  }
  // Only changes are recorded, so a block in the store holds until the next one.
  if (m_bReplayBlockRecorded && std::memcmp(&last, &m_replayBlock, sizeof(last)) == 0) return;
  pReplay->GetStore().RecordPlayerBlock(m_replayBlock);
  m_bReplayBlockRecorded = true;
}

int32_t COrv7ObjPlayer::SetTarget(COrv7ObjBase* pObj) {
  // Null is passed on to both, so the lock-on does not keep a target the base has lost.
  m_lockon.m_target.Set(pObj);
  return COrv7ObjBase::SetTarget(pObj);
}

int32_t COrv7ObjPlayer::SetTargetByUnit(int32_t nUnit, int32_t nMember) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  // Going through SetTarget brings the lock-on along, which the base call below knows nothing of.
  // Without a manager the target becomes null.
  SetTarget(pManager ? pManager->GetUnitMemberObj(nUnit, nMember) : nullptr);
  return COrv7ObjBase::SetTargetByUnit(nUnit, nMember);
}

int32_t COrv7ObjPlayer::SetTargetBySlot(int32_t nId) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  SetTarget(pManager ? pManager->GetObj(nId) : nullptr);
  return COrv7ObjBase::SetTargetBySlot(nId);
}

int32_t COrv7ObjPlayer::UpdateMovement(float fDelta) {
  const int32_t nResult = COrv7ObjBase::UpdateMovement(fDelta);
  // Runs after the base movement, whose result is returned unchanged.
  m_lockon.UpdateMovement();
  return nResult;
}

void COrv7ObjPlayer::SetModeFlag() {
  COrv7ObjBase::SetModeFlag();
  m_lockon.SetModeFlag(true);
}

void COrv7ObjPlayer::ClearModeFlag() {
  COrv7ObjBase::ClearModeFlag();
  m_lockon.SetModeFlag(false);
}

void COrv7ObjPlayer::Activate() {
  COrv7ObjBase::Activate();
  // Done on each call, even if the object was already active.
  ResetFlightEngine();
}

void COrv7ObjPlayer::PreUpdate(float fDelta, int32_t nWord) {
  if (!UpdateState(fDelta)) return;
  // Cleared before the logic step; clearing afterwards would wipe the fire flags raised in it.
  m_weapons.ClearFireFlags();
  UpdateLogic(fDelta, nWord);
}

void COrv7ObjPlayer::LockInput(bool /*a*/, bool b, bool c) {
  // Flight is locked whatever the arguments are; b adds the weapon slots and their switching, c
  // the gun. With only b set, the gun stays usable.
  m_uInputLock |= kLockFlightAll;
  if (c) m_uInputLock |= kLockGun;
  if (b) m_uInputLock |= kLockSlot0 | kLockOtherSlots | kLockSlotSwitch;
}

// Maps the triple as LockInput does, so an unlock clears what the matching lock set.
void COrv7ObjPlayer::UnlockInput(bool /*a*/, bool b, bool c) {
  // Locks are bits and not counted: one unlock releases what several locks have set, including
  // bits set at mission end.
  m_uInputLock &= ~kLockFlightAll;
  if (c) m_uInputLock &= ~kLockGun;
  if (b) m_uInputLock &= ~(kLockSlot0 | kLockOtherSlots | kLockSlotSwitch);
}

void COrv7ObjPlayer::CommitStartTransform() {
  // The start locator is taken from m_next before the transform update, and the engine state is
  // reset last.
  m_startLocator = m_next;
  UpdateTransform(true);
  ResetEngineState();
}

void COrv7ObjPlayer::SaveCheckpointState(CheckpointRecord* pOut) const {
  pOut->fHitPoints = m_life.m_fHitPoints;
  // The missiles and the flares, then the special weapon.
  const ::COrv7ObjEquipment* const apSlots[3] = {m_weapons.m_pMissile, m_weapons.m_pFlare, m_weapons.m_pSpecial};
  // RestoreCheckpointState reads the counts back by the same indices, so the order must match
  // there. An empty slot saves 0.
  for (int32_t i = 0; i < 3; ++i)
    pOut->anAmmo[i] = apSlots[i] ? static_cast<int32_t>(apSlots[i]->GetRemainingAmmo()) : 0;
}

void COrv7ObjPlayer::RestoreCheckpointState(const CheckpointRecord& in) {
  const bool bOnlineRules = COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline();
  if (!bOnlineRules) {
    const int32_t nDifficulty = COrv7PlayRecord::GetDifficulty();
    // Outside the online rules, a difficulty other than 1 to 3 restores nothing, 1 restores
    // ammunition only, and 2 and 3 hit points as well. Under the online rules the hit points stay
    // as they are and the ammunition is restored.
    if (nDifficulty < 1 || nDifficulty > 3) return;
    if (nDifficulty >= 2) m_life.m_fHitPoints = in.fHitPoints;
  }
  // The count within the slot's capacity; an unlimited slot stays so.
  const auto restore = [](::COrv7ObjEquipment* p, int32_t n) {
    // A negative count becomes 0; cast directly, -1 would turn into 4294967295.
    if (p) p->SetAmmo(n > 0 ? static_cast<uint32_t>(n) : 0u, p->GetMaxAmmo());
  };
  restore(m_weapons.m_pMissile, in.anAmmo[0]);
  restore(m_weapons.m_pFlare, in.anAmmo[1]);
  if (m_weapons.m_pSpecial && m_weapons.m_pSpecial->m_nWeaponType != -1) restore(m_weapons.m_pSpecial, in.anAmmo[2]);
}

const COrv7PlayerFlightReadings* COrv7ObjPlayer::GetFlightEngine() const {
  // Another kind of engine, or none, gives null, so callers must check. The result points to one
  // member that each call overwrites: copy it to keep older readings.
  const auto* e = dynamic_cast<const COrv6FlightEnginePlayer*>(m_pFlightEngine);
  if (!e) return nullptr;
  COrv7PlayerFlightReadings& r = m_flightReadings;
  r.m_fBrakeRamp = e->m_airbrakeDeploy;
  r.m_fNetThrottle = e->m_netThrottle;
  r.m_bBoostCapable = e->m_hasAfterburner ? 1 : 0;
  r.m_fBoostLevel = e->m_afterburner;
  r.m_fStallWarning = e->m_buffet;
  r.m_fStallLevel = e->m_stall;
  r.m_uFlags = e->m_flags & COrv6FlightEnginePlayer::kDrifting;
  return &r;
}

void COrv7ObjPlayer::OnMissionEnd(int32_t nCode) {
  switch (nCode) {
    case 5:
    case 9:
    case 12:
      // Locks are only added here, so bits set earlier remain. Codes 14 and 16 lock bit 0x10 on
      // top of these four.
      m_uInputLock |= 0x0F;
      break;
    case 14:
    case 16:
      m_uInputLock |= 0x1F;
      break;
    case 15:
    case 17:
      SelfDestruct();
      break;
    default:
      break;
  }
}

void COrv7ObjPlayer::SelfDestruct() {
  // The low four bits and 0x20, set before the destruction starts; 0x10 is left as it was.
  m_uInputLock |= 0x2F;
  Destroy(kSelfDestructCause, 0.0f);
  if (COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect) pEffect->StartEffect85();
  // The effect above is for every category, the sound for aircraft only.
  if (m_nCategory != kObjCategoryAircraft) return;
  const zylib::Vector4& p = m_current.m_vPosition;
  const float afPosition[3] = {p.x, p.y, p.z};
  COrv7SoundCue::Handle voice = COrv7SoundCue::PlayAt(1, 57, afPosition, 0x7FFF);
  // The voice follows only a finite position.
  if (voice.IsValid() && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
    COrv7SoundCue::SetPosition(voice, afPosition);
  }
  // Reached whether or not the voice was valid or its position finite, so the handle is given back
  // either way.
  COrv7SoundCue::Release(voice);
}

void COrv7ObjPlayer::SetFollowedMotion(const zylib::CZyLocator& locator, const void* pCurves, float fFrame) {
  // If any of these life flags is set, the call changes nothing and the object keeps its own
  // motion.
  if (m_life.m_uFlags & 0x80007Fu) return;
  // Only the pointer is kept, so the curves must outlive their use here.
  m_pFollowedCurves = pCurves;
  m_fFollowedFrame = fFrame;
  // Next and current get the same locator, so no movement is left between them.
  m_next = locator;
  m_current = locator;
  UpdateTransform(false);
}

}  // namespace ORV
