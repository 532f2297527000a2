#include "dinput/dinput.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "dinput/sim.h"

namespace {

class CDevice final : public IDirectInputDevice8A {
public:
  explicit CDevice(const char* pszKind) : m_kind(pszKind ? pszKind : "") {}
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    ULONG n = --m_nRef;
    if (n == 0) delete this;
    return n;
  }
  HRESULT SetCooperativeLevel(HWND__* hWnd, DWORD dwFlags) override {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "SetCooperativeLevel window=%p flags=%u", static_cast<void*>(hWnd), dwFlags);
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.emplace_back(buf);
    bool bExcl = (dwFlags & DISCL_EXCLUSIVE) != 0, bNonExcl = (dwFlags & DISCL_NONEXCLUSIVE) != 0;
    bool bFore = (dwFlags & DISCL_FOREGROUND) != 0, bBack = (dwFlags & DISCL_BACKGROUND) != 0;
    if (bExcl == bNonExcl || bFore == bBack || !hWnd) return DIERR_INVALIDPARAM;
    m_dwLevel = dwFlags;
    return DI_OK;
  }
  HRESULT Acquire() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.emplace_back("Acquire");
    if (m_bAcquired) return DI_NOEFFECT;
    m_bAcquired = true;
    return DI_OK;
  }
  HRESULT Unacquire() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.emplace_back("Unacquire");
    if (!m_bAcquired) return DI_NOEFFECT;
    m_bAcquired = false;
    return DI_OK;
  }

  std::mutex m_lock;
  std::vector<std::string> m_calls;
  DWORD m_dwLevel = 0;
  bool m_bAcquired = false;

private:
  ~CDevice() override = default;
  std::string m_kind;
  std::atomic<ULONG> m_nRef{1};
};

}  // namespace

namespace dinputsim {
IDirectInputDevice8A* CreateDevice(const char* pszKind) { return new CDevice(pszKind); }
std::vector<std::string> Calls(IDirectInputDevice8A* pDevice) {
  auto* p = static_cast<CDevice*>(pDevice);
  std::lock_guard<std::mutex> lock(p->m_lock);
  return p->m_calls;
}
DWORD CooperativeLevel(IDirectInputDevice8A* pDevice) {
  auto* p = static_cast<CDevice*>(pDevice);
  std::lock_guard<std::mutex> lock(p->m_lock);
  return p->m_dwLevel;
}
bool IsAcquired(IDirectInputDevice8A* pDevice) {
  auto* p = static_cast<CDevice*>(pDevice);
  std::lock_guard<std::mutex> lock(p->m_lock);
  return p->m_bAcquired;
}
}  // namespace dinputsim
