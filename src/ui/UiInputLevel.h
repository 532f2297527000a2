// The UI's input-level globals and the menu input state the movie key input reads.
#pragma once
#include <cstdint>

namespace zylib {
class CZyUserInput;
}

// Written by the UI manager, the dialog controller and the main-menu controller; read on the
// window thread by the movie key input. The confirm-swap flag is the UI manager's
// confirm-button layout value.
struct UiInputLevelGlobals {
  int32_t nMenuLevel = 0;
  int32_t bDialogOpen = 0;
  int32_t bOnlineScreen = 0;
  int32_t bUiActive = 0;
};
UiInputLevelGlobals& GetUiInputLevelGlobals();

// 1 while a lobby operation of the online lobby controller runs.
extern int32_t g_nLobbyBusy;

// 9 while the UI is kept active, else 8 while a dialog is open, else 7 while a lobby operation
// runs, else the menu level.
int32_t GetEffectiveInputLevel();

// One bit per input index: the trigger mask (presses and repeats), the held mask (trigger flag
// 2), the pressed mask (trigger flag 1), the release mask; one analogue value per index.
struct MenuInputState {
  static constexpr uint32_t kInputCount = 32;
  uint32_t uTrigger = 0;
  uint32_t uHeld = 0;
  uint32_t uPressed = 0;
  uint32_t uReleased = 0;
  float afValue[kInputCount] = {};
};
// The state of the game's menu map.
void FillMenuInputState(const zylib::CZyUserInput& map, MenuInputState* pOut);
