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

  void RequestRelease() { m_nState = kStateReleaseRequested; }
  // Steps the cut-scene resource state (called by the game resource loader every frame): a
  // requested release completes (nothing is held).
  void Update();
  void Release() { m_nState = 0; }
  // True while active in state 1 or 2 with a cinema that shows the player's aircraft.
  bool ShowsPlayerAircraft() const;

  // The fourth word is the ready flag (set to 1 by the start-up mode).
  int32_t m_anWord[4] = {};
  // 1 loading, 2 loaded, 4 release requested, 5 released.
  int32_t m_nState = 0;
};

// True when the current cinema is one of the four that show the player's aircraft; no cinema
// plays yet.
bool IsPlayerAircraftCinema();
