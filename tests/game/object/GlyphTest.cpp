// Button glyph tables and the glyph translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "game/input/ControllerManager.h"
#include "game/input/GlyphRules.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjManager.h"
#include "save/Property.h"
#include "save/SettingParamList.h"
#include "game/object/core/ObjBase.h"
#include "game/object/InputMissionTest.h"

using namespace ORV;

namespace {

// These tests drive one controller manager, m, through its glyph look-ups. A test picks the device
// class, sets the mission situation and fills binding sets, then asks GetGlyphForKey for one glyph
// or TranslateGlyph for a run, and compares the result and the prompt flags with expected values.
// GlyphRowsTest instead compares the two look-up paths of the manager with each other. The clock
// below feeds glyphs that change with time; it keeps its value from test to test, so a test that
// depends on time sets it before the look-up.
double g_dClock = 0.0;
double TestClock() { return g_dClock; }
int32_t French() { return 2; }

class GlyphTest : public InputMissionTest {
protected:
  void SetUp() override {
    InputMissionTest::SetUp();
    // From here on the look-ups read g_dClock in place of real time, so a blinking glyph depends
    // only on what the test writes there.
    m.m_pfnGlyphClock = TestClock;
  }
  void TearDown() override {
    // The source is set through a static call and outlives the fixture. The next test builds its
    // own m before its SetUp runs, so French left here would reach that manager's keycap tables.
    COrv7Property::SetLanguageSource(nullptr);
    InputMissionTest::TearDown();
  }
};

// Pins the table sizes, so an added or dropped row must be acknowledged here. The look-ups use
// at(), which throws for a code the manager lacks and so fails the test.
TEST_F(GlyphTest, TablesHoldEveryEntry) {
  EXPECT_EQ(glyph::KeycapGlyphs().size(), 117u);
  EXPECT_EQ(glyph::JoystickGlyphs().size(), 34u);
  for (const glyph::KeyGlyph& g : glyph::KeycapGlyphs()) {
    EXPECT_EQ(m.m_keyGlyphsA.at(g.nCode), g.uA) << g.nCode;
    EXPECT_EQ(m.m_keyGlyphsB.at(g.nCode), g.uB) << g.nCode;
  }
  for (const glyph::KeyGlyph& g : glyph::JoystickGlyphs()) EXPECT_EQ(m.m_joyGlyphsB.at(g.nCode), g.uB);
  EXPECT_EQ(m.m_keyGlyphsA.at(0x20), 0xE26D);
  EXPECT_EQ(m.m_joyGlyphsA.at(0), 0x20);
}

TEST_F(GlyphTest, LanguageOverrides) {
  struct Case {
    int32_t (*source)();
    uint16_t a, b;
  };
  // A null source gives the same 0xE26D for code 0x20 that TablesHoldEveryEntry finds in m.
  for (const Case& c : {Case{nullptr, 0xE26D, 0xE43A}, Case{French, 0xE300, 0xE4CB}}) {
    COrv7Property::SetLanguageSource(c.source);
    // The manager must be built after the source is set: nothing but its constructor runs before
    // the tables are read, so the language is taken there.
    CControllerManagerX360 k;
    EXPECT_EQ(k.m_keyGlyphsA.at(0x20), c.a);
    EXPECT_EQ(k.m_keyGlyphsB.at(0x20), c.b);
  }
}

TEST_F(GlyphTest, PadContexts) {
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassPad;
  struct Case {
    int32_t key120;
    uint32_t ctx, glyph, expected;
  };
  // The first two rows differ only in setting 120, which moves the glyph from 0xE106 to 0xE104.
  // The last row shows a context that leaves the glyph as it was asked for.
  const Case cases[] = {{1, 0xF42C, 0xE100, 0xE104}, {0, 0xF42C, 0xE100, 0xE106}, {0, 0xF42B, 0xE100, 0xE102},
                        {0, 0xF100, 0xE100, 0xE100}};
  for (const Case& c : cases) {
    // One m serves all rows, so the look-up has to follow the setting as it changes rather than
    // keep an earlier answer.
    GetCurrentSettingParamList().Clear();
    GetCurrentSettingParamList().SetValue(120, c.key120);
    EXPECT_EQ(m.GetGlyphForKey(c.ctx, c.glyph), c.expected) << std::hex << c.ctx;
  }
}

TEST_F(GlyphTest, KeyboardPlaneFlight) {
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassKeyboard;
  Mission(kObjKindPlayerPlane, false, 2);
  m.m_defaultPlaneKeys[0x100] = 0x20;
  // With this set empty, the binding written to the default plane set above is the one that shows.
  m.m_planeKeys.clear();
  m.m_defaultMenuKeys[0x20] = 0x0D;
  struct Case {
    uint32_t ctx, glyph;
    uint16_t expected;
    uint8_t throttle;
  };
  // The row that raises the throttle flag comes second on purpose: the zeros after it show that a
  // later look-up takes the flag down again, which a fresh manager could not show.
  const Case cases[] = {{0xF400, 0xE100, 0xE26D, 0}, {0xF100, 0xE100, 0xE25C, 1}, {0xF400, 0xE10F, 0xE10F, 0},
                        {0xF400, 0xF4FF, 0xF4FF, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.GetGlyphForKey(c.ctx, c.glyph), c.expected) << std::hex << c.ctx << " " << c.glyph;
    EXPECT_EQ(m.m_bThrottlePrompt, c.throttle);
  }
}

TEST_F(GlyphTest, HeliMouseLookBlinks) {
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassMouse;
  Mission(kObjKindPlayerHeli, false);
  GetCurrentSettingParamList().SetValue(150, 1);
  m.m_heliKeys.clear();
  m.m_heliMouse.clear();
  // The four look actions get key code 0 and a mouse code each, so the answer has to come from the
  // mouse side.
  m.m_defaultHeliKeys[0x20000] = m.m_defaultHeliKeys[0x40000] = 0;
  m.m_defaultHeliKeys[0x80000] = m.m_defaultHeliKeys[0x100000] = 0;
  m.m_defaultHeliMouse[0x20000] = 306;
  m.m_defaultHeliMouse[0x40000] = 307;
  m.m_defaultHeliMouse[0x80000] = 305;
  m.m_defaultHeliMouse[0x100000] = 304;
  struct Case {
    double t;
    uint16_t expected;
  };
  // The times are 0.3 apart and the two glyphs alternate: 0.7 shows what 0.1 shows, and 1.0 what
  // 0.4 shows.
  for (const Case& c : {Case{0.1, 0xE4A1}, Case{0.4, 0xE2D6}, Case{0.7, 0xE4A1}, Case{1.0, 0xE2D6}}) {
    g_dClock = c.t;
    int32_t n = 0;
    uint16_t run[10] = {};
    m.TranslateGlyph(0xF410, 0xE10B, &n, run);
    // Four bound actions collapse into one glyph here. The same context and glyph for a joystick
    // user give a run of four, as HeliLookRunAndCommand checks.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(run[0], c.expected) << c.t;
  }
}

// Both the context and the glyph are 0xF42A. The run is nine spaces followed by the glyph of the
// key bound to menu action 0x400, which uses up the whole ten-entry buffer.
TEST_F(GlyphTest, LockOnPlaceholderFillsTen) {
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassKeyboard;
  m.m_defaultMenuKeys[0x400] = 0x51;
  int32_t n = 0;
  uint16_t run[10] = {};
  m.TranslateGlyph(0xF42A, 0xF42A, &n, run);
  ASSERT_EQ(n, 10);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(run[i], 0x20);
  EXPECT_EQ(run[9], 0xE243);
  EXPECT_EQ(m.m_bFlightPrompt, 1);
}

TEST_F(GlyphTest, EveryRuleGlyphResolves) {
  // Each row's glyph answers without looping, in every situation.
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassKeyboard;
  // Results are dropped, since the test is about each call returning at all; the values are
  // checked elsewhere.
  for (int kind = 3; kind <= 6; ++kind)
    for (int menu = 0; menu < 2; ++menu) {
      Mission(static_cast<EObjKind>(kind), menu != 0);
      for (const glyph::GlyphRule& r : glyph::KeyboardGlyphRules()) (void)m.GetGlyphForKey(0xF400, r.uGlyph);
    }
  // Having no mission manager is a situation of its own. The menu-input flag is still 1 here, left
  // by the last Mission call.
  g_pMissionManager = nullptr;
  for (const glyph::GlyphRule& r : glyph::KeyboardGlyphRules()) (void)m.GetGlyphForKey(0xF400, r.uGlyph);
  SUCCEED();
}

// Every glyph of the rules in every context the rules name and every situation: the rows kept
// for the situation give the glyph and prompt flags the full row scan gives, bound and unbound,
// with the situation and the bindings changing between look-ups.
class GlyphRowsTest : public GlyphTest {
protected:
  // Every action of every set bound to its own code (keycaps, or joystick inputs in the joystick
  // sets), or every set empty.
  void Bind(bool bUnbound) {
    // The mouse sets take keycap codes as well. That is enough here, because both look-up paths
    // see the same bindings.
    BindingSet* keys[] = {&m.m_defaultMenuKeys,  &m.m_defaultPlaneKeys,  &m.m_defaultHeliKeys,  &m.m_defaultGunnerKeys,
                          &m.m_planeKeys,        &m.m_heliKeys,          &m.m_gunnerKeys,        &m.m_defaultMenuMouse,
                          &m.m_defaultPlaneMouse, &m.m_defaultHeliMouse, &m.m_defaultGunnerMouse, &m.m_planeMouse,
                          &m.m_heliMouse,        &m.m_gunnerMouse};
    BindingSet* sticks[] = {&m.m_defaultMenuJoystick, &m.m_defaultPlaneJoystick, &m.m_defaultHeliJoystick,
                            &m.m_defaultGunnerJoystick};
    const auto caps = glyph::KeycapGlyphs();
    const auto joys = glyph::JoystickGlyphs();
    for (size_t i = 0; i < std::size(keys); ++i) {
      keys[i]->clear();
      // Actions are the single bits 0 to 30, as shifting into bit 31 would overflow the int. The
      // factor 7 shares no divisor with the 117 rows, so the 31 actions of a set land on different
      // rows; the 3 * i shifts each set, so action bit 0 takes row 0 in the first set and row 3 in
      // the second. A look-up in the wrong set therefore tends to show.
      for (int b = 0; b < 31 && !bUnbound; ++b) (*keys[i])[1 << b] = caps[(7 * b + 3 * i) % caps.size()].nCode;
    }
    for (size_t i = 0; i < std::size(sticks); ++i) {
      sticks[i]->clear();
      // Row 0 is left out, and the other 33 rows are enough for 31 different ones. For example,
      // bit 30 in the last set gives 1 + (30 + 15) % 33, which is row 13.
      for (int b = 0; b < 31 && !bUnbound; ++b) (*sticks[i])[1 << b] = joys[1 + (b + 5 * i) % (joys.size() - 1)].nCode;
    }
  }
};

TEST_F(GlyphRowsTest, SituationRowsMatchTheRuleScan) {
  // Each glyph with the contexts its rows and the rows of the glyphs it stands for name, and
  // three others.
  std::map<uint32_t, std::set<uint32_t>> named = {{0xE0FF, {}}, {0xE1FF, {}}};
  const auto kb = glyph::KeyboardGlyphRules(), js = glyph::JoystickGlyphRules();
  for (auto rules : {kb, js})
    for (const glyph::GlyphRule& r : rules) {
      // Context 0 is asked for deliberately here, whereas a 0 in a rule's own list is skipped
      // below as an empty slot.
      named[r.uGlyph].insert({0u, 0xF400u, 0xF4FFu});
      if (r.eResult == glyph::Result::As) named[r.uAs];
      for (uint16_t c : r.auContexts)
        if (c) named[r.uGlyph].insert(c);
    }
  // One pass carries contexts back over at least one link. If A stands for B and B for C, A may
  // get C's contexts only in the second pass, depending on row order; eight passes cover chains of
  // eight links in any order.
  for (int pass = 0; pass < 8; ++pass)
    for (auto rules : {kb, js})
      for (const glyph::GlyphRule& r : rules)
        if (r.eResult == glyph::Result::As) {
          // This has to be a copy: a std::set may not be given a range of its own elements, which
          // would happen if a row stood for its own glyph.
          const std::set<uint32_t> more = named[r.uAs];
          named[r.uGlyph].insert(more.begin(), more.end());
        }
  std::vector<std::pair<uint32_t, uint32_t>> pairs;  // context, glyph
  for (const auto& [g, ctxs] : named)
    for (uint32_t c : ctxs) pairs.push_back({c, g});
  std::snprintf(m.m_szLastJoystickName, sizeof(m.m_szLastJoystickName), "%s", "Test Stick");
  struct Sit {
    int kind;  // 0: no mission manager, 1: a manager without a player
    int menu, phase, command;
  };
  // For each menu value this gives 2 + 6 * (3 + 4) = 44 situations, 88 in all. With two display
  // values, two times, two devices and two binding states, each pair is compared 1408 times.
  std::vector<Sit> sits;
  for (int menu = 0; menu < 2; ++menu) {
    sits.push_back({0, menu, 2, 0});
    sits.push_back({1, menu, 2, 0});
    for (int kind = 2; kind <= 7; ++kind) {
      for (int phase : {2, 3, 4}) sits.push_back({kind, menu, phase, 0});
      for (int command = 1; command <= 4; ++command) sits.push_back({kind, menu, 2, command});
    }
  }
  struct State {
    Sit s;
    int display;
  };
  auto apply = [&](const State& st) {
    if (st.s.kind == 0) {
      // Mission is not called on this path, so the menu-input flag that it would set is written by
      // hand.
      g_pMissionManager = nullptr;
      m.m_bMenuInput = static_cast<uint8_t>(st.s.menu);
    } else {
      Mission(static_cast<EObjKind>(st.s.kind), st.s.menu != 0, st.s.phase);
      // This must follow Mission, which puts the player back into the object manager each time.
      if (st.s.kind == 1) objects.m_pPlayer = nullptr;
    }
    m.m_nFlightCommand = st.s.command;
    m.m_bGlyphDisplay = static_cast<uint8_t>(st.display);
  };
  // The state differing from st in one thing, which n chooses.
  auto neighbour = [](State st, size_t n) {
    // The index of the pair picks what differs, so the five kinds of change are spread over the
    // pairs. Each case wraps round, for example phase 4 to 2 and kind 7 to 0, so the new state
    // always differs from the given one.
    switch (n % 5) {
      case 0: st.s.command = (st.s.command + 1) % 5; break;
      case 1: st.s.phase = st.s.phase == 4 ? 2 : st.s.phase + 1; break;
      case 2: st.s.menu ^= 1; break;
      case 3: st.display ^= 1; break;
      default: st.s.kind = (st.s.kind + 1) % 8; break;
    }
    return st;
  };
  int64_t nCompared = 0, nBound = 0;
  for (int device : {CControllerManagerX360::kClassKeyboard, CControllerManagerX360::kClassJoystick})
    for (int unbound = 0; unbound < 2; ++unbound) {
      // The bindings change under rows already chosen for the situation.
      Bind(unbound != 0);
      m.m_nActiveDeviceClass = device;
      for (const Sit& s : sits)
        for (int display = 0; display < 2; ++display)
          for (double t : {0.1, 0.4}) {
            g_dClock = t;
            const State st = {s, display};
            for (size_t i = 0; i < pairs.size(); ++i) {
                const auto [ctx, g] = pairs[i];
                // Rows chosen in a neighbouring situation first, then the table in this one
                // and the scan.
                m.m_bGlyphRowTable = 1;
                // If the table path missed the change back to st, it would answer from the
                // neighbour's rows and the comparison with the scan would fail.
                apply(neighbour(st, i));
                (void)m.GetGlyphForKey(ctx, g);
                apply(st);
                uint32_t got[2];
                uint8_t flags[2][4];
                for (int scan = 0; scan < 2; ++scan) {
                  // Slot 0 of the results holds the table's answer and slot 1 the scan's, which
                  // serves as the reference.
                  m.m_bGlyphRowTable = scan ? 0 : 1;
                  // The value 7 is neither of the flag values 0 and 1, so a flag that the look-up
                  // leaves alone can be told from one it clears or sets. Both paths must also
                  // agree on which flags they leave.
                  m.m_bFlightPrompt = m.m_bMenuPrompt = m.m_bThrottlePrompt = m.m_bLockOnPrompt = 7;
                  got[scan] = m.GetGlyphForKey(ctx, g);
                  const uint8_t f[4] = {m.m_bFlightPrompt, m.m_bMenuPrompt, m.m_bThrottlePrompt, m.m_bLockOnPrompt};
                  std::copy(f, f + 4, flags[scan]);
                }
                ASSERT_EQ(got[0], got[1]) << std::hex << "device " << device << " kind " << s.kind << " menu "
                                          << s.menu << " phase " << s.phase << " command " << s.command
                                          << " display " << display << " t " << t << " unbound " << unbound
                                          << " context " << ctx << " glyph " << g;
                ASSERT_TRUE(std::equal(flags[0], flags[0] + 4, flags[1])) << std::hex << ctx << " " << g;
                // A glyph that is not translated comes back as its low 16 bits, hence the mask.
                nBound += got[0] != (g & 0xFFFFu);
                ++nCompared;
              }
          }
    }
  // Without this bound the test would also pass if both paths returned every glyph unchanged. Of
  // 1000 look-ups, more than 50 must translate, although half of them run with empty sets.
  EXPECT_GT(nBound, nCompared / 20);  // the rows do translate: not every glyph stays itself
}

// Joystick users: the joystick sets and tables, the menu device set for the menu keys.
class JoystickGlyphTest : public GlyphTest {
protected:
  void SetUp() override {
    GlyphTest::SetUp();
    m.m_nActiveDeviceClass = CControllerManagerX360::kClassJoystick;
    std::snprintf(m.m_szLastJoystickName, sizeof(m.m_szLastJoystickName), "%s", "Test Stick");
    // Emptying these sets makes any action a test does not bind count as unbound, whatever the
    // constructor put there.
    for (BindingSet* p : {&m.m_defaultMenuJoystick, &m.m_defaultPlaneJoystick, &m.m_defaultHeliJoystick,
                          &m.m_defaultGunnerJoystick, &m.m_defaultMenuKeys})
      p->clear();
  }
};

TEST_F(JoystickGlyphTest, GlyphsBySituation) {
  m.m_defaultMenuJoystick = {{0x100, 0x4}, {0x200, 0x8}, {0x800, 0x10}};
  // In joystick table A a doubled button code moves the glyph up by one: 0x4 gives 0xE2DD, 0x8
  // gives 0xE2DE, 0x10 gives 0xE2DF, 0x20 gives 0xE2E0 and 0x40 gives 0xE2E1. The expected values
  // below can be checked that way.
  m.m_defaultPlaneJoystick = {{0x1, 0x190}, {0x100, 0x20}, {0x800000, 0x40}};
  m.m_defaultMenuKeys = {{0x200, 0x2}};
  enum Sit { kNoMission, kPlaneMenu, kPlaneFlight };
  struct Case {
    Sit sit;
    uint8_t menuFlag;
    int32_t command;
    uint32_t ctx, glyph;
    uint16_t expected;
    uint8_t menuPrompt;
  };
  const Case cases[] = {
      {kNoMission, 0, 0, 0xF100, 0xE100, 0xE2DD, 0},    // 0x100 of the menu device set
      {kNoMission, 0, 0, 0xF101, 0xE101, 0xE2DE, 0},    // 0x200 with the menu-input flag clear
      {kNoMission, 1, 0, 0xF101, 0xE101, 0xE2DF, 0},    // flag set: as E102, 0x800
      {kNoMission, 0, 0, 0xF400, 0xE108, 0x0020, 0},    // 0x10000 unbound: code 0 is a space
      {kPlaneFlight, 0, 0, 0xF400, 0xE100, 0xE2E0, 0},  // 0x100 of the plane set
      {kPlaneMenu, 1, 0, 0xF400, 0xE100, 0xE2DD, 1},    // [mp] 0x100 of the menu device set
      {kPlaneFlight, 0, 0, 0xF425, 0xE10A, 0xE4B8, 0},  // 0x1, joystick table B
      {kPlaneFlight, 0, 0, 0xF408, 0xE10A, 0xE2ED, 0},  // 0x1, joystick table A
      {kPlaneFlight, 0, 3, 0xF400, 0xE10C, 0xE2E1, 0},  // command 3: 0x800000
      {kPlaneFlight, 0, 4, 0xF400, 0xE10C, 0xE10C, 0},  // command 4: 0x1000000 unbound
      {kPlaneMenu, 1, 0, 0xF401, 0xE111, 0xE4A7, 0},    // 0x200 of the menu keys, joystick table B
      {kPlaneFlight, 0, 0, 0xF400, 0xE131, 0xE131, 0},
  };
  for (const Case& c : cases) {
    if (c.sit == kNoMission) {
      g_pMissionManager = nullptr;
      // Only the rows without a mission use menuFlag; in the others Mission derives the flag from
      // the situation.
      m.m_bMenuInput = c.menuFlag;
    } else {
      Mission(kObjKindPlayerPlane, c.sit == kPlaneMenu);
    }
    // Written for every row because m is shared, so a command of 3 or 4 would otherwise carry over
    // to the next row.
    m.m_nFlightCommand = c.command;
    const uint32_t got = m.GetGlyphForKey(c.ctx, c.glyph);
    EXPECT_EQ(got, c.expected) << std::hex << c.ctx << " " << c.glyph;
    EXPECT_EQ(m.m_bMenuPrompt, c.menuPrompt) << std::hex << c.glyph;
  }
}

TEST_F(JoystickGlyphTest, UnhandledGlyphKeepsLockOnPrompt) {
  // Raised by hand first, so that a look-up which cleared the flag would be noticed.
  m.m_bLockOnPrompt = 1;
  EXPECT_EQ(m.GetGlyphForKey(0xF400, 0xE10F), 0xE10Fu);
  EXPECT_EQ(m.m_bLockOnPrompt, 1);
}

TEST_F(JoystickGlyphTest, Runs) {
  struct Case {
    int32_t lockOnCode;  // code of action 0x400 in the menu joystick set, 0 unbound
    uint32_t ctx;
    int32_t count;
    std::vector<uint16_t> run;
  };
  // With action 0x400 unbound, context 0xF42A shows actions 0x40 and 0x80 joined by a plus sign,
  // 0x2B. Once it is bound, the run becomes nine spaces and that button's glyph. Context 0xF41A
  // lists actions 0x1, 0x2, 0x4 and 0x8, and 0xF401 passes the glyph through as a run of one.
  const Case cases[] = {
      {0, 0xF42A, 3, {0xE2E3, 0x2B, 0xE2E4}},
      {0x400, 0xF42A, 10, {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE2E5}},
      {0, 0xF41A, 4, {0xE2DC, 0xE2DD, 0xE2DE, 0xE2DF}},
      {0, 0xF401, 1, {0xE10B}},
  };
  for (const Case& c : cases) {
    // The whole set is assigned anew, which also drops the 0x400 binding of the row before.
    m.m_defaultMenuJoystick = {{0x1, 0x2}, {0x2, 0x4}, {0x4, 0x8}, {0x8, 0x10}, {0x40, 0x100}, {0x80, 0x200}};
    if (c.lockOnCode) m.m_defaultMenuJoystick[0x400] = c.lockOnCode;
    int32_t n = 0;
    uint16_t run[10] = {};
    m.TranslateGlyph(c.ctx, 0xE10B, &n, run);
    // A wrong count has to stop the test here, because the next line reads n entries from a buffer
    // of ten.
    ASSERT_EQ(n, c.count) << std::hex << c.ctx;
    EXPECT_EQ(std::vector<uint16_t>(run, run + n), c.run) << std::hex << c.ctx;
  }
}

TEST_F(JoystickGlyphTest, HeliLookRunAndCommand) {
  Mission(kObjKindPlayerHeli, false);
  // In decimal the look codes are 400, 410, 401 and 411, which are the axis codes that MappingTest
  // drives.
  m.m_defaultHeliJoystick = {{0x20000, 0x190}, {0x40000, 0x19A}, {0x80000, 0x191}, {0x100000, 0x19B},
                             {0x1000000, 0x2}};
  int32_t n = 0;
  uint16_t run[10] = {};
  m.TranslateGlyph(0xF410, 0xE10B, &n, run);
  EXPECT_EQ(std::vector<uint16_t>(run, run + n), (std::vector<uint16_t>{0xE2ED, 0xE2EC, 0xE2EE, 0xE2EF}));
  EXPECT_EQ(m.m_bFlightPrompt, 0);
  m.m_nFlightCommand = 3;
  // n still holds 4 from the first run, so the result of 2 shows that the count is written anew
  // and not added to.
  m.TranslateGlyph(0xE10C, 0xE10C, &n, run);
  EXPECT_EQ(std::vector<uint16_t>(run, run + n), (std::vector<uint16_t>{0x20, 0xE2DC}));
}

TEST_F(JoystickGlyphTest, EveryRuleGlyphResolves) {
  for (int kind = 3; kind <= 6; ++kind)
    for (int menu = 0; menu < 2; ++menu) {
      Mission(static_cast<EObjKind>(kind), menu != 0);
      for (const glyph::GlyphRule& r : glyph::JoystickGlyphRules()) (void)m.GetGlyphForKey(0xF400, r.uGlyph);
      // The keyboard rules are walked for joystick users too, so that glyphs named only there also
      // have to come back.
      for (const glyph::GlyphRule& r : glyph::KeyboardGlyphRules()) (void)m.GetGlyphForKey(0xF400, r.uGlyph);
    }
  SUCCEED();
}

}  // namespace
