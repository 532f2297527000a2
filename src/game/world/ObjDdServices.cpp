/*
 * Connects the mission progress and the DD control to the running game through two adapter
 * objects. CDdSource answers which cinemas a mission has and their phases from the current play
 * and the information tables, while CDdServices passes loading, skipping, music and delay calls on
 * to their managers. Neither adapter has state of its own: each call looks its manager up again,
 * so the answers follow the game as it stands. Install switches both together.
 */
#include "game/world/ObjDdServices.h"

#include "app/info/InfoTables.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "game/mission/DdControl.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "file/resource/ResourceManager.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "sound/SoundDirector.h"
#include "ui/UICtrlDemo.h"
#include "ui/UIManager.h"

namespace ORV {
namespace {

constexpr int32_t kDemoCtrl = 9;

COrv7CinemaInfoManager& Cinemas() { return COrv7CinemaInfoManager::GetInstance(); }

// May be null; the callers then answer not ready, settled or nothing outstanding, or skip the
// load.
COrv7GameResourceLoader* Loader() { return GetGameResource().GetLoader(); }

class CDdSource final : public COrv7MissionProgress::DdSource {
public:
  int32_t GetMissionId() override { return COrv7Property::GetInstance().GetCurrentPlay().nMissionId; }
  int32_t GetDdCount(int32_t nMissionId) override {
    // The record's count, cut to the columns its table holds.
    const COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
    return info.CountTableColumns(nMissionId, info.GetField34(nMissionId));
  }
  uint32_t GetDdCinemaId(int32_t nMissionId, int32_t nIndex) override {
    return static_cast<uint32_t>(COrv7MissionInformation::GetInstance().GetTableValue(nMissionId, nIndex));
  }
  // The phase is written on success alone; for an unknown cinema the caller's value stays as it
  // was.
  bool FindCinemaPhase(uint32_t uCinemaId, int32_t* pnPhase) override {
    const SOrv7CinemaInfo* p = Cinemas().FindInfo(uCinemaId);
    if (!p) return false;
    *pnPhase = p->nRestore;
    return true;
  }
};

class CDdServices final : public COrv7DdControl::Services {
public:
  bool IsLoaderDdReady() override {
    COrv7GameResourceLoader* p = Loader();
    return p && p->GetRequestState(COrv7GameResourceLoader::kRequesterPhase) == 1;
  }
  // Not a plain query: the answer is the result of CancelDdLoads, so asking also acts on the
  // loader. Without a loader there is nothing to wait for and the loads count as settled.
  bool AreDdLoadsSettled() override {
    COrv7GameResourceLoader* p = Loader();
    return !p || p->CancelDdLoads() == 1;
  }
  // The DD at the index and the one after it.
  void LoadDd(int32_t nIndex) override {
    COrv7GameResourceLoader* p = Loader();
    if (!p) return;
    // The phase is set before the root resource manager is told to begin loading.
    p->SetPhase(nIndex, false);
    COrv7ResourceManager::GetRoot().BeginLoad();
  }
  // A delayed DD phase request still counting down is outstanding.
  bool IsDdRequestOutstanding() override {
    COrv7GameResourceLoader* p = Loader();
    // -1 means no countdown, so a delay that has reached 0 is still outstanding.
    return p && p->GetPhaseDelay() != -1;
  }
  // The story cut-scene the mission leads to, by the stage its trigger names.
  void PreloadFollowingCutscene(int32_t nKind) override {
    COrv7CutsceneResourceManager::GetInstance().TriggerByMission(nKind);
  }
  bool IsPlayerPresent(int32_t nPlayer) override {
    return COrv7OnlineGameInfo::GetInstance().GetPlayer(nPlayer) != nullptr;
  }
  // A skip vote and the skip sent to clients go out as the same member flag; this layer makes no
  // difference between them.
  void SendSkipVote() override { SendMemberFlag(); }
  void SendSkipToClients() override { SendMemberFlag(); }
  void PrepareDdMusic(uint32_t uCinemaId) override {
    COrv7SoundDirector::GetInstance().PrepareMusic(Cinemas().FindInfo(uCinemaId), 0, 1);
  }
  bool IsPostCinemaDelayOver() override { return Cinemas().IsDelayOver(); }
  void ClearPostCinemaDelay() override { Cinemas().ClearDelay(); }
  void StartPostCinemaDelay(uint32_t uCinemaId) override { Cinemas().StartDelay(uCinemaId); }
  bool NeedsMissionResources(uint32_t uCinemaId) override { return Cinemas().NeedsGameResource(uCinemaId); }
  bool IsSkipPressed() override {
    // The cast gives null both when the controller is absent and when it is of another type, and
    // either reads as not pressed.
    auto* p = dynamic_cast<COrv7UICtrlDemo*>(COrv7UIManager::GetInstance().FindCtrl(kDemoCtrl));
    return p && p->IsSkipPressed();
  }

private:
  // Does nothing while no mission event hub exists.
  void SendMemberFlag() {
    if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance()) pHub->m_online.SendMemberFlag();
  }
};

// These live as long as the program, so the pointers handed out by Install cannot dangle during
// play.
CDdSource g_source;
CDdServices g_services;

}  // namespace

// Set both or clear both: the control's services and the progress source are meant to change as a
// pair.
void COrv7ObjDdServices::Install(bool bOn) {
  COrv7MissionProgress::SetSource(bOn ? &g_source : nullptr);
  COrv7DdControl::SetServices(bOn ? &g_services : nullptr);
}

}  // namespace ORV
