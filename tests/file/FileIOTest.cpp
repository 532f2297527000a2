/*
 * Drives CFileIO through the simulated Win32 file layer, on real files in a scratch folder. The
 * tests make synchronous calls, then compare the returned result with the Win32 code kept by
 * GetLastErrorCode, since many different errors share one result. Where a disk state is hard to
 * produce, SimFilesFailNext arms an error for the next operation of one kind. The last test reads
 * through the same class from a split archive, which has to be opened first.
 */
#include "file/FileIO.h"

#include <cstring>
#include <string>
#include <vector>

#include "FileTestUtil.h"
#include "file/SplitArchive.h"
#include "win32/files.h"
#include "win32/sim_files.h"

namespace ORV {
namespace {

using filetest::Pack;
using filetest::Pattern;
using filetest::ReadBytes;
using filetest::WriteBytes;

// Records the bytes each step of a request moved.
class CountingFile : public CFileIO {
public:
  // The step's size is the change in position across the base call, so a step that moves no data
  // is logged as 0.
  FileResult ExecuteRequest() override {
    const int64_t before = GetPosition();
    const FileResult r = CFileIO::ExecuteRequest();
    steps.push_back(GetPosition() - before);
    return r;
  }
  std::vector<int64_t> steps;
};

class FileIOTest : public filetest::ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    SimFilesReset();
  }
  // The archive is closed before the scratch folder is torn down. Tests that open one rely on this
  // and don't close it themselves.
  void TearDown() override {
    SimFilesReset();
    SplitArchiveClose();
    ScratchDir::TearDown();
  }
  FileResult OpenRead(CFileIO& f, const char* path, bool inArchive = false) {
    return f.Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 1000, false, inArchive);
  }
};

// A leading "game:/" is dropped and each slash becomes a backslash. The prefix counts only at the
// very start and with its slash, so "data/game:/x" and "game:data/a.bin" keep theirs.
TEST(FileIOMapPath, DeviceMapping) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"game:/data/a.bin", "data\\a.bin"},
      {"data/game:/x", "data\\game:\\x"},
      {"disk:/maps/a.bin", "disk:\\maps\\a.bin"},
      {"game:data/a.bin", "game:data\\a.bin"},
      {"plain.bin", "plain.bin"},
  };
  CFileIO f;
  char out[kFileMaxPath];
  for (const Case& c : cases) {
    ASSERT_TRUE(f.MapPath(out, c.in, sizeof(out))) << c.in;
    EXPECT_STREQ(out, c.out);
  }
  // The limit is 255 characters plus the terminator, measured after mapping. "game:/" with 255
  // more is 261 characters on input and still fits, while 256 plain characters do not.
  const std::string longest(255, 'a');
  EXPECT_TRUE(f.MapPath(out, longest.c_str(), sizeof(out)));
  EXPECT_TRUE(f.MapPath(out, ("game:/" + longest).c_str(), sizeof(out)));
  EXPECT_FALSE(f.MapPath(out, (longest + "b").c_str(), sizeof(out)));
}

TEST_F(FileIOTest, OverlongPathIsRefusedNotCut) {
  const std::string name(300, 'a');
  WriteBytes(name.substr(0, 255), Pattern(4, 1));  // what a cut path would open
  CFileIO f;
  EXPECT_EQ(OpenRead(f, name.c_str()), kFileFailure);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_FALSE(f.IsOpen());
  // Delete must refuse the name as well. Cutting it to 255 characters would remove the file
  // written above.
  EXPECT_EQ(f.Delete(name.c_str(), false), kFileFailure);
  EXPECT_TRUE(std::filesystem::exists(name.substr(0, 255)));
}

