#include "file/resource/ResourceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/frontend/QxTexture.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceQxt.h"
#include "TimeBounds.h"

using namespace ORV;

namespace {

// What the scripted loaders did, shared by a test.
struct LoaderLog {
  int nSteps = 0;
  int nCancels = 0;
  int nFinishes = 0;
};

// Answers its script one step at a time (the last answer repeats); marks its target loaded
// before reporting success.
class ScriptLoader : public COrv7ResourceLoader {
public:
  ScriptLoader(LoaderLog* pLog, std::vector<int32_t> script, int32_t nCancel = 1)
      : m_pLog(pLog), m_script(std::move(script)), m_nCancel(nCancel) {}
  int32_t Step() override {
    ++m_pLog->nSteps;
    const int32_t rc = m_script[m_uAt < m_script.size() ? m_uAt++ : m_script.size() - 1];
    if (rc == kLoadDone && GetTarget()) GetTarget()->MarkLoaded(1);
    return rc;
  }
  int32_t Cancel() override {
    ++m_pLog->nCancels;
    return m_nCancel;
  }
  void Finish() override { ++m_pLog->nFinishes; }

private:
  LoaderLog* m_pLog;
  std::vector<int32_t> m_script;
  size_t m_uAt = 0;
  int32_t m_nCancel;
};

COrv7Resource* MakeResource(COrv7ResourceManager& g, ResourceKey uKey) {
  COrv7Resource* r = new COrv7Resource();
  r->SetKey(uKey);
  g.AddResource(r);
  return r;
}

void Queue(COrv7ResourceManager& g, LoaderLog* pLog, std::vector<int32_t> script, ResourceKey uKey,
           int32_t nCancel = 1) {
  ScriptLoader* p = new ScriptLoader(pLog, std::move(script), nCancel);
  p->SetTarget(MakeResource(g, uKey));
  ASSERT_TRUE(g.QueueLoader(p));
}

COrv7ResourceManager* Child(COrv7ResourceManager& g, const char* pszName) {
  return static_cast<COrv7ResourceManager*>(g.FindResource(g.MakeGroup(pszName), false));
}

// The engine's texture calls, as the app installs them.
const ResourceTextureCalls kEngineTextures = {QxTextureCreateFromPack, QxTextureReleaseGroup};

class ResourceManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetResourceWaitLimit(20);
    SetResourceTextureCalls(&kEngineTextures);
  }
  void TearDown() override {
    g.ClearGroup(false);
    COrv7ResourceManager::GetRoot().ClearGroup(false);
    SetResourceWaitLimit(2000);
    SetResourceTextureCalls(nullptr);
  }
  COrv7ResourceManager g;
  LoaderLog log;
};

TEST_F(ResourceManagerTest, FindResourceSearchesChildrenOnlyWhenRecursiveAndOwnListFirst) {
  COrv7ResourceManager* pChild = Child(g, "Child");
  ASSERT_NE(pChild, nullptr);
  EXPECT_EQ(pChild->GetKind(), kResourceKindGroup);
  EXPECT_TRUE(pChild->IsLoaded());
  COrv7Resource* pDeep = MakeResource(*pChild, 42);
  EXPECT_EQ(g.FindResource(42, false), nullptr);
  EXPECT_EQ(g.FindResource(42, true), pDeep);
  EXPECT_EQ(g.FindResource(0, true), nullptr);
  // A resource of the same key in the group itself wins; adding it again only references the
  // child's one, so list it by hand.
  COrv7ResourceManager other;
  COrv7Resource* pOwn = MakeResource(other, 42);
  COrv7ResourceManager* pOtherChild = Child(other, "Child");
  MakeResource(*pOtherChild, 42);
  EXPECT_EQ(other.FindResource(42, true), pOwn);
  EXPECT_EQ(pOwn->GetOwner(), &other);
  other.ClearGroup(false);  // a destroyed group keeps what it lists
}

