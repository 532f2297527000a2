// Back-buffer size as floats. The graphics settings loader stores the render size here once it
// has read its file; before that both read 0.
#pragma once

namespace zylib {

void SetScreenSize(float width, float height);
float GetScreenWidth();
float GetScreenHeight();
float GetRenderWidth();
float GetRenderHeight();

}  // namespace zylib
