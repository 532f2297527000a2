/*
 * Checks the loading of packages through COrv7FileDpl, from a mounted index by id or from a text
 * index by path. Opening fills the header and the block table, LoadedNode then makes blocks of
 * those sizes and attaches the package node, and Extract streams the bytes into them. That order
 * is required, since the block sizes are known only after the open. The tests compare the loaded
 * items with the source bytes and check the result codes for cancelled, damaged and changed input.
 * The fixture at the end runs the same path on packs written by the packing tool.
 */
#include "file/DplPackageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DplTestPack.h"
#include "FileTestUtil.h"
#include "MemoryFolderFile.h"
#include "file/ContentPack.h"
#include "file/SplitArchive.h"
#include "file/dpl/DplPackage.h"
#include "file/dpl/DplTestUtil.h"
#include "file/dpl/DplWriter.h"

using namespace ORV;
using namespace filetest;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the item, so the result may outlive the package's blocks. An item without data gives an
// empty vector, which then fails the comparison with the expected bytes.
Bytes Data(const CDplPackage* p, uint32_t i) {
  const uint8_t* d = static_cast<const uint8_t*>(p->GetItemData(i));
  return d ? Bytes(d, d + p->GetItemSize(i)) : Bytes();
}

// A package node with blocks sized from the package file's header and block table.
struct LoadedNode {
  CDplPackage node{};
  std::unique_ptr<TestBlocks> blocks;
  // Call this after a successful open and before Extract. The header gives the number of records
  // to copy from the block table, and the copies set the sizes of the blocks.
  bool Begin(const COrv7FileDpl& dpl) {
    const uint32_t n = dpl.GetHeader()->uBlockCount;
    blocks.reset(new TestBlocks(std::vector<DplBlockRecord>(dpl.GetBlockTable(), dpl.GetBlockTable() + n)));
    return node.Begin(dpl.GetHeader(), blocks->desc.data()) == 0;
  }
};

class DplPackageFileTest : public ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    SplitArchiveClose();
    GetDplList().Shutdown();
    ASSERT_TRUE(GetDplList().CreateFilePool());
    dpl.reset(new COrv7FileDpl);
  }
  void TearDown() override {
    // The package file is reset while the list and its pool still exist, because it may still hold
    // a file from them.
    dpl->Reset();
    GetDplList().Shutdown();
    SplitArchiveClose();
    ScratchDir::TearDown();
  }
  // A packed package of one item whose segment stream is exactly 0x100000 bytes.
  void MountMegabytePackage(Bytes* pItem) {
    DplBuildItem root;
    root.children.resize(1);
    // The table of a one-item package takes 4 + 8 + 16 = 28 bytes, so this item makes the stream
    // 1048448 bytes long, exactly eight segments of 131056.
    root.children[0].data = Pattern(1048420, 3);
    DplBuiltPackage built;
    BuildDplPackage(root, built);
    ASSERT_EQ(built.stream.size(), 8u * 131056u);
    TestPackage pkg = Pkg(500, 1, 0);
    pkg.header = built.header;
    pkg.blocks = built.blocks;
    for (uint32_t i = 0; i < 8; ++i) {
      // A record adds 16 bytes to its data, so each takes 131072 bytes and eight of them make
      // 0x100000. Both size arguments are equal here.
      AppendSegmentRecord(pkg.data, 2, i, 131056, built.stream.data() + 131056u * i, 131056, -1);
    }
    ASSERT_EQ(pkg.data.size(), 0x100000u);
    file.files["pack"] = BuildDplIndex({pkg});
    ASSERT_EQ(setup.MountFile(&file, 600, false), 0);
    *pItem = root.children[0].data;
  }
  CFileDplSetup setup;
  CMemoryFolderFile file{2};
  std::unique_ptr<COrv7FileDpl> dpl;
};

}  // namespace

TEST_F(DplPackageFileTest, MegabytePackageLoadsInTwoReads) {
  Bytes item;
  MountMegabytePackage(&item);
  LoadedNode n;
  ASSERT_EQ(dpl->OpenById(500, &n.node, 600, false), 0);
  ASSERT_TRUE(n.Begin(*dpl));
  // Mounting and opening read from the file too, so the counter restarts to cover the extraction
  // alone.
  file.nReads = 0;
  ASSERT_EQ(dpl->Extract(false), 0);
  EXPECT_EQ(dpl->GetReadCount(), 2u);
  EXPECT_EQ(file.nReads, 2);
  EXPECT_EQ(dpl->GetState(), 0);
  EXPECT_EQ(Data(&n.node, 0), item);
  EXPECT_EQ(dpl->Close(false), 0);
  // Close gives up the block table, so LoadedNode has to copy it before that.
  EXPECT_EQ(dpl->GetBlockTable(), nullptr);
}

