/*
 * Maps group kinds and player indices to resource groups and aircraft packages, and steps the
 * loader, the releaser and the aircraft changes on each update. A package lookup turns the player
 * index into a group and the aircraft id into a hash before it searches. Other players' aircraft
 * that change during a mission are requested through the loader and then polled here, until the
 * member's object can be told to build its model. The object owns the loader and the releaser,
 * which are constructed with a pointer back to it.
 */
#include "game/resource/GameResource.h"

#include <array>
#include <cstdio>

#include "game/resource/AircraftChangeControl.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/Resource.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/resource/ResourceWorld.h"
#include "game/object/info/AircraftInformation.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"

namespace {

using namespace ORV;

constexpr int32_t kPlayers = 16;
constexpr int32_t kFirstPlayerKind = 6;
constexpr int32_t kNoKind = 25;
constexpr uint32_t kPlayerAllocatorsBound = 1;
constexpr uint32_t kColorAllocatorBound = 2;

struct SAllocatorPair {
  COrv7ResourceLightAllocatorT<UAllocTraitVideo> video;
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> physic;
};

class COrv7GameResource final : public IOrv7GameResource {
public:
  COrv7GameResource() : m_loader(this), m_releaser(this), m_changes(this) {}

  // Kinds 0 to 5 are the named groups, 6 to 21 the players and 22 to 24 the colour groups. Only
  // keys are cached; the group itself is looked up on each call, so one that is absent now can be
  // found later.
  COrv7ResourceManager* GetGroup(int32_t nKind) override {
    if (nKind < 0 || nKind >= kNoKind) return nullptr;
    // The group keys, made once: the loader asks for a group per request every frame.
    static const auto s_keys = [] {
      static const char* const kNames[] = {"Mission", "Dd", "CutsceneCommon", "Cutscene1", "Cutscene2", "Hangar"};
      std::array<ResourceKey, kNoKind> keys{};
      for (int32_t n = 0; n < 6; ++n) keys[n] = MakeGroupKey(kNames[n]);
      for (int32_t n = 0; n < kPlayers; ++n) {
        char sz[16];
        // Index 0 becomes Player01 under kind 6, and index 15 becomes Player16 under kind 21.
        std::snprintf(sz, sizeof(sz), "Player%02d", n + 1);
        keys[kFirstPlayerKind + n] = MakeGroupKey(sz);
      }
      keys[22] = MakeGroupKey("ColorCustomizeInit1");
      keys[23] = MakeGroupKey("ColorCustomizeInit2");
      keys[24] = MakeGroupKey("ColorCustomizeInGame");
      return keys;
    }();
    return COrv7ResourceManager::FindGroupByKey(s_keys[nKind]);
  }
  COrv7ResourceManager* GetPlayerGroup(int32_t nPlayer) override { return GetGroup(GetPlayerGroupKind(nPlayer)); }
  // An index out of range gives 25, which GetGroup turns into null, so GetPlayerGroup needs no
  // check of its own.
  int32_t GetPlayerGroupKind(int32_t nPlayer) override {
    return (nPlayer >= 0 && nPlayer < kPlayers) ? nPlayer + kFirstPlayerKind : kNoKind;
  }
  COrv7GameResourceLoader* GetLoader() override { return &m_loader; }
  COrv7GameResourceReleaser* GetReleaser() override { return &m_releaser; }
  COrv7Resource* FindPlayerAircraftPackageA() override { return FindLocalPackage(0); }
  COrv7AircraftChangeControl* GetAircraftChangeControl() override { return &m_changes; }
  bool IsMissionRules() override { return COrv7PlayMode::IsMissionRules(); }
  COrv7Resource* FindPlayerAircraftDpl() override { return FindLocalPackage(1); }

  uint32_t GetPlayerAircraftId(int32_t nPlayer) override {
    const SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetPlayer(nPlayer);
    if (!p) return 0;
    return COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(p->nBaseNumber),
                                                    static_cast<uint32_t>(p->nVariant));
  }
  uint32_t GetPlayerAircraftHashA(int32_t nPlayer) override { return PlayerHash(nPlayer, 0); }
  uint32_t GetPlayerAircraftHashB(int32_t nPlayer) override { return PlayerHash(nPlayer, 1); }
  uint32_t GetPlayerAircraftHashC(int32_t nPlayer) override { return PlayerHash(nPlayer, 2); }
  COrv7Resource* FindPlayerAircraftPackageByPlayerA(int32_t nPlayer) override {
    return FindInPlayerGroup(nPlayer, GetPlayerAircraftHashA(nPlayer));
  }
  COrv7Resource* FindPlayerAircraftPackageByPlayerB(int32_t nPlayer) override {
    return FindInPlayerGroup(nPlayer, GetPlayerAircraftHashB(nPlayer));
  }

