/*
 * Runs package resources and their loaders against an in-memory pack, from building a package to
 * finding its bytes in the resource's blocks. A group holds resources and queues a loader for each
 * request; each step of the group moves its loaders on, while a file worker reads on another
 * thread. Loaders borrow their file from a shared pool of two, so several tests check that the
 * files come back after success, failure or a wait that gave up. The package list, file pool and
 * file system are shared too, which is why setup and teardown follow a strict order.
 */
#include "file/resource/ResourceDpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DplTestPack.h"
#include "MemoryFolderFile.h"
#include "core/ProgramHeap.h"
#include "file/ContentPack.h"
#include "file/DplPackageFile.h"
#include "file/FileManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplWriter.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "file/resource/ResourceManager.h"
#include "TimeBounds.h"

using namespace ORV;

namespace {

// Counts up from the first value and wraps after 255: Bytes(7, 5000) has 0 at index 249. Different
// first values keep the items distinguishable after loading.
std::vector<uint8_t> Bytes(uint8_t uFirst, size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(uFirst + i);
  return v;
}

// A packed package of the given items (class 0 unless told), as a DPL index entry.
TestPackage PackedPackage(uint32_t uId, const std::vector<std::vector<uint8_t>>& items, uint16_t uClass = 0) {
  DplBuildItem root;
  root.bPackage = true;
  for (const auto& data : items) {
    DplBuildItem item;
    item.data = data;
    item.uClass = uClass;
    root.children.push_back(item);
  }
  DplBuiltPackage built;
  BuildDplPackage(root, built);
  TestPackage p;
  p.uId = uId;
  p.header = built.header;
  p.blocks = built.blocks;
  // Only the stream is packed; the header and block records go into the index entry as the builder
  // made them.
  AppendLzSegments(p.data, built.stream.data(), static_cast<uint32_t>(built.stream.size()), 0x10000, -1);
  return p;
}

// Holds the file manager's worker in one request until released.
class BlockingFile : public COrv7File {
public:
  // Both flags are atomic because the test thread and the worker thread share them.
  std::atomic<bool> bRelease{false};
  std::atomic<bool> bRunning{false};
  FileResult ExecuteRequest() override {
    // Tells the test that the worker is now occupied, so that anything queued afterwards really
    // has to wait behind this request.
    bRunning = true;
    while (!bRelease) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  }
  FileResult Start() {
    SetPriority(0);
    return Run(true);
  }
};

class ResourceDplTest : public ::testing::Test {
protected:
  // The package list is emptied first so that entries of earlier tests cannot be found. The short
  // wait limit lets the tests whose waits give up end quickly; TearDown sets 2000 again.
  void SetUp() override {
    GetDplList().Shutdown();
    FileSystemStart();
    SetResourceWaitLimit(50);
  }
  // Loads are stopped and the pool files become idle while the file system still runs. Only then
  // are the pack's entries taken out of the shared list, because pack is a member of this fixture
  // and is destroyed right after.
  void TearDown() override {
    for (COrv7ResourceManager& g : groups) g.ClearGroup(false);
    WaitFilesIdle();
    COrv7ResourceLoaderDpl::CloseStaleFiles();
    GetDplList().RemoveEntriesOfFile(&pack);
    GetDplList().ReleaseFile(&pack);
    FileSystemStop();
    SetResourceWaitLimit(2000);
  }
  void Mount(const std::vector<TestPackage>& packages) {
    // Replaces the whole index, so a test has to pass all its packages in one call.
    pack.files["pack"] = BuildDplIndex(packages);
    ASSERT_EQ(setup.MountFile(&pack, 600, false), 0);
  }
  // Steps the group once a millisecond until it is no longer busy (bounded).
  int32_t Load(COrv7ResourceManager& g) {
    g.BeginLoad();
    int32_t rc = 0;
    for (int i = 0; i < 5000 && rc == 0; ++i) {
      rc = g.UpdateLoad();
      if (rc == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 1 means everything loaded, -1 that a package failed, and 0 that the group was still busy
    // after 5000 steps.
    return rc;
  }
  // Waits until neither pool file has a request pending. It returns without an error when its
  // bound runs out.
  static void WaitFilesIdle() {
    for (int i = 0; i < 5000; ++i) {
      if (!COrv7ResourceLoaderDpl::GetPoolFile(0)->IsPending() && !COrv7ResourceLoaderDpl::GetPoolFile(1)->IsPending())
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  static COrv7ResourceDpl* Package(COrv7ResourceManager& g, uint32_t uId) {
    // The cast is unchecked; it relies on keys from MakeDplResourceKey belonging to package
    // resources.
    return static_cast<COrv7ResourceDpl*>(g.FindResource(MakeDplResourceKey(uId), true));
  }
  CFileDplSetup setup;
  CMemoryFolderFile pack{kFileKindIO};
  // One group more than there are pool files, so that a test can make one of them wait.
  COrv7ResourceManager groups[3];
};

// A new resource already carries a valid but empty header. Memory totals outside the class range
// read 0, and a name of 128 characters is cut to 127 to leave room for the terminator.
TEST_F(ResourceDplTest, FreshPackageResource) {
  COrv7ResourceDpl r;
  EXPECT_EQ(r.GetKind(), kResourceKindDpl);
  EXPECT_EQ(std::memcmp(r.GetHeader()->acMagic, "FHM", 3), 0);
  EXPECT_EQ(r.GetHeader()->uVersion, kFhmVersion);
  EXPECT_EQ(r.GetHeader()->uBlockCount, 0u);
  EXPECT_EQ(r.GetMemoryTotal(3), 0u);
  EXPECT_EQ(r.GetMemoryTotal(-1), 0u);
  const std::string sName(128, 'n');
  r.SetName(sName.c_str());
  EXPECT_EQ(std::string(r.GetName()), sName.substr(0, 127));
}

// The header is a copy whose block count starts at 0, which is refused first. With one block and a
// wrong version the setup fails as well, and the heap count shows that nothing stays allocated.
// With the right version the one block of 4096 bytes counts fully towards total 0.
TEST_F(ResourceDplTest, SetupRefusesAnEmptyBlockListAndFreesBlocksOfABadHeader) {
  COrv7ResourceDpl r;
  DplFhmHeader h = *r.GetHeader();
  const DplBlockRecord rec = {0, 4096, 16};
  EXPECT_FALSE(r.SetupMemory(&h, &rec));  // block count 0
  EXPECT_FALSE(r.SetupMemory(nullptr, &rec));
  h.uBlockCount = 1;
  h.uVersion = 1;
  const int32_t nBefore = GetProgramHeap().GetBytesInUse();
  EXPECT_FALSE(r.SetupMemory(&h, &rec));
  EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nBefore);
  h.uVersion = kFhmVersion;
  EXPECT_TRUE(r.SetupMemory(&h, &rec));
  EXPECT_EQ(r.GetPackage()->GetBlockCount(), 1u);
  r.ComputeMemoryTotals();
  EXPECT_EQ(r.GetMemoryTotal(0), 4096u);
  r.ReleaseMemory();
  EXPECT_EQ(r.GetPackage()->GetBlockCount(), 0u);
  EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nBefore);
}

// The data size is the sum of the items, 300 + 5000 = 5300, without the package's own overhead.
// The second package uses class 2, whose memory is counted under total 1.
TEST_F(ResourceDplTest, APackageLoadsIntoItsBlocks) {
  Mount({PackedPackage(0x100, {Bytes(1, 300), Bytes(7, 5000)}), PackedPackage(0x101, {Bytes(3, 64)}, 2)});
  COrv7ResourceManager& g = groups[0];
  g.RequestDpl(0x100);
  g.RequestDpl(0x101);
  ASSERT_EQ(Load(g), 1);
  COrv7ResourceDpl* a = Package(g, 0x100);
  ASSERT_TRUE(a->IsLoaded());
  ASSERT_EQ(a->GetPackage()->GetItemCount(), 2u);
  EXPECT_EQ(a->GetPackage()->GetItemSize(1), 5000u);
  EXPECT_EQ(std::memcmp(a->GetPackage()->GetItemData(1), Bytes(7, 5000).data(), 5000), 0);
  EXPECT_EQ(a->GetTotalDataSize(), 5300u);
  EXPECT_GT(a->GetMemoryTotal(0), 0u);
  COrv7ResourceDpl* b = Package(g, 0x101);
  ASSERT_TRUE(b->IsLoaded());
  EXPECT_GT(b->GetMemoryTotal(1), 0u);  // the class-2 block
  EXPECT_EQ(std::memcmp(b->GetPackage()->GetItemData(0), Bytes(3, 64).data(), 64), 0);
  // The pool size counts free files, so 2 means that both were returned.
  EXPECT_EQ(COrv7ResourceLoaderDpl::GetFilePoolSize(), 2u);
}

// Each group gets one step, and the first two take the files. The third loader stays in state 0
// without a file and is not failed; it tries again in later steps and loads once a file is free.
TEST_F(ResourceDplTest, OfThreePackagesTwoLoadAtOnce) {
  Mount({PackedPackage(0x200, {Bytes(1, 100)}), PackedPackage(0x201, {Bytes(2, 100)}),
         PackedPackage(0x202, {Bytes(3, 100)})});
  for (int i = 0; i < 3; ++i) {
    groups[i].RequestDpl(0x200 + i);
    groups[i].BeginLoad();
    EXPECT_EQ(groups[i].UpdateLoad(), 0);
  }
  auto* pThird = static_cast<COrv7ResourceLoaderDpl*>(groups[2].GetLoader(0));
  EXPECT_NE(static_cast<COrv7ResourceLoaderDpl*>(groups[0].GetLoader(0))->GetFile(), nullptr);
  EXPECT_NE(static_cast<COrv7ResourceLoaderDpl*>(groups[1].GetLoader(0))->GetFile(), nullptr);
  EXPECT_EQ(pThird->GetFile(), nullptr);
  EXPECT_EQ(pThird->GetState(), 0);
  EXPECT_EQ(COrv7ResourceLoaderDpl::GetFilePoolSize(), 0u);
  int32_t rc[3] = {0, 0, 0};
  for (int n = 0; n < 5000 && (rc[0] == 0 || rc[1] == 0 || rc[2] == 0); ++n) {
    for (int i = 0; i < 3; ++i) {
      // A group that has finished is not stepped again, so its result is kept.
      if (rc[i] == 0) rc[i] = groups[i].UpdateLoad();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rc[i], 1);
    EXPECT_TRUE(Package(groups[i], 0x200 + i)->IsLoaded());
  }
}

// The bad package is requested first, so the good one is still queued when the group fails. A
// failed package keeps its requested flag while not being loaded; a cancelled one has the flag
// cleared. That difference is what tells the two apart.
TEST_F(ResourceDplTest, AFailingMainPackPackageIsRetriedOnceThenFailsItsGroup) {
  Mount({PackedPackage(0x300, {Bytes(1, 10)}), Pkg(0x301, 0, 0, 0)});  // 0x301 has no blocks
  COrv7ResourceManager& g = groups[0];
  g.RequestDpl(0x301);
  g.RequestDpl(0x300);
  EXPECT_EQ(Load(g), -1);
  COrv7ResourceDpl* pBad = Package(g, 0x301);
  EXPECT_FALSE(pBad->IsLoaded());
  EXPECT_TRUE(pBad->IsLoadRequested());  // failed
  EXPECT_EQ(g.GetLoaderCount(), 0u);      // the other loader was cancelled
  EXPECT_FALSE(Package(g, 0x300)->IsLoadRequested());
  EXPECT_EQ(COrv7ResourceLoaderDpl::GetFilePoolSize(), 2u);
  // A package the list does not know fails at once, without a retry.
  g.RequestDpl(0x399);
  EXPECT_EQ(Load(g), -1);
}

TEST_F(ResourceDplTest, CancellingALoaderThatHasNotStartedClearsBothFlags) {
  COrv7ResourceManager& g = groups[0];
  g.RequestDpl(0x400);
  COrv7ResourceDpl* r = Package(g, 0x400);
  // Set by hand so that the test can see the cancel clear it.
  r->SetLoaded(true);
  EXPECT_EQ(g.GetLoader(0)->Cancel(), 1);
  EXPECT_FALSE(r->IsLoaded());
  EXPECT_FALSE(r->IsLoadRequested());
}

// The worker is kept busy by another request, so the package's open can never start. Clearing the
// group must then give up after the wait limit instead of waiting for the open to end.
TEST_F(ResourceDplTest, FinishDoesNotWaitForeverForARequestThatNeverEnds) {
  Mount({PackedPackage(0x500, {Bytes(1, 10)})});
  BlockingFile blocker;
  ASSERT_EQ(blocker.Start(), 0);
  while (!blocker.bRunning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  COrv7ResourceManager& g = groups[0];
  g.RequestDpl(0x500);
  g.BeginLoad();
  EXPECT_EQ(g.UpdateLoad(), 0);  // the open waits behind the blocked worker
  const auto t0 = std::chrono::steady_clock::now();
  g.ClearGroup(true);  // a wait for the blocked request would hang until the test's time limit
  if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1)); }
  // The file is back in the pool although its request is still queued.
  EXPECT_EQ(COrv7ResourceLoaderDpl::GetFilePoolSize(), 2u);
  // The file whose request is still queued is skipped until it has ended; then both serve.
  blocker.bRelease = true;
  while (blocker.IsPending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The queued request has to end before the package is requested again, or its file would still
  // be passed over.
  WaitFilesIdle();
  g.ClearGroup(false);
  g.RequestDpl(0x500);
  EXPECT_EQ(Load(g), 1);
  EXPECT_TRUE(Package(g, 0x500)->IsLoaded());
}

// A cancelled extraction whose wait gave up must not feed the package afterwards: the caller
// frees the package's memory as soon as Finish returns. The worker is held in the second read,
// while the extractor decodes the first 512 KiB.
TEST_F(ResourceDplTest, AFinishThatGivesUpLeavesThePackageUntouched) {
  DplBuildItem root;
  root.bPackage = true;
  root.children.resize(1);
  root.children[0].data = Bytes(7, 1048420);
  DplBuiltPackage built;
  BuildDplPackage(root, built);
  // The item size is chosen so that the stream is 1048448 bytes, exactly eight segments of 131056.
  // That is more than one read takes, so the extraction can be held halfway.
  ASSERT_EQ(built.stream.size(), 8u * 131056u);
  TestPackage pkg;
  pkg.uId = 0x600;
  pkg.header = built.header;
  pkg.blocks = built.blocks;
  for (uint32_t i = 0; i < 8; ++i)
    AppendSegmentRecord(pkg.data, 2, i, 131056, built.stream.data() + 131056u * i, 131056, -1);
  Mount({pkg});

  std::atomic<int> nReads{0};
  std::atomic<bool> bHeld{false};
  std::atomic<bool> bRelease{false};
  // Holds just the second read; the first one and those after it pass through.
  pack.onRead = [&] {
    if (++nReads != 2) return;
    bHeld = true;
    while (!bRelease) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  COrv7ResourceManager& g = groups[0];
  COrv7ResourceDpl* r = new COrv7ResourceDpl();
  r->SetKey(MakeDplResourceKey(0x600));
  g.AddResource(r);
  // This loader is driven by hand and not queued in the group, so that the test decides when
  // Finish is called and can look at its file.
  COrv7ResourceLoaderDpl loader;
  loader.SetDplId(0x600);
  loader.SetTarget(r);
  for (int i = 0; i < 5000 && !bHeld; ++i) {
    // The loader must stay busy up to the hold; any other result means that it ended before the
    // test could interrupt it.
    ASSERT_EQ(loader.Step(), kLoadBusy);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(bHeld);
  // Kept because the loader gives its file back in Finish, while the test still has to watch the
  // request.
  COrv7FileDpl* pFile = loader.GetFile();
  ASSERT_NE(pFile, nullptr);
  const uint32_t uPosition = r->GetPackage()->GetStreamPosition();
  loader.Finish();  // gives up after the wait limit: the request is held in its read
  // Still pending proves that Finish gave up and did not simply see the request end.
  EXPECT_TRUE(pFile->IsPending());
  EXPECT_EQ(r->GetPackage()->GetStreamPosition(), uPosition);
  bRelease = true;
  WaitFilesIdle();
  EXPECT_EQ(pFile->GetStatus(), kFileCancelled);
  // Nothing reached the node after Finish returned.
  EXPECT_EQ(r->GetPackage()->GetStreamPosition(), uPosition);
  // The hook captures locals of this test by reference, so it must be gone before they are.
  pack.onRead = nullptr;
  g.ClearGroup(false);
  COrv7ResourceLoaderDpl::CloseStaleFiles();
  EXPECT_EQ(COrv7ResourceLoaderDpl::GetFilePoolSize(), 2u);
}

// The frame loop's game-resource step loads what the loader requests, and leaves queued loaders
// alone while its list is empty.
TEST_F(ResourceDplTest, TheGameResourceStepLoadsTheRootGroup) {
  Mount({PackedPackage(0x700, {Bytes(3, 40)})});
  COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
  // GetMissionResourceGroup is expected to find the group made under this name.
  root.MakeGroup("Mission");
  COrv7ResourceManager* pMission = COrv7ResourceManager::GetMissionResourceGroup();
  ASSERT_NE(pMission, nullptr);
  const ResourceKey uKey = pMission->RequestDpl(0x700);
  ASSERT_NE(uKey, 0u);
  COrv7Resource* r = pMission->FindResource(uKey, false);
  ASSERT_NE(r, nullptr);
  // Starts the root directly, without an entry in the game loader's list. The twenty updates that
  // follow must therefore not load the package.
  root.BeginLoad();
  for (int i = 0; i < 20; ++i) {
    GetGameResource().Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(r->IsLoaded());
  COrv7GameResourceLoader& loader = *GetGameResource().GetLoader();
  // Asks for the same package again, this time through the loader. It is the same resource r that
  // becomes loaded, not a second copy.
  ASSERT_GE(loader.AddRequest(0, COrv7GameResourceLoader::kSourceDpl, 0x700, 1), 0);
  for (int i = 0; i < 5000 && loader.GetRequestState(1) == 0; ++i) {
    GetGameResource().Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(r->IsLoaded());
  EXPECT_EQ(loader.GetRequestState(1), 1);
  EXPECT_FALSE(root.IsLoadRequested());  // idle again once everything is loaded
  // Two unloads match the two requests made above, one on the group and one through the loader.
  pMission->UnloadResource(uKey, false);
  pMission->UnloadResource(uKey, false);
  root.CancelLoads();
}

}  // namespace