TEST_F(DplPackageFileTest, CancelEndsWithCancelled) {
  Bytes item;
  MountMegabytePackage(&item);
  LoadedNode n;
  ASSERT_EQ(dpl->OpenById(500, &n.node, 600, false), 0);
  ASSERT_TRUE(n.Begin(*dpl));
  // Cancels from inside a read, so the request arrives in the middle of the extraction without a
  // second thread.
  file.onRead = [this] { dpl->Cancel(); };
  EXPECT_EQ(dpl->Extract(false), kFileCancelled);
  // The state is back at 0 although the extraction was cancelled, which lets the same object be
  // opened again.
  EXPECT_EQ(dpl->GetState(), 0);
  // Without this the second load would cancel itself at its first read.
  file.onRead = nullptr;
  // The same file loads again after a cancel.
  LoadedNode again;
  ASSERT_EQ(dpl->OpenById(500, &again.node, 600, false), 0);
  ASSERT_TRUE(again.Begin(*dpl));
  ASSERT_EQ(dpl->Extract(false), 0);
  EXPECT_EQ(Data(&again.node, 0), item);
}

TEST_F(DplPackageFileTest, BrokenRequestsFailWithTheirCodes) {
  LoadedNode n;
  EXPECT_EQ(dpl->OpenById(1, nullptr, 600, false), kFileInvalidArgument);
  EXPECT_EQ(dpl->OpenById(1, &n.node, 600, false), kFilePackageEntryNotFound);
  // Extract after a failed open reports the error of that open instead of starting.
  EXPECT_EQ(dpl->Extract(false), kFilePackageEntryNotFound);
  DplFhmHeader h{};
  // The output header is required, so a null pointer for it is refused.
  EXPECT_EQ(dpl->OpenByPath("x", nullptr, 0, nullptr, &n.node, nullptr, 2, 600, false), kFileInvalidArgument);
  EXPECT_EQ(dpl->OpenByPath("x", nullptr, 0, nullptr, &n.node, &h, 2, 600, false), kFileInvalidArgument);

  // A segment whose plain size passes the unit fails the extraction.
  TestPackage pkg = Pkg(600, 1, 0);
  DplBuildItem root;
  root.children.resize(1);
  root.children[0].data = Bytes(64, 1);
  DplBuiltPackage built;
  BuildDplPackage(root, built);
  pkg.header = built.header;
  pkg.blocks = built.blocks;
  // The record claims 200000 plain bytes while the stream behind it is 28 + 64 = 92 bytes long.
  // Header and blocks are valid, so opening succeeds and the failure shows in Extract.
  AppendSegmentRecord(pkg.data, 2, 0, 200000, built.stream.data(), static_cast<uint32_t>(built.stream.size()), -1);
  // A stream that ends before the package is complete is broken too.
  TestPackage cut = pkg;
  cut.uId = 601;
  cut.data.clear();
  AppendSegmentRecord(cut.data, 2, 0, 20, built.stream.data(), 20, -1);
  file.files["pack"] = BuildDplIndex({pkg, cut});
  ASSERT_EQ(setup.MountFile(&file, 600, false), 0);
  for (uint32_t id : {600u, 601u}) {
    LoadedNode m;
    ASSERT_EQ(dpl->OpenById(id, &m.node, 600, false), 0);
    ASSERT_TRUE(m.Begin(*dpl));
    EXPECT_EQ(dpl->Extract(false), kFileExtractorRefused) << id;
    // One object serves both packages, so it is closed before the next open.
    dpl->Close(false);
  }
}

