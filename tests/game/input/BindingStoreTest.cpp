/*
 * Checks how a CControllerManagerX360 stores key, mouse and joystick bindings and which set it
 * hands back. A BindingSet maps an action bit to an input code, with 0 meaning the action has no
 * code. Edits go in through the Set calls, which may split them between a keyboard set and a mouse
 * set. The Get, Copy and Find calls then choose between user and default sets. Settings, profile
 * state and mission flags are globals that steer these choices, so the tests set them before each
 * call.
 */
#include "game/input/BindingFixture.h"
#include "win32/keyboard.h"
#include "win32/sim.h"

using bindingtest::BindingTest;
using bindingtest::WriteAll;

namespace {

class BindingStoreTest : public BindingTest {
protected:
  CControllerManagerX360 m;
};

// The first set wins unless its code is absent or 0; -1 counts as a code and stays. In the first
// row 0x100 keeps 0x20 over 351, while 0x200 is absent from the first set and comes in as 352.
TEST_F(BindingStoreTest, MergeFillsAbsentAndZeroCodes) {
  struct Case {
    BindingSet first, second, merged;
  };
  const Case cases[] = {
      {{{0x100, 0x20}}, {{0x100, 351}, {0x200, 352}}, {{0x100, 0x20}, {0x200, 352}}},
      {{{0x100, 0}}, {{0x100, 351}}, {{0x100, 351}}},
      {{}, {{0x1, 306}}, {{0x1, 306}}},
      {{{0x1, 0x57}}, {}, {{0x1, 0x57}}},
      {{{0x1, -1}}, {{0x1, 306}}, {{0x1, -1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(m.MergeBindings(c.first, c.second), c.merged);
  // The merged set itself as an argument.
  m.MergeBindings(BindingSet{{0x1, 0}}, BindingSet{});
  EXPECT_EQ(m.MergeBindings(m.m_mergedBindings, BindingSet{{0x1, 5}}), (BindingSet{{0x1, 5}}));
}

// With setting 140 at 1 the edit is split: 0x57 stays with the keys, 351 goes to the mouse set,
// and each side holds a 0 where the other has the code. Those zeros are what MergeBindings can
// fill again. Without the setting the whole edit stays in the keys.
TEST_F(BindingStoreTest, SetPlaneKeysSplitsWhenTheMouseTakesPart) {
  WriteAll(UserFile(), "");
  struct Case {
    int32_t mouseSetting;  // 0: absent
    BindingSet keys, mouse;
  };
  const BindingSet edited{{0x1, 0x57}, {0x100, 351}};
  const Case cases[] = {{1, {{0x1, 0x57}, {0x100, 0}}, {{0x1, 0}, {0x100, 351}}},
                        {0, edited, {{0x2, 307}}}};
  for (const Case& c : cases) {
    GetCurrentSettingParamList().Clear();
    if (c.mouseSetting) GetCurrentSettingParamList().SetValue(140, c.mouseSetting);
    // Refilled for each case because the split overwrites it; the second case expects it
    // untouched.
    m.m_planeMouse = {{0x2, 307}};
    m.SetPlaneKeys(edited);
    EXPECT_EQ(m.m_planeKeys, c.keys);
    EXPECT_EQ(m.m_planeMouse, c.mouse);
  }
  // Each store saves the signed-in user's file.
  const std::string id = std::to_string(CProfileManagerSteam::GetCurrentProfile()->GetUserId());
  EXPECT_TRUE(std::filesystem::exists(Folder() / ("input_" + id + ".ini")));
}

// Only setting 160 is on, so the gunner edit splits and the helicopter edit stays whole.
TEST_F(BindingStoreTest, HeliAndGunnerSplitByTheirOwnSettings) {
  GetCurrentSettingParamList().SetValue(160, 1);
  const BindingSet edited{{0x1, 0x57}, {0x100, 351}};
  m.SetHeliKeys(edited);
  m.SetGunnerKeys(edited);
  EXPECT_EQ(m.m_heliKeys, edited);
  EXPECT_EQ(m.m_gunnerKeys, (BindingSet{{0x1, 0x57}, {0x100, 0}}));
  EXPECT_EQ(m.m_gunnerMouse, (BindingSet{{0x1, 0}, {0x100, 351}}));
}

// Comparing addresses shows that the getters return the chosen set itself, not a copy.
TEST_F(BindingStoreTest, EffectiveSetsFallBackToTheDefaults) {
  m.m_defaultPlaneKeys = {{0x1, 0x28}};
  m.m_defaultHeliMouse = {{0x100, 351}};
  EXPECT_EQ(&m.GetPlaneKeys(), &m.m_defaultPlaneKeys);
  m.m_planeKeys = {{0x1, 0x26}};
  EXPECT_EQ(&m.GetPlaneKeys(), &m.m_planeKeys);
  EXPECT_EQ(&m.GetHeliMouse(), &m.m_defaultHeliMouse);
  BindingSet out;
  m.CopyHeliMouse(out);
  EXPECT_EQ(out, m.m_defaultHeliMouse);
  m.m_defaultPlaneMouse = {{0x1, 306}, {0x100, 351}};
  GetCurrentSettingParamList().SetValue(140, 1);
  m.CopyPlaneKeys(out);
  // Action 0x1 keeps the user key 0x26 over the default mouse code 306; 0x100 has no key and takes
  // 351.
  EXPECT_EQ(out, (BindingSet{{0x1, 0x26}, {0x100, 351}}));
  GetCurrentSettingParamList().Clear();
  m.CopyPlaneKeys(out);
  EXPECT_EQ(out, m.m_planeKeys);
}

// Lookup goes from the user's profile to the default profile of that name, then to the mode's
// generic joystick set. The matching addresses show that the given pointers are kept, so both sets
// must outlive the lookups.
TEST_F(BindingStoreTest, DeviceProfileChoice) {
  BindingSet user{{0x1, 1}}, fallback{{0x1, 2}};
  m.m_defaultPlaneJoystick = {{0x1, 3}};
  m.SetDefaultPlaneDevice("Stick", &fallback);
  m.m_planeDevices.push_back("Stick");
  m.PutPlaneDeviceSet("Stick", &user);
  EXPECT_EQ(&m.FindPlaneDeviceSet("Stick"), &user);
  m.ResetUserBindings();
  EXPECT_EQ(&m.FindPlaneDeviceSet("Stick"), &fallback);
  EXPECT_EQ(&m.FindPlaneDeviceSet("Other"), &m.m_defaultPlaneJoystick);
  EXPECT_EQ(&m.GetMenuDeviceBindings("Stick"), &m.m_defaultMenuJoystick);
  // A second default registration replaces the profile and keeps one list entry.
  m.SetDefaultPlaneDevice("Stick", &user);
  EXPECT_EQ(m.m_defaultPlaneDevices, (CControllerManagerX360::DeviceList{"Stick"}));
  EXPECT_EQ(&m.FindPlaneDeviceSet("Stick"), &user);
}

TEST_F(BindingStoreTest, StoredDeviceSetsAreOwnedCopies) {
  const BindingSet edited{{0x40, 412}};
  m.SetPlaneDeviceSet("Stick", edited);
  // This temporary is gone when the lookup runs, so the manager must hold a copy; the second store
  // also replaces the first.
  m.SetPlaneDeviceSet("Stick", BindingSet{{0x40, 402}});
  EXPECT_EQ(m.m_planeDevices, (CControllerManagerX360::DeviceList{"Stick"}));
  EXPECT_EQ(m.FindPlaneDeviceSet("Stick"), (BindingSet{{0x40, 402}}));
}

// The default bindings file puts a device name on a line of its own, which a line break inside the
// name would split.
TEST_F(BindingStoreTest, ControlCharactersKeepANameOutOfTheProfiles) {
  BindingSet set{{0x1, 2}};
  for (const char* name : {"Bad\nStick", "Bad\rStick", "Tab\tStick", "\x7f"}) {
    m.SetPlaneDeviceSet(name, set);
    m.SetDefaultHeliDevice(name, &set);
    m.PutGunnerDeviceSet(name, &set);
  }
  EXPECT_TRUE(m.m_planeDevices.empty());
  EXPECT_TRUE(m.m_planeDeviceSets.empty());
  EXPECT_TRUE(m.m_defaultHeliDevices.empty());
  EXPECT_TRUE(m.m_gunnerDeviceSets.empty());
}

TEST_F(BindingStoreTest, ResetsKeepTheUserMouseSets) {
  m.m_planeKeys = {{0x1, 1}};
  m.m_planeMouse = {{0x1, 306}};
  m.SetGunnerDeviceSet("Stick", BindingSet{{0x1, 411}});
  m.m_defaultGunnerJoystick = {{0x1, 411}};
  m.ResetUserBindings();
  EXPECT_TRUE(m.m_planeKeys.empty());
  EXPECT_TRUE(m.m_gunnerDevices.empty());
  EXPECT_TRUE(m.m_gunnerDeviceSets.empty());
  EXPECT_EQ(m.m_planeMouse, (BindingSet{{0x1, 306}}));
  m.ResetDefaultBindings();
  EXPECT_TRUE(m.m_defaultGunnerJoystick.empty());
}

TEST_F(BindingStoreTest, Capture) {
  struct Case {
    int32_t profileState;
    uint32_t missionFlags;
    int32_t activeClass;
    int32_t editedMode;
    int32_t heliMouse;  // settings key 150; 0 absent
    int32_t mouse, joystick;
  };
  // No input system runs: the keyboard capture answers -2 and no joystick has the name.
  const Case cases[] = {
      {1, 0, -1, 0, 0, -2, -2},
      {0, 0, -1, 0, 0, -2, -2},
      {0, 0x2000000, -1, 1, 0, -1, -2},
      {0, 0x2000000, 3, 1, 0, -1, -2},
      {0, 0x2000000, 3, 1, 1, -2, -2},
      {0, 0x2000000, 0, 1, 1, -1, -1},
      {0, 0, -1, 3, 0, -2, -2},
  };
  for (const Case& c : cases) {
    GetProfileManager().m_anPendingEvent[0] = c.profileState;
    g_uMissionFlags = c.missionFlags;
    m.m_nActiveDeviceClass = c.activeClass;
    m.m_nEditedMode = c.editedMode;
    GetCurrentSettingParamList().Clear();
    if (c.heliMouse) GetCurrentSettingParamList().SetValue(150, c.heliMouse);
    EXPECT_EQ(m.CaptureMouseInput(), c.mouse) << c.profileState << " " << c.missionFlags << " " << c.activeClass;
    EXPECT_EQ(m.CaptureJoystickInput("No Such Stick"), c.joystick) << c.missionFlags << " " << c.activeClass;
  }
  // These globals outlive the fixture, so they go back to 0 for the tests that follow.
  GetProfileManager().m_anPendingEvent[0] = 0;
  g_uMissionFlags = 0;
  // The last row's values still apply and gave -2 for the joystick, so the -1 comes from Escape
  // alone.
  win32sim::SetAsyncKeyDown(VK_ESCAPE, true);
  EXPECT_EQ(m.CaptureJoystickInput("No Such Stick"), -1);
  win32sim::SetAsyncKeyDown(VK_ESCAPE, false);
}

}  // namespace
