// The platform's on-screen keyboard, one for the whole program. This platform has none: Open
// reports -1 and leaves the state, which is -2 from construction, so GetResult answers -2.
#pragma once
#include <cstdint>

class COrv7OnScreenKeyboard {
public:
  static constexpr uint32_t kTextUnits = 256;
  COrv7OnScreenKeyboard() = default;
  virtual ~COrv7OnScreenKeyboard() = default;
  virtual int32_t Open(int32_t nMaxLength, const char16_t* pszTitle, const char16_t* pszText, int32_t nReserved,
                       uint32_t uFlags);
  // Runs the update (a state of 0 becomes -1) and answers the state; above 0 when text was
  // entered, which then lies in GetText.
  virtual int32_t GetResult();
  virtual void Close() {}
  // The entered text: 512 bytes of 16-bit units, NUL-terminated within them.
  const char16_t* GetText() const { return m_aText; }

  // The program's keyboard; a test installs its own, null restores the platform's.
  static COrv7OnScreenKeyboard& GetInstance();
  static void SetInstance(COrv7OnScreenKeyboard* p);

protected:
  int32_t m_nState = -2;
  char16_t m_aText[kTextUnits] = {};
  char16_t m_aSecond[kTextUnits] = {};
  uint8_t m_abSmall[128] = {};
};
