// The device-to-virtual-controller mappings: standard pads and flight sticks by fixed tables,
// keyboard, mouse and joystick through the binding sets, per control mode.
#include <climits>
#include <cstdint>

#include "engine/frontend/QxInput.h"
#include "engine/input/InputTypes.h"
#include "game/input/ControllerManager.h"
#include "game/input/MappingRules.h"
#include "game/mission/MissionManager.h"
#include "game/input/InputPlayer.h"

using ORV::g_bPlayerAnalogInput;

using QX::QxInputSlotState;
using namespace QX::Input;

namespace mapping {
namespace {

constexpr Use A = Use::Any, MU = Use::Menu, FU = Use::Flight;

const PadButtonRule kPadButtons[] = {
    {0x1, 0x1},       {0x2, 0x2},       {0x4, 0x4},       {0x8, 0x8},
    {0x8000, 0x10},   {0x1000, 0x20},   {0x4000, 0x40},   {0x2000, 0x80},
    {0x100, 0x100},   {0x200, 0x200},   {0x10, 0x400},    {0x20, 0x800},
    {0x40, 0x1000},   {0x80, 0x2000},   {kPadLeftTriggerBit, 0x4000}, {kPadRightTriggerBit, 0x8000},
};
// asAnalog: 0 up, 1 down, 2 left, 3 right (left stick), 4..7 the right stick, 8, 9 triggers.
const PadAnalogRule kPadAnalog[] = {
    {16, 3, 2}, {17, 0, 1}, {18, 7, 6}, {19, 4, 5}, {14, 8, -1}, {15, 9, -1},
};

// Pad bits: 0x100 left shoulder, 0x40 left thumb, 0x8000 Y, 0x1000 A, 0x4000 X, 0x2000 B,
// 0x80 right thumb, 0x200 right shoulder.
const StickButtonRule kStickButtons[] = {
    {3, 0x100, A, 0x300, 1},  {3, 0x40, A, 0x1000, 0},  {3, 0x8000, A, 0x10, 0},  {3, 0x1000, A, 0x20, 0},
    {3, 0x4000, A, 0x40, 0},  {3, 0x2000, A, 0x80, 0},  {3, 0x80, A, 0x2000, 0},
    {4, 0x100, FU, 0x80, 0},  {4, 0x40, FU, 0x20, 0},   {4, 0x8000, A, 0x10, 2},  {4, 0x1000, MU, 0x20, 0},
    {4, 0x1000, FU, 0x8000, 0}, {4, 0x4000, A, 0x40, 0}, {4, 0x2000, MU, 0x80, 0}, {4, 0x2000, FU, 0x200, 0},
    {4, 0x80, A, 0x2000, 0},  {4, 0x200, A, 0x4000, 0},
    {5, 0x8000, A, 0x10, 0},  {5, 0x1000, MU, 0x20, 0}, {5, 0x1000, FU, 0x8000, 0}, {5, 0x4000, A, 0x40, 0},
    {5, 0x2000, A, 0x80, 0},  {5, 0x200, A, 0x4000, 0},
    {6, 0x8000, A, 0x10, 0},  {6, 0x1000, MU, 0x20, 0}, {6, 0x1000, FU, 0x8000, 0}, {6, 0x4000, A, 0x40, 0},
    {6, 0x2000, A, 0x80, 0},  {6, 0x80, A, 0x2000, 0},
    {0, 0x8000, A, 0x10, 0},  {0, 0x1000, A, 0x20, 0},  {0, 0x4000, A, 0x40, 0},  {0, 0x2000, A, 0x80, 0},
};
const StickAxisRule kStickAxes[] = {
    {3, 0, A, 16, 17, 0},  {3, 1, A, 18, 19, 0},
    {4, 0, MU, 16, 17, 0}, {4, 0, FU, 18, 19, 0}, {4, 1, MU, 18, 19, 0},
    {5, 0, A, 16, 17, 1},  {6, 0, A, 16, 17, 1},
    {0, 0, A, 16, 17, 0},  {0, 1, A, 18, 19, 0},
};

constexpr KeySet KM = KeySet::Mode, KN = KeySet::Menu;
using C = KeyCond;
const KeyRule kKeys[] = {
    // plane
    {3, C::Flight, KM, 0x200000, 0x200000, -1, 0},
    {3, C::Flight, KM, 0x400000, 0x400000, -1, 0},
    {3, C::Flight, KM, 0x800000, 0x800000, -1, 0},
    {3, C::Flight, KM, 0x1000000, 0x1000000, -1, 0},
    {3, C::Always, KM, 0x8000, 0x8000, -1, 0},
    {3, C::Flight, KM, 0x20, 0, 5, 1.0f},
    {3, C::Flight, KM, 0x10, 0, 4, 1.0f},
    {3, C::Menu, KN, 0x800, 0x800, -1, 0},
    {3, C::MenuFlag2Clear, KM, 0x100, 0x100, -1, 0},
    {3, C::MenuFlag2Clear, KM, 0x200, 0x200, -1, 0},
    {3, C::Menu, KN, 0x8000, 0x8000, -1, 0},
    {3, C::Menu, KN, 0x10, 0x10, -1, 0},
    {3, C::Menu, KN, 0x20, 0x20, -1, 0},
    {3, C::Menu, KN, 0x10000, 0x10000, -1, 0},
    {3, C::FlightPhase4, KN, 0x20, 0x20, -1, 0},
    {3, C::FlightPhase4, KN, 0x10000, 0x10000, -1, 0},
    {3, C::FlightNotPhase4, KM, 0x200, 0x200, -1, 0},
    {3, C::FlightNotPhase4, KM, 0x100, 0x100, -1, 0},
    {3, C::FlightNotPhase4, KN, 0x10, 0x10000, -1, 0},
    {3, C::FlightNotPhase4Throttle, KN, 0x20, 0x20, -1, 0},
    {3, C::FlightPhase3, KN, 0x800, 0x800, -1, 0},
    {3, C::FlightNotPhase3, KM, 0x800, 0x800, -1, 0},
    {3, C::Menu, KN, 0x200000, 0, 0, 1.0f},
    {3, C::Menu, KN, 0x400000, 0, 1, -1.0f},
    {3, C::Menu, KN, 0x800000, 0, 2, -1.0f},
    {3, C::Menu, KN, 0x1000000, 0, 3, 1.0f},
    {3, C::Flight, KM, 0x1, 0, 0, 1.0f},
    {3, C::Flight, KM, 0x2, 0, 1, -1.0f},
    {3, C::Flight, KM, 0x8, 0, 3, 1.0f},
    {3, C::Flight, KM, 0x4, 0, 2, -1.0f},
    {3, C::MenuOrLock, KN, 0x1000, 0x1000, -1, 0},
    {3, C::FlightNoLock, KM, 0x1000, 0x1000, -1, 0},
    {3, C::Always, KM, 0x4000, 0x4000, -1, 0},
    {3, C::Always, KM, 0x2000, 0x2000, -1, 0},
    {3, C::Always, KM, 0x40, 0x40, -1, 0},
    {3, C::Always, KM, 0x80, 0x80, -1, 0},
    {3, C::Always, KM, 0x400, 0xC0, -1, 0},
    {3, C::Menu, KN, 0x40000, 0, 25, 1.0f},
    {3, C::Menu, KN, 0x20000, 0, 25, -1.0f},
    {3, C::Menu, KN, 0x100000, 0, 26, -1.0f},
    {3, C::Menu, KN, 0x80000, 0, 26, 1.0f},
    // helicopter (the diagonals, the look ramps and left plus right are the pass's own steps)
    {4, C::Flight, KM, 0x200000, 0x200000, -1, 0},
    {4, C::Flight, KM, 0x400000, 0x400000, -1, 0},
    {4, C::Flight, KM, 0x800000, 0x800000, -1, 0},
    {4, C::Flight, KM, 0x1000000, 0x1000000, -1, 0},
    {4, C::FlightThrottle, KN, 0x20, 0x20, -1, 0},
    {4, C::Always, KM, 0x2000, 0x2000, -1, 0},
    {4, C::Menu, KN, 0x1000, 0x1000, -1, 0},
    {4, C::Flight, KM, 0x1000, 0x1000, -1, 0},
    {4, C::Always, KN, 0x1000, 0x2000000, -1, 0},
    {4, C::Always, KM, 0x800, 0x800, -1, 0},
    {4, C::Always, KM, 0x4000, 0x4000, -1, 0},
    {4, C::Menu, KN, 0x10000, 0x10000, -1, 0},
    {4, C::Menu, KN, 0x8000, 0x8000, -1, 0},
    {4, C::Menu, KN, 0x20, 0x20, -1, 0},
    {4, C::Menu, KN, 0x10, 0x10, -1, 0},
    {4, C::Menu, KN, 0x1000, 0x1000, -1, 0},
    {4, C::Menu, KN, 0x800, 0x800, -1, 0},
    {4, C::Menu, KN, 0x200000, 0x200000, -1, 0},
    {4, C::Menu, KN, 0x400000, 0x400000, -1, 0},
    {4, C::Menu, KN, 0x800000, 0x800000, -1, 0},
    {4, C::Menu, KN, 0x1000000, 0x1000000, -1, 0},
    {4, C::Flight, KM, 0x100, 0x100, -1, 0},
    {4, C::FlightPhase4, KN, 0x10000, 0x10000, -1, 0},
    {4, C::FlightNotPhase4, KN, 0x10, 0x10000, -1, 0},
    {4, C::Flight, KM, 0x200, 0x200, -1, 0},
    {4, C::Always, KM, 0x8000, 0x8000, -1, 0},
    {4, C::Always, KM, 0x10, 0, 4, 1.0f},
    {4, C::Always, KM, 0x20, 0, 5, 1.0f},
    {4, C::Always, KM, 0x400, 0xC0, -1, 0},
    {4, C::Lock, KN, 0x1000, 0x1000, -1, 0},
    // gunner seat and gunship gunner
    {5, C::Menu, KN, 0x1000, 0x1000, -1, 0},
    {5, C::FlightLock, KN, 0x1000, 0x1000, -1, 0},
    {5, C::FlightNoLock, KM, 0x1000, 0x1000, -1, 0},
    {5, C::Menu, KN, 0x800, 0x800, -1, 0},
    {5, C::Flight, KM, 0x800, 0x800, -1, 0},
    {5, C::Always, KM, 0x4000, 0x4000, -1, 0},
    {5, C::Phase4, KN, 0x10000, 0x10000, -1, 0},
    {5, C::NotPhase4, KN, 0x10, 0x10000, -1, 0},
    {5, C::Menu, KN, 0x20, 0x20, -1, 0},
    {5, C::Menu, KN, 0x10, 0x10, -1, 0},
    {5, C::Menu, KN, 0x8000, 0x8000, -1, 0},
    {5, C::Menu, KN, 0x200000, 0x200000, -1, 0},
    {5, C::Menu, KN, 0x400000, 0x400000, -1, 0},
    {5, C::Menu, KN, 0x800000, 0x800000, -1, 0},
    {5, C::Menu, KN, 0x1000000, 0x1000000, -1, 0},
    {5, C::Flight, KM, 0x100, 0x100, -1, 0},
    {5, C::FlightThrottle, KN, 0x20, 0x20, -1, 0},
    {5, C::Flight, KM, 0x1, 0, 0, 1.0f},
    {5, C::Flight, KM, 0x2, 0, 1, -1.0f},
    {5, C::Always, KM, 0x4, 0, 2, -1.0f},
    {5, C::Always, KM, 0x8, 0, 3, 1.0f},
    {5, C::Always, KM, 0x80000, 0, 19, -1.0f},
    {5, C::Always, KM, 0x100000, 0, 20, 1.0f},
    {5, C::Always, KM, 0x20000, 0, 17, 1.0f},
    {5, C::Always, KM, 0x40000, 0, 18, -1.0f},
    // menu
    {0, C::Always, KN, 0x10000, 0x10000, -1, 0},
    {0, C::Always, KN, 0x20, 0x20, -1, 0},
    {0, C::Always, KN, 0x100, 0x100, -1, 0},
    {0, C::Always, KN, 0x200, 0x200, -1, 0},
    {0, C::Always, KN, 0x200000, 0x200000, -1, 0},
    {0, C::Always, KN, 0x400000, 0x400000, -1, 0},
    {0, C::Always, KN, 0x800000, 0x800000, -1, 0},
    {0, C::Always, KN, 0x1000000, 0x1000000, -1, 0},
    {0, C::Always, KN, 0x10, 0x10, -1, 0},
    {0, C::Always, KN, 0x800, 0x800, -1, 0},
    {0, C::Always, KN, 0x1000, 0x1000, -1, 0},
    {0, C::Always, KN, 0x8000, 0x8000, -1, 0},
    {0, C::Always, KN, 0x40, 0x40, -1, 0},
    {0, C::Always, KN, 0x80, 0x80, -1, 0},
    {0, C::Always, KN, 0x200000, 0, 4, 1.0f},
    {0, C::Always, KN, 0x400000, 0, 4, -1.0f},
    {0, C::Always, KN, 0x800000, 0, 5, -1.0f},
    {0, C::Always, KN, 0x1000000, 0, 5, 1.0f},
    {0, C::Always, KN, 0x40000, 0, 25, -1.0f},
    {0, C::Always, KN, 0x20000, 0, 25, 1.0f},
    {0, C::Always, KN, 0x100000, 0, 26, 1.0f},
    {0, C::Always, KN, 0x80000, 0, 26, -1.0f},
};

// Mouse movement rules (d, the movement value); nV -1 is the action's own index. Plane ramps:
// nAlt 0 vertical, 1 horizontal. Helicopter look: nV with free look on, nAlt with it off.
const MouseRule kMouseMove[] = {
    {3, 0x1, FU, Op::Value, 0, 1.0f, 0},    {3, 0x2, FU, Op::Value, 1, -1.0f, 0},
    {3, 0x4, FU, Op::Value, 2, -1.0f, 0},   {3, 0x8, FU, Op::Value, 3, 1.0f, 0},
    {3, 0x10, A, Op::Const, -1, 1.0f, 0},   {3, 0x20, A, Op::Const, -1, 1.0f, 0},
    {3, 0x40, A, Op::Grade6, -1, -1.0f, 0}, {3, 0x80, A, Op::Grade6, -1, 1.0f, 0},
    {3, 0x100, FU, Op::Bit, -1, 0, 0},      {3, 0x200, FU, Op::Bit, -1, 0, 0},
    {3, 0x400, A, Op::BitsC0, -1, 0, 0},
    {3, 0x20000, A, Op::RampUp, 17, 1.0f, 0},  {3, 0x40000, A, Op::RampUp, 18, -1.0f, 0},
    {3, 0x80000, A, Op::RampUp, 19, -1.0f, 1}, {3, 0x100000, A, Op::RampUp, 20, 1.0f, 1},
    {3, 0, A, Op::Bit, -1, 0, 0},
    {4, 0x1, A, Op::AbsD, 0, 1.0f, 0},      {4, 0x2, A, Op::AbsD, 1, -1.0f, 0},
    {4, 0x4, A, Op::AbsD, 2, 1.0f, 0},      {4, 0x8, A, Op::AbsD, 3, -1.0f, 0},
    {4, 0x20000, A, Op::HeliLook, 17, -1.0f, 18}, {4, 0x40000, A, Op::HeliLook, 18, 1.0f, 17},
    {4, 0x80000, A, Op::HeliLook, 19, -1.0f, 20}, {4, 0x100000, A, Op::HeliLook, 20, 1.0f, 19},
    {4, 0, A, Op::Bit, -1, 0, 0},
    {5, 0x1, FU, Op::Value, 0, -1.0f, 0},   {5, 0x2, FU, Op::Value, 1, 1.0f, 0},
    {5, 0x4, A, Op::Value, 2, -1.0f, 0},    {5, 0x8, A, Op::Value, 3, 1.0f, 0},
    {5, 0, A, Op::Bit, -1, 0, 0},
};
// Mouse button rules (h, the held bits).
const MouseRule kMouseButtons[] = {
    {3, 0x1, FU, Op::Const, 0, 1.0f, 0},    {3, 0x2, FU, Op::Const, 1, -1.0f, 0},
    {3, 0x4, FU, Op::Const, -1, -1.0f, 0},  {3, 0x8, FU, Op::Const, -1, 1.0f, 0},
    {3, 0x40, A, Op::Const, 6, -1.0f, 0},   {3, 0x80, A, Op::Const, 7, 1.0f, 0},
    {3, 0x200, A, Op::BitMenuPrompt, -1, 0, 0}, {3, 0x400, A, Op::BitsC0, -1, 0, 0},
    {3, 0, A, Op::Bit, -1, 0, 0},
    {4, 0x1, A, Op::HeldNumber, 0, 1.0f, 0}, {4, 0x2, A, Op::HeldNumber, 1, -1.0f, 0},
    {4, 0x4, A, Op::HeldNumber, 2, 1.0f, 0}, {4, 0x8, A, Op::HeldNumber, 3, -1.0f, 0},
    {4, 0x100, FU, Op::Bit, -1, 0, 0},      {4, 0x800, FU, Op::Bit, -1, 0, 0},
    {4, 0x1000, A, Op::FreeLookButton, 1, 0, 0},
    {4, 0, A, Op::None, -1, 0, 0},
    {5, 0x1, A, Op::Const, -1, -1.0f, 0},   {5, 0x2, A, Op::Const, -1, 1.0f, 0},
    {5, 0x4, A, Op::Const, -1, -1.0f, 0},   {5, 0x8, A, Op::Const, -1, 1.0f, 0},
    {5, 0x20000, A, Op::Const, 17, 1.0f, 0}, {5, 0x40000, A, Op::Const, 18, -1.0f, 0},
    {5, 0x80000, A, Op::Const, 19, -1.0f, 0}, {5, 0x100000, A, Op::Const, 20, 1.0f, 0},
    {5, 0, A, Op::Bit, -1, 0, 0},
};

using X = AxisCond;
const JoyAxisRule kJoyAxes[] = {
    {3, 0x1, MU, X::Any, X::Any, -1, 1, 1, 0},   {3, 0x1, FU, X::Gt0, X::Le0, -1, 1, 1, 0},
    {3, 0x2, MU, X::Any, X::Any, -1, 1, 1, 0},   {3, 0x2, FU, X::Gt0, X::Le0, -1, 1, 1, 0},
    {3, 0x8, A, X::Gt0, X::Le0, -1, 1, 1, 0},    {3, 0x4, A, X::Ge0, X::Lt0, -1, 1, 1, 0},
    {3, 0x10, FU, X::Gt8192, X::LtM8192, -1, 1, 1, 0}, {3, 0x20, FU, X::Gt8192, X::LtM8192, -1, 1, 1, 0},
    {3, 0x40, FU, X::Gt0, X::Lt0, -1, 1, 1, 1},  {3, 0x80, FU, X::Gt0, X::Lt0, -1, 1, 1, 1},
    {3, 0x20000, A, X::Gt0, X::Le0, 17, 1, -1, 0},
    {3, 0x40000, A, X::Ge0, X::Lt0, -1, 1, 1, 0}, {3, 0x100000, A, X::Ge0, X::Lt0, -1, 1, 1, 0},
    {3, 0x80000, A, X::Gt0, X::Le0, -1, 1, 1, 0},
    {3, 0, A, X::Ne0, X::Ne0, -1, 1, 1, 0},
    // helicopter: nothing at all while |a| < 4096
    {4, 0x1, MU, X::Any, X::Any, -1, 1, 1, 0},   {4, 0x1, FU, X::Gt0, X::Le0, -1, 1, 1, 0},
    {4, 0x2, MU, X::Any, X::Any, -1, 1, 1, 0},   {4, 0x2, FU, X::Gt0, X::Le0, -1, 1, 1, 0},
    {4, 0x4, A, X::Gt8192, X::LtM8192, -1, 1, 1, 0}, {4, 0x8, A, X::Gt8192, X::LtM8192, -1, 1, 1, 0},
    {4, 0x10, FU, X::Gt8192, X::LtM8192, -1, 1, 1, 0}, {4, 0x20, FU, X::Gt8192, X::LtM8192, -1, 1, 1, 0},
    {4, 0x40, FU, X::Gt8192, X::LtM8192, -1, 1, 1, 1}, {4, 0x80, FU, X::Gt8192, X::LtM8192, -1, 1, 1, 1},
    {4, 0x20000, A, X::Ge4097, X::LtM4096, -1, -1, -1, 0}, {4, 0x40000, A, X::Ge4097, X::LtM4096, -1, -1, -1, 0},
    {4, 0x80000, A, X::Ge4097, X::LtM4096, -1, 1, 1, 0},   {4, 0x100000, A, X::Ge4097, X::LtM4096, -1, 1, 1, 0},
    {4, 0, A, X::Any, X::Any, -1, 1, 1, 0},
    // gunner seat and gunship gunner (vertical inverted in flight use)
    {5, 0x1, MU, X::Any, X::Any, -1, 1, 1, 0},   {5, 0x1, FU, X::Gt0, X::Le0, 0, -1, 1, 0},
    {5, 0x2, MU, X::Any, X::Any, -1, 1, 1, 0},   {5, 0x2, FU, X::Gt0, X::Le0, 1, 1, -1, 0},
    {5, 0x4, FU, X::Gt0, X::Lt0, 2, -1, 1, 0},   {5, 0x8, FU, X::Gt0, X::Lt0, 3, 1, -1, 0},
    {5, 0x20000, FU, X::Lt0, X::Gt0, 17, 1, -1, 0}, {5, 0x40000, FU, X::Lt0, X::Gt0, 18, -1, 1, 0},
    {5, 0x80000, FU, X::Gt0, X::Lt0, 19, -1, 1, 0}, {5, 0x100000, FU, X::Gt0, X::Lt0, 20, 1, -1, 0},
    {5, 0, A, X::Ne0, X::Ne0, -1, 1, 1, 0},
    // menu: the code's direction is not used
    {0, 0x1, A, X::Any, X::Any, 0, 1, 1, 0},     {0, 0x2, A, X::Any, X::Any, 1, 1, 1, 0},
    {0, 0x4, A, X::Lt0, X::Lt0, 2, 1, 1, 0},     {0, 0x8, A, X::Gt0, X::Gt0, 3, 1, 1, 0},
    {0, 0x20000, A, X::Any, X::Any, 17, -1, -1, 0}, {0, 0x40000, A, X::Any, X::Any, 18, -1, -1, 0},
    {0, 0x80000, A, X::Lt0, X::Lt0, 19, 1, 1, 0}, {0, 0x100000, A, X::Gt0, X::Gt0, 20, 1, 1, 0},
    {0, 0, A, X::Any, X::Any, -1, 1.0f, 1.0f, 2},
};
const JoyButtonRule kJoyButtons[] = {
    {3, 0x1, A, Op::Const, -1, -1.0f}, {3, 0x4, A, Op::Const, -1, -1.0f},
    {3, 0x2, A, Op::Const, -1, 1.0f},  {3, 0x8, A, Op::Const, -1, 1.0f},
    {3, 0x10, A, Op::Const, -1, 1.0f}, {3, 0x20, A, Op::Const, -1, 1.0f},
    {3, 0x400, A, Op::BitsC0, -1, 0},  {3, 0x4000, FU, Op::Bit, -1, 0},
    {3, 0, A, Op::Bit, -1, 0},
    {4, 0x1, A, Op::Const, 0, 1.0f},   {4, 0x2, A, Op::Const, 1, 1.0f},
    {4, 0x10, A, Op::Const, -1, 1.0f}, {4, 0x20, A, Op::Const, -1, 1.0f},
    {4, 0x400, A, Op::BitsC0, -1, 0},  {4, 0x1000, A, Op::FreeLookButton, 0, 0},
    {4, 0, A, Op::Bit, -1, 0},
    {5, 0x1, A, Op::Const, -1, -1.0f}, {5, 0x4, A, Op::Const, -1, -1.0f},
    {5, 0x2, A, Op::Const, -1, 1.0f},  {5, 0x8, A, Op::Const, -1, 1.0f},
    {5, 0, A, Op::Bit, -1, 0},
    {0, 0, A, Op::Bit, -1, 0},
};

bool UseMatches(Use e, bool bMenu) { return e == Use::Any || (e == Use::Menu) == bMenu; }

template <typename Row>
const Row* FindRule(std::span<const Row> rules, int32_t nMode, int32_t nAction, bool bMenu) {
  bool bHasRow = false;
  for (const Row& r : rules) {
    if (r.nMode != nMode || r.nAction != nAction) continue;
    bHasRow = true;
    if (UseMatches(r.eUse, bMenu)) return &r;
  }
  if (bHasRow) return nullptr;
  for (const Row& r : rules)
    if (r.nMode == nMode && r.nAction == 0 && UseMatches(r.eUse, bMenu)) return &r;
  return nullptr;
}

}  // namespace

std::span<const PadButtonRule> PadButtonRules() { return kPadButtons; }
std::span<const PadAnalogRule> PadAnalogRules() { return kPadAnalog; }
std::span<const StickButtonRule> StickButtonRules() { return kStickButtons; }
std::span<const StickAxisRule> StickAxisRules() { return kStickAxes; }
std::span<const KeyRule> KeyRules() { return kKeys; }
std::span<const MouseRule> MouseMoveRules() { return kMouseMove; }
std::span<const MouseRule> MouseButtonRules() { return kMouseButtons; }
std::span<const JoyAxisRule> JoyAxisRules() { return kJoyAxes; }
std::span<const JoyButtonRule> JoyButtonRules() { return kJoyButtons; }

const MouseRule* FindMouseRule(std::span<const MouseRule> rules, int32_t nMode, int32_t nAction, bool bMenu) {
  return FindRule(rules, nMode, nAction, bMenu);
}
const JoyAxisRule* FindJoyAxisRule(int32_t nMode, int32_t nAction, bool bMenu) {
  return FindRule(JoyAxisRules(), nMode, nAction, bMenu);
}
const JoyButtonRule* FindJoyButtonRule(int32_t nMode, int32_t nAction, bool bMenu) {
  return FindRule(JoyButtonRules(), nMode, nAction, bMenu);
}

bool AxisReaches(AxisCond e, int32_t a) {
  switch (e) {
    case AxisCond::Never: return false;
    case AxisCond::Any: return true;
    case AxisCond::Gt0: return a > 0;
    case AxisCond::Ge0: return a >= 0;
    case AxisCond::Le0: return a <= 0;
    case AxisCond::Lt0: return a < 0;
    case AxisCond::Ne0: return a != 0;
    case AxisCond::Gt8192: return a > 8192;
    case AxisCond::LtM8192: return a < -8192;
    case AxisCond::Ge4097: return a >= 4097;
    case AxisCond::LtM4096: return a < -4096;
  }
  return false;
}

int32_t BitIndex(int32_t nAction) {
  const uint32_t u = static_cast<uint32_t>(nAction);
  if (u == 0 || (u & (u - 1)) != 0) return 0;
  int32_t n = 0;
  while ((u >> n) != 1u) ++n;
  return n;
}

}  // namespace mapping

