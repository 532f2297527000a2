/*
 * Turns small integer kinds into resource groups and keeps, behind one interface, the request
 * loader, the releaser and the light allocators of sixteen players and of colour customization.
 * Callers get the single instance from GetGameResource and step it through Update. The loader is
 * given this object and comes back through GetGroup to find the group of a request. Flag bits
 * record which allocators are bound, so unbinding a second time does nothing.
 */
#include "file/resource/GameResource.h"

#include <cstdio>

#include "file/resource/GameResourceLoader.h"
#include "file/resource/GameResourceReleaser.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/ResourceManager.h"

namespace {

using namespace ORV;

constexpr int32_t kPlayers = 16;
constexpr int32_t kFirstPlayerKind = 6;
// Lies outside the kinds GetGroup knows, so a bad player index ends as a null group.
constexpr int32_t kNoKind = 25;
constexpr uint32_t kPlayerAllocatorsBound = 1;
constexpr uint32_t kColorAllocatorBound = 2;

struct SAllocatorPair {
  COrv7ResourceLightAllocatorT<UAllocTraitVideo> video;
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> physic;
};

class COrv7GameResource final : public IOrv7GameResource {
public:
  // Runs before the allocators and flags declared further down are built, so neither constructor
  // may use them through the owner.
  COrv7GameResource() : m_loader(this), m_releaser(this) {}

  COrv7ResourceManager* GetGroup(int32_t nKind) override {
    switch (nKind) {
      case 0: return COrv7ResourceManager::GetMissionResourceGroup();
      case 1: return COrv7ResourceManager::GetDdResourceGroup();
      case 2: return COrv7ResourceManager::GetCutsceneCommonResourceGroup();
      case 3: return COrv7ResourceManager::GetCutscene1ResourceGroup();
      case 4: return COrv7ResourceManager::GetCutscene2ResourceGroup();
      case 5: return COrv7ResourceManager::GetHangarResourceGroup();
      case 22: return COrv7ResourceManager::GetColorCustomizeInitResourceGroup(0);
      case 23: return COrv7ResourceManager::GetColorCustomizeInitResourceGroup(1);
      case 24: return COrv7ResourceManager::GetColorCustomizeInGameResourceGroup();
      default: break;
    }
    // Kinds 6 to 21 are players: kind 9 gives player 3, and 22 already belongs to the switch
    // above.
    if (nKind >= kFirstPlayerKind && nKind < kFirstPlayerKind + kPlayers) {
      return COrv7ResourceManager::GetPlayerResourceGroup(nKind - kFirstPlayerKind);
    }
    return nullptr;
  }
  COrv7ResourceManager* GetPlayerGroup(int32_t nPlayer) override { return GetGroup(GetPlayerGroupKind(nPlayer)); }
  int32_t GetPlayerGroupKind(int32_t nPlayer) override {
    return (nPlayer >= 0 && nPlayer < kPlayers) ? nPlayer + kFirstPlayerKind : kNoKind;
  }
  COrv7GameResourceLoader* GetLoader() override { return &m_loader; }
  COrv7GameResourceReleaser* GetReleaser() override { return &m_releaser; }

  void UnbindPlayerAllocators() override {
    if ((m_uFlags & kPlayerAllocatorsBound) == 0) return;
    for (int32_t n = 0; n < kPlayers; ++n) {
      m_aPairs[n].physic.Release();
      m_aPairs[n].video.Release();
      // The pair is released even when the group is absent; a present group must drop its pointers
      // to the released allocators.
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
      // In-game mode is switched off only when the group exists.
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
    m_loader.Update();
    m_releaser.Update();
  }

private:
  COrv7GameResourceLoader m_loader;
  COrv7GameResourceReleaser m_releaser;
  SAllocatorPair m_aPairs[kPlayers];
  COrv7ResourceLightAllocatorT<UAllocTraitVideo> m_colorAllocator;
  uint32_t m_uFlags = 0;
};

}  // namespace

IOrv7GameResource& GetGameResource() {
  // Built on the first call and kept until the program exits.
  static COrv7GameResource s_resource;
  return s_resource;
}
