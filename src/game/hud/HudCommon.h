// The HUD part every mode uses: the display (messages, banner, timers, tips), the target-marker
// container and the online part.
#pragma once

#include "game/hud/HudContainer.h"
#include "game/hud/HudDisplay.h"
#include "game/hud/HudOnline.h"

class COrv7HudCommon {
public:
  explicit COrv7HudCommon(COrv7HudParameter& parameter) : m_display(parameter) {}
  virtual ~COrv7HudCommon();

  void Load();
  void Unload();
  void Reset();
  void ResetContainer() { m_container.Reset(); }
  void Update(float fDelta);
  void DrawMarkersAndOnline();

  COrv7HudDisplay& GetDisplay() { return m_display; }
  COrv7HudContainer& GetContainer() { return m_container; }
  COrv7HudOnline& GetOnline() { return m_online; }

  COrv7HudDisplay m_display;
  COrv7HudContainer m_container;
  COrv7HudOnline m_online;
};
