/*
 * Turns one-frame requests into calls on the overlay movie and opens the aircraft-selection
 * screen. RequestDemoUi sets request flags on controller 9; Update compares the gaze and
 * free-camera flags with what it last showed, calls the movie and clears the requests. A gaze
 * button or the free-camera mark therefore stays up only while its request is repeated before each
 * update. The skip press travels the other way: a movie message sets a flag that IsDemoSkipPressed
 * reads. SelectSceneText has to run before the Update that handles a caption request, because
 * Update sends the current row's text.
 */
#include "ui/UICtrlDemo.h"

#include <cstdio>

#include "app/info/InfoTables.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "save/Property.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UIManager.h"

namespace {

// The key and variant pick a row, nText is the number sent to the movie, and nStep is added to the
// row after its caption was shown. A step of 0 makes the next caption request show the same text
// again.
struct SSceneText {
  int32_t nKey;
  uint8_t bVariant;
  int32_t nText;
  int32_t nStep;
};

// Row 0 doubles as the fallback when no row matches. Rows left out of this list would be zeroed
// and look like copies of row 0.
constexpr SSceneText kSceneTexts[COrv7UICtrlDemo::kSceneTextRows] = {
    {0, 0, 0, 0},   {2, 1, 1, 0},   {2, 0, 2, 0},   {3, 1, 3, 0},   {4, 0, 4, 0},   {5, 1, 5, 0},
    {5, 0, 6, 0},   {6, 0, 7, 0},   {7, 1, 8, 0},   {7, 0, 9, 0},   {8, 1, 10, 0},  {9, 1, 11, 0},
    {9, 0, 12, 0},  {10, 0, 13, 0}, {11, 0, 14, 0}, {12, 1, 15, 0}, {12, 0, 16, 0}, {14, 1, 17, 0},
    {14, 0, 18, 0}, {16, 1, 20, 0}, {17, 0, 24, 0}, {18, 0, 21, 0}, {19, 0, 22, 0}, {0, 1, 23, 0},
};

constexpr const char* kGazeArgs[3] = {"0", "1", "2"};
constexpr int32_t kSkipPressed = 1200;
constexpr int32_t kACSelectCtrl = 4;
constexpr int32_t kACSelectMovie = 3000;
constexpr uint32_t kSelectionPackage = 0xB3CA07F1u;

// Requests 11 and 12: the aircraft-selection screen, its controller set to the selection's mode
// (12: 6 with a linked mission, else 5; 11: 4 or 3) and its movie, unless it already plays.
void OpenAircraftSelection(COrv7UIManager& ui, int32_t nKind) {
  auto* pSelect = static_cast<COrv7UICtrlACSelect*>(ui.FindCtrl(kACSelectCtrl));
  if (!pSelect) pSelect = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(kACSelectCtrl));
  // A selection movie that already plays keeps its mode, since nothing below is run for it.
  if (!pSelect || ui.FindMovieByDataId(kACSelectMovie)) return;
  if (ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::GetUserInterfaceResourceGroup()) {
    ORV::COrv7Resource* r = pGroup->FindResource(ORV::MakeDplResourceKey(kSelectionPackage), true);
    // The kind must be checked before the cast below, which does no check of its own. If the
    // package is not ready, its UI data is skipped and the movie is still requested.
    if (r && r->GetKind() == ORV::kResourceKindDpl && r->IsLoaded()) {
      CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
      if (p && p->IsBegun() && p->GetItemCount() > 0)
        if (CDplPackage* pSub = p->GetSubPackage(0)) ui.LoadUIData(pSub, 0);
    }
  }
  const int32_t nMission = GetCurrentMissionKey(COrv7Property::GetInstance());
  const bool bLinked = ORV::COrv7MissionInformation::GetInstance().GetLinkedMission(nMission) != 0;
  pSelect->m_selectMode = nKind == 12 ? (bLinked ? 6 : 5) : (bLinked ? 4 : 3);
  // The mode is set first, so Apply and the movie work with the new one.
  pSelect->Apply();
  ui.LoadMovie(kACSelectMovie, 0, nullptr, 1);
}

}  // namespace

// A handle above 0 is not enough, since the manager may have dropped the movie meanwhile; it must
// still find it.
bool COrv7UICtrlDemo::IsMoviePlaying() const {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  return m_nMovieHandle > 0 && ui.FindMovie(static_cast<uint32_t>(m_nMovieHandle)) != nullptr;
}

int32_t COrv7UICtrlDemo::Open() {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  if (!IsMoviePlaying()) m_nMovieHandle = static_cast<int32_t>(ui.LoadMovie(kMovie, 0, nullptr, 1));
  return m_nMovieHandle > 0 ? 0 : -1;
}

void COrv7UICtrlDemo::Close() {
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  if (IsMoviePlaying()) ui.UnloadMovie(static_cast<uint32_t>(m_nMovieHandle));
  m_nMovieHandle = 0;
}

void COrv7UICtrlDemo::OnMovieMessage(void*, int32_t nMessageId, SUIMovieValue*, int32_t, const SUIMovieValue*) {
  // The flag stays set until the next request to show or hide the skip prompt clears it.
  if (nMessageId == kSkipPressed) m_bSkipPressed = 1;
}