using namespace mapping;

namespace {

constexpr int32_t kMouseCodeFirst = 300;
constexpr int32_t kMouseButtonFirst = 350;
constexpr int32_t kAxisCodeFirst = 400;
constexpr int32_t kAxisCodeEnd = 420;  // 420..499 are neither axes nor buttons
constexpr int32_t kJoystickButtonResume = 500;

// The mouse record's movement words from nSumX on, by code - 300.
constexpr int32_t MouseState::*kMouseWords[] = {
    &MouseState::nSumX,      &MouseState::nSumX2,     &MouseState::nSumY,      &MouseState::nSumY2,
    &MouseState::nDeltaXPos, &MouseState::nDeltaXNeg, &MouseState::nDeltaYPos, &MouseState::nDeltaYNeg,
    &MouseState::nWheelPos,  &MouseState::nWheelNeg,
};
constexpr int32_t kMouseWordCount = static_cast<int32_t>(sizeof(kMouseWords) / sizeof(kMouseWords[0]));

int32_t Code(BindingSet& set, int32_t nAction) { return set[nAction]; }

// The key's state value; codes outside 1..255 are never held.
int32_t KeyValue(const KeyboardState& k, int32_t nCode) {
  if (nCode < 1 || nCode > 255) return 0;
  return k.asKeys[nCode];
}

bool MouseButtonCode(int32_t nCode) { return nCode >= kMouseButtonFirst; }
bool MouseMoveCode(int32_t nCode) { return nCode >= kMouseCodeFirst && nCode < kMouseCodeFirst + kMouseWordCount; }
uint32_t MouseHeld(const MouseState& m, int32_t nCode) {
  return MouseButtonCode(nCode) ? static_cast<uint32_t>(nCode - kMouseButtonFirst) & m.uHeld : 0u;
}
int32_t MouseValue(const MouseState& m, int32_t nCode) {
  return MouseMoveCode(nCode) ? m.*kMouseWords[nCode - kMouseCodeFirst] : 0;
}

bool JoyButtonCode(int32_t nCode) { return (nCode > 0 && nCode < kAxisCodeFirst) || nCode >= kJoystickButtonResume; }
bool JoyAxisCode(int32_t nCode) { return nCode >= kAxisCodeFirst && nCode < kAxisCodeEnd; }

float Clamp(float v, float fLimit) { return v > fLimit ? fLimit : (v < -fLimit ? -fLimit : v); }

int32_t AbsOf(int32_t v) { return v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v; }

// Plane mouse grades: value and ramp step.
void PlaneGrade(int32_t d, float& fValue, float& fStep) {
  const int32_t n = AbsOf(d);
  if (n <= 2) {
    fValue = 0.6f;
    fStep = 4.0f;
  } else if (n <= 9) {
    fValue = 0.8f;
    fStep = 10.0f;
  } else {
    fValue = 1.0f;
    fStep = 20.0f;
  }
}

// Helicopter and gunner mouse grade.
float LookGrade(int32_t d) {
  const int32_t n = AbsOf(d);
  if (n == 0) return 0.0f;
  if (n <= 2) return 0.2f;
  if (n <= 4) return 0.5f;
  if (n <= 9) return 0.6f;
  if (n <= 14) return 0.9f;
  return 1.0f;
}

float StickValue(const PadState& p, int32_t nPos, int32_t nNeg) {
  if (p.asAnalog[nPos] > 0) return static_cast<float>(p.asAnalog[nPos]) * kNorm;
  if (nNeg < 0) return 0.0f;
  return -(static_cast<float>(p.asAnalog[nNeg]) * kNorm);
}

const COrv7MissionState* MissionState() {
  return g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr;
}
int32_t MissionPhase() {
  const COrv7MissionState* p = MissionState();
  return p ? p->m_nPhase : 0;
}
uint32_t MissionFlags() {
  const COrv7MissionState* p = MissionState();
  return p ? p->m_uFlags : 0u;
}

// The player object's skill test; false without a player object.
bool PlayerSkill(bool& bSkill) {
  const ORV::SInputPlayerHooks& player = ORV::GetInputPlayerHooks();
  return player.pfnPlayerSkill && player.pfnPlayerSkill(bSkill);
}

}  // namespace

