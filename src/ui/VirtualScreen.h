// The HUD's virtual 1280 x 720 layout fitted into the screen: the largest centred 16:9 area
// (pillar-boxed on wider screens, letter-boxed on taller ones). Screen size from zylib.
#pragma once

#include "core/math/Vector.h"

// The visible height of the HUD canvas in layout units.
extern float HudViewHeight;

// Horizontal and vertical lengths in screen pixels, without the centring offset.
float ScaleX(float x);
float ScaleY(float y);
// A length that keeps its proportions (the fitted area's pixels per virtual unit).
float ScaleUniform(float fLength);
// Virtual coordinates to pixels, centred.
float VirtualToScreenX(float x);
float VirtualToScreenY(float y);
zylib::Vector2 VirtualToScreenPoint(const zylib::Vector2& v);
// A virtual offset in pixels, without centring.
zylib::Vector2 VirtualToScreenSize(const zylib::Vector2& v);
// Screen width over the fitted width: above 1 on screens wider than 16:9, else 1.
float HudWideScale();
