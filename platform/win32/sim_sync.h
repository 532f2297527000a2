// Test control for the threads and synchronisation stand-in.
#pragma once
#include "win32/sync.h"

// The stack size CreateThread was given for the thread.
size_t SimThreadRequestedStackSize(HANDLE hThread);
// Priority and affinity last set through SetThreadPriority / SetThreadAffinityMask.
int SimThreadPriority(HANDLE hThread);
DWORD_PTR SimThreadAffinity(HANDLE hThread);
// Process affinity mask GetProcessAffinityMask reports (0 restores the real one).
void SimSetProcessAffinityMask(DWORD_PTR uMask);
// Number of open handles of this stand-in's table.
size_t SimOpenHandleCount();
