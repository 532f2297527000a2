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

// The sound hooks are free functions without access to the fixture, so they log into this global
// as "start" or "stop" with their two arguments. SetUp empties it for each test.
std::vector<std::string> g_sounds;
void Start(int32_t h, int32_t c) { g_sounds.push_back("start " + std::to_string(h) + " " + std::to_string(c)); }
void Stop(int32_t h, int32_t ms) { g_sounds.push_back("stop " + std::to_string(h) + " " + std::to_string(ms)); }

class UICtrlACSelectTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Initialize(1);
    dlg = ui.GetDlgCtrl();
    ASSERT_NE(dlg, nullptr);
    // The cast is unchecked: number 4 must stay the one under which the manager creates the
    // aircraft-select controller.
    ctrl = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
    ASSERT_NE(ctrl, nullptr);
    SUIACSelectSounds s;
    s.pfnStart = Start;
    s.pfnStop = Stop;
    COrv7UICtrlACSelect::SetSounds(s);
    g_sounds.clear();
  }
  void TearDown() override {
    // The hooks belong to the class, not to one controller, so they would carry over into the next
    // test if they were not emptied here.
    COrv7UICtrlACSelect::SetSounds({});
    ui.Finalize();
  }
  // One aircraft row with a preset (entry 0) and a custom scheme (entry 1).
  void Row(int32_t nSelected, int32_t nFree, int32_t nConfirm) {
    // Fills the first list row directly, without building the real list. The scheme and custom
    // numbers hold the aircraft, 5, in the upper 16 bits and a running number in the lower ones.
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
  // Sends a message with one integer and returns the answer. The answer starts as -99, so a
  // message the controller does not answer cannot pass for 0, 1 or 2. For 3200 and 3201 an
  // argument of 1 starts the dialog tree and 0 asks how it stands: 0 is still running, 1 is done,
  // 2 is turned down.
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
    // Dialog 0 marks the case without a dialog, where the first message already gives the final
    // answer.
    if (c.nDialog == 0) {
      EXPECT_EQ(nFirst, 1);
      EXPECT_EQ(dlg->GetCount(), 0);
    } else {
      EXPECT_EQ(nFirst, 0);
      ASSERT_TRUE(dlg->IsDlgQueued(c.nDialog));
      EXPECT_EQ(dlg->Find(c.nDialog)->nType, c.nDialog == 301 ? 1 : 0);
      EXPECT_EQ(Send(3200, 0), 0);  // not answered yet
      // A reply of -1 takes the dialog away unanswered; for a preset that ends the tree with 2,
      // like any answer.
      if (c.nReply == -1) dlg->RemoveDlg(c.nDialog);
      else dlg->AnswerDlg(c.nDialog, c.nReply);
      EXPECT_EQ(Send(3200, 0), c.nAnswer);
      // An answer of 0 leaves the dialog in the queue, so it is removed by hand and cannot be
      // mistaken for the next case's dialog.
      if (c.nAnswer == 0) dlg->RemoveDlg(c.nDialog);
    }
    // Only a confirmed choice changes the music: channel 0 is stopped over 3000 and channel 1
    // started. A refused or still running tree must make no sound.
    const std::vector<std::string> kConfirmed = {"stop 0 3000", "start 1 96"};
    EXPECT_EQ(g_sounds, c.nAnswer == 1 ? kConfirmed : std::vector<std::string>());
  }
}

