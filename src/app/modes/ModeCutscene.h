// The cut-scene mode: plays one in-game cut-scene of the campaign through the cut-scene
// framework and, where the flow asks for it, opens the aircraft selection from it.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

class COrv7CutsceneFramework;

// Name hashes of the two ending cut-scenes.
inline constexpr uint32_t kCutsceneEnding1 = 0x75635741u;
inline constexpr uint32_t kCutsceneEnding2 = 0x71A24AF6u;

// Set by the end-credits mode once the second ending is prepared; cleared here.
extern int32_t g_nEnding2Prepared;
// The leaving state's tick counter and the skip state's stage.
extern int32_t g_nCutsceneLeaveTicks;
extern int32_t g_nCutsceneSkipStage;

// Arguments: 1, 2, 3 the mission's first, second, third cut-scene; 4, 5 the two endings; 6 the
// aircraft selection only when asked for; 7 the retry's aircraft selection.
class COrv7ModeCutscene : public COrv7ModeBase<COrv7ModeCutscene> {
public:
  ~COrv7ModeCutscene() override;

  int32_t FirstState(int32_t nEvent) override { return StateStart(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateLeave(nEvent); }
  int32_t StateStart(int32_t nEvent);
  int32_t StateLeave(int32_t nEvent);
  int32_t StatePlay(int32_t nEvent);
  int32_t StateLoadSelect(int32_t nEvent);
  int32_t StateSelect(int32_t nEvent);
  int32_t StateRelease(int32_t nEvent);
  int32_t StateSkip(int32_t nEvent);

  // The cut-scene's name hash, 0 for none.
  uint32_t GetCutsceneId() const;
  bool WantsAircraftSelect() const;
  bool HasCutscene() const { return m_nArgument != 6 && m_nArgument != 7 && GetCutsceneId() != 0; }

  COrv7CutsceneFramework* m_pFramework = nullptr;
  int32_t m_nFinishIndex = 1;
  int32_t m_bHeld = 0;
};
