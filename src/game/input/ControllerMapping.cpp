// The device-to-virtual-controller mappings and the glyph tables are built by the binding
// code; until then every device maps to nothing and the glyph tables stay empty, so the
// virtual controllers read as cleared.
#include "game/input/ControllerManager.h"

void CControllerManagerX360::MapPad(const void*, QX::QxInputSlotState&) {}
void CControllerManagerX360::MapFlightStick(int32_t, const void*, QX::QxInputSlotState&) {}
void CControllerManagerX360::MapKeyboard(int32_t, const void*, QX::QxInputSlotState&) {}
void CControllerManagerX360::MapMouse(int32_t, const void*, QX::QxInputSlotState&) {}
void CControllerManagerX360::MapJoystick(int32_t, const void*, const char*, QX::QxInputSlotState&) {}
void CControllerManagerX360::BuildKeyGlyphs() {}
void CControllerManagerX360::BuildKeyGlyphsAlt() {}
void CControllerManagerX360::ApplyLanguageKeyGlyphs() {}
