// The game UI manager as the process shell and the modes call it. A screen plays its movie when
// the movie data is loaded; what a screen without one reports comes from the headless UI script
// (ORV_UI_SCRIPT, see UIScreens.cpp), which can stand in for a playing movie too.
#pragma once
#include <cstdint>

#include "ui/HudRenderer.h"
#include "ui/UICtrl.h"
#include "ui/UICtrlDlg.h"
#include "ui/UiInputLevel.h"
#include "ui/UIData.h"
#include "ui/UIDrawContext.h"
#include "ui/UIRenderManager.h"
#include "ui/VexilMovie.h"
#include "ui/text/Font.h"
#include "ui/text/TextStyle.h"

class CDplPackage;

class COrv7UICtrlLoading;

// A playing screen: the record keeps what the game hands the movie (variables, function calls,
// visibility, steps) beside the player movie, when there is one. The result-reported flag is 1
// once the movie has sent its result (message 90) or the headless script made it report.
struct COrv7UIMovie {
  static constexpr uint32_t kVariableBytes = 1024;
  static constexpr uint32_t kCallLog = 16;
  struct SCall {
    char szFunction[64];
    char szArgs[128];
  };
  uint32_t uHandle = 0;
  int32_t nMovieId = 0;
  int32_t nRenderTarget = 0;
  uint32_t uParent = 0;
  uint8_t bVisible = 1;
  uint8_t bResultReported = 0;
  int32_t nResult = 0;
  int32_t nVexilId = 0;  // the movie list's movie, when the data item exists
  int32_t nSteps = 0;
  // Variables handed to the movie, applied on its next step (or at once by message 5).
  char szPending[kVariableBytes] = {};
  char szApplied[kVariableBytes] = {};
  // Start label and parameter text ("g_cmnCtrlStartLabel=%s&g_cmnCtrlStartParam=%s").
  char szStart[kVariableBytes] = {};
  // The last script functions called, oldest first once more than kCallLog were made.
  SCall aCalls[kCallLog] = {};
  uint32_t uCalls = 0;
  // Applies the pending variables now.
  void ApplyVariables();
  // The n-th function call still kept (0 the oldest), null past the end.
  const SCall* GetCall(uint32_t n) const;
  uint32_t GetCallCount() const { return uCalls < kCallLog ? uCalls : kCallLog; }
};

// The UI's temporary movie parameters: at most 128 integers keyed by (key, kind).
class COrv7VexilTempParamList {
public:
  static constexpr uint32_t kCapacity = 128;
  // False when the store is full (an existing key is always overwritten).
  bool Set(int32_t nKey, int32_t nKind, int32_t nValue);
  // The value, which leaves the store, or the default.
  int32_t Take(int32_t nKey, int32_t nKind, int32_t nDefault);
  void Clear() { m_uCount = 0; }
  uint32_t GetCount() const { return m_uCount; }

private:
  struct Entry {
    int32_t nKey, nKind, nValue;
  };
  Entry m_aEntry[kCapacity] = {};
  uint32_t m_uCount = 0;
};

class COrv7UICtrlDemo;

class COrv7UIManager {
public:
  static COrv7UIManager& GetInstance();
  static constexpr float kStepSeconds = 1.0f / 30.0f;
  static constexpr float kMaxAccumulated = 0.5f;
  static constexpr uint32_t kHeapBytes = 0x400000;
  static constexpr uint32_t kCommonUIDataKeptId = 0xDEC73B58u;
  static constexpr uint32_t kCommonUIDataKey = 0xFCC2AC23u;

  // The per-frame step with the global clock's raw frame delta; once a frame however many
  // callers there are (BeginFrame starts the frame).
  void Update();
  void BeginFrame() { m_bSteppedThisFrame = 0; }
  // A frame with a given delta (seconds): BeginFrame then the step.
  void Advance(float fDelta);
  // Movie steps run since construction.
  int32_t GetStepCount() const { return m_nSteps; }
  int32_t GetFrameCount() const { return m_nFrames; }
  // The program-wide step accumulator (seconds not yet turned into movie steps).
  static float GetAccumulator() { return s_fAccumulator; }
  static void SetAccumulator(float f) { s_fAccumulator = f; }

