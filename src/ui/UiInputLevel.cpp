/*
 * Picks the input level from shared UI state, the first active condition winning, and copies a
 * controller map into plain masks and values.
 */
#include "ui/UiInputLevel.h"

#include "engine/frontend/VController.h"

int32_t g_nLobbyBusy = 0;

UiInputLevelGlobals& GetUiInputLevelGlobals() {
  static UiInputLevelGlobals s_globals;
  return s_globals;
}

int32_t GetEffectiveInputLevel() {
  const UiInputLevelGlobals& g = GetUiInputLevelGlobals();
  // Only the value 1 counts here, while the next two tests accept any non-zero value.
  if (g.bUiActive == 1) return 9;
  if (g.bDialogOpen) return 8;
  if (g_nLobbyBusy) return 7;
  return g.nMenuLevel;
}

void FillMenuInputState(const zylib::CZyUserInput& map, MenuInputState* pOut) {
  if (!pOut) return;
  pOut->uTrigger = map.m_uPulses;
  pOut->uHeld = map.m_uCurrent;
  pOut->uPressed = map.m_uPressed;
  pOut->uReleased = map.m_uReleased;
  for (uint32_t i = 0; i < MenuInputState::kInputCount; ++i) pOut->afValue[i] = map.m_afAxis[i];
}