TEST_F(ResourceManagerTest, AddingAnExistingKeyReferencesItAndTheHundredTwentyNinthIsRefused) {
  COrv7Resource* pFirst = MakeResource(g, 1);
  EXPECT_EQ(pFirst->GetRefCount(), 1);
  std::unique_ptr<COrv7Resource> pTwin(new COrv7Resource());
  pTwin->SetKey(1);
  EXPECT_EQ(g.AddResource(pTwin.get()), 1u);
  EXPECT_EQ(pFirst->GetRefCount(), 2);
  EXPECT_EQ(g.GetResourceCount(), 1u);
  for (ResourceKey k = 2; k <= 128; ++k) MakeResource(g, k);
  EXPECT_EQ(g.GetResourceCount(), 128u);
  std::unique_ptr<COrv7Resource> p129(new COrv7Resource());
  p129->SetKey(129);
  EXPECT_EQ(g.AddResource(p129.get()), 0u);
  EXPECT_EQ(g.GetResourceCount(), 128u);
  EXPECT_EQ(g.FindResource(129, true), nullptr);
  EXPECT_EQ(g.RemoveResource(p129.get()), -1);
  EXPECT_EQ(g.RemoveResource(pFirst), 0);
  delete pFirst;
}

TEST_F(ResourceManagerTest, RequestingAPackageTwiceQueuesOneLoader) {
  const ResourceKey uKey = g.RequestDpl(0x7777);
  ASSERT_EQ(uKey, MakeDplResourceKey(0x7777));
  COrv7Resource* r = g.FindResource(uKey, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetKind(), kResourceKindDpl);
  EXPECT_TRUE(r->IsLoadRequested());
  EXPECT_EQ(g.RequestDpl(0x7777), uKey);
  EXPECT_EQ(g.GetLoaderCount(), 1u);
  EXPECT_EQ(r->GetRefCount(), 2);
  auto* pLoader = dynamic_cast<COrv7ResourceLoaderDpl*>(g.GetLoader(0));
  ASSERT_NE(pLoader, nullptr);
  EXPECT_EQ(pLoader->GetDplId(), 0x7777u);
  EXPECT_EQ(pLoader->GetTarget(), r);
  // Already loaded: a reference, no loader.
  g.ClearGroup(true);
  r->MarkLoaded(1);
  EXPECT_EQ(g.RequestDpl(0x7777), uKey);
  EXPECT_EQ(g.GetLoaderCount(), 0u);
  EXPECT_EQ(r->GetRefCount(), 1);
  // A full queue refuses further packages.
  for (uint32_t i = 0; i < COrv7ResourceManager::kLoaderCapacity; ++i) ASSERT_NE(g.RequestDpl(0x9000 + i), 0u);
  EXPECT_EQ(g.RequestDpl(0x9999), 0u);
}

TEST_F(ResourceManagerTest, UnloadWithKeepOnlyDropsAReferenceAndClearFreesEverything) {
  COrv7ResourceManager* pChild = Child(g, "Child");
  MakeResource(*pChild, 5)->MarkLoaded(1);
  COrv7Resource* r = MakeResource(g, 6);
  r->MarkLoaded(1);
  r->AddRef();
  EXPECT_EQ(g.UnloadResource(6, true), 1);
  EXPECT_EQ(g.FindResource(6, false), r);
  EXPECT_TRUE(r->IsLoaded());
  EXPECT_EQ(r->GetRefCount(), 1);
  EXPECT_EQ(g.UnloadResource(99, false), 0);
  EXPECT_EQ(g.UnloadResource(6, false), 1);
  EXPECT_EQ(g.FindResource(6, true), nullptr);
  g.ClearGroup(false);
  EXPECT_EQ(g.GetResourceCount(), 0u);
  EXPECT_EQ(g.FindResource(5, true), nullptr);
}

TEST_F(ResourceManagerTest, PurgeKeepsReferencedResources) {
  MakeResource(g, 1);
  MakeResource(g, 2)->Release();
  g.PurgeUnreferenced();
  EXPECT_NE(g.FindResource(1, false), nullptr);
  EXPECT_EQ(g.FindResource(2, false), nullptr);
}

TEST_F(ResourceManagerTest, TheFiveHundredThirteenthLoaderWaitsForTheNextCall) {
  // Nine child groups of 57 loaders that all finish at their first step: 513 in all.
  for (int c = 0; c < 9; ++c) {
    COrv7ResourceManager* pChild = Child(g, ("Child" + std::to_string(c)).c_str());
    for (int i = 0; i < 57; ++i) Queue(*pChild, &log, {kLoadDone}, 1000 * (c + 1) + i);
  }
  g.BeginLoad();
  EXPECT_EQ(g.UpdateLoad(), 0);
  EXPECT_EQ(log.nSteps, 512);
  EXPECT_EQ(g.UpdateLoad(), 1);
  EXPECT_EQ(log.nSteps, 513);
  EXPECT_EQ(log.nFinishes, 513);
  EXPECT_FALSE(g.IsLoadRequested());
}

