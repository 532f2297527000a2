/*
 * Runs the CRI-backed file classes against real files in a scratch folder that serves as the CriFs
 * root. The calls pass false as their last argument, so each one finishes before it returns and
 * the test checks its return value directly. The cases go from priority mapping, through plain
 * open, read and write, to files that are bound and then loaded, and finally to the wrapper that
 * opens files by name.
 */
#include "file/FileCRI.h"

#include <cstring>
#include <vector>

#include "FileTestUtil.h"
#include "file/CriFs.h"

namespace ORV {
namespace {

using filetest::Pattern;
using filetest::WriteBytes;

class FileCRITest : public filetest::ScratchDir {
protected:
  // The root comes from m_dir, so the base set-up must run first; TearDown undoes the two in
  // reverse order.
  void SetUp() override {
    ScratchDir::SetUp();
    CriFs::SetRoot(m_dir.c_str());
    WriteBytes("snd/bank.acb", Pattern(3000, 1));
  }
  void TearDown() override {
    CriFs::SetRoot(nullptr);
    ScratchDir::TearDown();
  }
};

// Both sides of each limit are checked. A lower file priority gives a higher middleware one, so
// 200 maps to 2 while 201 already maps to 1.
TEST(FileCRIPriority, MapsToMiddlewarePriorities) {
  struct Case {
    int32_t priority, middleware;
  } cases[] = {{200, 2}, {201, 1}, {400, 1}, {401, 0}, {600, 0}, {601, -1}, {800, -1}, {801, -2}};
  for (const Case& c : cases) EXPECT_EQ(COrv7FileCRI::MiddlewarePriority(c.priority), c.middleware) << c.priority;
}

TEST_F(FileCRITest, StreamsReadInChunksAndWrite) {
  COrv7FileCRI f;
  ASSERT_EQ(f.Open(nullptr, "game:/snd/bank.acb", "r", 1000, false), 0);
  f.SetChunkSize(1000);
  std::vector<uint8_t> buf(4000);
  // Asking for 4000 bytes in chunks of 1000 stops at the file's end, and the 3000 bytes moved are
  // the result.
  EXPECT_EQ(f.Read(buf.data(), 4000, false), 3000);
  buf.resize(3000);
  EXPECT_EQ(buf, Pattern(3000, 1));
  EXPECT_EQ(f.GetSize(false), 3000);
  // Origin 2 adds the offset to the size: 3000 - 10 = 2990.
  EXPECT_EQ(f.Seek(-10, 2, false), 0);
  EXPECT_EQ(f.Tell(false), 2990);
  EXPECT_EQ(f.Close(false), 0);
  EXPECT_EQ(f.Open(nullptr, "missing.bin", "r", 1000, false), kFileFailure);
  EXPECT_EQ(f.Open(nullptr, "x", "rwx", 1000, false), kFileInvalidArgument);
  ASSERT_EQ(f.Open(nullptr, "out.bin", "w", 1000, false), 0);
  EXPECT_EQ(f.Write(buf.data(), 100, false), 100);
  EXPECT_EQ(f.Close(false), 0);
  EXPECT_EQ(filetest::ReadBytes("out.bin").size(), 100u);
  // MapError also stores the raw code it was given, which the next line reads back.
  EXPECT_EQ(f.MapError(-2), kFileInvalidArgument);
  EXPECT_EQ(f.GetLastMiddlewareError(), -2);
}

TEST_F(FileCRITest, BoundFilesLoadThroughTheLoader) {
  class Counting : public COrv7FileCRI {
  public:
    FileResult ExecuteRequest() override {
      ++steps;
      return COrv7FileCRI::ExecuteRequest();
    }
    int steps = 0;
  } f;
  ASSERT_EQ(f.Bind("snd/bank.acb", 600, false), 0);
  EXPECT_EQ(f.GetBoundSize(false), 3000);
  ASSERT_EQ(f.SeekBound(100, 2, false), 0);  // bound size minus the offset
  EXPECT_EQ(f.GetPosition(), 2900);
  std::vector<uint8_t> buf(50);
  // Bind and SeekBound may have run steps too, so the count restarts just before the load.
  f.steps = 0;
  EXPECT_EQ(f.Load(buf.data(), 500, buf.size(), false), 50);  // never past the buffer
  EXPECT_EQ(f.steps, 4);  // binding, start, loading, complete
  const std::vector<uint8_t> all = Pattern(3000, 1);
  EXPECT_EQ(0, std::memcmp(buf.data(), all.data() + 2900, 50));
  EXPECT_EQ(f.SeekBound(-1, 0, false), kFileFailure);
  EXPECT_EQ(f.Unbind(false), 0);
  // A failed Bind must leave the object unbound, even straight after a successful bind and unbind.
  EXPECT_EQ(f.Bind("missing", 600, false), kFileFailure);
  EXPECT_FALSE(f.IsBound());
}

TEST_F(FileCRITest, AnyFileLoadsNamedFiles) {
  COrv7FileAnyCRI any;
  ASSERT_EQ(any.Configure("game:", "game:/snd/bank.acb", "r"), 0);
  // A null buffer asks for the file's size and loads nothing.
  EXPECT_EQ(any.LoadFile("snd/bank.acb", nullptr, 0, 0, 0, false), 3000);
  std::vector<uint8_t> buf(10);
  EXPECT_EQ(any.LoadFile("snd/bank.acb", buf.data(), 10, 5, 0, false), 10);
  const std::vector<uint8_t> all = Pattern(3000, 1);
  EXPECT_EQ(0, std::memcmp(buf.data(), all.data() + 5, 10));
  // Open takes no name, so slot 0 opens the path given to Configure.
  ASSERT_EQ(any.Open(0, 600, false), 0);
  EXPECT_EQ(any.GetSize(0, false), 3000);
  EXPECT_EQ(any.Read(buf.data(), 10, 0, false), 10);
  EXPECT_EQ(0, std::memcmp(buf.data(), all.data(), 10));
  EXPECT_EQ(any.Write(buf.data(), 10, 0, false), kFileNotSupported);
  EXPECT_EQ(any.LoadFile("missing", nullptr, 0, 0, 0, false), kFileFailure);
}

}  // namespace
}  // namespace ORV
