/*
 * Keeps a queue of dialog requests ordered by priority and shows the first unanswered one on the
 * dialog movie. OpenDlg inserts a request, Update shows it, and the movie's message 1100 records
 * the answer in the queue, where GetDlgResult collects it or Update drops it if it is marked for
 * auto-removal. Key and button dialogs also poll replaceable capture functions while they are on
 * show. A second movie carries icons with shown flags of their own. The dialog input flag outlasts
 * the last dialog by a short countdown.
 */
#include "ui/UICtrlDlg.h"

#include <cstdio>

#include "core/Clock.h"
#include "game/input/ControllerManager.h"
#include "game/input/Orv7Input.h"
#include "ui/UIManager.h"
#include "win32/misc.h"


namespace {
// The controller manager's captures: the current device's button and the keyboard key.
int32_t g_nCaptureBuffer = -2;
int32_t PadCapture() { return CControllerManagerX360::GetInstance().CaptureButton(); }
int32_t KeyCapture() { return CControllerManagerX360::GetInstance().CaptureKey(&g_nCaptureBuffer); }
COrv7UICtrlDlg::CaptureFn g_pfnPadCapture = PadCapture;
COrv7UICtrlDlg::CaptureFn g_pfnKeyCapture = KeyCapture;

// Types 10 and 12 share one dialog and differ only in the capture that PollCapture reads. Type 0
// and unknown types get the plain OK dialog.
const char* ShowFunction(int32_t nType) {
  switch (nType) {
    case 1: return "ctrl_ShowYesNoDlg";
    case 2: return "ctrl_ShowYesNoDlgDefYes";
    case 3: return "ctrl_ShowWorkingDlg";
    case 4: return "ctrl_ShowWorkingCancelDlg";
    case 5: return "ctrl_ShowStorageAccess";
    case 6: return "ctrl_ShowCustomToSave";
    case 7: return "ctrl_ShowSelectProfile";
    case 8: return "ctrl_ShowWorkingCancelDelayDlg";
    case 9: return "ctrl_ShowYesNoCancelDlg";
    case 10:
    case 12: return "ctrl_ShowKeySelectDlg";
    case 11: return "ctrl_ShowResChangeDlg";
    default: return "ctrl_ShowOKDlg";
  }
}

double GlobalTime() { return ORV::CGlobalTimer::GetInstance().GetTime(); }
COrv7UICtrlDlg::ClockFn g_pfnClock = GlobalTime;
double Now() { return g_pfnClock(); }
COrv7UIManager& Ui(COrv7UIManager* pOwner) { return pOwner ? *pOwner : COrv7UIManager::GetInstance(); }
}  // namespace

// A null argument puts the controller manager's own capture back. The sources are globals of this
// file, so they apply to every instance.
void COrv7UICtrlDlg::SetCaptureSources(CaptureFn pfnPad, CaptureFn pfnKey) {
  g_pfnPadCapture = pfnPad ? pfnPad : PadCapture;
  g_pfnKeyCapture = pfnKey ? pfnKey : KeyCapture;
}

void COrv7UICtrlDlg::SetClock(ClockFn pfnClock) { g_pfnClock = pfnClock ? pfnClock : GlobalTime; }

int32_t COrv7UICtrlDlg::IndexOf(int32_t nMessageId) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aQueue[i].nMessageId == nMessageId) return i;
  return -1;
}

// The pointer leads into the queue itself. OpenDlg and FreeAt shift entries, so it must not be
// kept across them.
const COrv7UICtrlDlg::Request* COrv7UICtrlDlg::Find(int32_t nMessageId) const {
  const int32_t n = IndexOf(nMessageId);
  return n < 0 ? nullptr : &m_aQueue[n];
}

const COrv7UICtrlDlg::Request* COrv7UICtrlDlg::GetShown() const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aQueue[i].nShown) return &m_aQueue[i];
  return nullptr;
}

// Closes the gap and keeps the order, so later entries move down by one and a loop that frees at i
// must look at i again. The index must be within the queue, as it is not checked here.
void COrv7UICtrlDlg::FreeAt(int32_t n) {
  for (int32_t i = n + 1; i < m_nCount; ++i) m_aQueue[i - 1] = m_aQueue[i];
  --m_nCount;
  m_aQueue[m_nCount] = Request{0, 0, 3, 0, 0, 0, 0, 0.0};
}

