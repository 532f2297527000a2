// COM stand-in: apartment initialisation (per thread, counted) and the class creation
// that later stand-ins fill in.
#pragma once
#include "win32/types.h"

#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106u))

// S_OK the first time on a thread, S_FALSE when already initialised in the same mode,
// RPC_E_CHANGED_MODE for another mode.
HRESULT CoInitializeEx(LPVOID pReserved, DWORD dwCoInit);
void CoUninitialize();
