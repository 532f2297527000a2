/*
 * Translates between action bits, input codes and the strings that stand for them. The action-name
 * tables are searched by name in one direction and by bit in the other, while the
 * CControllerManagerX360 methods fill its name and action-id maps from constant tables and test
 * its device lists. Later writes to a map replace earlier ones, so order matters: the base key
 * names go in before the French ones, and a full action-id build comes before ApplyStickActionIds.
 */
#include "game/input/KeyNames.h"

#include <cstring>

#include "game/input/ControllerManager.h"
#include "save/Property.h"
#include "save/SettingParamList.h"

// The position of a string is its action bit, so inserting or reordering entries renumbers the
// actions after it. An array with too few strings would still compile and end in null pointers,
// which FindIn cannot compare.
const char* const KeyActionNames[kKeyActionCount] = {
    "PITCH_UP",          "PITCH_DOWN",           "ROLL_RIGHT",
    "ROLL_LEFT",         "THROTTLE_UP",          "THROTTLE_DOWN",
    "YAW_L",             "YAW_R",                "OK/FIRE",
    "CANCEL/FIRE_ARMS",  "DFM/ASM/CM",           "RESTORE_DEFAULT/CHANGE_WEAPON",
    "LOCKON",            "FLARE",                "CHANGE_VIEW",
    "BACK",              "START",                "CAM_UP",
    "CAM_DOWN",          "CAM_LEFT",             "CAM_RIGHT",
    "UP/FLIGHT_COMMAND_1", "DOWN/FLIGHT_COMMAND_2", "LEFT/FLIGHT_COMMAND_3",
    "RIGHT/FLIGHT_COMMAND_4", "L_UP_DOWN",        "L_LEFT_RIGHT"};

// Differs from the key table only in entries 21 to 24, which lack the UP/, DOWN/, LEFT/ and RIGHT/
// prefixes. As names are matched whole, "FLIGHT_COMMAND_1" is found here but not among the keys.
const char* const MouseActionNames[kMouseActionCount] = {
    "PITCH_UP",         "PITCH_DOWN",       "ROLL_RIGHT",
    "ROLL_LEFT",        "THROTTLE_UP",      "THROTTLE_DOWN",
    "YAW_L",            "YAW_R",            "OK/FIRE",
    "CANCEL/FIRE_ARMS", "DFM/ASM/CM",       "RESTORE_DEFAULT/CHANGE_WEAPON",
    "LOCKON",           "FLARE",            "CHANGE_VIEW",
    "BACK",             "START",            "CAM_UP",
    "CAM_DOWN",         "CAM_LEFT",         "CAM_RIGHT",
    "FLIGHT_COMMAND_1", "FLIGHT_COMMAND_2", "FLIGHT_COMMAND_3",
    "FLIGHT_COMMAND_4", "L_UP_DOWN",        "L_LEFT_RIGHT"};

// Not interchangeable with the other two tables: "PITCH_UP" is index 1 here and 0 there, the yaw
// names are spelled with a space, and entries from 25 on are different actions.
const char* const JoystickActionNames[kJoystickActionCount] = {
    "PITCH_DOWN",  "PITCH_UP",       "ROLL_RIGHT",          "ROLL_LEFT",
    "THROTTLE_UP", "THROTTLE_DOWN",  "YAW LEFT",            "YAW RIGHT",
    "FIRE_GUN",    "FIRE_ARMS",      "DFM/ASM/CM",          "CHANGE_WEAPON",
    "LOCKON",      "FLARE",          "CHANGE_VIEW",         "SELECT",
    "START",       "CAM_UP",         "CAM_DOWN",            "CAM_LEFT",
    "CAM_RIGHT",   "UP/FLIGHT_COMMAND_1", "DOWN/FLIGHT_COMMAND_2", "LEFT/FLIGHT_COMMAND_3",
    "RIGHT/FLIGHT_COMMAND_4", "CHANGE_RADAR", "FUNCTION1",   "FUNCTION2",
    "FUNCTION3",   "FUNCTION4",      "FUNCTION5"};

