// Test control of the DirectInput stand-in. Game code never includes this header.
#pragma once
#include <string>
#include <vector>

#include "dinput/dinput.h"

namespace dinputsim {
// A device of the given kind name ("Mouse", "Keyboard", ...), reference count 1.
IDirectInputDevice8A* CreateDevice(const char* pszKind);
// The device's calls in order: "SetCooperativeLevel window=0x10000 flags=5", "Acquire", ...
std::vector<std::string> Calls(IDirectInputDevice8A* pDevice);
DWORD CooperativeLevel(IDirectInputDevice8A* pDevice);
bool IsAcquired(IDirectInputDevice8A* pDevice);
}  // namespace dinputsim
