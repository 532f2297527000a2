/*
 * Checks the package list on its own: which entry is best, the lookups, reference counts, fixed
 * capacities and reading during changes. The list stores pointers to entry bytes and to files
 * instead of copies, and entries as well as listed files hold references. The tests therefore keep
 * the byte vectors alive and call Clear before their local files go out of scope. Files placed in
 * the list's own pool blocks are destroyed by the list when the last reference goes.
 */
#include "file/dpl/DplList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "MemoryFolderFile.h"
#include "core/ProgramHeap.h"

using namespace ORV;

namespace {

// Makes the bytes of an entry without blocks. The caller must keep the vector as long as the list
// uses it, since InsertEntry is given its data pointer.
std::vector<uint8_t> Entry(uint32_t uId, uint32_t uNumber, uint32_t uRevision) {
  DplPackageDescriptor d{};
  d.header.uRevision = uRevision;
  d.uId = uId;
  d.uNumber = uNumber;
  std::vector<uint8_t> v(sizeof(d));
  std::memcpy(v.data(), &d, sizeof(d));
  return v;
}

// Counts destructor runs, to tell a file that was destroyed once from one that was leaked or
// destroyed twice.
struct CountedFile : CMemoryFolderFile {
  static int s_nDestroyed;
  using CMemoryFolderFile::CMemoryFolderFile;
  ~CountedFile() override { ++s_nDestroyed; }
};
int CountedFile::s_nDestroyed = 0;

class DplListTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(list.CreateFilePool()); }
  // Before the test's own files go out of scope.
  void Clear() {
    list.ClearEntries();
    list.ClearFiles();
  }
  COrv7DplListManager list;
};

}  // namespace

TEST_F(DplListTest, HigherRevisionWinsInEitherOrder) {
  CMemoryFolderFile main(2), content(5);
  const auto r1 = Entry(7, 1, 1), r2 = Entry(7, 1, 2);
  // Order 0 puts the newer entry in last, order 1 puts it in first and from another file, so the
  // result cannot come from the insertion order.
  for (int order = 0; order < 2; ++order) {
    list.ClearEntries();
    if (order == 0) {
      list.InsertEntry(&main, r1.data());
      list.InsertEntry(&main, r2.data());
    } else {
      list.InsertEntry(&content, r2.data());
      list.InsertEntry(&main, r1.data());
    }
    DplListEntry e;
    ASSERT_TRUE(list.FindBestEntry(7, &e));
    EXPECT_EQ(e.pEntry, r2.data()) << "order " << order;
  }
  Clear();
}

TEST_F(DplListTest, EqualRevisionsGoToTheBetterSourcePriority) {
  CMemoryFolderFile file5(5), file0(0);
  // The two entries have equal bytes, so the file pointer tells which one won.
  const auto a = Entry(9, 1, 3), b = Entry(9, 1, 3);
  for (int order = 0; order < 2; ++order) {
    list.ClearEntries();
    list.InsertEntry(order ? &file0 : &file5, order ? b.data() : a.data());
    list.InsertEntry(order ? &file5 : &file0, order ? a.data() : b.data());
    DplListEntry e;
    ASSERT_TRUE(list.FindBestEntry(9, &e));
    EXPECT_EQ(e.pFile, &file5) << "order " << order;
  }
  // A smaller number is the better priority: 1 beats 8, and a null file gets the worst value, 255.
  EXPECT_EQ(list.GetSourcePriority(&file5), 1);
  EXPECT_EQ(list.GetSourcePriority(&file0), 8);
  EXPECT_EQ(list.GetSourcePriority(nullptr), 255);
  // Complete ties keep the entry inserted last (it comes first).
  CMemoryFolderFile other5(5);
  list.ClearEntries();
  list.InsertEntry(&file5, a.data());
  list.InsertEntry(&other5, b.data());
  DplListEntry e;
  ASSERT_TRUE(list.FindBestEntry(9, &e));
  EXPECT_EQ(e.pFile, &other5);
  Clear();
}

TEST_F(DplListTest, LookupsByIdAndNumber) {
  CMemoryFolderFile f(2);
  // Two ids share number 4. Sorted by id the list is 10, 20, 30, so the search by number meets 20
  // first although 30 was inserted before it.
  const auto a = Entry(30, 4, 0), b = Entry(10, 5, 0), c = Entry(20, 4, 0);
  list.InsertEntry(&f, a.data());
  list.InsertEntry(&f, b.data());
  list.InsertEntry(&f, c.data());
  EXPECT_TRUE(list.ContainsDpl(20));
  EXPECT_FALSE(list.ContainsDpl(5));   // smaller than every id
  EXPECT_FALSE(list.ContainsDpl(25));
  // A null output pointer is accepted for an id that is not listed.
  EXPECT_FALSE(list.FindBestEntry(1, nullptr));
  EXPECT_EQ(list.GetDplIdByNumber(4), 20u);  // list order is by id
  // An unknown number gives 0, so callers cannot tell it from a package whose id is 0.
  EXPECT_EQ(list.GetDplIdByNumber(99), 0u);
  EXPECT_FALSE(list.IsDplBusy(20));
  EXPECT_FALSE(list.IsDplBusy(21));
  // An entry is named by its file and its pointer; the other two entries of the same file stay.
  list.RemoveEntry(&f, c.data());
  EXPECT_FALSE(list.ContainsDpl(20));
  EXPECT_EQ(list.GetEntryCount(), 2u);
  // The block comes from the program heap and goes to the list with the file; the test does not
  // free it.
  void* table = GetProgramHeap().Alloc(16);
  EXPECT_TRUE(list.AddFile(&f, table));
  EXPECT_TRUE(list.AddFile(&f, nullptr));  // already listed: unchanged
  EXPECT_EQ(list.GetFileCount(), 1u);
  EXPECT_EQ(list.FindFile(2), &f);
  EXPECT_EQ(list.FindFile(5), nullptr);
  Clear();
}

