// The radar's view selection, range levels and zoom, blink clock, tracking list, projection and
// composite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/math/ScreenSize.h"

#include "game/arms/ArmsManager.h"
#include "game/hud/HudFlightPlayer.h"
#include "game/hud/HudFlightRecorder.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRader.h"
#include "ui/HudRenderer.h"
#include "ui/UIManager.h"
#include "ui/VirtualScreen.h"
#include "game/hud/HudTestEnv.h"
#include "game/input/PlaneInputSettings.h"
#include "game/object/core/ObjManager.h"
#include "save/Property.h"

namespace {

using hudtest::HudTest;

// Target and dogfight state are plain fields, so a test can change what the radar asks its pilot
// between two updates. The target is not owned: it has to outlive the updates that read it.
class RadarPilot : public hudtest::Pilot {
public:
  ORV::COrv7ObjBase* GetTarget() override { return pTarget; }
  bool IsInDfm() override { return bDfm; }
  ORV::COrv7ObjBase* pTarget = nullptr;
  bool bDfm = false;
};

// The pressed input lives in the global flight record and not in the radar, so it is cleared
// before and after each test; a press left over could toggle the radar of the next one.
class HudRaderTest : public HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    hud->m_nMode = 0;
    ORV::GetPlayerFlightRecord().uPressed = 0;
  }
  void TearDown() override {
    ORV::GetPlayerFlightRecord().uPressed = 0;
    HudTest::TearDown();
  }
  // Overwrites the whole input word, so no other input is held with the toggle. The press stays
  // until Release: two updates after one Press toggle twice.
  void Press() { ORV::GetPlayerFlightRecord().uPressed = COrv7HudRader::kToggleInput; }
  void Release() { ORV::GetPlayerFlightRecord().uPressed = 0; }
  COrv7HudRader radar;
};

// A time step of 0 is enough, as the toggle does not wait for elapsed time. Mode 0 is the
// 160-pixel square and mode 1 the 289-pixel one, and each switch adds one cue.
TEST_F(HudRaderTest, ToggleSwitchesScopeAndSmallMapWithTheCue) {
  Press();
  radar.Update(0.0f);
  EXPECT_EQ(radar.m_nMode, 1);
  EXPECT_EQ(radar.GetSize(), 289.0f);
  EXPECT_EQ(sound.cues, std::vector<int32_t>{COrv7HudRader::kToggleCue});
  radar.Update(0.0f);
  EXPECT_EQ(radar.m_nMode, 0);
  EXPECT_EQ(radar.GetSize(), 160.0f);
  EXPECT_EQ(sound.cues.size(), 2u);
}

TEST_F(HudRaderTest, ToggleDoesNothingWhilePausedInAnotherModeOrTheOtherPlayState) {
  struct Case {
    const char* pszName;
    void (*pSetup)(COrv7Hud*);
  };
  const Case cases[] = {
      {"paused", [](COrv7Hud* h) { h->GetParameter().SetFlag(COrv7HudParameter::kFlagPaused); }},
      {"hud mode", [](COrv7Hud* h) { h->m_nMode = 3; }},
      {"other play", [](COrv7Hud*) { g_pMissionManager->m_state.m_bTimedHold = 1; }},
  };
  for (const Case& c : cases) {
    // Undo the previous case first, so that each pass has a single blocking condition; with two at
    // once a failure of one check would stay hidden behind the other.
    hud->m_nMode = 0;
    hud->GetParameter().ClearFlag(COrv7HudParameter::kFlagPaused);
    g_pMissionManager->m_state.m_bTimedHold = 0;
    sound.cues.clear();
    COrv7HudRader r;
    c.pSetup(hud);
    Press();
    r.Update(0.0f);
    EXPECT_EQ(r.m_nMode, 0) << c.pszName;
    EXPECT_TRUE(sound.cues.empty()) << c.pszName;
  }
}

// The toggle is held while flag 0x10000 is set, which shows that the forced view wins over the
// input: mode 3, no cue. Both starting modes are tried, so a return to a fixed mode 0 would fail
// the second pass.
TEST_F(HudRaderTest, MenuForcesTheLargeMapAndTheEarlierViewReturns) {
  for (int32_t nBefore : {0, 1}) {
    COrv7HudRader r;
    r.m_nMode = nBefore;
    hud->GetParameter().SetFlag(0x10000u);
    Press();
    r.Update(0.0f);
    EXPECT_EQ(r.m_nMode, 3);
    EXPECT_EQ(r.GetSize(), 417.0f);
    EXPECT_TRUE(sound.cues.empty());
    // Let go before the flag is cleared: the next update would otherwise see the toggle held and
    // could flip the view that has just come back.
    Release();
    hud->GetParameter().ClearFlag(0x10000u);
    r.Update(0.0f);
    EXPECT_EQ(r.m_nMode, nBefore);
  }
}