bool CControllerManagerX360::RampHoldOver(float fSeconds) {
  // No frame rate yet: the hold ends at once.
  if (!(m_fFrameRate > 0.0f)) return true;
  if (static_cast<float>(m_nRampHold) / m_fFrameRate < fSeconds) {
    ++m_nRampHold;
    return false;
  }
  return true;
}

void CControllerManagerX360::StepRamp(float& fRamp, bool bHeld, float fStep, float fLimit, float fHold) {
  if (bHeld) {
    m_nRampHold = 0;
    fRamp = Clamp(fRamp + fStep, fLimit);
    return;
  }
  if (fRamp == 0.0f || !RampHoldOver(fHold)) return;
  // Back toward 0 by 50 when the ramp lies on this check's side.
  if (fStep > 0.0f && fRamp > 0.0f)
    fRamp = fRamp > 50.0f ? fRamp - 50.0f : 0.0f;
  else if (fStep < 0.0f && fRamp < 0.0f)
    fRamp = fRamp < -50.0f ? fRamp + 50.0f : 0.0f;
}

void CControllerManagerX360::FreeLookRelease() {
  if (!m_bFreeLookMouse && !m_bFreeLookKey && !m_bFreeLookJoystick) {
    m_bFreeLook = 0;
  } else if (!m_bFreeLook) {
    m_fVerticalRamp = m_fHorizontalRamp = 0.0f;
    m_bFreeLook = 1;
  }
}