  // Does nothing unless the bound flag is set. Each group's allocator pointers are cleared along
  // with the release, so that no group goes on using a released allocator.
  void UnbindPlayerAllocators() override {
    if ((m_uFlags & kPlayerAllocatorsBound) == 0) return;
    for (int32_t n = 0; n < kPlayers; ++n) {
      m_aPairs[n].physic.Release();
      m_aPairs[n].video.Release();
      if (COrv7ResourceManager* pGroup = GetPlayerGroup(n)) {
        pGroup->SetVideoAllocator(nullptr);
        pGroup->SetPhysicAllocator(nullptr);
      }
    }
    m_uFlags &= ~kPlayerAllocatorsBound;
  }
  void UnbindColorCustomizeAllocator() override {
    if ((m_uFlags & kColorAllocatorBound) == 0) return;
    m_colorAllocator.Release();
    if (COrv7ResourceManager* pGroup = COrv7ResourceManager::GetColorCustomizeInGameResourceGroup()) {
      pGroup->SetVideoAllocator(nullptr);
      pGroup->SetPhysicAllocator(nullptr);
      // Puts the colour loader back on kinds 22 and 23, since the in-game group has just lost its
      // allocators.
      m_loader.GetColorCustomizeLoader().SetInGame(false);
    }
    m_uFlags &= ~kColorAllocatorBound;
  }
  void ResetPlayerAllocators(int32_t nPlayer) override {
    if (nPlayer < 0 || nPlayer >= kPlayers) return;
    m_aPairs[nPlayer].physic.Reset();
    m_aPairs[nPlayer].video.Reset();
  }

  void Update() override {
    // The loader drops finished requests first, so UpdateMemberLoads sees a load that completed in
    // this frame.
    m_loader.Update();
    m_releaser.Update();
    m_changes.Update();
    UpdateMemberLoads();
  }

  void OnMemberAircraftChange(int32_t nPlayer) override {
    if (nPlayer < 0 || nPlayer >= kPlayers || nPlayer == COrv7NetGame::GetOwnPlayerNo()) return;
    const COrv7MissionState* pState = g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr;
    if (!pState || pState->m_nPhase == 8) return;
    const uint32_t uAircraft = GetPlayerAircraftId(nPlayer);
    if (uAircraft == 0) return;
    // A second ask overwrites the stored numbers, so only the newest request is watched.
    SMemberLoad& l = m_aMemberLoads[nPlayer];
    m_loader.AddPlayerAircraftRequests(COrv7GameResourceLoader::kRequesterAircraftChange, nPlayer, uAircraft,
                                       l.anRequest);
    // AddPlayerAircraftRequests does not call BeginLoad itself, so its caller has to.
    COrv7ResourceManager::GetRoot().BeginLoad();
    l.bPending = true;
  }
  bool IsMemberAircraftLoading(int32_t nPlayer) const override {
    return nPlayer >= 0 && nPlayer < kPlayers && m_aMemberLoads[nPlayer].bPending;
  }

private:
  // Package n (0 to 5) of the aircraft, 0 without an aircraft table or for id 0.
  static uint32_t AircraftHash(uint32_t uAircraftId, int32_t n) {
    const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
    return (pInfo && uAircraftId != 0) ? pInfo->GetResourceHash(uAircraftId, n) : 0;
  }
  // Hashes 0 to 2 are for the local player and 3 to 5 for others: n = 1 reads hash 1 for the own
  // index and hash 4 for another player's.
  uint32_t PlayerHash(int32_t nPlayer, int32_t n) {
    if (nPlayer < 0 || nPlayer >= kPlayers) return 0;
    const bool bLocal = nPlayer == COrv7NetGame::GetOwnPlayerNo();
    return AircraftHash(GetPlayerAircraftId(nPlayer), bLocal ? n : n + 3);
  }
  COrv7Resource* FindInPlayerGroup(int32_t nPlayer, uint32_t uDplId) {
    COrv7ResourceManager* pGroup = GetPlayerGroup(nPlayer);
    return pGroup && uDplId != 0 ? pGroup->FindResource(MakeDplResourceKey(uDplId), true) : nullptr;
  }
  // The members' packages asked for in the running mission: when loaded, the member's object
  // builds its model; a failed load leaves the object as it is. Without a mission nothing waits.
  void UpdateMemberLoads() {
    const bool bMission = g_pMissionManager && g_pMissionManager->GetMissionState();
    for (int32_t n = 0; n < kPlayers; ++n) {
      SMemberLoad& l = m_aMemberLoads[n];
      if (!l.bPending) continue;
      // Without a mission the state is forced to 2, which ends the wait without touching the
      // member's object. State 0 keeps waiting, and only 1 leads to the callback.
      const int32_t nState = bMission ? m_loader.GetAircraftChangeState(l.anRequest[0], l.anRequest[1], l.anRequest[2]) : 2;
      if (nState == 0) continue;
      // Cleared before the callback, so that a new change asked for from inside it would stay
      // pending.
      l.bPending = false;
      if (nState == 1) ResourceWorld().pfnMemberAircraftLoaded(n);
    }
  }
  // Takes the aircraft id from the property, whereas PlayerHash goes by the online record, so this
  // lookup does not depend on a record being there.
  COrv7Resource* FindLocalPackage(int32_t n) {
    const uint32_t uId = AircraftHash(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), n);
    return FindInPlayerGroup(COrv7NetGame::GetOwnPlayerNo(), uId);
  }

  COrv7GameResourceLoader m_loader;
  COrv7GameResourceReleaser m_releaser;
  SAllocatorPair m_aPairs[kPlayers];
  COrv7ResourceLightAllocatorT<UAllocTraitVideo> m_colorAllocator;
  COrv7AircraftChangeControl m_changes;
  struct SMemberLoad {
    bool bPending = false;
    // Negative request numbers read as failed in the loader, so a slot never asked for cannot look
    // loaded.
    int32_t anRequest[3] = {-1, -1, -1};
  };
  SMemberLoad m_aMemberLoads[kPlayers];
  uint32_t m_uFlags = 0;
};

}  // namespace

IOrv7GameResource& GetGameResource() {
  static COrv7GameResource s_resource;
  return s_resource;
}
