// One playing UI movie (its library instance, movie and player with the game's allocator,
// renderer and key input) and the movie list that creates, steps, draws and closes them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/VexilAlloc.h"
#include "ui/VexilKeyInput.h"
#include "ui/VexilRenderer.h"
#include "vexil/System.h"

class COrv7UIDrawContext;
class COrv7UIMemory;
class COrv7UIStatisticsGraph;
class COrv7VexilData;
class COrv7VexilListener;
class COrv7VexilListenerValue;
class COrv7VexilTexReplace;

namespace vexil {
class Player;
class System;
}  // namespace vexil

class COrv7VexilMovie {
public:
  static constexpr int32_t kMaxVariables = 1024;
  static constexpr int32_t kMaxReadVariables = 2048;
  static constexpr int32_t kLastId = 0x7FFFFFFE;

  COrv7VexilMovie() = default;
  COrv7VexilMovie(const COrv7VexilMovie&) = delete;
  COrv7VexilMovie& operator=(const COrv7VexilMovie&) = delete;
  virtual ~COrv7VexilMovie() { Unload(); }

  // The movie id, or -1 (nothing is left behind).
  int32_t Load(COrv7VexilData* pData, int32_t nNumber, int32_t nRenderTarget, COrv7UIMemory* pMemory,
               COrv7VexilMovie* pParent);
  void Unload();
  void Step();
  void Draw(COrv7UIDrawContext* pContext);
  void Show();
  void Hide();

  // Keeps a copy of length bytes (cut at a NUL); nothing for null or a length of 0 or less.
  void SetVariables(const char* psz, int32_t nLength);
  void SetCommonVariables();
  void SetParentVariables();
  void UseStartParameters();
  void SetStartParameters(const char* pszLabel, const char* pszParameter);
  // Sets the kept "name=value&..." variables on the movie root as strings.
  void ApplyVariables();
  // Calls the movie's script function with one string argument; the answer as text.
  void CallFunction(const char* pszName, const char* pszArgument, char* pResult, int32_t nSize);
  void SetParent(COrv7VexilMovie* pParent, int32_t nRenderTarget) {
    m_pParent = pParent;
    m_nRenderTarget = nRenderTarget;
  }

  // Key bindings (the key input's answers: added count or -1 when refused).
  int32_t AddDirectionsAndKeys(uint32_t uSources, uint32_t uAxes, const int32_t* pPacked, int32_t nPacked,
                               uint32_t uTrigger, uint32_t uLevel);
  int32_t AddKey(int32_t nKeyCode, const char* pszLabel, uint32_t uTrigger, uint32_t uLevel) {
    return m_keyInput.AddKey(nKeyCode, pszLabel, uTrigger, uLevel) ? 1 : -1;
  }
  int32_t AddDirections(uint32_t uSources, uint32_t uAxes, const char* pszLabel, uint32_t uTrigger, uint32_t uLevel) {
    return m_keyInput.AddDirections(uSources, uAxes, pszLabel, uTrigger, uLevel);
  }
  void ClearKeys() { m_keyInput.ClearBindings(); }

  int32_t GetId() const { return m_nId; }
  int32_t GetNumber() const { return m_nNumber; }
  int32_t GetRenderTarget() const { return m_nRenderTarget; }
  int32_t GetUpdatePriority() const { return m_nUpdatePriority; }
  int32_t GetDrawPriority() const { return m_nDrawPriority; }
  bool IsActive() const { return m_bActive != 0; }
  bool IsVisible() const { return m_bVisible != 0; }
  bool IsCloseRequested() const { return m_bCloseRequested != 0; }
  void RequestClose() { m_bCloseRequested = 1; }
  // Until the list's pass ends, the movie's steps read no input: a movie made during a step
  // starts reading from the next pass.
  void DeferInput(bool bOn = true) { m_bDeferInput = bOn ? 1 : 0; }
  bool IsInputDeferred() const { return m_bDeferInput != 0; }
  COrv7VexilMovie* GetParent() const { return m_pParent; }
  vexil::Player* GetPlayer() const { return m_pPlayer; }
  COrv7VexilData* GetData() const { return m_pData; }
  COrv7VexilKeyInput& GetKeyInput() { return m_keyInput; }
  COrv7VexilRenderer& GetRenderer() { return m_renderer; }
  const char* GetVariables() const { return m_pszVariables; }
  const char* GetStartParameters() const { return m_pszStart; }
  void AttachGraph(COrv7UIStatisticsGraph* pGraph) { m_pGraph = pGraph; }
  COrv7UIStatisticsGraph* GetGraph() const { return m_pGraph; }
  void SetTexReplace(COrv7VexilTexReplace* p) { m_pTexReplace = p; }
  COrv7VexilTexReplace* GetTexReplace() const { return m_pTexReplace; }
  void SetEndCredits(bool b) { m_bEndCredits = b ? 1 : 0; }