// The fixture: a main pack written by kdfpack, holding a package of separate
// files (a plain file, a DFHM table and a raw FHM package, all written by
// kdfpack) and a packed, scrambled package of the same folder.
class DplPackageFixtureTest : public DplPackageFileTest {
protected:
  void SetUp() override {
    DplPackageFileTest::SetUp();
    x = Pattern(3000, 1);
    y = Pattern(70000, 2);
    a = Pattern(600000, 3);
    WriteBytes("tree/x.bin", x);
    WriteBytes("tree/sub/y.bin", y);
    WriteBytes("src/target/a.bin", a);
    WriteBytes("index.txt", Bytes(kIndex, kIndex + std::strlen(kIndex)));
    WriteBytes("src/index2.txt", Bytes(kIndex2, kIndex2 + std::strlen(kIndex2)));
    // The columns are kind, id, number and source: package 200 is built from the lines of
    // index.txt, package 300 from the folder tree. With segments of 4096 bytes the 70000 bytes of
    // y.bin spread over many of them.
    const char desc[] = "# fixture\nloose 200 3 index.txt\npacked 300 4 tree key=5 revision=2 segment=4096\n";
    WriteBytes("desc.txt", Bytes(desc, desc + std::strlen(desc)));
    // The order matters: index.txt lists t.dfhm and p.fhm, so both exist before the main pack is
    // built, and the archive is made last because it takes in the src folder.
    ASSERT_TRUE(Pack("--dfhm src/target/t.dfhm tree"));
    ASSERT_TRUE(Pack("--fhm src/target/p.fhm tree"));
    ASSERT_TRUE(Pack("--dpl src/datapack.bin desc.txt"));
    ASSERT_TRUE(Pack("datafile.kdf src"));
    ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
    ASSERT_EQ(setup.MountMainPack(600, false), 0);
  }
  // Tree order of the folder: sub (with y.bin), then x.bin.
  void ExpectTree(const CDplPackage* p) {
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetItemCount(), 2u);
    ASSERT_TRUE(p->IsSubPackage(0));
    EXPECT_EQ(Data(p->GetSubPackage(0), 0), y);
    EXPECT_EQ(Data(p, 1), x);
  }
  // Lines end in CR LF and LF on purpose. The L marks the two files whose own tables are merged
  // into the package as nested nodes.
  static constexpr const char* kIndex = "#Loose package\r\na.bin\nt.dfhm 16 L\np.fhm 16 L\n";
  static constexpr const char* kIndex2 = "#second\np.fhm 16 L\n";
  Bytes x, y, a;
};

TEST_F(DplPackageFixtureTest, LooseFilePackageStreamsFromTheArchive) {
  EXPECT_TRUE(GetDplList().ContainsDpl(200));
  EXPECT_EQ(GetDplList().GetDplIdByNumber(4), 300u);
  LoadedNode n;
  ASSERT_EQ(dpl->OpenById(200, &n.node, 600, false), 0);
  // The name is the first comment line of the index without its # sign.
  EXPECT_STREQ(dpl->GetName(), "Loose package");
  ASSERT_TRUE(n.Begin(*dpl));
  ASSERT_EQ(dpl->Extract(false), 0);
  ASSERT_EQ(n.node.GetItemCount(), 3u);
  EXPECT_EQ(Data(&n.node, 0), a);
  // The DFHM table and the raw package were written from the same folder, so both must give the
  // same tree.
  ExpectTree(n.node.GetSubPackage(1));
  ExpectTree(n.node.GetSubPackage(2));
}

TEST_F(DplPackageFixtureTest, PackedScrambledPackageLoads) {
  LoadedNode n;
  ASSERT_EQ(dpl->OpenById(300, &n.node, 600, false), 0);
  EXPECT_EQ(dpl->GetHeader()->uRevision, 2u);
  ASSERT_TRUE(n.Begin(*dpl));
  ASSERT_EQ(dpl->Extract(false), 0);
  // The folder itself is the root here, so its files are not one level down as in the loose
  // package.
  ExpectTree(&n.node);
}

TEST_F(DplPackageFixtureTest, OpenByPathWithTextOrIndexFile) {
  const char text[] = "a.bin 4K V\n";
  LoadedNode n;
  DplFhmHeader h{};
  // When text is given the path need not exist. The length leaves out the terminating zero, which
  // is not part of the index.
  ASSERT_EQ(dpl->OpenByPath("not-there.txt", text, sizeof(text) - 1, nullptr, &n.node, &h, 2, 600, false), 0);
  EXPECT_EQ(std::memcmp(h.acMagic, "FHM", 3), 0);
  // The item has class 1 through its V, and 4K gives that class an alignment of 4096.
  EXPECT_EQ(h.auClassAlign[1], 4096u);
  ASSERT_TRUE(n.Begin(*dpl));
  ASSERT_EQ(dpl->Extract(false), 0);
  EXPECT_EQ(Data(&n.node, 0), a);
  dpl->Close(false);

  LoadedNode m;
  // Without text the index is read from the path; index2.txt was written into src and so is in the
  // archive.
  ASSERT_EQ(dpl->OpenByPath("index2.txt", nullptr, 0, nullptr, &m.node, &h, 2, 600, false), 0);
  ASSERT_TRUE(m.Begin(*dpl));
  ASSERT_EQ(dpl->Extract(false), 0);
  ExpectTree(m.node.GetSubPackage(0));
  dpl->Close(false);
  EXPECT_EQ(dpl->OpenByPath("gone.txt", nullptr, 0, nullptr, &m.node, &h, 2, 600, false), kFileNoEntry);
}

