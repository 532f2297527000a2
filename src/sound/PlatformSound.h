// The platform sound manager: the sound manager over the engine wrapper, the path resolver of the
// kit's files, and the audio start-up.
#pragma once
#include "sound/Sound.h"

class CSound : public COrv7Sound {
public:
  CSound() = default;
  ~CSound() override;
  // Recovers the engine wrapper, then the manager's frame.
  void Update() override;
  // Finalises the kit's file-system and audio libraries; -1.
  int32_t PlatformShutdown() override;
  // "sim:" and then "disk:" (first of each) become "game:\", every '/' a backslash. Paths that
  // could leave the data folder (a ".." part, an absolute or drive path) give an empty result.
  void ResolvePath(std::string* pOut, const char* pszIn) override;
  // On a device-change message: the wrapper's device check (nothing without a manager).
  static void CheckAudioDevice();

  XAudio2Brix* m_pXAudio2 = nullptr;
};

// Creates the manager, starts the kit over the engine wrapper and initialises the manager; 0
// without an engine (the manager then stays uninitialised and every call fails safely).
int32_t SoundStartup();
