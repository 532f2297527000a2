// The cut-scene resource manager: loads a story cut-scene's packages and voice bank before the
// cut-scene mode starts it and releases them after. One cut-scene at a time; a function-local
// static that lives for the process.
#pragma once
#include <cstdint>

class COrv7CutsceneResourceManager {
 public:
  static constexpr int32_t kStateIdle = 0;
  static constexpr int32_t kStateLoading = 1;
  static constexpr int32_t kStateLoaded = 2;
  static constexpr int32_t kStateFailed = 3;
  static constexpr int32_t kStateReleaseRequested = 4;
  static constexpr int32_t kStateReleased = 5;
  static constexpr uint32_t kSelectionDpl = 0xB3CA07F1u;
  static constexpr uint32_t kMovieTexture = 0x87000001u;
  static constexpr uint32_t kCreditsTexture = 0x87000002u;

  // What the manager asks of the movies: a name's preload flag, preparing a movie into a render
  // texture, and whether every prepared stream is ready. The defaults are the movie layer's.
  struct SMovieCalls {
    int32_t (*pfnPreloadFlag)(const char* pszName);
    void (*pfnPrepare)(const char* pszName, uint32_t uTexture, int32_t nFlag);
    bool (*pfnAllReady)();
  };
  // Null restores the defaults.
  static void SetMovieCalls(const SMovieCalls* pCalls);

  COrv7CutsceneResourceManager() = default;
  virtual ~COrv7CutsceneResourceManager() = default;
  static COrv7CutsceneResourceManager& GetInstance();

  void SetName(uint32_t uCinemaId);
  uint32_t GetVoicePackageId(uint32_t uCinemaId);
  // Starts loading when idle (no cinema id and state 0); ignored while busy.
  void Begin(uint32_t uCinemaId);
  void Request(uint32_t uCinemaId) { Begin(uCinemaId); }
  void Update();
  bool IsLoadingSpecial() const;
  bool ShowsPlayerAircraft() const { return IsLoadingSpecial(); }
  void RequestRelease() { m_nState = kStateReleaseRequested; }
  void Clear() {
    m_uCinemaId = 0;
    m_nState = kStateIdle;
  }
  int32_t Release();
  void UpdateEventBonus();
  void Reuse() { UpdateEventBonus(); }
  void ClearEventBonus();
  void ClearCutIndex() { ClearEventBonus(); }
  void TriggerByMission(int32_t nPhase);

  uint32_t GetHeldId() const { return m_uCinemaId; }
  uint32_t GetCinemaId() const { return m_uCinemaId; }
  int32_t GetState() const { return m_nState; }
  const char* GetName() const { return m_szName; }

  uint32_t m_uCinemaId = 0;
  int32_t m_nState = kStateIdle;
  // 1 once the start-up mode has run (the mission triggers need it).
  int32_t m_nFlag = 0;
  char m_szName[64] = {};
};

// The cinema id of the cut-scene being loaded or played, 0 for none.
uint32_t GetCurrentCutsceneId();
void SetCurrentCutsceneId(uint32_t uCinemaId);
// True when the current cut-scene is one of the four that show the player's aircraft.
bool IsSpecialCutscene();
inline bool IsPlayerAircraftCinema() { return IsSpecialCutscene(); }
