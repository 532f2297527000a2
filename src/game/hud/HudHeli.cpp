/*
 * Update decides from the player's condition and the manoeuvre flag whether the prompt is ready
 * and counts the time since then; Draw turns that time into a frame of the looping symbol. Both do
 * nothing unless the player flies a helicopter.
 */
#include "game/hud/HudHeli.h"

#include <cmath>

#include "ui/VirtualScreen.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/object/ObjPlayer.h"
#include "save/Property.h"

namespace {

namespace HF = ORV::HudFlight;

constexpr uint32_t kDeadBits = 0x80007F;
constexpr int32_t kLayer = 2;

// The player while it flies a helicopter, else null.
ORV::COrv7ObjPlayer* HeliPlayer() {
  ORV::COrv7ObjPlayer* p = HF::PlayerObject();
  return p && p->GetCategory() == ORV::kObjCategoryHeli ? p : nullptr;
}

}  // namespace

COrv7HudHeli::COrv7HudHeli() {
  m_prompt.Init(303, 8, 0.0f);
  const zylib::Vector2 at = VirtualToScreenPoint({640.0f, 450.0f});
  const float af[2] = {at.x, at.y};
  m_prompt.SetPosition(af);
}

COrv7HudHeli::~COrv7HudHeli() = default;

void COrv7HudHeli::Update(float fDelta) {
  ++m_nUpdates;
  ORV::COrv7ObjPlayer* p = HeliPlayer();
  if (!p) return;
  const bool bDead = (static_cast<uint32_t>(p->m_nCondition) & kDeadBits) != 0;
  m_bReady = !bDead && p->m_hud.bCanStartManeuver ? 1 : 0;
  if (m_bReady) {
    m_prompt.SetVisible(1);
    m_fReadyTime += fDelta;
  } else {
    m_prompt.SetVisible(0);
    m_prompt.Update(fDelta);
    // Back to zero, so the symbol starts from its first frame the next time.
    m_fReadyTime = 0.0f;
  }
}

void COrv7HudHeli::Draw() {
  ++m_nDraws;
  ORV::COrv7ObjPlayer* p = HeliPlayer();
  if (!p) return;
  // The button prompt belongs to mission 0 alone; the symbol below appears in any mission.
  if (COrv7Property::GetInstance().GetPlayRecord().m_nMissionId == 0) m_prompt.Draw();
  if (!m_bReady) return;
  // Ten frames a second over five frames, a loop of half a second: 0.73 gives 7, and 7 % 5 is
  // frame 2.
  const int32_t nFrame = static_cast<int32_t>(std::floor(m_fReadyTime * 10.0f)) % kSymbolFrames;
  COrv7HudFlightDraw::Get().SpriteItem(kSymbolObject, static_cast<uint32_t>(nFrame), p->m_hud.maneuverPoint,
                                       HF::NormalColour(), kLayer, false);
}
