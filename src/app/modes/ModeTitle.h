// The title screen (press start, profile and save-data load, top menu) and the
// aircraft-selection screen, whose UI menu results become their Finish indices.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"

class COrv7UICtrlACSelect;

// DPL ids requested on the user-interface group.
inline constexpr uint32_t kDplTitle = 0xA0D1E0E4u;
inline constexpr uint32_t kDplACSelect = 0xCF8AA874u;
inline constexpr uint32_t kDplMenuShared[2] = {0xB3CA07F1u, 0x7A6D040Fu};

// Arguments: 0 "MainMenuStart", 1 "MainMenuReturn", 2 "MainMenuInvited".
class CModeMainMenu : public COrv7ModeBase<CModeMainMenu> {
public:
  int32_t FirstState(int32_t nEvent) override { return StateLoad(nEvent); }
  int32_t LastState(int32_t nEvent) override;
  int32_t StateLoad(int32_t nEvent);
  int32_t StatePressStart(int32_t nEvent);
  int32_t StateProfile(int32_t nEvent);
  int32_t StateLoadSave(int32_t nEvent);
  int32_t StateMenu(int32_t nEvent);

  int32_t m_nFinishIndex = 0;
  uint32_t m_uMovieHandle = 0;
  uint8_t m_bDeviceSeen = 0;
  int32_t m_nNewUnlocks = 0;
  int32_t m_nUnlockMessage = -1;
  int32_t m_nUnlockKey = -1;
};

// Set by the interrupt modes: the title then leaves the shared menu packages unrequested.
extern uint8_t g_bInterruptModeRan;

// Arguments: 0 "ACSelectCampaign", 1 "ACSelectCampaignReturn", 2 "ACSelectFreeMission",
// 3 "AircraftViewer".
class CModeACSelect : public COrv7ModeBase<CModeACSelect> {
public:
  int32_t FirstState(int32_t nEvent) override { return StateLoad(nEvent); }
  int32_t LastState(int32_t nEvent) override;
  int32_t StateLoad(int32_t nEvent);
  int32_t StateSelect(int32_t nEvent);
  bool ShouldSkip() const;

  int32_t m_nFinishIndex = 0;
  COrv7UICtrlACSelect* m_pCtrl = nullptr;
  uint8_t m_bSkipped = 0;
};
