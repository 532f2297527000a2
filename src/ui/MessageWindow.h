// The message window: one system message at a time in the UI's dialog controller, opened at once
// or after a delay, closed after a time or when asked, with an optional status icon kept in step
// with the dialog. Every call leaves the UI alone while the UI manager has no dialog controller.
#pragma once
#include <cstdint>

class COrv7UIManager;
class COrv7UICtrlDlg;

struct SMessageWindowRequest {
  int32_t messageId = -1;
  int32_t flags = 0;
  int32_t state = 0;
  int32_t iconKind = 4;
};

class COrv7MessageWindow {
public:
  // Request flags.
  static constexpr int32_t kOpen = 0x1, kDelayedOpen = 0x2, kTimedClose = 0x4, kIcon = 0x20,
                           kPriority2 = 0x40, kPriority1 = 0x80, kCloseOnRequest = 0x100;
  // State bits.
  static constexpr int32_t kOpened = 0x1, kIconShown = 0x20, kCloseRequested = 0x100;
  static constexpr int32_t kNoIcon = 4;
  static constexpr double kOpenDelay = 4.0, kCloseDelay = 2.0;

  static COrv7MessageWindow& GetInstance();
  // A window over the given UI manager (the global one when null).
  explicit COrv7MessageWindow(COrv7UIManager* pUi = nullptr) : m_pUi(pUi) {}

  void Request(const SMessageWindowRequest& r);
  void Open();
  // Closes message id (-1: the current one) and forgets the current request.
  void Close(int32_t nId, int32_t nRemove);
  void RequestClose() { m_nState |= kCloseRequested; }
  // -1 no current message (id -1); 1 queued or showing; 0 otherwise or while the UI is down.
  int32_t IsOpen(int32_t nId);
  // -1 no current message (id -1) or the UI down; 0 while a wait runs; else the dialog's result.
  int32_t GetResult(int32_t nId);
  void Update();
  int32_t GetStyle() const;

  void ShowWithIcon(int32_t nId, int32_t nExtraFlags);
  void ShowStyle4WithIcon(int32_t nId);
  void ShowWithIconClosable(int32_t nId);
  void ShowPriority(int32_t nId, bool bHigh);
  void ShowStyle0(int32_t nId);
  void ShowStyle4(int32_t nId, bool bWithIcon);
  void ShowIconOnly();
  void ShowStyle1or2(int32_t nId, bool bBig);

  int32_t GetMessageId() const { return m_nMessageId; }
  int32_t GetFlags() const { return m_nFlags; }
  int32_t GetState() const { return m_nState; }
  int32_t GetIconKind() const { return m_nIconKind; }
  bool IsTiming() const { return m_uTiming != 0; }

  // The seconds clock of the waits (GetTickSeconds by default; null restores it).
  using ClockFn = double (*)();
  static void SetClock(ClockFn pfnClock);

private:
  COrv7UICtrlDlg* Dlg() const;
  void Forget();
  void Show(int32_t nId, int32_t nFlags, int32_t nIcon);

  COrv7UIManager* m_pUi;
  int32_t m_nMessageId = -1;
  int32_t m_nFlags = 0;
  int32_t m_nState = 0;
  int32_t m_nIconKind = kNoIcon;
  double m_dTimerStart = 0.0;
  uint8_t m_uTiming = 0;
};
