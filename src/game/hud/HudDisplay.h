// The HUD's display part: information messages in six classes, the mission-information banner,
// the mission timer, the event-area distance read-out, the tips and tutorial screens and the
// camera-focus hint.
#pragma once
#include <cstdint>

#include "game/hud/HudMissionInfo.h"

class COrv7HudParameter;

// One message definition: hidden, string-map entry, default time (s), style (0 steady normal,
// 1 blinking normal, 2 steady alert, 3 blinking alert).
struct HudMessageDef {
  int32_t bHidden;
  int32_t nEntry;
  float fDefaultTime;
  int32_t nStyle;
};
static_assert(sizeof(HudMessageDef) == 16);

class COrv7HudDisplay {
public:
  static constexpr int32_t kClasses = 6;
  static constexpr int32_t kIds = 26;
  static constexpr int32_t kNone = 25;
  static constexpr uint32_t kResultNotice = 0xF0000000u;
  static constexpr uint32_t kObjectiveNotice = 0xF0000001u;
  static constexpr float kNoDistance = 3.4028235e38f;

  explicit COrv7HudDisplay(COrv7HudParameter& parameter);
  virtual ~COrv7HudDisplay();

  void Reset();
  // Class of a message id: 0..5, 7 for the banner requests, 8 for anything else.
  static int32_t ClassOf(int32_t nId);
  // fTime 0 or less: the id's default time.
  void RequestMessage(int32_t nId, float fTime);
  int32_t GetMessage(int32_t nClass) const;
  int32_t IsMessageShown(int32_t nId) const;
  int32_t IsMessageLocked() const { return m_bExclusive; }
  float GetMessageTime(int32_t nClass) const;
  const HudMessageDef& GetDefinition(int32_t nId) const;

  void ShowTip(int32_t nMissionKey);
  void ShowStartTip();
  void SelectStartTip();
  void SetTipText(int32_t nText);
  int32_t IsTipShownLongEnough() const { return m_fTipsScreenTime >= 1.0f ? 1 : 0; }
  void StepTipsScreen();

  void Update(float fDelta);
  // Message 0 and the proximity tone from the arms manager's tracked weapons: 2 with one
  // within 600 units of the player, 1 with one farther, 0 with none (or while exclusive).
  void CheckProximityWarning();
  // Message 1 and the lock-on tone: the player chased by a DFM pursuer, aimed at by a ground
  // launcher (or, outside mission rules, targeted from within 1500 units); steady alert once a
  // pursuing AI aircraft is about to press.
  void CheckLockOnWarning();
  // Message 20 while a play-type-5 mission's selected kind-5 equipment is ready.
  void CheckSpecialWeaponReady();
  // Messages 2, 3, 7 by the player's warning level, 4 by the plane's status bits.
  void CheckPlayerWarnings();
  void UpdateAreaDistance();

  void DrawMessages();
  void DrawMessage(int32_t nId);
  void DrawClassTwoMessage();
  void DrawTimers();
  void DrawMissionTimer();
  void DrawAreaDistance();
  void DrawTipsScreen();
  void DrawTutorialScreen();
  void DrawFocusHint();

  COrv7HudMissionInfo& GetMissionInfo() { return m_banner; }
  const COrv7HudMissionInfo& GetMissionInfo() const { return m_banner; }

  COrv7HudMissionInfo m_banner;
  int32_t m_anId[kClasses];
  float m_afTime[kClasses];
  HudMessageDef m_aDefs[kIds];
  int32_t m_bExclusive = 0;
  int32_t m_bClassTwoHold = 0;
  float m_fTipOpeningTime = 0.0f;
  int32_t m_nTutorialStep = 0;
  uint32_t m_uTutorialTitle = 0;
  uint32_t m_uTutorialPopup = 0;
  float m_fTutorialPopupTime = 0.0f;
  uint32_t m_uTipsText = 0;
  float m_fTipsScreenTime = 0.0f;
  int32_t m_nPromptKind = 1;
  int32_t m_nTimerState = 0;
  float m_fTimerValue = 3600.0f;
  int32_t m_nBlinkCount = 0;
  int32_t m_nBlinkPhase = 0;
  int32_t m_nLockOnTone = 0;
  int32_t m_nProximityTone = 0;
  int32_t m_bAreaWarning = 0;
  float m_fAreaDistance = kNoDistance;
  int32_t m_nAreaIndex = 0;

private:
  COrv7HudParameter& m_parameter;
};