namespace {

// Settings key read by ApplyStickActionIds to choose the plane's pitch and roll identifiers.
constexpr int32_t kKeyFlightControl = 110;

// Linear scan that returns the first match; every table entry must be non-null, since each is
// compared as a C string.
int32_t FindIn(const char* const* ppTable, int32_t nCount, std::string_view name) {
  for (int32_t i = 0; i < nCount; ++i) {
    if (name == ppTable[i]) return i;
  }
  return -1;
}

// Shared test behind all the Has...Device methods: a whole, case-sensitive comparison against each
// entry.
bool ListHolds(const std::vector<std::string>& list, const char* pszName) {
  // Must come before the string_view is built, because constructing one from a null pointer is
  // undefined.
  if (!pszName) return false;
  const std::string_view name(pszName);
  for (const std::string& entry : list) {
    // Blank entries are passed over, so a blank name is never reported as present.
    if (entry.empty()) continue;
    if (entry == name) return true;
  }
  return false;
}

// One code and its display name; the pointers refer to string literals, which live as long as the
// program.
struct CodeName {
  int32_t nCode;
  const char* pszName;
};

// The codes follow the Windows virtual-key numbering, for example 0x41 for A and 0x70 for F1. They
// all lie below 304, where the mouse codes begin, so both tables can share m_keyNames.
const CodeName kKeyboardNames[] = {
    {0x30, "QXD_INPUT_KB_0"}, {0x31, "QXD_INPUT_KB_1"}, {0x32, "QXD_INPUT_KB_2"}, {0x33, "QXD_INPUT_KB_3"},
    {0x34, "QXD_INPUT_KB_4"}, {0x35, "QXD_INPUT_KB_5"}, {0x36, "QXD_INPUT_KB_6"}, {0x37, "QXD_INPUT_KB_7"},
    {0x38, "QXD_INPUT_KB_8"}, {0x39, "QXD_INPUT_KB_9"},
    {0x41, "QXD_INPUT_KB_A"}, {0x42, "QXD_INPUT_KB_B"}, {0x43, "QXD_INPUT_KB_C"}, {0x44, "QXD_INPUT_KB_D"},
    {0x45, "QXD_INPUT_KB_E"}, {0x46, "QXD_INPUT_KB_F"}, {0x47, "QXD_INPUT_KB_G"}, {0x48, "QXD_INPUT_KB_H"},
    {0x49, "QXD_INPUT_KB_I"}, {0x4A, "QXD_INPUT_KB_J"}, {0x4B, "QXD_INPUT_KB_K"}, {0x4C, "QXD_INPUT_KB_L"},
    {0x4D, "QXD_INPUT_KB_M"}, {0x4E, "QXD_INPUT_KB_N"}, {0x4F, "QXD_INPUT_KB_O"}, {0x50, "QXD_INPUT_KB_P"},
    {0x51, "QXD_INPUT_KB_Q"}, {0x52, "QXD_INPUT_KB_R"}, {0x53, "QXD_INPUT_KB_S"}, {0x54, "QXD_INPUT_KB_T"},
    {0x55, "QXD_INPUT_KB_U"}, {0x56, "QXD_INPUT_KB_V"}, {0x57, "QXD_INPUT_KB_W"}, {0x58, "QXD_INPUT_KB_X"},
    {0x59, "QXD_INPUT_KB_Y"}, {0x5A, "QXD_INPUT_KB_Z"},
    {0x70, "QXD_INPUT_KB_F1"}, {0x71, "QXD_INPUT_KB_F2"}, {0x72, "QXD_INPUT_KB_F3"}, {0x73, "QXD_INPUT_KB_F4"},
    {0x74, "QXD_INPUT_KB_F5"}, {0x75, "QXD_INPUT_KB_F6"}, {0x76, "QXD_INPUT_KB_F7"}, {0x77, "QXD_INPUT_KB_F8"},
    {0x78, "QXD_INPUT_KB_F9"}, {0x79, "QXD_INPUT_KB_F10"}, {0x7A, "QXD_INPUT_KB_F11"}, {0x7B, "QXD_INPUT_KB_F12"},
    {0x60, "QXD_INPUT_KP_0"}, {0x61, "QXD_INPUT_KP_1"}, {0x62, "QXD_INPUT_KP_2"}, {0x63, "QXD_INPUT_KP_3"},
    {0x64, "QXD_INPUT_KP_4"}, {0x65, "QXD_INPUT_KP_5"}, {0x66, "QXD_INPUT_KP_6"}, {0x67, "QXD_INPUT_KP_7"},
    {0x68, "QXD_INPUT_KP_8"}, {0x69, "QXD_INPUT_KP_9"},
    {0x08, "QXD_INPUT_KB_BS"}, {0x09, "QXD_INPUT_KB_TAB"}, {0x0D, "QXD_INPUT_KB_ENTER"},
    {0x13, "QXD_INPUT_KB_BREAK"}, {0x14, "QXD_INPUT_KB_CAPS"}, {0x15, "QXD_INPUT_KB_KANA"},
    {0x19, "QXD_INPUT_KB_KANJI"}, {0x1B, "QXD_INPUT_KB_ESC"}, {0x20, "QXD_INPUT_KB_SPACE"},
    {0x21, "QXD_INPUT_KB_PAGEUP"}, {0x22, "QXD_INPUT_KB_PAGEDOWN"}, {0x23, "QXD_INPUT_KB_END"},
    {0x24, "QXD_INPUT_KB_HOME"}, {0x25, "QXD_INPUT_KB_LEFT"}, {0x26, "QXD_INPUT_KB_UP"},
    {0x27, "QXD_INPUT_KB_RIGHT"}, {0x28, "QXD_INPUT_KB_DOWN"}, {0x2C, "QXD_INPUT_KB_PRINT"},
    {0x2D, "QXD_INPUT_KB_INSERT"}, {0x2E, "QXD_INPUT_KB_DELETE"}, {0x5B, "QXD_INPUT_KB_LWIN"},
    {0x5C, "QXD_INPUT_KB_RWIN"}, {0x5D, "QXD_INPUT_KB_APP"}, {0x6A, "QXD_INPUT_KP_ASTERISK"},
    {0x6B, "QXD_INPUT_KP_PLUS"}, {0x6C, "QXD_INPUT_KP_ENTER"}, {0x6D, "QXD_INPUT_KP_MINUS"},
    {0x6E, "QXD_INPUT_KP_PERIOD"}, {0x6F, "QXD_INPUT_KP_SLASH"}, {0x90, "QXD_INPUT_KP_NUMLOCK"},
    {0x91, "QXD_INPUT_KB_SCROLL"}, {0xA0, "QXD_INPUT_KB_LSHIFT"}, {0xA1, "QXD_INPUT_KB_RSHIFT"},
    {0xA2, "QXD_INPUT_KB_LCTRL"}, {0xA3, "QXD_INPUT_KB_RCTRL"}, {0xA4, "QXD_INPUT_KB_LALT"},
    {0xA5, "QXD_INPUT_KB_RALT"}, {0xBA, "QXD_INPUT_KB_SEMICOLON"}, {0xBB, "QXD_INPUT_KB_EQUAL"},
    {0xBC, "QXD_INPUT_KB_COMMA"}, {0xBD, "QXD_INPUT_KB_MINUS"}, {0xBE, "QXD_INPUT_KB_PERIOD"},
    {0xBF, "QXD_INPUT_KB_SLASH"}, {0xC0, "QXD_INPUT_KB_TILDE"}, {0xDB, "QXD_INPUT_KB_LBRACKET"},
    {0xDC, "QXD_INPUT_KB_BACKSLASH"}, {0xDD, "QXD_INPUT_KB_RBRACKET"}, {0xDE, "QXD_INPUT_KB_QUOTATION"}};

// Seven of these codes replace a base name, such as 0xBA turning from SEMICOLON into DOLLAR; 0xDF
// and 0xE2 have no base row and are added.
const CodeName kFrenchNames[] = {
    {0xBA, "QXD_INPUT_KB_DOLLAR"},      {0xBE, "QXD_INPUT_KB_SEMICOLON"},  {0xBF, "QXD_INPUT_KB_COLON"},
    {0xC0, "QXD_INPUT_KB_UGRAVE"},      {0xDC, "QXD_INPUT_KB_ASTERISK_FR"}, {0xDD, "QXD_INPUT_KB_CIRCUMFLEX"},
    {0xDE, "QXD_INPUT_KB_SQUARE_FR"},   {0xDF, "QXD_INPUT_KB_EXMARK"},     {0xE2, "QXD_INPUT_KB_LESSTHAN"}};

// A button's code is 350 plus a one-bit mask: 351 is 350 + 1 for the left button, 354 is 350 + 4
// for the middle one, and 478 is 350 + 128 for the last extended one.
const CodeName kMouseNames[] = {
    {304, "Mouse_axis_X_positive"},   {305, "Mouse_axis_X_negative"},   {306, "Mouse_axis_Y_positive"},
    {307, "Mouse_axis_Y_negative"},   {308, "mouse_wheel_up"},          {309, "mouse_wheel_down"},
    {351, "mouse_left_button"},       {352, "mouse_right_button"},      {354, "mouse_middle_button"},
    {358, "Mouse_extended_button_1"}, {366, "Mouse_extended_button_2"}, {382, "Mouse_extended_button_3"},
    {414, "Mouse_extended_button_4"}, {478, "Mouse_extended_button_5"}};

// Entry k - 1 names button k; BuildKeyNames supplies the codes.
const char* const kJoyButtonNames[16] = {
    "JOY_BUTTON_1",  "JOY_BUTTON_2",  "JOY_BUTTON_3",  "JOY_BUTTON_4",  "JOY_BUTTON_5",  "JOY_BUTTON_6",
    "JOY_BUTTON_7",  "JOY_BUTTON_8",  "JOY_BUTTON_9",  "JOY_BUTTON_10", "JOY_BUTTON_11", "JOY_BUTTON_12",
    "JOY_BUTTON_13", "JOY_BUTTON_14", "JOY_BUTTON_15", "JOY_BUTTON_16"};

// A negative direction is its positive code plus 10, as with 400 and 410 for X, or 406 and 416 for
// the south and north of the pov. None of the codes from 400 to 419 is a power of two, so they
// cannot collide with the button bits in m_joystickNames.
const CodeName kJoyAxisNames[] = {
    {400, "axis_X_positive"},  {401, "axis_Y_positive"},  {402, "axis_RZ_positive"}, {404, "axis_Z_positive"},
    {405, "slider_positive"},  {406, "pov_south"},        {407, "pov_east"},         {408, "axis_RX_positive"},
    {409, "axis_RY_positive"}, {410, "axis_X_negative"},  {411, "axis_Y_negative"},  {412, "axis_RZ_negative"},
    {414, "axis_Z_negative"},  {415, "slider_negative"},  {416, "pov_north"},        {417, "pov_west"},
    {418, "axis_RX_negative"}, {419, "axis_RY_negative"}, {0, ""}};

// Action identifiers by bit position 0..24: plane, helicopter, gunner (null: none).
struct ActionIdRow {
  // Filled in every row, so the plane and helicopter maps get all 25 bits.
  const char* pszPlane;
  const char* pszHeli;
  // Null in eight rows; FillActionIds then makes no gunner entry for the bit.
  const char* pszGunner;
};
// Identifiers are not unique within a column: the helicopter's strafe pair stands at bits 2 and 3
// and again at 6 and 7, so an identifier cannot be turned back into a single bit. Despite the
// table's name, the joystick build starts from these rows too.
const ActionIdRow kKeyboardIds[25] = {
    {"BRIX_SF_PLANE_ASCEND", "BRIX_SF_HELI_FORWARD", "BRIX_SF_GUNNER_AIM_UP"},
    {"BRIX_SF_PLANE_DESCEND", "BRIX_SF_HELI_BACKWARD", "BRIX_SF_GUNNER_AIM_DOWN"},
    {"BRIX_SF_PLANE_TURN_LEFT", "BRIX_SF_HELI_STRAFE_LEFT", "BRIX_SF_GUNNER_AIM_LEFT"},
    {"BRIX_SF_PLANE_TURN_RIGHT", "BRIX_SF_HELI_STRAFE_RIGHT", "BRIX_SF_GUNNER_AIM_RIGHT"},
    {"BRIX_SF_PLANE_THROTTLE_UP", "BRIX_SF_HELI_ASCEND", nullptr},
    {"BRIX_SF_PLANE_THROTTLE_DOWN", "BRIX_SF_HELI_DESCEND", nullptr},
    {"BRIX_SF_PLANE_YAW_LEFT", "BRIX_SF_HELI_STRAFE_LEFT", nullptr},
    {"BRIX_SF_PLANE_YAW_RIGHT", "BRIX_SF_HELI_STRAFE_RIGHT", nullptr},
    {"BRIX_SF_PLANE_GUN", "BRIX_SF_HELI_FIRE_GUN", "BRIX_SF_GUNNER_FIRE"},
    {"BRIX_SF_PLANE_FIRE_MISSILE", "BRIX_SF_HELI_FIRE_SPECIAL_WEAPON", nullptr},
    {"BRIX_SF_PLANE_INITIATE", "BRIX_SF_HELI_COUNTER", nullptr},
    {"BRIX_SF_PLANE_CHANGE_WPN", "BRIX_SF_HELI_CHANGE_WEAPON", "BRIX_SF_GUNNER_CHANGE_WEAPON"},
    {"BRIX_SF_PLANE_SWITCH_TARGET", "BRIX_SF_HELI_OBTAIN_TARGET", "BRIX_SF_GUNNER_ZOOM"},
    {"BRIX_SF_PLANE_FLARES", "BRIX_SF_HELI_RESET_TURRET", nullptr},
    {"BRIX_SF_PLANE_CHANGE_WIEW", "BRIX_SF_HELI_CHANGE_VIEW", "BRIX_SF_GUNNER_CHANGE_VIEW"},
    {"BRIX_SF_PLANE_RADAR", "BRIX_SF_HELI_RADAR", nullptr},
    {"BRIX_SF_PLANE_PAUSE", "BRIX_SF_HELI_PAUSE", "BRIX_SF_GUNNER_PAUSE"},
    {"BRIX_SF_PLANE_CAMERA_UP", "BRIX_SF_HELI_TURRET_UP", "BRIX_SF_GUNNER_CAMERA_UP"},
    {"BRIX_SF_PLANE_CAMERA_DOWN", "BRIX_SF_HELI_TURRET_DOWN", "BRIX_SF_GUNNER_CAMERA_DOWN"},
    {"BRIX_SF_PLANE_CAMERA_LEFT", "BRIX_SF_HELI_TURN_LEFT", "BRIX_SF_GUNNER_CAMERA_LEFT"},
    {"BRIX_SF_PLANE_CAMERA_RIGHT", "BRIX_SF_HELI_TURN_RIGHT", "BRIX_SF_GUNNER_CAMERA_RIGHT"},
    {"BRIX_SF_PLANE_FLIGHT_COMMAND1", "BRIX_SF_HELI_FLIGHT_COMMAND1", "BRIX_SF_GUNNER_FLIGHT_COMMAND1"},
    {"BRIX_SF_PLANE_FLIGHT_COMMAND2", "BRIX_SF_HELI_FLIGHT_COMMAND2", "BRIX_SF_GUNNER_FLIGHT_COMMAND2"},
    {"BRIX_SF_PLANE_FLIGHT_COMMAND3", "BRIX_SF_HELI_FLIGHT_COMMAND3", "BRIX_SF_GUNNER_FLIGHT_COMMAND3"},
    {"BRIX_SF_PLANE_FLIGHT_COMMAND4", "BRIX_SF_HELI_FLIGHT_COMMAND4", "BRIX_SF_GUNNER_FLIGHT_COMMAND4"}};

// Rebuilds all three maps from scratch, so the keyboard and joystick layouts never mix and the
// last build wins. Clearing also drops whatever ApplyStickActionIds wrote before.
void FillActionIds(CControllerManagerX360& m, bool bJoystick) {
  m.m_planeActionIds.clear();
  m.m_heliActionIds.clear();
  m.m_gunnerActionIds.clear();
  for (int32_t i = 0; i < 25; ++i) {
    // The maps are keyed by the bit's value, not its index: row 6 is stored under 0x40, and the
    // last row under 0x1000000. Action bits 25 and up get no identifier.
    const int32_t nBit = 1 << i;
    const ActionIdRow& row = kKeyboardIds[i];
    m.m_planeActionIds[nBit] = row.pszPlane;
    const char* pszHeli = row.pszHeli;
    // The joystick layout takes other helicopter identifiers for bits 0x40 and 0x80; the shared
    // table stays unchanged.
    if (bJoystick && i == 6) pszHeli = "BRIX_SF_PLANE_STRAFE_LEFT";
    if (bJoystick && i == 7) pszHeli = "BRIX_SF_PLANE_STRAFE_RIGHT";
    m.m_heliActionIds[nBit] = pszHeli;
    // Rows 21 to 24 are the four flight commands, which the gunner has on the keyboard but not on
    // the joystick. That leaves 17 gunner entries for the keyboard and 13 for the joystick.
    const bool bFlightCommand = i >= 21;
    if (row.pszGunner && !(bJoystick && bFlightCommand)) m.m_gunnerActionIds[nBit] = row.pszGunner;
  }
}

}  // namespace