TEST_F(ResourceManagerTest, BusyLoaderEndsTheCallAndAnIdleGroupStepsNothing) {
  Queue(g, &log, {kLoadBusy, kLoadBusy, kLoadDone}, 1);
  EXPECT_EQ(g.UpdateLoad(), 1);  // idle: queued loaders wait
  EXPECT_EQ(log.nSteps, 0);
  g.BeginLoad();
  EXPECT_TRUE(g.IsLoadRequested());
  EXPECT_EQ(g.UpdateLoad(), 0);
  EXPECT_EQ(g.UpdateLoad(), 0);
  EXPECT_EQ(g.UpdateLoad(), 1);
  EXPECT_EQ(log.nSteps, 3);
  EXPECT_TRUE(g.FindResource(1, false)->IsLoaded());
  EXPECT_EQ(g.GetLoaderCount(), 0u);
}

TEST_F(ResourceManagerTest, AFailedLoaderFailsTheWholeGroup) {
  COrv7ResourceManager* pChild = Child(g, "Child");
  Queue(g, &log, {kLoadDone}, 1);
  Queue(g, &log, {kLoadFailed}, 2);
  Queue(g, &log, {kLoadBusy}, 3);
  Queue(*pChild, &log, {kLoadBusy}, 4);
  g.BeginLoad();
  EXPECT_EQ(g.UpdateLoad(), -1);
  EXPECT_EQ(log.nSteps, 2);
  EXPECT_EQ(log.nCancels, 2);   // the waiting loaders of the group and of its child
  EXPECT_EQ(log.nFinishes, 4);  // every loader finished once
  EXPECT_EQ(g.GetLoaderCount(), 0u);
  EXPECT_EQ(pChild->GetLoaderCount(), 0u);
  EXPECT_FALSE(g.IsLoadRequested());
  EXPECT_FALSE(g.FindResource(2, false)->IsLoaded());
  EXPECT_TRUE(g.FindResource(1, false)->IsLoaded());
}

TEST_F(ResourceManagerTest, KeepingOthersAFailedLoaderFailsOnlyItsOwnResource) {
  COrv7ResourceManager* pChild = Child(g, "Child");
  Queue(g, &log, {kLoadDone}, 1);
  Queue(g, &log, {kLoadFailed}, 2);
  Queue(g, &log, {kLoadBusy, kLoadDone}, 3);
  Queue(*pChild, &log, {kLoadFailed}, 4);
  Queue(*pChild, &log, {kLoadDone}, 5);
  g.BeginLoad();
  EXPECT_EQ(g.UpdateLoadKeepOthers(), -1);
  EXPECT_EQ(log.nCancels, 0);
  EXPECT_EQ(g.GetLoaderCount(), 1u);  // the third waits for the next call
  EXPECT_EQ(g.UpdateLoadKeepOthers(), 0);
  EXPECT_EQ(g.UpdateLoadKeepOthers(), -1);  // the child's first
  EXPECT_EQ(g.UpdateLoadKeepOthers(), 1);
  EXPECT_EQ(log.nCancels, 0);
  EXPECT_EQ(log.nFinishes, 5);
  EXPECT_EQ(pChild->GetLoaderCount(), 0u);
  for (ResourceKey k : {1u, 3u}) EXPECT_TRUE(g.FindResource(k, false)->IsLoaded()) << k;
  EXPECT_TRUE(pChild->FindResource(5, false)->IsLoaded());
  for (ResourceKey k : {2u, 4u}) EXPECT_FALSE(g.FindResource(k, true)->IsLoaded()) << k;
}

