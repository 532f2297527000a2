// What the flight HUD's parts share: the player aircraft, the HUD parameters, colours and layer.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {
class COrv7ObjBase;
class COrv7ObjPlayer;
}  // namespace ORV
class COrv7HudParameter;

namespace ORV::HudFlight {

// The current object manager's player object, null without one.
COrv7ObjBase* PlayerAircraft();
COrv7ObjPlayer* PlayerObject();
// The HUD object's parameters, null without a HUD.
COrv7HudParameter* Parameter();
// The normal colour, or the alert colour while the damage flash lasts.
uint32_t NormalColour();
uint32_t AlertColour();
uint32_t FriendlyColour();
// Layer 2 when the parameters' layer word is non-zero, else 1.
int32_t PartLayer();
// The HUD clock blink test: 1 in the even phases of the period, 0 in the odd ones.
int32_t IsBlinkOn(float fPeriod);
// 1 when setting 201 (unit system) is 0: knots and feet.
bool UsesImperialUnits();
// Dead (life bits 0x80007F) or inactive (activity bit 1 clear).
bool IsDeadOrInactive(const COrv7ObjBase* pObj);
// The camera's player view kind: 0 third person, 1 cockpit, 2 HUD.
int32_t PlayerViewKind();
// A direction projected like the nose offset: screen pixels, false when the depth term is at
// most 0.01.
bool ProjectDirection(const zylib::Vector4& direction, zylib::Vector2* pOut);

// The game text of a display-name or text id in the HUD's language; null for a negative id or
// when there is none.
const char16_t* DisplayText(int32_t nId);

}  // namespace ORV::HudFlight
