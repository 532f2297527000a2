// The aircraft-select controller over a UI manager with its dialog controller: the selection
// and save dialog trees, their sounds and the saved colour block, and the release rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertyAircraft.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"

namespace {

std::vector<std::string> g_sounds;
void Start(int32_t h, int32_t c) { g_sounds.push_back("start " + std::to_string(h) + " " + std::to_string(c)); }
void Stop(int32_t h, int32_t ms) { g_sounds.push_back("stop " + std::to_string(h) + " " + std::to_string(ms)); }

class UICtrlACSelectTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Initialize(1);
    dlg = ui.GetDlgCtrl();
    ASSERT_NE(dlg, nullptr);
    ctrl = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
    ASSERT_NE(ctrl, nullptr);
    SUIACSelectSounds s;
    s.pfnStart = Start;
    s.pfnStop = Stop;
    COrv7UICtrlACSelect::SetSounds(s);
    g_sounds.clear();
  }
  void TearDown() override {
    COrv7UICtrlACSelect::SetSounds({});
    ui.Finalize();
  }
  // One aircraft row with a preset (entry 0) and a custom scheme (entry 1).
  void Row(int32_t nSelected, int32_t nFree, int32_t nConfirm) {
    SAircraftListItem& item = ctrl->m_aircraftList.m_aItems[0];
    item = {};
    item.nVariantCount = 2;
    item.nVariantCursor = nSelected;
    item.nFreeSchemeId = nFree;
    item.nSchemesAllowed = nConfirm;
    for (int32_t i = 0; i < 2; ++i) {
      SColorBlock b = {};
      b.nSchemeId = (5 << 16) | 1;
      b.nCustomNumber = i == 0 ? 0 : (5 << 16) | 2;
      item.aVariant[i].nAircraftId = b.nSchemeId;
      std::memcpy(item.aVariant[i].abBlock, &b, sizeof(b));
    }
    ctrl->m_aircraftList.m_nCount = 1;
    ctrl->m_aircraftList.m_nCursor = 0;
  }
  int32_t Send(int32_t nId, int32_t a0) {
    SUIMovieValue answer = SUIMovieValue::Int(-99);
    SUIMovieValue arg = SUIMovieValue::Int(a0);
    ctrl->OnMovieMessage(nullptr, nId, &answer, 1, &arg);
    return answer.nValue;
  }
  COrv7UIManager ui;
  COrv7UICtrlDlg* dlg = nullptr;
  COrv7UICtrlACSelect* ctrl = nullptr;
};

TEST_F(UICtrlACSelectTest, SelectionDialogsAnswerByTheRowsScheme) {
  const struct {
    int32_t nSelected, nFree, nConfirm, nDialog, nReply, nAnswer;
  } kCases[] = {
      {1, 3, 1, 0, 0, 1},      // room for a new scheme: done at once
      {0, -1, 0, 308, 1, 2},   // an item not built
      {1, -1, 1, 301, 1, 1},   // a custom scheme, confirmed
      {1, -1, 1, 301, 2, 2},   // ... declined
      {1, -1, 1, 301, 3, 0},   // ... another answer keeps it running
      {0, -1, 1, 300, 1, 2},   // a preset: any answer is 2
      {0, 0, 1, 300, -1, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nDialog);
    Row(c.nSelected, c.nFree, c.nConfirm);
    g_sounds.clear();
    const int32_t nFirst = Send(3200, 1);
    if (c.nDialog == 0) {
      EXPECT_EQ(nFirst, 1);
      EXPECT_EQ(dlg->GetCount(), 0);
    } else {
      EXPECT_EQ(nFirst, 0);
      ASSERT_TRUE(dlg->IsDlgQueued(c.nDialog));
      EXPECT_EQ(dlg->Find(c.nDialog)->nType, c.nDialog == 301 ? 1 : 0);
      EXPECT_EQ(Send(3200, 0), 0);  // not answered yet
      if (c.nReply == -1) dlg->RemoveDlg(c.nDialog);
      else dlg->AnswerDlg(c.nDialog, c.nReply);
      EXPECT_EQ(Send(3200, 0), c.nAnswer);
      if (c.nAnswer == 0) dlg->RemoveDlg(c.nDialog);
    }
    const std::vector<std::string> kConfirmed = {"stop 0 3000", "start 1 96"};
    EXPECT_EQ(g_sounds, c.nAnswer == 1 ? kConfirmed : std::vector<std::string>());
  }
}