TEST_F(ResourceManagerTest, AStopThatNeverCompletesDoesNotHangTheFailure) {
  Queue(g, &log, {kLoadFailed}, 1);
  Queue(g, &log, {kLoadBusy}, 2, /*nCancel=*/0);
  g.BeginLoad();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(g.UpdateLoad(), -1);  // a wait for the stop would hang until the test's time limit
  if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1)); }
  EXPECT_GE(log.nCancels, 1);
  EXPECT_EQ(g.GetLoaderCount(), 1u);  // still stopping, asked again by a later cancellation
  EXPECT_EQ(g.CancelLoads(), 0);
  g.ClearGroup(true);  // drops it without asking
  EXPECT_EQ(g.GetLoaderCount(), 0u);
}

TEST_F(ResourceManagerTest, CancelLoadsStopsLoadersAndKeepsThoseStillStopping) {
  Queue(g, &log, {kLoadBusy}, 1);
  Queue(g, &log, {kLoadBusy}, 2, 0);
  g.BeginLoad();
  EXPECT_EQ(g.CancelLoads(), 0);
  EXPECT_EQ(g.GetLoaderCount(), 1u);
  EXPECT_FALSE(g.IsLoadRequested());
  EXPECT_EQ(log.nFinishes, 1);
}

TEST_F(ResourceManagerTest, GroupsAreMadeOnceAndFoundByName) {
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  const ResourceKey uKey = root.MakeGroup("Mission");
  EXPECT_EQ(uKey, MakeGroupKey("Mission"));
  EXPECT_EQ(root.MakeGroup("Mission"), uKey);
  COrv7ResourceManager* pMission = COrv7ResourceManager::GetMissionResourceGroup();
  ASSERT_NE(pMission, nullptr);
  EXPECT_EQ(pMission->GetRefCount(), 2);
  EXPECT_EQ(COrv7ResourceManager::GetHangarResourceGroup(), nullptr);
  root.MakeGroup("Player01");
  root.MakeGroup("Player16");
  root.MakeGroup("ColorCustomizeInit2");
  EXPECT_NE(COrv7ResourceManager::GetPlayerResourceGroup(0), nullptr);
  EXPECT_NE(COrv7ResourceManager::GetPlayerResourceGroup(15), nullptr);
  EXPECT_EQ(COrv7ResourceManager::GetPlayerResourceGroup(16), nullptr);
  EXPECT_EQ(COrv7ResourceManager::GetPlayerResourceGroup(1), nullptr);
  EXPECT_EQ(COrv7ResourceManager::GetColorCustomizeInitResourceGroup(0), nullptr);
  EXPECT_NE(COrv7ResourceManager::GetColorCustomizeInitResourceGroup(1), nullptr);
  const ResourceKey uPkg = pMission->RequestDpl(0x4242);
  EXPECT_EQ(COrv7ResourceManager::FindGlobalResource(uPkg), pMission->FindResource(uPkg, false));
}

// The frame loop's game-resource step steps the root while the loader's list holds requests,
// and only then. (The main loop does not run it while the Init worker steps the root on its own
// thread.)
TEST_F(ResourceManagerTest, TheGameResourceStepsTheRootWhileItIsLoading) {
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  COrv7ResourceManager* pMission = Child(root, "Mission");
  ASSERT_NE(pMission, nullptr);
  Queue(*pMission, &log, {kLoadBusy}, MakeDplResourceKey(0x4242));
  root.BeginLoad();
  for (int i = 0; i < 3; ++i) GetGameResource().Update();
  EXPECT_EQ(log.nSteps, 0);  // nothing in the request list
  ASSERT_GE(GetGameResource().GetLoader()->AddRequest(0, 2, 0x4242, 1), 0);
  for (int i = 0; i < 3; ++i) GetGameResource().Update();
  EXPECT_EQ(log.nSteps, 3);
  EXPECT_EQ(GetGameResource().GetLoader()->GetRequestState(1), 0);
  EXPECT_EQ(GetGameResource().GetLoader()->CancelAll(false), 1);
}

TEST_F(ResourceManagerTest, PackageMemoryComesFromTheGroupsAllocators) {
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> physic;
  uint8_t* pBase = static_cast<uint8_t*>(physic.Reserve(256, 16));
  g.SetPhysicAllocator(&physic);
  EXPECT_EQ(g.GetPhysicAllocator(), &physic);
  EXPECT_EQ(g.AllocPhysic(16, 16), pBase);
  g.FreePhysic(pBase);  // pieces are not freed one by one
  EXPECT_EQ(physic.GetFree(), 240u);
  g.SetPhysicAllocator(nullptr);
  void* p = g.AllocPhysic(16, 16);
  EXPECT_NE(p, nullptr);
  g.FreePhysic(p);
  EXPECT_EQ(g.AllocVideo(16, 16), nullptr);  // no class-1 memory on this platform
}

