// COM class creation of the stand-in: GUIDs, IUnknown, CoInitialize, CoCreateInstance over a
// table of classes that the other stand-ins register, and the proxy blanket (recorded).
#pragma once
#include "com/com.h"

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

#define CLSCTX_INPROC_SERVER 0x1u
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154u))
#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0u))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110u))

#define RPC_C_AUTHN_WINNT 10u
#define RPC_C_AUTHZ_NONE 0u
#define RPC_C_AUTHN_LEVEL_CALL 3u
#define RPC_C_IMP_LEVEL_IMPERSONATE 3u
#define EOAC_NONE 0u

extern const IID IID_IUnknown;

class IUnknown {
public:
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  virtual ~IUnknown() = default;
};

// CoInitializeEx with the apartment model.
HRESULT CoInitialize(LPVOID pReserved);
// REGDB_E_CLASSNOTREG for a class nobody registered, CO_E_NOTINITIALIZED on a thread that
// did not initialise COM, CLASS_E_NOAGGREGATION with an outer object.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// Records the call; E_INVALIDARG without a proxy.
HRESULT CoSetProxyBlanket(IUnknown* pProxy, DWORD dwAuthnSvc, DWORD dwAuthzSvc, const WCHAR* pServerPrincName,
                          DWORD dwAuthnLevel, DWORD dwImpLevel, void* pAuthInfo, DWORD dwCapabilities);

namespace com {
// A stand-in's class: creates an object and returns the asked interface of it.
using ClassFactory = HRESULT (*)(REFIID riid, void** ppv);
// Called by the stand-ins that offer a class (during static construction).
void RegisterClass(REFCLSID rclsid, ClassFactory pfnCreate);
}  // namespace com
