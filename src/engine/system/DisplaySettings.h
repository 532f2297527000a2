// The render context's view of the display settings: the requested values the shell's settings
// file and options screen set, the applied copies, and the values derived when a mode is
// applied. The shell fills the requested values and reads back the derived ones through the
// render host (RenderHost.h).
#pragma once
#include <cstdint>

namespace QX::System {

// Aspect kinds: 0 from the render size, 1 4:3, 2 16:9, 3 16:10, 4 2.35:1.
struct DisplaySettings {
  // Requested ("fullscreen_init", "display_resolution", "display_resolution_windowed",
  // "refresh_rate", "vsync", "antialias", "aspect_ratio", "fake_fullscreen").
  int32_t bRequestFullScreen = 0;
  uint32_t nFullWidth = 1280, nFullHeight = 720;
  uint32_t nWindowWidth = 1280, nWindowHeight = 720;
  int32_t nRefreshRate = 60;
  int32_t bVsync = 1;
  float fScale = 1.0f;
  int32_t nAspectKind = 0;
  int32_t bFakeFullScreen = 0;
  // Applied copies and the current full-screen flag.
  int32_t nAppliedRefreshRate = 60;
  int32_t bAppliedVsync = 1;
  float fAppliedScale = 1.0f;
  int32_t nAppliedAspectKind = 0;
  int32_t bFullScreen = 0;
  // Sizes a mode selection moved aside.
  uint32_t nPrevFullWidth = 0, nPrevFullHeight = 0;
  uint32_t nPrevWindowWidth = 0, nPrevWindowHeight = 0;
  // The desktop (1280x720 until the window set-up reads the adapter).
  uint32_t nDesktopWidth = 1280, nDesktopHeight = 720;
  // Derived by the render context.
  uint32_t nRenderWidth = 0, nRenderHeight = 0;
  float fRenderWidth = 0.0f, fRenderHeight = 0.0f;
  int32_t nHalfDesktopWidth = 640, nHalfDesktopHeight = 360;
  float fHalfDesktopWidth = 640.0f, fHalfDesktopHeight = 360.0f;
  float fDesktopWidth = 1280.0f, fDesktopHeight = 720.0f;
  float fAspectRatio = 16.0f / 9.0f;
  uint8_t bApplying = 0;
  int32_t anSavedRect[4] = {0, 0, 0, 0};  // left, top, right, bottom of the window
};

}  // namespace QX::System
