/*
 * Checks mounting and unmounting of package index files into the global package list.
 * CFileDplSetup reads an index from a file, validates it and registers its entries, and the tests
 * then ask GetDplList which entry wins, how many there are and how many references the file holds.
 * Packs come from an in-memory file or from a split archive written into the scratch folder.
 * Clock, user index and sign-in state are replaced by globals that a test may change between
 * calls. The list is shared by the process, so the fixture resets it before and after each test.
 */
#include "file/ContentPack.h"

#include <gtest/gtest.h>

#include <thread>

#include "DplTestPack.h"
#include "FileTestUtil.h"
#include "MemoryFolderFile.h"
#include "file/FileManager.h"
#include "file/PlatformFile.h"
#include "file/SplitArchive.h"
#include "file/dpl/DplList.h"

using namespace ORV;
using namespace filetest;

namespace {

// The setup object reads time through a function pointer, so a test moves an hour on by adding
// 3600 instead of waiting.
double g_dNow = 100.0;
double TestNow() { return g_dNow; }
int32_t g_nUserIndex = 0;
int32_t g_nSignIn = 2;
int32_t TestUserIndex() { return g_nUserIndex; }
int32_t TestSignIn() { return g_nSignIn; }

class ContentPackTest : public ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    // The archive and the package list are global, so leftovers of an earlier test are dropped
    // before a new pool is made.
    SplitArchiveClose();
    GetDplList().Shutdown();
    ASSERT_TRUE(GetDplList().CreateFilePool());
    g_dNow = 100.0;
    g_nUserIndex = 0;
    g_nSignIn = 2;
    // The profile is handed over by address, and static storage keeps that address valid until
    // TearDown clears it.
    static const DplSetupProfile profile = {&TestUserIndex, &TestSignIn};
    SetDplSetupProfile(&profile);
    setup.SetClock(&TestNow);
  }
  void TearDown() override {
    // The content pack is unmounted while the list and its pool still exist, and the archive is
    // closed before the base class finishes.
    setup.UnmountContentPack(600, false);
    GetDplList().Shutdown();
    SetDplSetupProfile(nullptr);
    SplitArchiveClose();
    ScratchDir::TearDown();
  }
  // The last argument is false, so the mount has finished and its result is final when the call
  // returns.
  FileResult Mount(const std::vector<uint8_t>& bytes) {
    file.files["pack"] = bytes;
    return setup.MountFile(&file, 600, false);
  }
  CFileDplSetup setup;
  CMemoryFolderFile file{2};
};

}  // namespace

TEST_F(ContentPackTest, EntriesAreWalkedBySeventyTwoPlusTwelveN) {
  ASSERT_EQ(Mount(BuildDplIndex({Pkg(10, 1, 0, 2), Pkg(11, 2, 0, 0), Pkg(12, 3, 0, 1)})), 0);
  DplListEntry a, b, c;
  ASSERT_TRUE(GetDplList().FindBestEntry(10, &a));
  ASSERT_TRUE(GetDplList().FindBestEntry(11, &b));
  ASSERT_TRUE(GetDplList().FindBestEntry(12, &c));
  // An entry takes 72 bytes plus 12 per block: two blocks give 96, and the next entry with no
  // blocks adds 72, so the third starts at 168. The pointers can be subtracted because they point
  // into the same loaded table.
  EXPECT_EQ(b.pEntry - a.pEntry, 96);
  EXPECT_EQ(c.pEntry - a.pEntry, 168);
  EXPECT_EQ(a.pFile, &file);
  EXPECT_EQ(GetDplList().GetFileCount(), 1u);
  // One reference belongs to the creator, three to the entries and one to the file list.
  EXPECT_EQ(file.GetRefCount(), 1 + 3 + 1);
  EXPECT_EQ(GetDplList().GetDplIdByNumber(3), 12u);
}

TEST_F(ContentPackTest, EmptyPackRegistersOnlyItsTable) {
  ASSERT_EQ(Mount(BuildDplIndex({})), 0);
  // A pack without entries is valid, and its file is still listed once.
  EXPECT_EQ(GetDplList().GetEntryCount(), 0u);
  EXPECT_EQ(GetDplList().GetFileCount(), 1u);
}

