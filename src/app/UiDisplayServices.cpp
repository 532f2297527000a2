/*
 * Lets the menus list display modes, try one, commit it, and request antialiasing, vsync and
 * aspect. The one service object has no fields: sizes live in g_GraphicsSettings, mode lists in
 * DisplayModeList and the rest in the display settings. An odd list number means full-screen
 * sizes, an even one windowed sizes. TryMode changes the current sizes, and CommitSizes then
 * copies them over the saved ones.
 */
#include "app/UiDisplayServices.h"

#include <cstdio>

#include "app/settings/GfxSettings.h"
#include "engine/system/DisplayModeList.h"
#include "engine/system/DisplaySettings.h"
#include "engine/system/RenderHost.h"
#include "ui/UICtrlBasis.h"

namespace {

using VirtualGPU::DisplayModeList;

// Current sizes are the graphics record's display and windowed sizes, committed ones the
// values the settings file is written from.
class CUiDisplayServices final : public IOrv7UIDisplayServices {
public:
  int32_t GetModeCount(int32_t nList) override {
    return static_cast<int32_t>(DisplayModeList::Get().List(nList).size());
  }
  bool GetModeName(int32_t nList, int32_t nIndex, char* pszOut, uint32_t uBytes) override {
    const auto& list = DisplayModeList::Get().List(nList);
    // On false the buffer is left untouched, so the caller must test the result before reading it.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= list.size() || !pszOut || uBytes == 0) return false;
    // A label too long for the buffer is cut and still terminated: 8 bytes hold 7 characters.
    std::snprintf(pszOut, uBytes, "%s", list[static_cast<size_t>(nIndex)].label.c_str());
    return true;
  }
  void TryMode(int32_t nList, int32_t nIndex) override {
    const auto& list = DisplayModeList::Get().List(nList);
    // This check must precede the clamp, which would turn an empty list's last index into -1.
    if (list.empty()) return;
    if (nIndex < 0) nIndex = 0;
    // Out-of-range indices are clamped, not refused: in a list of 10, 12 becomes 9 and -3 becomes
    // 0.
    if (static_cast<size_t>(nIndex) >= list.size()) nIndex = static_cast<int32_t>(list.size()) - 1;
    const VirtualGPU::DisplayMode& m = list[static_cast<size_t>(nIndex)];
    GraphicsSettings& gs = g_GraphicsSettings;
    if (nList & 1) {
      // The size in force is saved before it is overwritten; the other order would lose it.
      gs.m_nSavedDisplayWidth = gs.m_nDisplayWidth;
      gs.m_nSavedDisplayHeight = gs.m_nDisplayHeight;
      gs.m_nDisplayWidth = static_cast<int32_t>(m.nWidth);
      gs.m_nDisplayHeight = static_cast<int32_t>(m.nHeight);
    } else {
      gs.m_nSavedWindowedWidth = gs.m_nWindowedWidth;
      gs.m_nSavedWindowedHeight = gs.m_nWindowedHeight;
      gs.m_nWindowedWidth = static_cast<int32_t>(m.nWidth);
      gs.m_nWindowedHeight = static_cast<int32_t>(m.nHeight);
    }
    gs.m_nRefreshRate = m.nRefreshRate;
    // The render core's requested sizes follow, so the next reset applies the mode.
    DisplayModeList::Get().SelectDisplayModeInList(nIndex, nList);
  }
  int32_t GetCurrentModeIndex(int32_t nList) override {
    const auto& list = DisplayModeList::Get().List(nList);
    if (list.empty()) return 0;
    const GraphicsSettings& gs = g_GraphicsSettings;
    const bool bFull = (nList & 1) != 0;
    const uint32_t w = static_cast<uint32_t>(bFull ? gs.m_nDisplayWidth : gs.m_nWindowedWidth);
    const uint32_t h = static_cast<uint32_t>(bFull ? gs.m_nDisplayHeight : gs.m_nWindowedHeight);
    // Full-screen modes must also match the refresh rate, so 1920x1080 at 60 and at 144 stay
    // distinct entries. Windowed modes match on size alone.
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].nWidth == w && list[i].nHeight == h && (!bFull || list[i].nRefreshRate == gs.m_nRefreshRate))
        return static_cast<int32_t>(i);
    // A size that is not in the list reports the last entry.
    return static_cast<int32_t>(list.size()) - 1;
  }
  int32_t GetStartupModeIndex() override { return DisplayModeList::Get().GetDesktopDisplayModeIndex(); }
  void CommitSizes() override {
    GraphicsSettings& gs = g_GraphicsSettings;
    gs.m_nSavedWindowedWidth = gs.m_nWindowedWidth;
    gs.m_nSavedWindowedHeight = gs.m_nWindowedHeight;
    gs.m_nSavedDisplayWidth = gs.m_nDisplayWidth;
    gs.m_nSavedDisplayHeight = gs.m_nDisplayHeight;
  }
  int32_t GetFullScreenInit() override { return g_GraphicsSettings.m_bFullScreen ? 1 : 0; }
  void RequestAntialias(float fLevel) override { QX::System::GetDisplaySettings().fScale = fLevel; }
  // Reads the applied field, not the requested one, so straight after RequestAntialias it can
  // still give the earlier level. Vsync is split the same way.
  float GetAntialias() override { return QX::System::GetDisplaySettings().fAppliedScale; }
  void RequestVsync(int32_t bOn) override { QX::System::GetDisplaySettings().bVsync = bOn ? 1 : 0; }
  int32_t GetVsync() override { return QX::System::GetDisplaySettings().bAppliedVsync ? 1 : 0; }
  void RequestAspect(int32_t nCode) override {
    // Codes 1 to 4 pass through; others, such as 7 or -1, become 0.
    QX::System::GetDisplaySettings().nAspectKind = nCode >= 1 && nCode <= 4 ? nCode : 0;
  }
};

CUiDisplayServices g_services;

}  // namespace

IOrv7UIDisplayServices& GetUiDisplayServices() { return g_services; }
void InstallUiDisplayServices() { COrv7UICtrlBasis::SetDisplayServices(&g_services); }
