// The cut-scene resource manager: holds a cut-scene's resources between the cut-scene code's
// request and release. No cut-scene is loaded yet; the release request is served by Update.
#pragma once
#include <cstdint>

class COrv7CutsceneResourceManager {
public:
  static constexpr int32_t kStateReleaseRequested = 4;
  static constexpr int32_t kStateReleased = 5;

  // A function-local static created on first use.
  static COrv7CutsceneResourceManager& GetInstance();

  static constexpr int32_t kStateLoading = 1;
  static constexpr int32_t kStateLoaded = 2;

  // Starts loading a cut-scene's resources when none is held. No cut-scene has resources yet:
  // the request holds the id and reports it loaded.
  void Request(uint32_t uNameHash);
  // Refreshes the held cut-scene for the current play record.
  void Reuse();
  // The held cut-scene's name hash, 0 when none is held.
  uint32_t GetHeldId() const { return m_uHeldId; }
  // Clears the current play record's cut index (no play record keeps one yet).
  void ClearCutIndex() { ++m_nCutIndexClears; }
  void RequestRelease() { m_nState = kStateReleaseRequested; }
  // Steps the cut-scene resource state (called by the game resource loader every frame): a
  // requested release completes (nothing is held).
  void Update();
  void Release() {
    m_nState = 0;
    m_uHeldId = 0;
  }
  // True while active in state 1 or 2 with a cinema that shows the player's aircraft.
  bool ShowsPlayerAircraft() const;

  // The fourth word is the ready flag (set to 1 by the start-up mode).
  int32_t m_anWord[4] = {};
  // 1 loading, 2 loaded, 4 release requested, 5 released.
  int32_t m_nState = 0;
  uint32_t m_uHeldId = 0;
  int32_t m_nRequests = 0;
  int32_t m_nReuses = 0;
  int32_t m_nCutIndexClears = 0;
};

// True when the current cinema is one of the four that show the player's aircraft; no cinema
// plays yet.
bool IsPlayerAircraftCinema();
