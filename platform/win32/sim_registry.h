// Test control of the registry stand-in. Game code never includes this header.
#pragma once
#include <cstddef>

#include "win32/registry.h"

namespace win32sim {

// Forgets every key and value, the open handles and the call counts.
void RegistryReset();
// Creates the key (and its parents) under a root key and sets a string value.
void RegistrySetString(HKEY hRoot, const char* pszKey, const char* pszName, const char* pszValue);
void RegistrySetDword(HKEY hRoot, const char* pszKey, const char* pszName, DWORD dwValue);
// Creates an empty key.
void RegistryCreateKey(HKEY hRoot, const char* pszKey);
// Calls since the last reset, failed ones included.
int RegistryOpenCalls();
int RegistryQueryCalls();
// Handles opened and not closed.
size_t RegistryOpenHandleCount();

}  // namespace win32sim