TEST_F(HudRaderTest, MissionStateOutsidePlayForcesTheMidMap) {
  g_pMissionManager->m_state.m_nPhase = 3;
  radar.Update(0.0f);
  EXPECT_EQ(radar.m_nMode, 2);
  // The phase stays at 3 for the second update, so it is the in-play flag alone that ends the
  // forced mode 2.
  g_pMissionManager->m_state.m_bInPlay = 1;
  radar.Update(0.0f);
  EXPECT_EQ(radar.m_nMode, 0);
}

// The tutorial pause is the mission state's other play state: the radar keeps the scope it had
// in play and ignores its toggle there, and the toggle works again once play resumes.
TEST_F(HudRaderTest, TheTutorialPauseKeepsTheScopeAndHoldsTheToggle) {
  class PlayPhaseControl : public COrv7MissionControl {
  public:
    // Raises the play phase flag as soon as the phase begins, so that the mission state can get
    // from Start to StatePlay with no mission script behind it.
    void BeginPhase() override { m_uPhaseFlags |= kPlayPhase; }
  } play;
  COrv7MissionState& state = g_pMissionManager->m_state;
  state.m_pMissionControl = &play;
  state.Start(0);
  for (int i = 0; i < 5; ++i) state.Update(1.0f / 60.0f);
  ASSERT_TRUE(state.IsIn(&COrv7MissionState::StatePlay));
  radar.Update(0.0f);
  ASSERT_EQ(radar.m_nMode, 0);
  state.RequestTutorialPause(7, 0.5f);
  // The state is stepped once between the request and the check, so the radar below is updated
  // with the pause already in force.
  state.Update(1.0f / 60.0f);
  ASSERT_TRUE(state.IsTutorialPause());
  EXPECT_TRUE(state.IsInOtherPlay());
  Press();
  radar.Update(0.0f);
  EXPECT_EQ(radar.m_nMode, 0);
  EXPECT_TRUE(sound.cues.empty());
  Release();
  // 40 steps of 1/60 are about 0.67 s, more than the 0.5 given to the request. The cap makes a
  // pause that never ends fail the assertion below instead of hanging the test.
  for (int i = 0; i < 40 && !state.IsIn(&COrv7MissionState::StatePlay); ++i) state.Update(1.0f / 60.0f);
  ASSERT_TRUE(state.IsIn(&COrv7MissionState::StatePlay));
  EXPECT_FALSE(state.IsInOtherPlay());
  Press();
  radar.Update(0.0f);
  EXPECT_EQ(radar.m_nMode, 1);
  // The control above is a local object, so the state gets the fixture's own control back before
  // it goes out of scope; the state would otherwise keep a dangling pointer.
  state.m_pMissionControl = &control;
}

// The distances sit close to the limits: 5000 still takes level 2 and 5001 takes level 3, so that
// upper limit is inclusive. The zoom target has to be the HUD parameter's range for the chosen
// level.
TEST_F(HudRaderTest, TargetDistanceSelectsTheLevel) {
  struct Case {
    float fDistance;
    int32_t nLevel;
  };
  const Case cases[] = {{1999.0f, 1}, {5000.0f, 2}, {5001.0f, 3}};
  for (const Case& c : cases) {
    RadarPilot pilot;
    hudtest::Pilot target;
    target.m_current.m_vPosition = {0.0f, 0.0f, c.fDistance, 1.0f};
    pilot.pTarget = &target;
    // Gives the radar its player; a test without it has none. It is declared after both pilots and
    // so is destroyed before them.
    hudtest::Flying flying(&pilot);
    COrv7HudRader r;
    r.Update(0.1f);
    EXPECT_EQ(r.m_nRangeLevel, c.nLevel) << c.fDistance;
    EXPECT_EQ(r.m_fZoomTarget, hud->GetParameter().GetRadarRange(c.nLevel));
  }
}

