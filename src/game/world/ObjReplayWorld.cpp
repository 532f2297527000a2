#include "game/world/ObjReplayWorld.h"

#include "game/input/Orv7Input.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "core/math/SysUtil.h"
#include "engine/model/Actor.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"
#include "game/mission/RadioManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/replay/ReplayRecords.h"
#include "game/mission/replay/ReplayWorld.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/object/ObjPlayer.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/unit/UnitManager.h"
#include "sound/SoundDirector.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

using namespace Replay;

// The replay map's speed actions.
constexpr int32_t kReplayFastAction = 11;
constexpr int32_t kReplaySlowAction = 12;

COrv7ObjBase* ObjAt(int32_t nSlot) {
  COrv7ObjManager* m = CurrentObjManager();
  return m && nSlot >= 0 && nSlot < COrv7ObjManager::kSlots ? m->GetObj(nSlot) : nullptr;
}

// A recorded handle's object: its slot within the table and its generation.
COrv7ObjBase* Resolve(const COrv7ObjHandle& h) {
  COrv7ObjBase* p = ObjAt(h.m_nId);
  return p && static_cast<uint8_t>(p->m_nGeneration & 0xFF) == h.m_uGeneration ? p : nullptr;
}

void Copy3(float* pOut, const zylib::Vector4& v) {
  pOut[0] = v.x;
  pOut[1] = v.y;
  pOut[2] = v.z;
}

