/*
 * Covers files that live in a memory block, the wrappers that hold several inner files in numbered
 * slots, and the debug files. The memory tests check limits and positions on one block. The
 * wrapper tests first pack and open an archive, then call Configure, after which a slot can open
 * either the configured path or a name joined to the configured device. The debug tests show which
 * fixed answers these classes give and how their state follows from the status.
 */
#include <cstring>
#include <vector>

#include "FileTestUtil.h"
#include "file/FileAny.h"
#include "file/FileDebug.h"
#include "file/FileMemory.h"
#include "file/SplitArchive.h"
#include "win32/files.h"

namespace ORV {
namespace {

using filetest::Pack;
using filetest::Pattern;
using filetest::WriteBytes;

// Counts the steps a request takes, which the returned byte count does not show.
class StepCounter : public COrv7FileMemory {
public:
  FileResult ExecuteRequest() override {
    ++steps;
    return COrv7FileMemory::ExecuteRequest();
  }
  int steps = 0;
};

// Only 0x8000 bytes lie beyond 0x10000 in a block of 0x18000. The request is cut to that before it
// runs, so it ends in one step with no further step to discover the end. A full 0x10000 needs two.
TEST(FileMemory, ReadOfTheBlocksTailEndsInOneStep) {
  std::vector<uint8_t> block = Pattern(0x18000, 1);
  StepCounter f;
  ASSERT_EQ(f.Open(block.data(), static_cast<int64_t>(block.size()), kMemoryAccessRead, false), 0);
  ASSERT_EQ(f.Seek(0x10000, 0, false), 0);
  std::vector<uint8_t> out(0x10000);
  f.steps = 0;
  EXPECT_EQ(f.Read(out.data(), 0x10000, false), 0x8000);
  EXPECT_EQ(f.steps, 1);
  EXPECT_EQ(0, std::memcmp(out.data(), block.data() + 0x10000, 0x8000));
  ASSERT_EQ(f.Seek(0, 0, false), 0);
  f.steps = 0;
  EXPECT_EQ(f.Read(out.data(), 0x10000, false), 0x10000);
  EXPECT_EQ(f.steps, 2);
}

// The rows run in order on one file, so each starts from the position the row before it left. A
// refused seek must not move it: from 40, adding 61 would give 101 in a block of 100, so it stays
// at 40, while adding 60 reaches the end, which is allowed.
TEST(FileMemory, SeekCases) {
  std::vector<uint8_t> block = Pattern(100, 2);
  COrv7FileMemory f;
  ASSERT_EQ(f.Open(block.data(), 100, kMemoryAccessRead, false), 0);
  struct Case {
    int64_t offset;
    uint32_t origin;
    FileResult result;
    int64_t position;
  } cases[] = {
      {-1, 2, 0, 99},  {1, 2, kFileOutOfRange, 99}, {0, 2, 0, 100}, {-100, 2, 0, 0},
      {-101, 2, kFileOutOfRange, 0}, {50, 0, 0, 50}, {-10, 1, 0, 40}, {61, 1, kFileOutOfRange, 40},
      {60, 1, 0, 100}, {-1, 0, kFileOutOfRange, 100}, {INT64_MAX, 1, kFileOutOfRange, 100},
      {INT64_MIN, 1, kFileOutOfRange, 100}, {0, 3, kFileInvalidArgument, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.Seek(c.offset, c.origin, false), c.result) << c.offset << " from " << c.origin;
    EXPECT_EQ(f.GetPosition(), c.position) << c.offset << " from " << c.origin;
  }
  // One byte before the end is the last byte, index 99.
  ASSERT_EQ(f.Seek(-1, 2, false), 0);
  uint8_t last = 0;
  EXPECT_EQ(f.Read(&last, 1, false), 1);
  EXPECT_EQ(last, block[99]);
}

// A null block, a size of 0 and an access of 0 are each refused, and the file then still counts as
// not open.
TEST(FileMemory, OpenAccessAndWriteLimits) {
  std::vector<uint8_t> block(16, 0);
  COrv7FileMemory f;
  EXPECT_EQ(f.Open(nullptr, 16, kMemoryAccessRead, false), kFileInvalidArgument);
  EXPECT_EQ(f.Open(block.data(), 0, kMemoryAccessRead, false), kFileInvalidArgument);
  EXPECT_EQ(f.Open(block.data(), 16, 0, false), kFileInvalidArgument);
  uint8_t buf[32];
  EXPECT_EQ(f.Read(buf, 4, false), kFileNotOpen);
  EXPECT_EQ(f.GetSize(false), kFileNotOpen);
  ASSERT_EQ(f.Open(block.data(), 16, kMemoryAccessWrite, false), 0);
  EXPECT_EQ(f.Read(buf, 4, false), kFileNotOpen);  // no read access
  ASSERT_EQ(f.Seek(10, 0, false), 0);
  std::memset(buf, 0xAB, sizeof(buf));
  // From position 10 only 6 of the 16 bytes remain, so just those are written and the block does
  // not grow.
  EXPECT_EQ(f.Write(buf, 32, false), 6);  // cut at the block's end
  EXPECT_EQ(block[15], 0xAB);
  EXPECT_EQ(f.GetSize(false), 16);
  EXPECT_EQ(f.Close(false), 0);
  // Closing puts the position and block size back to -1, which differs from an open file standing
  // at 0.
  EXPECT_EQ(f.GetPosition(), -1);
  EXPECT_EQ(f.GetBlockSize(), -1);
}

class FileAnyTest : public filetest::ScratchDir {
protected:
  // Each step needs the one before it: the source files are packed, the archive is opened from the
  // packed file, and Configure then names an entry in it. Entry names do not include the src
  // folder.
  void SetUp() override {
    ScratchDir::SetUp();
    WriteBytes("src/data/x.bin", Pattern(5000, 3));
    WriteBytes("src/datapack.bin", Pattern(300, 4));
    ASSERT_TRUE(Pack("datafile.kdf src"));
    ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
    ASSERT_EQ(m_any.Configure("game:", "game:/datapack.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL),
              0);
  }
  void TearDown() override {
    SplitArchiveClose();
    ScratchDir::TearDown();
  }
  CFileAnyIO m_any;
};

TEST_F(FileAnyTest, InnerFilesReadArchiveEntries) {
  EXPECT_EQ(m_any.GetKind(), kFileKindIO);
  EXPECT_TRUE(m_any.IsKeepOpen());
  ASSERT_EQ(m_any.Open(0, 600, false), 0);
  // OpenPath takes a name without a device; the one given to Configure is put in front of it.
  ASSERT_EQ(m_any.OpenPath("data/x.bin", 1, 600, false), 0);
  EXPECT_EQ(m_any.GetSize(0, false), 300);
  EXPECT_EQ(m_any.GetSize(1, false), 5000);
  std::vector<uint8_t> buf(5000);
  ASSERT_EQ(m_any.Seek(1000, 0, 1, false), 0);
  EXPECT_EQ(m_any.Read(buf.data(), 4000, 1, false), 4000);
  const std::vector<uint8_t> x = Pattern(5000, 3);
  EXPECT_EQ(0, std::memcmp(buf.data(), x.data() + 1000, 4000));
  // Slot 0 has its own position, so the seek and read in slot 1 do not affect it and it still
  // starts at 0.
  EXPECT_EQ(m_any.Read(buf.data(), 1000, 0, false), 300);
  EXPECT_EQ(m_any.Close(1, false), 0);
  EXPECT_TRUE(m_any.GetInner(1).IsOpen());  // inner files stay open
  // An inner file left open does not stand in for the new name: the slot still looks it up and
  // reports that it is missing.
  EXPECT_EQ(m_any.OpenPath("data/none.bin", 1, 600, false), kFileNoEntry);
}

TEST_F(FileAnyTest, LoadFileGivesSizeThenBytes) {
  // With a null buffer LoadFile returns the entry's size. It also closes the inner file
  // afterwards, although Close on this wrapper keeps it open.
  EXPECT_EQ(m_any.LoadFile("data/x.bin", nullptr, 0, 0, 0, false), 5000);
  EXPECT_FALSE(m_any.GetInner(0).IsOpen());
  std::vector<uint8_t> buf(100);
  // Offset 4950 of 5000 leaves 50 bytes, less than the buffer holds.
  EXPECT_EQ(m_any.LoadFile("data/x.bin", buf.data(), 100, 4950, 0, false), 50);
  const std::vector<uint8_t> x = Pattern(5000, 3);
  EXPECT_EQ(0, std::memcmp(buf.data(), x.data() + 4950, 50));
  EXPECT_EQ(m_any.LoadFile("data/none.bin", nullptr, 0, 0, 0, false), kFileNoEntry);
  COrv7FileAnyMemory mem;
  // A memory wrapper has no names to look up, so loading by name is not supported.
  EXPECT_EQ(mem.LoadFile("x", nullptr, 0, 0, 0, false), kFileNotSupported);
  m_any.SetMode(kFileModeLoadFile);
  EXPECT_EQ(m_any.ExecuteRequest(), kFileBadMode);  // never on the worker
}

// Configure and OpenPath check each string on its own. The joined path is checked later, by the
// inner file.
TEST_F(FileAnyTest, OverlongNamesAreRefused) {
  const std::string longName(300, 'n');
  EXPECT_EQ(m_any.Configure(longName.c_str(), "x", 0, 0, 0, 0), kFileInvalidArgument);
  EXPECT_EQ(m_any.Configure("game:", longName.c_str(), 0, 0, 0, 0), kFileInvalidArgument);
  EXPECT_EQ(m_any.OpenPath(longName.c_str(), 0, 600, false), kFileInvalidArgument);
  // Device and path that fit alone but not joined: the inner file refuses the mapped path.
  EXPECT_EQ(m_any.OpenPath(std::string(252, 'p').c_str(), 0, 600, false), kFileNoEntry);  // "game:/" is dropped
  EXPECT_EQ(m_any.Configure("disk:", "x", 0, 0, 0, 0), 0);
  // Unlike "game:/", the "disk:/" prefix stays in the mapped path, so 6 + 252 = 258 characters
  // exceed the limit of 255.
  EXPECT_EQ(m_any.OpenPath(std::string(252, 'p').c_str(), 0, 600, false), kFileFailure);
  EXPECT_EQ(m_any.GetInner(0).GetLastErrorCode(), ERROR_FILENAME_EXCED_RANGE);
}

// Only index and forwarding are added here, so the memory file's rules hold: a seek to 4 before
// the end of 64 lands on 60, and a read of 8 returns 4.
TEST(FileAnyMemory, ForwardsToItsMemoryFile) {
  std::vector<uint8_t> block = Pattern(64, 5);
  COrv7FileAnyMemory f;
  EXPECT_EQ(f.GetKind(), kFileKindMemory);
  ASSERT_EQ(f.Configure(block.data(), 64, kMemoryAccessRead), 0);
  ASSERT_EQ(f.Open(0, 1000, false), 0);
  ASSERT_EQ(f.Seek(-4, 2, 0, false), 0);
  uint8_t tail[8];
  EXPECT_EQ(f.Read(tail, 8, 0, false), 4);
  EXPECT_EQ(0, std::memcmp(tail, block.data() + 60, 4));
  EXPECT_EQ(f.GetSize(0, false), 64);
  EXPECT_EQ(f.Close(0, false), 0);
  // This wrapper's Close really closes the inner file, unlike the archive wrapper above.
  EXPECT_EQ(f.GetSize(0, false), kFileNotOpen);
}

// A path without a device gets "disk:" in front, with no slash added. A path too long once the
// prefix is counted, such as 5 + 252 = 257, is dropped whole and the earlier one stays.
TEST(FileDebug, SetPathAddsTheDiskDevice) {
  COrv7FileDebugSimple f("maps/a.bin");
  EXPECT_STREQ(f.GetPath(), "disk:maps/a.bin");
  f.SetPath("game:/x.lua");
  EXPECT_STREQ(f.GetPath(), "game:/x.lua");
  f.SetPath(std::string(256, 'a').c_str());
  EXPECT_STREQ(f.GetPath(), "game:/x.lua");
  f.SetPath(std::string(252, 'a').c_str());  // fits alone, not with "disk:"
  EXPECT_STREQ(f.GetPath(), "game:/x.lua");
}

// These calls give fixed answers. Read returns 1 without touching the buffer, so the result means
// success and is not a byte count.
TEST(FileDebug, EngineFilesArePresentAndEmpty) {
  COrv7FileDebugSimple f("maps/a.bin");
  EXPECT_EQ(f.Exists(false), 1);
  EXPECT_EQ(f.GetSize(false), 0);
  uint8_t buf[4] = {1, 2, 3, 4};
  EXPECT_EQ(f.Read(buf, 4, 0, false), 1);
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[3], 4);
  EXPECT_EQ(f.Write(buf, 4, false), 1);
  EXPECT_EQ(f.Delete(false), 0);
  EXPECT_EQ(f.GetState(), 1);
  EXPECT_EQ(f.GetLastFailure(), 0);
  // The state is derived from the status: pending gives 0, a failure -1, and a finished request 1.
  // While pending, Exists and GetSize answer 0 and leave the status as it was.
  f.SetStatus(kFilePending);
  EXPECT_EQ(f.Exists(false), 0);
  EXPECT_EQ(f.GetSize(false), 0);
  EXPECT_EQ(f.GetState(), 0);
  EXPECT_EQ(f.GetStatus(), kFilePending);
  f.SetStatus(kFileFailure);
  EXPECT_EQ(f.GetState(), -1);
}

// Limits are tested on both sides: up to 200 is class 1, up to 400 class 2, up to 800 class 3, and
// anything above is class 4. Unlike the CRI mapping, nothing changes at 600.
TEST(FileDebug, EnginePriorityClasses) {
  struct Case {
    int32_t priority, cls;
  } cases[] = {{0, 1}, {200, 1}, {201, 2}, {400, 2}, {401, 3}, {800, 3}, {801, 4}, {5000, 4}};
  for (const Case& c : cases) EXPECT_EQ(COrv7FileQx::PriorityClass(c.priority), c.cls) << c.priority;
  COrv7FileQx q;
  EXPECT_EQ(q.Open(std::string(300, 'q').c_str(), 1, 3, 600, false), kFileInvalidArgument);
  EXPECT_EQ(q.Open("disk:x", 1, 3, 600, false), 0);
  // Open reports success here although the engine handle is 0, so the handle cannot be used to
  // tell whether it worked.
  EXPECT_EQ(q.GetEngineHandle(), 0);
  q.SetMode(12);
  EXPECT_EQ(q.ExecuteRequest(), kFileBadMode);
}

}  // namespace
}  // namespace ORV
