// The device-to-virtual-controller mappings, driven with state records.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/frontend/QxInput.h"
#include "engine/input/InputTypes.h"
#include "game/input/ControllerManager.h"
#include "game/input/MappingRules.h"
#include "game/mission/MissionManager.h"
#include "game/input/InputPlayer.h"
#include "game/object/core/ObjManager.h"
#include "save/ProfileManager.h"
#include "save/SettingParamList.h"
#include "game/object/core/ObjBase.h"
#include "game/object/InputMissionTest.h"

using namespace ORV;

using namespace QX::Input;
using QX::QxInputSlotState;

namespace {

// The tests fill device state records by hand, pass them to the manager's Map methods and check
// the virtual controller slot that comes out: its held bits, its axis values and its mapping kind.
// Mission sets the player kind and the menu flag, and the binding sets say which device code
// drives which action, so both must be in place before a Map call. The vertical ramp and its hold
// counter live in the manager and carry over from call to call, while the slot is cleared or
// replaced by the tests that need a fresh one.
class MappingTest : public InputMissionTest {
protected:
  void SetUp() override {
    InputMissionTest::SetUp();
    m.m_fFrameRate = 60.0f;
  }
  void TearDown() override {
    // This is a global that FlightStickButtonRows sets to 1; left set, it would change the
    // shoulder button's result in later tests.
    g_bPlayerAnalogInput = 0;
    InputMissionTest::TearDown();
  }
  QxInputSlotState vc;
};

// All analog entries are zero. That is rest for MapPad, but MapFlightStick takes entries 8 and 9
// to be at rest at 16383, so its tests set them.
PadState PadRecord(uint32_t uHeld = 0) {
  PadState p{};
  p.uHeld = uHeld;
  return p;
}

TEST_F(MappingTest, PadButtonsAndSticks) {
  PadState p = PadRecord(0x1000 | 0x10 | kPadRightTriggerBit);
  p.asAnalog[2] = 32767;  // X at -32768 reads left-left 32767
  p.asAnalog[0] = 16383;
  p.asAnalog[9] = 32767;
  m.MapPad(&p, vc);
  EXPECT_EQ(vc.nMappingKind, 0);
  EXPECT_EQ(vc.uHeld, 0x20u | 0x400u | 0x8000u);
  EXPECT_FLOAT_EQ(vc.fAxis[16], -1.0f);
  EXPECT_FLOAT_EQ(vc.fAxis[17], 16383.0f * mapping::kNorm);
  EXPECT_FLOAT_EQ(vc.fAxis[15], 1.0f);
  // Every button row: the pad bit alone gives the row's bit.
  for (const mapping::PadButtonRule& r : mapping::PadButtonRules()) {
    QxInputSlotState one;
    PadState q = PadRecord(r.uPadBit);
    m.MapPad(&q, one);
    EXPECT_EQ(one.uHeld, r.uOut) << std::hex << r.uPadBit;
  }
}

TEST_F(MappingTest, FlightStickTriggers) {
  Mission(kObjKindPlayerPlane, false);
  struct Case {
    int16_t r;
    float v14, v15;
  };
  // Entry 9 is one axis that feeds two triggers: above the centre of 16383 it drives axis 15,
  // below it axis 14. The last row lies 8193 above the centre and still gives nothing, so small
  // deflections are ignored.
  const Case cases[] = {{16383, 0, 0}, {32767, 0, 1.0f}, {0, 16383 * mapping::kHalf, 0}, {24576, 0, 0}};
  for (const Case& c : cases) {
    QxInputSlotState one;
    PadState p = PadRecord();
    p.asAnalog[8] = 16383;
    p.asAnalog[9] = c.r;
    m.MapFlightStick(3, &p, one);
    EXPECT_EQ(one.nMappingKind, 1);
    EXPECT_FLOAT_EQ(one.fAxis[14], c.v14) << c.r;
    EXPECT_FLOAT_EQ(one.fAxis[15], c.v15) << c.r;
  }
}

TEST_F(MappingTest, FlightStickButtonRows) {
  struct Case {
    int32_t mode;
    bool menu;
    uint32_t pad, out;
  };
  // The menu flag changes the meaning of a button: for mode 4, pad bit 0x1000 gives 0x8000 in
  // flight and 0x20 in a menu.
  const Case cases[] = {{3, false, 0x100, 0x300}, {4, false, 0x1000, 0x8000}, {4, true, 0x1000, 0x20},
                        {4, false, 0x2000, 0x200}, {5, false, 0x200, 0x4000}, {0, true, 0x80, 0},
                        {4, true, 0x100, 0}};
  for (const Case& c : cases) {
    Mission(c.mode == 0 ? kObjKindGround : static_cast<EObjKind>(c.mode), c.menu);
    QxInputSlotState one;
    PadState p = PadRecord(c.pad);
    // Both entries rest at the centre, so that no trigger adds bits of its own to the expected
    // ones.
    p.asAnalog[8] = p.asAnalog[9] = 16383;
    m.MapFlightStick(c.mode, &p, one);
    EXPECT_EQ(one.uHeld, c.out) << c.mode << " " << std::hex << c.pad;
  }
  // The analog-input byte turns the plane's left shoulder into both triggers.
  g_bPlayerAnalogInput = 1;
  Mission(kObjKindPlayerPlane, false);
  PadState p = PadRecord(0x100);
  p.asAnalog[8] = p.asAnalog[9] = 16383;
  m.MapFlightStick(3, &p, vc);
  // The same pad bit gave 0x300 in the first row above. Now it gives 0x4000 and 0x8000 together,
  // and the trigger axis goes to full.
  EXPECT_EQ(vc.uHeld, 0xC000u);
  EXPECT_FLOAT_EQ(vc.fAxis[14], 1.0f);
}

KeyboardState Keys(std::initializer_list<int> keys) {
  KeyboardState k{};
  // The code is used directly as an index, so it must lie inside the key array. That is why the
  // rows below with codes 256 and -5 press no key.
  for (int c : keys) k.asKeys[c] = 0x80;
  return k;
}

TEST_F(MappingTest, PlaneKeyRampRisesHoldsAndDecays) {
  Mission(kObjKindPlayerPlane, false);
  m.m_defaultPlaneKeys[0x20000] = 0x57;
  const KeyboardState down = Keys({0x57}), up = Keys({});
  for (int i = 0; i < 6; ++i) {
    // Only the slot is cleared for the new frame. The ramp stays in m, which is how six separate
    // calls add up to a full axis.
    vc.ClearInput();
    m.MapKeyboard(3, &down, vc);
  }
  EXPECT_FLOAT_EQ(vc.fAxis[17], 1.0f);
  EXPECT_EQ(vc.nMappingKind, 3);
  // The key is up during these 90 frames, yet the axis stays at full because the ramp is being
  // held. Only the six calls after them bring it down to zero.
  for (int i = 0; i < 90; ++i) {
    vc.ClearInput();
    m.MapKeyboard(3, &up, vc);
    ASSERT_FLOAT_EQ(vc.fAxis[17], 1.0f) << i;
  }
  EXPECT_EQ(m.m_nRampHold, 180);
  for (int i = 0; i < 6; ++i) {
    vc.ClearInput();
    m.MapKeyboard(3, &up, vc);
  }
  EXPECT_EQ(m.m_fVerticalRamp, 0.0f);
}

TEST_F(MappingTest, ZeroFrameRateEndsTheHoldAtOnce) {
  Mission(kObjKindPlayerPlane, false);
  m.m_defaultPlaneKeys[0x20000] = 0x57;
  const KeyboardState down = Keys({0x57}), up = Keys({});
  m.MapKeyboard(3, &down, vc);
  // The rate drops after the key press has started the ramp. With a rate of 0 there is no hold,
  // and a single released frame ends the ramp.
  m.m_fFrameRate = 0.0f;
  m.MapKeyboard(3, &up, vc);
  EXPECT_EQ(m.m_fVerticalRamp, 0.0f);
}

TEST_F(MappingTest, KeyboardRowsAndCodes) {
  struct Case {
    EObjKind kind;
    bool menu;
    int32_t action, code;
    std::initializer_list<int> keys;
    uint32_t bits;
    int v;
    float value;
  };
  // In the first row both opposite keys are down: the axis cancels to 0, but both button bits
  // stay, 0x40 and 0x80 making 0xC0. In the second row a single key gives both bits.
  const Case cases[] = {
      {kObjKindPlayerHeli, false, 0x4, 0x41, {0x41, 0x44}, 0xC0, 2, 0.0f},  // left plus right
      {kObjKindPlayerPlane, false, 0x400, 0x20, {0x20}, 0xC0, 0, 0.0f},
      {kObjKindPlayerPlane, false, 0x400, 256, {}, 0, 0, 0.0f},  // past the key array
      {kObjKindPlayerPlane, false, 0x400, -5, {}, 0, 0, 0.0f},
      {kObjKindPlayerGunner, false, 0x8, 0x44, {0x44}, 0, 3, 1.0f},
  };
  for (const Case& c : cases) {
    CControllerManagerX360 k;
    Mission(c.kind, c.menu);
    // Mission sets the flag on the fixture's manager only, so it has to be copied to the one under
    // test.
    k.m_bMenuInput = m.m_bMenuInput;
    BindingSet& s = c.kind == kObjKindPlayerHeli ? k.m_defaultHeliKeys
                    : c.kind == kObjKindPlayerPlane ? k.m_defaultPlaneKeys : k.m_defaultGunnerKeys;
    s.clear();
    s[c.action] = c.code;
    if (c.kind == kObjKindPlayerHeli) s[0x8] = 0x44;
    QxInputSlotState one;
    const KeyboardState rec = Keys(c.keys);
    k.MapKeyboard(c.kind, &rec, one);
    EXPECT_EQ(one.uHeld, c.bits) << c.action;
    EXPECT_FLOAT_EQ(one.fAxis[c.v], c.value) << c.action;
  }
}

TEST_F(MappingTest, HeliUpPlusRollIsDiagonal) {
  Mission(kObjKindPlayerHeli, false);
  m.m_defaultHeliKeys.clear();
  m.m_defaultHeliKeys[0x1] = 0x57;
  m.m_defaultHeliKeys[0x4] = 0x41;
  const KeyboardState rec = Keys({0x57, 0x41});
  m.MapKeyboard(4, &rec, vc);
  // The value is 1 divided by the square root of 2. Only this axis is scaled; the roll axis keeps
  // its full -1.
  EXPECT_FLOAT_EQ(vc.fAxis[0], 0.70710678f);
  EXPECT_FLOAT_EQ(vc.fAxis[2], -1.0f);
}

TEST_F(MappingTest, PlaneMouseRampSteps) {
  Mission(kObjKindPlayerPlane, false);
  m.m_defaultPlaneMouse.clear();
  m.m_planeMouse.clear();
  m.m_defaultPlaneMouse[0x20000] = 306;  // nDeltaYPos
  struct Case {
    int32_t d;
    float ramp;
  };
  // The ramp takes twice the mouse movement and the axis is the ramp times 0.005, so a movement of
  // 10 gives a ramp of 20 and an axis of 0.1.
  for (const Case& c : {Case{10, 20.0f}, Case{2, 4.0f}, Case{5, 10.0f}}) {
    // The ramp outlives the call, so each case starts it from zero.
    m.m_fVerticalRamp = 0.0f;
    MouseState ms{};
    ms.nDeltaYPos = c.d;
    QxInputSlotState one;
    m.MapMouse(3, &ms, one);
    EXPECT_FLOAT_EQ(m.m_fVerticalRamp, c.ramp) << c.d;
    EXPECT_FLOAT_EQ(one.fAxis[17], c.ramp * 0.005f);
  }
}

TEST_F(MappingTest, MouseCodesPastTheRecordAndCodeZero) {
  m.m_bMenuInput = 1;
  m.m_defaultMenuMouse.clear();
  m.m_defaultMenuMouse[0x100] = 0;
  m.m_defaultMenuMouse[0x200] = 0;
  MouseState ms{};
  // Even with all eight of these bits held, an action bound to code 0 must not fire.
  ms.uHeld = 0xFF;
  m.MapMouse(0, &ms, vc);
  EXPECT_EQ(vc.uHeld & 0x300u, 0u);
  m.m_defaultMenuMouse[0x100] = 351;
  m.MapMouse(0, &ms, vc);
  EXPECT_EQ(vc.uHeld & 0x300u, 0x100u);
  // A movement code past the record's words is never held.
  Mission(kObjKindPlayerGunner, false);
  m.m_gunnerMouse.clear();
  m.m_defaultGunnerMouse.clear();
  m.m_defaultGunnerMouse[0x40] = 349;
  QxInputSlotState one;
  // The reserved words get large non-zero values, so that reading one of them as a movement would
  // show up as a held bit.
  std::memset(ms.anReserved, 0x7F, sizeof(ms.anReserved));
  m.MapMouse(5, &ms, one);
  EXPECT_EQ(one.uHeld, 0u);
}

TEST_F(MappingTest, JoystickAxisRows) {
  struct Case {
    EObjKind kind;
    bool menu;
    int32_t action, code, a;
    int v;
    float value;
    uint32_t bits;
  };
  // The helicopter rows show a dead zone: 4096 gives 0, while 4097 passes with its full value. The
  // plane and gunner rows have none, as 100 already passes. Codes 400 and 410 drive the same
  // action from opposite signs of the axis. An action such as 0x40 yields a button bit instead of
  // an axis value, here from a deflection of only 5.
  const Case cases[] = {
      {kObjKindPlayerHeli, false, 0x20000, 400, 4096, 17, 0.0f, 0},
      {kObjKindPlayerHeli, false, 0x20000, 400, 4097, 17, -4097.0f * mapping::kNorm, 0},
      {kObjKindPlayerHeli, false, 0x20000, 410, -4097, 17, 4097.0f * mapping::kNorm, 0},
      {kObjKindPlayerPlane, false, 0x1, 401, 0, 0, 0.0f, 0},
      {kObjKindPlayerPlane, false, 0x1, 411, -100, 0, -100.0f * mapping::kNorm, 0},
      {kObjKindPlayerPlane, false, 0x40, 400, 5, 6, 0.0f, 0x40},
      {kObjKindPlayerGunner, false, 0x1, 400, 100, 0, -100.0f * mapping::kNorm, 0},
      {kObjKindPlayerPlane, false, 0x1, 425, 32767, 0, 0.0f, 0},  // neither axis nor button
      {kObjKindPlayerPlane, false, 0x1, 499, 32767, 0, 0.0f, 0},
  };
  for (const Case& c : cases) {
    CControllerManagerX360 k;
    Mission(c.kind, c.menu);
    k.m_bMenuInput = m.m_bMenuInput;
    BindingSet& s = c.kind == kObjKindPlayerHeli ? k.m_defaultHeliJoystick
                    : c.kind == kObjKindPlayerPlane ? k.m_defaultPlaneJoystick : k.m_defaultGunnerJoystick;
    s.clear();
    s[c.action] = c.code;
    JoystickState j{};
    // With all buttons down, a code wrongly taken for a button would appear in the held bits.
    j.uHeld = 0xFFFFFFFFu;
    for (int32_t& w : j.anAxisCodes) w = c.a;
    QxInputSlotState one;
    k.MapJoystick(c.kind, &j, "none", one);
    EXPECT_FLOAT_EQ(one.fAxis[c.v], c.value) << c.action << " " << c.code << " " << c.a;
    EXPECT_EQ(one.uHeld, c.bits) << c.code;
  }
}

TEST_F(MappingTest, RuleTablesNameOneBitActions) {
  for (const mapping::KeyRule& r : mapping::KeyRules()) {
    // This holds only for an action with exactly one bit set: 0x20000 has index 17 and shifts back
    // to itself, while 0x30000 could not.
    EXPECT_EQ(1 << mapping::BitIndex(r.nAction), r.nAction) << std::hex << r.nAction;
    EXPECT_LT(r.nV, 32);
  }
  // Rows of this table may have no action; they are skipped, since 0 has no bit to index.
  for (const mapping::JoyAxisRule& r : mapping::JoyAxisRules())
    if (r.nAction) EXPECT_EQ(1 << mapping::BitIndex(r.nAction), r.nAction);
}

}  // namespace