void CControllerManagerX360::MapPad(const void* pPadRecord, QxInputSlotState& vc) {
  const PadState& p = *static_cast<const PadState*>(pPadRecord);
  vc.nMappingKind = 0;
  for (const PadButtonRule& r : PadButtonRules())
    if (p.uHeld & r.uPadBit) vc.uHeld |= r.uOut;
  for (const PadAnalogRule& r : PadAnalogRules()) vc.fAxis[r.nV] = StickValue(p, r.nPos, r.nNeg);
}

void CControllerManagerX360::MapFlightStick(int32_t nMode, const void* pPadRecord, QxInputSlotState& vc) {
  const PadState& p = *static_cast<const PadState*>(pPadRecord);
  const bool bMenu = m_bMenuInput != 0;
  const int32_t nRuleMode = (nMode >= 3 && nMode <= 6) ? nMode : 0;
  vc.nMappingKind = 1;
  for (const StickButtonRule& r : StickButtonRules()) {
    if (r.nMode != nRuleMode || !UseMatchesPublic(r.eUse) || !(p.uHeld & r.uPadBit)) continue;
    if (r.nSpecial == 1 && g_bPlayerAnalogInput) {
      vc.uHeld |= 0xC000;
      vc.fAxis[14] = vc.fAxis[15] = 1.0f;
      continue;
    }
    vc.uHeld |= r.uOut;
    if (r.nSpecial == 2)
      if (bool bSkill = false; PlayerSkill(bSkill)) vc.uHeld |= bSkill ? 0x300u : 0x1000u;
  }
  for (const StickAxisRule& r : StickAxisRules()) {
    if (r.nMode != nRuleMode || !UseMatchesPublic(r.eUse)) continue;
    const int32_t o = r.bRight ? 4 : 0;
    vc.fAxis[r.nH] = StickValue(p, o + 3, o + 2);
    const float fV = StickValue(p, o + 0, o + 1);
    vc.fAxis[r.nV] = (r.bNegateFlight && !bMenu) ? -fV : fV;
  }
  if (bMenu) return;
  const int32_t R = p.asAnalog[9], L = p.asAnalog[8];
  if (nRuleMode == 3) {
    if (R > 24576) vc.fAxis[15] = static_cast<float>(R - 16384) * kHalf;
    if (R < 8191) vc.fAxis[14] = static_cast<float>(16383 - R) * kHalf;
  } else if (nRuleMode == 4) {
    if (R > 24576) vc.fAxis[17] = static_cast<float>(R - 16384) * kHalf;
    if (R < 8191) vc.fAxis[17] = -(static_cast<float>(16383 - R) * kHalf);
    if (L - 16384 > 4096) vc.fAxis[16] = static_cast<float>(L - 16384) * kHalf;
    if (16383 - L > 4096) vc.fAxis[16] = -(static_cast<float>(16383 - L) * kHalf);
  }
  if (nRuleMode == 3 || nRuleMode == 0) {
    if (L - 16384 > 4096) vc.uHeld |= 0x200;
    if (16383 - L > 4096) vc.uHeld |= 0x100;
  }
}

