// Save data and replays in the Steam stand-in's remote storage, and the import
// of a local save file from Documents\VESKO\DRVT.
#include <fcntl.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "core/ProgramHeap.h"
#include "file/FileManager.h"
#include "file/FileTestUtil.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "save/ReplayViewerInfo.h"
#include "save/SaveData.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "SaveLoadTestUtil.h"
#include "steam/remote_storage.h"
#include "steam/sim.h"
#include "steam/sim_storage.h"

using namespace ORV;
using steamsim::RemoteOp;

namespace {

// The account is the low half of the id, 0x123 = 291, and it names the storage folder. The save
// file carries the whole id in decimal, and a replay carries it as 16 hexadecimal digits.
constexpr uint64_t kUserId = 0x0110000100000123ull;  // account 0x123

// A stored save record: header, empty lists with the campaign record filled
// with one byte (its checkpoint is then ignored), the CRC; an optional achievement block of uExtra bytes sits
// before the CRC.
constexpr uint32_t kCampaignOffset = 4908;
// The campaign bytes serve as a fingerprint: after a load, the low byte of any campaign field
// shows which record was read. The fifth header word, 1, comes back as uTrailerFlag. The version
// is a parameter so that a record can be well formed in every way except its age.
std::vector<uint8_t> MakeRecord(uint8_t uFill, uint32_t uVersion = COrv7SaveProperty::kVersion,
                                uint32_t uExtra = 0) {
  std::vector<uint8_t> v(COrv7SaveProperty::kRecordSize + uExtra, 0);
  std::memset(v.data() + kCampaignOffset, uFill, COrv7SavePropertyCampaign::kStoredSize);
  const uint32_t header[5] = {COrv7SaveProperty::kMagic, 0, 0, uVersion, 1};
  std::memcpy(v.data(), header, sizeof(header));
  // The extra block begins with its own length, not counting the length word itself: uExtra = 24
  // stores 20, followed by 20 zero bytes. A uExtra from 1 to 3 would leave no room for that word,
  // so it is then left out.
  if (uExtra >= 4) {
    const uint32_t uLength = uExtra - 4;
    std::memcpy(v.data() + COrv7SaveProperty::kHeaderSize + COrv7SaveProperty::kBodySize, &uLength, 4);
  }
  // The CRC covers everything but its own four bytes and must come last, because any later change
  // to the record would make it wrong. With an extra block, it moves to the new end.
  const uint32_t uCrc = CalcCrc32Buffer(v.data(), static_cast<uint32_t>(v.size() - 4));
  std::memcpy(v.data() + v.size() - 4, &uCrc, 4);
  return v;
}

// Points both places the code uses, the remote storage and $HOME, into the scratch folder, so a
// test can neither read nor change the files of the user who runs it. The base set-up has to come
// first, since it provides m_dir.
class SaveDataTest : public filetest::ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    const char* home = std::getenv("HOME");
    m_home = home != nullptr ? home : "";
    setenv("HOME", m_dir.c_str(), 1);
    // The user is chosen before anything is stored, because the account decides which folder the
    // files go to.
    steamsim::SetUserId(kUserId);
    steamsim::SetRemoteRoot((m_dir / "remote").c_str());
    // The quota is 2^20 = 1048576 bytes, plenty for a record; tests of a full storage set a
    // smaller one or fill this one up.
    steamsim::SetRemoteQuota(1u << 20);
    steamsim::ResetRemoteStorage();
    GetSaveRecord().Reset();
  }
  void TearDown() override {
    // The storage settings and HOME are put back before the base class finishes with the scratch
    // folder, so nothing points into it afterwards.
    steamsim::ResetRemoteStorage();
    steamsim::SetRemoteRoot(nullptr);
    steamsim::SetRemoteQuota(0);
    setenv("HOME", m_home.c_str(), 1);
    ScratchDir::TearDown();
  }

  std::string SaveName() const { return "savedata_" + std::to_string(kUserId); }
  std::string RemotePath(const std::string& name) const { return steamsim::RemoteFolder() + "/" + name; }
  // An ASSERT in a helper leaves only the helper. A failed write is reported here, but the calling
  // test carries on.
  void PutRemote(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(SteamRemoteStorage()->FileWrite(name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())));
  }
  std::filesystem::path LocalFolder() const { return m_dir / "Documents" / "VESKO" / "DRVT"; }
  // The import chooses by access time, so the time is set by hand after the bytes are written;
  // UTIME_OMIT leaves the modification time alone.
  void PutLocal(const std::string& name, const std::vector<uint8_t>& bytes, time_t atime) {
    const std::string path = (LocalFolder() / name).string();
    filetest::WriteBytes(path, bytes);
    const timespec times[2] = {{atime, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  std::string m_home;
  CFileSaveData m_file;
};

// ---- the stand-in's storage ----

TEST_F(SaveDataTest, StorageRefusesNamesOutsideTheFolder) {
  ISteamRemoteStorage* s = SteamRemoteStorage();
  uint8_t b = 7;
  // The names cover both kinds of slash, dots that lead upwards, a hidden file, and one very long
  // name, which the last three literals form together. Each of the four calls has to refuse them,
  // since one that let a name through would reach outside the account's folder.
  for (const char* name : {"", "a/b", "a\\b", "..", "x..y", "../up", ".hidden",
                           "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
                           "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"
                           "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(s->FileWrite(name, &b, 1));
    EXPECT_FALSE(s->FileExists(name));
    EXPECT_EQ(s->FileRead(name, &b, 1), 0);
    EXPECT_FALSE(s->FileDelete(name));
  }
  // The account's folder is remote/291, so a write that followed "../up" would have created
  // remote/up.
  EXPECT_FALSE(std::filesystem::exists(m_dir / "remote" / "up"));
  EXPECT_EQ(s->GetFileCount(), 0);
}

TEST_F(SaveDataTest, StorageKeepsAFolderPerAccountWithAQuota) {
  ISteamRemoteStorage* s = SteamRemoteStorage();
  EXPECT_EQ(steamsim::RemoteFolder(), (m_dir / "remote" / "291").string());
  // The files of 40 and 60 bytes fill the quota of 100 exactly, so one more byte for a new file is
  // refused. Replacing the 60-byte file with 50 bytes still works, because its old bytes are given
  // back first.
  steamsim::SetRemoteQuota(100);
  const std::vector<uint8_t> a = filetest::Pattern(60, 1), b = filetest::Pattern(40, 2);
  EXPECT_TRUE(s->FileWrite("b", b.data(), 40));
  EXPECT_TRUE(s->FileWrite("a", a.data(), 60));
  uint64_t uTotal = 0, uFree = 0;
  ASSERT_TRUE(s->GetQuota(&uTotal, &uFree));
  EXPECT_EQ(uTotal, 100u);
  EXPECT_EQ(uFree, 0u);
  EXPECT_FALSE(s->FileWrite("c", a.data(), 1));
  EXPECT_TRUE(s->FileWrite("a", a.data(), 50));  // a replaced file's bytes count as free
  int32_t nSize = 0;
  // The list is in name order and not in the order of writing: b was stored first, yet a has index
  // 0. An index past the end gives a null name.
  ASSERT_EQ(s->GetFileCount(), 2);
  EXPECT_STREQ(s->GetFileNameAndSize(0, &nSize), "a");
  EXPECT_EQ(nSize, 50);
  EXPECT_STREQ(s->GetFileNameAndSize(1, &nSize), "b");
  EXPECT_EQ(s->GetFileNameAndSize(2, &nSize), nullptr);

  // Another user sees an empty folder of its own.
  steamsim::SetUserId(kUserId + 1);
  EXPECT_EQ(s->GetFileCount(), 0);
  steamsim::SetUserId(kUserId);

  // Without a test root: the environment, then $HOME.
  steamsim::SetRemoteRoot(nullptr);
  const char* pszOld = std::getenv("ORV_STEAM_REMOTE_DIR");
  // The value is copied into a string because the pointer from getenv may no longer hold once
  // setenv changes the variable. Whether it was set at all is decided later by the pointer, which
  // is only compared with null.
  const std::string old = pszOld != nullptr ? pszOld : "";
  setenv("ORV_STEAM_REMOTE_DIR", (m_dir / "env").c_str(), 1);
  EXPECT_EQ(steamsim::RemoteFolder(), (m_dir / "env" / "291").string());
  unsetenv("ORV_STEAM_REMOTE_DIR");
  // HOME is the scratch folder since the set-up, so even the default location stays inside it.
  EXPECT_EQ(steamsim::RemoteFolder(), (m_dir / ".local/share/orv7/remote/291").string());
  if (pszOld != nullptr) setenv("ORV_STEAM_REMOTE_DIR", old.c_str(), 1);
}

TEST_F(SaveDataTest, StorageWriteFailureLeavesTheOldFileWhole) {
  ISteamRemoteStorage* s = SteamRemoteStorage();
  const std::vector<uint8_t> oldBytes = filetest::Pattern(300, 3), newBytes = filetest::Pattern(500, 4);
  PutRemote("f", oldBytes);
  steamsim::FailRemoteNext(RemoteOp::Write);
  EXPECT_FALSE(s->FileWrite("f", newBytes.data(), 500));
  EXPECT_EQ(filetest::ReadBytes(RemotePath("f")), oldBytes);
  EXPECT_EQ(s->GetFileCount(), 1);  // no staging file is left or listed
  // The folder is counted directly as well, because a staging file that the storage's own list
  // hides would not show up in GetFileCount.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(steamsim::RemoteFolder()),
                          std::filesystem::directory_iterator()), 1);
}

TEST_F(SaveDataTest, StorageWritesNamesUpToTheFolderLimit) {
  ISteamRemoteStorage* s = SteamRemoteStorage();
  const std::vector<uint8_t> bytes = filetest::Pattern(40, 5);
  // A folder entry can be at most 255 bytes long on the usual Linux file systems. A staging name
  // made by adding to the target's name would pass that limit for the longest names, so these
  // sizes check that staging does not depend on the length.
  for (size_t n : {200u, 250u, 255u}) {
    const std::string name(n, 'r');
    SCOPED_TRACE(n);
    ASSERT_TRUE(s->FileWrite(name.c_str(), bytes.data(), 40));
    EXPECT_TRUE(s->FileExists(name.c_str()));
    EXPECT_EQ(filetest::ReadBytes(RemotePath(name)), bytes);
    EXPECT_TRUE(s->FileDelete(name.c_str()));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(steamsim::RemoteFolder()),
                          std::filesystem::directory_iterator()), 0);
}

