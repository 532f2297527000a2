// The in-game menu controller (id 6): opens the four menus over a running mission, answers
// their movies' questions and carries the player's choice back to the mission.
#pragma once
#include <cstdint>

#include "ui/UICtrl.h"

// What the in-game menus reach of the mission, the HUD and the replay, which live above the
// UI; the game installs them. Unset entries leave things as a menu over no mission would.
struct SOrv7GameMenuHooks {
  // Mission-state requests 1 to 5, and result 4's operation with its parameter.
  void (*pfnMissionRequest)(int32_t nCode) = nullptr;
  void (*pfnApplyMenuResult)(int32_t nParameter) = nullptr;
  // HUD display flags (set or cleared).
  void (*pfnHudFlag)(uint32_t uFlag, bool bSet) = nullptr;
  // The battle-rule check of the online code (1 or 0).
  int32_t (*pfnBattleRuleCheck)() = nullptr;
};

class COrv7UICtrlGameMenu : public COrv7UICtrl {
public:
  static constexpr uint32_t kHudMenuFlag = 0x10000;
  static constexpr uint32_t kHudMenuFlag2 = 0x20000;

  COrv7UICtrlGameMenu() : COrv7UICtrl(6) {}
  void SetCtrlId() override { m_nId = 6; }
  int32_t IsReleasable(int32_t nForce) override { return nForce != 0 ? 1 : 0; }
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;

  // Kinds 1 to 4; nothing while a menu is open; another kind only sets the kind to 0.
  void OpenMenu(int32_t nKind);
  // Results 1 to 7 go to the mission; every result closes the menu.
  void CloseMenu(int32_t nResult);
  void ForceCloseMenus();
  // Map images of the menus: "rader_map..." 289 and "areamap..." 417 squares on texture 0x8900.
  static int32_t GetMapReplacement(const char* pszName, float* pRect, uint32_t* puTexture);

  static void SetHooks(const SOrv7GameMenuHooks& hooks);

  int32_t m_nMenuKind = 0;
  uint8_t m_bOpen = 0;
  uint8_t m_bFade = 0;
  uint8_t m_bSpecial = 0;
  uint32_t m_uFadeColour = 0;
  float m_fFadeAlpha = 0.4f;
  float m_fFadeTime = 0.2f;
  int32_t m_nResultParameter = 0;
  // The respawn point the player chose in the online respawn list (its number in the running
  // battle's respawn control); the mission's respawn takes it.
  int32_t m_nRespawnChoice = 0;
};
