// The online battle part of the HUD's common part: the strategy log, the state of the session's
// battle rule, the banners and status callouts of the battle events.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudBattleRule.h"
#include "game/hud/HudFieldLocator.h"
#include "game/hud/HudStrategyLog.h"

class COrv7HudOnline {
public:
  enum : int32_t { kRuleCapital = 1, kRuleBattleRoyal = 2, kRuleDomination = 4 };
  static constexpr float kBannerTime = 1.2f;
  // No callout shows.
  static constexpr int32_t kNoSlot = -1;

  COrv7HudOnline() {
    m_capital.SetLog(&m_log);
    Reset();
  }
  COrv7HudOnline(const COrv7HudOnline&) = delete;
  COrv7HudOnline& operator=(const COrv7HudOnline&) = delete;
  virtual ~COrv7HudOnline() = default;
  void Load() {}
  void Unload() {}
  void Reset();
  void Update(float fDelta);
  // Only while online: squad-mate indicators unless the rule is the battle royal.
  void Draw();
  // Edge indicators of the off-screen squad mates (same team and squad as the local player).
  void DrawSquadMates();
  // The strategy log and the rule's display, without the online test.
  void DrawLogAndScoreboard() {
    m_log.Draw();
    DrawRuleDisplay();
  }
  // The rule's markers and scoreboard: capital battle, battle royal or domination.
  void DrawRuleDisplay();
  // The respawn, battle-state and help callouts of this frame.
  void DrawStatusCallouts();
  // A framed caption around the text of a string-map slot below the screen centre, its pointer on
  // side 0 (left), 1 (right), 2 (bottom) or 3 (top).
  void DrawCallout(int32_t nSide, int32_t nSlot, uint32_t uColour);
  // The mission clock, " mm:ss".
  void DrawMissionClock();
  void DrawCapitalBoard();
  void DrawRoyalBoard();
  void DrawDominationBoard();
  COrv7HudStrategyLog& GetLog() { return m_log; }
  // The capital battle's own critical flag: 0 while no capital battle runs.
  int32_t IsOwnCapitalCritical() const;
  // The string-map slot of the respawn callout this frame (52 or 53), kNoSlot when hidden.
  int32_t RespawnCalloutSlot() const;
  // The box of a callout around its measured text: at least 140 wide and 22 high, centred.
  static void CalloutBox(zylib::Vector2* pTopLeft, zylib::Vector2* pBottomRight);

  COrv7HudFieldLocator m_locator;
  COrv7HudStrategyLog m_log;
  COrv7HudCapitalBattle m_capital;
  COrv7HudDominationBattle m_domination;
  COrv7HudBattleRoyal m_royal;
  float m_fEventClock = 0.0f;
  float m_fBannerA = 0.0f, m_fBannerB = 0.0f;
  int32_t m_nBannerVariant = 1;
  int32_t m_nEvent = 0;
};