int32_t FindKeyActionIndex(std::string_view name) { return FindIn(KeyActionNames, kKeyActionCount, name); }
int32_t FindMouseActionIndex(std::string_view name) { return FindIn(MouseActionNames, kMouseActionCount, name); }
int32_t FindJoystickActionIndex(std::string_view name) {
  return FindIn(JoystickActionNames, kJoystickActionCount, name);
}

// Gives an index, not a bit: "YAW_L" in the key table returns 6, and the caller needs 1 << 6 =
// 0x40 to pass it back to ActionKeyOf. Check for -1 before shifting.
int32_t FindActionIndex(ActionTable eTable, std::string_view name) {
  switch (eTable) {
    case ActionTable::Key:
      return FindKeyActionIndex(name);
    case ActionTable::Mouse:
      return FindMouseActionIndex(name);
    case ActionTable::Joystick:
      return FindJoystickActionIndex(name);
  }
  // Reached only when eTable holds a value outside the enumeration.
  return -1;
}

// The reverse of FindActionIndex. For 0x40 the loop stops at i = 6, giving "YAW_L" from the key
// table and "YAW LEFT" from the joystick table.
const char* ActionKeyOf(ActionTable eTable, int32_t nBit) {
  // Unsigned, so that the top bit can be shifted and decremented without signed overflow.
  const uint32_t u = static_cast<uint32_t>(nBit);
  // u & (u - 1) clears the lowest set bit, so anything left over means several bits: 6 & 5 = 4 is
  // rejected. Zero has to be refused as well, because the loop below ends only on finding a set
  // bit.
  if (u == 0 || (u & (u - 1)) != 0) return nullptr;
  int32_t i = 0;
  while ((u >> i) != 1u) ++i;
  switch (eTable) {
    case ActionTable::Key:
      // The range test is needed because one bit can be valid in one table and not in another: bit
      // 27 is past the end here but is "FUNCTION2" for the joystick.
      return i < kKeyActionCount ? KeyActionNames[i] : nullptr;
    case ActionTable::Mouse:
      return i < kMouseActionCount ? MouseActionNames[i] : nullptr;
    case ActionTable::Joystick:
      return i < kJoystickActionCount ? JoystickActionNames[i] : nullptr;
  }
  return nullptr;
}

