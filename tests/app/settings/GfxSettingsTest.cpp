/*
 * Runs the loading and saving of the graphics settings against real ini files in a temporary home
 * folder, and tests the settings stream reader and writer separately. A typical test writes a
 * text, loads it with a given desktop mode and checks the global g_GraphicsSettings; the save
 * tests compare the file's text. HOME has to point to the temporary folder before anything is
 * loaded or saved. The simulated system version is shared state too, so the fixture sets it before
 * and after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/settings/GfxSettings.h"
#include "app/settings/SettingsStream.h"
#include "core/math/ScreenSize.h"
#include "win32/sim.h"

namespace fs = std::filesystem;

namespace {

// A private HOME with Documents/VESKO, so the settings go to a folder the test owns.
class GfxSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string at once, because the setenv() below may invalidate the pointer that
    // getenv() returned.
    if (const char* p = std::getenv("HOME")) m_oldHome = p;
    // A writable array, since mkdtemp() replaces the X characters in place with the name it has
    // chosen.
    char szTemplate[] = "/tmp/orv_gfx_XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_home = szTemplate;
    setenv("HOME", m_home.c_str(), 1);
    // Stops at VESKO on purpose: the DRVT folder below it is left out, so that tests can see
    // whether loading creates it.
    fs::create_directories(m_home / "Documents" / "VESKO");
    // Version 6.1 allows a full screen start. The test for old systems lowers it.
    win32sim::SetOsVersion(6, 1);
  }
  void TearDown() override {
    win32sim::SetOsVersion(6, 1);
    setenv("HOME", m_oldHome.c_str(), 1);
    fs::remove_all(m_home);
  }
  fs::path Folder() const { return m_home / "Documents" / "VESKO" / "DRVT"; }
  fs::path File() const { return Folder() / "gfx_settings.ini"; }
  // Creates the DRVT folder if needed and replaces any earlier file. Binary mode keeps the line
  // ends exactly as given, which the "\r\n" case relies on.
  void WriteFile(const std::string& text) {
    fs::create_directories(Folder());
    std::ofstream(File(), std::ios::binary) << text;
  }
  // A missing file reads as an empty string, so a comparison with the expected text fails rather
  // than the read itself.
  std::string ReadFile() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Loads the given file text against a 1920 x 1080 at 60 Hz desktop.
  const GraphicsSettings& Load(const std::string& text) {
    WriteFile(text);
    EXPECT_TRUE(LoadGraphicsSettings(1920, 1080, 60));
    // This is the global record, not a copy. A reference kept from an earlier Load() shows the
    // values of the latest one, so check them before loading again.
    return g_GraphicsSettings;
  }

  std::string m_oldHome;
  fs::path m_home;
};

TEST_F(GfxSettingsTest, OnlyTheDisplayLineLeavesEverythingElseAtItsFileDefault) {
  const GraphicsSettings& gs = Load("display_resolution = 1600x900\n");
  EXPECT_EQ(gs.m_nDisplayWidth, 1600);
  EXPECT_EQ(gs.m_nDisplayHeight, 900);
  // The windowed size is 1280 x 720 although the desktop is 1920 x 1080: once a file exists,
  // missing sizes come from fixed defaults and not from the desktop.
  EXPECT_EQ(gs.m_nWindowedWidth, 1280);
  EXPECT_EQ(gs.m_nWindowedHeight, 720);
  EXPECT_EQ(gs.m_nRefreshRate, 60);
  EXPECT_EQ(gs.m_nAspectKind, ASPECT_AUTO);
  EXPECT_EQ(gs.m_fAntialias, 1.0f);
  EXPECT_FALSE(gs.m_bFullScreen);
  EXPECT_FALSE(gs.m_bVsync);
  EXPECT_FALSE(gs.m_bFakeFullScreen);
  EXPECT_FALSE(gs.m_bRequestFullScreen);
  EXPECT_EQ(gs.m_nRenderWidth, 1280u);  // windowed
  EXPECT_EQ(gs.m_nRenderHeight, 720u);
  // Half of the windowed width, 1280 / 2, and not of the display width of 1600.
  EXPECT_EQ(gs.m_nHalfBaseWidth, 640);
  EXPECT_EQ(gs.m_fBaseHeight, 720.0f);
}

TEST_F(GfxSettingsTest, ValueTable) {
  // One file text and the values it must give. A column that the text doesn't address holds the
  // default: automatic aspect, no vsync, 1280 wide, 60 Hz.
  struct Case {
    const char* pszText;
    int32_t nAspect;
    bool bVsync;
    int32_t nWidth;
    int32_t nWindowedWidth;
    int32_t nRefresh;
  };
  // Words must match in full: "16:9x" falls back to automatic, and of the spellings of true only
  // "true" and "TRUE" count. The first line with a key wins, so 16:10 beats the later 4:3. Numbers
  // are read up to the first character that doesn't fit, so "144;" gives 144, and one too large
  // for int32_t stops at INT32_MAX.
  const Case aCases[] = {
      {"aspect_ratio = 16:9 \n", ASPECT_16_9, false, 1280, 1280, 60},
      {"aspect_ratio = 16:9x\n", ASPECT_AUTO, false, 1280, 1280, 60},
      {"aspect_ratio = 16:10\naspect_ratio = 4:3\n", ASPECT_16_10, false, 1280, 1280, 60},
      {"aspect_ratio = 4:3\n", ASPECT_4_3, false, 1280, 1280, 60},
      {"aspect_ratio = 2.35:1\n", ASPECT_235_1, false, 1280, 1280, 60},
      {"aspect_ratio = wide\n", ASPECT_AUTO, false, 1280, 1280, 60},
      {"vsync = TRUE\n", ASPECT_AUTO, true, 1280, 1280, 60},
      {"vsync = true", ASPECT_AUTO, true, 1280, 1280, 60},  // no final line feed
      {"vsync = True\n", ASPECT_AUTO, false, 1280, 1280, 60},
      {"vsync = 1\n", ASPECT_AUTO, false, 1280, 1280, 60},
      {"vsync = true\r\nrefresh_rate = 75\r\n", ASPECT_AUTO, true, 1280, 1280, 75},
      {"vsync =\nvsync = true\n", ASPECT_AUTO, true, 1280, 1280, 60},  // a line without a value is passed over
      // The windowed line also contains "display_resolution": found first, it sets both sizes.
      {"display_resolution_windowed = 800x600\ndisplay_resolution = 1600x900\n", ASPECT_AUTO, false, 800, 800, 60},
      // Non-numeric values convert to 0, which is passed on as is.
      {"display_resolution = widexhigh\nrefresh_rate = fast\n", ASPECT_AUTO, false, 0, 1280, 0},
      {"refresh_rate = 99999999999\n", ASPECT_AUTO, false, 1280, 1280, INT32_MAX},
      {"# comment = 5\nrefresh_rate=144;\n", ASPECT_AUTO, false, 1280, 1280, 144},
  };
  for (const Case& c : aCases) {
    const GraphicsSettings& gs = Load(c.pszText);
    EXPECT_EQ(gs.m_nAspectKind, c.nAspect) << c.pszText;
    EXPECT_EQ(gs.m_bVsync, c.bVsync) << c.pszText;
    EXPECT_EQ(gs.m_nDisplayWidth, c.nWidth) << c.pszText;
    EXPECT_EQ(gs.m_nWindowedWidth, c.nWindowedWidth) << c.pszText;
    EXPECT_EQ(gs.m_nRefreshRate, c.nRefresh) << c.pszText;
  }
}

TEST_F(GfxSettingsTest, AntialiasScalesTheRenderSizeAndBadFactorsAreOne) {
  const GraphicsSettings& gs =
      Load("display_resolution = 1920x1080\nfullscreen_init = true\nantialias = 2\n");
  EXPECT_TRUE(gs.m_bFullScreen);
  EXPECT_TRUE(gs.m_bRequestFullScreen);
  // Full screen renders from the display size, so a factor of 2 gives 1920 * 2 = 3840 by 1080 * 2
  // = 2160.
  EXPECT_EQ(gs.m_nRenderWidth, 3840u);
  EXPECT_EQ(gs.m_nRenderHeight, 2160u);
  EXPECT_EQ(zylib::GetScreenWidth(), 3840.0f);
  EXPECT_EQ(zylib::GetScreenHeight(), 2160.0f);
  EXPECT_FLOAT_EQ(gs.m_fRenderAspect, 3840.0f / 2160.0f);

  // These files leave the game windowed, so the base width is 1280: 1.5 gives 1920 and 0.5 gives
  // 640. Zero, negative, non-finite and non-numeric factors become 1. 4000000 is finite, but 1280
  // * 4000000 = 5120000000 is more than uint32_t holds, so it becomes 1 as well.
  const struct {
    const char* pszValue;
    float fAntialias;
    uint32_t nRenderWidth;
  } aCases[] = {{"1.5", 1.5f, 1920}, {"0.5", 0.5f, 640},  {"abc", 1.0f, 1280}, {"0", 1.0f, 1280},
                {"-2", 1.0f, 1280},  {"nan", 1.0f, 1280}, {"inf", 1.0f, 1280}, {"1e30", 1.0f, 1280},
                {"4000000", 1.0f, 1280}};
  for (const auto& c : aCases) {
    const GraphicsSettings& g = Load(std::string("antialias = ") + c.pszValue + "\n");
    EXPECT_EQ(g.m_fAntialias, c.fAntialias) << c.pszValue;
    EXPECT_EQ(g.m_nRenderWidth, c.nRenderWidth) << c.pszValue;
  }
}

TEST_F(GfxSettingsTest, ZeroAndNegativeSizesDoNotDivide) {
  const GraphicsSettings& gs = Load("display_resolution_windowed = 0x0\n");
  EXPECT_EQ(gs.m_nWindowedWidth, 0);
  EXPECT_EQ(gs.m_nRenderWidth, 0u);
  EXPECT_EQ(gs.m_nRenderHeight, 0u);
  // With a height of 0 there is nothing to divide by, and the aspect is 16:9 instead.
  EXPECT_FLOAT_EQ(gs.m_fRenderAspect, 1.7777778f);
  // A negative width is taken as unsigned, as the render size type is.
  const GraphicsSettings& g2 = Load("display_resolution_windowed = -1x720\n");
  // -1 converted to uint32_t is 0xFFFFFFFF. The factor of 1 must leave it unchanged.
  EXPECT_EQ(g2.m_nRenderWidth, 0xFFFFFFFFu);
  EXPECT_EQ(g2.m_nRenderHeight, 720u);
}

TEST_F(GfxSettingsTest, AnOverlongLineEndsOnlyTheLookupsThatReachIt) {
  // 7 + 1500 = 1507 characters, well over what one line may hold.
  const std::string longLine = "junk = " + std::string(1500, 'z') + "\n";
  const GraphicsSettings& gs = Load("refresh_rate = 75\n" + longLine + "display_resolution = 1600x900\nvsync = true\n");
  // Each key is looked up from the start of the file, so a key above the long line is found before
  // the search reaches it. The keys below it count as missing and keep their defaults.
  EXPECT_EQ(gs.m_nRefreshRate, 75);    // before the long line
  EXPECT_EQ(gs.m_nDisplayWidth, 1280);  // after it: absent
  EXPECT_FALSE(gs.m_bVsync);
  // A line of exactly 1023 characters still fits.
  const std::string fits = "refresh_rate = 50" + std::string(1023 - 17, ' ') + "\n";
  // "refresh_rate = 50" has 17 characters, so the padding brings the line to 1023, and the line
  // feed makes 1024.
  ASSERT_EQ(fits.size(), 1024u);
  EXPECT_EQ(Load(fits).m_nRefreshRate, 50);
  const std::string tooLong = "refresh_rate = 50" + std::string(1024 - 17, ' ') + "\n";
  // One character more and the line no longer fits: the 50 is lost and the default of 60 applies.
  EXPECT_EQ(Load(tooLong).m_nRefreshRate, 60);
}

TEST_F(GfxSettingsTest, OldSystemsStartWindowedAndTheNextSaveWritesFalse) {
  // Under 5.1 the request for full screen is still recorded, but the game starts windowed and
  // renders at 1280 wide.
  win32sim::SetOsVersion(5, 1);
  const GraphicsSettings& gs = Load("display_resolution = 1920x1080\nfullscreen_init = true\n");
  EXPECT_FALSE(gs.m_bFullScreen);
  EXPECT_TRUE(gs.m_bRequestFullScreen);
  EXPECT_EQ(gs.m_nRenderWidth, 1280u);
  ASSERT_TRUE(SaveGraphicsSettings());
  // The save writes the state in effect, not the request, so the "true" in the file is lost after
  // one save on such a system.
  EXPECT_NE(ReadFile().find("fullscreen_init = false\n"), std::string::npos);
  // 5.2 is already new enough, so the check has to look at the minor version as well as the major
  // one.
  win32sim::SetOsVersion(5, 2);
  EXPECT_TRUE(Load("fullscreen_init = true\n").m_bFullScreen);
}

TEST_F(GfxSettingsTest, MissingFileFallsBackToTheDesktopModeAndSaveCreatesIt) {
  ASSERT_FALSE(fs::exists(Folder()));
  ASSERT_TRUE(LoadGraphicsSettings(2560, 1440, 144));
  EXPECT_TRUE(fs::is_directory(Folder()));  // the last level is created
  const GraphicsSettings& gs = g_GraphicsSettings;
  EXPECT_EQ(gs.m_nDisplayWidth, 2560);
  // Without a file the desktop mode fills the windowed size too, and vsync and full screen are on.
  // These differ from the defaults for keys missing in an existing file, which are 1280 x 720 with
  // both off.
  EXPECT_EQ(gs.m_nWindowedHeight, 1440);
  EXPECT_EQ(gs.m_nRefreshRate, 144);
  EXPECT_TRUE(gs.m_bVsync);
  EXPECT_TRUE(gs.m_bFullScreen);
  EXPECT_TRUE(gs.m_bRequestFullScreen);
  EXPECT_EQ(gs.m_nRenderWidth, 2560u);
  EXPECT_EQ(gs.m_fAntialias, 1.0f);
  ASSERT_TRUE(SaveGraphicsSettings());
  EXPECT_EQ(ReadFile(),
            "# --- Display Settings ---\n"
            "display_resolution = 2560x1440\n"
            "display_resolution_windowed = 2560x1440\n"
            "refresh_rate = 144\n"
            "fullscreen_init = true\n"
            "aspect_ratio = auto\n"
            "antialias = 1\n"
            "vsync = true\n"
            "\n# --- Debug Settings ---\n"
            "fake_fullscreen = false\n");
  // The save writes to this name first. It must be gone after a successful save, when the text is
  // in the real file.
  EXPECT_FALSE(fs::exists(Folder() / "gfx_settings.ini.new"));
}

TEST_F(GfxSettingsTest, WithoutTheVeskoFolderNothingIsCreatedAndSaveFails) {
  fs::remove_all(m_home / "Documents" / "VESKO");
  // Loading still succeeds with the desktop mode. Only the last folder level is ever created, so
  // without VESKO there is no place for the file and the save has to report failure.
  ASSERT_TRUE(LoadGraphicsSettings(1920, 1080, 60));
  EXPECT_FALSE(fs::exists(m_home / "Documents" / "VESKO"));
  EXPECT_EQ(g_GraphicsSettings.m_nDisplayWidth, 1920);
  EXPECT_TRUE(g_GraphicsSettings.m_bFullScreen);
  EXPECT_FALSE(SaveGraphicsSettings());
  EXPECT_FALSE(fs::exists(m_home / "Documents" / "VESKO"));
}

TEST_F(GfxSettingsTest, LoadThenSaveRewritesTheCanonicalLayout) {
  // The input has a comment, an unknown key, its own order and no windowed size or full screen
  // line. Saving drops the first two, restores the fixed order and writes out the defaults for the
  // missing keys.
  Load("; my settings\n"
       "vsync = TRUE\n"
       "fake_fullscreen = true\n"
       "antialias = 1.5\n"
       "aspect_ratio = 16:10\n"
       "display_resolution = 1600x900\n"
       "other_key = 3\n"
       "refresh_rate = 75\n");
  ASSERT_TRUE(SaveGraphicsSettings());
  EXPECT_EQ(ReadFile(),
            "# --- Display Settings ---\n"
            "display_resolution = 1600x900\n"
            "display_resolution_windowed = 1280x720\n"
            "refresh_rate = 75\n"
            "fullscreen_init = false\n"
            "aspect_ratio = 16:10\n"
            "antialias = 1.5\n"
            "vsync = true\n"
            "\n# --- Debug Settings ---\n"
            "fake_fullscreen = true\n");
  // The saved file reads back to the same record.
  const std::string saved = ReadFile();
  const GraphicsSettings& gs = Load(saved);
  EXPECT_EQ(gs.m_nAspectKind, ASPECT_16_10);
  EXPECT_TRUE(gs.m_bFakeFullScreen);
  // Loading must leave the file as it is; only a save rewrites it.
  EXPECT_EQ(ReadFile(), saved);
}

TEST_F(GfxSettingsTest, AFailedSaveKeepsThePreviousFile) {
  WriteFile("refresh_rate = 75\n");
  ASSERT_TRUE(LoadGraphicsSettings(1920, 1080, 60));
  // A folder of that name blocks opening the new file, so the save fails before it can touch the
  // old settings. Once the folder is removed, the same save goes through.
  fs::create_directory(Folder() / "gfx_settings.ini.new");  // the new file cannot be opened
  EXPECT_FALSE(SaveGraphicsSettings());
  EXPECT_EQ(ReadFile(), "refresh_rate = 75\n");
  fs::remove(Folder() / "gfx_settings.ini.new");
  EXPECT_TRUE(SaveGraphicsSettings());
  EXPECT_NE(ReadFile().find("refresh_rate = 75\n"), std::string::npos);
}

TEST(SettingsStream, ReaderTokensAndWriterNumbers) {
  char szTemplate[] = "/tmp/orv_stream_XXXXXX";
  ASSERT_NE(mkdtemp(szTemplate), nullptr);
  const std::string path = std::string(szTemplate) + "/a.ini";
  // Widens character by character, which is correct only because this path is plain ASCII.
  std::u16string wide(path.begin(), path.end());
  {
    // The inner block ends the writer's life before the reader opens the same file.
    CSettingsWriter writer(wide.c_str());
    ASSERT_TRUE(writer.IsOpen());
    writer.WriteText("size = {12, 34}; ratio = 1.25:2");
    // WriteText() leaves the line open, and an empty WriteTextLine() ends it. The flag line is
    // likewise ended by WriteUIntLine().
    writer.WriteTextLine("");
    writer.WriteText("flag = ");
    writer.WriteBoolWord(true);
    writer.WriteText(" ");
    // Greater than INT32_MAX, so a writer that went through a signed type would print a negative
    // number.
    writer.WriteUIntLine(4000000000u);
    writer.WriteFloatLine(0.1f);
    // Floats are written with six significant digits, so this comes out as 1.23457e+08 and loses
    // the rest.
    writer.WriteFloatLine(123456789.0f);
    EXPECT_TRUE(writer.Close());
  }
  CSettingsReader reader(wide.c_str());
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.CountLines(), 4);
  ASSERT_NE(reader.FindValueDefault("size", 1), nullptr);
  // The value keeps the closing brace and the semicolon here, while the token calls below give
  // clean numbers from the same line: 0 is "size", 1 is 12, 2 is 34, 3 is "ratio" and 4 is 1.25.
  EXPECT_STREQ(reader.FindValueDefault("size", 1), "34};");
  EXPECT_STREQ(reader.GetTokenString(0), "size");
  EXPECT_EQ(reader.GetTokenInt(1), 12);
  EXPECT_EQ(reader.GetTokenInt(2), 34);
  EXPECT_FLOAT_EQ(reader.GetTokenFloat(4), 1.25f);
  // An index past the last token is no error: the number reads as 0 and the token itself as
  // nullptr.
  EXPECT_EQ(reader.GetTokenInt(9), 0);
  EXPECT_EQ(reader.GetToken(9, " "), nullptr);
  // A successful search makes its line the current one, so tokens 1 and 2 now come from the flag
  // line.
  ASSERT_NE(reader.FindValue("flag", 0, " "), nullptr);
  EXPECT_TRUE(reader.GetTokenBool(1));
  EXPECT_STREQ(reader.GetTokenString(2), "4000000000");
  EXPECT_EQ(reader.FindValue("missing", 0, " "), nullptr);
  // After a failed search, token 1 must no longer give the "true" of the flag line found before.
  EXPECT_FALSE(reader.GetTokenBool(1));
  reader.Close();
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "size = {12, 34}; ratio = 1.25:2\nflag = true 4000000000\n0.1\n1.23457e+08\n");
  fs::remove_all(szTemplate);
}

}  // namespace
