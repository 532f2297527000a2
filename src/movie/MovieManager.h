// The movie manager: created on first use of a movie. Nothing creates it yet.
#pragma once
#include <cstdint>

class COrv7MovieManager {
public:
  // The instance when it exists, else null (this does not create it).
  static COrv7MovieManager* FindInstance();
  void Update();
};

// The movie player: pause (1) or resume (0) while it plays or is paused; stop clears its state.
// With no movie manager there is nothing to pause or stop.
void PauseMovie(int32_t nPause);
void StopMovie();