TEST_F(ResourceManagerTest, TexturesLoadFromMemoryOrFromALoadedPackage) {
  // A valid pack without entries.
  static const uint8_t kPack[16] = {'Q', 'T', 'X', 'R', 2, 12, 0, 0};
  const ResourceKey uKey = g.RequestTextureFromMemory(kPack, sizeof(kPack), 0, 0, 48);
  EXPECT_EQ(uKey, MakeTextureResourceKey(48));
  auto* r = static_cast<COrv7ResourceQxt*>(g.FindResource(uKey, false));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetKind(), kResourceKindTexture);
  EXPECT_EQ(r->GetTextureGroup(), 48u);
  g.BeginLoad();
  EXPECT_EQ(g.UpdateLoad(), 1);
  EXPECT_TRUE(r->IsLoaded());
  // Requesting it again loads it again.
  EXPECT_EQ(g.RequestTextureFromMemory(kPack, sizeof(kPack), 0, 0, 48), uKey);
  EXPECT_FALSE(r->IsLoaded());
  EXPECT_EQ(g.GetLoaderCount(), 1u);
  g.ClearGroup(true);
  // A package that is not loaded fails the texture loader and the group.
  COrv7ResourceDpl* pPkg = new COrv7ResourceDpl();
  pPkg->SetKey(77);
  g.AddResource(pPkg);
  EXPECT_NE(g.RequestTextureFromDpl(pPkg, 0, 0, 0, 64), 0u);
  g.BeginLoad();
  EXPECT_EQ(g.UpdateLoad(), -1);
  EXPECT_FALSE(g.FindResource(MakeTextureResourceKey(64), false)->IsLoaded());
}

}  // namespace

namespace {

// The key index stays exact through removals and re-adds in any order, with the list full (128
// keys in the index's 256 cells make long probe chains).
TEST_F(ResourceManagerTest, LookUpsStayExactThroughRemovalsAndReuse) {
  std::vector<COrv7Resource*> listed(COrv7ResourceManager::kResourceCapacity, nullptr);
  auto key = [](uint32_t i) { return 0x1000u + 16u * i; };
  for (uint32_t i = 0; i < listed.size(); ++i) listed[i] = MakeResource(g, key(i));
  EXPECT_EQ(g.GetResourceCount(), COrv7ResourceManager::kResourceCapacity);
  uint32_t uRandom = 12345;
  for (int nRound = 0; nRound < 3; ++nRound) {
    for (int n = 0; n < 80; ++n) {
      uRandom = uRandom * 214013u + 2531011u;
      const uint32_t i = (uRandom >> 16) % listed.size();
      if (listed[i]) {
        ASSERT_EQ(g.UnloadResource(key(i), false), 1);
        listed[i] = nullptr;
      } else {
        listed[i] = MakeResource(g, key(i));
      }
    }
    for (uint32_t i = 0; i < listed.size(); ++i) ASSERT_EQ(g.FindResource(key(i), false), listed[i]) << i;
  }
  // A child group's resource is found through the group once the own list lacks the key.
  COrv7ResourceManager* pChild = Child(g, "Child");
  for (uint32_t i = 0; i < listed.size() && pChild; ++i) {
    if (listed[i]) continue;
    COrv7Resource* pDeep = MakeResource(*pChild, key(i));
    EXPECT_EQ(g.FindResource(key(i), false), nullptr);
    EXPECT_EQ(g.FindResource(key(i), true), pDeep);
    break;
  }
}

}  // namespace

namespace {

// A package requested in a full list is refused: no loader, and nothing is left unlisted.
TEST_F(ResourceManagerTest, APackageRequestedInAFullListIsRefused) {
  for (uint32_t i = 0; i < COrv7ResourceManager::kResourceCapacity; ++i) MakeResource(g, 0x2000u + i);
  EXPECT_EQ(g.RequestDpl(0x77), 0u);
  EXPECT_EQ(g.GetLoaderCount(), 0u);
  EXPECT_EQ(g.GetResourceCount(), COrv7ResourceManager::kResourceCapacity);
}

}  // namespace
