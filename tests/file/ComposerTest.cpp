/*
 * Checks how text index lines become one package table and how its items are then spread over
 * blocks. ParseIndex looks up sizes and nested tables in an in-memory folder file and fills a
 * ComposedIndex with the table bytes and the list of sources. ComposeBlocks takes that same
 * result, gives the items their blocks and fills the header, so it needs a successful parse and an
 * initialised DplBlockWork first. The tests read the table bytes back with Get32 and Record, and
 * build odd or damaged input files by hand.
 */
#include "file/dpl/Composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MemoryFolderFile.h"
#include "file/dpl/DfhmTable.h"
#include "file/dpl/DplWriter.h"

using namespace ORV;

namespace {

using Bytes = std::vector<uint8_t>;

// memcpy lets the value sit at an unaligned offset. The caller must keep at + 4 within the vector,
// since nothing is checked here.
uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A node is a 4-byte count followed by 8-byte pairs of kind and offset, so the offset of item 2 in
// the root node is read at byte 24. Offsets count from the start of their own node, not of the
// table, which is why nodeAt is added again. Use this for plain items: a nested package has
// another node at that place, not a record.
DplItemRecord Record(const Bytes& table, size_t nodeAt, uint32_t i) {
  DplItemRecord r;
  std::memcpy(&r, table.data() + nodeAt + Get32(table, nodeAt + 8 + 8 * i), sizeof(r));
  return r;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A DFHM file from explicit entries; data bytes are zeros up to uDataBytes.
Bytes Dfhm(const std::vector<DfhmEntry>& entries, uint32_t uRoot, uint32_t uDataBytes, int32_t nDataOffset = -1) {
  DfhmHeader h{};
  std::memcpy(h.acMagic, "DFHM", 4);
  // A negative nDataOffset picks the offset that matches the entries, 24 header bytes plus 28 per
  // entry, so two entries give 80. An explicit value makes the header disagree with them.
  h.uDataOffset = nDataOffset >= 0 ? static_cast<uint32_t>(nDataOffset)
                                   : static_cast<uint32_t>(24 + 28 * entries.size());
  h.uEntryCount = static_cast<uint32_t>(entries.size());
  h.uRootCount = uRoot;
  Bytes out(sizeof(h));
  std::memcpy(out.data(), &h, sizeof(h));
  for (const DfhmEntry& e : entries) {
    const size_t at = out.size();
    out.resize(at + sizeof(e));
    std::memcpy(out.data() + at, &e, sizeof(e));
  }
  out.resize(out.size() + uDataBytes, 0);
  return out;
}

// uOffset counts from the start of the DFHM file, not of its data area, so callers add the header
// and entry bytes themselves.
DfhmEntry File(uint32_t uOffset, uint32_t uSize, uint32_t uClass = 0, uint32_t uAlign = 16) {
  return DfhmEntry{0, uClass, uOffset, uSize, uAlign, 0, 0};
}
// Children are a run in the same flat entry list: Folder(3, 2) owns entries 3 and 4, and Folder(0,
// 0) is empty.
DfhmEntry Folder(uint32_t uFirst, uint32_t uCount) { return DfhmEntry{kDfhmKindFolder, 0, 0, 0, 0, uFirst, uCount}; }

class ComposerTest : public ::testing::Test {
protected:
  // A fresh composer per call keeps settings such as the root name from carrying over between
  // parses, while the fixture's files stay shared.
  int32_t Parse(const std::string& text, ComposedIndex* pOut) {
    CDplIndexComposer c(&files);
    return c.ParseIndex(text.data(), static_cast<uint32_t>(text.size()), pOut);
  }
  CMemoryFolderFile files;
};

}  // namespace

TEST_F(ComposerTest, IndexLines) {
  // With the prefix on, $(COMMON) becomes "common/" and a bare name gets "target/", but a path
  // that already starts with either folder is not prefixed twice. A size of 4K means 4096, while
  // 20 and 0 both end as 16, the value used when none is given. V gives class 1, P class 2, and L
  // or T in either case marks a nested file.
  const struct {
    const char* line;
    bool bPrefix;
    bool bValid;
    const char* path;
    uint32_t uAlign;
    uint32_t uClass;
    bool bNested;
  } cases[] = {
      {"$(COMMON)fx/a.bin 128 V", true, true, "common/fx/a.bin", 128, 1, false},
      {"$(COMMON)fx/a.bin 128 V", false, true, "fx/a.bin", 128, 1, false},
      {"$(TARGET)m.bin", true, true, "target/m.bin", 16, 0, false},
      {"  target/x.bin\t4K", true, true, "target/x.bin", 4096, 0, false},
      {"common/y.bin 4k P", true, true, "common/y.bin", 4096, 2, false},
      {"x.bin 20", true, true, "target/x.bin", 16, 0, false},
      {"x.bin 0 Q", true, true, "target/x.bin", 16, 0, false},
      {"x.bin", false, true, "x.bin", 16, 0, false},
      {"\"with space.bin\" 32 L", true, true, "target/with space.bin", 32, 0, true},
      {"sub.txt 16 Pt", true, true, "target/sub.txt", 16, 2, true},
      {"sub.txt 16 vT", true, true, "target/sub.txt", 16, 1, true},
      {"\"tab\there.bin\"", true, false, "", 0, 0, false},
      {"\"\" 16", true, false, "", 0, 0, false},
      {"\"open.bin", true, false, "", 0, 0, false},
      {"# comment", true, false, "", 0, 0, false},
      {"\t; comment", true, false, "", 0, 0, false},
      {"   ", true, false, "", 0, 0, false},
  };
  for (const auto& c : cases) {
    CDplIndexComposer composer(&files);
    composer.SetTargetPrefix(c.bPrefix);
    DplIndexLine l{};
    ASSERT_EQ(composer.ParseLine(c.line, static_cast<uint32_t>(std::strlen(c.line)), &l), c.bValid) << c.line;
    // Nothing is promised about the output of a refused line, so the empty paths and zeros in
    // those rows are fillers.
    if (!c.bValid) continue;
    EXPECT_STREQ(l.szPath, c.path) << c.line;
    EXPECT_EQ(l.uAlignment, c.uAlign) << c.line;
    EXPECT_EQ(l.uClass, c.uClass) << c.line;
    EXPECT_EQ(l.bNested, c.bNested) << c.line;
  }
  // A path longer than 255 characters after expansion makes the line invalid.
  CDplIndexComposer composer(&files);
  DplIndexLine l{};
  const std::string p250(250, 'p');
  EXPECT_FALSE(composer.ParseLine(p250.c_str(), 250, &l));  // "target/" makes it 257
  composer.SetTargetPrefix(false);
  EXPECT_TRUE(composer.ParseLine(p250.c_str(), 250, &l));
  char fixed[64] = "$(FIXED)/a.bin";
  uint32_t n = static_cast<uint32_t>(std::strlen(fixed));
  composer.SetBasePath("base");
  // The text is replaced in place, so the call needs the capacity of the buffer besides the
  // current length. The slash in the result comes from the input, not from the base path.
  EXPECT_TRUE(composer.ExpandFixedMacro(fixed, &n, sizeof(fixed)));
  EXPECT_STREQ(fixed, "base/a.bin");
}

TEST_F(ComposerTest, CommentsOnlyComposeNothing) {
  ComposedIndex r;
  // An index without items is not an error: the parse returns 0 and leaves both lists empty, with
  // either kind of line end.
  EXPECT_EQ(Parse("#name\r\n; note\n\n   # more\n", &r), 0);
  EXPECT_TRUE(r.table.empty());
  EXPECT_TRUE(r.sources.empty());
}

TEST_F(ComposerTest, ClassOneItemsOverFourMegabytesTakeOwnBlocks) {
  // Two of these already make 6 MiB, which is over the 4 MiB limit for sharing, so the three end
  // in separate blocks.
  const Bytes three(3u << 20, 0);
  files.files["target/v1"] = three;
  files.files["target/v2"] = three;
  files.files["target/v3"] = three;
  files.files["target/c1"] = Bytes(100, 1);
  files.files["target/c2"] = Bytes(200, 2);
  files.files["target/empty"] = Bytes();
  ComposedIndex r;
  // A plain item whose file is absent stays in the table with size 0, so the later items keep
  // their indexes. A nested file that is absent fails the parse instead.
  ASSERT_EQ(Parse("#pkg\nv1 16 V\nv2 16 V\nv3 16 V\nc1\nc2 64\nempty\nmissing\n", &r), 0);
  ASSERT_EQ(Get32(r.table, 0), 7u);
  ASSERT_EQ(r.sources.size(), 7u);
  EXPECT_STREQ(r.sources[6].szPath, "target/missing");
  EXPECT_EQ(r.sources[6].uSize, 0u);

  DplFhmHeader h{};
  std::unique_ptr<DplBlockWork> work(new DplBlockWork);
  work->Init();
  CDplIndexComposer c(&files);
  ASSERT_EQ(c.ComposeBlocks(&h, work.get(), &r), 0);
  EXPECT_EQ(h.uBlockCount, 4u);
  ASSERT_EQ(work->uCount, 4u);
  // Block 0 belongs to the class 0 items although the class 1 items come first in the index.
  EXPECT_EQ(work->aBlock[0].uClass, 0u);
  for (uint32_t b = 1; b <= 3; ++b) EXPECT_EQ(work->aBlock[b].uClass, 1u);
  const uint32_t uTable = static_cast<uint32_t>(r.table.size());
  EXPECT_EQ(h.uTableSize, uTable);
  // The stream is the table plus three times 3 MiB plus 100 + 200 + 0 + 0 bytes. Alignment adds no
  // padding to it.
  EXPECT_EQ(h.uStreamSize, uTable + 9u * (1u << 20) + 300u);
  EXPECT_EQ(h.auClassTotal[1], 9u << 20);
  // The class takes the largest alignment among its items, here the 64 of c2 against 16 for the
  // others.
  EXPECT_EQ(h.auClassAlign[0], 64u);
  uint32_t expectedOffset = uTable;
  const uint16_t blocks[] = {1, 2, 3, 0, 0, 0, 0};
  for (uint32_t i = 0; i < 7; ++i) {
    const DplItemRecord rec = Record(r.table, 0, i);
    EXPECT_EQ(rec.uBlock, blocks[i]) << i;
    EXPECT_EQ(rec.uOffset, expectedOffset) << i;  // consecutive in table order
    expectedOffset += rec.uSize;
  }
  EXPECT_EQ(Record(r.table, 0, 5).uSize, 0u);
}

TEST_F(ComposerTest, NestedFilesOfEveryKind) {
  // DFHM: a file, an empty folder, a folder with two files.
  files.files["target/t.dfhm"] =
      Dfhm({File(24 + 28 * 5, 10, 1, 32), Folder(0, 0), Folder(3, 2), File(24 + 28 * 5 + 16, 4), File(24 + 28 * 5, 1)},
           3, 32);
  // A raw FHM package and its byte-swapped twin.
  DplBuildItem root;
  // One 40-byte item and a nested package with an 8-byte item make the 48 data bytes that the
  // offset and size checks further down count on.
  root.children.resize(2);
  root.children[0].data = Bytes(40, 7);
  root.children[1].bPackage = true;
  root.children[1].children.resize(1);
  root.children[1].children[0].data = Bytes(8, 9);
  DplBuiltPackage built;
  BuildDplPackage(root, built);
  // A raw package file is the 48-byte header followed directly by the stream, which itself starts
  // with the table.
  Bytes fhm(sizeof(built.header));
  std::memcpy(fhm.data(), &built.header, sizeof(built.header));
  fhm.insert(fhm.end(), built.stream.begin(), built.stream.end());
  files.files["target/p.fhm"] = fhm;
  Bytes swapped = fhm;
  // The byte after the three magic letters marks the swapped order. The rest of the header is
  // 32-bit words, so bytes 4 to 47 are reversed in groups of four.
  swapped[3] = 1;
  for (size_t at = 4; at < 48; at += 4) std::reverse(swapped.begin() + at, swapped.begin() + at + 4);
  // Swaps the table node by node. Count, kind and offset must be read before their bytes are
  // reversed, because they steer the walk; a kind of 1 leads to a nested node, and other kinds to
  // an item record.
  struct Swap {
    Bytes& b;
    void Node(size_t at) {
      const uint32_t n = Get32(b, at);
      std::reverse(b.begin() + at, b.begin() + at + 4);
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t k = Get32(b, at + 4 + 8 * i), o = Get32(b, at + 8 + 8 * i);
        std::reverse(b.begin() + at + 4 + 8 * i, b.begin() + at + 8 + 8 * i);
        std::reverse(b.begin() + at + 8 + 8 * i, b.begin() + at + 12 + 8 * i);
        if (k == 1) {
          Node(at + o);
        } else {
          const size_t r = at + o;
          // A 16-byte record holds two 16-bit fields and then three 32-bit ones, each reversed at
          // its own width.
          std::reverse(b.begin() + r, b.begin() + r + 2);
          std::reverse(b.begin() + r + 2, b.begin() + r + 4);
          for (size_t w = 4; w < 16; w += 4) std::reverse(b.begin() + r + w, b.begin() + r + w + 4);
        }
      }
    }
  } swap{swapped};
  swap.Node(48);
  files.files["target/q.fhm"] = swapped;
  // A texture pack with two entries of 100 and 50 bytes.
  Bytes tex(1000, 0);
  std::memcpy(tex.data(), "QTXR", 4);
  // Byte 6 carries the entry count. The two entries start at 16 and 176, and their sizes sit 12
  // bytes in.
  tex[6] = 2;
  tex[16 + 12] = 100;
  tex[176 + 12] = 50;
  files.files["target/t.qtx"] = tex;

