#include "ui/UICtrlGameMenu.h"

#include <cstring>

#include "game/mission/PostProcessTimer.h"
#include "save/SaveLoadManager.h"
#include "ui/UIManager.h"

namespace {

SOrv7GameMenuHooks g_hooks;

struct SMenu {
  int32_t nScreenKind;
  uint8_t bDarkens;
};
constexpr SMenu kMenus[4] = {{13, 1}, {14, 0}, {15, 1}, {16, 0}};
constexpr uint32_t kMapTexture = 0x8900;

void HudFlag(uint32_t uFlag, bool bSet) {
  if (g_hooks.pfnHudFlag) g_hooks.pfnHudFlag(uFlag, bSet);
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
  ui.LoadMovie(ui.GetMovieId(menu.nScreenKind), 0, nullptr, 0);
  m_bOpen = 1;
  m_bFade = menu.bDarkens;
  m_nMenuKind = nKind;
  if (nKind == 3) {
    m_bSpecial = g_hooks.pfnBattleRuleCheck && g_hooks.pfnBattleRuleCheck() == 1 ? 1 : 0;
    HudFlag(kHudMenuFlag, true);
  }
  if (m_bFade) StartScreenFade(m_uFadeColour, 0.0f, m_fFadeAlpha, m_fFadeTime);
}

void COrv7UICtrlGameMenu::CloseMenu(int32_t nResult) {
  int32_t nRequest = 0;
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
  m_nMenuKind = 0;
  m_bOpen = 0;
  if (m_bFade) StartScreenFade(m_uFadeColour, 0.0f, 0.0f, 0.00001f);
  HudFlag(kHudMenuFlag, false);
  HudFlag(kHudMenuFlag2, false);
}

void COrv7UICtrlGameMenu::ForceCloseMenus() {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  ui.ForceCloseMovies(2);
}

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
  auto A = [&](int32_t n) { return n < nArgs && pArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  switch (nMessageId) {
    case 6001: CloseMenu(A(0)); break;
    case 6014:
      GetSaveLoadManager().Request(4);
      ui.KeepActive(3);
      break;
    case 6015:
    case 6016: Answer(GetSaveLoadManager().IsReady() ? 0 : 1); break;
    case 6101:
      Answer(m_bSpecial);
      m_bSpecial = 0;
      break;
    default: break;
  }
}