// ---- save record ----

TEST_F(SaveDataTest, LoadSaveReadsTheRecordOfTheActiveUser) {
  // The file name carries the active user's id. Because the campaign bytes are all 0x5A, the two
  // fields compare by their low byte, whatever the width of the field.
  PutRemote(SaveName(), MakeRecord(0x5A));
  EXPECT_EQ(m_file.LoadSave(0, 400, false), 0);
  EXPECT_EQ(m_file.GetStatus(), 0);
  EXPECT_EQ(GetSaveRecord().GetHeader().uTrailerFlag, 1u);
  EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount), 0x5A);
  EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nFullRunLevel), 0x5A);
}

TEST_F(SaveDataTest, LoadSaveFailures) {
  const std::vector<uint8_t> good = MakeRecord(0x11);
  std::vector<uint8_t> flipped = good;
  // Byte 5000 lies 92 bytes past the start of the campaign part. Flipping one bit there leaves the
  // size and header right, so only the CRC can tell.
  flipped[5000] ^= 1;
  const std::vector<uint8_t> truncated(good.begin(), good.begin() + 50000);
  // The header is five words of four bytes, 20 in all, so 19 bytes stop one short of it and must
  // be refused before the header is read.
  const std::vector<uint8_t> tooShort(good.begin(), good.begin() + 19);
  struct Case {
    const char* what;
    bool bPresent;
    std::vector<uint8_t> bytes;
    int32_t nReadLimit;
    FileResult expected;
  } cases[] = {
      {"missing file", false, {}, -1, kFileNotFound},
      {"empty file", true, {}, -1, kFileCorrupt},
      {"short read", true, good, 1000, kFileFailure},
      {"damaged byte", true, flipped, -1, kFileCorrupt},
      {"truncated record", true, truncated, -1, kFileCorrupt},
      {"19 bytes", true, tooShort, -1, kFileCorrupt},
      {"older version", true, MakeRecord(0x11, COrv7SaveProperty::kVersion - 1), -1, kFileCorrupt},
  };
  // A read that returns fewer bytes than the file holds is a failure, while bytes that arrive
  // whole but make no valid record are corrupt. The older version has a correct CRC, so its
  // version alone causes the refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the file of the case before. The result is ignored, since for the first case there
    // is nothing to delete.
    SteamRemoteStorage()->FileDelete(SaveName().c_str());
    if (c.bPresent) PutRemote(SaveName(), c.bytes);
    steamsim::SetRemoteReadLimit(c.nReadLimit);
    GetSaveRecord().Reset();
    // Each case has to free its read buffer on its own way out; a path that forgot to would show
    // here as a higher count.
    const int32_t nHeapBefore = GetProgramHeap().GetBytesInUse();
    EXPECT_EQ(m_file.LoadSave(0, 400, false), c.expected);
    EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nHeapBefore);
    // The running record is untouched.
    EXPECT_EQ(GetSaveRecord().GetHeader().uTrailerFlag, 0u);
    EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount), 0);
    steamsim::SetRemoteReadLimit(-1);
  }
}

