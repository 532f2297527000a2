/*
 * Builds two sorted lists of display modes from the adapter, list 0 for windowed and list 1 for
 * full-screen use, and translates between list indices and the sizes in the settings. Bind has to
 * come first, since building, searching and selecting work through the pointers it stores.
 * Building refills a list in place; the index searches only read the lists, while selecting writes
 * the chosen mode into the settings and rebuilds both lists if the index does not fit.
 */
#include "engine/system/DisplayModeList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/system/DisplaySettings.h"

namespace VirtualGPU {

DisplayModeList& DisplayModeList::Get() {
  static DisplayModeList s_list;
  return s_list;
}

// Only the pointers are kept, so all three objects must outlive their use here; building a list
// may write through pDesktop.
void DisplayModeList::Bind(IDirect3D9* pD3D, QX::System::DisplaySettings* pSettings, D3DDISPLAYMODE* pDesktop) {
  m_pD3D = pD3D;
  m_pSettings = pSettings;
  m_pDesktop = pDesktop;
}

// Returns the number of modes, at least 1 after a completed build because of the fallback entry,
// or 0 when unbound or the desktop mode cannot be read. Only the lowest bit of nList counts.
int32_t DisplayModeList::BuildDisplayModeList(int32_t nList, bool bKeep) {
  if (!m_pD3D || !m_pSettings || !m_pDesktop) return 0;
  nList &= 1;
  const UINT nModes = m_pD3D->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
  // With full screen requested the stored desktop mode is left alone, as the adapter may then
  // report the full-screen mode instead.
  if (!m_pSettings->bRequestFullScreen) {
    D3DDISPLAYMODE mode{};
    if (FAILED(m_pD3D->GetAdapterDisplayMode(0, &mode))) return 0;
    *m_pDesktop = mode;
  }
  std::vector<DisplayMode>& list = m_aList[nList];
  list.clear();
  uint32_t nLowest = 0xFFFFFFFFu;
  for (UINT i = 0; i < nModes; ++i) {
    D3DDISPLAYMODE m{};
    if (FAILED(m_pD3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &m))) continue;
    uint32_t w = m.Width, h = m.Height, r = m.RefreshRate;
    // Taken before the size filter, so modes below 800x600 also count towards the lowest rate.
    if (r < nLowest) nLowest = r;
    if (w < 800 || h < 600) continue;
    if (nList == 0) {
      // One equal side is enough to drop a mode: on a 1920x1080 desktop without bKeep, 1280x1080
      // goes and 1600x900 stays.
      if (!bKeep && (w == m_pDesktop->Width || h == m_pDesktop->Height)) continue;
      if (w > m_pDesktop->Width || h > m_pDesktop->Height) continue;
      // Windows run at the desktop's rate, so 1280x720 at 60 and at 75 Hz become the same entry
      // and the duplicate check keeps one.
      r = m_pDesktop->RefreshRate;
    }
    const bool bDup = std::any_of(list.begin(), list.end(), [&](const DisplayMode& d) {
      return d.nWidth == w && d.nHeight == h && static_cast<uint32_t>(d.nRefreshRate) == r;
    });
    if (bDup) continue;
    char label[1000];
    std::snprintf(label, sizeof(label), "%dx%d %dHz\n", static_cast<int>(w), static_cast<int>(h), static_cast<int>(r));
    list.push_back(DisplayMode{w, h, static_cast<int32_t>(r), label});
  }
  // Without a mode to take the lowest rate from, the fallback runs at the adapter's current
  // rate (60 when the adapter reports no modes at all).
  if (list.empty()) {
    int32_t nRate = 60;
    if (nLowest != 0xFFFFFFFFu) nRate = static_cast<int32_t>(nLowest);
    else if (nModes) nRate = static_cast<int32_t>(m_pDesktop->RefreshRate);
    list.push_back(DisplayMode{800, 600, nRate, "VGA"});
  }
  // Ascending order puts the largest mode last, which is the entry IndexOf and
  // SelectDisplayModeInList fall back to.
  std::stable_sort(list.begin(), list.end(), [](const DisplayMode& a, const DisplayMode& b) {
    if (a.nWidth != b.nWidth) return a.nWidth < b.nWidth;
    if (a.nHeight != b.nHeight) return a.nHeight < b.nHeight;
    return a.nRefreshRate < b.nRefreshRate;
  });
  return static_cast<int32_t>(list.size());
}

int32_t DisplayModeList::BuildDisplayModeLists(bool bKeep) {
  if (BuildDisplayModeList(0, bKeep) <= 0) return 0;
  return BuildDisplayModeList(1, bKeep) > 0 ? 1 : 0;
}

