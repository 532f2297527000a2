/*
 * Converts 1280 x 720 layout lengths and positions to screen pixels, reading the screen size on
 * each call so that a resolution change needs no update here. The Scale functions give plain
 * lengths; the VirtualToScreen functions for positions add the centring margin.
 */
#include "ui/VirtualScreen.h"

#include "core/math/ScreenSize.h"

float HudViewHeight = 720.0f;

namespace {
constexpr float kVirtualWidth = 1280.0f;
constexpr float kVirtualHeight = 720.0f;
constexpr float kWide = 16.0f / 9.0f;

// True when the screen is wider than 16:9 (the layout is fitted to the height).
bool IsWider(float w, float h) { return w > h * kWide; }
}  // namespace

float ScaleX(float x) {
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  // On 2560 x 1080 the fitted width is 1920, so x = 640 gives 960.
  if (IsWider(w, h)) return h * kWide * x / kVirtualWidth;
  return w * x / kVirtualWidth;
}

float ScaleY(float y) {
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  if (IsWider(w, h)) return h * y / kVirtualHeight;
  return w * (9.0f / 16.0f) * y / kVirtualHeight;
}

float ScaleUniform(float fLength) {
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  const float a = h * kWide;
  if (w < a) return fLength * w / kVirtualWidth;
  if (w > a) return fLength * h / kVirtualHeight;
  return fLength * w * 0.5625f / kVirtualHeight;
}

float VirtualToScreenX(float x) {
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  // Half the unused width goes on the left: (2560 - 1920) / 2 = 320.
  if (IsWider(w, h)) return (w - h * kWide) * 0.5f + ScaleX(x);
  return ScaleX(x);
}

float VirtualToScreenY(float y) {
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  // On 1280 x 1024 the fitted height is 720, leaving a margin of 152 above.
  if (w < h * kWide) return (h - w * (9.0f / 16.0f)) * 0.5f + ScaleY(y);
  return ScaleY(y);
}

zylib::Vector2 VirtualToScreenPoint(const zylib::Vector2& v) { return {VirtualToScreenX(v.x), VirtualToScreenY(v.y)}; }

zylib::Vector2 VirtualToScreenSize(const zylib::Vector2& v) { return {ScaleX(v.x), ScaleY(v.y)}; }

float HudWideScale() {
  const float w = zylib::GetScreenWidth(), h = zylib::GetScreenHeight();
  // The height test keeps a zero height out of the division.
  if (h > 0.0f && IsWider(w, h)) return w / (h * kWide);
  return 1.0f;
}