TEST_F(SaveDataTest, SaveWritesTheBytesUnderTheSaveName) {
  const std::vector<uint8_t> bytes = MakeRecord(0x22);
  // The title goes along with the request but is not part of the file: the stored bytes equal the
  // given ones exactly.
  EXPECT_EQ(m_file.Save(0, u"title", bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 400, false), 0);
  EXPECT_EQ(filetest::ReadBytes(RemotePath(SaveName())), bytes);
  EXPECT_EQ(m_file.LoadSave(0, 400, false), 0);
  EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount), 0x22);
}

TEST_F(SaveDataTest, SaveWithTooLittleQuotaWritesNothing) {
  // Leaves exactly 999 bytes free, so 1000 is refused and 999 just fits. The space is checked
  // before writing, which is why the write count stays at the one made here.
  PutRemote("other", std::vector<uint8_t>((1u << 20) - 999, 0));
  const std::vector<uint8_t> bytes(1000, 0x33);
  EXPECT_EQ(m_file.Save(0, nullptr, bytes.data(), 1000, 0, 400, false), kFileNoSpace);
  EXPECT_EQ(m_file.GetStatus(), FileCode(0xF00FFFE0u));
  EXPECT_EQ(steamsim::RemoteCalls(RemoteOp::Write), 1);  // only the test's own
  EXPECT_FALSE(SteamRemoteStorage()->FileExists(SaveName().c_str()));
  EXPECT_EQ(m_file.Save(0, nullptr, bytes.data(), 999, 0, 400, false), 0);

  // When the quota cannot be read, the save ends with a general failure and not with the code for
  // too little space.
  steamsim::FailRemoteNext(RemoteOp::Quota);
  EXPECT_EQ(m_file.Save(0, nullptr, bytes.data(), 10, 0, 400, false), kFileFailure);
}

TEST_F(SaveDataTest, FailedSaveLeavesThePreviousSaveReadable) {
  // The records differ in their fill byte, so the load at the end shows which one survived: 0x44
  // is the first and 0x55 the second.
  const std::vector<uint8_t> first = MakeRecord(0x44), second = MakeRecord(0x55);
  ASSERT_EQ(m_file.Save(0, nullptr, first.data(), static_cast<uint32_t>(first.size()), 0, 400, false), 0);
  steamsim::FailRemoteNext(RemoteOp::Write);
  EXPECT_EQ(m_file.Save(0, nullptr, second.data(), static_cast<uint32_t>(second.size()), 0, 400, false),
            kFileFailure);
  EXPECT_EQ(filetest::ReadBytes(RemotePath(SaveName())), first);
  EXPECT_EQ(m_file.LoadSave(0, 400, false), 0);
  EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount), 0x44);
}

TEST_F(SaveDataTest, AnEmptySaveIsRefusedAndKeepsThePreviousSave) {
  const std::vector<uint8_t> first = MakeRecord(0x45);
  ASSERT_EQ(m_file.Save(0, nullptr, first.data(), static_cast<uint32_t>(first.size()), 0, 400, false), 0);
  // Counted after the good save, so the check below proves that the empty ones never reached the
  // storage. A valid pointer with size 0 is refused just like a null one.
  const int nWrites = steamsim::RemoteCalls(RemoteOp::Write);
  EXPECT_EQ(m_file.Save(0, nullptr, first.data(), 0, 0, 400, false), kFileFailure);
  EXPECT_EQ(m_file.Save(0, nullptr, nullptr, 0, 0, 400, false), kFileFailure);
  EXPECT_EQ(steamsim::RemoteCalls(RemoteOp::Write), nWrites);
  EXPECT_EQ(filetest::ReadBytes(RemotePath(SaveName())), first);
  EXPECT_EQ(m_file.LoadSave(0, 400, false), 0);
  EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount), 0x45);
}

