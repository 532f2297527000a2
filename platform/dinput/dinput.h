// DirectInput 8 stand-in: the interface object with game-controller enumeration, and the
// system keyboard, system mouse and joystick devices with data formats, cooperative levels
// (recorded), capabilities, properties, object enumeration, constant-force effects
// (recorded), acquisition and device states. What the devices report comes from sim.h or,
// for the headless run, ORV_DINPUT_JOYSTICKS.
#pragma once
#include "com/instance.h"
#include "win32/types.h"

struct HWND__;

// DirectInput8Create compares the caller's version for equality, so neither older nor newer values
// are accepted.
#define DIRECTINPUT_VERSION 0x0800u

#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u
#define DISCL_NOWINKEY 0x00000010u

#define DI_OK S_OK
// S_FALSE is a success code: acquiring an already acquired device passes a SUCCEEDED test but not
// a comparison with DI_OK.
#define DI_NOEFFECT S_FALSE
#define DI_DOWNLOADSKIPPED (static_cast<HRESULT>(3))
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
// These literals don't fit a signed 32-bit HRESULT, hence the casts; the set top bit makes them
// negative, which is how FAILED recognises them.
#define DIERR_INPUTLOST (static_cast<HRESULT>(0x8007001Eu))
#define DIERR_NOTACQUIRED (static_cast<HRESULT>(0x8007000Cu))
#define DIERR_NOTINITIALIZED (static_cast<HRESULT>(0x80070015u))
#define DIERR_OTHERAPPHASPRIO (static_cast<HRESULT>(0x80070005u))
#define DIERR_DEVICENOTREG (static_cast<HRESULT>(0x80040154u))
#define DIERR_ACQUIRED (static_cast<HRESULT>(0x800700AAu))

#define DI8DEVCLASS_ALL 0u
#define DI8DEVCLASS_DEVICE 1u
#define DI8DEVCLASS_POINTER 2u
#define DI8DEVCLASS_KEYBOARD 3u
#define DI8DEVCLASS_GAMECTRL 4u
#define DIEDFL_ATTACHEDONLY 0x00000001u
// Zero, so a callback that returns FALSE ends the enumeration.
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

#define DIDC_ATTACHED 0x00000001u
#define DIDC_FORCEFEEDBACK 0x00000100u

#define DIDFT_ALL 0x00000000u
#define DIDFT_AXIS 0x00000003u
#define DIDOI_FFACTUATOR 0x00000001u

#define DIPH_DEVICE 0u
#define DIPROPAUTOCENTER_OFF 0u
#define DIPROPAUTOCENTER_ON 1u

#define DIEFF_OBJECTIDS 0x00000001u
#define DIEFF_OBJECTOFFSETS 0x00000002u
#define DIEFF_CARTESIAN 0x00000010u
#define DIEFF_POLAR 0x00000020u
#define DIEP_DIRECTION 0x00000040u
#define DIEP_TYPESPECIFICPARAMS 0x00000100u
#define DIEP_START 0x20000000u
#define DI_FFNOMINALMAX 10000
#define DIEB_NOTRIGGER 0xFFFFFFFFu

// Byte offsets into DIJOYSTATE: lX is at 0 and lY at 4, the same values EnumObjects reports in
// dwOfs.
#define DIJOFS_X 0u
#define DIJOFS_Y 4u