bool CControllerManagerX360::UseMatchesPublic(mapping::Use e) const {
  return e == Use::Any || (e == Use::Menu) == (m_bMenuInput != 0);
}

bool CControllerManagerX360::KeyCondHolds(mapping::KeyCond e) const {
  const bool bMenu = m_bMenuInput != 0;
  const int32_t nPhase = MissionPhase();
  switch (e) {
    case KeyCond::Always: return true;
    case KeyCond::Menu: return bMenu;
    case KeyCond::Flight: return !bMenu;
    case KeyCond::MenuFlag2Clear: return bMenu && (MissionFlags() & 0x4u) == 0;
    case KeyCond::FlightPhase4: return !bMenu && nPhase == 4;
    case KeyCond::FlightNotPhase4: return !bMenu && nPhase != 4;
    case KeyCond::FlightNotPhase4Throttle: return !bMenu && nPhase != 4 && m_bThrottlePrompt;
    case KeyCond::FlightThrottle: return !bMenu && m_bThrottlePrompt;
    case KeyCond::FlightPhase3: return !bMenu && nPhase == 3;
    case KeyCond::FlightNotPhase3: return !bMenu && nPhase != 3;
    case KeyCond::MenuOrLock: return bMenu || m_bLockOnPrompt;
    case KeyCond::FlightNoLock: return !bMenu && !m_bLockOnPrompt;
    case KeyCond::FlightLock: return !bMenu && m_bLockOnPrompt;
    case KeyCond::Lock: return m_bLockOnPrompt != 0;
    case KeyCond::Phase4: return nPhase == 4;
    case KeyCond::NotPhase4: return nPhase != 4;
  }
  return false;
}

