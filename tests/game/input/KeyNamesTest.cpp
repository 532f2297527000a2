#include "game/input/KeyNames.h"

#include "game/input/BindingFixture.h"

using bindingtest::BindingTest;

namespace {

class KeyNamesTest : public BindingTest {};

int32_t French() { return 2; }
int32_t Italian() { return 3; }

TEST(ActionFinders, ByTable) {
  struct Case {
    const char* name;
    int32_t key, mouse, joystick;
  };
  const Case cases[] = {
      {"PITCH_UP", 0, 0, 1},
      {"PITCH_DOWN", 1, 1, 0},
      {"YAW_L", 6, 6, -1},
      {"YAW LEFT", -1, -1, 6},
      {"YAW RIGHT", -1, -1, 7},
      {"FUNCTION5", -1, -1, 30},
      {"FUNCTION2", -1, -1, 27},
      {"L_UP_DOWN", 25, 25, -1},
      {"UP/FLIGHT_COMMAND_1", 21, -1, 21},
      {"FLIGHT_COMMAND_1", -1, 21, -1},
      {"RESTORE_DEFAULT/CHANGE_WEAPON", 11, 11, -1},
      {"SELECT", -1, -1, 15},
      {"pitch_up", -1, -1, -1},
      {"PITCH_UP ", -1, -1, -1},
      {"PITCH_UP\r", -1, -1, -1},
      {"", -1, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindKeyActionIndex(c.name), c.key) << c.name;
    EXPECT_EQ(FindMouseActionIndex(c.name), c.mouse) << c.name;
    EXPECT_EQ(FindJoystickActionIndex(c.name), c.joystick) << c.name;
  }
  EXPECT_EQ(ActionKeyOf(ActionTable::Key, 1 << 27), nullptr);
  EXPECT_EQ(ActionKeyOf(ActionTable::Key, 3), nullptr);
  EXPECT_STREQ(ActionKeyOf(ActionTable::Joystick, 1 << 27), "FUNCTION2");
}

TEST_F(KeyNamesTest, DeviceListChecks) {
  CControllerManagerX360 m;
  m.m_planeDevices = {"", "T.Flight Hotas X"};
  EXPECT_FALSE(m.HasPlaneDevice(""));
  EXPECT_TRUE(m.HasPlaneDevice("T.Flight Hotas X"));
  EXPECT_FALSE(m.HasPlaneDevice("T.Flight"));
  EXPECT_FALSE(m.HasPlaneDevice("T.Flight Hotas X "));
  EXPECT_FALSE(m.HasHeliDevice("T.Flight Hotas X"));
  EXPECT_FALSE(m.HasPlaneDevice(nullptr));
}

TEST_F(KeyNamesTest, KeyNamesByLanguage) {
  struct Case {
    int32_t (*source)();
    const char* de;
    const char* e2;
    size_t count;
  };
  const Case cases[] = {{French, "QXD_INPUT_KB_SQUARE_FR", "QXD_INPUT_KB_LESSTHAN", 122},
                        {Italian, "QXD_INPUT_KB_QUOTATION", nullptr, 120},
                        {nullptr, "QXD_INPUT_KB_QUOTATION", nullptr, 120}};
  for (const Case& c : cases) {
    COrv7Property::SetLanguageSource(c.source);
    CControllerManagerX360 m;
    m.m_bAzerty = 1;  // the layout flag has no effect on the names
    m.m_keyNames.clear();
    m.BuildKeyNames();
    EXPECT_STREQ(m.m_keyNames[0xDE], c.de);
    EXPECT_EQ(m.m_keyNames.count(0xE2), c.e2 ? 1u : 0u);
    if (c.e2) {
      EXPECT_STREQ(m.m_keyNames[0xE2], c.e2);
    }
    EXPECT_EQ(m.m_keyNames.size(), c.count);
  }
}

TEST_F(KeyNamesTest, CodeNames) {
  CControllerManagerX360 m;
  struct Case {
    int32_t code;
    const char* name;
  };
  const Case keys[] = {{0x30, "QXD_INPUT_KB_0"},   {0x5A, "QXD_INPUT_KB_Z"},      {0x7B, "QXD_INPUT_KB_F12"},
                       {0x69, "QXD_INPUT_KP_9"},   {0x6C, "QXD_INPUT_KP_ENTER"},  {0xBA, "QXD_INPUT_KB_SEMICOLON"},
                       {308, "mouse_wheel_up"},    {304, "Mouse_axis_X_positive"}, {478, "Mouse_extended_button_5"}};
  for (const Case& c : keys) EXPECT_STREQ(m.m_keyNames.at(c.code), c.name) << c.code;
  const Case joy[] = {{2, "JOY_BUTTON_1"},    {65536, "JOY_BUTTON_16"}, {406, "pov_south"},
                      {417, "pov_west"},      {419, "axis_RY_negative"}, {0, ""}};
  for (const Case& c : joy) EXPECT_STREQ(m.m_joystickNames.at(c.code), c.name) << c.code;
  EXPECT_EQ(m.m_joystickNames.size(), 35u);
  EXPECT_EQ(m.m_joystickNames.count(403), 0u);
  EXPECT_EQ(m.m_joystickNames.count(413), 0u);
}

TEST_F(KeyNamesTest, ActionIdVariants) {
  CControllerManagerX360 m;  // the joystick variant is in force after construction
  EXPECT_STREQ(m.m_heliActionIds.at(0x40), "BRIX_SF_PLANE_STRAFE_LEFT");
  EXPECT_STREQ(m.m_heliActionIds.at(0x80), "BRIX_SF_PLANE_STRAFE_RIGHT");
  EXPECT_EQ(m.m_gunnerActionIds.count(0x200000), 0u);
  EXPECT_EQ(m.m_gunnerActionIds.count(0x10), 0u);
  EXPECT_STREQ(m.m_planeActionIds.at(0x4000), "BRIX_SF_PLANE_CHANGE_WIEW");
  m.BuildKeyboardActionIds();
  EXPECT_STREQ(m.m_heliActionIds.at(0x40), "BRIX_SF_HELI_STRAFE_LEFT");
  EXPECT_STREQ(m.m_gunnerActionIds.at(0x200000), "BRIX_SF_GUNNER_FLIGHT_COMMAND1");
  EXPECT_EQ(m.m_planeActionIds.size(), 25u);
  EXPECT_EQ(m.m_gunnerActionIds.size(), 17u);
}

TEST_F(KeyNamesTest, StickActionIdsFollowTheFlightControlSetting) {
  struct Case {
    bool set;
    int32_t value;
    const char* bit1;
    const char* bit8;
  };
  const Case cases[] = {{false, 0, "BRIX_SF_PLANE_ASCEND", "BRIX_SF_PLANE_TURN_RIGHT"},
                        {true, 1, "BRIX_SF_PLANE_PITCH_UP", "BRIX_SF_PLANE_ROLL_R"},
                        {true, 0, "BRIX_SF_PLANE_ASCEND", "BRIX_SF_PLANE_TURN_RIGHT"},
                        {true, 2, "BRIX_SF_PLANE_ASCEND", "BRIX_SF_PLANE_TURN_RIGHT"}};
  for (const Case& c : cases) {
    CControllerManagerX360 m;
    GetCurrentSettingParamList().Clear();
    if (c.set) GetCurrentSettingParamList().SetValue(110, c.value);
    m.ApplyStickActionIds();
    EXPECT_STREQ(m.m_planeActionIds.at(0x1), c.bit1) << c.value;
    EXPECT_STREQ(m.m_planeActionIds.at(0x8), c.bit8) << c.value;
  }
  // Absent: the last applied identifiers stay.
  CControllerManagerX360 m;
  GetCurrentSettingParamList().Clear();
  GetCurrentSettingParamList().SetValue(110, 1);
  m.ApplyStickActionIds();
  GetCurrentSettingParamList().Clear();
  m.ApplyStickActionIds();
  EXPECT_STREQ(m.m_planeActionIds.at(0x2), "BRIX_SF_PLANE_PITCH_DOWN");
}

}  // namespace
