/*
 * Answers one WMI query from a list of strings held in memory. CoCreateInstance reaches
 * CreateLocator, the locator's ConnectServer makes a services object, CreateInstanceEnum makes an
 * enumerator, and Next makes an entity per string, whose Get returns the text as a BSTR. The list,
 * the step to fail and the records of the last query share one State behind a mutex, which the
 * wmisim functions set and read. An enumerator gets its own copy of the list, so a change affects
 * later queries only.
 */
#include "wmi/wmi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "wmi/sim.h"

const CLSID CLSID_WbemLocator = {0x4590F811u, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemLocator = {0xDC12A687u, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

namespace {

// Atomic because constructors, Release and the string functions change these counts without taking
// State's lock.
std::atomic<int> g_nLiveObjects{0};
std::atomic<int> g_nLiveStrings{0};

struct State {
  std::mutex lock;
  bool bEnvRead = false;
  std::vector<std::u16string> ids;
  int nFailingStep = 0;
  // Negative means that every instance gives a string.
  int nNonStringFrom = -1;
  int nQueries = 0;
  std::string lastNamespace, lastClass, lastProperty;
};
State& St() {
  static State s;
  return s;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// Stops at the first NUL and turns each unit from 0x80 up into '?'; null gives an empty string.
std::string Narrow(const WCHAR* p) {
  std::string s;
  if (!p) return s;
  for (; *p; ++p) s.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  return s;
}

// Reads ORV_WMI_DEVICE_IDS once ("id;id;..."); called with the lock held.
void ReadEnvLocked(State& s) {
  if (s.bEnvRead) return;
  // Set before the lookup, so an unset variable counts as read too.
  s.bEnvRead = true;
  const char* p = std::getenv("ORV_WMI_DEVICE_IDS");
  if (!p) return;
  std::string all(p), cur;
  for (char c : all) {
    if (c == ';') {
      // Empty pieces are dropped: "A;;B;" gives A and B.
      if (!cur.empty()) s.ids.push_back(Widen(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) s.ids.push_back(Widen(cur));
}

template <class Base>
class CObject : public Base {
public:
  CObject() { ++g_nLiveObjects; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    // The count is kept in a local because m_nRef no longer exists after the delete.
    ULONG n = --m_nRef;
    if (n == 0) delete this;
    return n;
  }

protected:
  ~CObject() override { --g_nLiveObjects; }

private:
  // Starts at one: that reference passes to the caller with the new pointer, so the creating calls
  // need no AddRef.
  std::atomic<ULONG> m_nRef{1};
};

class CEntity final : public CObject<IWbemClassObject> {
public:
  CEntity(std::u16string id, bool bString) : m_id(std::move(id)), m_bString(bString) {}
  HRESULT Get(const WCHAR* pszName, LONG, VARIANT* pVal, LONG* pType, LONG* pFlavor) override {
    if (!pszName || !pVal) return WBEM_E_INVALID_PARAMETER;
    {
      State& s = St();
      std::lock_guard<std::mutex> lock(s.lock);
      // Recorded before the name is checked, so LastProperty also shows a name that was refused.
      s.lastProperty = Narrow(pszName);
    }
    // Emptied before the name check, so the caller can clear the variant after WBEM_E_NOT_FOUND
    // too. Nothing is freed here, so a string already in the variant must be cleared before the
    // call.
    VariantInit(pVal);
    if (Narrow(pszName) != "DeviceID") return WBEM_E_NOT_FOUND;
    if (pType) *pType = m_bString ? VT_BSTR : VT_I4;
    if (pFlavor) *pFlavor = 0;
    if (!m_bString) {
      pVal->vt = VT_I4;
      pVal->lVal = 1;
      return S_OK;
    }
    // The whole stored text, NULs included: the length prefix says how much there is.
    const size_t n = m_id.size();
    // Three two-byte characters take 4 + 4 * 2 = 12 bytes, and the prefix then holds 6.
    // SysAllocString would not do here, as it stops at the first NUL.
    auto* pBlock = static_cast<uint8_t*>(std::malloc(4 + (n + 1) * sizeof(WCHAR)));
    if (!pBlock) return E_OUTOFMEMORY;
    const uint32_t uBytes = static_cast<uint32_t>(n * sizeof(WCHAR));
    std::memcpy(pBlock, &uBytes, 4);
    auto* pText = reinterpret_cast<WCHAR*>(pBlock + 4);
    if (n) std::memcpy(pText, m_id.data(), n * sizeof(WCHAR));
    pText[n] = 0;
    ++g_nLiveStrings;
    pVal->vt = VT_BSTR;
    pVal->bstrVal = pText;
    return S_OK;
  }

private:
  std::u16string m_id;
  bool m_bString;
};

class CEnum final : public CObject<IEnumWbemClassObject> {
public:
  CEnum(std::vector<std::u16string> ids, int nNonStringFrom, bool bFailFirst)
      : m_ids(std::move(ids)), m_nNonStringFrom(nNonStringFrom), m_bFailFirst(bFailFirst) {}
  HRESULT Next(LONG, ULONG uCount, IWbemClassObject** apObjects, ULONG* puReturned) override {
    if (!apObjects || !puReturned) return WBEM_E_INVALID_PARAMETER;
    *puReturned = 0;
    if (m_bFailFirst) return WBEM_E_FAILED;
    ULONG n = 0;
    while (n < uCount && m_nNext < m_ids.size()) {
      // With m_nNonStringFrom at 2, instances 0 and 1 give strings and the rest integers.
      const bool bString = m_nNonStringFrom < 0 || static_cast<int>(m_nNext) < m_nNonStringFrom;
      apObjects[n++] = new CEntity(m_ids[m_nNext], bString);
      ++m_nNext;
    }
    *puReturned = n;
    // Three ids read two at a time give 2 with WBEM_S_NO_ERROR, then 1 and then 0 with
    // WBEM_S_FALSE.
    return n == uCount ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
  }

private:
  std::vector<std::u16string> m_ids;
  int m_nNonStringFrom;
  bool m_bFailFirst;
  size_t m_nNext = 0;
};

class CServices final : public CObject<IWbemServices> {
public:
  HRESULT CreateInstanceEnum(const BSTR strFilter, LONG, IWbemContext*, IEnumWbemClassObject** ppEnum) override {
    if (!ppEnum) return WBEM_E_INVALID_PARAMETER;
    *ppEnum = nullptr;
    State& s = St();
    std::lock_guard<std::mutex> lock(s.lock);
    // Counted and recorded before the checks, so a failed query shows in QueryCount and LastClass.
    ++s.nQueries;
    s.lastClass = Narrow(strFilter);
    if (s.nFailingStep == 3) return WBEM_E_FAILED;
    if (s.lastClass != "Win32_PNPEntity") return WBEM_E_INVALID_CLASS;
    *ppEnum = new CEnum(s.ids, s.nNonStringFrom, s.nFailingStep == 4);
    return S_OK;
  }
};

class CLocator final : public CObject<IWbemLocator> {
public:
  HRESULT ConnectServer(const BSTR strNetworkResource, const BSTR, const BSTR, const BSTR, LONG, const BSTR,
                        IWbemContext*, IWbemServices** ppNamespace) override {
    if (!ppNamespace) return WBEM_E_INVALID_PARAMETER;
    *ppNamespace = nullptr;
    State& s = St();
    std::lock_guard<std::mutex> lock(s.lock);
    s.lastNamespace = Narrow(strNetworkResource);
    if (s.nFailingStep == 2) return WBEM_E_FAILED;
    if (s.lastNamespace != "\\\\.\\root\\cimv2") return WBEM_E_INVALID_NAMESPACE;
    *ppNamespace = new CServices();
    return S_OK;
  }
};

HRESULT CreateLocator(REFIID riid, void** ppv) {
  {
    State& s = St();
    std::lock_guard<std::mutex> lock(s.lock);
    ReadEnvLocked(s);
    if (s.nFailingStep == 1) return E_FAIL;
  }
  if (riid != IID_IWbemLocator && riid != IID_IUnknown) return E_NOINTERFACE;
  *ppv = static_cast<IWbemLocator*>(new CLocator());
  return S_OK;
}

// Offers the locator class to CoCreateInstance; linked in with CLSID_WbemLocator.
struct Registrar {
  Registrar() { com::RegisterClass(CLSID_WbemLocator, CreateLocator); }
} g_registrar;

}  // namespace

BSTR SysAllocString(const WCHAR* psz) {
  if (!psz) return nullptr;
  size_t n = 0;
  while (psz[n]) ++n;
  auto* pBlock = static_cast<uint8_t*>(std::malloc(4 + (n + 1) * sizeof(WCHAR)));
  if (!pBlock) return nullptr;
  const uint32_t uBytes = static_cast<uint32_t>(n * sizeof(WCHAR));
  std::memcpy(pBlock, &uBytes, 4);
  auto* pText = reinterpret_cast<WCHAR*>(pBlock + 4);
  std::memcpy(pText, psz, (n + 1) * sizeof(WCHAR));
  ++g_nLiveStrings;
  return pText;
}

// Takes only pointers made by SysAllocString or an entity's Get: it steps back over the length
// prefix to the address malloc returned.
void SysFreeString(BSTR bstr) {
  if (!bstr) return;
  --g_nLiveStrings;
  std::free(reinterpret_cast<uint8_t*>(bstr) - 4);
}

// Reads the prefix instead of searching for a NUL, so NULs inside the text count: 12 bytes give 6.
UINT SysStringLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t uBytes;
  std::memcpy(&uBytes, reinterpret_cast<uint8_t*>(bstr) - 4, 4);
  return uBytes / sizeof(WCHAR);
}

void VariantInit(VARIANT* pv) {
  if (!pv) return;
  std::memset(pv, 0, sizeof(*pv));
  pv->vt = VT_EMPTY;
}

// Only a string owns memory. The variant ends up VT_EMPTY, so a second clear frees nothing.
HRESULT VariantClear(VARIANT* pv) {
  if (!pv) return E_INVALIDARG;
  if (pv->vt == VT_BSTR) SysFreeString(pv->bstrVal);
  VariantInit(pv);
  return S_OK;
}

namespace wmisim {
void SetDeviceIds(const std::vector<std::u16string>& ids) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  // Marks the environment as read, or the first CreateLocator would append its ids to this list.
  s.bEnvRead = true;
  s.ids = ids;
}
void SetDeviceIdsAscii(const std::vector<std::string>& ids) {
  std::vector<std::u16string> w;
  for (const std::string& id : ids) w.push_back(Widen(id));
  // SetDeviceIds takes the lock itself; holding it here as well would deadlock, since std::mutex
  // is not recursive.
  SetDeviceIds(w);
}
void SetFailingStep(int nStep) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  s.nFailingStep = nStep;
}
void SetNonStringFrom(int nIndex) {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  s.nNonStringFrom = nIndex;
}
int QueryCount() {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.nQueries;
}
int LiveObjects() { return g_nLiveObjects.load(); }
int LiveStrings() { return g_nLiveStrings.load(); }
std::string LastNamespace() {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.lastNamespace;
}
std::string LastClass() {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.lastClass;
}
std::string LastProperty() {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  return s.lastProperty;
}
// Leaves the live object and string counts alone, because callers may still hold references and
// strings to give back.
void Reset() {
  State& s = St();
  std::lock_guard<std::mutex> lock(s.lock);
  s.bEnvRead = true;
  s.ids.clear();
  s.nFailingStep = 0;
  s.nNonStringFrom = -1;
  s.nQueries = 0;
  s.lastNamespace.clear();
  s.lastClass.clear();
  s.lastProperty.clear();
}
}  // namespace wmisim
