// The framework of an in-game cinema: the cut-scene mode and the menu background run it. Its
// cinema is a cut-scene cinema (kind 1) whose package comes from the cut-scene resource groups.
#pragma once
#include <cstdint>

#include "app/framework/BaseFramework.h"

class COrv7Cinema;

class COrv7CutsceneFramework : public COrv7BaseFramework {
public:
  // Steps the build gives the cinema to prepare before it gives up (a package on its way is
  // waited for in the following steps instead).
  static constexpr int32_t kMaxLoadSteps = 3000;

  COrv7CutsceneFramework() = default;
  ~COrv7CutsceneFramework() override;

  // False when the scene did not load (the cinema finished, or the steps ran out): the scene is
  // then over and the following steps finish the framework. A package still loading goes on
  // loading in the following steps.
  bool Build();
  void Step(float fDelta);
  // Ends the running cinema (its finish state): the following steps finish the framework.
  void Skip();
  void Shutdown() override;
  void SetObjectRendering(bool bOn) override;
  // The cinema's registered states; with the finish state registered the cinema is told to finish.
  uint32_t GetCinemaFlags() const;
  bool IsFinished() const { return m_bFinished != 0; }

  uint8_t m_bFinished = 0;
  int32_t m_nRunning = 0;
  int32_t m_nState = 0;
  uint32_t m_uCinemaArgument = 0;
  uint8_t m_bUseUiGroup = 0;
  // Frames stepped since the build.
  int32_t m_nFrames = 0;
  // The cut the cinema played at the last step (0 before it plays).
  int32_t m_nLastCut = 0;
  // Set once the cinema's scene has loaded (and the line saying so is written).
  uint8_t m_bLoaded = 0;

private:
  // The scene is over: rendering off and the cut-scene resources released.
  void EndScene();
  // Writes the loaded line once the cinema's first load is done.
  void NoteLoaded();
};

// The cinema of the running cut-scene, null while none runs.
extern COrv7Cinema* g_pCutsceneCinema;
