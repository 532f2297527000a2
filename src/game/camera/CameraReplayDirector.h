// The replay director: films a replay while it plays back, either through the camera the player
// used (game view, mode 0, the embedded game-replay director) or by cutting between its own shot
// cameras picked at random by what happens around the playback time (director view, mode 1).
// Every camera it shows is a member.
#pragma once
#include <cstdint>

#include "game/camera/CameraDirector.h"
#include "game/camera/CameraGameReplayDirector.h"
#include "game/camera/CameraPlayerCameras.h"
#include "game/camera/CameraReplayAttach.h"
#include "game/camera/CameraReplayFree.h"
#include "game/camera/CameraReplayPass.h"

class COrv7CameraReplayDirector : public COrv7CameraDirector {
public:
  static constexpr int32_t kShotCount = 29;
  static constexpr int32_t kShotsPerFrame = 8;  // shot changes one frame may make
  static constexpr int32_t kSettingKey = 900;

  COrv7CameraReplayDirector();
  ~COrv7CameraReplayDirector() override;

  int32_t GetCameraNumber() const override { return m_nCurrentKind; }
  void Initialize(int32_t nMode) override;
  void Finalize() override;
  void Update(float fDelta) override;
  void LateUpdate(float fDelta) override;
  void GetView(CameraView* pView) const override;
  void OnEnter(COrv7CameraDirector* pPrevious) override;
  void OnLeave(COrv7CameraDirector* pNext) override;

  void Restart();
  int32_t GetMode() const { return m_nMode > 1 ? 1 : m_nMode; }
  bool IsGameViewShown() const { return m_bUseGameView || m_fLingerTimer > 0.0f; }
  // The camera manager's screen-effect test: only while the game view is shown.
  bool AllowsScreenEffects() const { return IsGameViewShown(); }
  void ChooseNextShot();
  virtual int32_t PickAutoShot();
  void SelectShot(int32_t nKind);
  void HandleViewerInput();
  void UpdateEventWatch(float fDelta);
  // The shot camera of a kind, null when the table has none.
  COrv7Camera* FindShot(int32_t nKind) const;
  // The hand-overs of kinds 76 and 96.
  void SetArmsHandOver(ORV::COrv7ObjBase* pObj) { m_handOver.Set(pObj); }
  void SetShootDownHandOver(float fTime) { m_fHandOverValue = fTime; }

  COrv7CameraThirdPerson m_thirdPerson;
  COrv7CameraHud m_hud;
  COrv7CameraCockpit m_cockpit;
  COrv7CameraAreaOut m_areaOut;
  COrv7CameraArms m_arms;
  COrv7CameraAllDeg m_allDeg;
  COrv7CameraLevelMove m_levelMove;
  COrv7CameraFrontRear m_frontRear;
  COrv7CameraPassFront m_passFront;
  COrv7CameraPassFix m_passFix;
  COrv7CameraPassFollow m_passFollow;
  COrv7CameraSky m_sky;
  COrv7CameraGround m_ground;
  COrv7CameraShootDown m_shootDown;
  COrv7CameraGroundObj m_groundObj;
  COrv7CameraTarget m_target;
  COrv7CameraMissileLCloseUp m_missileL;
  COrv7CameraMissileRCloseUp m_missileR;
  COrv7CameraGunLCloseUp m_gunL;
  COrv7CameraGunRCloseUp m_gunR;
  COrv7CameraHeadOn m_headOn;
  COrv7CameraHiTurn m_hiTurn;
  COrv7CameraHiTurnPass m_hiTurnPass;
  COrv7CameraAccelerate m_accelerate;
  COrv7CameraDecelerate m_decelerate;
  COrv7CameraOnBoard m_onBoard;
  COrv7CameraZoomOut m_zoomOut;
  COrv7CameraCrash m_crash;
  COrv7CameraNpcThirdPerson m_npcThirdPerson;

  struct Shot {
    int32_t nKind;
    COrv7Camera* pCamera;
  };
  Shot m_aShots[kShotCount];

  int32_t m_nCurrentKind = -1;
  int32_t m_nPendingKind = -1;
  int32_t m_nMode = 0;
  int32_t m_anTableIndex[2] = {0, 0};
  float m_fShotElapsed = 0.0f;
  uint8_t m_bHold = 0;
  CameraObjDesc m_handOver;  // kind 76
  float m_fHandOverValue = 3.4028235e38f;  // kind 96
  float m_fCloseUpCooldown = 0.0f;
  float m_fLingerTimer = 0.0f;

  COrv7CameraGameReplayDirector m_gameReplay;

  int32_t m_nWatchState = 0;
  int32_t m_nWatchedUnit = 0;
  float m_fWatchTimer = 0.0f;
  uint8_t m_bUseGameView = 0;
  int32_t m_nSavedSetting = -1;
  int32_t m_nLastChosen = -1;

  zylib::Vector4 m_vLastPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vMotionDelta = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_bCut = 0;
  uint8_t m_bHavePrevious = 0;
  int32_t m_nSightQuery = -1;

private:
  void PreUpdate(float fDelta);
  bool CanSelect() const;
};