// A platform that writes files in place cuts the named file off when a write fails: the save
// stages the new record under another name first, so the previous save survives.
TEST_F(SaveDataTest, SaveStagesTheRecordWhereWritesAreNotStaged) {
  steamsim::SetRemoteWriteInPlace(true);
  const std::vector<uint8_t> first = MakeRecord(0x46), second = MakeRecord(0x56), third = MakeRecord(0x57);
  ASSERT_EQ(m_file.Save(0, nullptr, first.data(), static_cast<uint32_t>(first.size()), 0, 400, false), 0);
  // The next write is the one to the staging name, so the save file itself has not been touched
  // when it fails.
  steamsim::FailRemoteNext(RemoteOp::Write);
  EXPECT_EQ(m_file.Save(0, nullptr, second.data(), static_cast<uint32_t>(second.size()), 0, 400, false),
            kFileFailure);
  EXPECT_EQ(filetest::ReadBytes(RemotePath(SaveName())), first);
  EXPECT_EQ(SteamRemoteStorage()->GetFileCount(), 1);  // the staging copy is gone
  EXPECT_EQ(m_file.LoadSave(0, 400, false), 0);
  EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount), 0x46);

  EXPECT_EQ(m_file.Save(0, nullptr, third.data(), static_cast<uint32_t>(third.size()), 0, 400, false), 0);
  EXPECT_EQ(filetest::ReadBytes(RemotePath(SaveName())), third);
  EXPECT_EQ(SteamRemoteStorage()->GetFileCount(), 1);
}

// A write that fails over the save, after the new record was staged whole, keeps the staged copy:
// the load reads the save, or the copy where the failed write cut the save off; further failed
// writes keep it, and the next write that holds removes it.
TEST_F(SaveDataTest, ASaveWhoseSecondWriteFailsKeepsAReadableCopy) {
  // Both kinds of platform run through the same steps. Each round ends with one file, the save, so
  // deleting that and resetting the storage is enough to start the next round from nothing.
  for (const bool bInPlace : {false, true}) {
    SCOPED_TRACE(bInPlace ? "writes in place" : "staged writes");
    SteamRemoteStorage()->FileDelete(SaveName().c_str());
    steamsim::ResetRemoteStorage();
    steamsim::SetRemoteWriteInPlace(bInPlace);
    const std::vector<uint8_t> first = MakeRecord(0x46), second = MakeRecord(0x56), third = MakeRecord(0x57);
    auto Save = [&](const std::vector<uint8_t>& v) {
      return m_file.Save(0, nullptr, v.data(), static_cast<uint32_t>(v.size()), 0, 400, false);
    };
    // The running record is cleared first, so the returned byte comes from the load and not from
    // an earlier one. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    auto Loaded = [&]() {
      GetSaveRecord().Reset();
      EXPECT_EQ(m_file.LoadSave(0, 400, false), 0);
      return static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount);
    };
    ASSERT_EQ(Save(first), 0);
    // The staged copy is written whole and the write over the save itself fails, which leaves two
    // files.
    steamsim::FailRemoteNext(RemoteOp::Write, 1, 31, 1);
    EXPECT_EQ(Save(second), kFileFailure);
    EXPECT_EQ(SteamRemoteStorage()->GetFileCount(), 2) << "the staged copy stays";
    // With writes in place, the failed write cut the save off, so the load falls back on the
    // staged copy, 0x56. With staged writes, the old save is still whole and is preferred, 0x46.
    EXPECT_EQ(Loaded(), bInPlace ? 0x56 : 0x46);
    // Another failed write keeps a readable record.
    steamsim::FailRemoteNext(RemoteOp::Write);
    // The third record must not cost the last readable copy: where the save is already cut off,
    // the staged second record is all that is left, so it may not be given up before a write has
    // succeeded.
    EXPECT_EQ(Save(third), kFileFailure);
    EXPECT_EQ(Loaded(), bInPlace ? 0x56 : 0x46);
    ASSERT_EQ(Save(third), 0);
    EXPECT_EQ(filetest::ReadBytes(RemotePath(SaveName())), third);
    EXPECT_EQ(SteamRemoteStorage()->GetFileCount(), 1);
    EXPECT_EQ(Loaded(), 0x57);
  }
}

TEST_F(SaveDataTest, FailedFirstSaveLeavesNoFile) {
  // There is no earlier save to fall back on, so a failed write must leave nothing behind, neither
  // a partial save nor a staging file. A later load then sees a missing save and not a damaged
  // one.
  const std::vector<uint8_t> bytes = MakeRecord(0x66);
  steamsim::FailRemoteNext(RemoteOp::Write);
  EXPECT_EQ(m_file.Save(0, nullptr, bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 400, false),
            kFileFailure);
  EXPECT_FALSE(SteamRemoteStorage()->FileExists(SaveName().c_str()));
  EXPECT_EQ(SteamRemoteStorage()->GetFileCount(), 0);
}

TEST_F(SaveDataTest, AsynchronousLoadRunsOnTheFileManager) {
  PutRemote(SaveName(), MakeRecord(0x77));
  // The request is carried out by the file manager, so it has to be running before the load
  // starts. The 0 returned by LoadSave here means only that the request was accepted; the outcome
  // is in GetStatus once nothing is pending.
  FileSystemStart();
  ASSERT_EQ(m_file.LoadSave(0, 400, true), 0);
  while (m_file.IsPending()) usleep(1000);
  FileSystemStop();
  EXPECT_EQ(m_file.GetStatus(), 0);
  EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount), 0x77);
}

// ---- replays ----

