// DirectInput 8 stand-in, reduced to what the window-thread operations call on a device:
// the cooperative level (recorded), acquiring and unacquiring. Devices come from sim.h
// until the input stand-in grows device creation.
#pragma once
#include "win32/types.h"

struct HWND__;

#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u
#define DISCL_NOWINKEY 0x00000010u

#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_INPUTLOST (static_cast<HRESULT>(0x8007001Eu))
#define DIERR_NOTACQUIRED (static_cast<HRESULT>(0x8007000Cu))
#define DIERR_OTHERAPPHASPRIO (static_cast<HRESULT>(0x80070005u))

class IDirectInputDevice8A {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Exactly one of exclusive / non-exclusive and one of foreground / background.
  virtual HRESULT SetCooperativeLevel(HWND__* hWnd, DWORD dwFlags) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;

protected:
  virtual ~IDirectInputDevice8A() = default;
};
using IDirectInputDevice8 = IDirectInputDevice8A;
