// The camera manager: the one object through which the game gets its camera. It owns the
// directors (0 game, 1 replay, 2 Dd, 3 hangar; the legacy game director is embedded but not
// registered), steps the current one each frame and keeps the view it yields.
#pragma once
#include <cstdint>

#include "game/camera/Camera.h"
#include "game/camera/CameraDdDirector.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraGameDirectorLegacy.h"
#include "game/camera/CameraHangarDirector.h"
#include "game/camera/CameraReplayDirector.h"

class COrv7CameraManager {
public:
  static constexpr int32_t kDirectorCount = 4;
  static constexpr int32_t kNoScreenEffectCamera = 57;

  // Registers the player-camera table (game resource item 4), sets the replay cameras' tuning
  // defaults and makes the singleton, then Initialize (1). Nothing when it exists.
  static void Create();
  static void Destroy();
  static bool Exists();
  // Null while no manager exists.
  static COrv7CameraManager* GetInstance();

  COrv7CameraManager(const COrv7CameraManager&) = delete;
  COrv7CameraManager& operator=(const COrv7CameraManager&) = delete;
  virtual ~COrv7CameraManager();

  // Resets both views, registers the directors, initialises them with nMode and selects 0.
  void Initialize(int32_t nMode);
  void SelectDirector(int32_t nIndex);
  void Update(float fDelta);
  void LateUpdate(float fDelta);
  // The current director's view into the current view.
  void RefreshView();
  CameraView& GetView() { return m_view; }
  const CameraView& GetView() const { return m_view; }
  // False while the replay director is current and refuses, or the game camera is 57.
  bool AllowsScreenEffects() const;
  // The current camera's target query: false when there is no camera; else the distance to its
  // target and a second value of the camera. The current camera kind: 1, 2, or 0 for any other.
  bool GetTargetDistance(float* pDistance, float* pValue) const;
  int32_t GetCurrentCameraKind() const;

  COrv7CameraDirector* GetCurrentDirector() const { return m_pCurrentDirector; }
  COrv7CameraDirector* GetPreviousDirector() const { return m_pPreviousDirector; }
  int32_t GetCurrentIndex() const { return m_nCurrentIndex; }

  CameraView m_view;
  // The cut-scene camera's pose as the cut-scene player last placed it.
  CameraView m_secondView;
  ORV::COrv7CameraGameDirector m_gameDirector;
  COrv7CameraGameDirectorLegacy m_legacyDirector;
  COrv7CameraDdDirector m_ddDirector;
  COrv7CameraReplayDirector m_replayDirector;
  COrv7CameraHangarDirector m_hangarDirector;
  // The finishing-shot view: running in state 2 while active; the weapon it follows.
  bool IsFinishingShotViewRunning() const { return m_nFinishingShotState == 2 && m_bFinishingShotActive; }
  void FollowFinishingShot(const void* pWeapon) { m_pFinishingShotWeapon = pWeapon; }
  int32_t m_nFinishingShotState = 0;
  bool m_bFinishingShotActive = false;
  const void* m_pFinishingShotWeapon = nullptr;
  COrv7CameraDirector* m_apDirectors[kDirectorCount] = {};
  // The camera's current screen shake as the HUD follows it (fractions of the screen); nothing
  // computes it yet.
  float m_afHudScreenOffset[2] = {0.0f, 0.0f};
  // The camera watching an object for the spectating HUD mode (not owned); nothing sets it yet.
  COrv7Camera* m_pWatchedCamera = nullptr;
  // The view type (0 third person, 1 cockpit, 2 HUD) the replay director writes each frame.
  int32_t m_nViewTypeWord = 0;

private:
  COrv7CameraManager();

  int32_t m_nCurrentIndex = 0;
  COrv7CameraDirector* m_pCurrentDirector = nullptr;
  COrv7CameraDirector* m_pPreviousDirector = nullptr;
};
