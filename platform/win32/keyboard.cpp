/*
 * Holds a thread-shared keyboard in memory and answers Win32 key queries from it. One table backs
 * the synchronous calls and another the asynchronous one, so a key set through SetKeyDown does not
 * show up in GetAsyncKeyState. State access goes through Locked, which loads the environment's
 * keys once and then returns the held mutex.
 */
#include "win32/keyboard.h"

#include <cstdlib>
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

// ORV_WIN32_KEYS: virtual-key codes held down from the start, separated by ','; codes
// outside 1..255 are skipped. Read once, before the first read or write of the state.
void HoldEnvironmentKeys() {
  const char* p = std::getenv("ORV_WIN32_KEYS");
  while (p && *p) {
    char* end = nullptr;
    // Base 0 accepts decimal and 0x forms: "0x11,65" holds codes 17 and 65.
    const unsigned long vk = std::strtoul(p, &end, 0);
    if (end == p) break;
    // The OR keeps the toggle bit of the synchronous table; the asynchronous one has only the down
    // bit.
    if (vk >= 1 && vk <= 255) g_abState[vk] |= 0x80, g_abAsync[vk] = 0x80;
    p = *end == ',' ? end + 1 : end;
    if (*end != ',') break;
  }
}
std::once_flag g_envKeys;
// Takes the lock after the environment's keys are in.
std::unique_lock<std::mutex> Locked() {
  std::call_once(g_envKeys, HoldEnvironmentKeys);
  return std::unique_lock<std::mutex>(g_lock);
}
}  // namespace

namespace win32detail {
void ResetKeyboard() {
  // Locked loads the environment's keys before the clear, so they are wiped here and cannot come
  // back later.
  auto lock = Locked();
  std::memset(g_abState, 0, sizeof(g_abState));
  std::memset(g_abAsync, 0, sizeof(g_abAsync));
  g_uLayout = kUsLayout;
}
}  // namespace win32detail

namespace win32sim {
void SetKeyDown(int vk, bool bDown) {
  auto lock = Locked();
  BYTE& b = g_abState[vk & 0xFF];
  b = static_cast<BYTE>(bDown ? (b | 0x80) : (b & ~0x80));
}
void SetKeyToggled(int vk, bool bToggled) {
  auto lock = Locked();
  BYTE& b = g_abState[vk & 0xFF];
  b = static_cast<BYTE>(bToggled ? (b | 0x01) : (b & ~0x01));
}
void SetAsyncKeyDown(int vk, bool bDown) {
  auto lock = Locked();
  g_abAsync[vk & 0xFF] = bDown ? 0x80 : 0;
}
void ClearKeyboard() { win32detail::ResetKeyboard(); }
void SetKeyboardLayout(uintptr_t uLayout) {
  auto lock = Locked();
  g_uLayout = uLayout;
}
BYTE GetKeyByte(int vk) {
  auto lock = Locked();
  return g_abState[vk & 0xFF];
}
}  // namespace win32sim

BOOL GetKeyboardState(BYTE* pKeyState) {
  if (!pKeyState) return FALSE;
  auto lock = Locked();
  std::memcpy(pKeyState, g_abState, sizeof(g_abState));
  return TRUE;
}

BOOL SetKeyboardState(BYTE* pKeyState) {
  if (!pKeyState) return FALSE;
  auto lock = Locked();
  std::memcpy(g_abState, pKeyState, sizeof(g_abState));
  return TRUE;
}

SHORT GetKeyState(int nVirtKey) {
  auto lock = Locked();
  BYTE b = g_abState[nVirtKey & 0xFF];
  // A stored 0x81 (down and toggled) becomes 0x8001, which is negative as a SHORT.
  return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

SHORT GetAsyncKeyState(int vKey) {
  auto lock = Locked();
  return static_cast<SHORT>((g_abAsync[vKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

HKL GetKeyboardLayout(DWORD) {
  auto lock = Locked();
  return reinterpret_cast<HKL>(g_uLayout);
}

BOOL GetKeyboardLayoutNameA(LPSTR pszName) {
  if (!pszName) return FALSE;
  // Nine bytes are eight digits and the terminating zero, so the buffer must hold at least nine.
  std::memcpy(pszName, "00000409", 9);
  return TRUE;
}
