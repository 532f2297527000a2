/*
 * Checks how key, mouse and device bindings are written to and read from the user's text file. A
 * binding set maps an action bit to a key code; a header line selects the set that the NAME= code
 * lines after it fill. Some tests compare the formatted text or parse a string directly, others go
 * through SaveBindings and LoadBindings on real files in the fixture's temporary home. The file
 * tests also cover failing writes, a missing folder and paths at the length limit.
 */
#include "game/input/BindingFixture.h"

using bindingtest::BindingTest;
using bindingtest::ReadAll;
using bindingtest::WriteAll;

namespace {

class BindingFilesTest : public BindingTest {
protected:
  CControllerManagerX360 m;
};

// The six section headers are written even when their sets are empty, while device blocks appear
// only for listed devices.
const char kEmptyUserFile[] =
    "\n\n[[player_plane_input]]\n\n\n[[player_heli_input]]\n\n\n[[player_gunner_input]]\n"
    "\n\n[[mouse_plane_input]]\n\n\n[[mouse_heli_input]]\n\n\n[[mouse_gunner_input]]\n";

TEST_F(BindingFilesTest, WriterFormat) {
  m.SaveBindings();
  EXPECT_EQ(ReadAll(UserFile()), kEmptyUserFile);
  m.m_planeKeys = {{0x10, 87}, {0x1, 40}};
  m.m_gunnerMouse = {{0x100, 351}};
  m.m_planeDevices = {"T.Flight Hotas X"};
  // Device blocks use names of their own: bit 0x2 is written as PITCH_UP here, while the keyboard
  // section uses that name for bit 0x1. Lines come out in ascending bit order, whatever the order
  // of insertion.
  BindingSet stick{{0x40, 412}, {1 << 27, 65536}, {0x2, -1}};
  m.PutPlaneDeviceSet("T.Flight Hotas X", &stick);
  m.SaveBindings();
  EXPECT_EQ(ReadAll(UserFile()),
            "\n\n[[player_plane_input]]\n\nPITCH_UP= 40\nTHROTTLE_UP= 87"
            "\n\n[[player_heli_input]]\n\n\n[[player_gunner_input]]\n"
            "\n\n[[mouse_plane_input]]\n\n\n[[mouse_heli_input]]\n\n\n[[mouse_gunner_input]]\n\nOK/FIRE= 351"
            "\n\n_P_T.Flight Hotas X\n\nPITCH_UP= -1\nYAW LEFT= 412\nFUNCTION2= 65536");
}

TEST_F(BindingFilesTest, WriterSkipsBitsWithoutAKey) {
  // Bit 27 has a name for devices but none for the keyboard, and 3 is two bits at once and so no
  // single action. Both are left out without stopping the entry after them.
  m.m_planeKeys = {{1 << 27, 5}, {3, 7}, {0x1, 40}};
  const std::string text = FormatUserBindings(m);
  EXPECT_NE(text.find("\nPITCH_UP= 40"), std::string::npos);
  EXPECT_EQ(text.find("= 5"), std::string::npos);
  EXPECT_EQ(text.find("= 7"), std::string::npos);
}

TEST_F(BindingFilesTest, BindingLines) {
  struct Case {
    const char* text;
    BindingSet planeKeys;
  };
  // The name must match exactly, case included, and reach right up to the equals sign. The number
  // may have leading blanks and a sign and stops at the first other character, so "   40abc" gives
  // 40; no digits give 0, and values out of range are clamped to the int limits. The last line for
  // an action wins.
  const Case cases[] = {
      {"THROTTLE_UP= 87", {{0x10, 87}}},
      {"PITCH_UP=40", {{0x1, 40}}},
      {"PITCH_UP=   40abc", {{0x1, 40}}},
      {"PITCH_UP=", {{0x1, 0}}},
      {"PITCH_UP= -1", {{0x1, -1}}},
      {"PITCH_UP= +7", {{0x1, 7}}},
      {"PITCH_UP= abc", {{0x1, 0}}},
      {"PITCH_UP= 99999999999", {{0x1, 2147483647}}},
      {"PITCH_UP= -99999999999", {{0x1, -2147483647 - 1}}},
      {"PITCH_UP= 2147483648", {{0x1, 2147483647}}},
      {"PITCH_UP=1=2", {{0x1, 1}}},
      {"PITCH_UP= 40\r", {{0x1, 40}}},
      {"PITCH_UP=1\nPITCH_UP=2", {{0x1, 2}}},
      {"PITCH_UP", {}},
      {"pitch_up= 40", {}},
      {"PITCH_UP = 40", {}},
      {"YAW LEFT= 412", {}},
      {"UNKNOWN= 3", {}},
      {"= 3", {}},
      {"[[player_plane_input]] \nPITCH_UP= 4", {{0x1, 4}}},
      {"[[player_heli_input]] \nPITCH_UP= 4", {{0x1, 4}}},
      {"[[Player_heli_input]]\nPITCH_UP= 4", {{0x1, 4}}},
      {"[[player_heli_input]]\nPITCH_UP= 4", {}},
      {"[[player_heli_input]]\n[[player_plane_input]]\nPITCH_UP= 4", {{0x1, 4}}},
  };
  for (const Case& c : cases) {
    // Lines before any header go to the plane keys. A header with a trailing blank or a different
    // case is not recognised, so its PITCH_UP still lands there.
    ReadUser(m, c.text);
    EXPECT_EQ(m.m_planeKeys, c.planeKeys) << c.text;
  }
}

TEST_F(BindingFilesTest, ALineLongerThanTheBufferIsDroppedWhole) {
  // The tail of a dropped line never reads as a line of its own.
  const std::string longLine = std::string(CBindingLineReader::kLineBufferSize, 'x') + "\nPITCH_DOWN= 2";
  // 9 characters of name, the padding and one digit add up to one less than the buffer size, the
  // longest line that is kept.
  const std::string tail = "PITCH_UP=" + std::string(CBindingLineReader::kLineBufferSize - 11, ' ') + "9";
  struct Case {
    std::string text;
    BindingSet planeKeys;
  };
  // In the second case 513 blanks fill the buffer before PITCH_UP= 9 comes, so bit 0x1 would
  // appear if the rest of the line were parsed by itself.
  const Case cases[] = {
      {longLine, {{0x2, 2}}},
      {std::string(CBindingLineReader::kLineBufferSize + 1, ' ') + "PITCH_UP= 9\nPITCH_DOWN= 2", {{0x2, 2}}},
      {tail, {{0x1, 9}}},                                  // 511 characters: kept
      {tail + "\r\nPITCH_DOWN= 2", {{0x1, 9}, {0x2, 2}}},  // its CR does not count
      {tail + " \nPITCH_DOWN= 2", {{0x2, 2}}},        // 512: dropped
      {std::string(20000, 'y') + "PITCH_UP= 9", {}},
  };
  for (const Case& c : cases) {
    ReadUser(m, c.text);
    EXPECT_EQ(m.m_planeKeys, c.planeKeys) << c.text.size();
  }
}

TEST_F(BindingFilesTest, DeviceHeaders) {
  ReadUser(m,
           "_P_T.Flight Hotas X\nYAW LEFT= 412\nPITCH_UP= 1\n"
           "[[player_heli_input]]\nYAW_L= 65\n"
           "_P_T.Flight Hotas X\nPITCH_UP= 2\nFIRE_GUN= 4\n"
           "_H_\nFIRE_GUN= 8\n"
           "_G_Two  Blanks \nSELECT= 2048");
  EXPECT_EQ(m.m_planeDevices, (CControllerManagerX360::DeviceList{"T.Flight Hotas X"}));
  // The second block adds to the first instead of replacing it: YAW LEFT survives, and PITCH_UP
  // changes from 1 to 2.
  EXPECT_EQ(m.FindPlaneDeviceSet("T.Flight Hotas X"), (BindingSet{{0x40, 412}, {0x2, 2}, {0x100, 4}}));
  EXPECT_EQ(m.m_heliKeys, (BindingSet{{0x40, 65}}));
  // A header with nothing after its prefix is valid and names a device with an empty name.
  EXPECT_EQ(m.m_heliDevices, (CControllerManagerX360::DeviceList{""}));
  EXPECT_EQ(*m.m_heliDeviceSets.at(""), (BindingSet{{0x100, 8}}));
  // The name is kept exactly as written, with its double and trailing blanks.
  EXPECT_EQ(m.FindGunnerDeviceSet("Two  Blanks "), (BindingSet{{0x8000, 2048}}));
  // One block for the name that came twice.
  const std::string text = FormatUserBindings(m);
  EXPECT_EQ(text.find("_P_T.Flight"), text.rfind("_P_T.Flight"));
}

TEST_F(BindingFilesTest, ControlCharactersInADeviceHeaderSelectNothing) {
  ReadUser(m, "PITCH_UP= 1\n_P_Bad\x01Name\nPITCH_UP= 2\n_P_Tab\tName\nPITCH_UP= 3\n[[player_plane_input]]\nTHROTTLE_UP= 4");
  EXPECT_TRUE(m.m_planeDevices.empty());
  EXPECT_TRUE(m.m_planeDeviceSets.empty());
  // After a rejected header the lines go nowhere until the next valid one, so the values 2 and 3
  // are lost instead of overwriting the 1.
  EXPECT_EQ(m.m_planeKeys, (BindingSet{{0x1, 1}, {0x10, 4}}));
  // A name that slipped into a list is never written into a header.
  m.m_planeDevices.push_back("Evil\r\n[[player_plane_input]]\nPITCH_UP= 9");
  const std::string text = FormatUserBindings(m);
  // Written out, the line breaks in this name would form a section of their own, and the next load
  // would set PITCH_UP to 9.
  EXPECT_EQ(text.find("Evil"), std::string::npos);
  EXPECT_EQ(text.find("_P_"), std::string::npos);
}

TEST_F(BindingFilesTest, LoadReplacesKeysAndProfilesAndKeepsMouseSets) {
  WriteAll(UserFile(), "[[mouse_heli_input]]\r\nOK/FIRE= 351\r\n");
  m.LoadBindings();
  m.m_planeKeys = {{0x1, 1}};
  m.m_planeDevices = {"Old"};
  WriteAll(UserFile(), "[[player_gunner_input]]\nLOCKON= 69");
  m.LoadBindings();
  EXPECT_TRUE(m.m_planeKeys.empty());
  EXPECT_TRUE(m.m_planeDevices.empty());
  EXPECT_EQ(m.m_gunnerKeys, (BindingSet{{0x1000, 69}}));
  // The second file has no mouse section, so this entry is left from the first load.
  EXPECT_EQ(m.m_heliMouse, (BindingSet{{0x100, 351}}));
  // A missing file: empty user keys and profiles, the mouse sets as they were.
  std::filesystem::remove(UserFile());
  m.LoadBindings();
  EXPECT_TRUE(m.m_gunnerKeys.empty());
  EXPECT_EQ(m.m_heliMouse, (BindingSet{{0x100, 351}}));
  WriteAll(UserFile(), "\n\n\r\n");
  m.LoadBindings();
  EXPECT_TRUE(m.m_gunnerKeys.empty());
}

TEST_F(BindingFilesTest, SaveThenLoadGivesTheSameBindings) {
  m.m_planeKeys = {{0x1, 0x28}, {0x2, 0x26}, {0x4000000, 0x20}};
  m.m_heliKeys = {{0x100, 0xA2}};
  m.m_planeMouse = {{0x1, 306}, {0x100, 351}};
  m.m_gunnerMouse = {{0x1000, 352}};
  m.SetPlaneDeviceSet("Zeta", BindingSet{{0x40, 412}, {0x40000000, 2}});
  m.SetPlaneDeviceSet("Alpha", BindingSet{{0x1, 411}});
  m.SetHeliDeviceSet("Alpha", BindingSet{{0x1, 401}});
  m.SetGunnerDeviceSet("", BindingSet{{0x8, 400}});
  m.SaveBindings();
  // Loading into a second manager makes sure that nothing compared below was simply still in
  // memory.
  CControllerManagerX360 back;
  back.LoadBindings();
  EXPECT_EQ(back.m_planeKeys, m.m_planeKeys);
  EXPECT_EQ(back.m_heliKeys, m.m_heliKeys);
  EXPECT_EQ(back.m_planeMouse, m.m_planeMouse);
  EXPECT_EQ(back.m_gunnerMouse, m.m_gunnerMouse);
  // Devices keep the order in which they were added and are not sorted by name.
  EXPECT_EQ(back.m_planeDevices, (CControllerManagerX360::DeviceList{"Zeta", "Alpha"}));
  EXPECT_EQ(back.FindPlaneDeviceSet("Zeta"), (BindingSet{{0x40, 412}, {0x40000000, 2}}));
  EXPECT_EQ(back.FindHeliDeviceSet("Alpha"), (BindingSet{{0x1, 401}}));
  EXPECT_EQ(*back.m_gunnerDeviceSets.at(""), (BindingSet{{0x8, 400}}));
  // Comparing the whole text also covers the sets that are not checked one by one.
  EXPECT_EQ(FormatUserBindings(back), FormatUserBindings(m));
}

TEST_F(BindingFilesTest, PerUserFile) {
  m.m_heliKeys = {{0x1, 0x57}};
  m.SaveUserBindings(0x00000001u, 0x01100001u);
  // The first argument is the low half and the second the high half of a 64-bit id, and the file
  // name has it in decimal: 0x0110000100000001 is 76561197960265729.
  const std::filesystem::path file = Folder() / "input_76561197960265729.ini";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  CControllerManagerX360 back;
  back.LoadUserBindings(0x00000001u, 0x01100001u);
  EXPECT_EQ(back.m_heliKeys, m.m_heliKeys);
  // No fallback to the shared file.
  WriteAll(UserFile(), "[[player_heli_input]]\nPITCH_UP= 1");
  back.LoadUserBindings(2, 0);
  EXPECT_TRUE(back.m_heliKeys.empty());
}

TEST_F(BindingFilesTest, AFailedSaveLeavesThePreviousFileWhole) {
  WriteAll(UserFile(), "previous");
  m.m_planeKeys = {{0x1, 1}};
  struct Case {
    SimFileOp op;
  };
  for (const Case& c : {Case{SimFileOp::Open}, Case{SimFileOp::Write}, Case{SimFileOp::Move}}) {
    // Clears what the previous round set up, so exactly one kind of operation fails in each round.
    SimFilesReset();
    SimFilesFailNext(c.op, 112);
    m.SaveBindings();
    EXPECT_EQ(ReadAll(UserFile()), "previous") << static_cast<int>(c.op);
    // The new text goes to input.new and is then moved over input.ini, so a failure at any of the
    // three steps must not leave that file behind.
    EXPECT_FALSE(std::filesystem::exists(Folder() / "input.new")) << static_cast<int>(c.op);
  }
  SimFilesReset();
  m.SaveBindings();
  EXPECT_NE(ReadAll(UserFile()).find("PITCH_UP= 1"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Folder() / "input.new"));
}

TEST_F(BindingFilesTest, AMissingFolderWritesNothing) {
  std::filesystem::remove_all(Folder());
  m.SaveBindings();
  // Saving does not create the folder again.
  EXPECT_FALSE(std::filesystem::exists(Folder()));
}

TEST_F(BindingFilesTest, ADocumentsPathTooLongForTheBufferFailsCleanly) {
  // Documents\VESKO\DRVT\input.ini needs 21 characters after the Documents folder, and the
  // path buffer holds 255.
  struct Case {
    size_t documentsLength;
    bool fits;
  };
  // 234 + 21 = 255 just fits and 235 + 21 = 256 does not; at 259 the Documents path alone is
  // already too long.
  for (const Case& c : {Case{234, true}, Case{235, false}, Case{259, false}}) {
    std::string home = (m_root / "long").string();
    // Pads the home path until adding "/Documents", 10 characters, gives the wanted length. Names
    // stay at 100 characters or fewer because file systems limit a single name, and a last missing
    // character extends the current name, since a slash alone would add no folder.
    while (home.size() + 10 < c.documentsLength) {
      const size_t nLeft = c.documentsLength - 10 - home.size();
      home += nLeft == 1 ? std::string("x") : "/" + std::string(std::min<size_t>(nLeft - 1, 100), 'h');
    }
    const std::filesystem::path folder = std::filesystem::path(home) / "Documents" / "VESKO" / "DRVT";
    ASSERT_EQ((std::filesystem::path(home) / "Documents").string().size(), c.documentsLength);
    std::filesystem::create_directories(folder);
    setenv("HOME", home.c_str(), 1);
    WriteAll(folder / "input.ini", "PITCH_UP= 3");
    m.m_planeKeys = {{0x1, 1}};
    m.LoadBindings();
    // When the path does not fit, the load still empties the keys set just above.
    EXPECT_EQ(m.m_planeKeys, (c.fits ? BindingSet{{0x1, 3}} : BindingSet{})) << c.documentsLength;
    m.m_planeKeys = {{0x2, 2}};
    m.SaveBindings();
    // The file keeps its old text exactly when the path does not fit.
    EXPECT_EQ(ReadAll(folder / "input.ini") == "PITCH_UP= 3", !c.fits) << c.documentsLength;
    std::filesystem::remove_all(m_root / "long");
  }
}

}  // namespace
