/*
 * Hands out the installed keyboard while there is one, else the static platform keyboard, whose
 * Open refuses without touching the stored result.
 */
#include "save/OnScreenKeyboard.h"

namespace {
COnScreenKeyboardSteam g_keyboard;
COrv7OnScreenKeyboard* g_pInstalled = nullptr;
}  // namespace

int32_t COnScreenKeyboardSteam::Open(int32_t, const char16_t*, const char16_t*, int32_t, uint32_t) { return -1; }

void COnScreenKeyboardSteam::Update() {
  if (m_nResult == 0) m_nResult = -1;
}

int32_t COnScreenKeyboardSteam::GetResult() {
  Update();
  return m_nResult;
}

COrv7OnScreenKeyboard& COrv7OnScreenKeyboard::GetInstance() { return g_pInstalled ? *g_pInstalled : g_keyboard; }

// The pointer is not owned, so p must outlive its installation.
void COrv7OnScreenKeyboard::SetInstance(COrv7OnScreenKeyboard* p) { g_pInstalled = p; }