TEST_F(FileIOTest, ChunkedReadRunsInSteps) {
  WriteBytes("data/big.bin", Pattern(100000, 2));
  CountingFile f;
  ASSERT_EQ(OpenRead(f, "game:/data/big.bin"), 0);
  // Opening goes through ExecuteRequest too, so its steps are dropped before the read is measured.
  f.steps.clear();
  std::vector<uint8_t> buf(100000);
  EXPECT_EQ(f.Read(buf.data(), buf.size(), false, false), 100000);
  // Each step moves at most 32768 bytes: three full steps make 98304, and 1696 remain of the
  // 100000.
  EXPECT_EQ(f.steps, (std::vector<int64_t>{32768, 32768, 32768, 1696}));
  EXPECT_EQ(f.GetStatus(), 100000);
  EXPECT_EQ(buf, Pattern(100000, 2));
  // 100 bytes asked 40 before the end.
  ASSERT_EQ(f.Seek(100000 - 40, 0, false), 0);
  // A short read at the end of the file is a success that returns the bytes moved, here 40 of 100.
  EXPECT_EQ(f.Read(buf.data(), 100, false, false), 40);
  EXPECT_EQ(f.GetSize(false, false), 100000);
  EXPECT_EQ(f.Close(false, false), 0);
  EXPECT_EQ(SimFilesOpenHandleCount(), 0);
}

// Of the failures here, only a missing file has its own result. A missing folder, a sharing
// violation and a denied access all give kFileFailure and differ just in the stored code.
TEST_F(FileIOTest, Win32ErrorsMapToResults) {
  CFileIO f;
  EXPECT_EQ(OpenRead(f, "missing.bin"), kFileNotFound);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenRead(f, "no/such/folder.bin"), kFileFailure);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_PATH_NOT_FOUND);
  WriteBytes("x.bin", Pattern(10, 3));
  // The armed error hits the next open even though x.bin exists. It is used up by that call, so
  // the plain open further down succeeds.
  SimFilesFailNext(SimFileOp::Open, ERROR_SHARING_VIOLATION);
  EXPECT_EQ(OpenRead(f, "x.bin"), kFileFailure);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_SHARING_VIOLATION);
  SimFilesFailNext(SimFileOp::Open, ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenRead(f, "x.bin"), kFileFailure);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_ACCESS_DENIED);
  // The disk device is not a Win32 path.
  EXPECT_LT(OpenRead(f, "disk:/x.bin"), 0);
  EXPECT_FALSE(f.IsOpen());
  // A failed read ends the request with its error, not a count.
  ASSERT_EQ(OpenRead(f, "x.bin"), 0);
  SimFilesFailNext(SimFileOp::Read, ERROR_DISK_FULL);
  char buf[10];
  EXPECT_EQ(f.Read(buf, 10, false, false), kFileFailure);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_DISK_FULL);
  // The failed read leaves the file open, so it still has to be closed.
  EXPECT_EQ(f.Close(false, false), 0);
}

// The step is called directly, without an open or the queue, so the mode number alone decides the
// result.
TEST_F(FileIOTest, UnknownModesAreRefused) {
  CFileIO f;
  for (int32_t mode : {0, 8, 9, 10, 11, 12, 19, 20, 28}) {
    f.SetMode(mode);
    EXPECT_EQ(f.ExecuteRequest(), kFileBadMode) << mode;
  }
}

// The order matters: the folder must exist before the file is created in it, and must be empty
// before it can be removed.
TEST_F(FileIOTest, WriteDeleteFoldersAndInformation) {
  CFileIO f;
  ASSERT_EQ(f.CreateDirectory("game:/out", false), 0);
  EXPECT_EQ(f.CreateDirectory("game:/out", false), kFileFailure);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_ALREADY_EXISTS);
  ASSERT_EQ(f.Open("game:/out/w.bin", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 1000, false, false), 0);
  const std::vector<uint8_t> data = Pattern(5000, 4);
  EXPECT_EQ(f.Write(data.data(), data.size(), false), 5000);
  EXPECT_EQ(f.GetPosition(), 5000);
  EXPECT_EQ(f.Close(false, false), 0);
  EXPECT_EQ(ReadBytes("out/w.bin"), data);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_EQ(f.GetInformation("out/w.bin", &info, false), 0);
  EXPECT_EQ(info.nFileSizeLow, 5000u);
  EXPECT_EQ(f.RemoveDirectory("out", false), kFileFailure);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_DIR_NOT_EMPTY);
  EXPECT_EQ(f.Delete("game:/out/w.bin", false), 0);
  // Deleting twice tells a missing file apart from other failures, which give kFileFailure.
  EXPECT_EQ(f.Delete("game:/out/w.bin", false), kFileNotFound);
  EXPECT_EQ(f.RemoveDirectory("out", false), 0);
}