TEST_F(HudRaderTest, NoTargetTakesTheFarLevelAndADogfightTheNearest) {
  RadarPilot pilot;
  hudtest::Flying flying(&pilot);
  radar.Update(0.1f);
  EXPECT_EQ(radar.m_nRangeLevel, 3);
  // Only the dogfight state changes between the two updates. The zoom towards level 3 is still
  // under way after 0.1 s, so this also shows that a new level is taken in the middle of a zoom.
  pilot.bDfm = true;
  radar.Update(0.1f);
  EXPECT_EQ(radar.m_nRangeLevel, 0);
  EXPECT_EQ(radar.m_fZoomTarget, 700.0f);
}

// The level comes from the play type of the current mission: type 3 gives level 2, type 1 gives
// level 3. The mission has to be both in the table and set as the current one before the update.
TEST_F(HudRaderTest, WithoutATargetAHelicopterPlayTypeTakesTheMiddleLevel) {
  struct Case {
    int32_t nPlayType;
    int32_t nLevel;
  };
  for (const Case& c : {Case{3, 2}, Case{1, 3}}) {
    std::vector<uint8_t> blob = hudtest::OneMission(7, c.nPlayType);
    ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(blob.data(), blob.size()), 0);
    COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 7;
    RadarPilot pilot;
    hudtest::Flying flying(&pilot);
    COrv7HudRader r;
    r.Update(0.1f);
    EXPECT_EQ(r.m_nRangeLevel, c.nLevel) << c.nPlayType;
    // Mission id and table belong to singletons and would reach later tests. The release also
    // comes while the blob is still alive, so the table cannot outlast the bytes it was set from.
    COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 0;
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
  }
}

// With no target the level is 3 as for a plane, but the range behind it is 3000 and not 15000. The
// ranges are read from the radar after an update, which picks them by the pilot's category.
TEST_F(HudRaderTest, HelicopterTakesItsOwnRanges) {
  RadarPilot pilot;
  pilot.m_nCategory = ORV::kObjCategoryHeli;
  hudtest::Flying flying(&pilot);
  radar.Update(0.1f);
  EXPECT_EQ(radar.m_afRanges[0], 100.0f);
  EXPECT_EQ(radar.m_afRanges[3], 3000.0f);
  EXPECT_EQ(radar.m_fZoomTarget, 3000.0f);
}

// The stored progress runs one step ahead of the range. With steps of 0.25 the range uses 0.25,
// 0.5, 0.75 and 1.0 while the progress ends at 1.25; the fourth update still interpolates, since
// it starts from 1.0 and not from above it. The fifth starts from 1.25, keeps 15000 and sets the
// progress back to 0.
TEST_F(HudRaderTest, RangeChangeCompletesOnTheFirstUpdatePastProgressOne) {
  RadarPilot pilot;
  hudtest::Flying flying(&pilot);
  radar.Update(0.25f);  // level 0 -> 3: from 1000 m towards 15000 m
  EXPECT_EQ(radar.m_fZoomProgress, 0.5f);
  EXPECT_FLOAT_EQ(radar.m_fRange, 1000.0f + 14000.0f * 0.25f);
  radar.Update(0.25f);
  radar.Update(0.25f);
  EXPECT_FLOAT_EQ(radar.m_fRange, 1000.0f + 14000.0f * 0.75f);
  radar.Update(0.25f);
  EXPECT_FLOAT_EQ(radar.m_fRange, 15000.0f);
  EXPECT_EQ(radar.m_fZoomProgress, 1.25f);
  radar.Update(0.25f);
  EXPECT_EQ(radar.m_fRange, 15000.0f);
  EXPECT_EQ(radar.m_fZoomProgress, 0.0f);
}

// The progress is set half way by hand, as no zoom can start without a player. It has to stand
// still, so that the zoom goes on from there when a player returns.
TEST_F(HudRaderTest, NoPlayerDrawsNothingAndKeepsTheZoom) {
  radar.m_fZoomProgress = 0.5f;
  radar.Update(0.1f);
  EXPECT_EQ(radar.m_nScopeDraws + radar.m_nMapDraws, 0);
  EXPECT_EQ(radar.m_fZoomProgress, 0.5f);
}

// The clock ends at the step itself, 0.5, and not at 100000.5. It runs without a player too: none
// is set here.
TEST_F(HudRaderTest, BlinkClockWraps) {
  radar.m_fBlinkClock = 100000.0f;
  radar.Update(0.5f);
  EXPECT_FLOAT_EQ(radar.m_fBlinkClock, 0.5f);
}