  // First-time set-up; nothing when already set up. 0.
  int32_t Initialize(int32_t nPlayers);
  // Tears everything down; nothing when not set up.
  void Finalize();
  // Deferred release of movies, controllers and UI data, completed by a later step; the UI
  // draws nothing from now on.
  void RequestRelease();
  // 1 when the deferred release completed in this call.
  int32_t TryRelease();
  bool IsReleasePending() const { return m_bReleasePending != 0; }
  // Keeps the modal-input flag raised for that many steps; returns the argument.
  int32_t KeepActive(int32_t nFrames);
  // The UI-active flag of the input-level globals, which the movie key input reads.
  static bool GetModalInputFlag() { return GetUiInputLevelGlobals().bUiActive == 1; }
  static void SetModalInputFlag(bool b) { GetUiInputLevelGlobals().bUiActive = b ? 1 : 0; }
  COrv7HudRenderer& GetHudRenderer() { return m_hudRenderer; }
  // HUD texts at (0, 0), flags 0x100001, no runs, scale -1 and both switches on; the RGBA form
  // turns 0xRRGGBBAA into 0xAARRGGBB first; the pair draws the first in RGBA form.
  void DrawHudText(uint32_t uTextId, uint32_t uColour);
  void DrawHudTextRgba(uint32_t uTextId, uint32_t uColour);
  void DrawHudTextPair(uint32_t uTextId0, uint32_t uTextId1, uint32_t uColour0, uint32_t uColour1);
  // The confirm-button layout value: 1 keeps the HUD's confirm and cancel glyphs, others swap
  // them.
  int32_t m_nConfirmButtonLayout = 1;
  bool IsInitialized() const { return m_bInitialized != 0; }
  // Resets the UI's rendering events and sets the two render-state words to 1 and 2.
  void DetachRenderEvents();
  void BindRenderEvents() { m_render.BindEvents(); }
  void UnbindRenderEvents() { m_render.UnbindEvents(); }
  // Copies the label's text in the current language (from the global text list) into the wide
  // buffer of that many bytes, cut and NUL-terminated: 1 when the label exists, else 0 with the
  // buffer unchanged; 0 for a null label. A null buffer only asks.
  int32_t GetText(const char* pszLabel, char16_t* pBuffer, uint32_t uBytes);
  // The call-sign text "C04400_<number>" alone (index negative) or followed by a space and
  // index + 1 (no space when the tight flag is set and index + 1 has two digits or more); 0 when
  // the buffer is missing, the label is absent or the text does not fit.
  int32_t GetNumberedText(int32_t nNumber, char16_t* pBuffer, uint32_t uBytes, int32_t nIndex, int32_t nTight);
  // "WN00600_%03d" and "AN00600_%03d": the text when it exists; else the buffer is untouched.
  void GetWnLabelText(int32_t nNumber, char16_t* pBuffer, uint32_t uBytes);
  void GetAircraftText(int32_t nNumber, char16_t* pBuffer, uint32_t uBytes);
  // UTF-8 forms into a byte buffer: cut on a character boundary and NUL-terminated; an absent
  // label gives empty text (the presence text, "PresenceStr%d", leaves the buffer untouched).
  void GetWnLabelTextUtf8(int32_t nNumber, char* pBuffer, uint32_t uBytes);
  void GetAircraftTextUtf8(int32_t nNumber, char* pBuffer, uint32_t uBytes);
  void GetNumberedTextUtf8(int32_t nNumber, char* pBuffer, uint32_t uBytes, int32_t nIndex, int32_t nTight);
  void GetPresenceText(int32_t nNumber, char* pBuffer, uint32_t uBytes);
  // 1 when the aircraft's text is not empty.
  int32_t HasAircraftText(int32_t nNumber);
  // The two-letter language code texts are looked up in (the settings' caption language).
  const char* GetLanguage() const { return m_acLanguage; }
  // Creates the package's user-interface data items under the group (a HUD layout registers
  // its draw objects with the HUD renderer); 1 when all succeeded, 0 for a null package or a
  // set-up that has not run.
  int32_t LoadUIData(const CDplPackage* pPackage, int32_t nGroup);
  // Releases the UI data items of one group / of all groups.
  void UnloadUIData(int32_t nGroup);
  void ReleaseUIData() { m_data.ReleaseAll(); }
  // Group 0's common data: sub-package 0 of the kept package and the whole common package,
  // each when it is loaded.
  void LoadCommonUIData();
  static uint32_t GetCommonUIDataKey() { return kCommonUIDataKey; }
  const COrv7UIDataManager& GetDataManager() const { return m_data; }
  COrv7UIRenderManager& GetRenderManager() { return m_render; }
  COrv7UICtrlManager& GetCtrlManager() { return m_ctrls; }
  COrv7VexilTempParamList& GetTempParams() { return m_tempParams; }
  // The UI's fonts and text styles: the font and style items of loaded UI data register here.
  COrv7FontManager& GetFonts() { return m_fonts; }
  COrv7TextStyleManager& GetStyles() { return m_styles; }
  // The movies' draws of the last frame (main target), before they are submitted.
  const COrv7UIDrawContext& GetMovieContext() const { return m_movieContext; }
  uint32_t GetMovieBatchCount() const { return m_uMovieBatches; }
  // The playing UI movies, stepped at 30 Hz; their messages go to the controllers.
  COrv7VexilMovieList& GetMovieList() { return m_movieList; }