TEST_F(UICtrlACSelectTest, SaveDialogTreeEndsInASaveOfTheWholeBlock) {
  // Scheme kind (custom number), new custom number, then the answers to each dialog in turn.
  const struct {
    int32_t nCustom, nNew;
    std::vector<std::pair<int32_t, int32_t>> dialogs;  // dialog, answer
    int32_t nAnswer;
    bool bSaved;
  } kCases[] = {
      {0, 9, {{302, 1}}, 1, true},
      {0, 9, {{302, 2}}, 1, false},
      {0, 9, {{302, 3}}, 2, false},
      {4, 0, {{301, 1}}, 1, true},
      {4, 0, {{301, 3}}, 2, false},
      {4, 9, {{307, 2}}, 1, false},
      {4, 9, {{307, 1}, {304, 1}}, 1, true},
      {4, 9, {{307, 1}, {304, 2}, {303, 1}}, 1, true},
      {4, 9, {{307, 1}, {304, 2}, {303, 3}}, 2, false},
  };
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dialogs.back().first * 10 + c.dialogs.back().second);
    COrv7UIColorCustomizeInfo& info = ctrl->m_colorInfo;
    info.m_block = {};
    info.m_block.nSchemeId = (5 << 16) | 1;
    info.m_block.nCustomNumber = c.nCustom;
    std::strcpy(info.m_block.szName, "Blue");
    for (int32_t k = 0; k < 6; ++k) info.m_block.auColour[k] = 0x10203000u + static_cast<uint32_t>(k);
    info.m_block.bMissile = 2;
    info.m_nNewCustomNumber = c.nNew;
    info.m_nChanged = 1;
    ctrl->Select(0).Reset();
    slm.Request(1);  // mark: the last request is a load until a save is asked for
    g_sounds.clear();
    EXPECT_EQ(Send(3201, 1), 0);
    int32_t nAnswer = 0;
    for (const auto& [nDialog, nReply] : c.dialogs) {
      ASSERT_TRUE(dlg->IsDlgQueued(nDialog)) << nDialog;
      EXPECT_EQ(dlg->Find(nDialog)->nType, nDialog == 304 ? 6 : 9);
      dlg->AnswerDlg(nDialog, nReply);
      nAnswer = Send(3201, 0);
    }
    EXPECT_EQ(nAnswer, c.nAnswer);
    EXPECT_EQ(dlg->GetCount(), 0);
    EXPECT_EQ(slm.GetLastRequest() == 2, c.bSaved);
    if (c.bSaved) {
      SColorBlock want = info.m_block;
      EXPECT_EQ(want.nCustomNumber, c.nCustom == 0 || c.dialogs.size() == 2 ? c.nNew : c.nCustom);
      EXPECT_EQ(ctrl->Select(0).m_nAircraftId, want.nSchemeId);
      EXPECT_EQ(std::memcmp(ctrl->Select(0).m_abCustomize, &want, 60), 0);
      EXPECT_NE(GetSaveRecord().GetAircraft().FindSetupByCustomizeId(want.nCustomNumber), nullptr);
    }
    const std::vector<std::string> kBack = {"stop 1 3000", "start 0 110"};
    EXPECT_EQ(g_sounds, c.nAnswer == 1 ? kBack : std::vector<std::string>());
  }
  // Nothing changed: done at once, no dialog.
  ctrl->m_colorInfo.m_nChanged = 0;
  EXPECT_EQ(Send(3201, 1), 1);
  EXPECT_EQ(dlg->GetCount(), 0);
}

TEST_F(UICtrlACSelectTest, ReleasedOnlyAfterTheHangarWindsDown) {
  ctrl->m_selectMode = 0;
  EXPECT_EQ(ctrl->IsReleasable(0), 0);  // no close asked for
  ctrl->m_hangarState = 2;               // the hangar runs
  EXPECT_EQ(ctrl->IsReleasable(1), 0);
  EXPECT_EQ(ctrl->m_closeRequested, 1);
  ctrl->m_hangarState = 0;
  EXPECT_EQ(ctrl->IsReleasable(0), 1);
  ctrl->m_selectMode = 7;  // no hangar outside modes 0 to 2
  ctrl->m_hangarState = 2;
  EXPECT_EQ(ctrl->IsReleasable(0), 1);
}

}  // namespace
