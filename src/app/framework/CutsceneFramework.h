// The framework of an in-game cinema: the cut-scene mode and the menu background run it.
#pragma once
#include <cstdint>

#include "app/framework/BaseFramework.h"

class COrv7InGameCinema;

class COrv7CutsceneFramework : public COrv7BaseFramework {
public:
  // Steps the build waits for the cinema's scene before it gives up.
  static constexpr int32_t kMaxLoadSteps = 3000;

  COrv7CutsceneFramework() = default;
  ~COrv7CutsceneFramework() override;

  // False when the scene never reported loaded: the framework has then finished.
  bool Build();
  void Step(float fDelta);
  // Ends the running cinema: the following steps finish the framework.
  void Skip();
  void Shutdown() override;
  void SetObjectRendering(bool bOn) override;
  uint32_t GetCinemaFlags() const;
  bool IsFinished() const { return m_bFinished != 0; }

  uint8_t m_bFinished = 0;
  int32_t m_nRunning = 0;
  int32_t m_nState = 0;
  uint32_t m_uCinemaArgument = 0;
  uint8_t m_bUseUiGroup = 0;
};

// The cinema of the running cut-scene, null while none runs.
extern COrv7InGameCinema* g_pCutsceneCinema;
