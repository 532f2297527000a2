/*
 * Checks which passes COrv7CameraPassDataReflect puts into the slots of a view for a given view
 * number. The choice depends on shared state that each test sets first: setting 110, the cockpit
 * passes of the database, the director's event context and pass values, and the registered
 * objects. Results are read back from the view as a pass number, a record pointer and a label. No
 * assign table is created here, so views that look for a numbered record fall back to the single
 * cockpit passes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassDataReflect.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPassTestData.h"
#include "game/camera/CameraViewState.h"
#include "save/SettingParamList.h"

namespace {

// A view with empty overrides, there only so that the pass slots and mirror flag of the base class
// can be used without running a camera.
class TestView : public COrv7CameraImpl {
public:
  using COrv7CameraImpl::COrv7CameraImpl;
  bool Start(const CameraView&, int32_t, bool) override { return true; }
  void Stop(const CameraView&) override {}
  void HandleInput(float, const GameInputRecord*, bool, bool) override {}
  int32_t Update(float) override { return 0; }
  COrv7CameraIF* Clone() const override { return new TestView(*this); }
  bool SaveState(CameraViewState*) const override { return false; }
  bool LoadState(const CameraViewState&) override { return false; }
};

// The pass database with its three single passes (cockpit, DFM cockpit, ASM cockpit) and the
// camera-type setting under test.
class CameraPassDataReflectTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Setting 110 must be absent at the start, because absence is itself one of the tested cases.
    GetCurrentSettingParamList().Clear();
    m_pBase = ORV::COrv7CameraPassDataBase::Create();
    for (int32_t i = 0; i < 3; ++i) {
      passdata::Options o;
      o.uKey = 0x100u + static_cast<uint32_t>(i);
      // The byte vectors are members because the database goes on using them until TearDown
      // destroys it.
      m_aBytes[i] = passdata::MakeRecord(2, o);
      m_pBase->SetCockpitPass(i, m_aBytes[i].data(), m_aBytes[i].size());
    }
  }
  void TearDown() override {
    ORV::COrv7CameraPassDataBase::Destroy();
    GetCurrentSettingParamList().Clear();
  }
  // Builds a new reflect object for each call, so whatever carries over between calls is held in
  // the view, the director or the shared state. The director may be null for views that do not
  // consult it.
  void Apply(TestView* pView, int32_t n, ORV::COrv7CameraGameDirector* pDirector = nullptr) {
    COrv7CameraPassDataReflect reflect;
    reflect.Apply(pView, n, pDirector);
  }
  const CameraPassRecord* Cockpit(int32_t i) const { return m_pBase->GetCockpitPass(i); }

  ORV::COrv7CameraPassDataBase* m_pBase = nullptr;
  std::vector<uint8_t> m_aBytes[3];
};

TEST_F(CameraPassDataReflectTest, ThirdPersonWithoutTheSettingLeavesEverySlot) {
  TestView view;
  view.SetPass(0, 5, "zero");
  view.SetPass(1, 6, "one");
  view.SetPass(2, 7, "two");
  Apply(&view, 0);
  EXPECT_EQ(view.GetPassNumber(0), 5);
  EXPECT_EQ(view.GetPassNumber(1), 6);
  EXPECT_EQ(view.GetPassNumber(2), 7);
  EXPECT_STREQ(view.GetPassLabel(), "two");
  // A setting other than 0 and 1 is as absent.
  GetCurrentSettingParamList().SetValue(110, 2);
  Apply(&view, 0);
  EXPECT_EQ(view.GetPassNumber(0), 5);
  GetCurrentSettingParamList().SetValue(110, 1);
  Apply(&view, 0);
  EXPECT_EQ(view.GetPassNumber(0), 1);
  EXPECT_STREQ(view.GetPassLabel(), "CAMERA_PASS_NORMALMODE_THIRD_PERSON_EXPERT");
}

TEST_F(CameraPassDataReflectTest, DfmCockpitWithoutItsPassTakesTheSinglePasses) {
  GetCurrentSettingParamList().SetValue(110, 0);
  TestView view;
  Apply(&view, 4);
  EXPECT_EQ(view.GetPassData(0), Cockpit(1));
  // A slot filled directly with a record keeps the number -1; only a slot assigned by number
  // reports one.
  EXPECT_EQ(view.GetPassNumber(0), -1);
  EXPECT_EQ(view.GetPassData(1), Cockpit(0));
  // Without these two checks, the comparisons above would also pass if the database returned null
  // or one record for every index.
  EXPECT_NE(Cockpit(0), nullptr);
  EXPECT_NE(Cockpit(0), Cockpit(1));
  // The HUD form takes the DFM cockpit pass alone.
  TestView hud;
  Apply(&hud, 56);
  EXPECT_EQ(hud.GetPassData(0), Cockpit(1));
  EXPECT_STREQ(hud.GetPassLabel(), "DFM HUD");
}

TEST_F(CameraPassDataReflectTest, OnlineWinAssignsOnlyResultPassesOfItsRange) {
  ORV::COrv7CameraGameDirector director;
  // The accepted range is 396 to 429 with both ends included. 395 and 430 lie just outside it and
  // -1 stands for no result, and a new view keeps its initial number and label in these cases.
  for (int32_t n : {395, 430, -1}) {
    director.m_eventContext.resultPass = n;
    TestView view;
    Apply(&view, 57, &director);
    EXPECT_EQ(view.GetPassNumber(0), -1) << n;
    EXPECT_STREQ(view.GetPassLabel(), "none") << n;
  }
  for (int32_t n : {396, 429}) {
    director.m_eventContext.resultPass = n;
    TestView view;
    Apply(&view, 57, &director);
    EXPECT_EQ(view.GetPassNumber(0), n);
    EXPECT_STREQ(view.GetPassLabel(), "OnlineWinType");
  }
}

TEST_F(CameraPassDataReflectTest, ArmsViewWithoutAPlayerLeavesTheMirror) {
  TestView view;
  view.SetMirror(true);
  view.SetPass(0, 9, "kept");
  // With no player registered, Apply leaves the view alone, so the mirror, number and label set
  // above must survive together.
  Apply(&view, 25);
  EXPECT_EQ(view.m_bMirror, 1);
  EXPECT_EQ(view.GetPassNumber(0), 9);
  EXPECT_STREQ(view.GetPassLabel(), "kept");
  // With a player the slot is assigned and the mirror follows the launcher side (none yet: 0).
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  scope.Add(&player);
  // The same view is used again with its mirror still on, so reading 0 shows that Apply wrote the
  // flag.
  Apply(&view, 25);
  EXPECT_EQ(view.m_bMirror, 0);
  EXPECT_STREQ(view.GetPassLabel(), "Arms type 0");
}

TEST_F(CameraPassDataReflectTest, DfmCockpitEntryLabelsItsThirdSlot) {
  TestView view;
  Apply(&view, 7);
  EXPECT_STREQ(view.GetPassLabel(), "DFM cockpit Entry");
  EXPECT_EQ(view.GetPassData(0), Cockpit(1));
  EXPECT_EQ(view.GetPassData(1), Cockpit(0));
  // The label belongs to the third slot even though that slot holds no pass number.
  EXPECT_EQ(view.GetPassNumber(2), -1);
}

TEST_F(CameraPassDataReflectTest, EntrySidesChooseTheirPasses) {
  ORV::COrv7CameraGameDirector director;
  const struct {
    int32_t nSide, nPass;
  } cases[] = {{0, 48}, {4, 48}, {2, 50}, {3, 51}, {1, 49}, {-1, 49}};
  for (const auto& c : cases) {
    director.m_passValues.nDfmEntrySide = c.nSide;
    TestView view;
    Apply(&view, 6, &director);
    EXPECT_EQ(view.GetPassNumber(0), c.nPass) << c.nSide;
  }
  // The ASM entry takes front-again as front only for aircraft that are not bombers.
  director.m_passValues.nAsmEntrySide = 4;
  TestView asmView;
  Apply(&asmView, 15, &director);
  EXPECT_EQ(asmView.GetPassNumber(0), 86);
}

TEST_F(CameraPassDataReflectTest, BailOutClearsTheOnlineResult) {
  ORV::COrv7CameraGameDirector director;
  // 400 is inside the range that view 57 accepts, so if it were left in place a later win view
  // could still pick it up. View 48 resets it to -1.
  director.m_eventContext.resultPass = 400;
  TestView view;
  Apply(&view, 48, &director);
  EXPECT_EQ(view.GetPassNumber(0), 419);
  EXPECT_EQ(director.m_eventContext.resultPass, -1);
  Apply(&view, 49, &director);
  EXPECT_EQ(view.GetPassNumber(0), 427);
  EXPECT_STREQ(view.GetPassLabel(), "CAMERA_PASS_ONLINE_COCKPIT_BAILOUT");
}

TEST_F(CameraPassDataReflectTest, KillCamReadsTheKillObjectsStateWord) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase killer;
  scope.Add(&killer);
  ORV::COrv7CameraGameDirector director;
  TestView view;
  Apply(&view, 58, &director);
  EXPECT_EQ(view.GetPassNumber(0), -1);
  // The object alone gives pass 423. Setting bit 0x2 of its state word changes that to 424, and
  // the word is read again at each Apply.
  director.m_eventContext.onlineKillObject.Set(&killer);
  Apply(&view, 58, &director);
  EXPECT_EQ(view.GetPassNumber(0), 423);
  killer.m_uState |= 0x2u;
  Apply(&view, 58, &director);
  EXPECT_EQ(view.GetPassNumber(0), 424);
}

TEST_F(CameraPassDataReflectTest, HeliCockpitFallsBackToTheCockpitPass) {
  TestView view;
  Apply(&view, 66);
  // The slot takes the plain cockpit record, yet the label still names the view that was asked
  // for.
  EXPECT_EQ(view.GetPassData(0), Cockpit(0));
  EXPECT_EQ(view.GetPassNumber(0), -1);
  EXPECT_STREQ(view.GetPassLabel(), "Heli cockpit");
}

}  // namespace