void CControllerManagerX360::MapKeyboard(int32_t nMode, const void* pKeyboardRecord, QxInputSlotState& vc) {
  const KeyboardState& k = *static_cast<const KeyboardState*>(pKeyboardRecord);
  BindingSet& M = m_defaultMenuKeys;
  BindingSet* pMode = &M;
  int32_t nRuleMode = 0;
  switch (nMode) {
    case 3: pMode = &GetPlaneKeys(); nRuleMode = 3; break;
    case 4: pMode = &GetHeliKeys(); nRuleMode = 4; break;
    case 5:
    case 6: pMode = &GetGunnerKeys(); nRuleMode = 5; break;
    default: break;
  }
  BindingSet& S = *pMode;
  auto held = [&](BindingSet& set, int32_t nAction) { return KeyValue(k, Code(set, nAction)) != 0; };
  if (nRuleMode == 3 || nRuleMode == 0) vc.nMappingKind = nRuleMode == 3 ? 3 : 1;
  // A gunship's lock-on prompt reads the menu key once and clears.
  const bool bGunshipLock = nMode == 6 && !m_bMenuInput && m_bLockOnPrompt;
  for (const KeyRule& r : KeyRules()) {
    if (r.nMode != nRuleMode || !KeyCondHolds(r.eCond)) continue;
    if (!held(r.eSet == KeySet::Menu ? M : S, r.nAction)) continue;
    vc.uHeld |= r.uOut;
    if (r.nV >= 0) vc.fAxis[r.nV] = r.fValue;
  }
  if (bGunshipLock) m_bLockOnPrompt = 0;
  if (nRuleMode == 3) {
    // The four ramp checks share one hold counter.
    StepRamp(m_fVerticalRamp, held(S, 0x20000), 50.0f, 300.0f, 3.0f);
    vc.fAxis[17] = m_fVerticalRamp * 0.0033333334f;
    StepRamp(m_fVerticalRamp, held(S, 0x40000), -50.0f, 300.0f, 3.0f);
    vc.fAxis[18] = m_fVerticalRamp * 0.0033333334f;
    StepRamp(m_fHorizontalRamp, held(S, 0x100000), 50.0f, 300.0f, 3.0f);
    vc.fAxis[20] = m_fHorizontalRamp * 0.0033333334f;
    StepRamp(m_fHorizontalRamp, held(S, 0x80000), -50.0f, 300.0f, 3.0f);
    vc.fAxis[19] = m_fHorizontalRamp * 0.0033333334f;
  } else if (nRuleMode == 4) {
    const bool bRoll = held(S, 0x4) || held(S, 0x8);
    const float fUp = bRoll ? 0.70710678f : 1.0f;
    if (held(S, 0x1)) vc.fAxis[0] = fUp;
    if (held(S, 0x2)) vc.fAxis[1] = -fUp;
    if (held(S, 0x4) && held(S, 0x8)) {
      vc.uHeld |= 0xC0;
    } else {
      if (held(S, 0x4)) vc.fAxis[2] = -1.0f;
      if (held(S, 0x8)) vc.fAxis[3] = 1.0f;
    }
    bool bRamps;
    if (KeyValue(k, Code(S, 0x1000)) & 0x80) {
      m_bFreeLookKey = 1;
      bRamps = true;
      if (!m_bFreeLook) {
        m_fVerticalRamp = m_fHorizontalRamp = 0.0f;
        m_bFreeLook = 1;
      }
    } else {
      m_bFreeLookKey = 0;
      bRamps = m_bFreeLookMouse || m_bFreeLookJoystick;
      if (!bRamps) m_bFreeLook = 0;
    }
    if (bRamps) {
      if (held(S, 0x20000)) m_fVerticalRamp = Clamp(m_fVerticalRamp - 50.0f, 1000.0f);
      if (held(S, 0x40000)) m_fVerticalRamp = Clamp(m_fVerticalRamp + 50.0f, 1000.0f);
      if (held(S, 0x80000)) m_fHorizontalRamp = Clamp(m_fHorizontalRamp - 50.0f, 1000.0f);
      if (held(S, 0x100000)) m_fHorizontalRamp = Clamp(m_fHorizontalRamp + 50.0f, 1000.0f);
      vc.fAxis[17] = vc.fAxis[18] = m_fVerticalRamp * 0.001f;
      vc.fAxis[19] = vc.fAxis[20] = m_fHorizontalRamp * 0.001f;
    } else {
      if (held(S, 0x20000)) vc.fAxis[17] = -1.0f;
      if (held(S, 0x40000)) vc.fAxis[18] = 1.0f;
      if (held(S, 0x80000)) vc.fAxis[19] = -1.0f;
      if (held(S, 0x100000)) vc.fAxis[20] = 1.0f;
    }
  }
}