TEST_F(UICtrlACSelectTest, SaveDialogTreeEndsInASaveOfTheWholeBlock) {
  // Scheme kind (custom number), new custom number, then the answers to each dialog in turn.
  const struct {
    // The two numbers choose the first dialog. A preset (0) asks 302, a custom scheme with no free
    // number (4, 0) asks 301, and one with a free number (4, 9) asks 307, whose answer 1 leads on
    // to 304 and whose answer 2 leaves without saving.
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
    // Clears what the case before saved, so the comparison of the block below sees only this
    // case's save.
    ctrl->Select(0).Reset();
    slm.Request(1);  // mark: the last request is a load until a save is asked for
    g_sounds.clear();
    EXPECT_EQ(Send(3201, 1), 0);
    int32_t nAnswer = 0;
    for (const auto& [nDialog, nReply] : c.dialogs) {
      ASSERT_TRUE(dlg->IsDlgQueued(nDialog)) << nDialog;
      // The same number can come with another type in the other tree: 301 is of type 9 here and of
      // type 1 in the selection.
      EXPECT_EQ(dlg->Find(nDialog)->nType, nDialog == 304 ? 6 : 9);
      dlg->AnswerDlg(nDialog, nReply);
      // Only the answer after the last dialog is kept and compared; the polls between dialogs just
      // move the tree on.
      nAnswer = Send(3201, 0);
    }
    EXPECT_EQ(nAnswer, c.nAnswer);
    EXPECT_EQ(dlg->GetCount(), 0);
    // The request is 2 only if the controller asked for a save after the mark of 1 above.
    EXPECT_EQ(slm.GetLastRequest() == 2, c.bSaved);
    if (c.bSaved) {
      SColorBlock want = info.m_block;
      // The condition is the whole "or" expression. A preset and the path 307, 304 with two
      // dialogs take the new number 9; the other saved cases write over the scheme under its old
      // number 4.
      EXPECT_EQ(want.nCustomNumber, c.nCustom == 0 || c.dialogs.size() == 2 ? c.nNew : c.nCustom);
      EXPECT_EQ(ctrl->Select(0).m_nAircraftId, want.nSchemeId);
      EXPECT_EQ(std::memcmp(ctrl->Select(0).m_abCustomize, &want, 60), 0);
      EXPECT_NE(GetSaveRecord().GetAircraft().FindSetupByCustomizeId(want.nCustomNumber), nullptr);
    }
    const std::vector<std::string> kBack = {"stop 1 3000", "start 0 110"};
    // Going back stops channel 1 and starts channel 0 again, with or without a save. Answer 2
    // keeps the screen and its music.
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
  // The argument 1 is remembered as a close request even though the release is refused, so the
  // later calls with 0 can succeed once the hangar has stopped.
  EXPECT_EQ(ctrl->m_closeRequested, 1);
  ctrl->m_hangarState = 0;
  EXPECT_EQ(ctrl->IsReleasable(0), 1);
  ctrl->m_selectMode = 7;  // no hangar outside modes 0 to 2
  ctrl->m_hangarState = 2;
  EXPECT_EQ(ctrl->IsReleasable(0), 1);
}

// The hangar's game side, recorded.
struct FakeHangar {
  // The defaults describe a hangar that never holds anything up: nothing pending, no build steps,
  // the release done at once. A test changes only the part it wants to slow down.
  bool bHas = true, bShown = true, bPending = false, bReleaseDone = true;
  int32_t nBuildSteps = 0;  // the framework's steps its build still takes
  int32_t nFramework = 0, nCreates = 0, nSteps = 0, nDestroyed = 0, nPresence = -1, nCamera = -1;
  std::vector<int32_t> created;  // aircraft ids
  std::vector<bool> extras;
  int32_t nRemoved = 0;
};
FakeHangar g_fake;

SUIHangarHooks FakeHooks() {
  SUIHangarHooks h;
  h.pfnRequestResources = [] {};
  h.pfnResourcesPending = [] { return g_fake.bPending; };
  h.pfnCreateFramework = []() -> void* {
    ++g_fake.nCreates;
    // The address of a plain integer serves as the framework's handle; the controller just passes
    // it back, and a test can compare it.
    return &g_fake.nFramework;
  };
  h.pfnStepFramework = [](void*, float) {
    ++g_fake.nSteps;
    // Each step takes one off the build, so a test sets how many frames it lasts; the building
    // hook reads the same counter.
    if (g_fake.nBuildSteps > 0) --g_fake.nBuildSteps;
  };
  h.pfnIsFrameworkBuilding = [](void*) { return g_fake.nBuildSteps > 0; };
  h.pfnIsFrameworkFinished = [](void*) { return true; };
  h.pfnDestroyFramework = [](void*) { ++g_fake.nDestroyed; };
  h.pfnSetCameraMode = [](void*, int32_t n) { g_fake.nCamera = n; };
  h.pfnGetSceneState = [] { return 7; };
  h.pfnIsReleaseDone = [] { return g_fake.bReleaseDone; };
  h.pfnSetPresence = [](int32_t n) { g_fake.nPresence = n; };
  // Here and in pfnHasAircraft an aircraft counts as present once anything was created. Removing
  // only raises a counter and leaves the list, which so keeps the full history of creations.
  h.pfnDeactivate = [](int32_t) { return !g_fake.created.empty(); };
  h.pfnRemove = [](int32_t) {
    ++g_fake.nRemoved;
    return true;
  };
  h.pfnCreate = [](int32_t, int32_t nAircraft, int32_t, bool bExtras) {
    g_fake.created.push_back(nAircraft);
    g_fake.extras.push_back(bExtras);
  };
  h.pfnHasAircraft = [](int32_t) { return g_fake.bHas && !g_fake.created.empty(); };
  h.pfnIsShown = [](int32_t) { return g_fake.bShown; };
  return h;
}

class UICtrlACSelectHangarTest : public UICtrlACSelectTest {
protected:
  void SetUp() override {
    UICtrlACSelectTest::SetUp();
    // The record is reset before the hooks that write to it are installed, so counts start at zero
    // in each test.
    g_fake = FakeHangar();
    COrv7UICtrlACSelect::SetHangarHooks(FakeHooks());
  }
  void TearDown() override {
    // The hooks go before the base class finalizes the manager, so the cleanup no longer reaches
    // the fake.
    COrv7UICtrlACSelect::SetHangarHooks({});
    UICtrlACSelectTest::TearDown();
  }
  // One Update stands for one frame; the delays in these tests are counted in these calls, not in
  // time.
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) ctrl->Update();
  }
};

