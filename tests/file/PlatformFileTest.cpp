/*
 * Checks how platform error codes become file results, what the content and storage containers
 * answer, how temporary content names are numbered, and how a content pack is read through the
 * split archive. The early tests work on the objects alone; the last packs a real archive in a
 * scratch folder. User id, name counter, content folder and open archive live outside the file
 * objects, so tests set them before relying on them.
 */
#include "file/PlatformFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "FileTestUtil.h"
#include "file/SplitArchive.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "win32/files.h"
#include "win32/types.h"

using namespace ORV;
using namespace filetest;

TEST(PlatformFileTest, ContentErrorsMapToFileResults) {
  const struct {
    uint32_t code;
    FileResult result;
  } cases[] = {{0, 0},
               {2, kFileNotFound},
               {3, kFileNotFound},
               {5, kFileAccessDenied},
               {18, kFileNoEntry},
               {112, kFileNoSpace},
               {123, kFileInvalidName},
               {1167, kFileNotConnected},
               {1392, kFileCorrupt},
               {static_cast<uint32_t>(E_INVALIDARG), kFileInvalidArgument},
               {32, kFileFailure}};
  for (const auto& c : cases) {
    CFileSteamContent f;
    EXPECT_EQ(f.MapError(c.code), c.result) << c.code;
  }
  CFileSteamStorage s;
  EXPECT_EQ(s.MapError(0), 0);
  // Storage reports code 5 as a plain failure, where content reports access denied, but the raw
  // code stays readable afterwards.
  EXPECT_EQ(s.MapError(5), kFileFailure);
  EXPECT_EQ(s.GetLastErrorCode(), 5u);
}

TEST(PlatformFileTest, ContentContainerSucceedsWithoutDoingAnything) {
  CFileSteamContent f;
  char path[256] = "target/x.bin";
  EXPECT_EQ(f.Open(3, path, 1, 2, 3, 600, false), 0);
  EXPECT_STREQ(path, "target/x.bin");
  EXPECT_EQ(f.Close(false), 0);
  EXPECT_EQ(f.Delete(0, false), 0);
  EXPECT_EQ(f.FindFirst(0, 0, 0, 0, 0, 0, false), 0);
  EXPECT_EQ(f.FindNext(0, 0, 0, false), 0);
  EXPECT_EQ(f.FindClose(nullptr, false), 0);
  EXPECT_EQ(f.Request22(0, 0, 0, false), 0);
  f.SetMode(3);
  EXPECT_EQ(f.ExecuteRequest(), kFileBadMode);
  // A path that is too long is cut to 255 characters and still terminated, not refused.
  const std::string longPath(400, 'a');
  f.SetPath(longPath.c_str());
  EXPECT_EQ(std::strlen(f.GetPath()), 255u);
}

TEST(PlatformFileTest, StorageOpensFailForTheConfiguredUser) {
  steamsim::SetUserId(0x0110000100001234ull);
  CFileSteamStorage s;
  EXPECT_EQ(s.Open(0, u"DATA.PAC", 0, 600, false), kFileNotFound);
  EXPECT_EQ(s.GetRequestUserId(), 0x0110000100001234ull);
  EXPECT_EQ(std::u16string(s.GetRequestName()), u"DATA.PAC");
  EXPECT_EQ(s.OpenForUser(7, 1, u"x", 0, false), kFileNotFound);
  // The 7 fills the low 32 bits of the id, and bit 32 is set above it.
  EXPECT_EQ(s.GetRequestUserId(), 0x100000007ull);
  uint8_t buf[4];
  EXPECT_EQ(s.Read(buf, 4, 0, false), 0);
  EXPECT_EQ(s.Write(buf, 4, 0, false), 0);
  EXPECT_EQ(s.GetSize(false), 0);
  EXPECT_EQ(s.Delete(0, u"x", false), 0);
  EXPECT_EQ(s.Close(false), 0);
  steamsim::SetUserId(0x0110000100000001ull);
  EXPECT_EQ(SteamUser()->GetSteamID(), 0x0110000100000001ull);

  CFileAnySteamStorage any;
  uint8_t block[64];
  EXPECT_EQ(any.Configure(0, u"DATA.PAC", nullptr, 64, 0, 1), 0);
  // Configure accepts the null block and, further down, the zero count; both are refused only at
  // Open, ahead of the not-found result that valid arguments get.
  EXPECT_EQ(any.Open(0, 600, false), kFileInvalidArgument);
  EXPECT_EQ(any.Configure(0, u"DATA.PAC", block, 64, 0, 0), 0);
  EXPECT_EQ(any.Open(0, 600, false), kFileInvalidArgument);
  EXPECT_EQ(any.Configure(0, u"DATA.PAC", block, 64, 0, 1), 0);
  EXPECT_EQ(any.Open(0, 600, false), kFileNotFound);
  EXPECT_EQ(any.GetKind(), kFileKindStorage);
  EXPECT_TRUE(any.IsKeepOpen());
}