// The skipped file's item reads as zeros and the later items stay in place.
TEST_F(DplPackageFileTest, ListedFileThatChangedSizeIsSkipped) {
  CMemoryFolderFile pack(2);
  pack.files["target/a.bin"] = Pattern(100, 1);
  pack.files["target/b.bin"] = Pattern(200, 2);
  // Loose files are looked for in the listed files, so the pack is added to the list without an
  // index table.
  ASSERT_TRUE(GetDplList().AddFile(&pack, nullptr));
  const char text[] = "#two\na.bin\nb.bin 64\n";
  LoadedNode n;
  DplFhmHeader h{};
  ASSERT_EQ(dpl->OpenByPath("two.txt", text, sizeof(text) - 1, nullptr, &n.node, &h, 2, 600, false), 0);
  ASSERT_TRUE(n.Begin(*dpl));
  // The open has already put a size of 100 into the table. The file now has 150 bytes, which no
  // longer match the place reserved for it.
  pack.files["target/a.bin"] = Pattern(150, 1);
  EXPECT_EQ(dpl->Extract(false), 0);
  EXPECT_EQ(Data(&n.node, 0), Bytes(100, 0));
  EXPECT_EQ(Data(&n.node, 1), Pattern(200, 2));
  dpl->Close(false);
  // The list refers to this local file, so it is released before the end of the scope.
  GetDplList().ReleaseFile(&pack);
}

// A raw FHM package listed in a text index streams exactly the bytes of its
// items: bytes after them are left out, and a layout that streaming would
// shift (a gap between items) fails the load.
TEST_F(DplPackageFileTest, RawPackageStreamsExactlyItsItemBytes) {
  DplBuildItem root;
  root.bPackage = true;
  root.children.resize(2);
  root.children[0].data = Pattern(40, 1);
  root.children[1].data = Pattern(60, 2);
  DplBuiltPackage built;
  BuildDplPackage(root, built);
  // Joins the same header with a changed stream, so the cases differ only in what follows the
  // header.
  auto RawFile = [&](const Bytes& stream) {
    Bytes f(sizeof(DplFhmHeader));
    std::memcpy(f.data(), &built.header, sizeof(DplFhmHeader));
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
  };
  // Second item moved 24 bytes on, filler in between.
  Bytes gap = built.stream;
  // The second record comes after the 4-byte count, two 8-byte entries and the first 16-byte
  // record, at byte 36 of the stream.
  const size_t recAt = 4 + 16 + 16;
  DplItemRecord rec;
  std::memcpy(&rec, gap.data() + recAt, sizeof(rec));
  rec.uOffset += 24;
  std::memcpy(gap.data() + recAt, &rec, sizeof(rec));
  // The first item starts right after the table and has 40 bytes, so the filler lands between the
  // two items and agrees with the moved offset.
  gap.insert(gap.begin() + built.header.uTableSize + 40, 24, 0xAB);
  Bytes trailing = built.stream;
  trailing.insert(trailing.end(), 24, 0xCD);

  struct Case {
    const char* name;
    Bytes file;
    bool bLoads;
  };
  const Case cases[] = {{"exact", RawFile(built.stream), true},
                        {"trailing bytes", RawFile(trailing), true},
                        {"gap between items", RawFile(gap), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryFolderFile pack(2);
    pack.files["target/p.fhm"] = c.file;
    // A plain file listed after the package shows whether trailing bytes of the package would
    // shift what follows.
    pack.files["target/b.bin"] = Pattern(200, 3);
    ASSERT_TRUE(GetDplList().AddFile(&pack, nullptr));
    const char text[] = "#raw\np.fhm 16 L\nb.bin\n";
    LoadedNode n;
    DplFhmHeader h{};
    const FileResult r = dpl->OpenByPath("raw.txt", text, sizeof(text) - 1, nullptr, &n.node, &h, 2, 600, false);
    if (!c.bLoads) {
      // The gap is refused when the table is composed, so the open fails and no extraction is
      // started.
      EXPECT_EQ(r, kFilePackageTableFailed);
    } else {
      ASSERT_EQ(r, 0);
      ASSERT_TRUE(n.Begin(*dpl));
      EXPECT_EQ(dpl->Extract(false), 0);
      const CDplPackage* raw = n.node.GetSubPackage(0);
      ASSERT_NE(raw, nullptr);
      EXPECT_EQ(Data(raw, 0), root.children[0].data);
      EXPECT_EQ(Data(raw, 1), root.children[1].data);
      EXPECT_EQ(Data(&n.node, 1), Pattern(200, 3));
    }
    // Runs after a failed open too, so the same object can take the next case.
    dpl->Close(false);
    GetDplList().ReleaseFile(&pack);
  }
}