// Lower priority numbers come first, and a new request goes ahead of older ones with the same
// number: adding 3 to 1, 3, 3 places it at index 1. If it lands before the dialog on show, Update
// shows the new one, and the old one is shown anew later. A full queue gives -1, and a message id
// may be queued more than once.
int32_t COrv7UICtrlDlg::OpenDlg(int32_t nMessageId, int32_t nType, int32_t nPriority, int32_t nAutoRemove) {
  if (m_nCount >= kMaxRequests) return -1;
  int32_t nAt = 0;
  while (nAt < m_nCount && m_aQueue[nAt].nPriority < nPriority) ++nAt;
  for (int32_t i = m_nCount; i > nAt; --i) m_aQueue[i] = m_aQueue[i - 1];
  m_aQueue[nAt] = Request{nMessageId, nType, nPriority, nAutoRemove, 0, 0, 0, 0.0};
  ++m_nCount;
  if (!GetDialogInputFlag()) Ui(m_pOwner).KeepActive(3);
  return 0;
}

// Gives -1 for an unknown id and 0 while unanswered. Reading an answer also frees the entry, so it
// can be collected only once.
int32_t COrv7UICtrlDlg::GetDlgResult(int32_t nMessageId) {
  const int32_t n = IndexOf(nMessageId);
  if (n < 0) return -1;
  if (!m_aQueue[n].nAnswered) return 0;
  const int32_t nAnswer = m_aQueue[n].nAnswer;
  FreeAt(n);
  return nAnswer;
}

void COrv7UICtrlDlg::RemoveDlg(int32_t nMessageId) {
  const int32_t n = IndexOf(nMessageId);
  if (n >= 0) FreeAt(n);
}

// Only tells the movie to close the first working dialog (type 3 or 4) with this id. The request
// stays queued until it is answered or removed.
void COrv7UICtrlDlg::CloseWorkingDlg(int32_t nMessageId) {
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_aQueue[i].nMessageId != nMessageId || (m_aQueue[i].nType != 3 && m_aQueue[i].nType != 4)) continue;
    Call("ctrl_CloseDlg", nMessageId);
    return;
  }
}

// Marks every request with this id, not just the first. They stay in the queue so that the answer
// can still be collected.
bool COrv7UICtrlDlg::AnswerDlg(int32_t nMessageId, int32_t nAnswer) {
  bool bAny = false;
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_aQueue[i].nMessageId != nMessageId) continue;
    m_aQueue[i].nAnswered = 1;
    m_aQueue[i].nShown = 0;
    m_aQueue[i].nAnswer = nAnswer;
    bAny = true;
  }
  return bAny;
}

void COrv7UICtrlDlg::Call(const char* pszFunction, int32_t nMessageId) {
  char szArg[16];
  std::snprintf(szArg, sizeof(szArg), "%d", nMessageId);
  Ui(m_pOwner).CallMovieFunction(m_uDialogMovie, pszFunction, szArg, nullptr, 0);
}

void COrv7UICtrlDlg::CallNoArg(const char* pszFunction) {
  Ui(m_pOwner).CallMovieFunction(m_uDialogMovie, pszFunction, "", nullptr, 0);
}

int32_t COrv7UICtrlDlg::Open() {
  COrv7UIManager& ui = Ui(m_pOwner);
  // A movie made before the screens' UI data held its movie data plays nothing: once the data is
  // there it is made again, and the dialog on show is shown on it anew.
  const auto Reload = [&ui](uint32_t& uHandle, int32_t nDataId) {
    const COrv7UIMovie* p = ui.FindMovie(uHandle);
    // A movie that already has a positive id is left alone, and so is one whose data has not
    // arrived yet.
    if (!p || p->nVexilId > 0 || !ui.HasMovieData(nDataId)) return false;
    ui.UnloadMovie(uHandle);
    uHandle = 0;
    return true;
  };
  if (Reload(m_uDialogMovie, kDialogMovie))
    for (int32_t i = 0; i < m_nCount; ++i) m_aQueue[i].nShown = 0;
  Reload(m_uIconMovie, kIconMovie);
  if (!ui.FindMovie(m_uDialogMovie)) m_uDialogMovie = ui.LoadMovie(kDialogMovie, 0, nullptr, 1);
  if (!ui.FindMovie(m_uIconMovie)) m_uIconMovie = ui.LoadMovie(kIconMovie, 0, nullptr, 1);
  return m_uDialogMovie && m_uIconMovie ? 0 : -1;
}

void COrv7UICtrlDlg::Close() {
  COrv7UIManager& ui = Ui(m_pOwner);
  if (ui.FindMovie(m_uDialogMovie)) ui.UnloadMovie(m_uDialogMovie);
  if (ui.FindMovie(m_uIconMovie)) ui.UnloadMovie(m_uIconMovie);
  m_uDialogMovie = m_uIconMovie = 0;
}