struct DIDEVICEINSTANCEA {
  // The caller sets this to the struct's size before GetDeviceInfo, which otherwise refuses to
  // fill the record.
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  CHAR tszInstanceName[260];
  CHAR tszProductName[260];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
// 4 + 16 + 16 + 4 + 260 + 260 + 16 + 2 + 2 = 580, so there is no padding.
static_assert(sizeof(DIDEVICEINSTANCEA) == 580, "device-instance record");

struct DIDEVICEOBJECTINSTANCEA {
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
  CHAR tszName[260];
};

struct DIDEVCAPS {
  // Must hold 44 on entry to GetCapabilities, which leaves it alone and overwrites the rest.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};
static_assert(sizeof(DIDEVCAPS) == 44, "capabilities record");

struct DIPROPHEADER {
  // dwSize covers the whole property and dwHeaderSize this header alone: 20 and 16 for a
  // DIPROPDWORD. SetProperty requires both to match.
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
// Property identifiers are small numbers passed where a GUID reference would be.
using DIPROPID = uintptr_t;
#define DIPROP_BUFFERSIZE (static_cast<DIPROPID>(1))
#define DIPROP_AUTOCENTER (static_cast<DIPROPID>(9))

// The standard formats; a device accepts only the one of its kind.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;
  DWORD dwNumObjs;
  const void* rgodf;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIJOYSTATE {
  LONG lX, lY, lZ;
  LONG lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
};
// Axes take bytes 0 to 23, sliders 24 to 31, hats 32 to 47 and buttons 48 to 79. GetDeviceState
// copies the struct whole, so this layout is what callers receive.
static_assert(sizeof(DIJOYSTATE) == 80, "standard joystick state");

struct DIMOUSESTATE2 {
  LONG lX, lY, lZ;
  BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20, "mouse state");

struct DIENVELOPE;
struct DICONSTANTFORCE {
  LONG lMagnitude;
};
// 56 bytes in the 32-bit layout; dwSize is sizeof(DIEFFECT) here.
struct DIEFFECT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDuration;
  DWORD dwSamplePeriod;
  DWORD dwGain;
  DWORD dwTriggerButton;
  DWORD dwTriggerRepeatInterval;
  // The number of entries in both rgdwAxes and rglDirection.
  DWORD cAxes;
  DWORD* rgdwAxes;
  LONG* rglDirection;
  DIENVELOPE* lpEnvelope;
  // Must be at least sizeof(DICONSTANTFORCE), 4 bytes, or the magnitude isn't recorded.
  DWORD cbTypeSpecificParams;
  void* lpvTypeSpecificParams;
  DWORD dwStartDelay;
};

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const GUID GUID_ConstantForce;
extern const IID IID_IDirectInput8A;

class IDirectInputEffect {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT SetParameters(const DIEFFECT* peff, DWORD dwFlags) = 0;
  virtual HRESULT Start(DWORD dwIterations, DWORD dwFlags) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Download() = 0;

protected:
  // Protected, so callers can't delete through the interface and must balance references with
  // Release.
  virtual ~IDirectInputEffect() = default;
};

using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* pObject, void* pRef);

// Set the data format and cooperative level first, then Acquire, then read states: both setters
// return DIERR_ACQUIRED while the device is acquired. After DIERR_INPUTLOST, acquire again before
// reading.
class IDirectInputDevice8A {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Exactly one of exclusive / non-exclusive and one of foreground / background.
  virtual HRESULT SetCooperativeLevel(HWND__* hWnd, DWORD dwFlags) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* pFormat) = 0;
  virtual HRESULT GetCapabilities(DIDEVCAPS* pCaps) = 0;
  virtual HRESULT SetProperty(DIPROPID prop, const DIPROPHEADER* pHeader) = 0;
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA pfnCallback, void* pRef, DWORD dwFlags) = 0;
  virtual HRESULT GetDeviceState(DWORD cbData, void* pData) = 0;
  virtual HRESULT SetEventNotification(HANDLE hEvent) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* pInstance) = 0;
  virtual HRESULT CreateEffect(REFGUID rguid, const DIEFFECT* peff, IDirectInputEffect** ppEffect,
                               IUnknown* pOuter) = 0;

protected:
  virtual ~IDirectInputDevice8A() = default;
};
using IDirectInputDevice8 = IDirectInputDevice8A;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* pInstance, void* pRef);

class IDirectInput8A {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // On success the caller owns one reference. On failure *ppDevice is null, and a non-null pOuter
  // is refused because aggregation isn't supported.
  virtual HRESULT CreateDevice(REFGUID rguid, IDirectInputDevice8A** ppDevice, IUnknown* pOuter) = 0;
  // Reports attached joysticks for DI8DEVCLASS_GAMECTRL and DI8DEVCLASS_ALL; other classes return
  // DI_OK without a callback. The system mouse and keyboard are not listed and are created by
  // their GUIDs.
  virtual HRESULT EnumDevices(DWORD dwDevType, LPDIENUMDEVICESCALLBACKA pfnCallback, void* pRef, DWORD dwFlags) = 0;

protected:
  virtual ~IDirectInput8A() = default;
};
using IDirectInput8 = IDirectInput8A;

// Accepts only IID_IDirectInput8A. *ppOut is cleared before the other checks, so it is null after
// a failure; on success it carries one reference for the caller to release.
HRESULT DirectInput8Create(HINSTANCE hInst, DWORD dwVersion, REFIID riid, void** ppOut, IUnknown* pOuter);
