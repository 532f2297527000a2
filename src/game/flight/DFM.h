// The DFM module as the game framework drives it. No flight model is built yet: the module keeps
// only whether it exists and how often it was stepped.
#pragma once

class COrv7DFM {
public:
  static void Create();
  static bool Exists();
  static void Setup();
  static void Reset();
  static void Update(float fDelta);
  static void UpdatePlayer(float fDelta);
  static void Release();

  struct Counts {
    int nSetups = 0, nResets = 0, nUpdates = 0, nPlayerUpdates = 0, nReleases = 0;
  };
  static Counts& GetCounts();
};

// Gives back the DFM data at teardown.
void ReleaseDfmData();