// The four default lists are tested separately from the lists of the current devices further down;
// neither kind falls back on the other.
bool CControllerManagerX360::HasDefaultMenuDevice(const char* pszName) const {
  return ListHolds(m_defaultMenuDevices, pszName);
}
bool CControllerManagerX360::HasDefaultPlaneDevice(const char* pszName) const {
  return ListHolds(m_defaultPlaneDevices, pszName);
}
bool CControllerManagerX360::HasDefaultHeliDevice(const char* pszName) const {
  return ListHolds(m_defaultHeliDevices, pszName);
}
bool CControllerManagerX360::HasDefaultGunnerDevice(const char* pszName) const {
  return ListHolds(m_defaultGunnerDevices, pszName);
}
bool CControllerManagerX360::HasPlaneDevice(const char* pszName) const { return ListHolds(m_planeDevices, pszName); }
bool CControllerManagerX360::HasHeliDevice(const char* pszName) const { return ListHolds(m_heliDevices, pszName); }
bool CControllerManagerX360::HasGunnerDevice(const char* pszName) const {
  return ListHolds(m_gunnerDevices, pszName);
}

// Writes into the maps without clearing them, so repeating the call is harmless and codes outside
// the tables keep their entries.
void CControllerManagerX360::BuildKeyNames() {
  for (const CodeName& c : kKeyboardNames) m_keyNames[c.nCode] = c.pszName;
  // Has to follow the base loop, which would otherwise overwrite the seven shared codes with their
  // base names.
  ApplyFrenchKeyNames();
  for (const CodeName& c : kMouseNames) m_keyNames[c.nCode] = c.pszName;
  // Button k is keyed by 1 << k, so button 1 is 0x2 and button 16 is 0x10000; the value 0x1 is not
  // used.
  for (int32_t k = 1; k <= 16; ++k) m_joystickNames[1 << k] = kJoyButtonNames[k - 1];
  for (const CodeName& c : kJoyAxisNames) m_joystickNames[c.nCode] = c.pszName;
}

