// Input: an end-credits layout record (its first three bytes become the "CPM" tag). It is loaded
// as the credits data beside a fixed credits text table, laid out by the end-credits controller
// (message 2600) and run 20 s at 60 Hz with a manual push every second and a draw every frame.
// While the credits run, the scroll stays between 0 and the end position and the alpha between
// 0 and 1; a record the layout refuses leaves the controller idle with no positions; once the UI
// is torn down no UI heap block may be left.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "common/FuzzDpl.h"
#include "file/dpl/DplPackage.h"
#include "file/dpl/DplWriter.h"
#include "ui/UICtrlEndCredits.h"
#include "ui/UIDrawContext.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/UiTestTexts.h"

namespace {

COrv7UIManager& Ui() {
  static COrv7UIManager* p = new COrv7UIManager();
  return *p;
}

ORV::DplBuildItem Item(const std::vector<uint8_t>& data) {
  ORV::DplBuildItem i;
  i.data = data;
  return i;
}

const std::vector<uint8_t>& CreditsTable() {
  static const std::vector<uint8_t> s_table = [] {
    std::vector<uitest::TextEntry> entries;
    for (int i = 0; i < 16; ++i) entries.push_back({"CR" + std::to_string(i), {u"Credit name"}});
    return uitest::TextTable(0, {"JP", "US"}, entries);
  }();
  return s_table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1 << 16) return 0;
  std::vector<uint8_t> record(pData, pData + uSize);
  if (record.size() < 3) record.resize(3);
  std::memcpy(record.data(), "CPM", 3);
  ORV::DplBuildItem credits;
  credits.bPackage = true;
  credits.children = {Item(record), Item({1}), Item(CreditsTable())};
  ORV::DplBuildItem root;
  root.bPackage = true;
  root.children = {credits};
  fuzzcommon::LoadedPackage package(root);
  if (!package.ok) return 0;
  CDplPackage& node = package.node;

  COrv7UIMemory::Initialize();
  COrv7UIMemory::Reset();
  ORV::CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
  COrv7UIManager& ui = Ui();
  ui.Initialize(1);
  if (ui.LoadUIData(&node, 0) == 1 && ui.GetDataManager().GetEndCreditsData()) {
    auto* pCtrl = static_cast<COrv7UICtrlEndCredits*>(ui.CreateCtrl(11));
    if (!pCtrl) std::abort();
    SUIMovieValue answer;
    pCtrl->OnMovieMessage(nullptr, 2600, &answer, 0, nullptr);
    COrv7UIDrawContext context;
    for (int nFrame = 0; nFrame < 20 * 60; ++nFrame) {
      if (nFrame % 60 == 30) {
        pCtrl->m_fScrollInput = nFrame % 120 == 30 ? 1.0f : -1.0f;
        UiScrollInputs[0] = 0.5f;
      }
      pCtrl->Update();
      pCtrl->Draw(&context);
      context.Clear();
      if (pCtrl->m_nState == COrv7UICtrlEndCredits::kIdle) {
        if (pCtrl->m_pfPositions || pCtrl->m_bLayoutDone) std::abort();
        break;
      }
      if (pCtrl->m_nState == COrv7UICtrlEndCredits::kRunning) {
        if (!(pCtrl->m_fScroll >= 0.0f && pCtrl->m_fScroll <= pCtrl->m_fEndPosition)) std::abort();
        if (!(pCtrl->m_fAlpha >= 0.0f && pCtrl->m_fAlpha <= 1.0f)) std::abort();
      }
      if (pCtrl->m_nState == COrv7UICtrlEndCredits::kFinished) break;
    }
    UiScrollInputs[0] = 0.0f;
  }
  ui.Finalize();
  if (!COrv7UIMemory::IsEmpty()) std::abort();
  return 0;
}