// Matching ignores case, so "*.txt" also finds b.TXT. It stays in the one folder and does not
// reach d/sub/x.txt.
TEST_F(FileIOTest, FindWalksMatchingNames) {
  for (const char* n : {"d/b.TXT", "d/a.txt", "d/c.bin", "d/sub/x.txt"}) WriteBytes(n, Pattern(3, 5));
  CFileIO f;
  HANDLE h = nullptr;
  WIN32_FIND_DATAA fd;
  ASSERT_EQ(f.FindFirst("game:/d/*.txt", &h, &fd, false), 0);
  // FindFirst already delivers the first match, so the list starts with it and the loop adds the
  // rest.
  std::vector<std::string> names{fd.cFileName};
  while (f.FindNext(h, &fd, false) == 0) names.emplace_back(fd.cFileName);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_NO_MORE_FILES);
  EXPECT_EQ(f.FindClose(h, false), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.TXT"}));
  // No name in the folder has two characters before a dot. A search without a match sets the
  // handle to INVALID_HANDLE_VALUE, which leaves nothing to close.
  ASSERT_EQ(f.FindFirst("d/??.*", &h, &fd, false), kFileNoEntry);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  ASSERT_EQ(f.FindFirst("d/s*", &h, &fd, false), 0);
  EXPECT_STREQ(fd.cFileName, "sub");
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(f.FindClose(h, false), 0);
  // A missing folder gives the same result as a search without matches; only the Win32 code tells
  // them apart.
  EXPECT_EQ(f.FindFirst("nope/*", &h, &fd, false), kFileNoEntry);
  EXPECT_EQ(f.GetLastErrorCode(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(SimFilesOpenHandleCount(), 0);
}

TEST_F(FileIOTest, ArchiveEntriesReadThroughTheFile) {
  WriteBytes("src/data/x.bin", Pattern(70000, 6));
  WriteBytes("src/data/y.bin", Pattern(100, 7));
  ASSERT_TRUE(Pack("--part-size 4096 datafile.kdf src"));
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  CFileIO f;
  EXPECT_EQ(OpenRead(f, "game:/data/none.bin", true), kFileNoEntry);
  // Entry names are found whatever their case: the file was packed as data/x.bin.
  ASSERT_EQ(OpenRead(f, "game:/DATA/X.BIN", true), 0);
  EXPECT_EQ(f.GetSize(false, true), 70000);
  // The buffer is larger than the entry, so a read that ran on would return more than 70000. Bytes
  // the read missed would keep the 0xEE fill.
  std::vector<uint8_t> buf(80000, 0xEE);
  EXPECT_EQ(f.Read(buf.data(), buf.size(), false, true), 70000);  // ends at the entry, not in y.bin
  buf.resize(70000);
  EXPECT_EQ(buf, Pattern(70000, 6));
  // Positions count from the start of the entry, not of the archive, so 69990 leaves 10 bytes.
  ASSERT_EQ(f.Seek(69990, 0, false), 0);
  EXPECT_EQ(f.Read(buf.data(), 100, false, true), 10);
  EXPECT_EQ(f.Close(false, true), 0);
  EXPECT_FALSE(f.IsOpen());
}

}  // namespace
}  // namespace ORV