bool COrv7UICtrlDlg::EnsureDialogMovie() {
  COrv7UIManager& ui = Ui(m_pOwner);
  // The result is ignored on purpose of the lookup that follows: Open also fails when just the
  // icon movie is missing, and that must not hold back a dialog.
  Open();
  COrv7UIMovie* pMovie = ui.FindMovie(m_uDialogMovie);
  if (!pMovie) return false;
  pMovie->bVisible = 1;
  return true;
}

void COrv7UICtrlDlg::ShowIcon(int32_t nIcon) {
  if (nIcon >= 0 && nIcon < kIconCount) {
    // The flag makes repeated calls for the same icon do nothing. Numbers outside the range are
    // sent each time and leave no flag, so they do not keep the icon movie visible in Update.
    if (m_anIconShown[nIcon]) return;
    m_anIconShown[nIcon] = 1;
  }
  COrv7UIManager& ui = Ui(m_pOwner);
  if (!ui.FindMovie(m_uIconMovie)) Open();
  ui.ShowMovies(static_cast<int32_t>(m_uIconMovie));
  char szArg[16];
  std::snprintf(szArg, sizeof(szArg), "%d", nIcon);
  ui.CallMovieFunction(m_uIconMovie, "ctrl_ShowIcon", szArg, nullptr, 0);
}

void COrv7UICtrlDlg::CloseIcon(int32_t nIcon) {
  if (nIcon >= 0 && nIcon < kIconCount) {
    if (!m_anIconShown[nIcon]) return;
    m_anIconShown[nIcon] = 0;
  }
  COrv7UIManager& ui = Ui(m_pOwner);
  if (!ui.FindMovie(m_uIconMovie)) Open();
  // The movie is shown even for closing an icon; Update hides it again once no flag is left.
  ui.ShowMovies(static_cast<int32_t>(m_uIconMovie));
  char szArg[16];
  std::snprintf(szArg, sizeof(szArg), "%d", nIcon);
  ui.CallMovieFunction(m_uIconMovie, "ctrl_CloseIcon", szArg, nullptr, 0);
}

// Sets the answer but not nAnswered, so the request stays open until message 1100 answers it.
// Messages 10010 and 10050 can already read the value.
void COrv7UICtrlDlg::Cancel(Request& r) {
  r.nAnswer = -1;
  Call("ctrl_CloseDlg", r.nMessageId);
}

// Returns true when the capture ended and the dialog was told to close. A captured number is
// stored plus 1, so button 0 becomes 1 and 0 is left to mean that nothing was captured yet.
bool COrv7UICtrlDlg::PollCapture(Request& r) {
  if (r.nType == 10) {
    const int16_t nResult = static_cast<int16_t>(g_pfnPadCapture());
    // Must come before the test of the top bit: -1 is 0xFFFF in 16 bits, has that bit set too, and
    // would otherwise pass for a capture still waiting.
    if (nResult == -1) {
      Cancel(r);
      return true;
    }
    if (nResult & 0x8000) {
      r.nAnswer = 0;
      return false;
    }
    r.nAnswer = nResult + 1;
    Call("ctrl_CloseDlg", r.nMessageId);
    return true;
  }
  if (r.nType == 12) {
    const int32_t nResult = g_pfnKeyCapture();
    if (nResult == -1) {
      Cancel(r);
      return true;
    }
    // Negative values other than -1 mean that no key has come yet.
    if (nResult >= 0) {
      r.nAnswer = nResult + 1;
      Call("ctrl_CloseDlg", r.nMessageId);
      return true;
    }
    r.nAnswer = 0;
  }
  return false;
}

