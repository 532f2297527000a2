// Arbitrary bytes as gfx_settings.ini: the load must give a record the window and device can use
// (finite sizes and ratio, a known aspect kind, a positive factor), the save and a second load
// must give the same record, and the line reader's own calls must stay inside their buffers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppFuzzFolder.h"
#include "app/settings/GfxSettings.h"
#include "app/settings/SettingsStream.h"
#include "common/FuzzInput.h"

namespace {

void CheckRecord(const GraphicsSettings& gs) {
  if (gs.m_nAspectKind < ASPECT_AUTO || gs.m_nAspectKind > ASPECT_235_1) std::abort();
  if (!(std::isfinite(gs.m_fAntialias) && gs.m_fAntialias > 0.0f)) std::abort();
  if (!std::isfinite(gs.m_fRenderAspect) || !std::isfinite(gs.m_fRenderWidth) || !std::isfinite(gs.m_fRenderHeight))
    std::abort();
  if (gs.m_fRenderWidth != static_cast<float>(gs.m_nRenderWidth)) std::abort();
  const int32_t nChosen = gs.m_bFullScreen ? gs.m_nDisplayWidth : gs.m_nWindowedWidth;
  const float fWidth = static_cast<float>(static_cast<uint32_t>(nChosen)) * gs.m_fAntialias;
  // A factor that overflows falls back to 1 and the chosen width as it is (which the float
  // product can round past).
  const bool bFallback = gs.m_fAntialias == 1.0f && gs.m_nRenderWidth == static_cast<uint32_t>(nChosen);
  if (fWidth < 4294967296.0f && !bFallback && gs.m_nRenderWidth != static_cast<uint32_t>(fWidth)) std::abort();
}

bool Same(const GraphicsSettings& a, const GraphicsSettings& b) {
  // The factor is written with six significant digits.
  const float fTolerance = 1e-5f * std::fabs(a.m_fAntialias);
  return a.m_nDisplayWidth == b.m_nDisplayWidth && a.m_nDisplayHeight == b.m_nDisplayHeight &&
         a.m_nWindowedWidth == b.m_nWindowedWidth && a.m_nWindowedHeight == b.m_nWindowedHeight &&
         a.m_nRefreshRate == b.m_nRefreshRate && a.m_nAspectKind == b.m_nAspectKind &&
         std::fabs(a.m_fAntialias - b.m_fAntialias) <= fTolerance && a.m_bFullScreen == b.m_bFullScreen &&
         a.m_bVsync == b.m_bVsync && a.m_bFakeFullScreen == b.m_bFakeFullScreen;
}

void TouchText(const char* p) {
  if (p == nullptr) return;
  const size_t n = std::strlen(p);
  if (n >= CSettingsReader::kBufferSize) std::abort();
  fuzzinput::TouchBytes(p, n);
}

// The reader's calls the two settings functions leave out: lines, counts, tokens of every kind,
// and look-ups by the keys the file itself holds.
void ReadEveryWay() {
  const std::string path = appfuzz::Home() + "/Documents/VESKO/DRVT/gfx_settings.ini";
  const std::u16string wide(path.begin(), path.end());
  CSettingsReader reader(wide.c_str());
  if (!reader.IsOpen()) std::abort();
  const int32_t nLines = reader.CountLines();
  std::string keys[4];
  int32_t nKeys = 0, nRead = 0;
  while (reader.ReadLine() && nRead < 64) {
    ++nRead;
    for (int32_t i = 0; i < 4; ++i) {
      TouchText(reader.GetTokenString(i));
      volatile uint32_t n = static_cast<uint32_t>(reader.GetTokenInt(i)) + static_cast<uint32_t>(reader.GetTokenInt(i, " x"));
      volatile float f = reader.GetTokenFloat(i);
      volatile bool b = reader.GetTokenBool(i);
      (void)n, (void)f, (void)b;
    }
    if (const char* pKey = reader.GetTokenString(0); pKey != nullptr && nKeys < 4) keys[nKeys++] = pKey;
  }
  if (nRead > nLines) std::abort();
  for (int32_t k = 0; k < nKeys; ++k)
    for (int32_t i = 0; i < 3; ++i) {
      TouchText(reader.FindValueDefault(keys[k].c_str(), i));
      TouchText(reader.FindValue(keys[k].c_str(), i, " x"));
      TouchText(reader.GetToken(i, " ,="));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  appfuzz::MakeHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  appfuzz::Write("Documents/VESKO/DRVT/gfx_settings.ini", pData, nSize);
  ReadEveryWay();
  LoadGraphicsSettings(1920, 1080, 60);
  CheckRecord(g_GraphicsSettings);
  const GraphicsSettings first = g_GraphicsSettings;
  if (!SaveGraphicsSettings()) std::abort();
  LoadGraphicsSettings(1920, 1080, 60);
  CheckRecord(g_GraphicsSettings);
  if (!Same(first, g_GraphicsSettings)) std::abort();
  return 0;
}
