/*
 * Creates COM objects through a table that maps a class id to a factory function. Factories enter
 * it through com::RegisterClass; CoCreateInstance checks its arguments and the thread's
 * initialisation, looks the factory up and lets it build the object. The same table counts
 * creation calls and records proxy blanket calls for the comsim functions, and its mutex guards
 * them all.
 */
#include "com/instance.h"

#include <mutex>
#include <vector>

#include "com/sim.h"
#include "com/sim_instance.h"

const IID IID_IUnknown = {0x00000000u, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {
struct ClassEntry {
  CLSID clsid;
  com::ClassFactory pfnCreate;
};
struct ClassTable {
  std::mutex lock;
  std::vector<ClassEntry> entries;
  std::vector<comsim::ProxyBlanketCall> blankets;
  int nCreateCalls = 0;
};
ClassTable& Table() {
  static ClassTable s_table;  // built on first use: registrations run during static construction
  return s_table;
}
}  // namespace

HRESULT CoInitialize(LPVOID pReserved) { return CoInitializeEx(pReserved, COINIT_APARTMENTTHREADED); }

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pOuter, DWORD, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (pOuter) return CLASS_E_NOAGGREGATION;
  if (comsim::InitCount() <= 0) return CO_E_NOTINITIALIZED;
  com::ClassFactory pfnCreate = nullptr;
  {
    // The factory is called after this block has released the lock, so it may itself create or
    // register classes without deadlocking on the non-recursive mutex.
    ClassTable& t = Table();
    std::lock_guard<std::mutex> lock(t.lock);
    // Counted before the lookup, so a request for an unregistered class counts too, while one
    // refused by the checks above does not.
    ++t.nCreateCalls;
    for (const ClassEntry& e : t.entries)
      if (e.clsid == rclsid) pfnCreate = e.pfnCreate;
  }
  if (!pfnCreate) return REGDB_E_CLASSNOTREG;
  return pfnCreate(riid, ppv);
}

HRESULT CoSetProxyBlanket(IUnknown* pProxy, DWORD dwAuthnSvc, DWORD dwAuthzSvc, const WCHAR* pServerPrincName,
                          DWORD dwAuthnLevel, DWORD dwImpLevel, void* pAuthInfo, DWORD dwCapabilities) {
  if (!pProxy) return E_INVALIDARG;
  ClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  t.blankets.push_back(comsim::ProxyBlanketCall{dwAuthnSvc, dwAuthzSvc, pServerPrincName != nullptr, dwAuthnLevel,
                                                dwImpLevel, pAuthInfo != nullptr, dwCapabilities});
  return S_OK;
}

namespace com {
void RegisterClass(REFCLSID rclsid, ClassFactory pfnCreate) {
  ClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  // Registering a class id again replaces its factory, so the table holds one entry per id.
  for (ClassEntry& e : t.entries)
    if (e.clsid == rclsid) {
      e.pfnCreate = pfnCreate;
      return;
    }
  t.entries.push_back(ClassEntry{rclsid, pfnCreate});
}
}  // namespace com

namespace comsim {
std::vector<ProxyBlanketCall> ProxyBlankets() {
  ClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  return t.blankets;
}
int CreateInstanceCalls() {
  ClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  return t.nCreateCalls;
}
void ResetInstanceRecords() {
  ClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  t.blankets.clear();
  t.nCreateCalls = 0;
}
}  // namespace comsim