TEST_F(UICtrlACSelectHangarTest, TheViewerModeHasItsMusicPresenceAndNoExtras) {
  ctrl->m_selectMode = 2;
  ctrl->Select(0).m_nAircraftId = 0x50001;
  Frames(1);
  EXPECT_EQ(ctrl->m_hangarState, 1);
  EXPECT_EQ(g_sounds, (std::vector<std::string>{"start 0 110"}));
  g_fake.bPending = true;  // the loader still lists the hangar
  Frames(3);
  // While the resources are pending the hangar stays in state 1, however many frames pass.
  EXPECT_EQ(ctrl->m_hangarState, 1);
  g_fake.bPending = false;
  // Eight frames are enough to start the hangar, let the request delay run out and create the
  // aircraft.
  Frames(8);
  EXPECT_EQ(ctrl->m_hangarState, 2);
  ASSERT_EQ(g_fake.created, (std::vector<int32_t>{0x50001}));
  EXPECT_EQ(g_fake.extras, (std::vector<bool>{false}));
  EXPECT_EQ(ctrl->m_slot[0].nState, 1);
  ctrl->SetViewKind(1);
  Frames(1);
  EXPECT_EQ(g_fake.nCamera, 1);
  EXPECT_EQ(g_fake.nPresence, 64);
  // Outside the viewer the extras come with the aircraft.
  ctrl->m_selectMode = 0;
  // Changing the mode does not touch the aircraft already loaded; a new id is needed to make the
  // controller create one again.
  ctrl->RequestHangarAircraft(0, 0x60001);
  Frames(12);
  ASSERT_EQ(g_fake.created.size(), 2u);
  EXPECT_TRUE(g_fake.extras[1]);
}

// The hangar's scene builds over frames: the screen steps the framework's build each frame and
// starts neither the aircraft nor the fade until it is built.
TEST_F(UICtrlACSelectHangarTest, TheAircraftWaitForTheHangarsBuild) {
  ctrl->m_selectMode = 2;
  ctrl->Select(0).m_nAircraftId = 0x50001;
  g_fake.nBuildSteps = 39;
  // The framework is made by the second frame and not stepped in it, so the step count starts with
  // the third.
  Frames(2);
  ASSERT_EQ(ctrl->m_hangarObjects, &g_fake.nFramework);
  Frames(38);
  // 38 of 39 steps are done and one is left, so the hangar is still in state 1. The single frame
  // further down takes the last step and moves it to 2.
  EXPECT_EQ(ctrl->m_hangarState, 1);
  EXPECT_EQ(g_fake.nSteps, 38) << "a step of the build each frame after the one that made it";
  EXPECT_EQ(g_fake.nCreates, 1);
  EXPECT_EQ(ctrl->m_slot[0].nState, 0) << "no aircraft is loaded yet";
  EXPECT_EQ(ctrl->m_bFadeRequest, 0);
  Frames(1);
  EXPECT_EQ(ctrl->m_hangarState, 2);
  Frames(8);
  EXPECT_EQ(g_fake.created, (std::vector<int32_t>{0x50001}));
  EXPECT_EQ(g_fake.nCreates, 1);
}

