#include "save/OnScreenKeyboard.h"

namespace {
COrv7OnScreenKeyboard* g_pInstalled = nullptr;
}  // namespace

int32_t COrv7OnScreenKeyboard::Open(int32_t, const char16_t*, const char16_t*, int32_t, uint32_t) { return -1; }

int32_t COrv7OnScreenKeyboard::GetResult() {
  if (m_nState == 0) m_nState = -1;
  return m_nState;
}

COrv7OnScreenKeyboard& COrv7OnScreenKeyboard::GetInstance() {
  static COrv7OnScreenKeyboard s_keyboard;
  return g_pInstalled ? *g_pInstalled : s_keyboard;
}

void COrv7OnScreenKeyboard::SetInstance(COrv7OnScreenKeyboard* p) { g_pInstalled = p; }
