// The menu background controller (id 10): a cut-scene played behind the menus, the fade of
// the background overlay and the background movie; and the UI's fade timer.
#pragma once
#include <cstdint>

#include "game/mission/PostProcessTimer.h"
#include "ui/UICtrl.h"

// A fade timer of the UI that reports when its time has run out.
class COrv7FadeTimerUI : public COrv7FadeTimer {
public:
  using COrv7FadeTimer::COrv7FadeTimer;
  // The fade step, then the remaining time drops by the delta; true (finished) at 0 or below.
  bool Update(float fDelta) override;
};

// The background cut-scene, which lives above the UI; the game installs it. Without it no
// cut-scene plays and the steps pass straight through.
struct SOrv7MenuBGCutscene {
  void* (*pfnCreate)(uint32_t uSceneKey) = nullptr;
  void (*pfnUpdate)(void* pScene, float fDelta) = nullptr;
  bool (*pfnIsFinished)(void* pScene) = nullptr;
  // Lets a held cinema object go (flag 0x400: its value beside the flags becomes 10).
  void (*pfnRelease)(void* pScene) = nullptr;
  void (*pfnDelete)(void* pScene) = nullptr;
};

class COrv7UICtrlMenuBG : public COrv7UICtrl {
public:
  COrv7UICtrlMenuBG() : COrv7UICtrl(10) {}
  ~COrv7UICtrlMenuBG() override;
  void SetCtrlId() override { m_nId = 10; }
  void Close() override;
  void Update() override;
  void RequestClose() override { m_bCloseRequested = 1; }
  int32_t IsReleasable(int32_t nForce) override;
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;

  void StartMovie();
  void EndMovie();
  void FadeOut();
  void BeginFadeIn();
  void StartFade(uint32_t uColour, float fDuration, float fStartAlpha, float fEndAlpha);

  static void SetCutscene(const SOrv7MenuBGCutscene& cutscene);

  int32_t m_nMode = 0;
  uint8_t m_bCloseRequested = 0;
  uint8_t m_bKeepResources = 0;
  uint8_t m_bReady = 1;
  int32_t m_nStep = 0;
  void* m_pCutscene = nullptr;
  COrv7FadeTimerUI* m_pFadeTimer = nullptr;
  float m_fFadeLevel = 1.0f;
  uint32_t m_uFadeColour = 0;
  uint8_t m_bAutoStart = 0;
  uint8_t m_bFadingOut = 0;
  int32_t m_nMovieHandle = 0;
  float m_fTimer = 0.0f;
  int32_t m_nStartParameter = 0;

private:
  bool IsMoviePlaying() const;
  void DeleteCutscene();
  void StepSequence(float fDelta);
};
