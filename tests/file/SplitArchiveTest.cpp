/*
 * Checks the split archive reader on archives that the packing tool writes into a scratch folder,
 * from one file to data spread over several parts. Most tests write inputs, pack them, open the
 * archive and compare what they read with patterns regenerated from a length and a seed. The table
 * tests skip the files and hand tables built in memory straight to SplitArchiveParseTable. The
 * open archive is state outside the fixture, so the fixture closes it before its folder is
 * removed.
 */
#include "file/SplitArchive.h"

#include <cstring>
#include <memory>
#include <sstream>

#include "FileTestUtil.h"
#include "win32/types.h"

namespace ORV {
namespace {

using filetest::Pack;
using filetest::Pattern;
using filetest::ReadBytes;
using filetest::WriteBytes;

class SplitArchiveTest : public filetest::ScratchDir {
protected:
  void TearDown() override {
    SplitArchiveClose();
    ScratchDir::TearDown();
  }
  // Returns just the bytes delivered: the buffer starts at the requested count and shrinks to what
  // was read, so a short read shows in the length. A name that is not found fails the test but
  // does not stop it.
  std::vector<uint8_t> ReadEntry(const char* name, uint64_t pos, uint32_t count) {
    HANDLE h = SplitArchiveFind(name);
    std::vector<uint8_t> out(count);
    uint32_t got = 0;
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << name;
    EXPECT_TRUE(SplitArchiveReadEntry(h, pos, out.data(), count, &got));
    out.resize(got);
    return out;
  }
};

TEST_F(SplitArchiveTest, HashOfNothingIsZero) {
  EXPECT_EQ(SuperFastHash(nullptr, 4), 0u);
  EXPECT_EQ(SuperFastHash("abc", 0), 0u);
  EXPECT_EQ(SuperFastHash("abc", -1), 0u);
  EXPECT_EQ(SplitArchiveNameHash("data\\a.bin"), SplitArchiveNameHash("DATA\\A.BIN"));
  // The raw hash keeps case apart, so the match above comes from the name hash folding it.
  EXPECT_NE(SuperFastHash("data\\a.bin", 10), SuperFastHash("DATA\\A.BIN", 10));
}

TEST_F(SplitArchiveTest, LookupIgnoresCaseAndServesSinglePartArchive) {
  WriteBytes("src/DATAPACK.BIN", Pattern(1000, 1));
  WriteBytes("src/target/DATA.PAC", Pattern(77, 2));
  ASSERT_TRUE(Pack("datafile.kdf src"));
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  EXPECT_EQ(SplitArchiveEntryCount(), 2u);
  for (const char* name : {"DATAPACK.BIN", "datapack.bin", "DataPack.Bin"}) {
    // Equal handles would also result if each lookup failed; the reads below rule that out.
    EXPECT_EQ(SplitArchiveFind(name), SplitArchiveFind("DATAPACK.BIN")) << name;
  }
  EXPECT_EQ(ReadEntry("datapack.bin", 0, 1000), Pattern(1000, 1));
  EXPECT_EQ(ReadEntry("TARGET\\data.pac", 0, 77), Pattern(77, 2));
  EXPECT_EQ(SplitArchiveFind("target/DATA.PAC"), INVALID_HANDLE_VALUE);  // archive names carry backslashes
  EXPECT_EQ(SplitArchiveFind("nothing"), INVALID_HANDLE_VALUE);
  uint64_t size = 0;
  EXPECT_TRUE(SplitArchiveGetSize(SplitArchiveFind("datapack.bin"), &size));
  EXPECT_EQ(size, 1000u);
  EXPECT_FALSE(SplitArchiveGetSize(nullptr, &size));
}

TEST_F(SplitArchiveTest, NamesCollidingUnderTheHashAreFoundByExactName) {
  std::string names;
  // The packer prints three names with one common hash. Two go into the archive and the third
  // stays out.
  ASSERT_TRUE(Pack("--collide 'data\\col_' 3", &names));
  std::istringstream in(names);
  std::string a, b, c;
  in >> a >> b >> c;
  ASSERT_FALSE(c.empty());
  ASSERT_EQ(SplitArchiveNameHash(a.c_str()), SplitArchiveNameHash(b.c_str()));
  ASSERT_EQ(SplitArchiveNameHash(a.c_str()), SplitArchiveNameHash(c.c_str()));
  WriteBytes("a.bin", Pattern(50, 10));
  WriteBytes("b.bin", Pattern(60, 11));
  WriteBytes("other.bin", Pattern(5, 12));
  // b is packed ahead of a, and their lengths differ, so a lookup that stopped at the first equal
  // hash would return the wrong data for one of them.
  ASSERT_TRUE(Pack("datafile.kdf 'zz=other.bin' '" + b + "=b.bin' '" + a + "=a.bin'"));
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  EXPECT_EQ(ReadEntry(a.c_str(), 0, 100), Pattern(50, 10));
  EXPECT_EQ(ReadEntry(b.c_str(), 0, 100), Pattern(60, 11));
  // c has the same hash as two stored entries, so only the comparison of the full name can reject
  // it.
  EXPECT_EQ(SplitArchiveFind(c.c_str()), INVALID_HANDLE_VALUE);
}

TEST_F(SplitArchiveTest, ReadsCrossPartBoundaries) {
  WriteBytes("src/one.bin", Pattern(300, 3));
  WriteBytes("src/two.bin", Pattern(513, 4));
  ASSERT_TRUE(Pack("--part-size 128 datafile.kdf src"));
  // The table (24 + 2 * 32 bytes) fills part 0's start; the data runs through parts 1 to 7.
  EXPECT_EQ(ReadBytes("datafile.kdf").size(), 128u);
  EXPECT_EQ(ReadBytes("datafile.kdf1").size(), 128u);
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  EXPECT_EQ(ReadEntry("one.bin", 0, 300), Pattern(300, 3));
  EXPECT_EQ(ReadEntry("two.bin", 0, 513), Pattern(513, 4));
  const std::vector<uint8_t> two = Pattern(513, 4);
  // 200 bytes are more than one 128-byte part holds, so this read from the middle must cross a
  // boundary too.
  EXPECT_EQ(ReadEntry("two.bin", 100, 200), std::vector<uint8_t>(two.begin() + 100, two.begin() + 300));
}

TEST_F(SplitArchiveTest, EntryAtTheEndOfAGigabytePartContinuesInPartOne) {
  WriteBytes("e.bin", Pattern(0x200, 5));
  // The entry starts 0x100 bytes before the part ends and is 0x200 long, which leaves 0x100 bytes
  // in each of the two parts.
  ASSERT_TRUE(Pack("--part-size 0x40000000 --data-start 0x3FFFFF00 datafile.kdf 'e.bin=e.bin'"));
  EXPECT_EQ(std::filesystem::file_size("datafile.kdf"), 0x40000000u);  // sparse
  EXPECT_EQ(std::filesystem::file_size("datafile.kdf1"), 0x100u);
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  const SplitArchiveEntry* e = SplitArchiveEntryAt(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->uOffset, 0x3FFFFF00u);
  EXPECT_EQ(ReadEntry("E.BIN", 0, 0x200), Pattern(0x200, 5));
}

TEST_F(SplitArchiveTest, VersionAndMagicDecideWhetherThereIsAnArchive) {
  WriteBytes("x.bin", Pattern(10, 6));
  struct Case {
    const char* version;
    // The first two cases sit on either side of the limit: 0x01FF is refused and 0x0200 opens.
    bool open;
  } cases[] = {{"0x01FF", false}, {"0x0200", true}, {"0x0201", true}, {"0xFFFF", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Pack(std::string("--version ") + c.version + " datafile.kdf x=x.bin"));
    EXPECT_EQ(SplitArchiveOpen("datafile.kdf"), c.open) << c.version;
    EXPECT_EQ(SplitArchiveFind("x") != INVALID_HANDLE_VALUE, c.open) << c.version;
    SplitArchiveClose();
  }
  std::vector<uint8_t> bytes = ReadBytes("datafile.kdf");
  // The file from the last round has an accepted version, so this one changed magic byte is what
  // makes the open fail.
  bytes[2] = 'G';
  WriteBytes("datafile.kdf", bytes);
  EXPECT_FALSE(SplitArchiveOpen("datafile.kdf"));
  EXPECT_FALSE(SplitArchiveOpen("missing.kdf"));
  EXPECT_EQ(SplitArchiveFind("x"), INVALID_HANDLE_VALUE);
  // Starts at 1 to show that a failed read still sets the count to 0.
  uint32_t got = 1;
  char buf[4];
  EXPECT_FALSE(SplitArchiveRead(0, buf, 4, &got));
  EXPECT_EQ(got, 0u);
}

TEST_F(SplitArchiveTest, ReadOfAnEntryStopsAtItsEnd) {
  WriteBytes("src/a.bin", Pattern(40, 7));
  WriteBytes("src/b.bin", Pattern(40, 8));
  ASSERT_TRUE(Pack("datafile.kdf src"));
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  EXPECT_EQ(ReadEntry("a.bin", 0, 1000), Pattern(40, 7));
  // From position 30 of 40, 10 bytes remain however many are asked for.
  EXPECT_EQ(ReadEntry("a.bin", 30, 1000).size(), 10u);
  EXPECT_TRUE(ReadEntry("a.bin", 40, 10).empty());
  // The largest position plus 10 wraps to 9, which a check on the sum would take for a position
  // inside the entry.
  EXPECT_TRUE(ReadEntry("a.bin", ~0ull, 10).empty());
}

// Table images with counts, sizes and names that disagree with their bytes.
struct TableImage {
  std::vector<uint8_t> bytes;
  // Appends 24 fixed bytes, low byte first, and then the name, so "a" with its terminator makes a
  // 26-byte entry. Passing false for nul leaves the name open at the table's end.
  void Entry(uint32_t hash, uint64_t offset, uint64_t size, const std::string& name, bool nul = true) {
    auto put = [&](uint64_t v, int n) {
      for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(hash, 4);
    put(offset, 8);
    put(size, 8);
    put(0, 4);
    bytes.insert(bytes.end(), name.begin(), name.end());
    if (nul) bytes.push_back(0);
  }
};

// Entries point into the copy, which lives until the next parse.
std::unique_ptr<uint8_t[]> g_copy;

// The out array must have room for 8 entries, the capacity passed on to the parser.
uint32_t Parse(const TableImage& t, int32_t count, int32_t partSize, uint64_t fileSize, SplitArchiveEntry* out) {
  // An exact-size heap copy, so a sanitizer build sees any read past the table.
  std::unique_ptr<uint8_t[]>& copy = g_copy;
  // Frees the previous table, so names in entries from an earlier call must not be used after
  // this.
  copy.reset(new uint8_t[t.bytes.size()]);
  std::memcpy(copy.get(), t.bytes.data(), t.bytes.size());
  return SplitArchiveParseTable(copy.get(), static_cast<uint32_t>(t.bytes.size()), count, partSize, fileSize, out, 8);
}

TEST(SplitArchiveTable, ReaderStopsAtTheTablesEnd) {
  SplitArchiveEntry out[8];
  TableImage t;
  t.Entry(1, 0, 10, "a");
  t.Entry(2, 10, 10, "bb");
  EXPECT_EQ(Parse(t, 2, 0, 100, out), 2u);
  EXPECT_EQ(Parse(t, 7, 0, 100, out), 2u);   // count larger than the table
  EXPECT_EQ(Parse(t, -3, 0, 100, out), 0u);  // negative count
  // The entries end at 10 and 20, so a file of 15 bytes keeps only the first.
  EXPECT_EQ(Parse(t, 2, 0, 15, out), 1u);    // second entry's data lies past a single-part file
  TableImage wrap;
  // This offset plus 10 wraps round to 5, which would seem to lie inside the 100-byte file if the
  // sum were trusted.
  wrap.Entry(1, ~0ull - 4, 10, "w");
  EXPECT_EQ(Parse(wrap, 1, 64, 100, out), 0u);
  TableImage cut = t;
  cut.Entry(3, 0, 1, "no-nul", false);
  // The broken last entry is dropped without losing the two whole ones before it.
  EXPECT_EQ(Parse(cut, 3, 0, 100, out), 2u);
  TableImage shortFixed = t;
  shortFixed.bytes.resize(shortFixed.bytes.size() + 10, 0);  // less than an entry's fixed part
  EXPECT_EQ(Parse(shortFixed, 3, 0, 100, out), 2u);
  EXPECT_STREQ(out[1].pszName, "bb");
}

TEST_F(SplitArchiveTest, TableSizeLargerThanTheFileIsCutAtTheFile) {
  WriteBytes("src/a.bin", Pattern(8, 9));
  ASSERT_TRUE(Pack("datafile.kdf src"));
  std::vector<uint8_t> bytes = ReadBytes("datafile.kdf");
  // The table size, stored low byte first, becomes 0x7FFFFFFF, far more than the file holds.
  bytes[20] = 0xFF;
  bytes[21] = 0xFF;
  bytes[22] = 0xFF;
  bytes[23] = 0x7F;
  bytes[16] = 0xFF;  // count 255
  WriteBytes("datafile.kdf", bytes);
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  // Despite the claimed 255 entries, only the one that is really there is counted, and it stays
  // readable.
  EXPECT_EQ(SplitArchiveEntryCount(), 1u);
  EXPECT_EQ(ReadEntry("a.bin", 0, 8), Pattern(8, 9));
}

}  // namespace
}  // namespace ORV
