#include "game/world/ObjReplayWorld.h"

#include "game/input/Orv7Input.h"

#include <cstring>

#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"
#include "game/mission/RadioManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/replay/ReplayRecords.h"
#include "game/mission/replay/ReplayWorld.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/unit/UnitManager.h"
#include "save/Property.h"

namespace ORV {

namespace {

using namespace Replay;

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
  bool CanRecordCamera() override {
    return g_pMissionManager != nullptr && g_pMissionManager->GetPhase() != 3;
  }
  int32_t GetMissionId() override { return COrv7Property::GetInstance().GetCurrentPlay().nMissionId; }
  int32_t GetPlayerAircraftId() override { return COrv7Property::GetPlayerAircraftId(); }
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
  int32_t GetPlayerStateFlags() override {
    COrv7ObjBase* p = ObjAt(GetPlayerSlot());
    return p ? static_cast<int32_t>(p->m_uState) : 0;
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
      if (p->m_pParent) p->FollowParent();
      return;
    }
    if (!m.bKeepPosition) p->SetNextPosition({m.afPosition[0], m.afPosition[1], m.afPosition[2], 1.0f});
    p->Rotate({m.afAngles[0], m.afAngles[1], m.afAngles[2], 0.0f}, true);
    p->SetGroundParamB(m.fParamB);
    p->UpdateBonePose(0.0f);
    p->SetThrottle(m.fThrottle);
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
    if (!p) return;
    const int32_t c = p->GetCategory();
    if (!(c == 4 || c == 5 || c == 6 || c == 8 || c == 9 || c == 10 || c == 11)) return;
    if (!(e.fAppear <= t && t < e.fDeactivate)) return;
    COrv7Unit* u = COrv7UnitManager::GetInstance().GetUnit(p->m_nUnitId);
    if (u && (u->GetFlags() & 0x1u) == 0)
      u->Appear({e.afPosition[0], e.afPosition[1], e.afPosition[2], 1.0f}, {e.afAngles[0], e.afAngles[1], e.afAngles[2]});
  }
  void PlacePlayer(const float* pPos, int32_t /*nStateFlags*/) override {
    COrv7ObjBase* p = ObjAt(GetPlayerSlot());
    if (!p) return;
    p->SetNextPosition({pPos[0], pPos[1], pPos[2], 1.0f});
    p->UpdateTransform(true);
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
  void RadioLine(int32_t nSet, int32_t nLine) override { COrv7RadioManager::GetInstance().ReplayLine(nSet, nLine); }
  void StopAllSounds() override { COrv7MissionSound::Get().StopAll(); }
  void Fade(uint32_t uColour, float fFrom, float fTo, float fSeconds) override {
    StartSecondScreenFade(uColour & 0xFFFFFFu, fFrom, fTo, fSeconds);
  }
  void SetTimeScale(float fScale) override { CGlobalTimer::GetInstance().SetTimeScale(fScale); }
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
