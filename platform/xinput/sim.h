// Test control of the XInput stand-in. Game code never includes this header.
#pragma once
#include <vector>

#include "xinput/xinput.h"

namespace xinputsim {
// Plugs a controller into a port (subtype as XInput reports it) or pulls it out.
void Connect(DWORD dwPort, BYTE bSubType = XINPUT_DEVSUBTYPE_GAMEPAD, WORD wCapsFlags = 0);
void Disconnect(DWORD dwPort);
// The controls; every change advances the packet number.
void SetGamepad(DWORD dwPort, const XINPUT_GAMEPAD& pad);
// The next XInputGetCapabilities / XInputGetState / XInputSetState calls on the port answer
// these codes, one call each, before the port answers normally again.
void QueueCapabilitiesError(DWORD dwPort, DWORD dwError);
void QueueGetStateError(DWORD dwPort, DWORD dwError);
void QueueSetStateResult(DWORD dwPort, DWORD dwError);
// The last 256 XInputSetState calls on the port, in order (busy ones too), and the speeds last
// accepted (0, 0 before any).
std::vector<XINPUT_VIBRATION> SetStateCalls(DWORD dwPort);
XINPUT_VIBRATION Motors(DWORD dwPort);
unsigned GetStateCalls(DWORD dwPort);
// Empties the ports and forgets the records (the environment is not read again).
void Reset();
}  // namespace xinputsim
