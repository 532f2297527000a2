// Test control of the WMI stand-in. Game code never includes this header.
#pragma once
#include <string>
#include <vector>

#include "wmi/wmi.h"

namespace wmisim {
// The "DeviceID" strings of the Win32_PNPEntity instances, as UTF-16 (they may hold a NUL,
// which ends the string for a reader that looks for it).
void SetDeviceIds(const std::vector<std::u16string>& ids);
void SetDeviceIdsAscii(const std::vector<std::string>& ids);
// Steps that can be made to fail: 0 none, 1 the locator's creation, 2 ConnectServer,
// 3 CreateInstanceEnum, 4 the first Next.
void SetFailingStep(int nStep);
// Instances after the n-th (from 0) give "DeviceID" as a VT_I4 instead of a string.
void SetNonStringFrom(int nIndex);
// Queries (CreateInstanceEnum calls) since the last Reset.
int QueryCount();
// Stand-in objects and strings still alive (0 once every reference is released and freed).
int LiveObjects();
int LiveStrings();
// The namespace, class and property names of the last query, as ASCII.
std::string LastNamespace();
std::string LastClass();
std::string LastProperty();
// Clears the list, the failures and the records (the environment is not read again).
void Reset();
}  // namespace wmisim