// For example, key 5 with variant 1 gives row 5 and with variant 0 row 6. Key 3 exists only with
// variant 1, so key 3 with variant 0 ends on row 0.
void COrv7UICtrlDemo::SelectSceneText(int32_t nKey, int32_t nVariant) {
  m_nSceneRow = 0;
  for (int32_t i = 0; i < kSceneTextRows; ++i)
    if (kSceneTexts[i].nKey == nKey && kSceneTexts[i].bVariant == nVariant) {
      m_nSceneRow = i;
      return;
    }
}

void COrv7UICtrlDemo::Update() {
  // The shown flags count too: when the requests stop, one more update has to run to send the hide
  // calls.
  bool bAny = m_bSceneText || m_bFreeCameraShow || m_bFreeCameraShown || m_bSkipShow || m_bSkipHide;
  for (int32_t n = 0; n < 3; ++n) bAny = bAny || m_abGazeShow[n] || m_abGazeShown[n] || m_abGazePress[n];
  if (!bAny) return;
  if (!IsMoviePlaying()) {
    // The requests are not cleared on this path, so they wait for an update that finds the movie
    // playing.
    Open();
    return;
  }
  COrv7UIManager& ui = m_pOwner ? *m_pOwner : COrv7UIManager::GetInstance();
  const auto h = static_cast<uint32_t>(m_nMovieHandle);
  ui.ShowMovies(m_nMovieHandle);
  if (m_bSceneText) {
    char szText[8];
    std::snprintf(szText, sizeof(szText), "%d", kSceneTexts[m_nSceneRow].nText);
    ui.CallMovieFunction(h, "ctrl_ShowSceneChangeText", szText, nullptr, 0);
    m_nSceneRow += kSceneTexts[m_nSceneRow].nStep;
    if (m_nSceneRow < 0 || m_nSceneRow >= kSceneTextRows) m_nSceneRow = 0;
  }
  // Calls are made only on a change. Requested in frames 1 and 2 but not in 3, the mark gets one
  // show call in frame 1 and one hide call in frame 3.
  if (m_bFreeCameraShow != m_bFreeCameraShown)
    ui.CallMovieFunction(h, m_bFreeCameraShow ? "ctrl_ShowFreeCamera" : "ctrl_HideFreeCamera", "", nullptr, 0);
  for (int32_t n = 0; n < 3; ++n) {
    if (m_abGazeShow[n] != m_abGazeShown[n])
      ui.CallMovieFunction(h, m_abGazeShow[n] ? "ctrl_ShowGazeButton" : "ctrl_HideGazeButton", kGazeArgs[n], nullptr,
                           0);
    if (m_abGazePress[n]) ui.CallMovieFunction(h, "ctrl_ShowGazeButtonPress", kGazeArgs[n], nullptr, 0);
  }
  // Hiding wins when both were requested before the same update.
  if (m_bSkipHide)
    ui.CallMovieFunction(h, "ctrl_HideDemoSkip", "", nullptr, 0);
  else if (m_bSkipShow)
    ui.CallMovieFunction(h, "ctrl_ShowDemoSkip", "", nullptr, 0);
  // What was requested becomes what is shown, and only then are the requests cleared; the other
  // order would lose the state that the next update compares with.
  m_bFreeCameraShown = m_bFreeCameraShow;
  for (int32_t n = 0; n < 3; ++n) {
    m_abGazeShown[n] = m_abGazeShow[n];
    m_abGazeShow[n] = m_abGazePress[n] = 0;
  }
  m_bSceneText = m_bFreeCameraShow = m_bSkipShow = m_bSkipHide = 0;
}

COrv7UICtrlDemo* COrv7UIManager::RequestDemoUi(int32_t nKind) {
  m_nDemoRequest = nKind;
  // Runs before the overlay controller is looked up, so the selection screen opens even without
  // it, though the result is then null.
  if (nKind == 11 || nKind == 12) OpenAircraftSelection(*this, nKind);
  auto* pDemo = static_cast<COrv7UICtrlDemo*>(FindCtrl(9));
  if (!pDemo) return nullptr;
  switch (nKind) {
    case 1:
    case 3:
    // Kinds 1, 3 and 5 map to buttons 0, 1 and 2, and the press kinds 2, 4 and 6 do the same: kind
    // 4 gives (4 - 2) / 2 = 1.
    case 5: pDemo->RequestShowGaze((nKind - 1) / 2); break;
    case 2:
    case 4:
    case 6: pDemo->RequestPressGaze((nKind - 2) / 2); break;
    case 7: pDemo->RequestShowFreeCamera(); break;
    case 8: pDemo->RequestSceneText(); break;
    case 9: pDemo->RequestShowSkip(); break;
    case 10: pDemo->RequestHideSkip(); break;
    default: break;
  }
  return pDemo;
}

bool COrv7UIManager::IsDemoSkipPressed() {
  auto* pDemo = static_cast<COrv7UICtrlDemo*>(FindCtrl(9));
  return pDemo && pDemo->IsSkipPressed();
}
