// The rule tables of the device-to-virtual-controller mapping, one row per input (pads and
// flight sticks) or per action and control mode (keyboard, mouse and joystick). Control
// modes: 3 plane, 4 helicopter, 5 gunner seat and gunship gunner, 0 the menu rules.
#pragma once
#include <cstdint>
#include <span>

namespace mapping {

// Menu use is menu-input flag 1, flight use 0.
enum class Use : uint8_t { Any, Menu, Flight };

// Standard pad: a pad button bit gives a virtual-controller bit.
struct PadButtonRule {
  uint32_t uPadBit;
  uint32_t uOut;
};
// Standard pad analog: V[nV] = norm(positive part) when above 0, else -norm(negative part);
// nNeg -1: V[nV] = norm(positive part) only.
struct PadAnalogRule {
  int32_t nV;
  int32_t nPos;
  int32_t nNeg;
};

// Flight-stick buttons. Special 1: with the analog-input byte set, 0xC000 and V[14] = V[15]
// = 1.0 instead. Special 2: with a player object also 0x300 when its skill test passes, else
// 0x1000.
struct StickButtonRule {
  int32_t nMode;
  uint32_t uPadBit;
  Use eUse;
  uint32_t uOut;
  uint8_t nSpecial;
};
// Flight-stick sticks: horizontal to V[nH], vertical to V[nV] (negated in flight use when
// bNegateFlight).
struct StickAxisRule {
  int32_t nMode;
  uint8_t bRight;
  Use eUse;
  int32_t nH;
  int32_t nV;
  uint8_t bNegateFlight;
};

// Keyboard passes: when the action of the set is held (and the condition holds), OR uOut in
// and, when nV is not -1, V[nV] = fValue.
enum class KeyCond : uint8_t {
  Always,
  Menu,
  Flight,
  MenuFlag2Clear,
  FlightPhase4,
  FlightNotPhase4,
  FlightNotPhase4Throttle,
  FlightThrottle,
  FlightPhase3,
  FlightNotPhase3,
  MenuOrLock,
  FlightNoLock,
  FlightLock,
  Lock,
  Phase4,
  NotPhase4,
};
// Mode: the mode's keys (plane, helicopter or gunner); Menu: the default menu keys.
enum class KeySet : uint8_t { Mode, Menu };
struct KeyRule {
  int32_t nMode;
  KeyCond eCond;
  KeySet eSet;
  int32_t nAction;
  uint32_t uOut;
  int32_t nV;
  float fValue;
};

// Mouse and joystick per-action operations.
enum class Op : uint8_t {
  None,       // nothing
  Bit,        // the action's bit
  BitsC0,     // bits 0xC0
  Const,      // V = fValue
  Value,      // V = fValue × the graded value (mouse movement)
  AbsD,       // V = fValue × |d| (helicopter mouse movement)
  HeldNumber, // V = fValue × h
  Grade6,     // |d| ≥ 6: V = fValue
  RampUp,     // vertical or horizontal ramp (plane mouse; nV tells which)
  HeliLook,   // helicopter look: free look on moves the ramp by ±|d|, off V[nAlt] = fValue × value
  FreeLookButton,  // helicopter free look by button (runs with h 0 too; nV 1: bit in flight use only)
  BitMenuPrompt,   // the bit, but in menu use only while the menu-prompt flag is set
};
// A movement (d) or button (h) rule of a mouse pass; nAction 0 is the mode's rule for all
// other actions.
struct MouseRule {
  int32_t nMode;
  int32_t nAction;
  Use eUse;
  Op eOp;
  int32_t nV;
  float fValue;
  int32_t nAlt;
};

// Joystick axis conditions on the value a of a positive (P) or negative (N) code.
enum class AxisCond : uint8_t { Never, Any, Gt0, Ge0, Le0, Lt0, Ne0, Gt8192, LtM8192, Ge4097, LtM4096 };
// When the code's condition holds: eOut 0 V[nV] = sign × x (x = a / 32767), 1 the action's
// bit, 2 V[nV] = fP whatever the value. nAction 0: all other actions of the mode.
struct JoyAxisRule {
  int32_t nMode;
  int32_t nAction;
  Use eUse;
  AxisCond eP;
  AxisCond eN;
  int32_t nV;
  float fP;
  float fN;
  uint8_t eOut;
};
struct JoyButtonRule {
  int32_t nMode;
  int32_t nAction;
  Use eUse;
  Op eOp;
  int32_t nV;
  float fValue;
};

std::span<const PadButtonRule> PadButtonRules();
std::span<const PadAnalogRule> PadAnalogRules();
std::span<const StickButtonRule> StickButtonRules();
std::span<const StickAxisRule> StickAxisRules();
std::span<const KeyRule> KeyRules();
std::span<const MouseRule> MouseMoveRules();
std::span<const MouseRule> MouseButtonRules();
std::span<const JoyAxisRule> JoyAxisRules();
std::span<const JoyButtonRule> JoyButtonRules();

// The rule of an action and mode (the mode's catch-all row when there is none); null when the
// mode has no rule for the action in this use.
const MouseRule* FindMouseRule(std::span<const MouseRule> rules, int32_t nMode, int32_t nAction, bool bMenu);
const JoyAxisRule* FindJoyAxisRule(int32_t nMode, int32_t nAction, bool bMenu);
const JoyButtonRule* FindJoyButtonRule(int32_t nMode, int32_t nAction, bool bMenu);
bool AxisReaches(AxisCond e, int32_t a);

// The bit number of a one-bit action (0 for anything else).
int32_t BitIndex(int32_t nAction);

// 1/32767 and 1/16383 as the mapping multiplies them.
inline constexpr float kNorm = 32769.0f / 1073741824.0f;
inline constexpr float kHalf = 16385.0f / 268435456.0f;

}  // namespace mapping
