// Registry reads of the Win32 stand-in: an in-memory store of keys and values that tests
// fill through sim_registry.h. Key paths compare without regard to case, with backslash
// separators; nothing is ever written by these calls.
#pragma once
#include "win32/types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define ERROR_MORE_DATA 234u

// ERROR_SUCCESS with a handle to the key, ERROR_FILE_NOT_FOUND when it does not exist,
// ERROR_INVALID_HANDLE for an unknown parent.
LONG RegOpenKeyA(HKEY hKey, LPCSTR pszSubKey, HKEY* phResult);
// The value's type and bytes (a string's size counts its terminating zero). A null data
// pointer asks for the size; a buffer that is too small gets ERROR_MORE_DATA and the size
// needed. ERROR_FILE_NOT_FOUND for a value the key does not hold.
LONG RegQueryValueExA(HKEY hKey, LPCSTR pszValueName, DWORD* pReserved, DWORD* pType, BYTE* pData, DWORD* pcbData);
LONG RegCloseKey(HKEY hKey);