class CGameReplayWorld final : public IReplayWorld {
public:
  float GetMissionTime() override { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }
  bool IsPilotMission() override { return COrv7PlayMode::IsPilotMission(); }
  bool IsOnline() override { return COrv7PlayMode::IsOnline(); }
  bool IsReplayPlay() override { return COrv7PlayMode::IsReplay(); }
  int32_t GetAircraftCategory() override {
    COrv7ObjManager* m = CurrentObjManager();
    if (COrv7ObjBase* p = m ? m->GetPlayerObj() : nullptr; p && p->GetCategory() == kObjCategoryHeli) return 3;
    const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
    return pInfo ? pInfo->GetParam(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), 0) : 0;
  }
  int32_t GetSequenceMode() override { return COrv7Property::GetInstance().m_nSequenceMode; }
  // The machine's free physical memory: a free mission's ring grows into it (up to its limit).
  int64_t GetAvailablePhysicalMemory() override { return static_cast<int64_t>(::GetAvailablePhysicalMemory()); }
  bool CanRecordCamera() override {
    return g_pMissionManager != nullptr && g_pMissionManager->GetPhase() != 3;
  }
  int32_t GetMissionId() override { return COrv7Property::GetInstance().GetCurrentPlay().nMissionId; }
  int32_t GetPlayerAircraftId() override { return COrv7Property::GetPlayerAircraftId(); }
  // The selected deck of the online save record (a free mission's recording keeps it).
  void GetSkillDeck(int32_t* pSix) override {
    const COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
    const int32_t nDeck = online.GetSelectedSkillDeck();
    for (int32_t i = 0; i < 6; ++i) pSix[i] = online.GetDeckSkill(nDeck, i);
  }
  bool MissionExists(int32_t nId) override { return COrv7MissionInformation::GetInstance().FindRecord(nId) != nullptr; }
  bool AircraftExists(int32_t nId) override {
    const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
    return pInfo && pInfo->Exists(static_cast<uint32_t>(nId));
  }

  int32_t GetSlotCount() override { return CurrentObjManager() ? COrv7ObjManager::kSlots : 0; }
  int32_t GetUsedSlotBound() override {
    const COrv7ObjManager* m = CurrentObjManager();
    return m ? m->GetUsedSlotBound() : 0;
  }
  int32_t GetUnitCount() override { return CurrentObjManager() ? COrv7UnitManager::GetInstance().GetCount() : 0; }
  bool ViewObject(int32_t nSlot, SReplayObjView* pOut) override {
    COrv7ObjBase* p = ObjAt(nSlot);
    if (!p || !pOut) return false;
    SReplayObjView& v = *pOut;
    v = SReplayObjView{};
    v.handle.Set(p);
    v.nKind = p->GetKind();
    v.nCategory = p->GetCategory();
    v.bActive = p->HasState(COrv7ObjBase::kActive);
    v.bRecorded = p->HasState(COrv7ObjBase::kActivated);
    v.bPlayer = p->IsPlayer();
    v.nUnitId = p->m_nUnitId != 0xFFFF ? p->m_nUnitId : -1;
    Copy3(v.afPosition, p->m_next.m_vPosition);
    const zylib::Matrix34& r = p->m_next.m_mtxRotation;
    Copy3(v.afRight, r.row[0]);
    Copy3(v.afUp, r.row[1]);
    Copy3(v.afForward, r.row[2]);
    Copy3(v.afVelocity, p->m_vVelocity);
    v.fParamB = p->GetGroundParamB();
    v.fThrottle = p->GetThrottle();
    v.target.Set(p->GetTarget());
    // A destroyed ground object whose actor has broken up stands still: its velocity is not
    // recorded.
    const COrv7Actor* pActor = p->GetActor();
    v.bStillVelocity = p->m_life.IsDead() && (p->m_attribute.m_uFlags & COrv7Obj_Attribute::kGround) != 0 &&
                       pActor && (pActor->m_uFlags & COrv7Actor::kDebrisMade) != 0;
    if (p->m_pFlight && (p->m_pFlight->m_uFlags & COrv7Obj_Flight::kPlaceOnSpawn) != 0) v.uSampleFlags |= 0x1u;
    v.bFollowsLiveParent = p->FollowsLiveParent();
    // The player's target while the player's DFM part is engaged (its flag bit 1) is sampled
    // every frame when near.
    if (COrv7ObjPlayer* pPlayer = COrv7ObjPlayer::From(CurrentObjManager()->GetPlayerObj());
        pPlayer && pPlayer != p && pPlayer->GetTarget() == p)
      if (const COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer()) v.bDfmTarget = (pDfm->m_uFlags & 0x2u) != 0;
    return true;
  }
  int32_t GetPlayerSlot() override {
    COrv7ObjManager* m = CurrentObjManager();
    COrv7ObjBase* p = m ? m->GetPlayerObj() : nullptr;
    return p && ObjAt(p->m_nObjId) == p ? p->m_nObjId : -1;
  }
  int32_t GetUnitMembers(int32_t nUnit, int32_t* pSlots, int32_t nMax) override {
    COrv7ObjManager* m = CurrentObjManager();
    if (!m || nUnit < 0 || nUnit >= COrv7UnitManager::kUnits) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < COrv7ObjManager::kMembers && n < nMax; ++i) {
      if (COrv7ObjBase* p = m->GetUnitMemberObj(nUnit, i); p && ObjAt(p->m_nObjId) == p) pSlots[n++] = p->m_nObjId;
    }
    return n;
  }
  bool CaptureUnit(int32_t nUnit, SUnitAppearData* pOut) override {
    const COrv7Unit* u = COrv7UnitManager::GetInstance().GetUnit(nUnit);
    if (!u || !pOut) return false;
    pOut->Clear();
    pOut->uUnitId = static_cast<uint16_t>(u->GetUnitId());
    pOut->uFlag = (u->GetFlags() & 0x2u) ? 1 : 0;
    Copy3(pOut->afPosition, u->m_current.m_vPosition);
    zylib::EulerAngles e;
    zylib::MatrixToEulerAngles(&e, u->m_current.m_mtxRotation);
    pOut->afAngles[0] = e.pitch, pOut->afAngles[1] = e.yaw, pOut->afAngles[2] = e.roll;
    COrv7ObjManager* m = CurrentObjManager();
    if (COrv7ObjBase* p = m ? m->GetUnitMemberObj(nUnit, 0) : nullptr) pOut->uGeneration = static_cast<uint8_t>(p->m_nGeneration);
    return true;
  }
  bool GetCameraPosition(float* pOut) override {
    COrv7CameraManager* c = COrv7CameraManager::GetInstance();
    if (!c) return false;
    Copy3(pOut, c->GetView().m_locator.m_vPosition);
    return true;
  }
  // The object the game camera follows, while the game director runs.
  bool GetFollowedPosition(float* pOut) override {
    COrv7CameraManager* c = COrv7CameraManager::GetInstance();
    if (!c || c->GetCurrentDirector() != &c->m_gameDirector) return false;
    const COrv7CameraGame* pCamera = c->m_gameDirector.GetCurrentCamera();
    const COrv7ObjBase* p = pCamera ? pCamera->GetFollowedObject() : nullptr;
    if (!p) return false;
    Copy3(pOut, p->m_next.m_vPosition);
    return true;
  }
  // The player's state flag word: its life flags (the dead and removed bits 0x80007F among them).
  int32_t GetPlayerStateFlags() override {
    COrv7ObjBase* p = ObjAt(GetPlayerSlot());
    return p ? static_cast<int32_t>(p->m_life.m_uFlags) : 0;
  }
  bool ReadPlayerBlock(uint32_t uKind, uint8_t* pOut, size_t uSize) override {
    COrv7ObjBase* p = ObjAt(GetPlayerSlot());
    if (!p) return false;
    std::memset(pOut, 0, uSize);
    if (uKind == kKindPlayerLocator && uSize >= 48) {
      // The player's own locator: position, then the right, up and forward rows.
      float af[12];
      Copy3(af, p->m_current.m_vPosition);
      for (int32_t i = 0; i < 3; ++i) Copy3(af + 3 + 3 * i, p->m_current.m_mtxRotation.row[i]);
      std::memcpy(pOut, af, sizeof(af));
    }
    return true;
  }

  void MoveObject(int32_t nSlot, const SReplayObjMove& m, float fDelta) override {
    COrv7ObjBase* p = ObjAt(nSlot);
    if (!p || p->IsPlayer()) return;
    if (m.bFollowParent) {
      p->FollowParent();
    } else if (m.bPlaced) {
      if (!m.bKeepPosition) p->SetNextPosition({m.afPosition[0], m.afPosition[1], m.afPosition[2], 1.0f});
      p->Rotate({m.afAngles[0], m.afAngles[1], m.afAngles[2], 0.0f}, true);
    }
    p->SetGroundParamB(m.fParamB);
    p->UpdateBonePose(0.0f);
    p->SetThrottle(m.fThrottle);
    // The flight component's flag 8 follows the sample.
    if (p->m_pFlight) {
      if (m.uSampleFlags & 0x1u) {
        p->m_pFlight->m_uFlags |= COrv7Obj_Flight::kPlaceOnSpawn;
      } else {
        p->m_pFlight->m_uFlags &= ~COrv7Obj_Flight::kPlaceOnSpawn;
      }
    }
    p->UpdateAfterMove(fDelta);
  }
  void SetObjectTarget(int32_t nSlot, const COrv7ObjHandle& target) override {
    if (COrv7ObjBase* p = ObjAt(nSlot)) p->SetTarget(Resolve(target));
  }
  void SetObjectGeneration(int32_t nSlot, uint8_t uGeneration) override {
    if (COrv7ObjBase* p = ObjAt(nSlot)) p->SetGeneration(uGeneration);
  }
  void DeactivateObject(int32_t nSlot) override {
    if (COrv7ObjBase* p = ObjAt(nSlot)) p->Deactivate();
  }
  void CompleteCreation(int32_t nSlot, const float* pPos) override {
    COrv7ObjBase* p = ObjAt(nSlot);
    if (!p) return;
    const zylib::Vector4 v{pPos[0], pPos[1], pPos[2], 1.0f};
    p->m_current.m_vPosition = v;
    p->SetNextPosition(v);
    p->OnCreateCompleted();
  }
  void ApplyEntry(int32_t nSlot, const SReplayObjectEntry& e, float t) override {
    COrv7ObjBase* p = ObjAt(nSlot);
    if (!p || p->IsPlayer()) return;
    const int32_t c = p->GetCategory();
    if (!(c == 4 || c == 5 || c == 6 || c == 8 || c == 9 || c == 10 || c == 11)) return;
    // An object in play before the recording began has no appearance in it; it was there at t
    // when the recording saw it destroyed or leave later.
    const bool bBefore = e.fAppear == FLT_MAX && (e.fDestroy != FLT_MAX || e.fDeactivate != FLT_MAX);
    if ((e.fAppear <= t || bBefore) && t < e.fDeactivate) {
      COrv7Unit* u = COrv7UnitManager::GetInstance().GetUnit(p->m_nUnitId);
      // Intact at t but a wreck, or gone, from an earlier pass of the loop: it appears anew.
      const bool bStale = t < e.fDestroy && (p->m_life.IsDead() || !p->HasState(COrv7ObjBase::kActive));
      if (bStale && p->HasState(COrv7ObjBase::kActivated)) p->Deactivate();
      if (u && (((u->GetFlags() & 0x1u) == 0 && !bBefore) || bStale))
        u->Appear({e.afPosition[0], e.afPosition[1], e.afPosition[2], 1.0f}, {e.afAngles[0], e.afAngles[1], e.afAngles[2]});
    }
    // Destroyed, or gone, before the window: the state it had at the window's first frame.
    if (t >= e.fDestroy && p->m_life.IsAlive()) p->Destroy(0x2808u, 0.0f);
    if (t >= e.fDeactivate && p->HasState(COrv7ObjBase::kActivated)) p->Deactivate();
  }
  // A seek places the player where the frame recorded it, with the state flag word it had.
  void PlacePlayer(const float* pPos, int32_t nStateFlags) override {
    COrv7ObjBase* p = ObjAt(GetPlayerSlot());
    if (!p) return;
    p->SetNextPosition({pPos[0], pPos[1], pPos[2], 1.0f});
    p->UpdateTransform(true);
    p->m_life.m_uFlags = static_cast<uint32_t>(nStateFlags);
  }
  void WritePlayerBlock(uint32_t uKind, const uint8_t* pPayload, size_t uSize) override {
    COrv7ObjBase* p = ObjAt(GetPlayerSlot());
    if (!p || uKind != kKindPlayerLocator || uSize < sizeof(SReplayPlayerLocator)) return;
    SReplayPlayerLocator l;
    std::memcpy(&l, pPayload, sizeof(l));
    p->m_next.m_vPosition = {l.afPosition[0], l.afPosition[1], l.afPosition[2], 1.0f};
    p->m_next.m_mtxRotation.row[0] = {l.afRight[0], l.afRight[1], l.afRight[2], 0.0f};
    p->m_next.m_mtxRotation.row[1] = {l.afUp[0], l.afUp[1], l.afUp[2], 0.0f};
    p->m_next.m_mtxRotation.row[2] = {l.afForward[0], l.afForward[1], l.afForward[2], 0.0f};
    p->m_current.Assign(p->m_next);
  }
  void RunObjectPass(float fDelta) override {
    if (COrv7ObjManager* m = CurrentObjManager()) m->UpdateFrame(fDelta);
  }
  void UnitAppear(const SUnitAppearData& data, float fElapsed) override {
    if (COrv7Unit* u = COrv7UnitManager::GetInstance().GetUnit(data.uUnitId)) {
      uint8_t ab[sizeof(SUnitAppearData)];
      std::memcpy(ab, &data, sizeof(ab));
      u->Spawn(ab, fElapsed);
    }
  }
  // The launch as the arms manager spawns it in replay play: no events, no hits of its own.
  void Launch(const SReplayLaunchData& l, float /*fTime*/) override {
    COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
    COrv7ObjBase* pOwner = Resolve(l.shooter);
    if (!pArms || !pOwner || l.nKind < 0 || l.nKind >= kArmsTypeCount) return;
    COrv7ObjBase* pTarget = l.target.m_nId >= 0 ? Resolve(l.target) : nullptr;
    if (l.target.m_nId >= 0 && !pTarget) return;
    COrv7ArmsSpawnInfo spawn;
    spawn.InitDefault();
    spawn.nWeaponType = l.nKind;
    spawn.nSerial = l.nValue;
    spawn.nSalvoIndex = l.auBytes[0];
    spawn.uLockKind = l.auBytes[1];
    spawn.uFlag = l.auBytes[2];
    spawn.bFinishingShot = (l.uFlags & 0x1u) ? 1 : 0;
    spawn.nOwnerId = pOwner->m_nObjId;
    spawn.nOwnerGeneration = pOwner->m_nGeneration & 0xFF;
    if (pTarget) {
      spawn.nTargetId = pTarget->m_nObjId;
      spawn.nTargetGeneration = pTarget->m_nGeneration & 0xFF;
      if ((pOwner->IsBot() || (pOwner->m_attribute.m_uControl & 0x1u)) && pTarget->IsPlayer()) spawn.uLockKind = 2;
      if (l.uFlags & 0x2u) pTarget->m_uLockMark |= 0x10u;
    }
    spawn.locator.m_vPosition = {l.afPosition[0], l.afPosition[1], l.afPosition[2], 1.0f};
    for (int32_t r = 0; r < 3; ++r)
      spawn.locator.m_mtxRotation.row[r] = {l.afRows[3 * r], l.afRows[3 * r + 1], l.afRows[3 * r + 2], 0.0f};
    spawn.vVelocity = {l.afDirection[0], l.afDirection[1], l.afDirection[2], 0.0f};
    pArms->SpawnArms(spawn);
  }
  // The recorded hit ends the weapon that made it, where it hit.
  void ArmsDestroy(const SArmsDestroyData& d) override {
    COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
    COrv7ObjHandle owner;
    std::memcpy(static_cast<void*>(&owner), &d.anArms[0], sizeof(owner));
    COrv7ObjBase* pOwner = Resolve(owner);
    COrv7Arms* pWeapon = pArms && pOwner ? pArms->FindArms(pOwner->m_nObjId, d.anArms[1]) : nullptr;
    if (!pWeapon) return;
    const zylib::Vector4 hit{d.afPosition[0], d.afPosition[1], d.afPosition[2], 1.0f};
    pWeapon->OnHit(Resolve(d.hit), hit, d.anValues[0], static_cast<float>(d.anValues[1]), 0);
  }
  // The recorded impact with its recorded result.
  void ArmsImpact(const uint8_t* pImpact56) override {
    COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
    if (!pArms) return;
    SArmsImpactData impact;
    static_assert(sizeof(SArmsImpactData) == kArmsImpactSize);
    std::memcpy(static_cast<void*>(&impact), pImpact56, sizeof(impact));
    if (!Resolve(impact.target)) return;
    pArms->ApplyImpact(impact, COrv7PlayMode::IsOnline() ? 1 : 2);
  }
  // A recorded object event fires its weapon again through the hub's object part: event 0 the
  // aircraft's crash weapon, events 1 and 2 the object's destruction weapon.
  void ObjectEvent(int32_t nSlot, int32_t nEvent) override {
    COrv7ObjBase* p = ObjAt(nSlot);
    COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
    if (!p || !pHub) return;
    if (nEvent == 0) pHub->m_obj.FireCrashWeapon(p);
    else if (nEvent == 1 || nEvent == 2) pHub->m_obj.FireDestructionWeapon(p);
  }
  // A camera modifier's start or stop goes to the game-replay director of the replay camera
  // director while that one runs.
  void CameraRecord(uint32_t uKind, const uint8_t* pPayload) override {
    COrv7CameraManager* c = COrv7CameraManager::GetInstance();
    if (!c || uKind != kKindCameraModifier || c->GetCurrentDirector() != &c->m_replayDirector) return;
    c->m_replayDirector.m_gameReplay.OnModifierRecord(pPayload, CameraRecordSize(uKind));
  }
  // The playback's start: in a mission with a switchable second aircraft the second becomes the
  // player (objects swapped, camera set up) and the replay camera director is selected; the skill
  // manager takes the deck again (the replay's own while it plays), and the replay camera director
  // restarts (its first shot and its game-replay director).
  void PrepareStart() override {
    COrv7PlayerSwitchManager& switcher = COrv7PlayerSwitchManager::GetInstance();
    if (switcher.GetMode() == COrv7PlayerSwitchManager::kModeSwitchable) {
      switcher.SwitchPlayer(1, COrv7PlayerSwitchManager::kSwitchSwapObjects | COrv7PlayerSwitchManager::kSwitchCamera);
      if (COrv7CameraManager* c = COrv7CameraManager::GetInstance()) c->SelectDirector(1);
    }
    COrv7SkillManager::Get().Reload();
    if (COrv7CameraManager* c = COrv7CameraManager::GetInstance()) c->m_replayDirector.Restart();
  }
  void RadioLine(int32_t nSet, int32_t nLine) override { COrv7RadioManager::GetInstance().ReplayLine(nSet, nLine); }
  // The replay's sounds: its voices stop with the mission sound running on; its cues and music
  // play again as recorded.
  void StopAllSounds() override { COrv7MissionSound::Get().StopForReplay(); }
  void SoundCue(int32_t nCode, int32_t nArgument, bool /*bWithArgument*/) override {
    COrv7MissionSound::Get().PlayRecordedCue(nCode, nArgument);
  }
  void PlayMusic(int32_t nWord0, int32_t nWord1) override {
    COrv7SoundDirector::GetInstance().PlayCueOnMainTrack(nWord0, nWord1);
  }
  void Fade(uint32_t uColour, float fFrom, float fTo, float fSeconds) override {
    StartSecondScreenFade(uColour & 0xFFFFFFu, fFrom, fTo, fSeconds);
  }
  void SetTimeScale(float fScale) override { CGlobalTimer::GetInstance().SetTimeScale(fScale); }
  // The replay map's actions 11 and 12 (the pad's right and left triggers) are the fast-forward
  // and slow-down inputs, each 0..1.
  void GetSpeedInputs(float* pFast, float* pSlow) override {
    const auto& map = COrv7Input::GetInstance().m_aMap[COrv7Input::kReplay];
    const auto unit = [](float f) { return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; };
    *pFast = unit(map.m_afAxis[kReplayFastAction]);
    *pSlow = unit(map.m_afAxis[kReplaySlowAction]);
  }
  // The replay map's action 0 (the pad's Start) ends the playback.
  bool IsSkipPressed() override {
    return (COrv7Input::GetInstance().m_aMap[COrv7Input::kReplay].m_uPressed & 1u) != 0;
  }
  void RaiseSeekEvent() override {
    if (COrv7MissionEvent* e = COrv7MissionEvent::GetInstance()) e->Raise(10);
  }
};

CGameReplayWorld g_world;

}  // namespace

void InstallReplayWorld() { SetReplayWorld(&g_world); }

}  // namespace ORV
