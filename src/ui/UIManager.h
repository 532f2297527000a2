// The game UI manager as the process shell and the modes call it. No UI player is built yet:
// screens are movie records with no content, texts are not found, and what a movie reports
// comes from the headless UI script (ORV_UI_SCRIPT, see UIScreens.cpp).
#pragma once
#include <cstdint>

#include "ui/HudRenderer.h"
#include "ui/UICtrl.h"
#include "ui/UIData.h"
#include "ui/UIDrawContext.h"
#include "ui/VexilMovie.h"

class CDplPackage;

class COrv7UICtrlLoading : public COrv7UICtrl {
public:
  COrv7UICtrlLoading() : COrv7UICtrl(3) {}
  void SetCtrlId() override { m_nId = 3; }
  void Start(int32_t nKind, int32_t nParameter) {
    m_nKind = nKind;
    m_nParameter = nParameter;
    m_bShown = 1;
  }
  void Finish() { m_bShown = 0; }
  int32_t m_nKind = 0;
  int32_t m_nParameter = 0;
  uint8_t m_bShown = 0;
};

// The dialog controller: message dialogs by message id, each waiting for its answer. No UI
// player shows them yet, so a request stays unanswered until AnswerDlg gives it an answer
// (what the dialog screen will do; tests use it).
class COrv7UICtrlDlg : public COrv7UICtrl {
public:
  COrv7UICtrlDlg() : COrv7UICtrl(2) {}
  void SetCtrlId() override { m_nId = 2; }
  static constexpr int32_t kMaxRequests = 16;
  // Queues a request; nothing when one for the message is held already or the queue is full.
  void OpenDlg(int32_t nMessageId, int32_t nType, int32_t nPriority, int32_t nValue);
  // True while a request for the message is held: waiting, or answered and not yet read.
  bool IsDlgQueued(int32_t nMessageId) const;
  // -1 no request, 0 not answered yet, else the answer, which frees the request.
  int32_t GetDlgResult(int32_t nMessageId);
  // Gives the held request of the message its answer (not 0); false when none is held.
  bool AnswerDlg(int32_t nMessageId, int32_t nAnswer);
  void Clear() { m_nCount = 0; }

  struct Request {
    int32_t nMessageId;
    int32_t nType;
    int32_t nPriority;
    int32_t nValue;
    int32_t nAnswer;  // 0 while unanswered
  };
  int32_t GetCount() const { return m_nCount; }
  const Request* Find(int32_t nMessageId) const;

private:
  Request m_aRequest[kMaxRequests] = {};
  int32_t m_nCount = 0;
};

// A playing screen. The result-reported flag is 1 once the movie has sent its result.
struct COrv7UIMovie {
  uint32_t uHandle = 0;
  int32_t nMovieId = 0;
  uint8_t bResultReported = 0;
  int32_t nResult = 0;
  int32_t nVexilId = 0;  // the movie list's movie, when the data item exists
};

class COrv7UIManager {
public:
  static COrv7UIManager& GetInstance();
  static constexpr float kStepSeconds = 1.0f / 30.0f;
  // Per-frame step with the global frame time; advances the UI movies at 30 steps a second.
  void Update();
  // The same with a given frame time (seconds). Freezes the menu map, and thaws it once a UI
  // step has run in this call.
  void Advance(float fDelta);
  int32_t GetStepCount() const { return m_nSteps; }

  // First-time set-up (the HUD renderer's arena is made); nothing when already set up.
  void Initialize(int32_t nMode);
  // Tears the user interface down (movies, controllers, the HUD renderer's arena) and clears
  // the set-up flag.
  void Finalize();
  COrv7HudRenderer& GetHudRenderer() { return m_hudRenderer; }
  // The confirm-button layout value: 1 keeps the HUD's confirm and cancel glyphs, others swap
  // them.
  int32_t m_nConfirmButtonLayout = 1;
  bool IsInitialized() const { return m_bInitialized != 0; }
  // Resets the UI's rendering events and sets the two render-state words to 1 and 2.
  void DetachRenderEvents();
  // Copies the label's text in the current language into the buffer (size in bytes): 1 when
  // found; 0 with the buffer unchanged. No text table is loaded, so no label is found.
  int32_t GetText(const char* pszLabel, char16_t* pBuffer, uint32_t uBytes);
  // The call-sign text "C04400_<number>" alone (index negative) or followed by a space and
  // index + 1 (no space when the tight flag is set and index + 1 has two digits or more); 0 when
  // the buffer is missing, the label is absent or the text does not fit.
  int32_t GetNumberedText(int32_t nNumber, char16_t* pBuffer, uint32_t uBytes, int32_t nIndex, int32_t nTight);
  // Creates the package's user-interface data items under the group (a HUD layout registers
  // its draw objects with the HUD renderer); 1 when all succeeded, 0 for a null package or a
  // set-up that has not run.
  int32_t LoadUIData(const CDplPackage* pPackage, int32_t nGroup);
  // Releases the UI data items of one group.
  void UnloadUIData(int32_t nGroup);
  const COrv7UIDataManager& GetDataManager() const { return m_data; }
  // The playing UI movies, stepped at 30 Hz; their messages go to the controllers.
  COrv7VexilMovieList& GetMovieList() { return m_movieList; }