// Returns 1 when the exact mode is listed. Otherwise it returns 0, having replaced all three
// values with the nearest mode, or left them alone when there are no settings or the list is
// empty.
int32_t DisplayModeList::FindBestDisplayMode(uint32_t* pWidth, uint32_t* pHeight, int32_t* pRefresh) const {
  if (!m_pSettings) return 0;
  const std::vector<DisplayMode>& list = m_aList[m_pSettings->bFullScreen ? 1 : 0];
  if (list.empty()) return 0;
  for (const DisplayMode& m : list)
    if (m.nWidth == *pWidth && m.nHeight == *pHeight && m.nRefreshRate == *pRefresh) return 1;
  const DisplayMode* pBest = &list[0];
  float fBest = INFINITY;
  for (const DisplayMode& m : list) {
    const float d = std::fabs(static_cast<float>(m.nWidth) - static_cast<float>(*pWidth));
    // Only width is compared, and a tie goes to the later entry: for 1300x700, a list with
    // 1280x720 and 1280x1024 as its nearest widths yields 1280x1024.
    if (d <= fBest) {
      fBest = d;
      pBest = &m;
    }
  }
  *pWidth = pBest->nWidth;
  *pHeight = pBest->nHeight;
  *pRefresh = pBest->nRefreshRate;
  return 0;
}

// A mode that is not found gives the last index, and an empty list gives 0, so the result alone
// does not prove a match.
int32_t DisplayModeList::IndexOf(int32_t nList, uint32_t w, uint32_t h, int32_t r, bool bRefresh) const {
  const std::vector<DisplayMode>& list = m_aList[nList & 1];
  if (list.empty()) return 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].nWidth == w && list[i].nHeight == h && (!bRefresh || list[i].nRefreshRate == r))
      return static_cast<int32_t>(i);
  return static_cast<int32_t>(list.size()) - 1;
}

int32_t DisplayModeList::GetCurrentDisplayModeIndex() const {
  if (!m_pSettings) return 0;
  const auto& s = *m_pSettings;
  const bool bFull = s.bRequestFullScreen != 0;
  return IndexOf(s.bFullScreen ? 1 : 0, bFull ? s.nFullWidth : s.nWindowWidth, bFull ? s.nFullHeight : s.nWindowHeight,
                 s.nRefreshRate, true);
}

int32_t DisplayModeList::GetDisplayModeIndex(int32_t nList) const {
  if (!m_pSettings) return 0;
  const auto& s = *m_pSettings;
  if (nList & 1) return IndexOf(1, s.nFullWidth, s.nFullHeight, s.nRefreshRate, true);
  // Entries of list 0 share one rate, so the size alone identifies them.
  return IndexOf(0, s.nWindowWidth, s.nWindowHeight, 0, false);
}

int32_t DisplayModeList::GetDesktopDisplayModeIndex() const {
  if (!m_pDesktop) return 0;
  return IndexOf(1, m_pDesktop->Width, m_pDesktop->Height, static_cast<int32_t>(m_pDesktop->RefreshRate), true);
}

void DisplayModeList::SelectDisplayModeInList(int32_t nIndex, int32_t nList) {
  if (!m_pSettings) return;
  nList &= 1;
  std::vector<DisplayMode>& list = m_aList[nList];
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= list.size()) {
    // The rebuild keeps desktop-sized modes and clears the same vector, so the reference above
    // stays valid, though indices from an earlier build may now mean other modes.
    if (BuildDisplayModeList(0, true) > 0) BuildDisplayModeList(1, true);
    if (list.empty()) return;  // nothing readable from the adapter: the settings stay
    // An index still out of range, negative ones included, selects the last mode: 99 in a list of
    // 12 becomes 11.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= list.size()) nIndex = static_cast<int32_t>(list.size()) - 1;
  }
  const DisplayMode& m = list[static_cast<size_t>(nIndex)];
  auto& s = *m_pSettings;
  if (nList == 1) {
    // The old size has to be saved before the new one overwrites it.
    s.nPrevFullWidth = s.nFullWidth;
    s.nPrevFullHeight = s.nFullHeight;
    s.nFullWidth = m.nWidth;
    s.nFullHeight = m.nHeight;
  } else {
    s.nPrevWindowWidth = s.nWindowWidth;
    s.nPrevWindowHeight = s.nWindowHeight;
    s.nWindowWidth = m.nWidth;
    s.nWindowHeight = m.nHeight;
  }
  // The index searches read nRefreshRate, which this leaves unchanged.
  s.nAppliedRefreshRate = m.nRefreshRate;
}

void DisplayModeList::SelectDisplayMode(int32_t nIndex) {
  if (m_pSettings) SelectDisplayModeInList(nIndex, m_pSettings->bFullScreen ? 1 : 0);
}

}  // namespace VirtualGPU
