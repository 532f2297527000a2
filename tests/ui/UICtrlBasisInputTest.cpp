// The menu basis controller's binding messages over the process's controller manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/input/ControllerManager.h"
#include "save/SaveLoadManager.h"
#include "save/SettingParamList.h"
#include "ui/UIBindingText.h"
#include "ui/UICtrlBasis.h"
#include "ui/UIManager.h"

namespace {

// The controller manager, setting list and save manager live as long as the process, so what one
// test writes would reach the next. SetUp therefore copies the binding sets into m_saved and
// TearDown writes them back. A test that changes a further field of the controller manager needs
// that field added to Saved, to its operator= and to TearDown.
class UICtrlBasisInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the six X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char szTemplate[] = "/tmp/orv7-ui-bindings-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_root = szTemplate;
    const char* pszHome = std::getenv("HOME");
    // getenv gives null when HOME is unset, and a std::string must not be built from null, so the
    // empty string stands in.
    m_oldHome = pszHome ? pszHome : "";
    setenv("HOME", m_root.c_str(), 1);
    std::filesystem::create_directories(m_root / "Documents" / "VESKO" / "DRVT");
    GetCurrentSettingParamList().Clear();
    // This runs Saved::operator= on the live manager. It has to come before ResetUserBindings, or
    // TearDown would bring back the emptied sets.
    m_saved = Manager();
    Manager().ResetUserBindings();
    GetSaveLoadManager().m_nLastRequest = 0;
    ui.Initialize(1);
    movie = ui.LoadMovie(4200, 0, nullptr, 1);
  }
  void TearDown() override {
    ui.Finalize();
    CControllerManagerX360& m = Manager();
    m.m_planeKeys = m_saved.m_planeKeys;
    m.m_planeMouse = m_saved.m_planeMouse;
    m.m_heliKeys = m_saved.m_heliKeys;
    m.m_heliMouse = m_saved.m_heliMouse;
    m.m_defaultPlaneJoystick = m_saved.m_joystick;
    m.m_gunnerKeys = m_saved.m_gunnerKeys;
    m.m_planeDevices = m_saved.m_planeDevices;
    m.m_planeDeviceSets = m_saved.m_planeDeviceSets;
    m.m_defaultPlaneKeys = m_saved.m_defaultPlaneKeys;
    m.m_nEditedMode = m_saved.m_nEditedMode;
    // The current device name has no copy in Saved; a zero first character makes it the empty
    // string for the next test.
    m.m_szCurrentDeviceName[0] = 0;
    GetSaveLoadManager().m_nLastRequest = 0;
    setenv("HOME", m_oldHome.c_str(), 1);
    std::filesystem::remove_all(m_root);
  }
  static CControllerManagerX360& Manager() { return CControllerManagerX360::GetInstance(); }
  // Returns the text answer as a copy and leaves the number in m_nAnswer. The shared buffer is
  // emptied before each dispatch, so a message that writes no text reads as "" and not as the
  // answer before it. Because of the copy, two Send calls can be compared in one expression.
  std::string Send(int32_t nId, std::vector<SUIMovieValue> args = {}) {
    SUIMovieValue answer{77};
    answer.pszAnswer = m_szText;
    answer.uAnswerSize = sizeof(m_szText);
    m_szText[0] = 0;
    ui.DispatchMovieMessage(movie, nId, &answer, static_cast<int32_t>(args.size()), args.data());
    m_nAnswer = answer.nValue;
    return m_szText;
  }
  static SUIMovieValue I(int32_t n) { return SUIMovieValue::Int(n); }
  // The temporary string behind s lives to the end of the full expression, so its characters still
  // exist while the enclosing Send dispatches.
  static SUIMovieValue S(const std::string& s) { return SUIMovieValue::String(s.c_str()); }

  struct Saved {
    BindingSet m_planeKeys, m_planeMouse, m_heliKeys, m_heliMouse, m_gunnerKeys, m_defaultPlaneKeys, m_joystick;
    CControllerManagerX360::DeviceList m_planeDevices;
    CControllerManagerX360::DeviceSets m_planeDeviceSets;
    int32_t m_nEditedMode = 0;
    Saved& operator=(CControllerManagerX360& m) {
      m_planeKeys = m.m_planeKeys;
      m_planeMouse = m.m_planeMouse;
      m_heliKeys = m.m_heliKeys;
      m_heliMouse = m.m_heliMouse;
      m_joystick = m.m_defaultPlaneJoystick;
      m_gunnerKeys = m.m_gunnerKeys;
      m_defaultPlaneKeys = m.m_defaultPlaneKeys;
      m_planeDevices = m.m_planeDevices;
      m_planeDeviceSets = m.m_planeDeviceSets;
      m_nEditedMode = m.m_nEditedMode;
      return *this;
    }
  } m_saved;
  std::filesystem::path m_root;
  std::string m_oldHome;
  COrv7UIManager ui;
  uint32_t movie = 0;
  int32_t m_nAnswer = 0;
  char m_szText[2048] = {};
};