void CControllerManagerX360::ApplyMouseMove(const mapping::MouseRule& r, int32_t nMode, int32_t nAction, int32_t d,
                                            QxInputSlotState& vc) {
  const int32_t nV = r.nV >= 0 ? r.nV : BitIndex(nAction);
  if (r.eOp == Op::RampUp) {
    float fValue, fStep;
    PlaneGrade(d, fValue, fStep);
    float& fRamp = r.nAlt ? m_fHorizontalRamp : m_fVerticalRamp;
    StepRamp(fRamp, d != 0, r.fValue * fStep, 200.0f, 3.5f);
    vc.fAxis[nV] = fRamp * 0.005f;
    return;
  }
  if (d == 0) return;
  float fValue;
  if (nMode == 3) {
    float fStep;
    PlaneGrade(d, fValue, fStep);
  } else {
    fValue = LookGrade(d);
  }
  switch (r.eOp) {
    case Op::Bit: vc.uHeld |= static_cast<uint32_t>(nAction); break;
    case Op::BitsC0: vc.uHeld |= 0xC0; break;
    case Op::Const: vc.fAxis[nV] = r.fValue; break;
    case Op::Value: vc.fAxis[nV] = r.fValue * fValue; break;
    case Op::AbsD: vc.fAxis[nV] = r.fValue * static_cast<float>(AbsOf(d)); break;
    case Op::Grade6:
      if (AbsOf(d) >= 6) vc.fAxis[nV] = r.fValue;
      break;
    case Op::HeliLook:
      if (m_bFreeLook) {
        float& fRamp = (r.nV == 17 || r.nV == 18) ? m_fVerticalRamp : m_fHorizontalRamp;
        fRamp = Clamp(fRamp + r.fValue * static_cast<float>(AbsOf(d)), 1000.0f);
        vc.fAxis[nV] = fRamp * 0.001f;
      } else {
        vc.fAxis[r.nAlt] = r.fValue * fValue;
      }
      break;
    default: break;
  }
}

