// The platform's on-screen keyboard, one for the whole program, reached through its base. This
// platform has none (COnScreenKeyboardSteam): Open reports -1 and leaves the result, which is -2
// from construction, so GetResult answers -2 and the screens keep their own text entry.
#pragma once
#include <cstdint>

class COrv7OnScreenKeyboard {
public:
  static constexpr uint32_t kTextUnits = 256;
  COrv7OnScreenKeyboard() = default;
  virtual ~COrv7OnScreenKeyboard() = default;
  virtual int32_t Open(int32_t nMaxLength, const char16_t* pszDescription, const char16_t* pszInitial,
                       int32_t nReserved, uint32_t uFlags) = 0;
  // Above 0 when text was entered (then in GetText), 0 while open, below 0 on failure or cancel,
  // -2 when never opened.
  virtual int32_t GetResult() { return m_nResult; }
  virtual void Update() {}
  virtual void Close() {}
  // The entered text: 512 bytes of 16-bit units, NUL-terminated within them.
  const char16_t* GetText() const { return m_aText; }

  // The program's keyboard; a test installs its own, null restores the platform's.
  static COrv7OnScreenKeyboard& GetInstance();
  static void SetInstance(COrv7OnScreenKeyboard* p);

protected:
  int32_t m_nResult = -2;
  char16_t m_aText[kTextUnits] = {};
  char16_t m_aDescription[kTextUnits] = {};
  uint8_t m_abInitialText[128] = {};
};

class COnScreenKeyboardSteam : public COrv7OnScreenKeyboard {
public:
  // Unavailable: -1, nothing changes.
  int32_t Open(int32_t nMaxLength, const char16_t* pszDescription, const char16_t* pszInitial, int32_t nReserved,
               uint32_t uFlags) override;
  // An open keyboard (result 0) fails at once.
  void Update() override;
  int32_t GetResult() override;
};