  ComposedIndex r;
  ASSERT_EQ(Parse("t.dfhm 16 L\np.fhm 16 L\nq.fhm 16 L\nt.qtx 16 Vt\n", &r), 0);
  ASSERT_EQ(Get32(r.table, 0), 4u);
  const size_t dfhmAt = Get32(r.table, 8);
  ASSERT_EQ(Get32(r.table, dfhmAt), 3u);
  EXPECT_EQ(Record(r.table, dfhmAt, 0).uClass, 1u);
  EXPECT_EQ(Record(r.table, dfhmAt, 0).uAlignment, 32u);
  // Entry 1 of the DFHM node has its offset at 8 + 8 * 1 = 16, relative to dfhmAt.
  const size_t emptyAt = dfhmAt + Get32(r.table, dfhmAt + 16);
  EXPECT_EQ(Get32(r.table, emptyAt), 0u);  // a 4-byte empty node
  EXPECT_EQ(Get32(r.table, dfhmAt + 24) - Get32(r.table, dfhmAt + 16), 4u);
  // The FHM package and its swapped twin compose to the same table.
  const size_t pAt = Get32(r.table, 16), qAt = Get32(r.table, 24), tAt = Get32(r.table, 32);
  EXPECT_EQ(qAt - pAt, built.header.uTableSize);
  EXPECT_EQ(tAt - qAt, built.header.uTableSize);
  for (const size_t at : {pAt, qAt}) {
    ASSERT_EQ(Get32(r.table, at), 2u);
    EXPECT_EQ(Record(r.table, at, 0).uSize, 40u);
    const size_t nested = at + Get32(r.table, at + 16);
    ASSERT_EQ(Get32(r.table, nested), 1u);
    EXPECT_EQ(Record(r.table, nested, 0).uSize, 8u);
  }
  // Offsets run on in table order: the twin's items follow the first package's 48 bytes.
  EXPECT_EQ(Record(r.table, qAt, 0).uOffset, Record(r.table, pAt, 0).uOffset + 48);
  ASSERT_EQ(Get32(r.table, tAt), 2u);
  // 166 is 16 + 100 + 50. The pack becomes two items, this small one and the complete 1000-byte
  // file, whose alignment is 4096 although the line asks for 16.
  EXPECT_EQ(Record(r.table, tAt, 0).uSize, 166u);
  EXPECT_EQ(Record(r.table, tAt, 1).uSize, 1000u);
  EXPECT_EQ(Record(r.table, tAt, 1).uClass, 1u);
  EXPECT_EQ(Record(r.table, tAt, 1).uAlignment, 4096u);
  // Four index lines give five sources, because the texture pack adds one for each of its two
  // items.
  ASSERT_EQ(r.sources.size(), 5u);
  EXPECT_TRUE(r.sources[0].bDfhm);
  // Reading starts behind the header and the table of the raw file, since the composed table
  // replaces the file's own.
  EXPECT_EQ(r.sources[1].uDataOffset, 48u + built.header.uTableSize);
  EXPECT_TRUE(r.sources[3].bWholeFile && r.sources[3].bReadAtOnce);
  EXPECT_EQ(r.sources[3].uSize, 166u);
  EXPECT_TRUE(r.sources[4].bWholeFile && !r.sources[4].bReadAtOnce);
  // The DFHM file adds 10 + 4 + 1 = 15 bytes, the two raw packages 48 each, and the texture pack
  // 166 + 1000.
  EXPECT_EQ(r.uDataSize, r.table.size() + 15 + 48 + 48 + 166 + 1000);
}

