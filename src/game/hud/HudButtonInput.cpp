/*
 * Runs a prompt's hold gauge as a small state machine: Start begins the hold, Update adds time
 * through ApplyRatio, and a full ratio makes the state completed. The next Update hides the prompt
 * and returns it to idle, so the owner has to read the completed state before that call.
 */
#include "game/hud/HudButtonInput.h"

#include "ui/HudRenderer.h"
#include "game/mission/MissionManager.h"

COrv7HudButtonInput::~COrv7HudButtonInput() = default;

void COrv7HudButtonInput::Init(int32_t nDrawObject, int32_t nButton, float fHoldTime) {
  m_nDrawObject = nDrawObject;
  m_nButton = nButton;
  // A positive hold time keeps the division in ApplyRatio defined.
  m_fHoldTime = fHoldTime <= 0.0f ? 0.0001f : fHoldTime;
}

void COrv7HudButtonInput::ApplyRatio(float t) {
  if (m_fHoldTime <= 0.0f) {
    // Only before Init: no division by zero.
    m_fRatio = t > 0.0f ? 1.0f : 0.0f;
  } else {
    m_fRatio = t / m_fHoldTime;
    if (m_fRatio > 1.0f) m_fRatio = 1.0f;
  }
  // The exact comparison works because the ratio was clamped to 1.0 just above.
  if (m_fRatio == 1.0f) m_nState = kCompleted;
}

void COrv7HudButtonInput::SetElapsed(float t) {
  if (t < 0.0f) t = 0.0f;
  if (t > m_fHoldTime) t = m_fHoldTime;
  m_fElapsed = t;
  ApplyRatio(m_fElapsed);
}

void COrv7HudButtonInput::Update(float fDelta) {
  switch (m_nState) {
    case kIdle:
      m_fElapsed = 0.0f;
      break;
    case kHolding:
      m_bVisible = 1;
      m_fElapsed += fDelta;
      ApplyRatio(m_fElapsed);
      break;
    case kCompleted:
      // Completed lasts until this Update; the elapsed time is cleared by the idle step after it.
      m_bVisible = 0;
      m_nState = kIdle;
      m_fRatio = 0.0f;
      break;
    default:
      break;
  }
}

void COrv7HudButtonInput::Draw() const {
  if (g_pMissionManager && g_pMissionManager->GetMissionState()->IsInTimedHold()) return;
  if (!m_bVisible) return;
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  const zylib::Vector2 position = {m_afPosition[0], m_afPosition[1]};
  const zylib::Vector2 scale = {1.0f, 1.0f};
  r->DrawObject(static_cast<uint32_t>(m_nDrawObject), position, nullptr, 0.0f, scale, 1.0f, nullptr, 1, 0);
}