void CControllerManagerX360::ApplyButton(mapping::Op eOp, int32_t nV, float fValue, int32_t nAction, uint32_t h,
                                         bool bJoystick, QxInputSlotState& vc) {
  const int32_t nIndex = nV >= 0 ? nV : BitIndex(nAction);
  if (eOp == Op::FreeLookButton) {
    if (h && (nV == 0 || !m_bMenuInput)) vc.uHeld |= static_cast<uint32_t>(nAction);
    (bJoystick ? m_bFreeLookJoystick : m_bFreeLookMouse) = h ? 1 : 0;
    FreeLookRelease();
    return;
  }
  if (!h) return;
  switch (eOp) {
    case Op::Bit: vc.uHeld |= static_cast<uint32_t>(nAction); break;
    case Op::BitsC0: vc.uHeld |= 0xC0; break;
    case Op::Const: vc.fAxis[nIndex] = fValue; break;
    case Op::HeldNumber: vc.fAxis[nIndex] = fValue * static_cast<float>(h); break;
    case Op::BitMenuPrompt:
      if (!m_bMenuInput || m_bMenuPrompt) vc.uHeld |= static_cast<uint32_t>(nAction);
      break;
    default: break;
  }
}

void CControllerManagerX360::MapMouse(int32_t nMode, const void* pMouseRecord, QxInputSlotState& vc) {
  const MouseState& m = *static_cast<const MouseState*>(pMouseRecord);
  const bool bMenu = m_bMenuInput != 0;
  BindingSet& MM = m_defaultMenuMouse;
  BindingSet* pSet = nullptr;
  int32_t nRuleMode = 0;
  switch (nMode) {
    case 3: pSet = &GetPlaneMouse(); nRuleMode = 3; break;
    case 4: pSet = bMenu ? &MM : &GetHeliMouse(); nRuleMode = 4; break;
    case 5:
    case 6: pSet = &GetGunnerMouse(); nRuleMode = 5; break;
    default: break;
  }
  if (pSet) {
    for (const auto& [nAction, nCode] : *pSet) {
      if (MouseButtonCode(nCode)) {
        if (const MouseRule* r = FindMouseRule(MouseButtonRules(), nRuleMode, nAction, bMenu))
          ApplyButton(r->eOp, r->nV, r->fValue, nAction, MouseHeld(m, nCode), false, vc);
      } else if (MouseMoveCode(nCode)) {
        if (const MouseRule* r = FindMouseRule(MouseMoveRules(), nRuleMode, nAction, bMenu))
          ApplyMouseMove(*r, nRuleMode, nAction, MouseValue(m, nCode), vc);
      }
    }
  }
  if (!bMenu && nRuleMode != 0) return;
  const bool bBits = nRuleMode != 3 || !m_bFlightPrompt || (MissionFlags() & 0x1u) == 0;
  if (bBits) {
    if (MouseHeld(m, Code(MM, 0x100))) vc.uHeld |= 0x100;
    if (MouseHeld(m, Code(MM, 0x200))) vc.uHeld |= 0x200;
  }
  if (nRuleMode == 4) return;
  const float fScale = nRuleMode == 3 ? 1.0f : 0.008333334f;
  const int32_t nUp = MouseValue(m, Code(MM, 0x1));
  if (nUp > 0)
    vc.fAxis[0] = static_cast<float>(nUp) * fScale;
  else
    vc.fAxis[1] = -(static_cast<float>(MouseValue(m, Code(MM, 0x2))) * fScale);
}

void CControllerManagerX360::MapJoystick(int32_t nMode, const void* pJoystickRecord, const char* pszDeviceName,
                                         QxInputSlotState& vc) {
  const JoystickState& j = *static_cast<const JoystickState*>(pJoystickRecord);
  const bool bMenu = m_bMenuInput != 0;
  BindingSet& JM = GetMenuDeviceBindings(pszDeviceName);
  BindingSet* pSet = &JM;
  int32_t nRuleMode = 0;
  switch (nMode) {
    case 3:
      nRuleMode = 3;
      if (!bMenu || m_bFlightPrompt) pSet = &FindPlaneDeviceSet(pszDeviceName);
      break;
    case 4:
      nRuleMode = 4;
      if (!bMenu) pSet = &FindHeliDeviceSet(pszDeviceName);
      break;
    case 5:
    case 6:
      nRuleMode = 5;
      if (!bMenu) pSet = &FindGunnerDeviceSet(pszDeviceName);
      break;
    default: break;
  }
  const bool bLockButton = m_bLockOnPrompt && nRuleMode != 0;
  for (const auto& [nAction, nBound] : *pSet) {
    int32_t nCode = nBound;
    const bool bLock = bLockButton && nAction == 0x1000;
    // While the lock-on prompt shows, 0x1000 is a button bound to the menu set's code.
    if (bLock) nCode = Code(JM, 0x1000);
    if (bLock || JoyButtonCode(nCode)) {
      const uint32_t h = nCode > 0 ? static_cast<uint32_t>(nCode) & j.uHeld : 0u;
      if (const JoyButtonRule* r = FindJoyButtonRule(nRuleMode, nAction, bMenu))
        ApplyButton(r->eOp, r->nV, r->fValue, nAction, h, true, vc);
    } else if (JoyAxisCode(nCode)) {
      const int32_t a = j.anAxisCodes[nCode % 10];
      const bool bPositive = nCode < kAxisCodeFirst + 10;
      if (nRuleMode == 4 && a >= -4096 && a <= 4096) continue;
      const JoyAxisRule* r = FindJoyAxisRule(nRuleMode, nAction, bMenu);
      if (!r || !AxisReaches(bPositive ? r->eP : r->eN, a)) continue;
      const int32_t nV = r->nV >= 0 ? r->nV : BitIndex(nAction);
      const float x = static_cast<float>(a) * kNorm;
      if (r->eOut == 1)
        vc.uHeld |= static_cast<uint32_t>(nAction);
      else if (r->eOut == 2)
        vc.fAxis[nV] = r->fP;
      else
        vc.fAxis[nV] = (bPositive ? r->fP : r->fN) * x;
    }
  }
}
