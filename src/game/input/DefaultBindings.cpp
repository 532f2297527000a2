// The built-in default bindings that default_input.ini is generated from.
#include "game/input/ControllerManager.h"

namespace {

// Pairs a bit position with a device code. Make shifts 1 by nBitIndex, so the index has to stay
// below 31; the highest used here is 27.
struct Entry {
  int32_t nBitIndex;
  int32_t nCode;
};

// N is deduced from the array, so a table can gain or lose entries without a count to keep in
// step.
template <size_t N>
BindingSet Make(const Entry (&entries)[N]) {
  BindingSet set;
  // The key is the mask, not the position: {4, 0x1B} is stored as set[0x10] = 0x1B.
  for (const Entry& e : entries) set[1 << e.nBitIndex] = e.nCode;
  return set;
}

// One code may sit under two bits: 0x0D is on bits 5 and 8, and 0x1B on bits 4 and 9.
const Entry kMenuKeys[] = {{4, 0x1B},  {5, 0x0D},  {6, 0xA1},  {7, 0xA3},  {8, 0x0D},  {9, 0x1B},
                           {11, 0x52}, {12, 0x54}, {15, 0x08}, {16, 0x20}, {17, 0x53}, {18, 0x57},
                           {19, 0x44}, {20, 0x41}, {21, 0x26}, {22, 0x28}, {23, 0x25}, {24, 0x27}};
// Bit 16 gets no code in the plane, heli and gunner tables; the menu keys and menu joystick do
// fill it.
const Entry kPlaneKeys[] = {{0, 0x28},  {1, 0x26},  {2, 0x25},  {3, 0x27},  {4, 0x57},  {5, 0x53},
                            {6, 0x41},  {7, 0x44},  {8, 0xA2},  {9, 0x20},  {10, 0x43}, {11, 0x51},
                            {12, 0x45}, {13, 0x46}, {14, 0x56}, {15, 0x52}, {17, 0x59}, {18, 0x48},
                            {19, 0x47}, {20, 0x4A}, {21, 0x70}, {22, 0x71}, {23, 0x72}, {24, 0x73}};
// Bits 0x40 and 0x80 repeat the codes of bits 0x4 and 0x8.
const Entry kHeliKeys[] = {{0, 0x57},  {1, 0x53},  {2, 0x41},  {3, 0x44},  {4, 0x45},  {5, 0x43},  {6, 0x41},
                           {7, 0x44},  {8, 0xA2},  {9, 0x20},  {10, 0x58}, {11, 0x51}, {12, 0xA1}, {13, 0x5A},
                           {14, 0x56}, {15, 0x52}, {17, 0x26}, {18, 0x28}, {19, 0x25}, {20, 0x27}};
// Bits 0-3 and 17-20 trade codes with the helicopter keys: 0x57 is on bit 0 there and on bit 17
// here.
const Entry kGunnerKeys[] = {{0, 0x26},  {1, 0x28},  {2, 0x25},  {3, 0x27},  {8, 0xA2},  {11, 0x51},
                             {12, 0x45}, {14, 0x56}, {17, 0x57}, {18, 0x53}, {19, 0x41}, {20, 0x44}};

const Entry kMenuMouse[] = {{0, 308}, {1, 309}, {8, 351}, {9, 352}};
const Entry kPlaneMouse[] = {{0, 306}, {1, 307}, {6, 305}, {7, 304}, {8, 351}, {9, 352}, {11, 354}};
// Codes 304-307 go on bits 17-20 here, while the gunner table has them on bits 0-3.
const Entry kHeliMouse[] = {{8, 351}, {11, 354}, {12, 352}, {17, 307}, {18, 306}, {19, 305}, {20, 304}};
const Entry kGunnerMouse[] = {{0, 307}, {1, 306}, {2, 304}, {3, 305}, {8, 351}, {11, 354}, {12, 352}};

// The second number is a code even where it looks like a mask: {8, 2} stores 2 under 0x100.
const Entry kMenuJoystick[] = {{0, 411},  {1, 401},   {2, 410},   {3, 400},   {6, 32},    {7, 64},
                               {8, 2},    {9, 4},     {11, 16},   {12, 8},    {15, 2048}, {16, 4096},
                               {17, 416}, {18, 406},  {19, 417},  {20, 407}};
const Entry kPlaneJoystick[] = {{0, 411},   {1, 401},   {2, 410},     {3, 400},   {4, 414},   {5, 404},
                                {6, 412},   {7, 402},   {8, 2},       {9, 4},     {10, 512},  {11, 16},
                                {12, 8},    {13, 64},   {14, 32},     {15, 2048}, {17, 416},  {18, 406},
                                {19, 417},  {20, 407},  {21, 1024},   {22, 128},  {23, 8192}, {24, 16384},
                                {25, 256},  {26, 32768}, {27, 65536}};
// Code 1024 is on both bit 13 and bit 21.
const Entry kHeliJoystick[] = {{0, 411},  {1, 401},  {2, 410},  {3, 400},   {4, 414},  {5, 404},   {8, 2},
                               {9, 4},    {10, 512}, {11, 16},  {12, 64},   {13, 1024}, {14, 32},  {15, 2048},
                               {17, 416}, {18, 406}, {19, 417}, {20, 407},  {21, 1024}, {25, 256}};
const Entry kGunnerJoystick[] = {{0, 411}, {1, 401},  {2, 410},  {3, 400},  {8, 2},    {11, 16},
                                 {12, 4},  {14, 32},  {17, 416}, {18, 406}, {19, 417}, {20, 407}};

constexpr char kDefaultProfileDevice[] = "T.Flight Hotas X";

}  // namespace

// The sets are filled before their addresses are registered. Those addresses point into this
// object, so a later change to a generic joystick set also changes the profile. The menu set gets
// no device profile.
void CControllerManagerX360::FillBuiltInDefaultBindings() {
  m_defaultMenuKeys = Make(kMenuKeys);
  m_defaultPlaneKeys = Make(kPlaneKeys);
  m_defaultHeliKeys = Make(kHeliKeys);
  m_defaultGunnerKeys = Make(kGunnerKeys);
  m_defaultMenuMouse = Make(kMenuMouse);
  m_defaultPlaneMouse = Make(kPlaneMouse);
  m_defaultHeliMouse = Make(kHeliMouse);
  m_defaultGunnerMouse = Make(kGunnerMouse);
  m_defaultMenuJoystick = Make(kMenuJoystick);
  m_defaultPlaneJoystick = Make(kPlaneJoystick);
  m_defaultHeliJoystick = Make(kHeliJoystick);
  m_defaultGunnerJoystick = Make(kGunnerJoystick);
  // The profile is the generic set itself, not a copy.
  SetDefaultPlaneDevice(kDefaultProfileDevice, &m_defaultPlaneJoystick);
  SetDefaultHeliDevice(kDefaultProfileDevice, &m_defaultHeliJoystick);
  SetDefaultGunnerDevice(kDefaultProfileDevice, &m_defaultGunnerJoystick);
}