TEST_F(ContentPackTest, BrokenIndexesAreRefusedAndRegisterNothing) {
  const std::vector<uint8_t> good = BuildDplIndex({Pkg(10, 1, 0, 2), Pkg(11, 1, 0, 1)});
  // Each case overwrites one 32-bit word of a good index. The index header takes 20 bytes, the
  // first entry 72 + 2 * 12 = 96, and the block count sits 12 bytes into an entry. The count
  // 0x40000000 times 12 would wrap to 0 in 32 bits, so the check must not multiply in that width.
  // Raising the second entry's count from 1 to 2 passes the end of the table by just 12 bytes.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    FileResult expected;
  } cases[] = {
      {"magic", 0, 0x004C5044u ^ 0x20, kFileBadPackageHeader},
      {"version", 4, 20101011u, kFileBadPackageHeader},
      {"table beyond the file", 16, 0x7FFFFFF0u, kFileBadPackageHeader},
      {"count beyond the table", 12, 1000, kFileBadPackageHeader},
      {"blocks beyond the table", 20 + 12, 0x40000000u, kFileBadPackageHeader},
      {"second entry's blocks", 20 + 96 + 12, 2, kFileBadPackageHeader},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + c.at, &c.value, 4);
    EXPECT_EQ(Mount(bad), c.expected) << c.what;
    // The second entry may be the broken one, so no entry may be registered before the whole table
    // has been checked.
    EXPECT_EQ(GetDplList().GetEntryCount(), 0u) << c.what;
    EXPECT_EQ(GetDplList().GetFileCount(), 0u) << c.what;
  }
  // Ten bytes are shorter than the header itself.
  EXPECT_EQ(Mount(std::vector<uint8_t>(good.begin(), good.begin() + 10)), kFileBadPackageHeader);
  file.files.clear();
  EXPECT_EQ(setup.MountFile(&file, 600, false), kFileNotFound);
  EXPECT_EQ(setup.MountFile(nullptr, 600, false), kFileInvalidArgument);
}

TEST_F(ContentPackTest, MountingAgainReplacesTheFilesEntries) {
  ASSERT_EQ(Mount(BuildDplIndex({Pkg(10, 1, 0), Pkg(11, 1, 0)})), 0);
  ASSERT_EQ(Mount(BuildDplIndex({Pkg(12, 1, 0)})), 0);
  EXPECT_EQ(GetDplList().GetEntryCount(), 1u);
  EXPECT_TRUE(GetDplList().ContainsDpl(12));
  // One creator, one entry and one list reference: those of the two replaced entries have been
  // given back.
  EXPECT_EQ(file.GetRefCount(), 1 + 1 + 1);
}

TEST_F(ContentPackTest, MoreEntriesThanTheListHoldsAreRefused) {
  std::vector<TestPackage> many(COrv7DplListManager::kEntryCapacity + 1, Pkg(1, 0, 0));
  EXPECT_EQ(Mount(BuildDplIndex(many)), kFileTooManyFiles);
  // The pack is refused as a whole and not cut down to what fits.
  EXPECT_EQ(GetDplList().GetEntryCount(), 0u);
  many.pop_back();
  EXPECT_EQ(Mount(BuildDplIndex(many)), 0);
}

