// The graphics settings: the process-wide record read from and written to "gfx_settings.ini" in
// the Documents folder's "VESKO\DRVT" folder.
#pragma once
#include <cstdint>

enum EAspectKind : int32_t {
  ASPECT_AUTO = 0,
  ASPECT_4_3 = 1,
  ASPECT_16_9 = 2,
  ASPECT_16_10 = 3,
  ASPECT_235_1 = 4,
};

struct GraphicsSettings {
  int32_t m_nDisplayWidth = 0;  // full-screen resolution, pixels
  int32_t m_nDisplayHeight = 0;
  int32_t m_nWindowedWidth = 0;  // client size in windowed mode
  int32_t m_nWindowedHeight = 0;
  int32_t m_nRefreshRate = 0;  // hertz
  int32_t m_nAspectKind = ASPECT_AUTO;
  float m_fAntialias = 1.0f;  // supersampling factor of the render size
  bool m_bFullScreen = false;         // "fullscreen_init": the window opens full screen
  bool m_bRequestFullScreen = false;  // toggled by Alt+Enter
  bool m_bVsync = true;
  bool m_bFakeFullScreen = false;  // "fake_fullscreen": full screen covers the desktop rectangle

  // Back-buffer size: chosen resolution times antialias.
  uint32_t m_nRenderWidth = 0;
  uint32_t m_nRenderHeight = 0;
  float m_fRenderWidth = 0.0f;
  float m_fRenderHeight = 0.0f;
  float m_fRenderAspect = 1.7777778f;  // render width / height

  // Fixed virtual resolution of the 2D layers, and half of it.
  int32_t m_nBaseWidth = 1280;
  int32_t m_nBaseHeight = 720;
  float m_fBaseWidth = 1280.0f;
  float m_fBaseHeight = 720.0f;
  int32_t m_nHalfBaseWidth = 640;
  int32_t m_nHalfBaseHeight = 360;
  float m_fHalfBaseWidth = 640.0f;
  float m_fHalfBaseHeight = 360.0f;

  // The values SaveGraphicsSettings writes (with m_bFullScreen and m_bFakeFullScreen).
  bool m_bSavedVsync = true;
  int32_t m_nSavedRefreshRate = 0;
  int32_t m_nSavedAspectKind = ASPECT_AUTO;
  float m_fSavedAntialias = 1.0f;
  int32_t m_nSavedDisplayWidth = 0;
  int32_t m_nSavedDisplayHeight = 0;
  int32_t m_nSavedWindowedWidth = 0;
  int32_t m_nSavedWindowedHeight = 0;
};

// The process-wide record.
extern GraphicsSettings g_GraphicsSettings;

// Reads "gfx_settings.ini" into g_GraphicsSettings, creating the "DRVT" folder (only that last
// level) on the way. The desktop mode is the adapter's current display mode read at window
// creation; a missing or unreadable file falls back to it. Systems older than version 5.2 do not
// allow full screen. Always returns true.
bool LoadGraphicsSettings(uint32_t nDesktopWidth, uint32_t nDesktopHeight, uint32_t nDesktopRefreshRate);
// Writes the record back (to a new file that then replaces the old one); false when the file could
// not be opened for writing or written.
bool SaveGraphicsSettings();

// Text of an aspect kind as written to the file ("auto" for unknown kinds).
const char* GetAspectKindText(int32_t nAspectKind);