TEST_F(ComposerTest, IncludeCyclesAndDeepNestingFail) {
  ComposedIndex r;
  files.files["target/self.txt"] = Text("self.txt 16 L\n");
  EXPECT_EQ(Parse("self.txt 16 L\n", &r), kDplError);
  // The cycle runs over two files, so comparing a file with its direct parent would not catch it.
  files.files["target/a.txt"] = Text("b.txt 16 L\n");
  files.files["target/b.txt"] = Text("x\na.txt 16 L\n");
  EXPECT_EQ(Parse("a.txt 16 L\n", &r), kDplError);
  // Each file names the next one, up to the leaf d12. Starting at d5 opens d5 to d12, eight files,
  // while starting at d0 would need thirteen.
  for (int i = 0; i < 12; ++i) {
    files.files["target/d" + std::to_string(i) + ".txt"] = Text("d" + std::to_string(i + 1) + ".txt 16 L\n");
  }
  files.files["target/d12.txt"] = Text("leaf\n");
  EXPECT_EQ(Parse("d5.txt 16 L\n", &r), 0);  // 8 files deep
  EXPECT_EQ(Parse("d0.txt 16 L\n", &r), kDplError);
  CDplIndexComposer c(&files);
  // The index text is passed in as bytes, so the composer learns its file name only through this
  // call and can then refuse a line that includes it.
  c.SetRootName("target/root.txt");
  const std::string root = "root.txt 16 L\n";
  files.files["target/root.txt"] = Text(root);
  EXPECT_EQ(c.ParseIndex(root.data(), static_cast<uint32_t>(root.size()), &r), kDplError);
  // The parse from d5 had filled r, so the empty table shows that a failed parse leaves no earlier
  // result behind.
  EXPECT_TRUE(r.table.empty());
  EXPECT_EQ(Parse("gone.txt 16 L\n", &r), kDplError);  // a nested file that cannot be opened
}

