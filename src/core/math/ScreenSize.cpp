/*
 * Holds one width and height pair, which the screen getters and the render getters both return.
 */
#include "core/math/ScreenSize.h"

namespace zylib {
namespace {
float g_fWidth = 0.0f;
float g_fHeight = 0.0f;
}  // namespace

void SetScreenSize(float width, float height) {
  g_fWidth = width;
  g_fHeight = height;
}
float GetScreenWidth() { return g_fWidth; }
float GetScreenHeight() { return g_fHeight; }
float GetRenderWidth() { return g_fWidth; }
float GetRenderHeight() { return g_fHeight; }

}  // namespace zylib