void COrv7UICtrlDlg::Update() {
  // Auto-removal of answered requests; an answer above 0 restarts the scan.
  for (int32_t i = 0; i < m_nCount;) {
    if (m_aQueue[i].nAutoRemove != 1) {
      ++i;
      continue;
    }
    const int32_t n = IndexOf(m_aQueue[i].nMessageId);
    if (n < 0 || !m_aQueue[n].nAnswered) {
      ++i;
      continue;
    }
    // The answer is read before FreeAt overwrites the entry.
    const int32_t nAnswer = m_aQueue[n].nAnswer;
    FreeAt(n);
    // The request that followed the freed one now stands at i.
    if (nAnswer > 0) i = 0;
  }

  COrv7UIManager& ui = Ui(m_pOwner);
  m_nShowing = 0;
  bool bShownInWalk = false;
  for (int32_t i = 0; i < m_nCount; ++i) {
    Request& r = m_aQueue[i];
    // Only the first unanswered request is on show. Clearing the mark on the others makes them
    // call their show function again when their turn comes.
    if (bShownInWalk || r.nAnswered) {
      r.nShown = 0;
      continue;
    }
    bShownInWalk = true;
    // When the dialog movie cannot be loaded the request waits for the next frame.
    if (!EnsureDialogMovie()) break;
    m_nShowing = 1;
    // Refilled while a dialog is up, so a short gap between two dialogs does not give the input
    // back to the screens below.
    m_nHideCountdown = kHideFrames;
    if (!r.nShown) {
      r.dTimer = 0.0;
      if (r.nType == 5) CallNoArg(ShowFunction(5));
      else Call(ShowFunction(r.nType), r.nMessageId);
      // No capture is polled while the timer runs, so a press in the first 0.2 seconds is not
      // taken as the choice. Type 11 gets 15 seconds, after which its dialog is closed.
      if (r.nType == 10 || r.nType == 12) r.dTimer = Now() + 0.2;
      else if (r.nType == 11) r.dTimer = Now() + 15.0;
      if (r.nType != 5) SetDialogInputFlag(true);
      r.nShown = 1;
      char szLine[48];
      std::snprintf(szLine, sizeof(szLine), "dialog: %d shown\n", r.nMessageId);
      OutputDebugStringA(szLine);
    }
    if (r.dTimer > 0.0) {
      if (Now() >= r.dTimer) {
        // 0 means no timer, so this fires once. For types 10 and 12 polling begins with the next
        // update.
        r.dTimer = 0.0;
        if (r.nType == 11) Call("ctrl_CloseDlg", r.nMessageId);
        else CallNoArg("ctrl_delayCB");
      }
    } else if (PollCapture(r)) {
      // Leaves the whole update, so the icon check at the end waits for the next one.
      return;
    }
  }
  if (!m_nShowing) {
    // The movie disappears at once, but the input flag is cleared only when the countdown reaches
    // 0.
    if (COrv7UIMovie* pMovie = ui.FindMovie(m_uDialogMovie); pMovie && pMovie->bVisible) pMovie->bVisible = 0;
    if (--m_nHideCountdown < 1) {
      m_nHideCountdown = 0;
      // The screens under the dialog take their keys again.
      if (GetDialogInputFlag()) OutputDebugStringA("dialog: input level released\n");
      SetDialogInputFlag(false);
    }
  }
  bool bIcon = false;
  for (int32_t n : m_anIconShown) bIcon = bIcon || n != 0;
  if (!bIcon && m_uIconMovie) ui.HideMovies(static_cast<int32_t>(m_uIconMovie));
}

void COrv7UICtrlDlg::OnMovieMessage(void*, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                    const SUIMovieValue* pArgs) {
  auto Arg = [&](int32_t n) { return n < nArgs && pArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  switch (nMessageId) {
    case 1100:
      if (AnswerDlg(Arg(0), Arg(1))) {
        char szLine[48];
        std::snprintf(szLine, sizeof(szLine), "dialog: %d answered %d\n", Arg(0), Arg(1));
        OutputDebugStringA(szLine);
      }
      break;
    case 1110:
    case 10009: Answer(OpenDlg(Arg(0), Arg(1), Arg(2), Arg(3))); break;
    case 1111: Answer(GetDlgResult(Arg(0))); break;
    case 1112: CloseWorkingDlg(Arg(0)); break;
    case 1113: RemoveDlg(Arg(0)); break;
    case 1114:
      // Frees every working dialog with this id, while 1113 frees the first request of whatever
      // type. The index stays put after a removal because the next entry has moved into its place.
      for (int32_t i = 0; i < m_nCount;) {
        if (m_aQueue[i].nMessageId == Arg(0) && (m_aQueue[i].nType == 3 || m_aQueue[i].nType == 4)) FreeAt(i);
        else ++i;
      }
      break;
    case 1115:
      // The argument is in milliseconds: 2500 sets the timer 2.5 seconds ahead. Update clears the
      // timer when it first shows a request, so this only lasts for a dialog already on show.
      for (int32_t i = 0; i < m_nCount; ++i)
        if (m_aQueue[i].nMessageId == Arg(0)) m_aQueue[i].dTimer = Now() + Arg(1) * 0.001;
      break;
    case 10010:
    case 10050:
      // Searches from the back, so the last request with this id counts. Unlike 1111 it leaves the
      // request queued and does not ask whether it was answered; without a match the answer value
      // is left untouched.
      for (int32_t i = m_nCount - 1; i >= 0; --i) {
        if (m_aQueue[i].nMessageId != Arg(0)) continue;
        Answer(m_aQueue[i].nAnswer);
        break;
      }
      break;
    default: break;
  }
}
