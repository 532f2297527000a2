/*
 * Checks how the default bindings travel between default_input.ini and the manager's twelve
 * default sets. Reading walks the text line by line: a section header or a device line picks the
 * set that the following lines fill. Saving writes the sets back in a fixed layout, and a built-in
 * set supplies the content when there is no file. The manager loads the file while it is being
 * built, so a test that wants another file must write it first or load again.
 */
#include "game/input/BindingFixture.h"

using bindingtest::BindingTest;
using bindingtest::ReadAll;
using bindingtest::WriteAll;

namespace {

class DefaultBindingsTest : public BindingTest {
protected:
  CControllerManagerX360 m;
};

// The twelve default sets in file order.
std::vector<const BindingSet*> DefaultSets(const CControllerManagerX360& m) {
  return {&m.m_defaultMenuKeys,      &m.m_defaultPlaneKeys,     &m.m_defaultHeliKeys,     &m.m_defaultGunnerKeys,
          &m.m_defaultMenuMouse,     &m.m_defaultPlaneMouse,    &m.m_defaultHeliMouse,    &m.m_defaultGunnerMouse,
          &m.m_defaultMenuJoystick,  &m.m_defaultPlaneJoystick, &m.m_defaultHeliJoystick, &m.m_defaultGunnerJoystick};
}

TEST_F(DefaultBindingsTest, SectionsAndDevices) {
  // The last line has no line end and must still be read.
  ReadDefaults(m, "[[default_joystick_plane_input]]\nPITCH_DOWN= 411");
  for (const BindingSet* p : DefaultSets(m)) {
    if (p == &m.m_defaultPlaneJoystick)
      EXPECT_EQ(*p, (BindingSet{{0x1, 411}}));
    else
      EXPECT_TRUE(p->empty());
  }
  // Lines before any header go to the menu keys, so BACK lands there. The _M_ line ends the
  // helicopter mouse section, and START goes to that device's menu profile.
  ReadDefaults(m, "BACK= 8\n[[default_mouse_heli_input]]\nOK/FIRE= 351\n_M_Pad Stick\nSTART= 4096\n");
  EXPECT_EQ(m.m_defaultMenuKeys, (BindingSet{{0x8000, 8}}));
  EXPECT_EQ(m.m_defaultHeliMouse, (BindingSet{{0x100, 351}}));
  EXPECT_TRUE(m.HasDefaultMenuDevice("Pad Stick"));
  EXPECT_EQ(m.GetMenuDeviceBindings("Pad Stick"), (BindingSet{{0x10000, 4096}}));
  // The reset empties the sets but keeps the default device lists.
  ReadDefaults(m, "");
  EXPECT_TRUE(m.m_defaultHeliMouse.empty());
  EXPECT_TRUE(m.HasDefaultMenuDevice("Pad Stick"));
}

// Without AZERTY the lines between #FR and #ENDFR are passed over. With AZERTY everything up to
// #FR is passed over, and reading goes on from there to the end, past #ENDFR. For the first text
// that gives PITCH_UP 2, THROTTLE_UP 90 and PITCH_DOWN 3.
TEST_F(DefaultBindingsTest, FrenchBlock) {
  const char kFile[] =
      "[[default_player_plane_input]]\nPITCH_UP= 1\n#FR\nPITCH_UP= 2\nTHROTTLE_UP= 90\n#ENDFR\nPITCH_DOWN= 3";
  struct Case {
    const char* text;
    bool azerty;
    BindingSet menu, plane;
  };
  // A marker must fill its line: "#FR" with a trailing space is no marker, so PITCH_UP is read,
  // while a carriage return before the line end does no harm.
  const Case cases[] = {
      {kFile, false, {}, {{0x1, 1}, {0x2, 3}}},
      // The header before the marker is passed over too: the French lines go to the menu set.
      {kFile, true, {{0x1, 2}, {0x2, 3}, {0x10, 90}}, {}},
      {"#FR\n[[default_player_plane_input]]\nPITCH_UP= 2\n#ENDFR\nPITCH_DOWN= 3", true, {}, {{0x1, 2}, {0x2, 3}}},
      // After the French block, later markers are lines without effect.
      {"#FR\nPITCH_UP= 2\n#FR\n#ENDFR\nPITCH_DOWN= 3", true, {{0x1, 2}, {0x2, 3}}, {}},
      // The French keyboard without a block: everything passed over.
      {"PITCH_UP= 1\n[[default_player_plane_input]]\nPITCH_UP= 1", true, {}, {}},
      // No end marker: the rest is passed over.
      {"PITCH_UP= 1\n#FR\nPITCH_DOWN= 3", false, {{0x1, 1}}, {}},
      {"#ENDFR\nPITCH_UP= 1", false, {{0x1, 1}}, {}},
      {"#FR \nPITCH_UP= 1", false, {{0x1, 1}}, {}},
      {"#FR\r\nPITCH_UP= 1\r\n#ENDFR\r\nPITCH_DOWN= 2", false, {{0x2, 2}}, {}},
  };
  for (const Case& c : cases) {
    // Set by hand because the constructor takes it from the thread's keyboard layout.
    m.m_bAzerty = c.azerty ? 1 : 0;
    ReadDefaults(m, c.text);
    EXPECT_EQ(m.m_defaultMenuKeys, c.menu) << c.text << " " << c.azerty;
    EXPECT_EQ(m.m_defaultPlaneKeys, c.plane) << c.text << " " << c.azerty;
  }
}

// Codes are written in decimal, so 0x1B appears as 27. Empty sets still get their header, and the
// text ends without a line break. The helicopter profile gets a block, while the registered menu
// profile "Pad" adds none.
TEST_F(DefaultBindingsTest, WriterFormat) {
  m.m_defaultMenuKeys = {{0x10, 0x1B}};
  m.m_defaultGunnerMouse = {{0x1, 307}};
  BindingSet stick{{0x1, 411}};
  m.SetDefaultHeliDevice("Stick", &stick);
  m.PutDefaultMenuDeviceSet("Pad", &stick);
  m.m_defaultMenuDevices = {"Pad"};
  m.SaveDefaultBindings();
  EXPECT_EQ(ReadAll(m_root / "default_input.ini"),
            "\n[[default_input]]\n\nTHROTTLE_UP= 27"
            "\n\n[[default_player_plane_input]]\n\n\n[[default_player_heli_input]]\n"
            "\n\n[[default_player_gunner_input]]\n"
            "\n[[default_mouse_input]]\n\n\n[[default_mouse_plane_input]]\n\n\n[[default_mouse_heli_input]]\n"
            "\n\n[[default_mouse_gunner_input]]\n\nPITCH_UP= 307"
            "\n\n[[default_joystick_input]]\n\n\n[[default_joystick_plane_input]]\n"
            "\n\n[[default_joystick_heli_input]]\n\n\n[[default_joystick_gunner_input]]\n"
            "\n\n_H_Stick\n\nPITCH_DOWN= 411");
}

TEST_F(DefaultBindingsTest, LoadOrCreateWritesTheBuiltInSet) {
  m.LoadOrCreateDefaultBindings();
  const std::string text = ReadAll(m_root / "default_input.ini");
  size_t nSections = 0;
  // The file begins with a line break, so this search also counts the first header.
  for (size_t at = text.find("\n[["); at != std::string::npos; at = text.find("\n[[", at + 1)) ++nSections;
  EXPECT_EQ(nSections, 12u);
  const size_t p = text.find("\n\n_P_T.Flight Hotas X\n");
  const size_t h = text.find("\n\n_H_T.Flight Hotas X\n");
  const size_t g = text.find("\n\n_G_T.Flight Hotas X\n");
  ASSERT_NE(p, std::string::npos);
  EXPECT_LT(text.find("[[default_joystick_gunner_input]]"), p);
  EXPECT_LT(p, h);
  EXPECT_LT(h, g);
  // Each block repeats its mode's generic joystick section.
  const size_t planeSection = text.find("[[default_joystick_plane_input]]\n");
  const size_t heliSection = text.find("\n\n[[default_joystick_heli_input]]");
  // 33 is the length of the section header with its line end. The search for the next header
  // includes the two line breaks before it, so they stay out of the compared text.
  const std::string planeLines = text.substr(planeSection + 33, heliSection - planeSection - 33);
  // 22 is the length of the device line with the two line breaks before it and the one after.
  EXPECT_EQ(text.substr(p + 22, h - p - 22), planeLines);
  EXPECT_NE(planeLines.find("\nFUNCTION2= 65536"), std::string::npos);
  // After the built-in fill, the profile is the generic joystick set itself, so a change to one
  // shows in the other. Reading the file back gives equal content in a separate set.
  EXPECT_EQ(&m.FindPlaneDeviceSet("T.Flight Hotas X"), &m.m_defaultPlaneJoystick);

  // Read back: the same sets, the profiles now sets of their own.
  CControllerManagerX360 back;  // reads default_input.ini as it is built
  const std::vector<const BindingSet*> a = DefaultSets(m), b = DefaultSets(back);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(*a[i], *b[i]) << i;
  EXPECT_EQ(back.m_defaultPlaneJoystick.at(0x8000000), 65536);
  EXPECT_EQ(back.FindGunnerDeviceSet("T.Flight Hotas X"), back.m_defaultGunnerJoystick);
  EXPECT_NE(&back.FindGunnerDeviceSet("T.Flight Hotas X"), &back.m_defaultGunnerJoystick);
  // Writing what was read must give the same text byte for byte.
  EXPECT_EQ(FormatDefaultBindings(back), text);
  // An existing file is read, not written again.
  WriteAll(m_root / "default_input.ini", "START= 32");
  back.LoadOrCreateDefaultBindings();
  // One binding is all there is: the built-in set must not fill up a short file.
  EXPECT_EQ(back.m_defaultMenuKeys, (BindingSet{{0x10000, 32}}));
  EXPECT_EQ(ReadAll(m_root / "default_input.ini"), "START= 32");
}

// Spot checks of the built-in tables, including two helicopter actions that share keys with two
// others and a menu set without action 0x1.
TEST_F(DefaultBindingsTest, BuiltInSetSamples) {
  m.FillBuiltInDefaultBindings();
  EXPECT_EQ(m.m_defaultHeliKeys.at(0x40), m.m_defaultHeliKeys.at(0x4));
  EXPECT_EQ(m.m_defaultHeliKeys.at(0x80), m.m_defaultHeliKeys.at(0x8));
  EXPECT_EQ(m.m_defaultPlaneKeys.at(0x1), 0x28);
  EXPECT_EQ(m.m_defaultMenuKeys.count(0x1), 0u);
  EXPECT_EQ(m.m_defaultMenuMouse.at(0x1), 308);
  EXPECT_EQ(m.m_defaultHeliJoystick.at(0x2000), 1024);
  EXPECT_EQ(m.m_defaultGunnerJoystick.at(0x1000), 4);
  EXPECT_EQ(m.m_defaultPlaneJoystick.size(), 27u);
  EXPECT_EQ(m.m_defaultPlaneDevices, (CControllerManagerX360::DeviceList{"T.Flight Hotas X"}));
}

// Ties the data file to the code: a change to the built-in tables or to the writer's layout needs
// the same change in that file.
TEST_F(DefaultBindingsTest, TheDemoDataFileIsTheBuiltInSet) {
  m.FillBuiltInDefaultBindings();
  EXPECT_EQ(ReadAll(std::string(ORV_TEST_DIR) + "/../../../data/demo/default_input.ini"), FormatDefaultBindings(m));
}

TEST_F(DefaultBindingsTest, AFailedSaveLeavesThePreviousFileWhole) {
  WriteAll(m_root / "default_input.ini", "previous");
  m.FillBuiltInDefaultBindings();
  // Armed after the old file is in place, so the failure hits the save's own write. 112 is the
  // Windows error for a full disk.
  SimFilesFailNext(SimFileOp::Write, 112);
  m.SaveDefaultBindings();
  EXPECT_EQ(ReadAll(m_root / "default_input.ini"), "previous");
  // A failed save must not leave its partial file behind either.
  EXPECT_FALSE(std::filesystem::exists(m_root / "default_input.new"));
}

}  // namespace
