// Controller 4, the aircraft-selection screens: one or two players choose a category, an
// aircraft, its special weapon and its colour scheme; the choice is read from and written to
// the play's mission record.
#pragma once
#include "save/SavePropertySelectAircraft.h"
#include "ui/UICtrl.h"
#include "ui/UIColorCustomize.h"
#include "ui/UISelectList.h"
#include "ui/UIStatisticsGraph.h"

// The sounds of the screen, installed by the game: the hangar music on handle 0, the
// confirmation sound on handle 1.
struct SUIACSelectSounds {
  void (*pfnStart)(int32_t nHandle, int32_t nCue) = nullptr;
  void (*pfnStop)(int32_t nHandle, int32_t nFadeMs) = nullptr;
};

// What the hangar behind the screen needs of the game: its sounds, resources, the hangar
// framework, the hangar objects of each player and the rich presence. Without the resource
// request the hangar does not run.
struct SUIHangarHooks {
  void (*pfnStopAllSound)() = nullptr;
  void (*pfnRequestResources)() = nullptr;   // the game resource loader's hangar request
  bool (*pfnResourcesPending)() = nullptr;   // while the loader still lists it
  void* (*pfnCreateFramework)() = nullptr;   // made and started
  void (*pfnStepFramework)(void* pFramework, float fDelta) = nullptr;
  bool (*pfnIsFrameworkFinished)(void* pFramework) = nullptr;
  bool (*pfnIsFrameworkBuilding)(void* pFramework) = nullptr;  // its scene is still being built
  void (*pfnDestroyFramework)(void* pFramework) = nullptr;
  void (*pfnSetCameraMode)(void* pFramework, int32_t nMode) = nullptr;
  void (*pfnSetOverlayAlpha)(void* pFramework, int32_t nAlphaByte) = nullptr;
  void (*pfnStartScreenFade)(uint32_t uColour, float fFrom, float fTo, float fSeconds) = nullptr;
  // The shared hangar scene object's state (aircraft show only while it is 7) and its wind-down.
  int32_t (*pfnGetSceneState)() = nullptr;
  void (*pfnEndScene)() = nullptr;
  bool (*pfnIsReleaseDone)() = nullptr;  // the game resource releaser's hangar slot
  void (*pfnSetPresence)(int32_t nState) = nullptr;
  void (*pfnReportLoadError)(int32_t nCode) = nullptr;
  // A player's hangar objects: deactivate (true when any exists), remove (true when any was),
  // create from the player's hangar group, the aircraft's presence and shown flag, placing and
  // colouring (the colour block, hidden, the highlighted weapon or -1, a previewed colour slot
  // or -1 and its colour).
  bool (*pfnDeactivate)(int32_t nPlayer) = nullptr;
  bool (*pfnRemove)(int32_t nPlayer) = nullptr;
  void (*pfnCreate)(int32_t nPlayer, int32_t nAircraftId, int32_t nWeapon, bool bExtras) = nullptr;
  bool (*pfnHasAircraft)(int32_t nPlayer) = nullptr;
  bool (*pfnIsShown)(int32_t nPlayer) = nullptr;
  void (*pfnPlace)(int32_t nPlayer, const uint8_t* pBlock60, bool bHide, int32_t nHighlightWeapon, int32_t nPreviewSlot,
                   uint32_t uPreviewColour) = nullptr;
};

class COrv7UICtrlACSelect : public COrv7UICtrl {
public:
  static constexpr int32_t kConfirmCue = 96;
  COrv7UICtrlACSelect();
  ~COrv7UICtrlACSelect() override;
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;
  void SetCtrlId() override { m_nId = 4; }
  void RequestClose() override { m_closeRequested = 1; }
  int32_t IsReleasable(int32_t nForce) override;
  void LoadSelection();
  int32_t CommitSelection();
  // The mode the game flow set, applied at the screen's start.
  void Apply() { m_nAppliedMode = m_selectMode; }
  bool IsReady() const { return m_bReady != 0; }
  static void SetSounds(const SUIACSelectSounds& sounds);
  static void SetHangarHooks(const SUIHangarHooks& hooks);
  // Once a frame: the hangar slots of the players, the view step, the hangar's lifecycle.
  void Update() override;
  // One player's hangar: state 0 idle, 1 shown, 2 leaving, 3 removing, 4 loading, 5 waiting,
  // 6 unloading.
  struct SHangarSlot {
    int32_t nState = 0;
    int32_t nShownAircraft = 0;
    int32_t nShownWeapon = -1;
    int32_t nPlayer = 0;
    int32_t nCountdown = 0;
    int32_t nDelay = -1;
    int32_t nWantedAircraft = 0;
    uint8_t abBlock[60] = {};
  };
  SHangarSlot m_slot[2];
  int32_t m_nHangarCountdown = 0;
  uint8_t m_bFadeRequest = 0;
  // The colour a movie button fill of that name takes (its colour info's, by slot name), 0 for
  // none; 1 hides the fill.
  uint32_t GetColor(const char* pszName) const { return m_colorInfo.GetColorByName(pszName); }

  bool IsHangarMode() const { return m_selectMode >= 0 && m_selectMode <= 2; }
  bool HasSecondPlayer() const { return m_selectMode == 1 || m_selectMode == 4 || m_selectMode == 6; }
  // Stores a request for the hangar when the id differs from the last one.
  void RequestHangarAircraft(int32_t nPlayer, int32_t nAircraftId);
  void RequestHangarWeapon(int32_t nPlayer, int32_t nWeapon);
  void SetViewKind(int32_t nKind);
  COrv7SavePropertySelectAircraft& Select(int32_t nPlayer) { return m_select[nPlayer != 0 ? 1 : 0]; }

  int32_t m_selectMode = 0;
  int32_t m_nAppliedMode = -1;
  uint8_t m_bReady = 1;
  int32_t m_closeRequested = 0;
  COrv7UISelectListCategory m_categoryList;
  COrv7UISelectListAircraft m_aircraftList;
  COrv7UISelectListWeapon m_weaponList;
  COrv7UIStatisticsGraph m_statsGraph;
  COrv7UIColorCustomizeInfo m_colorInfo;
  int32_t m_selectedCategory = -1;
  COrv7SavePropertySelectAircraft m_select[2];
  int32_t m_hangarState = 0;
  void* m_hangarObjects = nullptr;
  int32_t m_pendingAircraft[2] = {};
  int32_t m_pendingAircraftId[2] = {};
  int32_t m_pendingWeapon[2] = {};
  int32_t m_pendingWeaponId[2] = {};
  int32_t m_viewKind = 0;
  int32_t m_viewBusy = 0;
  int32_t m_hangarChanging = 0;
  int32_t m_viewAlt = 0;
  int32_t m_viewChanged = 0;
  float m_overlayAlpha = 0.0f;
  int32_t m_nMusicCue = 110;
  // The player the aircraft and weapon lists work for (0 or 1).
  int32_t m_nAircraftPlayer = 0;
  int32_t m_nWeaponPlayer = 0;

private:
  void StepSlot(SHangarSlot& slot);
  void PlaceSlot(SHangarSlot& slot);
  void StepView();
  void StepHangar();
  bool SlotsIdle() const;
  int32_t RunSelectionDialogs(int32_t nRestart);
  int32_t RunSchemeDialogs(int32_t nRestart);
  void SaveScheme();
  int32_t CurrentMission() const;
  int32_t m_nSelectDialog = 0;
  int32_t m_nSchemeDialog = 0;
};