TEST_F(UICtrlBasisInputTest, PlaneListIsStoredAndASaveIsRequested) {
  // Each entry is action#key. The entry whose value is not a number ends the list, so two pairs
  // are stored from three entries.
  Send(10033, {I(0), S("512#65,1024#66,0#undefined")});
  EXPECT_EQ(Manager().m_planeKeys, (BindingSet{{512, 65}, {1024, 66}}));
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 2);
  EXPECT_EQ(Send(10044), "512#65,1024#66,");
  // Key codes of the generic schemes are 16-bit; a named device keeps the whole integer.
  Send(10033, {I(1), S("1#70000,undefined")});
  // 70000 does not fit 16 bits: 70000 - 65536 = 4464 is what is read back.
  EXPECT_EQ(Send(10045), "1#4464,");
}

TEST_F(UICtrlBasisInputTest, AnOverLongListOrABadDeviceNameChangesNothing) {
  std::string longList;
  while (longList.size() < 80) longList += "2#3,";
  // Twenty repeats of the four-character entry make exactly 80 characters. The list is refused
  // whole, not cut: no pair is stored and the request stays at the 0 set by SetUp.
  Send(10033, {I(0), S(longList)});
  EXPECT_TRUE(Manager().m_planeKeys.empty());
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 0);
  for (const char* pszName : {"Stick]", "a=b", "pad\n[x]"}) {
    Send(10035, {I(0), S("4#5,0#undefined"), S(pszName)});
    EXPECT_FALSE(Manager().HasPlaneDevice(pszName)) << pszName;
    // The same names are refused as the current device too, so 10051 still reads an empty name.
    Send(10052, {S(pszName)});
    EXPECT_EQ(Send(10051), "") << pszName;
  }
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 0);
}

TEST_F(UICtrlBasisInputTest, NamedDeviceBindingsAndTheirRemoval) {
  Manager().m_defaultPlaneJoystick = BindingSet{{8, 9}};
  Send(10035, {I(0), S("4#131072,0#undefined"), S("Stick One")});
  // 131072 is 2 x 65536, so a value cut to 16 bits would read back as 0 here.
  EXPECT_EQ(Send(10047, {I(0), S("Stick One")}), "4#131072,");
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 2);
  // Removal gives back the default and takes the name out of the list.
  EXPECT_EQ(Send(10036, {I(0), S("Stick One")}), "8#9,");
  EXPECT_FALSE(Manager().HasPlaneDevice("Stick One"));
  // A device without a profile keeps the list as it was.
  EXPECT_EQ(Send(10036, {I(0), S("Other")}), "8#9,");
}

TEST_F(UICtrlBasisInputTest, ReadingInForceLeavesOutTheHiddenActionAndResetClears) {
  Manager().m_defaultPlaneKeys = BindingSet{{0x100, 30}, {0x10000, 31}};
  // With no user bindings the defaults are in force; action 0x10000 (65536) is the one left out of
  // this list.
  EXPECT_EQ(Send(10044), "256#30,");
  Manager().m_planeKeys = BindingSet{{0x100, 40}};
  // The reset answers with the default list, this time including 65536, and drops the user's
  // 256#40.
  EXPECT_EQ(Send(10004), "256#30,65536#31,");
  EXPECT_TRUE(Manager().m_planeKeys.empty());
  EXPECT_EQ(Send(10006, {I(-5)}), "");
  EXPECT_EQ(Send(10006, {I(30)}), Send(10007, {I(30)}));
}

// Parsing stops at the first entry that is not a complete number pair: "1#2,3" keeps the first
// pair, and "5#undefined,6#7" yields nothing because 6#7 is never reached.
TEST(UIBindingTextTest, ListsWithoutTerminatorReadToTheirEnd) {
  struct Case {
    std::string text;
    BindingSet want;
  } cases[] = {
      {"1#2,3#4", {{1, 2}, {3, 4}}},
      {"1#2,3", {{1, 2}}},
      {"", {}},
      {",,#", {}},
      {"5#undefined,6#7", {}},
  };
  for (const Case& c : cases) {
    BindingSet set;
    ParseBindingList(c.text.data(), c.text.size(), false, set);
    EXPECT_EQ(set, c.want) << c.text;
  }
  // A buffer without a terminator is read only to its size.
  const char raw[4] = {'1', '#', '2', '3'};
  BindingSet set;
  // The size 3 covers "1#2". Reading one character further would give key 23.
  ParseBindingList(raw, 3, false, set);
  EXPECT_EQ(set, (BindingSet{{1, 2}}));
  char szSmall[8];
  // "1#2," and its NUL take 5 of the 8 bytes; the second pair would need 9. It is left out whole
  // and the result is false, with the text still terminated.
  EXPECT_FALSE(FormatBindingList(BindingSet{{1, 2}, {3, 4}}, -1, szSmall, sizeof(szSmall)));
  EXPECT_STREQ(szSmall, "1#2,");
  // -1 skips nothing, not an action -1 a hostile list named: what is read is written back whole.
  char szText[64];
  ASSERT_TRUE(FormatBindingList(BindingSet{{-1, 7}, {3, 4}}, -1, szText, sizeof(szText)));
  EXPECT_STREQ(szText, "-1#7,3#4,");
  // A third argument other than -1 names the action to leave out, here 3.
  ASSERT_TRUE(FormatBindingList(BindingSet{{-1, 7}, {3, 4}}, 3, szText, sizeof(szText)));
  EXPECT_STREQ(szText, "-1#7,");
}

}  // namespace