  // The shared id counter: the id the next load takes (tests put it back).
  static int32_t GetNextId() { return s_nNextId; }
  static void SetNextId(int32_t n) { s_nNextId = (n < 1 || n > kLastId) ? 1 : n; }
  // Draws the end-credits controller into the context for movies with the end-credits flag.
  using EndCreditsDraw = void (*)(COrv7UIDrawContext* pContext);
  static void SetEndCreditsDraw(EndCreditsDraw pfn) { s_pfnEndCredits = pfn; }
  // Where the movies' trace lines go (the trace action's texts, and the ends of their script runs
  // by a limit): one line each, "[ui] movie N: text" and a newline, N the movie's number. The game
  // installs it at start-up (its debugger output: standard error in a headless run); none
  // installed, the lines go nowhere.
  using TraceSink = void (*)(const char* pszLine);
  static void SetTraceSink(TraceSink pfn) { s_pfnTrace = pfn; }
  static TraceSink GetTraceSink() { return s_pfnTrace; }

private:
  // The library instance's trace output: the movie's lines to the installed sink.
  class TraceLines : public vexil::TraceOutput {
  public:
    explicit TraceLines(COrv7VexilMovie* pOwner) : m_pOwner(pOwner) {}
    void Trace(const char* pText) override;

  private:
    COrv7VexilMovie* m_pOwner;
  };

  void StoreVariables(const char* psz, size_t nLength);
  static char* CopyString(const char* psz, size_t nLength);

  COrv7UIMemory* m_pMemory = nullptr;
  COrv7VexilData* m_pData = nullptr;
  COrv7VexilMovie* m_pParent = nullptr;
  vexil::System* m_pSystem = nullptr;
  vexil::Player* m_pPlayer = nullptr;
  COrv7VexilTexReplace* m_pTexReplace = nullptr;
  COrv7VexilAlloc m_alloc;
  COrv7VexilRenderer m_renderer;
  COrv7VexilKeyInput m_keyInput;
  TraceLines m_trace{this};
  COrv7UIStatisticsGraph* m_pGraph = nullptr;
  int32_t m_nId = 0;
  int32_t m_nNumber = 0;
  int32_t m_nRenderTarget = 0;
  int32_t m_nUpdatePriority = 0;
  int32_t m_nDrawPriority = 0;
  uint8_t m_bActive = 1;
  uint8_t m_bVisible = 1;
  uint8_t m_bCloseRequested = 0;
  uint8_t m_bDeferInput = 0;
  char* m_pszVariables = nullptr;
  char* m_pszStart = nullptr;
  uint8_t m_bEndCredits = 0;
  char m_szName[16] = {};

  static int32_t s_nNextId;
  static EndCreditsDraw s_pfnEndCredits;
  static TraceSink s_pfnTrace;
};

// Splits "name=value&..." (read to at most 2048 characters) into its variables: the name is what
// stands before the first '=', the value every later character but '=' (each cut at 2048); a
// piece without a name is passed over.
void ForEachMovieVariable(const char* psz, void (*pfn)(void* pUser, const char* pszName, const char* pszValue),
                          void* pUser);