// A mount again is checked before the earlier entries go: the entries it replaces count as
// room, and a refused mount keeps what was mounted.
TEST_F(ContentPackTest, RefusedMountAgainKeepsTheEarlierEntries) {
  CMemoryFolderFile other{2};
  // This pack leaves exactly two free places, which the next mount takes, so the list is full when
  // the cases start.
  other.files["pack"] = BuildDplIndex(std::vector<TestPackage>(COrv7DplListManager::kEntryCapacity - 2, Pkg(1, 0, 0)));
  ASSERT_EQ(setup.MountFile(&other, 600, false), 0);
  ASSERT_EQ(Mount(BuildDplIndex({Pkg(10, 1, 0), Pkg(11, 1, 0)})), 0);
  struct Case {
    const char* what;
    size_t uCount;
    FileResult expected;
  } cases[] = {
      {"as many entries as it holds", 2, 0},
      {"one more than the room", 3, kFileTooManyFiles},
      {"more than the whole list", COrv7DplListManager::kEntryCapacity + 1, kFileTooManyFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TestPackage> pkgs(c.uCount, Pkg(20, 1, 0));
    // Ids 10 and 11 stay in each pack, so the checks below hold whether the mount is accepted or
    // refused.
    pkgs[0] = Pkg(10, 1, 0);
    if (c.uCount > 1) pkgs[1] = Pkg(11, 1, 0);
    EXPECT_EQ(Mount(BuildDplIndex(pkgs)), c.expected);
    EXPECT_EQ(GetDplList().GetEntryCount(), COrv7DplListManager::kEntryCapacity);
    EXPECT_TRUE(GetDplList().ContainsDpl(10));
    EXPECT_TRUE(GetDplList().ContainsDpl(11));
    EXPECT_EQ(GetDplList().GetFileCount(), 2u);
    // Two entries are referenced in all three cases, which also shows that a refused mount takes
    // no references.
    EXPECT_EQ(file.GetRefCount(), 1 + 2 + 1);
  }
  // The list holds pointers to this local file, so they must go before it leaves scope. The
  // fixture's own file lives until after TearDown.
  GetDplList().RemoveEntriesOfFile(&other);
  GetDplList().ReleaseFile(&other);
}

TEST_F(ContentPackTest, ContentPackMissingFromTheArchiveIsNoError) {
  WriteBytes("src/datapack.bin", BuildDplIndex({Pkg(100, 2, 0)}));
  ASSERT_TRUE(Pack("datafile.kdf src"));
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  // Taken before the attempt, to show that the block used for the missing content file goes back
  // to the pool.
  const uint32_t freeBlocks = GetDplList().GetFreeBlockCount();
  EXPECT_EQ(setup.MountContentPack(600, false), 0);
  EXPECT_EQ(setup.GetContentFile(), nullptr);
  EXPECT_EQ(GetDplList().GetEntryCount(), 0u);
  EXPECT_EQ(GetDplList().GetFreeBlockCount(), freeBlocks);
  EXPECT_EQ(setup.MountMainPack(600, false), 0);
  EXPECT_TRUE(GetDplList().ContainsDpl(100));
}

TEST_F(ContentPackTest, ContentPackOverridesTheMainPackAtEqualRevision) {
  // Package 100 has revision 0 in both packs, so the source decides. Package 101 has 4 here
  // against 3 in the content pack, so the revision decides before the source is looked at.
  WriteBytes("src/datapack.bin", BuildDplIndex({Pkg(100, 2, 0), Pkg(101, 3, 4)}));
  WriteBytes("src/target/DATA.PAC", BuildDplIndex({Pkg(100, 2, 0), Pkg(101, 3, 3)}));
  ASSERT_TRUE(Pack("datafile.kdf src"));
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  ASSERT_EQ(setup.MountMainPack(600, false), 0);
  g_nUserIndex = 5;  // outside 0 to 3: content index 0
  ASSERT_EQ(setup.MountContentPack(600, false), 0);
  ASSERT_NE(setup.GetContentFile(), nullptr);
  EXPECT_EQ(setup.GetContentFile()->GetContentIndex(), 0);
  DplListEntry e;
  ASSERT_TRUE(GetDplList().FindBestEntry(100, &e));
  EXPECT_EQ(e.pFile->GetKind(), kFileKindContent);
  ASSERT_TRUE(GetDplList().FindBestEntry(101, &e));
  EXPECT_EQ(e.pFile->GetKind(), kFileKindIO);  // higher revision in the main pack
  EXPECT_EQ(setup.UnmountContentPack(600, false), 0);
  // The main pack's entry was hidden and not removed, so it is found again once the content pack
  // is gone.
  ASSERT_TRUE(GetDplList().FindBestEntry(100, &e));
  EXPECT_EQ(e.pFile->GetKind(), kFileKindIO);
  EXPECT_EQ(setup.GetContentFile(), nullptr);
}

TEST_F(ContentPackTest, StorageRefreshRunsOncePerHour) {
  // A failed attempt starts the hour too: the call ten seconds later returns 0 without trying, and
  // the one after 3610 seconds tries again.
  EXPECT_EQ(setup.RefreshStoragePack(600, false), kFileNotFound);  // storage never opens here
  g_dNow += 10.0;
  EXPECT_EQ(setup.RefreshStoragePack(600, false), 0);
  g_dNow += 3600.0;
  EXPECT_EQ(setup.RefreshStoragePack(600, false), kFileNotFound);
  // The clock stands still since the last attempt, so without the reset the next call would return
  // 0 before it looks at the sign-in state.
  setup.ResetStorageRefresh();
  g_nSignIn = 1;
  EXPECT_EQ(setup.RefreshStoragePack(600, false), kFileFailure);
  // None of the failed attempts keeps a pool block.
  EXPECT_EQ(GetDplList().GetFreeBlockCount(), COrv7DplListManager::kBlockCount);
}

TEST_F(ContentPackTest, RequestsRunOnTheFileManager) {
  EXPECT_EQ(setup.Request23(1, 600, false), 0);
  EXPECT_FALSE(setup.HasPendingRequest());
  FileSystemStart();
  // The bytes are in place before the request starts, since the mount then runs apart from this
  // thread.
  file.files["pack"] = BuildDplIndex({Pkg(10, 1, 0)});
  ASSERT_EQ(setup.MountFile(&file, 600, true), 0);
  while (setup.HasPendingRequest()) std::this_thread::yield();
  // The status is read after the request has ended; the return value of MountFile only told that
  // it was accepted.
  EXPECT_EQ(setup.GetStatus(), 0);
  EXPECT_TRUE(GetDplList().ContainsDpl(10));
  GetDplList().RemoveEntriesOfFile(&file);
  GetDplList().ReleaseFile(&file);
  FileSystemStop();
  EXPECT_EQ(GetDplList().GetFreeBlockCount(), 0u);  // the pool is gone after the stop
  // The fixture's teardown then meets a list with a pool, as after the other tests.
  ASSERT_TRUE(GetDplList().CreateFilePool());
}