TEST_F(UICtrlACSelectHangarTest, ARequestWithinFiveFramesRestartsTheDelay) {
  ctrl->Select(0).m_nAircraftId = 0x50001;
  Frames(10);
  ASSERT_EQ(g_fake.created, (std::vector<int32_t>{0x50001}));
  ctrl->RequestHangarAircraft(0, 0x60001);
  ctrl->RequestHangarAircraft(0, 0x60001);  // the same id raises no new request
  Frames(3);
  EXPECT_EQ(ctrl->m_slot[0].nState, 1);
  ctrl->RequestHangarAircraft(0, 0x70001);
  Frames(4);
  // Seven frames have passed since the first request but only four since the second, so the slot
  // still waits; the fifth moves it on.
  EXPECT_EQ(ctrl->m_slot[0].nState, 1);  // the delay began again
  Frames(1);
  EXPECT_NE(ctrl->m_slot[0].nState, 1);
  Frames(10);
  // 0x60001 was replaced while its delay ran, so it never reaches the create hook.
  EXPECT_EQ(g_fake.created, (std::vector<int32_t>{0x50001, 0x70001}));  // only the last one loaded
}

TEST_F(UICtrlACSelectHangarTest, TheCameraIsTenWhileBusyAndEightForColours) {
  // The aircraft is created but never reported as present, which keeps the slot busy and the
  // camera in mode 10.
  g_fake.bHas = false;
  ctrl->Select(0).m_nAircraftId = 0x50001;
  Frames(10);
  EXPECT_EQ(g_fake.nCamera, 10);
  g_fake.bHas = true;
  ctrl->SetViewKind(6);
  Frames(1);
  EXPECT_EQ(g_fake.nCamera, 8);
  EXPECT_EQ(g_fake.nPresence, 4);
  // The message comes with no answer and no arguments, so its handler must not read either. The
  // view kind stays 6 and only the camera changes, from 8 to 9.
  ctrl->OnMovieMessage(nullptr, 3100, nullptr, 0, nullptr);  // the alternative view
  Frames(1);
  EXPECT_EQ(g_fake.nCamera, 9);
}

TEST_F(UICtrlACSelectHangarTest, ClosingWindsTheHangarDownBeforeTheRelease) {
  ctrl->Select(0).m_nAircraftId = 0x50001;
  Frames(10);
  ASSERT_EQ(ctrl->m_hangarState, 2);
  // This call asks for the close; the frames that follow do the winding down.
  EXPECT_EQ(ctrl->IsReleasable(1), 0);
  g_fake.bReleaseDone = false;
  Frames(10);
  EXPECT_EQ(ctrl->m_slot[0].nState, 0);
  // The aircraft has left its slot and the framework is destroyed, but the controller may not be
  // released until the releaser reports that it is done.
  EXPECT_EQ(g_fake.nDestroyed, 1);
  EXPECT_EQ(ctrl->m_hangarState, 4);  // waiting for the releaser
  EXPECT_EQ(ctrl->IsReleasable(0), 0);
  g_fake.bReleaseDone = true;
  Frames(1);
  EXPECT_EQ(ctrl->m_hangarState, 0);
  EXPECT_EQ(ctrl->IsReleasable(0), 1);
  // Without the remembered close request, state 0 would be the starting point for a new hangar on
  // the next frame.
  Frames(3);
  EXPECT_EQ(ctrl->m_hangarState, 0);  // closed: the hangar does not start again
}

// A forced release while the hangar runs still ends its framework, once.
TEST_F(UICtrlACSelectHangarTest, AForcedReleaseEndsTheRunningHangar) {
  ctrl->Select(0).m_nAircraftId = 0x50001;
  Frames(10);
  ASSERT_EQ(ctrl->m_hangarState, 2);
  // Finalize runs here with the hooks still installed, so the destruction is counted; in TearDown
  // they are already gone. The controller pointer must not be used after this.
  ui.Finalize();
  EXPECT_EQ(g_fake.nDestroyed, 1);
  // Brings the manager up again, because TearDown finalizes it once more.
  ui.Initialize(1);
}

}  // namespace