TEST_F(SaveDataTest, LoadReplayFailures) {
  PutRemote("Rempty", {});
  PutRemote("Rdata", filetest::Pattern(1000, 5));
  // Taken after the test's own files are stored. The replay of 1000 bytes is read into a block
  // before it is refused, and the equal count afterwards shows that the block went back to the
  // heap.
  const int32_t nHeapBefore = GetProgramHeap().GetBytesInUse();
  EXPECT_EQ(m_file.LoadReplay(0, "Rnone", 400, false), kFileNotFound);
  EXPECT_EQ(m_file.LoadReplay(0, "Rempty", 400, false), kFileCorrupt);
  // The replay viewer cannot read replays yet and refuses; the block is freed.
  EXPECT_EQ(m_file.LoadReplay(0, "Rdata", 400, false), kFileCorrupt);
  EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nHeapBefore);
  // Only 10 of the 1000 bytes arrive, which is a failure and not a corrupt replay. A name with a
  // path in it and a null name also give the general failure, not the code for a missing file.
  steamsim::SetRemoteReadLimit(10);
  EXPECT_EQ(m_file.LoadReplay(0, "Rdata", 400, false), kFileFailure);
  EXPECT_EQ(m_file.LoadReplay(0, "../remote/291/Rdata", 400, false), kFileFailure);
  EXPECT_EQ(m_file.LoadReplay(0, nullptr, 400, false), kFileFailure);
}

TEST_F(SaveDataTest, SaveReplayJoinsThePiecesUnderTheUserName) {
  const std::vector<uint8_t> a = filetest::Pattern(100, 6), b = filetest::Pattern(37, 7);
  // The middle piece is empty and has a null pointer; it adds nothing to the file and is no error.
  // The file holds 100 + 37 = 137 bytes, the pieces following each other without a gap.
  const SReplayPiece pieces[] = {{100, 0, a.data()}, {0, 0, nullptr}, {37, 0, b.data()}};
  EXPECT_EQ(m_file.SaveReplay(0, "R0042", u"t", 3, pieces, 300, 0, 400, false), 0);
  char szName[64];
  std::snprintf(szName, sizeof(szName), "R0042_%016" PRIx64, kUserId);
  std::vector<uint8_t> joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  EXPECT_EQ(filetest::ReadBytes(RemotePath(szName)), joined);
  EXPECT_STREQ(szName, "R0042_0110000100000123");

  // A replay without pieces is refused, as an empty save is, and so is a name with a slash.
  EXPECT_EQ(m_file.SaveReplay(0, "R0043", nullptr, 0, nullptr, 300, 0, 400, false), kFileFailure);
  EXPECT_EQ(m_file.SaveReplay(0, "R/x", nullptr, 1, pieces, 300, 0, 400, false), kFileFailure);
  // The first replay already takes 137 of the 200 bytes, so only 63 are free for another 137.
  steamsim::SetRemoteQuota(200);
  EXPECT_EQ(m_file.SaveReplay(0, "R0044", nullptr, 3, pieces, 300, 0, 400, false), kFileNoSpace);
}

TEST_F(SaveDataTest, SaveReplayCountsEveryRemoteFileAgainstTheLimit) {
  PutRemote(SaveName(), {1});
  PutRemote("R1", {1});
  PutRemote("R2", {1});
  const uint8_t byte = 9;
  const SReplayPiece piece = {1, 0, &byte};
  // The limit counts the save file along with the replays: three files at a limit of 3 leave no
  // room for a new one, while a limit of 4 does. The refused call stores nothing.
  EXPECT_EQ(m_file.SaveReplay(0, "R3", nullptr, 1, &piece, 3, 0, 400, false), kFileTooManyFiles);
  EXPECT_EQ(m_file.GetStatus(), FileCode(0xF00FFFD9u));
  EXPECT_EQ(SteamRemoteStorage()->GetFileCount(), 3);
  EXPECT_EQ(m_file.SaveReplay(0, "R3", nullptr, 1, &piece, 4, 0, 400, false), 0);
}

TEST_F(SaveDataTest, ListReplaysKeepsTheSmallerLimit) {
  for (const char* n : {"R1", "R2", "r3", "R4", "R5", "savedata_1", "x"}) PutRemote(n, {1});
  SReplayNameRecord records[8];
  // The fill makes a write past the allowed records visible: the third record must still begin
  // with 0x7F.
  std::memset(records, 0x7F, sizeof(records));
  uint32_t uCount = 99;
  // There is room for 4 records but the limit is 2, and the smaller number holds. Names that begin
  // with R or r count as replays, so five of the seven files match.
  EXPECT_EQ(m_file.ListReplays(0, records, 4, &uCount, 2, 400, false), 0);
  EXPECT_EQ(uCount, 2u);
  // Name order is R1 R2 R4 R5 r3 savedata_1 x; last first (r3, R5, R4, R2, R1),
  // wrapping over the two records.
  EXPECT_STREQ(records[0].szName, "R1");
  EXPECT_STREQ(records[1].szName, "R2");
  EXPECT_EQ(records[2].szName[0], 0x7F);

  // With room for all five, nothing wraps and the names come last first, from r3 to R1. No room at
  // all is no error and gives a count of 0, but a null list or a null count is refused.
  EXPECT_EQ(m_file.ListReplays(0, records, 8, &uCount, 300, 400, false), 0);
  EXPECT_EQ(uCount, 5u);
  EXPECT_STREQ(records[0].szName, "r3");
  EXPECT_STREQ(records[4].szName, "R1");
  EXPECT_EQ(m_file.ListReplays(0, records, 0, &uCount, 300, 400, false), 0);
  EXPECT_EQ(uCount, 0u);
  EXPECT_EQ(m_file.ListReplays(0, nullptr, 4, &uCount, 2, 400, false), kFileFailure);
  EXPECT_EQ(m_file.ListReplays(0, records, 4, nullptr, 2, 400, false), kFileFailure);
}

