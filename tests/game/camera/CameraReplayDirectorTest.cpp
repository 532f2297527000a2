/*
 * Checks how the replay director picks, steps, cuts and ends its shots, and how its embedded
 * game-view director handles records, zoom and user input. The fixture supplies a fake player,
 * world and replay, and the tests steer the director through them and through its own members.
 * Where the outcome must be fixed, a scripted subclass replaces the random draw and a stub camera
 * replaces the running shot. Tests that call Initialize do so before they write members of the
 * director, so that their values are the ones in force.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/camera/CameraReplayTestWorld.h"
#include "engine/frontend/VController.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraReplayDirector.h"

using zylib::Vector4;

namespace {

// Answers PickAutoShot from a script.
class ScriptedDirector : public COrv7CameraReplayDirector {
public:
  // Draw n takes entry (n - 1) % size, so {86, 86, 109} gives 109 on the third draw and wraps to
  // 86 on the fourth. Setting nDraws back to 0 also rewinds the script.
  int32_t PickAutoShot() override {
    ++nDraws;
    return script.empty() ? 86 : script[static_cast<size_t>(nDraws - 1) % script.size()];
  }
  std::vector<int32_t> script;
  int32_t nDraws = 0;
};

// A camera whose Update answers a fixed status and counts its calls.
class StatusCamera : public COrv7Camera {
public:
  // Keeps the delta as the director passes it on, which may differ from the delta given to the
  // director itself.
  int32_t Update(float f) override {
    ++nUpdates;
    fLastDelta = f;
    return nStatus;
  }
  // 0 keeps the shot running; 2 says that it cannot run.
  int32_t nStatus = 0;
  int32_t nUpdates = 0;
  float fLastDelta = 0.0f;
};

class ReplayDirectorTest : public ::testing::Test {
protected:
  // Runs on a new fixture object for each test, so changes to the fakes do not carry over. The
  // fixed seed makes the random draws repeatable.
  void SetUp() override {
    legacy.pPlayer = &player;
    player.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    zylib::RandSeed(11);
  }
  // Declared before legacy, which points to it: members are destroyed in reverse order, so the
  // player outlives that pointer.
  camerafakes::CorePlayerFake player;
  camerafakes::LegacyWorld legacy;
  camerafakes::ReplayWorld world;
  camerafakes::ReplayFake replay;
};

}  // namespace

TEST_F(ReplayDirectorTest, ThreeEqualDrawsKeepTheKind) {
  ScriptedDirector d;
  d.m_nLastChosen = 86;
  d.script = {86};
  // The last choice is 86 and the script offers nothing else, so the redraws stop at the third and
  // 86 is accepted.
  d.ChooseNextShot();
  EXPECT_EQ(d.nDraws, 3);
  EXPECT_EQ(d.m_nPendingKind, 86) << "the repeat survives";
  d.nDraws = 0;
  // Two repeats of 86 are thrown back and the third draw, 109, is taken.
  d.script = {86, 86, 109};
  d.ChooseNextShot();
  EXPECT_EQ(d.nDraws, 3);
  EXPECT_EQ(d.m_nPendingKind, 109);
  EXPECT_EQ(d.m_nLastChosen, 109);
  d.nDraws = 0;
  // The last choice is now 109, so the first draw already differs and no redraw follows.
  d.script = {110};
  d.ChooseNextShot();
  EXPECT_EQ(d.nDraws, 1);
}

TEST_F(ReplayDirectorTest, LongFramesAreSteppedAtTheClampWhileTheEmbeddedDirectorGetsTheGlobalDelta) {
  ScriptedDirector d;
  d.Initialize(1);
  d.m_nMode = 1;
  d.m_bUseGameView = 0;
  StatusCamera camera;
  d.m_pCurrentCamera = &camera;
  d.m_nCurrentKind = 86;
  replay.Add(0, 0.0f);
  world.fFrameDelta = 0.5f;
  // Read after Initialize, so the later check counts just the one update made by this frame.
  const int32_t nUpdates = d.m_gameReplay.m_nUpdates;
  d.Update(0.5f);
  EXPECT_FLOAT_EQ(camera.fLastDelta, 0.034f);
  EXPECT_FLOAT_EQ(d.m_fShotElapsed, 0.034f);
  EXPECT_EQ(d.m_gameReplay.m_nUpdates, nUpdates + 1);
  d.m_gameReplay.m_fInFlightTimer = 0.0f;
  // A very short frame is raised to 0.01 s, so the delta given to a shot has a lower bound as well
  // as the upper bound of 0.034 s.
  d.Update(0.001f);
  EXPECT_FLOAT_EQ(camera.fLastDelta, 0.01f);
}

TEST_F(ReplayDirectorTest, EmbeddedDirectorRunsInGameViewMode) {
  ScriptedDirector d;
  d.Initialize(1);
  StatusCamera camera;
  d.m_pCurrentCamera = &camera;
  const int32_t nUpdates = d.m_gameReplay.m_nUpdates;
  for (int32_t n = 0; n < 3; ++n) d.Update(0.016f);
  EXPECT_EQ(d.m_gameReplay.m_nUpdates, nUpdates + 3);
  EXPECT_EQ(camera.nUpdates, 0) << "mode 0 shows the game view only";
  EXPECT_EQ(d.m_gameReplay.m_bTriggerEnable, 1);
  // Edge bit 0x4 switches the mode from 0 to 1. The trigger flag of the embedded director follows
  // the mode, 1 before and 0 after.
  world.input.uEdge = 0x4;
  d.Update(0.016f);
  EXPECT_EQ(d.GetMode(), 1);
  EXPECT_GT(d.nDraws, 0) << "a mode change chooses a shot at once";
  EXPECT_EQ(d.m_gameReplay.m_bTriggerEnable, 0);
}

TEST_F(ReplayDirectorTest, CloseUpSetsTheCooldown) {
  COrv7CameraReplayDirector d;
  d.Initialize(1);
  // The sign of x picks the side: 5 leads to kind 106 here, and -5 further down leads to 105.
  replay.Add(1, 100.0f).vVector = {5.0f, 0.0f, 0.0f, 0.0f};
  replay.Add(12, 101.0f).nUnit = 0;
  int32_t nFirstCloseUp = -1;
  // The pick is random, so it is repeated until a close-up comes. If none comes in 400 draws, the
  // value stays -1 and the assertion below fails instead of the loop hanging.
  for (int32_t n = 0; n < 400 && nFirstCloseUp < 0; ++n) {
    const int32_t k = d.PickAutoShot();
    if (k >= 104 && k <= 107) nFirstCloseUp = k;
  }
  ASSERT_EQ(nFirstCloseUp, 106) << "a gun record with the point on the right";
  EXPECT_FLOAT_EQ(d.m_fCloseUpCooldown, 20.0f);
  // No Update runs between these draws, so no frame time passes and the 20 s stay in force
  // throughout.
  for (int32_t n = 0; n < 400; ++n) {
    const int32_t k = d.PickAutoShot();
    ASSERT_FALSE(k >= 104 && k <= 107) << "inside the cooldown";
  }
  replay.m_records[0].vVector = {-5.0f, 0.0f, 0.0f, 0.0f};
  replay.m_records[1].nWeaponClass = 6;
  // Cleared by hand, since otherwise the cooldown set by the first close-up would hold back the
  // second.
  d.m_fCloseUpCooldown = 0.0f;
  int32_t k = 0;
  for (int32_t n = 0; n < 400 && !(k >= 104 && k <= 107); ++n) k = d.PickAutoShot();
  EXPECT_EQ(k, 105) << "a missile record on the left";
}

TEST_F(ReplayDirectorTest, AutoPickWithoutReplayFallsBackToTheThirdPersonCamera) {
  COrv7CameraReplayDirector d;
  COrv7ReplayManager::SetInstance(nullptr);
  EXPECT_EQ(d.PickAutoShot(), -1);
  // SelectShot receives -1 here and turns it into kind 86.
  d.SelectShot(d.PickAutoShot());
  EXPECT_EQ(d.m_nCurrentKind, 86);
  EXPECT_EQ(d.m_pCurrentCamera, &d.m_thirdPerson);
  // Gives the fixture's replay back as the instance before the fixture is destroyed.
  COrv7ReplayManager::SetInstance(&replay);
}

TEST_F(ReplayDirectorTest, SelectShotOnlyInPilotMissions) {
  COrv7CameraReplayDirector d;
  world.bPilot = false;
  d.SelectShot(109);
  EXPECT_EQ(d.m_nCurrentKind, -1);
  EXPECT_EQ(d.m_pCurrentCamera, nullptr);
  world.bPilot = true;
  d.SelectShot(109);
  EXPECT_EQ(d.m_nCurrentKind, 109);
  EXPECT_EQ(d.m_pCurrentCamera, &d.m_headOn);
  d.SetShootDownHandOver(12.0f);
  // The selection uses up the hand-over value: 12 becomes the start time of the shot, and the
  // director's own copy returns to the largest float, which marks that none is waiting.
  d.SelectShot(96);
  EXPECT_FLOAT_EQ(d.m_shootDown.m_fStartTime, 12.0f);
  EXPECT_EQ(d.m_fHandOverValue, 3.4028235e38f);
}

TEST_F(ReplayDirectorTest, UninterruptedKindsBlockViewerInput) {
  for (const int32_t nKind : {40, 116, 118}) {
    ScriptedDirector d;
    d.Initialize(1);
    d.m_nMode = 1;
    StatusCamera camera;
    d.m_pCurrentCamera = &camera;
    d.m_nCurrentKind = nKind;
    // Input edges and a pending kind are offered in the same frame, so the checks cover both ways
    // of leaving the shot.
    world.input.uEdge = 0x4 | 0x20000;
    d.m_nPendingKind = 110;
    d.Update(0.016f);
    EXPECT_EQ(d.GetMode(), 1) << nKind;
    EXPECT_EQ(d.m_nCurrentKind, nKind) << "no pending selection while " << nKind << " runs";
    EXPECT_EQ(d.nDraws, 0) << nKind;
  }
  world.input.uEdge = 0;
}

TEST_F(ReplayDirectorTest, BlockedViewAtTheCutGivesTheAllDegShot) {
  ScriptedDirector d;
  d.Initialize(1);
  d.m_nMode = 1;
  d.m_bUseGameView = 0;
  d.script = {110};
  replay.Add(0, 0.0f);
  world.bSightBlocked = true;
  // Update selects the pending 110, marks the cut and requests the sight test. The answer is used
  // in LateUpdate, which replaces the shot, so the two calls must come in this order.
  d.m_nPendingKind = 110;
  d.Update(0.016f);
  ASSERT_EQ(d.m_bCut, 1);
  ASSERT_EQ(world.nRequests, 1) << "a cut outside the game view asks for a sight test";
  d.LateUpdate(0.016f);
  EXPECT_EQ(d.m_nCurrentKind, 86);
  // Kind 86 is also used with the third-person camera, so the kind alone does not tell which
  // camera runs.
  EXPECT_EQ(d.m_pCurrentCamera, &d.m_allDeg);
  EXPECT_EQ(d.m_nSightQuery, -1) << "the query is dropped";
}

TEST_F(ReplayDirectorTest, ShotsThatCannotRunEndTheFrame) {
  ScriptedDirector d;
  d.Initialize(1);
  d.m_nMode = 1;
  d.m_bUseGameView = 0;
  legacy.pPlayer = nullptr;  // every shot answers 2
  d.script = {90, 91, 92, 109, 110, 111, 117};
  StatusCamera camera;
  camera.nStatus = 2;
  d.m_pCurrentCamera = &camera;
  d.m_nCurrentKind = 86;
  replay.Add(0, 0.0f);
  d.Update(0.016f);  // returns: bounded
  // One choice takes up to three draws, hence the factor 3 on the number of shots that a frame may
  // try.
  EXPECT_LE(d.nDraws, 3 * COrv7CameraReplayDirector::kShotsPerFrame);
  // Outside pilot missions SelectShot changes nothing, so the director must give up after a single
  // choice rather than try further shots.
  world.bPilot = false;
  d.m_pCurrentCamera = &camera;
  d.nDraws = 0;
  d.Update(0.016f);
  EXPECT_EQ(d.m_pCurrentCamera, &camera) << "nothing can be selected: the frame ends";
  EXPECT_LE(d.nDraws, 3);
}

TEST_F(ReplayDirectorTest, SettingKeptAtZeroWhileActive) {
  COrv7CameraReplayDirector d;
  world.nKey900 = 5;
  // Entering stores the 5 and writes 0; leaving writes the stored 5 back.
  d.OnEnter(nullptr);
  EXPECT_EQ(world.nKey900, 0);
  d.OnLeave(nullptr);
  EXPECT_EQ(world.nKey900, 5);
}

TEST_F(ReplayDirectorTest, EventWatchLendsTheGameView) {
  COrv7CameraReplayDirector d;
  d.Initialize(1);
  replay.Add(0, 10.0f).nUnit = 3;
  replay.Add(0, 17.0f).uFlags = 0x10;
  // The state word carries the same bit, 0x10, as the flags of the second record. While it is set
  // the watch enters state 1, takes unit 3 from the first record and turns the game view on.
  replay.m_uStateWord = 0x10;
  d.m_bUseGameView = 0;
  d.UpdateEventWatch(0.016f);
  EXPECT_EQ(d.m_nWatchState, 1);
  EXPECT_EQ(d.m_nWatchedUnit, 3);
  EXPECT_EQ(d.m_bUseGameView, 1);
  EXPECT_FLOAT_EQ(d.m_fWatchTimer, 4.0f);
  // With the bit gone the watch returns to state 0 and its timer is set to 1 s.
  replay.m_uStateWord = 0;
  d.UpdateEventWatch(0.016f);
  EXPECT_EQ(d.m_nWatchState, 0);
  EXPECT_FLOAT_EQ(d.m_fWatchTimer, 1.0f);
  replay.m_records.clear();
  // Goes together with the emptied list, so that the replay reports no first record.
  replay.m_nFirstRecord = -1;
  d.m_bUseGameView = 0;
  d.UpdateEventWatch(0.016f);
  EXPECT_EQ(d.m_bUseGameView, 1) << "no record: the game view";
}

TEST_F(ReplayDirectorTest, GameReplayDirectorRestoresTheUserInput) {
  zylib::CZyUserInput input;
  input.m_uCurrent = 0x11;
  input.m_uPressed = 0x22;
  input.m_afAxis[3] = 0.25f;
  // A byte copy of the whole record lets the comparison catch a change in any field, not just in
  // the three set above.
  std::vector<unsigned char> before(sizeof(input));
  std::memcpy(before.data(), static_cast<const void*>(&input), sizeof(input));
  SetReplayUserInputRecord(&input);
  COrv7CameraGameReplayDirector d;
  // These differ from the 0x11 and 0x22 in the record, so camera input left behind there would
  // show in the comparison.
  d.m_auCameraInput[0] = 0xAAAA;
  d.m_auCameraInput[2] = 0xBBBB;
  d.Update(0.016f);
  // The registered record is a local, so the pointer is withdrawn before it goes out of scope.
  SetReplayUserInputRecord(nullptr);
  EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(&input), sizeof(input)), 0);
}

TEST_F(ReplayDirectorTest, PendingRecordRaisesItsFlag) {
  COrv7CameraGameReplayDirector d;
  ReplayCameraEventRecord r = {};
  // The flag index is the kind plus 499: -480 gives flag 19, and 7 gives 506.
  r.nKind = 19 - 499;
  EXPECT_TRUE(d.AppendRecord(&r, sizeof(r)));
  EXPECT_FALSE(d.AppendRecord(&r, sizeof(r) - 1));
  r.nKind = -1;
  EXPECT_FALSE(d.AppendRecord(&r, sizeof(r)));
  r.nKind = 7;  // flag 506 lies outside the flag array: started, no flag
  EXPECT_TRUE(d.AppendRecord(&r, sizeof(r)));
  // Appending just queues the record. The flag goes up when GetPendingEventCamera starts the
  // queued records, which also empties the queue.
  EXPECT_FALSE(d.IsEventPending(19));
  d.GetPendingEventCamera();
  EXPECT_TRUE(d.IsEventPending(19));
  // The record without a flag counts as started too; the two refused ones do not.
  EXPECT_EQ(d.m_nStartedRecords, 2);
  EXPECT_TRUE(d.m_pending.empty());
}

TEST_F(ReplayDirectorTest, ZoomAxesOnlyMoveTheZoomAwayFromOne) {
  COrv7CameraGameReplayDirector d;
  d.m_bZoomFollow = 1;
  d.m_fZoomValue = 1.0f;
  world.input.afZoomAxis[0] = 0.2f;
  world.input.afZoomAxis[1] = 0.0f;
  d.Update(0.016f);
  EXPECT_FLOAT_EQ(d.m_fZoomValue, 1.6f);
  // 1.3 lies closer to one than the current 1.6, so the zoom stays where it is.
  world.input.afZoomAxis[0] = 0.1f;  // a = 1.3
  d.Update(0.016f);
  EXPECT_FLOAT_EQ(d.m_fZoomValue, 1.6f);
  world.input.afZoomAxis[0] = 0.0f;
  world.input.afZoomAxis[1] = 0.0f;
  // Below one the rule is mirrored: 0.7 is farther from one than 0.9, so it is taken.
  d.m_fZoomValue = 0.9f;
  world.input.afZoomAxis[1] = 0.4f;  // a = 0.7
  d.Update(0.016f);
  EXPECT_FLOAT_EQ(d.m_fZoomValue, 0.7f);
}

TEST_F(ReplayDirectorTest, ModifierRecordRestoresOrStopsTheModifierOfItsKind) {
  class LoadCounter : public COrv7CameraModifier {
  public:
    explicit LoadCounter(ORV::COrv7CameraGameDirector* p) : COrv7CameraModifier(3, "load", 0, 0, p) {}
    // Does not call the base version, so a load leaves the state of the modifier untouched.
    void LoadState(const CameraModifierRecord& r) override {
      ++nLoads;
      fLastFade = r.fadeTime;
    }
    int32_t nLoads = 0;
    float fLastFade = -1.0f;
  };
  COrv7CameraGameReplayDirector d;
  LoadCounter m(&d);
  d.m_apModifiers[3] = &m;
  CameraModifierRecord r{};
  r.object = ORV::COrv7ObjHandle();
  r.kindId = 3;
  r.start = 1;
  r.fadeTime = 0.5f;
  EXPECT_TRUE(d.OnModifierRecord(&r, sizeof(r)));
  EXPECT_EQ(m.nLoads, 1);
  EXPECT_FLOAT_EQ(m.fLastFade, 0.5f);
  // Set by hand because the counting LoadState does not bring the modifier to full, and the stop
  // record needs a running one to fade out.
  m.state = COrv7CameraModifier::kFull;
  r.start = 0;
  r.fadeTime = 0.25f;
  EXPECT_TRUE(d.OnModifierRecord(&r, sizeof(r)));
  EXPECT_EQ(m.nLoads, 1);
  EXPECT_EQ(m.state, COrv7CameraModifier::kFadingOut);
  EXPECT_FLOAT_EQ(m.fadeDuration, 0.25f);
  r.kindId = 4;  // no modifier in that slot
  EXPECT_FALSE(d.OnModifierRecord(&r, sizeof(r)));
  // One byte short: the size has to match the record.
  EXPECT_FALSE(d.OnModifierRecord(&r, sizeof(r) - 1));
  // The modifier is declared after the director and so destroyed first; emptying the slot keeps
  // the director from holding a pointer to a dead object.
  d.m_apModifiers[3] = nullptr;
}