  // The HUD's draw: the renderer's commands of target 0 under a screen projection, submitted
  // to the render thread as the group "HUD". It runs in the UI's slot-64 event while the game
  // renders its objects (BindHudEvent).
  void DrawHud();
  void BindHudEvent();
  void UnbindHudEvent();
  // Batches the last DrawHud queued, and the frames it queued any.
  uint32_t GetHudBatchCount() const { return m_uHudBatches; }
  uint32_t GetHudDrawnFrames() const { return m_uHudFrames; }
  static constexpr uint32_t kHudSubmitSlot = 64;
  // The movie data id of a screen kind 1 to 19 (1 start-up 100000, 2 press start 101000, 3 top
  // menu 2000, 4 aircraft select 3000 ...); 0 for another kind.
  int32_t GetMovieId(int32_t nScreenKind) const;

  // A new movie and its handle (never 0), or 0 when none can be made; advanced once at once
  // when the flag is 1.
  uint32_t LoadMovie(int32_t nDataId, int32_t nRenderTarget, COrv7UIMovie* pParent, int32_t nAdvance);
  // As LoadMovie, the start label and parameter given to the movie before its first step.
  uint32_t LoadMovieWithStart(int32_t nDataId, int32_t nRenderTarget, COrv7UIMovie* pParent, int32_t nAdvance,
                              const char* pszLabel, const char* pszParameter);
  // The playing movie of the data id gets the render target and parent; else LoadMovie.
  uint32_t LoadOrUpdateMovie(int32_t nDataId, int32_t nRenderTarget, COrv7UIMovie* pParent, int32_t nAdvance);
  void UnloadMovie(uint32_t uHandle);
  int32_t UnloadAllMovies();
  // Whether the loaded UI data holds the movie data of the id.
  bool HasMovieData(int32_t nDataId) const;
  COrv7UIMovie* FindMovie(uint32_t uHandle);
  COrv7UIMovie* FindMovieByDataId(int32_t nDataId);
  // The player movie the record plays (its movie data was loaded); null otherwise.
  COrv7VexilMovie* GetPlayerMovie(const COrv7UIMovie* pMovie) const;
  // Every movie whose handle, or whose parent's handle, is the argument; every movie for -1.
  void ShowMovies(int32_t nHandle);
  void HideMovies(int32_t nHandle);
  // Calls "ctrl_cmnForceClose" with the code on every playing movie.
  void ForceCloseMovies(int32_t nCode);
  // Calls the movie's script function with the argument string; the result text (empty without
  // a player movie) goes into the buffer, cut and NUL-terminated. Nothing for an unknown handle.
  void CallMovieFunction(uint32_t uHandle, const char* pszFunction, const char* pszArgs, char* pResult,
                         uint32_t uResultBytes);
  // Hands the movie (and its player movie) a variable string, applied on its next step (cut to
  // 1023 bytes).
  void SetMovieVariables(uint32_t uHandle, const char* pszVariables);
  // A movie's message to the game: every controller sees it. Nothing for an unknown handle.
  void DispatchMovieMessage(uint32_t uHandle, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                            const SUIMovieValue* pArgs);
  uint32_t GetMovieCount() const;
  // The playing movie in a slot (0 to 31), null for a free slot.
  COrv7UIMovie* GetMovieSlot(uint32_t uSlot) {
    return uSlot < kMaxMovies && m_aMovies[uSlot].uHandle ? &m_aMovies[uSlot] : nullptr;
  }
  // The record of a player movie (by its id), null when the UI has none.
  COrv7UIMovie* FindMovieRecord(const COrv7VexilMovie* pMovie);