TEST_F(ComposerTest, BrokenDfhmTablesFail) {
  // With two entries the data starts at byte 80, and 16 data bytes make the file 96 long. An entry
  // of 100 bytes at 80 would end at 180, and a data offset of 40 would fall inside the entries.
  const uint32_t d = 24 + 28 * 2;
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"file past the end", Dfhm({File(d, 8), File(d, 100)}, 2, 16)},
      {"children past the count", Dfhm({Folder(1, 5), File(d, 1)}, 1, 16)},
      {"root past the count", Dfhm({File(d, 1), File(d, 1)}, 3, 16)},
      {"folder inside itself", Dfhm({Folder(0, 1), File(d, 1)}, 1, 16)},
      {"data offset inside the entries", Dfhm({File(d, 1), File(d, 1)}, 2, 16, 40)},
      {"data offset past the file", Dfhm({File(d, 1), File(d, 1)}, 2, 0, 4096)},
      {"header cut", Bytes{'D', 'F', 'H', 'M', 0, 0}},
  };
  for (const auto& c : cases) {
    files.files["target/bad.dfhm"] = c.file;
    ComposedIndex r;
    EXPECT_EQ(Parse("bad.dfhm 16 L\n", &r), kDplError) << c.what;
  }
  // 60 bytes leave 12 for the table after the 48-byte header, so a table size of 1000, stored at
  // offset 16, reaches past the end.
  Bytes fhm(60, 0);
  std::memcpy(fhm.data(), "FHM", 3);
  const uint32_t big = 1000;
  std::memcpy(fhm.data() + 16, &big, 4);
  files.files["target/bad.fhm"] = fhm;
  ComposedIndex r;
  EXPECT_EQ(Parse("bad.fhm 16 L\n", &r), kDplError);
  const uint32_t twelve = 12, many = 100;
  // Now the size fits the file but the count does not fit the size: 100 entries need 4 + 8 * 100 =
  // 804 bytes.
  std::memcpy(fhm.data() + 16, &twelve, 4);
  std::memcpy(fhm.data() + 48, &many, 4);  // 100 entries in a 12-byte table
  files.files["target/bad.fhm"] = fhm;
  EXPECT_EQ(Parse("bad.fhm 16 L\n", &r), kDplError);
}

TEST_F(ComposerTest, BlockTableOverflowIsRefused) {
  // Items of a class above 2 never share a block.
  std::vector<DfhmEntry> entries(DplBlockWork::kCapacity + 8, File(0, 1, 5));
  const uint32_t d = static_cast<uint32_t>(24 + 28 * entries.size());
  // Entries may share data, so one byte in the file serves all of them and the file stays small.
  for (DfhmEntry& e : entries) e.uOffset = d;
  files.files["target/many.dfhm"] = Dfhm(entries, static_cast<uint32_t>(entries.size()), 1);
  ComposedIndex r;
  // The parse accepts this many items; the limit applies when ComposeBlocks hands out blocks.
  ASSERT_EQ(Parse("many.dfhm 16 L\n", &r), 0);
  DplFhmHeader h{};
  std::unique_ptr<DplBlockWork> work(new DplBlockWork);
  work->Init();
  CDplIndexComposer c(&files);
  EXPECT_EQ(c.ComposeBlocks(&h, work.get(), &r), kDplError);
  // The refusal must come before a write past the array, so the count may not exceed the capacity
  // even on failure.
  EXPECT_LE(work->uCount, DplBlockWork::kCapacity);
}
