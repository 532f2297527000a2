// WMI stand-in: the locator, services, instance enumerator and class objects of one query,
// the Plug and Play entities' "DeviceID" strings, plus the automation strings and variants
// it hands out. The list of DeviceID strings comes from sim.h or ORV_WMI_DEVICE_IDS.
#pragma once
#include "com/instance.h"

// Automation strings: a 32-bit byte length in front of the text, NUL-terminated after it.
using BSTR = WCHAR*;
BSTR SysAllocString(const WCHAR* psz);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);

using VARTYPE = uint16_t;
#define VT_EMPTY 0
#define VT_NULL 1
#define VT_I4 3
#define VT_BSTR 8

struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved[3];
  union {
    LONG lVal;
    BSTR bstrVal;
    LONGLONG llVal;
  };
};
void VariantInit(VARIANT* pv);
HRESULT VariantClear(VARIANT* pv);

#define WBEM_S_NO_ERROR 0
#define WBEM_S_FALSE 1
#define WBEM_E_FAILED (static_cast<HRESULT>(0x80041001u))
#define WBEM_E_NOT_FOUND (static_cast<HRESULT>(0x80041002u))
#define WBEM_E_INVALID_PARAMETER (static_cast<HRESULT>(0x80041008u))
#define WBEM_E_INVALID_NAMESPACE (static_cast<HRESULT>(0x8004100Eu))
#define WBEM_E_INVALID_CLASS (static_cast<HRESULT>(0x80041010u))
#define WBEM_INFINITE (-1)

class IWbemContext;

class IWbemClassObject : public IUnknown {
public:
  // Reads a property into a variant the caller clears.
  virtual HRESULT Get(const WCHAR* pszName, LONG lFlags, VARIANT* pVal, LONG* pType, LONG* pFlavor) = 0;
};

class IEnumWbemClassObject : public IUnknown {
public:
  // Up to uCount objects; WBEM_S_FALSE when fewer than asked were left.
  virtual HRESULT Next(LONG lTimeout, ULONG uCount, IWbemClassObject** apObjects, ULONG* puReturned) = 0;
};

class IWbemServices : public IUnknown {
public:
  virtual HRESULT CreateInstanceEnum(const BSTR strFilter, LONG lFlags, IWbemContext* pCtx,
                                     IEnumWbemClassObject** ppEnum) = 0;
};

class IWbemLocator : public IUnknown {
public:
  virtual HRESULT ConnectServer(const BSTR strNetworkResource, const BSTR strUser, const BSTR strPassword,
                                const BSTR strLocale, LONG lSecurityFlags, const BSTR strAuthority, IWbemContext* pCtx,
                                IWbemServices** ppNamespace) = 0;
};

extern const CLSID CLSID_WbemLocator;
extern const IID IID_IWbemLocator;