  // The controller of the id, created (or its count raised) / null when absent.
  COrv7UICtrl* CreateCtrl(int32_t nId);
  COrv7UICtrl* FindCtrl(int32_t nId);
  // 1, or 0 when a controller of the id refused to be released; one call drains its count.
  int32_t ReleaseCtrl(int32_t nId);
  int32_t ReleaseAllCtrls() { return m_ctrls.ReleaseAll(0); }
  // The loading controller, created when absent; null while the user interface is not set up.
  COrv7UICtrlLoading* GetLoadingCtrl();
  bool HasDlgCtrl() const { return m_bInitialized != 0 && m_ctrls.FindCtrl(2) != nullptr; }
  COrv7UICtrlDlg* GetDlgCtrl();
  COrv7UICtrl* GetGameMenuCtrl() { return m_bInitialized ? m_ctrls.FindCtrl(6) : nullptr; }
  int32_t GetRenderStateWord(int32_t nIndex) const { return nIndex == 0 ? m_anRenderState[0] : m_anRenderState[1]; }

  // Render objects (a registry of ids beside the render manager).
  int32_t CreateRenderObj(void* p0, void* p1) { return m_objList.Create(p0, p1); }
  void ReleaseRenderObjs(int32_t nId) { m_objList.Release(nId); }
  void ClearRenderObjs() { m_objList.Clear(); }

  // The UI manager's own package, loaded by "Init" and kept; 0: none in the game data yet.
  static uint32_t GetPackageId() { return 0; }

  // One-frame request to the demo controller, when one exists (returned): 1, 3, 5 show gaze
  // button 0, 1, 2; 2, 4, 6 press it; 7 the free-camera mark; 8 the scene text; 9 shows and 10
  // hides the skip prompt. 11 and 12 (the aircraft-select screen) are only kept.
  COrv7UICtrlDemo* RequestDemoUi(int32_t nKind);
  int32_t GetDemoRequest() const { return m_nDemoRequest; }
  // The demo controller's skip-pressed flag; false without a demo controller.
  bool IsDemoSkipPressed();

  // Replaces the headless UI script (tests); null reads ORV_UI_SCRIPT again.
  void SetScript(const char* pszScript);
  // A step of the game that script entries "ID...@TEXT" wait for (taken at the next movie step
  // while movie ID is loaded, once a step holding TEXT was noted after the entry before it).
  static void NoteScriptStep(const char* pszStep);

private:
  static constexpr uint32_t kMaxMovies = 32;
  void ApplyScript(COrv7UIMovie& movie);
  // Takes the joined script entries that wait for the save-load manager once it is idle.
  void ResumeScript();
  // Takes the entry that waits for a step once the step was noted, while its movie is loaded.
  void ApplyWaitingScript();
  // Takes the movie's script entry and those joined to it, up to one that waits.
  void TakeScriptEntries(COrv7UIMovie& movie);
  void ApplyScriptEntry(COrv7UIMovie& movie, int32_t nMenuKind, int32_t nValue, int32_t nArgs, const int32_t* pnArgs);
  // The wide look-up of a label into scratch, converted to UTF-8 into the caller's buffer.
  bool TextUtf8(const char* pszLabel, char* pBuffer, uint32_t uBytes, bool bKeepWhenAbsent);
  void StepMovies();
  static void DrawMovies(void* pSelf, DrawList2D& list, uint32_t uTarget);
  static void SubmitMoviesHook(void* pSelf);
  static void DrawHudHook(void* pSelf);

  static float s_fAccumulator;
  uint8_t m_bInitialized = 0;
  uint8_t m_bReleasePending = 0;
  uint8_t m_bSteppedThisFrame = 0;
  int32_t m_nReleaseCountdown = 0;
  int32_t m_nFrames = 0;
  int32_t m_nKeepActive = 0;
  int32_t m_nPlayers = 0;
  int32_t m_nDemoRequest = 0;
  int32_t m_nSteps = 0;
  int32_t m_anRenderState[2] = {0, 0};
  char m_acLanguage[3] = {'U', 'S', 0};
  COrv7UIMovie m_aMovies[kMaxMovies];
  COrv7VexilTempParamList m_tempParams;
  COrv7UIRenderObjList m_objList;
  COrv7UIRenderManager m_render;
  COrv7UIDataManager m_data;
  COrv7UICtrlManager m_ctrls;
  COrv7HudRenderer m_hudRenderer;
  COrv7VexilMovieList m_movieList;
  COrv7UIDrawContext m_drawContext;
  COrv7UIDrawContext m_movieContext;
  COrv7FontManager m_fonts;
  COrv7TextStyleManager m_styles;
  uint32_t m_uMovieBatches = 0;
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
