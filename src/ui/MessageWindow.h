// The message window: numbered messages and the button chosen. No dialog is built yet: nothing
// is shown, and every result reads -1 (no such message).
#pragma once
#include <cstdint>

class COrv7MessageWindow {
public:
  static COrv7MessageWindow& GetInstance() {
    static COrv7MessageWindow s_window;
    return s_window;
  }
  // A message with buttons (style 1 or 2).
  void ShowStyle1or2(int32_t nMessage, int32_t /*nStyle*/) { m_nLastShown = nMessage; }
  // A message with an icon that the game closes.
  void ShowWithIcon(int32_t nMessage, bool /*bClosable*/) { m_nLastShown = nMessage; }
  // 1 or 2 the button chosen, 0 waiting, -1 no such message.
  int32_t GetResult(int32_t /*nMessage*/) const { return -1; }
  void RequestClose(int32_t /*nMessage*/) {}
  // The message showing, 0 for none.
  int32_t GetCurrent() const { return 0; }
  bool IsShowing() const { return false; }
  // The last message asked for (tests).
  int32_t m_nLastShown = 0;
};