TEST_F(SaveDataTest, DeleteAndOtherModes) {
  PutRemote("R1", {1});
  EXPECT_EQ(m_file.Delete(0, "R1", 400, false), 0);
  EXPECT_FALSE(SteamRemoteStorage()->FileExists("R1"));
  // Deleting the same name again reports a missing file, while a name that the storage does not
  // allow is a general failure.
  EXPECT_EQ(m_file.Delete(0, "R1", 400, false), kFileNotFound);
  EXPECT_EQ(m_file.Delete(0, "..", 400, false), kFileFailure);
  // A mode that the request routine does not know has its own error code, so it cannot be mistaken
  // for a failed file operation.
  m_file.SetMode(3);
  EXPECT_EQ(m_file.ExecuteRequest(), kFileBadMode);
  // Code 0 stays 0. A code without a result of its own becomes the general failure, and the raw
  // number can still be read from GetLastErrorCode.
  EXPECT_EQ(m_file.MapError(0), 0);
  EXPECT_EQ(m_file.MapError(5), kFileFailure);
  EXPECT_EQ(m_file.GetLastErrorCode(), 5u);
}

// ---- local save import ----

TEST_F(SaveDataTest, NoLocalFolderImportsNothing) {
  // Without the folder, the import stops before it turns to the remote storage, so not even the
  // quota is asked for.
  EXPECT_EQ(HasLocalSaveFiles(), 0);
  EXPECT_EQ(ImportLocalSave(), 0);
  EXPECT_EQ(steamsim::RemoteCalls(RemoteOp::Quota), 0);
  EXPECT_EQ(steamsim::RemoteCalls(RemoteOp::Write), 0);
}

TEST_F(SaveDataTest, ImportTakesTheFileAccessedLastAndRenamesAll) {
  // The later access time is given to the file whose name says old, so the result shows that the
  // time decides and not the name. That file also has a 24-byte achievement block, and "other"
  // does not match the name at all.
  PutLocal("savedata", MakeRecord(0x01), 1000000000);
  PutLocal("savedata_old", MakeRecord(0x02, COrv7SaveProperty::kVersion, 24), 2000000000);
  PutLocal("other", {1, 2, 3}, 1000000000);
  EXPECT_EQ(HasLocalSaveFiles(), 1);
  EXPECT_EQ(ImportLocalSave(), 1);
  // Both matching files are renamed, including the one that was not chosen; otherwise the next
  // start would import the older one over the new save.
  EXPECT_TRUE(std::filesystem::exists(LocalFolder() / "imported_savedata"));
  EXPECT_TRUE(std::filesystem::exists(LocalFolder() / "imported_savedata_old"));
  EXPECT_FALSE(std::filesystem::exists(LocalFolder() / "savedata"));
  EXPECT_FALSE(std::filesystem::exists(LocalFolder() / "savedata_old"));
  EXPECT_TRUE(std::filesystem::exists(LocalFolder() / "other"));
  // Stored again as a plain record, without the achievement block.
  EXPECT_EQ(SteamRemoteStorage()->GetFileSize(SaveName().c_str()),
            static_cast<int32_t>(COrv7SaveProperty::kRecordSize));
  EXPECT_EQ(m_file.LoadSave(0, 400, false), 0);
  EXPECT_EQ(static_cast<uint8_t>(GetSaveRecord().GetCampaign().m_nClearCount), 0x02);
  // The renamed files no longer match, so it runs once.
  EXPECT_EQ(HasLocalSaveFiles(), 0);
  EXPECT_EQ(ImportLocalSave(), 0);
}

TEST_F(SaveDataTest, ImportFailuresKeepTheLocalFiles) {
  const std::vector<uint8_t> good = MakeRecord(0x03);
  std::vector<uint8_t> damaged = good;
  // Changes a byte ahead of the campaign part, so the record keeps its full size and fails on its
  // CRC.
  damaged[100] ^= 0xFF;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    RemoteOp failing;
  } cases[] = {
      {"damaged", damaged, RemoteOp::Count},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 30), RemoteOp::Count},
      {"quota refused", good, RemoteOp::Quota},
      {"write refused", good, RemoteOp::Write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutLocal("savedata", c.bytes, 1000000000);
    if (c.failing != RemoteOp::Count) steamsim::FailRemoteNext(c.failing);
    EXPECT_EQ(ImportLocalSave(), 0);
    // The local file keeps its name after a failure, so a later start can try the import again.
    // Renaming it before the record was stored would lose the save.
    EXPECT_TRUE(std::filesystem::exists(LocalFolder() / "savedata"));
    EXPECT_FALSE(SteamRemoteStorage()->FileExists(SaveName().c_str()));
    // Ends the case with no failure left waiting, so it cannot hit the next one.
    steamsim::ResetRemoteStorage();
  }
}

}  // namespace

namespace {
// A recording of two chunks, as the replay manager hands it to the replay save.
const uint8_t kChunkA[3] = {1, 2, 3};
const uint8_t kChunkB[2] = {9, 8};
// The close callback returns this, so false means that there is no finished recording to save. It
// is a global because the callback captures nothing.
bool g_bRecording = true;
// The chunks have static storage, so the pointers handed out stay valid for the whole save. An
// index other than 0 or 1 returns false and leaves both outputs as they were.
COrv7SaveLoadManager::SReplaySource TwoChunkRecording() {
  COrv7SaveLoadManager::SReplaySource s;
  s.pfnClose = [] { return g_bRecording; };
  s.pfnChunkCount = [] { return 2; };
  s.pfnChunk = [](int32_t n, uint32_t* puSize, const void** ppData) {
    if (n < 0 || n > 1) return false;
    *puSize = n == 0 ? sizeof(kChunkA) : sizeof(kChunkB);
    *ppData = n == 0 ? static_cast<const void*>(kChunkA) : kChunkB;
    return true;
  };
  // The length ends in .9 so that the name shows what happens to the fraction: it is cut off,
  // giving 75 and not 76.
  s.pfnLength = [] { return 75.9f; };
  return s;
}
}  // namespace

