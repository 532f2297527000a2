// The dialog controller (id 2): system dialogs queued by message id and shown one at a time,
// lowest priority number first, through the dialog movie; each request keeps its answer until
// the requester collects it. Also the four status icons of the icon movie.
#pragma once
#include <cstdint>

#include "ui/UICtrl.h"
#include "ui/UiInputLevel.h"

class COrv7UICtrlDlg : public COrv7UICtrl {
public:
  static constexpr int32_t kMaxRequests = 8;
  static constexpr int32_t kDialogMovie = 100200;
  static constexpr int32_t kIconMovie = 100210;
  static constexpr int32_t kIconCount = 4;
  static constexpr int32_t kHideFrames = 3;

  struct Request {
    int32_t nMessageId;
    int32_t nType;
    int32_t nPriority;
    int32_t nAutoRemove;
    int32_t nAnswered;
    int32_t nShown;
    int32_t nAnswer;
    double dTimer;  // deadline on the global clock, 0 when none
  };

  COrv7UICtrlDlg() : COrv7UICtrl(2) {}
  void SetCtrlId() override { m_nId = 2; }
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;
  // Loads each of the two movies that is not playing; 0 when both are, else -1.
  int32_t Open() override;
  void Close() override;
  void Update() override;

  // -1 when all 8 requests are in use; else queues it before the first request whose priority
  // number is not smaller, and 0.
  int32_t OpenDlg(int32_t nMessageId, int32_t nType, int32_t nPriority, int32_t nAutoRemove);
  bool IsDlgQueued(int32_t nMessageId) const { return Find(nMessageId) != nullptr; }
  // -1 no request, 0 not answered yet, else the answer, which frees the request.
  int32_t GetDlgResult(int32_t nMessageId);
  void RemoveDlg(int32_t nMessageId);
  void CloseWorkingDlg(int32_t nMessageId);
  // Every request of the message becomes answered with the answer (what message 1100 does);
  // false when none is queued.
  bool AnswerDlg(int32_t nMessageId, int32_t nAnswer);
  void ShowIcon(int32_t nIcon);
  void CloseIcon(int32_t nIcon);
  int32_t IsIconShown(int32_t nIcon) const {
    return nIcon >= 0 && nIcon < kIconCount ? m_anIconShown[nIcon] : 0;
  }

  int32_t GetCount() const { return m_nCount; }
  // The queued requests in display order.
  const Request* GetAt(int32_t n) const { return n >= 0 && n < m_nCount ? &m_aQueue[n] : nullptr; }
  const Request* Find(int32_t nMessageId) const;
  // The request shown in the last update, or null.
  const Request* GetShown() const;
  uint32_t GetDialogMovie() const { return m_uDialogMovie; }
  uint32_t GetIconMovie() const { return m_uIconMovie; }

  // While set, movies below input level 8 receive no keys.
  // The dialog-open flag of the input-level globals, which the movie key input reads.
  static bool GetDialogInputFlag() { return GetUiInputLevelGlobals().bDialogOpen != 0; }
  static void SetDialogInputFlag(bool b) { GetUiInputLevelGlobals().bDialogOpen = b ? 1 : 0; }
  // The two key captures the key-select dialogs poll (types 10 and 12): the controller
  // manager's button and key captures unless replaced (null restores them).
  using CaptureFn = int32_t (*)();
  static void SetCaptureSources(CaptureFn pfnPad, CaptureFn pfnKey);
  // The clock the timers run on (the global clock's time by default; null restores it).
  using ClockFn = double (*)();
  static void SetClock(ClockFn pfnClock);

private:
  void FreeAt(int32_t n);
  int32_t IndexOf(int32_t nMessageId) const;
  void Call(const char* pszFunction, int32_t nMessageId);
  void CallNoArg(const char* pszFunction);
  bool EnsureDialogMovie();
  void Cancel(Request& r);
  // Polls the key capture of a key-select dialog; true when the update ends here.
  bool PollCapture(Request& r);

  Request m_aQueue[kMaxRequests] = {};
  int32_t m_nCount = 0;
  uint32_t m_uDialogMovie = 0;
  uint32_t m_uIconMovie = 0;
  int32_t m_nShowing = 0;
  int32_t m_nHideCountdown = 0;
  int32_t m_anIconShown[kIconCount] = {};
};
