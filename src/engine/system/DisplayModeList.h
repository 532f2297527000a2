// The display modes the game offers: list 0 of window sizes that fit on the desktop and list 1
// of the adapter's full-screen modes, both at least 800x600, ascending by width, height and
// refresh rate.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"

namespace QX::System {
struct DisplaySettings;
}

namespace VirtualGPU {

struct DisplayMode {
  uint32_t nWidth;
  uint32_t nHeight;
  int32_t nRefreshRate;
  std::string label;  // "%dx%d %dHz\n", or "VGA" for the fallback
};

class DisplayModeList {
public:
  static DisplayModeList& Get();
  // The adapter (adapter 0), the settings and the desktop mode the lists read and write.
  void Bind(IDirect3D9* pD3D, QX::System::DisplaySettings* pSettings, D3DDISPLAYMODE* pDesktop);

  int32_t BuildDisplayModeList(int32_t nList, bool bKeepDesktopSized);
  int32_t BuildDisplayModeLists(bool bKeepDesktopSized);
  // 1 when the list of the current full-screen state holds the exact mode; else the values
  // become the mode of the closest width (the last of equals) and the result is 0. An empty
  // list leaves the values and answers 0.
  int32_t FindBestDisplayMode(uint32_t* pWidth, uint32_t* pHeight, int32_t* pRefresh) const;
  int32_t GetCurrentDisplayModeIndex() const;
  int32_t GetDisplayModeIndex(int32_t nList) const;
  int32_t GetDesktopDisplayModeIndex() const;
  void SelectDisplayModeInList(int32_t nIndex, int32_t nList);
  void SelectDisplayMode(int32_t nIndex);
  const std::vector<DisplayMode>& List(int32_t nList) const { return m_aList[nList & 1]; }

private:
  int32_t IndexOf(int32_t nList, uint32_t w, uint32_t h, int32_t r, bool bRefresh) const;
  IDirect3D9* m_pD3D = nullptr;
  QX::System::DisplaySettings* m_pSettings = nullptr;
  D3DDISPLAYMODE* m_pDesktop = nullptr;
  std::vector<DisplayMode> m_aList[2];
};

}  // namespace VirtualGPU
