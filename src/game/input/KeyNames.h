// The file keys of the action bits, one table per device kind, and their finders.
#pragma once
#include <cstdint>
#include <string_view>

inline constexpr int32_t kKeyActionCount = 27;
inline constexpr int32_t kMouseActionCount = 27;
inline constexpr int32_t kJoystickActionCount = 31;

// Entry i is the file key of action bit 1 << i.
extern const char* const KeyActionNames[kKeyActionCount];
extern const char* const MouseActionNames[kMouseActionCount];
extern const char* const JoystickActionNames[kJoystickActionCount];

// The index of the entry equal to the name (whole, case-sensitive), or -1.
int32_t FindKeyActionIndex(std::string_view name);
int32_t FindMouseActionIndex(std::string_view name);
int32_t FindJoystickActionIndex(std::string_view name);

// Device kinds of the action tables.
enum class ActionTable { Key, Mouse, Joystick };
int32_t FindActionIndex(ActionTable eTable, std::string_view name);
// The file key of an action bit in a table, or null when the value is not one bit the table
// has a key for.
const char* ActionKeyOf(ActionTable eTable, int32_t nBit);