TEST(PlatformFileTest, CounterNameWraps) {
  char name[16];
  SetContentTempCounter(0xFFFE);
  // The name carries the counter's old value and the result the next one. From 0xFFFE the name
  // ends in fffe and the result is 0xFFFF, but the stored counter wraps to 0, so ffff is skipped
  // and the next name ends in 0000.
  EXPECT_EQ(MakeContentTempName(name, sizeof(name)), 0xFFFFu);
  EXPECT_STREQ(name, "Ctsfffe");
  EXPECT_EQ(GetContentTempCounter(), 0);
  EXPECT_EQ(MakeContentTempName(name, sizeof(name)), 1u);
  EXPECT_STREQ(name, "Cts0000");
  char path[64];
  ASSERT_TRUE(MakeContentPath(path, sizeof(path), "DATA.PAC"));
  EXPECT_STREQ(path, "target/DATA.PAC");
}

class PlatformContentFileTest : public ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    SplitArchiveClose();
  }
  void TearDown() override {
    // Closed first, because the base class then deletes the folder that holds the archive's files.
    SplitArchiveClose();
    steamsim::SetContentFolder(nullptr);
    ScratchDir::TearDown();
  }
};

TEST_F(PlatformContentFileTest, ContentPackIsReadFromTheArchiveWhateverTheIndex) {
  // The two packs share a name but differ in length, so the size alone tells which one was opened.
  WriteBytes("src/target/DATA.PAC", Pattern(5000, 1));
  WriteBytes("src/dlc/DATA.PAC", Pattern(300, 2));
  ASSERT_TRUE(Pack("datafile.kdf src"));
  ASSERT_TRUE(SplitArchiveOpen("datafile.kdf"));
  CFileAnySteamContent f;
  EXPECT_EQ(f.GetKind(), kFileKindContent);
  EXPECT_FALSE(f.IsKeepOpen());
  ASSERT_EQ(f.Configure(3, "DATA.PAC", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 1), 0);
  ASSERT_EQ(f.Open(0, 600, false), 0);
  EXPECT_EQ(f.GetSize(0, false), 5000);
  std::vector<uint8_t> got(5000);
  EXPECT_EQ(f.Read(got.data(), got.size(), 0, false), 5000);
  EXPECT_EQ(got, Pattern(5000, 1));
  EXPECT_EQ(f.Close(0, false), 0);
  EXPECT_EQ(f.LoadFile("x", nullptr, 0, 0, 0, false), 0);

  steamsim::SetContentFolder("dlc");
  // The configuration survives Close, so the same object reopens and now finds the dlc copy.
  ASSERT_EQ(f.Open(0, 600, false), 0);
  EXPECT_EQ(f.GetSize(0, false), 300);
  f.Close(0, false);
  ASSERT_EQ(f.Configure(0, "MISSING.PAC", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 1), 0);
  EXPECT_EQ(f.Open(0, 600, false), kFileNoEntry);
}