// The replay save writes the recording's chunks one after the other under the replay's name
// (its length, mission and aircraft) and the user's id; the list finds it. Without a recording,
// or while saving is off, nothing is written.
TEST_F(SaveDataTest, TheReplaySaveStoresTheRecordingUnderItsNameAndTheListFindsIt) {
  savetest::Dialogs dialogs;
  savetest::Scope scope(dialogs);
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMission = property.GetCurrentPlay().nMissionId;
  property.GetCurrentPlay().nMissionId = 7;
  const int32_t nAircraft = GetCurrentSetupRecord().anWord[5];
  // The word packs two numbers, and the replay name takes the upper half, 12, as the aircraft
  // number; the lower half, 1, does not appear there.
  GetCurrentSetupRecord().anWord[5] = (12 << 16) | 1;
  COrv7SaveLoadManager::SetReplaySource(TwoChunkRecording());
  // The settings changed here are global, and a failed ASSERT leaves the test early, so a
  // destructor puts them back. It is declared after the scope and the dialogs and therefore runs
  // before theirs.
  struct Restore {
    int32_t nMission, nAircraft;
    ~Restore() {
      GetCurrentSetupRecord().anWord[5] = nAircraft;
      COrv7SaveLoadManager::SetReplaySource({});
      COrv7Property::GetInstance().GetCurrentPlay().nMissionId = nMission;
      COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1;
      g_bRecording = true;
    }
  } restore{nMission, nAircraft};

  // Job 4 is the replay save. The name it made up is read from the manager and parsed again, so
  // the writer and the parser of names are checked against each other.
  ASSERT_EQ(savetest::Run(4), 0);
  const std::string name = slm.GetSavedReplayName();
  ReplayFileInfo info{};
  ASSERT_EQ(COrv7SaveLoadManager::ParseReplayName(&info, name.c_str()), 1) << name;
  EXPECT_EQ(info.length, 75);
  EXPECT_EQ(info.missionId, 7);
  EXPECT_EQ(info.aircraftNumber, 12);
  char szSuffix[32];
  std::snprintf(szSuffix, sizeof(szSuffix), "_%016" PRIx64, kUserId);
  EXPECT_EQ(name.substr(name.size() - std::strlen(szSuffix)), szSuffix);
  std::vector<uint8_t> stored(16);
  // The buffer has room for 16 bytes but 5 come back, so the file is exactly the 3 + 2 bytes of
  // the chunks, with no header and no padding.
  EXPECT_EQ(SteamRemoteStorage()->FileRead(name.c_str(), stored.data(), 16), 5);
  stored.resize(5);
  EXPECT_EQ(stored, (std::vector<uint8_t>{1, 2, 3, 9, 8}));

  // Each name takes 256 bytes, and there is room for 4. Job 6 fills the list and the count in the
  // manager.
  std::vector<char> names(256 * 4);
  slm.m_pReplayNames = names.data();
  slm.m_nReplayNameCapacity = 4;
  ASSERT_EQ(savetest::Run(6), 0);
  EXPECT_EQ(slm.m_nReplayCount, 1);
  EXPECT_STREQ(names.data(), name.c_str());
  // The manager outlives this test and the buffer does not, so the pointer, the room and the count
  // are cleared before names goes away.
  slm.m_pReplayNames = nullptr;
  slm.m_nReplayNameCapacity = 0;
  slm.m_nReplayCount = 0;

  const int nWrites = steamsim::RemoteCalls(RemoteOp::Write);
  g_bRecording = false;
  EXPECT_EQ(savetest::Run(4), -1);
  // The recording is available again before saving is switched off, so the second refusal can come
  // only from the switch.
  g_bRecording = true;
  property.m_console.m_bSaveEnabled = 0;
  EXPECT_EQ(savetest::Run(4), -1);
  EXPECT_EQ(steamsim::RemoteCalls(RemoteOp::Write), nWrites);
}

