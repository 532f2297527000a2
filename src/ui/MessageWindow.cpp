/*
 * Runs a small state machine over the dialog controller. Request replaces whatever is current,
 * then either opens the dialog or starts the wait that Update finishes. Update has to be called
 * regularly: it carries out delayed opens, timed closes and requested closes, and forgets a
 * message once its dialog has left the queue. One timer serves both waits, with m_uTiming telling
 * whether it counts.
 */
#include "ui/MessageWindow.h"

#include "core/Clock.h"
#include "ui/UIManager.h"

namespace {
COrv7MessageWindow::ClockFn g_pfnClock = nullptr;
double Now() { return g_pfnClock ? g_pfnClock() : GetTickSeconds(); }
}  // namespace

COrv7MessageWindow& COrv7MessageWindow::GetInstance() {
  static COrv7MessageWindow s_window;
  return s_window;
}

void COrv7MessageWindow::SetClock(ClockFn pfnClock) { g_pfnClock = pfnClock; }

COrv7UICtrlDlg* COrv7MessageWindow::Dlg() const {
  COrv7UIManager& ui = m_pUi ? *m_pUi : COrv7UIManager::GetInstance();
  return ui.HasDlgCtrl() ? ui.GetDlgCtrl() : nullptr;
}

int32_t COrv7MessageWindow::GetStyle() const {
  // The order decides when several bits are set. kOpen comes last because the presets below that
  // show a message all carry it; tested earlier, it would hide their style bits.
  if (m_nFlags & 0x400) return 2;
  if (m_nFlags & 0x200) return 1;
  if (m_nFlags & 0x8) return 0;
  if (m_nFlags & 0x10) return 4;
  if (m_nFlags & kOpen) return 3;
  return 13;
}

void COrv7MessageWindow::Forget() {
  m_nMessageId = -1;
  m_nFlags = 0;
  m_nState = 0;
  m_nIconKind = kNoIcon;
  m_uTiming = 0;
}

void COrv7MessageWindow::Request(const SMessageWindowRequest& r) {
  COrv7UICtrlDlg* pDlg = Dlg();
  if (!pDlg) return;
  // Close accepts -1 here, so an icon-only request is cleared away too before its icon kind is
  // overwritten.
  if (m_nMessageId != -1 || m_nIconKind != kNoIcon) Close(m_nMessageId, 1);
  m_nMessageId = r.messageId;
  m_nFlags = r.flags;
  m_nState = r.state;
  m_nIconKind = r.iconKind;
  if (m_nMessageId != -1) {
    if (m_nFlags & kDelayedOpen) {
      m_dTimerStart = Now();
      m_uTiming = 1;
    } else {
      Open();
    }
  }
  if (m_nIconKind != kNoIcon && (m_nFlags & kIcon)) {
    pDlg->ShowIcon(m_nIconKind);
    m_nState |= kIconShown;
  }
}

void COrv7MessageWindow::Open() {
  COrv7UICtrlDlg* pDlg = Dlg();
  if (!pDlg) return;
  const int32_t nPriority = (m_nFlags & kPriority2) ? 2 : (m_nFlags & kPriority1) ? 1 : 3;
  pDlg->OpenDlg(m_nMessageId, GetStyle(), nPriority, 0);
  m_nState |= kOpened;
  // From here the timer counts the time since opening, replacing the start of any open delay.
  if (m_nFlags & (kTimedClose | kCloseOnRequest)) {
    m_dTimerStart = Now();
    m_uTiming = 1;
  } else {
    m_uTiming = 0;
  }
}

void COrv7MessageWindow::Close(int32_t nId, int32_t nRemove) {
  if (COrv7UICtrlDlg* pDlg = Dlg()) {
    if (nId == -1) nId = m_nMessageId;
    if (nId != -1) {
      if (nRemove) pDlg->RemoveDlg(nId);
      else pDlg->CloseWorkingDlg(nId);
    }
    // The icon has to go before Forget, which drops the kind needed to close it.
    if (m_nIconKind != kNoIcon && pDlg->IsIconShown(m_nIconKind)) pDlg->CloseIcon(m_nIconKind);
  }
  Forget();
}