  // The HUD's draw: the renderer's commands of target 0 under a screen projection, submitted
  // to the render thread as the group "HUD". Placed in render-pass slot 64 while the game
  // renders its objects.
  void DrawHud();
  void BindHudEvent();
  void UnbindHudEvent();
  // Batches the last DrawHud queued, and the frames it queued any.
  uint32_t GetHudBatchCount() const { return m_uHudBatches; }
  uint32_t GetHudDrawnFrames() const { return m_uHudFrames; }
  static constexpr uint32_t kHudSubmitSlot = 64;
  // The movie data id of a screen kind 1 to 19 (100 + kind); 0 for another kind.
  int32_t GetMovieId(int32_t nScreenKind) const;
  // A new movie instance and its handle (never 0), or 0 when none can be made.
  uint32_t LoadMovie(int32_t nMovieId, const char* pszVariables, COrv7UIMovie* pParent);
  void UnloadMovie(uint32_t uHandle);
  COrv7UIMovie* FindMovie(uint32_t uHandle);
  // The controller of the id, created when absent / null when absent.
  COrv7UICtrl* CreateCtrl(int32_t nId);
  COrv7UICtrl* FindCtrl(int32_t nId);
  // Null while the user interface is not set up.
  COrv7UICtrlLoading* GetLoadingCtrl();
  // The dialog controller exists while the user interface is set up.
  bool HasDlgCtrl() const { return m_bInitialized != 0; }
  COrv7UICtrlDlg* GetDlgCtrl() { return m_bInitialized ? &m_dlg : nullptr; }
  int32_t GetRenderStateWord(int32_t nIndex) const { return nIndex == 0 ? m_anRenderState[0] : m_anRenderState[1]; }

  // The UI manager's own package, loaded by "Init" and kept; 0: none without a UI player.
  static uint32_t GetPackageId() { return 0; }

  // One-frame request to the demo controller: 9 shows the demo skip button, 12 prepares the
  // aircraft-select controller. No demo screen plays: the request is only kept.
  void RequestDemoUi(int32_t nKind) { m_nDemoRequest = nKind; }
  int32_t GetDemoRequest() const { return m_nDemoRequest; }
  // The demo controller's skip-pressed flag; no demo screen plays, so only a test presses it.
  bool IsDemoSkipPressed() const { return m_bDemoSkipPressed != 0; }
  uint8_t m_bDemoSkipPressed = 0;

  // Replaces the headless UI script (tests); null reads ORV_UI_SCRIPT again.
  void SetScript(const char* pszScript);

private:
  static constexpr uint32_t kMaxMovies = 8;
  static constexpr uint32_t kMaxCtrls = 8;
  void ApplyScript(COrv7UIMovie& movie);

  uint8_t m_bInitialized = 0;
  int32_t m_nMode = 0;
  float m_fStepTime = 0.0f;
  int32_t m_nDemoRequest = 0;
  int32_t m_nSteps = 0;
  int32_t m_anRenderState[2] = {0, 0};
  uint32_t m_uNextHandle = 1;
  COrv7UIMovie m_aMovies[kMaxMovies];
  COrv7UICtrl* m_apCtrl[kMaxCtrls] = {};
  COrv7UICtrlLoading m_loading;
  COrv7UICtrlDlg m_dlg;
  COrv7HudRenderer m_hudRenderer;
  COrv7UIDataManager m_data;
  COrv7VexilMovieList m_movieList;
  COrv7UIDrawContext m_drawContext;
  uint32_t m_uHudBatches = 0;
  uint32_t m_uHudFrames = 0;
  uint8_t m_bOwnsUIHeap = 0;
  uint8_t m_bHudBound = 0;
};

// Removes and returns the pending menu result of a kind (5 leave or confirm, 6 room
// actions), or the default when none is pending.
int32_t TakeMenuResult(int32_t nKind, int32_t nDefault);
void PostMenuResult(int32_t nKind, int32_t nValue);
// Drops all pending menu results.
void ClearMenuResults();
