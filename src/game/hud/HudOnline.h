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

  COrv7HudOnline() { Reset(); }
  virtual ~COrv7HudOnline() = default;
  void Load() {}
  void Unload() {}
  void Reset();
  void Update(float fDelta);
  // Only while online: squad-mate indicators unless the rule is the battle royal.
  void Draw();
  // Edge indicators of the off-screen squad mates (same team and squad as the local player).
  void DrawSquadMates();
  void DrawLogAndScoreboard() { m_log.Draw(); }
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