// A replay whose aircraft the game cannot fly is refused before the storage is read; the title
// carries the replay subtitle, the time stamp and the aircraft's name; the delete removes the
// named file and a name that names nothing fails and is cleared.
TEST_F(SaveDataTest, TheReplayJobsCheckTheAircraftNameItInTheTitleAndDelete) {
  savetest::Dialogs dialogs;
  savetest::Scope scope(dialogs);
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  const int32_t nAircraft = GetCurrentSetupRecord().anWord[5];
  GetCurrentSetupRecord().anWord[5] = (12 << 16) | 1;
  const int32_t nMission = COrv7Property::GetInstance().GetCurrentPlay().nMissionId;
  COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 7;
  COrv7SaveLoadManager::SetReplaySource(TwoChunkRecording());
  // These are static so that the callback can reach them without a capture. It keeps the id it was
  // asked about and answers that the aircraft cannot be flown.
  static uint32_t s_uAsked = 0;
  static bool s_bAvailable = false;
  COrv7SaveLoadManager::SReplayAircraft aircraft;
  aircraft.pfnAvailable = [](uint32_t uId) {
    s_uAsked = uId;
    return s_bAvailable;
  };
  COrv7SaveLoadManager::SetReplayAircraft(aircraft);
  slm.SetSaveFileReplaySubTitle(u"Replay");
  struct Restore {
    int32_t nAircraft, nMission;
    ~Restore() {
      GetCurrentSetupRecord().anWord[5] = nAircraft;
      COrv7Property::GetInstance().GetCurrentPlay().nMissionId = nMission;
      COrv7SaveLoadManager::SetReplaySource({});
      COrv7SaveLoadManager::SetReplayAircraft({});
      GetSaveLoadManager().SetSaveFileReplaySubTitle(u"");
      GetSaveLoadManager().SetSaveName("");
    }
  } restore{nAircraft, nMission};

  char16_t szTitle[64];
  slm.MakeReplayTitle(szTitle, sizeof(szTitle));
  EXPECT_EQ(std::u16string(szTitle), u"Replay 2014/12/31 23:59:59 Falke");  // the text language JP
  // The size is in bytes: 16 bytes hold 8 characters of two bytes each, which is the subtitle with
  // its space, 7 characters, and the terminator. A longer title is cut off and still ends
  // properly.
  slm.MakeReplayTitle(szTitle, 16);
  EXPECT_EQ(std::u16string(szTitle), u"Replay ");

  // The replay is stored for real first, so the load that follows is refused because of the
  // aircraft and not because the file is missing.
  ASSERT_EQ(savetest::Run(4), 0);
  const std::string name = slm.GetSavedReplayName();
  ASSERT_TRUE(SteamRemoteStorage()->FileExists(name.c_str()));
  slm.SetSaveName(name.c_str());
  const int nReads = steamsim::RemoteCalls(RemoteOp::Read);
  EXPECT_EQ(savetest::Run(3), -1);
  // The read count has not moved: the aircraft comes from the name alone, and the refusal takes
  // place before any byte is read.
  EXPECT_EQ(steamsim::RemoteCalls(RemoteOp::Read), nReads);
  EXPECT_EQ(dialogs.Messages(), (std::vector<int32_t>{215, 224, 216}));
  // The question carries the whole packed word, both halves, and not just the aircraft number.
  // After the refusal the chosen name is cleared and no image is held.
  EXPECT_EQ(s_uAsked, (12u << 16) | 1u);
  EXPECT_STREQ(slm.GetReplayName(), "");
  EXPECT_EQ(GetReplayViewerInfo().GetImage(), nullptr);

  // The same name is deleted twice: the first run removes the file and keeps the name, the second
  // finds nothing, fails and clears it. A name with a path and an empty name end like the second
  // run.
  const struct {
    const char* pszName;
    int32_t nStatus;
    bool bCleared;
  } deletes[] = {{name.c_str(), 0, false}, {name.c_str(), -1, true}, {"../savedata", -1, true}, {"", -1, true}};
  for (const auto& d : deletes) {
    slm.SetSaveName(d.pszName);
    // Job 5 asks before it deletes, so the answer is given again ahead of each run.
    dialogs.Answer(220, 1);
    EXPECT_EQ(savetest::Run(5), d.nStatus) << d.pszName;
    EXPECT_EQ(slm.GetReplayName()[0] == 0, d.bCleared) << d.pszName;
  }
  EXPECT_FALSE(SteamRemoteStorage()->FileExists(name.c_str()));
}

// The save job writes the whole record, the campaign's suspended flag and checkpoint with it;
// the load job at start-up reads it back and hands it to the installed routine. A missing file
// or saving switched off leaves the record as it is.
TEST_F(SaveDataTest, TheSaveAndLoadJobsCarryTheCampaignCheckpoint) {
  savetest::Dialogs dialogs;
  savetest::Scope scope(dialogs);
  static int s_nLoaded = 0;
  // The counter is static for the callback's sake and would keep its value if the test ran twice
  // in one process.
  s_nLoaded = 0;
  COrv7SaveLoadManager::SetSaveDataLoadedRoutine([] { ++s_nLoaded; });
  struct Restore {
    ~Restore() {
      COrv7SaveLoadManager::SetSaveDataLoadedRoutine(nullptr);
      COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1;
      GetSaveRecord().Reset();
    }
  } restore;
  dialogs.Answer(203, 1);  // no save yet: made anew
  EXPECT_EQ(savetest::Run(1), 0);
  // Making a new save counts as success for the job, but nothing was loaded, so the routine is not
  // called.
  EXPECT_EQ(s_nLoaded, 0);
  COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
  // The suspended flag and two words deep inside the checkpoint stand for the whole block; all
  // three have to survive the trip through the file.
  campaign.m_mission.m_nSuspended = 1;
  campaign.GetCheckpoint().entryBlock.auHead[1] = 1;
  campaign.GetCheckpoint().entryBlock.aEntries[2].auWords[0] = 7;
  EXPECT_EQ(savetest::Run(2), 0);
  GetSaveRecord().Reset();
  // The reference stays valid because the reset clears the record in place. This check proves that
  // the values are gone, so the ones seen after the next job come from the file.
  ASSERT_EQ(campaign.m_mission.m_nSuspended, 0);
  EXPECT_EQ(savetest::Run(1), 0);
  EXPECT_EQ(s_nLoaded, 1);
  EXPECT_EQ(campaign.m_mission.m_nSuspended, 1);
  EXPECT_EQ(campaign.GetCheckpoint().entryBlock.auHead[1], 1u);
  EXPECT_EQ(campaign.GetCheckpoint().entryBlock.aEntries[2].auWords[0], 7u);
  // Saving off: neither job touches the storage or the record.
  COrv7Property::GetInstance().m_console.m_bSaveEnabled = 0;
  // The record in memory now differs from the stored one, 0 against 1. A save that went through
  // would put the 0 in the file, and a load that went through would bring back the 1, so both
  // mistakes would be seen.
  campaign.m_mission.m_nSuspended = 0;
  EXPECT_EQ(savetest::Run(2), -1);
  EXPECT_EQ(savetest::Run(1), -1);
  EXPECT_EQ(s_nLoaded, 1);
  EXPECT_EQ(campaign.m_mission.m_nSuspended, 0);
  COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1;
  EXPECT_EQ(savetest::Run(1), 0);
  EXPECT_EQ(campaign.m_mission.m_nSuspended, 1) << "the stored record is still the one saved";
}