TEST_F(HudRaderTest, HeadingUpProjection) {
  RadarPilot pilot;
  pilot.m_current.m_vPosition = {100.0f, 0.0f, 200.0f, 1.0f};
  pilot.m_current.m_mtxRotation.SetRotationY(1.5707963f);  // facing +x
  hudtest::Flying flying(&pilot);
  // The projection uses the position, heading and range that an update stores, so this has to come
  // before WorldToRadar even with a step of 0.
  radar.Update(0.0f);
  EXPECT_NEAR(radar.m_fHeading, 1.5707963f, 1e-5f);
  const zylib::Vector2 centre = radar.WorldToRadar(pilot.m_current.m_vPosition);
  EXPECT_FLOAT_EQ(centre.x, 80.0f);
  EXPECT_FLOAT_EQ(centre.y, 80.0f);
  // One full range ahead is half the square: 80 pixels up from the centre at (80, 80), which is
  // the middle of the top edge. The tolerance absorbs the rounding of sine and cosine.
  const zylib::Vector2 ahead = radar.WorldToRadar({100.0f + radar.m_fRange, 0.0f, 200.0f, 1.0f});
  EXPECT_NEAR(ahead.x, 80.0f, 1e-3f);
  EXPECT_NEAR(ahead.y, 0.0f, 1e-3f);
}

TEST_F(HudRaderTest, MapProjectionIsNorthFixedAroundTheAreaCentre) {
  radar.m_nMode = 1;
  radar.m_fMapScale = 289.0f / 60000.0f;
  radar.m_afMapCentre[0] = 1000.0f;
  radar.m_afMapCentre[1] = -2000.0f;
  // No update runs here, so mode, scale and centre are set by hand. 30000 m east at 289 pixels per
  // 60000 m is 144.5 pixels, from the centre at 144.5 to the right edge at 289; the height of 50
  // has no effect.
  const zylib::Vector2 p = radar.WorldToRadar({1000.0f + 30000.0f, 50.0f, -2000.0f, 1.0f});
  EXPECT_FLOAT_EQ(p.x, 289.0f);
  EXPECT_FLOAT_EQ(p.y, 144.5f);
  // The world's frame of the assets doc: north is -z, east +x. A hill painted in the upper right of
  // a north-up height map (north-east of the centre) shows in the map's upper right; heading 0 on
  // the tape faces north.
  const zylib::Vector2 ne = radar.WorldToRadar({1000.0f + 8192.0f, 0.0f, -2000.0f - 8192.0f, 1.0f});
  // 8192 m is about 39.5 pixels, so the point lands near (184, 105): right of the centre and above
  // it, as y grows downwards.
  EXPECT_GT(ne.x, 144.5f);
  EXPECT_LT(ne.y, 144.5f);
  EXPECT_EQ(COrv7HudFlightPlayer::HeadingDegrees({0.0f, 0.0f, -1.0f, 0.0f}), 0);
  EXPECT_EQ(COrv7HudFlightPlayer::HeadingDegrees({1.0f, 0.0f, 0.0f, 0.0f}), 90);
  EXPECT_EQ(COrv7HudFlightPlayer::HeadingDegrees({0.0f, 0.0f, 1.0f, 0.0f}), 180);
}

// Objects are told apart by address alone, so empty weapons will do. The list holds 16 entries,
// and a duplicate takes a place of its own.
TEST(HudRaderList, DuplicatesAreStoredAndRemovedTogetherAndASeventeenthIsRefused) {
  COrv7HudRader radar;
  SArmsWeapon a, others[16];
  radar.AddObject(&a);
  radar.AddObject(&a);
  EXPECT_EQ(radar.GetTrackedCount(), 2);
  radar.RemoveObject(&a);
  EXPECT_EQ(radar.GetTrackedCount(), 0);
  for (SArmsWeapon& w : others) radar.AddObject(&w);
  EXPECT_EQ(radar.GetTrackedCount(), 16);
  radar.AddObject(&a);
  EXPECT_EQ(radar.GetTrackedCount(), 16);
  // The refused object left no entry behind, so removing it changes nothing. Once another one is
  // removed there is a free place, and the same object is accepted.
  radar.RemoveObject(&a);
  EXPECT_EQ(radar.GetTrackedCount(), 16);
  radar.RemoveObject(&others[3]);
  radar.AddObject(&a);
  EXPECT_EQ(radar.GetTrackedCount(), 16);
  radar.Reset();
  EXPECT_EQ(radar.GetTrackedCount(), 0);
}