int32_t COrv7MessageWindow::IsOpen(int32_t nId) {
  if (nId == -1) nId = m_nMessageId;
  if (nId == -1) return -1;
  COrv7UICtrlDlg* pDlg = Dlg();
  return pDlg && pDlg->IsDlgQueued(nId) ? 1 : 0;
}

int32_t COrv7MessageWindow::GetResult(int32_t nId) {
  if (nId == -1) nId = m_nMessageId;
  if (nId == -1) return -1;
  COrv7UICtrlDlg* pDlg = Dlg();
  if (!pDlg) return -1;
  // A message with kTimedClose or kCloseOnRequest keeps timing after it opens, so its result stays
  // 0 until it is forgotten.
  if (m_uTiming) return 0;
  return pDlg->GetDlgResult(nId);
}

void COrv7MessageWindow::Update() {
  const double dNow = Now();
  const bool bOpened = (m_nState & kOpened) != 0;
  // Open restarts the timer after dNow was read, so the close tests below see no elapsed time for
  // a message opened in this call.
  if ((m_nFlags & kOpen) && !bOpened && m_uTiming &&
      dNow - m_dTimerStart > ((m_nFlags & kDelayedOpen) ? kOpenDelay : 0.0))
    Open();
  if ((m_nFlags & kTimedClose) && (m_nState & kOpened) && m_uTiming && dNow - m_dTimerStart > kCloseDelay)
    Close(m_nMessageId, 0);
  if ((m_nFlags & kCloseOnRequest) && (m_nState & kCloseRequested)) {
    // Opened at 10.0 and asked to close at 10.5, a dialog goes in the first Update after 12.0; one
    // still waiting to open is dropped at once.
    if (m_nState & kOpened) {
      if (m_uTiming && dNow - m_dTimerStart > kCloseDelay) Close(m_nMessageId, 0);
    } else {
      Close(m_nMessageId, 0);
    }
  }
  COrv7UICtrlDlg* pDlg = Dlg();
  // This has to precede the Forget below, which would lose the icon kind.
  if ((m_nState & (kOpened | kIconShown)) == (kOpened | kIconShown) && m_nMessageId != -1 &&
      m_nIconKind != kNoIcon && pDlg) {
    if (!pDlg->IsDlgQueued(m_nMessageId) && pDlg->IsIconShown(m_nIconKind)) pDlg->CloseIcon(m_nIconKind);
  }
  // An icon-only request has no kOpened bit, so it stays until Close or the next Request.
  if ((m_nState & kOpened) && (!pDlg || !pDlg->IsDlgQueued(m_nMessageId))) Forget();
}

void COrv7MessageWindow::Show(int32_t nId, int32_t nFlags, int32_t nIcon) {
  SMessageWindowRequest r;
  r.messageId = nId;
  r.flags = nFlags;
  r.iconKind = nIcon;
  Request(r);
}

void COrv7MessageWindow::ShowWithIcon(int32_t nId, int32_t nExtraFlags) { Show(nId, 0x21 | nExtraFlags, 1); }
void COrv7MessageWindow::ShowStyle4WithIcon(int32_t nId) { Show(nId, 0x31, 1); }
void COrv7MessageWindow::ShowWithIconClosable(int32_t nId) { Show(nId, 0x123, 1); }
void COrv7MessageWindow::ShowPriority(int32_t nId, bool bHigh) { Show(nId, bHigh ? 0x89 : 0x49, 4); }
void COrv7MessageWindow::ShowStyle0(int32_t nId) { Show(nId, 0x9, 4); }
void COrv7MessageWindow::ShowStyle4(int32_t nId, bool bWithIcon) {
  Show(nId, bWithIcon ? 0x31 : 0x11, bWithIcon ? 1 : 4);
}
void COrv7MessageWindow::ShowIconOnly() { Show(-1, 0x20, 1); }
void COrv7MessageWindow::ShowStyle1or2(int32_t nId, bool bBig) { Show(nId, bBig ? 0x401 : 0x201, 4); }