// Follows the references of a file built in a pool block: one of the creator, two of the entries
// and one of the file list. Dropping the creator's leaves three, removing the entries leaves one,
// and ReleaseFile takes the last. That runs the destructor and returns the block, so the test must
// not delete the file itself.
TEST_F(DplListTest, UnmountDestroysAPoolFileOnceAfterItsLastReference) {
  CountedFile::s_nDestroyed = 0;
  const uint32_t freeBefore = list.GetFreeBlockCount();
  void* block = list.AllocFileBlock();
  ASSERT_NE(block, nullptr);
  CountedFile* f = new (block) CountedFile(2);
  const auto a = Entry(1, 1, 0), b = Entry(2, 1, 0);
  list.InsertEntry(f, a.data());
  list.InsertEntry(f, b.data());
  list.AddFile(f, GetProgramHeap().Alloc(16));
  list.DropFileRef(f);  // the creator's reference
  list.RemoveEntriesOfFile(f);
  EXPECT_EQ(CountedFile::s_nDestroyed, 0);
  list.ReleaseFile(f);
  EXPECT_EQ(CountedFile::s_nDestroyed, 1);
  EXPECT_EQ(list.GetFreeBlockCount(), freeBefore);
  EXPECT_EQ(list.GetFileCount(), 0u);
}

TEST_F(DplListTest, PoolAndFixedListsRefuseOverflow) {
  std::vector<void*> blocks;
  while (void* p = list.AllocFileBlock()) blocks.push_back(p);
  EXPECT_EQ(blocks.size(), COrv7DplListManager::kBlockCount);
  int outside = 0;
  // If the foreign pointer had been taken into the pool, the next allocation would return it
  // instead of null.
  list.FreeFileBlock(&outside);  // ignored
  EXPECT_EQ(list.AllocFileBlock(), nullptr);
  for (void* p : blocks) list.FreeFileBlock(p);

  CMemoryFolderFile f(2);
  const auto e = Entry(5, 0, 0);
  // The same entry may be inserted repeatedly, and each insertion takes its own reference, as the
  // count below shows.
  for (uint32_t i = 0; i < COrv7DplListManager::kEntryCapacity; ++i) ASSERT_TRUE(list.InsertEntry(&f, e.data()));
  EXPECT_FALSE(list.InsertEntry(&f, e.data()));
  EXPECT_FALSE(list.CanMount(1, &f));
  EXPECT_EQ(f.GetRefCount(), 1 + static_cast<int32_t>(COrv7DplListManager::kEntryCapacity));
  list.ClearEntries();
  EXPECT_EQ(f.GetRefCount(), 1);

  std::vector<std::unique_ptr<CMemoryFolderFile>> files;
  for (uint32_t i = 0; i < COrv7DplListManager::kFileCapacity; ++i) {
    files.emplace_back(new CMemoryFolderFile(2));
    ASSERT_TRUE(list.AddFile(files.back().get(), nullptr));
  }
  CMemoryFolderFile extra(2);
  EXPECT_FALSE(list.AddFile(&extra, nullptr));
  // Zero entries still need a place in the file list, which is full. A file already listed needs
  // no new place, so the next check succeeds.
  EXPECT_FALSE(list.CanMount(0, &extra));
  EXPECT_TRUE(list.CanMount(0, files[0].get()));
  // The list must let go of the files before the vector destroys them.
  list.ClearFiles();
  EXPECT_TRUE(list.AddFile(&extra, nullptr));
  Clear();
}

// The window thread reads while the worker changes the list.
TEST_F(DplListTest, ReadersSeeAConsistentListWhileItChanges) {
  CMemoryFolderFile f(2);
  std::vector<std::vector<uint8_t>> entries;
  // The entries are complete before the reader starts, so their data pointers stay put while the
  // list uses them.
  for (uint32_t i = 0; i < 64; ++i) entries.push_back(Entry(100 + i, i, 0));
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      for (uint32_t i = 0; i < 64; i += 7) {
        const uint32_t id = list.GetDplIdByNumber(i);
        // Number i belongs to id 100 + i, and 0 means it is not listed at this moment. Another
        // value would mean the reader saw a half-made change.
        if (id != 0 && id != 100 + i) ++bad;
        // The result is dropped because both answers are right during the changes; the call is
        // there to run against the writer.
        list.ContainsDpl(100 + i);
      }
    }
  });
  for (int round = 0; round < 200; ++round) {
    for (const auto& e : entries) list.InsertEntry(&f, e.data());
    list.RemoveEntriesOfFile(&f);
  }
  stop = true;
  // The reader uses the list and the counters by reference, so it must end before they are checked
  // or leave scope.
  reader.join();
  EXPECT_EQ(bad.load(), 0u);
  // After 200 rounds of 64 insertions the creator's reference is the one left, so insertions and
  // removals balanced.
  EXPECT_EQ(f.GetRefCount(), 1);
}
