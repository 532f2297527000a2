#include "game/input/ControllerManager.h"

void CControllerManagerX360::BuildKeyGlyphs() {}
void CControllerManagerX360::BuildKeyGlyphsAlt() {}
void CControllerManagerX360::ApplyLanguageKeyGlyphs() {}
