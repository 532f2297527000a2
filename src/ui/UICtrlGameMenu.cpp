/*
 * Opens one of four in-game menus as a movie and turns the messages that movie sends into answers
 * or into requests to the mission. OpenMenu sets the menu state and then loads the movie; message
 * 6001 brings the chosen result back to CloseMenu, which forwards it and resets the state. The
 * mission, the HUD and the battle rule are reached only through the installed hooks, which all
 * controllers of this type share.
 */
#include "ui/UICtrlGameMenu.h"

#include <cstring>

#include "app/info/InfoTables.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PostProcessTimer.h"
#include "game/mission/ReplayManager.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "ui/UIManager.h"

namespace {

SOrv7GameMenuHooks g_hooks;

struct SMenu {
  int32_t nScreenKind;
  uint8_t bDarkens;
};
// Indexed by kind - 1: kind 3 takes the third entry, screen kind 15 with darkening.
constexpr SMenu kMenus[4] = {{13, 1}, {14, 0}, {15, 1}, {16, 0}};
constexpr uint32_t kMapTexture = 0x8900;

void HudFlag(uint32_t uFlag, bool bSet) {
  if (g_hooks.pfnHudFlag) g_hooks.pfnHudFlag(uFlag, bSet);
}

// Without a hook the answer is 0, the same as a check that does not apply.
int32_t BattleRuleCheck() { return g_hooks.pfnBattleRuleCheck ? g_hooks.pfnBattleRuleCheck() : 0; }

constexpr int32_t kSpecialWeapon24 = 24;

// The objectives-update value of the flight mission control's objective, -1 without one.
int32_t ObjectiveValue() {
  // Each link of this chain may be absent, and an objective below 0 counts as none.
  COrv7MissionState* pState = g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr;
  const COrv7MissionControl* pControl = pState ? pState->GetFlightMissionControl() : nullptr;
  if (!pControl || pControl->m_nObjective < 0) return -1;
  return ORV::COrv7ObjectivesUpdateInformation::GetInstance().GetValue08(pControl->m_nObjective);
}

// 1 for a campaign play of a known mission other than the first whose play type is not 4.
int32_t CampaignMissionAnswer() {
  if (COrv7PlayMode::GetPlayKind() != 1) return 0;
  const int32_t nKey = GetCurrentMissionKey(COrv7Property::GetInstance());
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  if (nKey == 0 || !info.FindRecord(nKey)) return 0;
  return info.GetPlayType(nKey) != 4 && nKey != 1 ? 1 : 0;
}

int32_t ReplayQuery(int32_t nQuery) {
  const COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  return pReplay ? pReplay->QueryMenuValue(nQuery) : 0;
}

}  // namespace

void COrv7UICtrlGameMenu::SetHooks(const SOrv7GameMenuHooks& hooks) { g_hooks = hooks; }

void COrv7UICtrlGameMenu::OpenMenu(int32_t nKind) {
  if (m_bOpen) return;
  if (nKind < 1 || nKind > 4) {
    m_nMenuKind = 0;
    return;
  }
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  const SMenu& menu = kMenus[nKind - 1];
  m_bOpen = 1;
  m_bFade = menu.bDarkens;
  m_nMenuKind = nKind;
  if (nKind == 3) {
    // Kept until message 6101 collects it; the other kinds leave it untouched.
    m_bSpecial = BattleRuleCheck() == 1 ? 1 : 0;
    HudFlag(kHudMenuFlag, true);
  }
  if (m_bFade) StartScreenFade(m_uFadeColour, 0.0f, m_fFadeAlpha, m_fFadeTime);
  // Last: what the movie sends as it loads (the headless UI script) finds the menu open.
  ui.LoadMovie(ui.GetMovieId(menu.nScreenKind), 0, nullptr, 0);
}

void COrv7UICtrlGameMenu::CloseMenu(int32_t nResult) {
  int32_t nRequest = 0;
  // Result and request numbers differ: 1 sends 2, 2 sends 1, 3 and 5 both send 3, 6 sends 5 and 7
  // sends 4. Result 4 goes through its own hook with m_nResultParameter, and any other value just
  // closes.
  switch (nResult) {
    case 1: nRequest = 2; break;
    case 2: nRequest = 1; break;
    case 3:
    case 5: nRequest = 3; break;
    case 6: nRequest = 5; break;
    case 7: nRequest = 4; break;
    case 4:
      if (g_hooks.pfnApplyMenuResult) g_hooks.pfnApplyMenuResult(m_nResultParameter);
      break;
    default: break;
  }
  if (nRequest && g_hooks.pfnMissionRequest) g_hooks.pfnMissionRequest(nRequest);
  // The state is cleared after the hooks ran, so during their calls the menu still counts as open
  // and OpenMenu does nothing.
  m_nMenuKind = 0;
  m_bOpen = 0;
  if (m_bFade) StartScreenFade(m_uFadeColour, 0.0f, 0.0f, 0.00001f);
  // Both flags are cleared whatever the kind was, although OpenMenu sets only the first, and only
  // for kind 3.
  HudFlag(kHudMenuFlag, false);
  HudFlag(kHudMenuFlag2, false);
}

void COrv7UICtrlGameMenu::ForceCloseMenus() {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  ui.ForceCloseMovies(2);
}

// Matches by prefix, so "rader_map2" also yields the rectangle 0, 0, 289, 289. Returns 0 and
// leaves the outputs alone for other names; either output may be null.
int32_t COrv7UICtrlGameMenu::GetMapReplacement(const char* pszName, float* pRect, uint32_t* puTexture) {
  if (!pszName) return 0;
  float fSize;
  if (std::strncmp(pszName, "rader_map", 9) == 0) fSize = 289.0f;
  else if (std::strncmp(pszName, "areamap", 7) == 0) fSize = 417.0f;
  else return 0;
  if (pRect) {
    pRect[0] = pRect[1] = 0.0f;
    pRect[2] = pRect[3] = fSize;
  }
  if (puTexture) *puTexture = kMapTexture;
  return 1;
}

void COrv7UICtrlGameMenu::OnMovieMessage(void*, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                         const SUIMovieValue* pArgs) {
  // A missing argument reads as 0, so message 6001 without one closes the menu and sends no
  // request.
  auto A = [&](int32_t n) { return n < nArgs && pArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  switch (nMessageId) {
    case 6000: Answer(ObjectiveValue()); break;
    case 6001: CloseMenu(A(0)); break;
    case 6012: Answer(CampaignMissionAnswer()); break;
    case 6013:
    case 8101:
    // The message id itself serves as the query number; without a replay manager the answer is 0.
    case 8102: Answer(ReplayQuery(nMessageId)); break;
    case 6014:
      // Only issues the request; the movie then polls with 6015 or 6016, which answer 1 until the
      // save manager is ready.
      GetSaveLoadManager().Request(4);
      ui.KeepActive(3);
      break;
    case 6015:
    case 6016: Answer(GetSaveLoadManager().IsReady() ? 0 : 1); break;
    // No online room exists yet, so no room's game parameters start with 3.
    case 6100: Answer(1); break;
    case 6101:
      Answer(m_bSpecial);
      // Cleared on reading, so a second query gets 0 until a kind 3 menu sets it again.
      m_bSpecial = 0;
      break;
    // Answers 1 only when this weapon is equipped and the battle-rule check gives 0.
    case 6102: Answer(COrv7Property::GetPlayerArmsId() == kSpecialWeapon24 && BattleRuleCheck() == 0 ? 1 : 0); break;
    default: break;
  }
}