// Only overlays names and does nothing for other languages, so it relies on the base table having
// been written already.
void CControllerManagerX360::ApplyFrenchKeyNames() {
  if (COrv7Property::DetectLanguage() != 2) return;
  for (const CodeName& c : kFrenchNames) m_keyNames[c.nCode] = c.pszName;
}

// Leaves the plane's first four bits as the table has them, which are the same identifiers
// ApplyStickActionIds writes for setting 0.
void CControllerManagerX360::BuildKeyboardActionIds() { FillActionIds(*this, false); }

void CControllerManagerX360::BuildJoystickActionIds() { FillActionIds(*this, true); }

// Changes just the plane entries of bits 0x1 to 0x8; the helicopter and gunner maps keep what the
// build gave them. Call it again after each build, as a build resets these four.
void CControllerManagerX360::ApplyStickActionIds() {
  const int32_t nSetting = GetCurrentSettingParamList().GetValue(kKeyFlightControl);
  // Values other than 0 and 1 match neither branch and leave the four entries as they were.
  if (nSetting == 1) {
    m_planeActionIds[0x1] = "BRIX_SF_PLANE_PITCH_UP";
    m_planeActionIds[0x2] = "BRIX_SF_PLANE_PITCH_DOWN";
    m_planeActionIds[0x4] = "BRIX_SF_PLANE_ROLL_L";
    m_planeActionIds[0x8] = "BRIX_SF_PLANE_ROLL_R";
  } else if (nSetting == 0) {
    // Writes the table's own identifiers back, so a change of the setting from 1 to 0 takes effect
    // without a rebuild.
    m_planeActionIds[0x1] = "BRIX_SF_PLANE_ASCEND";
    m_planeActionIds[0x2] = "BRIX_SF_PLANE_DESCEND";
    m_planeActionIds[0x4] = "BRIX_SF_PLANE_TURN_LEFT";
    m_planeActionIds[0x8] = "BRIX_SF_PLANE_TURN_RIGHT";
  }
}
