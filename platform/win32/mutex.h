// Named mutex of the Win32 stand-in. A named mutex is an flock'ed file in the user's
// runtime folder ($XDG_RUNTIME_DIR, else /tmp, with the user id in the file name), so a
// second process creating the same name gets a handle and ERROR_ALREADY_EXISTS while the
// first holds it. The lock lasts until the handle is closed.
#pragma once
#include "win32/sync.h"
#include "win32/types.h"

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES pAttr, BOOL bInitialOwner, LPCSTR pszName);
BOOL ReleaseMutex(HANDLE hMutex);
