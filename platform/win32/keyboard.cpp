#include "win32/keyboard.h"

#include <cstring>
#include <mutex>
#include <string>

#include "win32/detail.h"
#include "win32/sim.h"

namespace {
std::mutex g_lock;
BYTE g_abState[256] = {};
BYTE g_abAsync[256] = {};
constexpr uintptr_t kUsLayout = 0x04090409u;
uintptr_t g_uLayout = kUsLayout;
}  // namespace

namespace win32detail {
void ResetKeyboard() {
  std::lock_guard<std::mutex> lock(g_lock);
  std::memset(g_abState, 0, sizeof(g_abState));
  std::memset(g_abAsync, 0, sizeof(g_abAsync));
  g_uLayout = kUsLayout;
}
}  // namespace win32detail

namespace win32sim {
void SetKeyDown(int vk, bool bDown) {
  std::lock_guard<std::mutex> lock(g_lock);
  BYTE& b = g_abState[vk & 0xFF];
  b = static_cast<BYTE>(bDown ? (b | 0x80) : (b & ~0x80));
}
void SetKeyToggled(int vk, bool bToggled) {
  std::lock_guard<std::mutex> lock(g_lock);
  BYTE& b = g_abState[vk & 0xFF];
  b = static_cast<BYTE>(bToggled ? (b | 0x01) : (b & ~0x01));
}
void SetAsyncKeyDown(int vk, bool bDown) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_abAsync[vk & 0xFF] = bDown ? 0x80 : 0;
}
void ClearKeyboard() { win32detail::ResetKeyboard(); }
void SetKeyboardLayout(uintptr_t uLayout) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_uLayout = uLayout;
}
BYTE GetKeyByte(int vk) {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_abState[vk & 0xFF];
}
}  // namespace win32sim

BOOL GetKeyboardState(BYTE* pKeyState) {
  if (!pKeyState) return FALSE;
  std::lock_guard<std::mutex> lock(g_lock);
  std::memcpy(pKeyState, g_abState, sizeof(g_abState));
  return TRUE;
}

BOOL SetKeyboardState(BYTE* pKeyState) {
  if (!pKeyState) return FALSE;
  std::lock_guard<std::mutex> lock(g_lock);
  std::memcpy(g_abState, pKeyState, sizeof(g_abState));
  return TRUE;
}

SHORT GetKeyState(int nVirtKey) {
  std::lock_guard<std::mutex> lock(g_lock);
  BYTE b = g_abState[nVirtKey & 0xFF];
  return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

SHORT GetAsyncKeyState(int vKey) {
  std::lock_guard<std::mutex> lock(g_lock);
  return static_cast<SHORT>((g_abAsync[vKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

HKL GetKeyboardLayout(DWORD) {
  std::lock_guard<std::mutex> lock(g_lock);
  return reinterpret_cast<HKL>(g_uLayout);
}

BOOL GetKeyboardLayoutNameA(LPSTR pszName) {
  if (!pszName) return FALSE;
  std::memcpy(pszName, "00000409", 9);
  return TRUE;
}