// The UI's render-target block of one target: id, pass, render texture, screen rectangle.
std::vector<uint8_t> RenderTargetBlock(uint32_t uId) {
  std::vector<uint8_t> b = {'R', 'T', 'P', ' ', 0, 0, 0, 0, 1, 0, 0, 0};
  const uint32_t aWords[3] = {uId, 0, 0xFFFFFFFFu};
  const uint16_t aRect[4] = {0, 0, 417, 417};
  // 12 bytes of header and one entry of 20: three 32-bit words at offset 12, then four 16-bit
  // values at offset 24.
  b.resize(12 + 20);
  std::memcpy(b.data() + 12, aWords, sizeof(aWords));
  std::memcpy(b.data() + 24, aRect, sizeof(aRect));
  return b;
}

TEST(HudRaderComposite, DrawsTheSquareAtTheModeAnchor) {
  // The UI manager first: its own renderer would take over from the test's.
  COrv7UIRenderManager& targets = COrv7UIManager::GetInstance().GetRenderManager();
  COrv7HudRenderer renderer;
  renderer.Initialize();
  COrv7HudRader radar;
  radar.m_nMode = 3;
  // Without a UI render target of the radar's drawing target nothing holds the square: no
  // composite (its empty texture would draw a black square over the HUD).
  const std::vector<uint8_t> other = RenderTargetBlock(2);
  ASSERT_EQ(targets.AddRenderTargets(other.data(), static_cast<uint32_t>(other.size())), 1);
  radar.DrawComposite();
  EXPECT_EQ(renderer.GetCommandCount(), 0u);
  targets.RemoveRenderTargets(other.data());
  const std::vector<uint8_t> block = RenderTargetBlock(static_cast<uint32_t>(COrv7HudRenderer::GetTargetId(2)));
  ASSERT_EQ(targets.AddRenderTargets(block.data(), static_cast<uint32_t>(block.size())), 1);
  // The anchor is in virtual pixels (1280 x 720): it follows the screen like the other parts.
  zylib::SetScreenSize(1280.0f, 720.0f);
  // The screen position is worked out when the composite is recorded, so the two commands keep
  // their own sizes' positions although the screen size is reset before they are read.
  radar.DrawComposite();
  zylib::SetScreenSize(800.0f, 600.0f);
  radar.m_nMode = 0;
  radar.DrawComposite();
  zylib::SetScreenSize(0.0f, 0.0f);
  targets.RemoveRenderTargets(block.data());
  ASSERT_EQ(renderer.GetCommandCount(), 2u);
  const auto* c = reinterpret_cast<const HudSpriteCommand*>(renderer.GetCommand(0));
  EXPECT_EQ(c->h.uKind, kHudCmdSprite);
  EXPECT_EQ(c->h.uFlags, COrv7HudRader::kCompositeFlags);
  EXPECT_EQ(c->h.nTarget, COrv7HudRenderer::GetTargetId(0));
  EXPECT_EQ(c->uTexture, 0xFFFFFFFFu);
  EXPECT_EQ(c->anRect[2], 417);
  EXPECT_EQ(c->afPosition[0], 95.0f);
  // The anchor fixes the bottom edge at 667 and the square grows upwards: 667 - 417 = 250 here,
  // 667 - 160 = 507 for the scope.
  EXPECT_EQ(c->afPosition[1], 667.0f - 417.0f);
  EXPECT_EQ(c->bScaleSize, 1);
  // At 800 x 600 the 16:9 layout is 800 x 450, 75 pixels down: the scope's 160-pixel square from
  // (95, 507) lies at (59.4, 391.9) and ends at 491.9, inside the screen.
  c = reinterpret_cast<const HudSpriteCommand*>(renderer.GetCommand(1));
  EXPECT_EQ(c->anRect[2], 160);
  EXPECT_NEAR(c->afPosition[0], 95.0f * 800.0f / 1280.0f, 1e-3f);
  EXPECT_NEAR(c->afPosition[1], 75.0f + 507.0f * 450.0f / 720.0f, 1e-3f);
  EXPECT_LT(c->afPosition[1] + ScaleY(160.0f), 600.0f);
  // The command pointers read above point into the renderer's arena, which goes away here, so this
  // stays last.
  renderer.Finalize();
}

}  // namespace
