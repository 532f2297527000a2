// The cue lists: a cue's WAV is found beside its list first, then in the generated sounds'
// folder (the 16-bit extensible header form read too); every refusal names the list's file and
// line and what it searched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CueList.h"
#include "WavBytes.h"
#include "audiokit/archive.h"
#include "audiokit/cuesheet.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Wav(const std::vector<int16_t>& s, bool bExtensible) {
  return wavfile::MakeMonoWav(s, 22050, bExtensible);
}

// Each test gets a fresh folder acting as the list's, with "gen" inside it as the generated one.
// beside.wav exists in both with different samples, so the samples read show which copy was taken.
class CueList : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Tests within one process
    // reuse the path, so TearDown has to empty it.
    m_dir = fs::temp_directory_path() / ("orv-cues-" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "gen");
    Save("beside.wav", Wav({1, 2, 3}, true));
    Save("gen/beside.wav", Wav({7, 7}, false));
    Save("gen/made.wav", Wav({4, 5}, false));
  }
  void TearDown() override { fs::remove_all(m_dir); }
  void Save(const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream((m_dir / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  cuelist::SoundFolders Folders() const { return {m_dir.string(), (m_dir / "gen").string()}; }
  fs::path m_dir;
};

TEST_F(CueList, ASoundBesideTheListComesFirstThenTheGeneratedFolder) {
  std::vector<uint8_t> sheet;
  size_t nCues = 0;
  std::string error;
  // beside.wav has the extensible header and made.wav the plain one, so this call covers both
  // forms.
  ASSERT_TRUE(cuelist::ReadSheet("cues.txt", "# two sounds\n1 mine -1 0 0 - beside.wav\n2 made -1 0 0 - made.wav\n",
                                 Folders(), &sheet, &nCues, &error))
      << error;
  // The sheet is read back through the kit, so the check is on the samples stored in it.
  std::vector<audiokit::CueDesc> cues;
  ASSERT_TRUE(audiokit::ReadCueSheet(sheet.data(), sheet.size(), &cues));
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].pcm.samples, (std::vector<int16_t>{1, 2, 3}));  // the list's own, not the generated one
  EXPECT_EQ(cues[1].pcm.samples, (std::vector<int16_t>{4, 5}));
  std::vector<uint8_t> archive;
  size_t nSheets = 0, nBanks = 0;
  ASSERT_TRUE(cuelist::ReadArchive("streams.txt", "sheet 1 2\ncue 0 mine -1 0 0 - beside.wav\nbank 3\nwave 0 - made.wav\n",
                                   Folders(), &archive, &nSheets, &nBanks, &error))
      << error;
  EXPECT_EQ(nSheets, 1u);
  // Bank 2 comes from the sheet line and bank 3 from its own line. Both hold a wave 0 without a
  // clash, because indices are counted per bank.
  EXPECT_EQ(nBanks, 2u);
}

TEST_F(CueList, BadListsAreRefusedWithTheirLine) {
  std::vector<uint8_t> cut = Wav({1, 2}, false);
  // Two samples make a 48-byte file whose RIFF size is 40; with one byte gone, 40 + 8 runs past
  // the 47 left.
  cut.pop_back();
  Save("cut.wav", cut);
  const std::string here = m_dir.string(), gen = (m_dir / "gen").string();
  // The NUL case passes its length, 14, because a string built from the bare literal would stop
  // before the NUL.
  struct Case {
    bool bArchive;
    std::string text, message;
  } cases[] = {
      {false, "1 a -1 0 0 - missing.wav\n",
       "cues.txt:1: the sound missing.wav is neither in " + here + " (the list's folder) nor in " + gen},
      {false, "\n1 a -1 0 0 - ../x.wav\n", "cues.txt:2: the sound ../x.wav is not a file name inside the sound folders"},
      {false, "1 a -1 0 0\n", "cues.txt:1: expected id name limit min3d max3d length_ms [sound.wav]"},
      {false, "1 a -1 0 0 -\n", "cues.txt:1: length '-' needs a sound"},
      {false, "1 a -1 0 0 x\n", "cues.txt:1: a bad length x"},
      {false, "1 a -1 0 0 - cut.wav\n", "cues.txt:1: " + here + "/cut.wav: "},
      {false, "1 a -1 0 0 0\n1 a -1 0 0 0\n", "cues.txt: the cues do not make a valid sheet"},
      {false, std::string("1 a -1 0 0 0\n\0", 14), "cues.txt:2: a NUL byte"},
      {true, "cue 1 a -1 0 0 0\n", "cues.txt:1: expected a sheet, bank, cue or wave line"},
      {true, "sheet 1\n", "cues.txt:1: expected sheet ID BANK"},
      {true, "bank 1\nwave 0 - made.wav\nwave 0 - made.wav\n", "cues.txt:3: the wave index is taken"},
      {true, "bank 1\nwave 4096 - made.wav\n", "cues.txt:2: expected wave INDEX length_ms sound.wav"},
      {true, "sheet 1 2\ncue 0 a -1 0 0 - made.wav\ncue 0 b -1 0 0 - made.wav\n",
       "cues.txt:3: the cue's wave index is taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each case, so a message left by an earlier case cannot satisfy a later one.
    std::vector<uint8_t> out;
    size_t a = 0, b = 0;
    std::string error;
    EXPECT_FALSE(c.bArchive ? cuelist::ReadArchive("cues.txt", c.text, Folders(), &out, &a, &b, &error)
                            : cuelist::ReadSheet("cues.txt", c.text, Folders(), &out, &a, &error));
    // A substring match: the cut.wav case fixes the line and path but leaves the WAV reader's
    // reason open.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
