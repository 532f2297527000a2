/*
 * Splits the HUD's calls between the container, the display and, in online modes, the online part.
 * The mode is asked again on every call, so it has to stay the same between Load and Unload.
 */
#include "game/hud/HudCommon.h"

#include "game/mission/PlayMode.h"

COrv7HudCommon::~COrv7HudCommon() = default;

void COrv7HudCommon::Load() {
  m_container.Load();
  if (COrv7PlayMode::IsOnline()) m_online.Load();
}

void COrv7HudCommon::Unload() {
  if (COrv7PlayMode::IsOnline()) m_online.Unload();
}

void COrv7HudCommon::Reset() {
  m_container.Reset();
  m_display.Reset();
  if (COrv7PlayMode::IsOnline()) m_online.Reset();
}

void COrv7HudCommon::Update(float fDelta) {
  m_container.Update(fDelta);
  m_display.Update(fDelta);
  if (COrv7PlayMode::IsOnline()) m_online.Update(fDelta);
}

void COrv7HudCommon::DrawMarkersAndOnline() {
  m_container.DrawTargetMarkers();
  if (COrv7PlayMode::IsOnline()) m_online.Draw();
}