class COrv7VexilMovieList {
public:
  static constexpr int32_t kPoolSize = 1024;
  // Where the movie messages go: the UI manager hands them to its controllers.
  using MessageHandler = void (*)(void* pUser, COrv7VexilMovie* pMovie, int32_t nMessageId,
                                  COrv7VexilListenerValue* pAnswer, int32_t nGroups, COrv7VexilListenerValue* pArgs);

  explicit COrv7VexilMovieList(COrv7UIMemory* pMemory = nullptr, void* pOwner = nullptr);
  COrv7VexilMovieList(const COrv7VexilMovieList&) = delete;
  COrv7VexilMovieList& operator=(const COrv7VexilMovieList&) = delete;
  virtual ~COrv7VexilMovieList();

  void SetMemory(COrv7UIMemory* pMemory) { m_pMemory = pMemory; }
  void* GetOwner() const { return m_pOwner; }
  // The movie id, or -1: no data or memory, a full list, or a failed load.
  int32_t Create(COrv7VexilData* pData, int32_t nNumber, int32_t nRenderTarget, COrv7VexilMovie* pParent);
  void StepAll();
  // 1 whether or not the movie was found; it is hidden at once and destroyed by the next StepAll.
  int32_t Close(int32_t nId);
  void DrawTarget(COrv7UIDrawContext* pContext, int32_t nRenderTarget);
  COrv7VexilMovie* FindById(int32_t nId) const;
  COrv7VexilMovie* FindByPlayer(const vexil::Player* pPlayer) const;
  COrv7VexilMovie* FindByNumber(int32_t nNumber) const;
  void ShowGroup(int32_t nKey);
  void HideGroup(int32_t nKey);
  void ForceCloseAll(int32_t nValue);
  void DestroyAll();

  int32_t GetCount() const { return m_nUpdate; }
  COrv7VexilMovie* GetUpdateAt(int32_t i) const { return i >= 0 && i < m_nUpdate ? m_apUpdate[i] : nullptr; }
  int32_t GetDrawCount() const { return m_nDraw; }
  COrv7VexilMovie* GetDrawAt(int32_t i) const { return i >= 0 && i < m_nDraw ? m_apDraw[i] : nullptr; }

  void SetMessageHandler(MessageHandler pfn, void* pUser) {
    m_pfnHandler = pfn;
    m_pHandlerUser = pUser;
  }
  // A message of the player's movie: to the handler of the first live list that plays it;
  // dropped when none does.
  static void Dispatch(const vexil::Player* pPlayer, int32_t nMessageId, COrv7VexilListenerValue* pAnswer,
                       int32_t nGroups, COrv7VexilListenerValue* pArgs);

private:
  void Destroy(COrv7VexilMovie* pMovie);
  static void RemoveAt(COrv7VexilMovie** ap, int32_t& n, int32_t i);

  COrv7UIMemory* m_pMemory;
  void* m_pOwner;
  COrv7VexilMovie* m_apUpdate[kPoolSize] = {};
  int32_t m_nUpdate = 0;
  COrv7VexilMovie* m_apDraw[kPoolSize] = {};
  int32_t m_nDraw = 0;
  MessageHandler m_pfnHandler = nullptr;
  void* m_pHandlerUser = nullptr;
  int32_t m_nStepping = 0;
  COrv7VexilMovieList* m_pNextLive = nullptr;
};

// Hands every message to the listeners in their order (at most kCapacity).
class COrv7VexilListenerList {
public:
  static constexpr int32_t kCapacity = 64;
  bool Add(COrv7VexilListener* p);
  void Remove(COrv7VexilListener* p);
  void Broadcast(COrv7VexilMovie* pMovie, int32_t nMessageId, COrv7VexilListenerValue* pAnswer, int32_t nGroups,
                 COrv7VexilListenerValue* pArgs);
  // A movie list's message handler over a listener list.
  static void Handler(void* pUser, COrv7VexilMovie* pMovie, int32_t nMessageId, COrv7VexilListenerValue* pAnswer,
                      int32_t nGroups, COrv7VexilListenerValue* pArgs);
  int32_t GetCount() const { return m_nCount; }

private:
  COrv7VexilListener* m_ap[kCapacity] = {};
  int32_t m_nCount = 0;
};
