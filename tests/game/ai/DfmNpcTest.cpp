/*
 * Flies one NPC aircraft's DFM component through its states against a target and a pursuer,
 * checking the states, request bits, delays and poses that come out. The fixture shares one object
 * manager, mission clock and recorder among three registered aircraft, and the recorder supplies
 * the target's past track. A test sets the scene by forcing a state, adding a pursuer or sending
 * an event record. Events mostly leave request bits or flags, and the next Update turns them into
 * a state change. UpdateMovement then produces the pose for the state Update settled on, so the
 * flying tests call the two in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/flight/ObjDfmNpcCircle.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

using namespace ORV;
using Npc = COrv7Obj_DfmNpc;

// The aircraft under test. Its overrides answer the questions the component asks its owner from
// plain members, so a test can change the target, the attack permission or the online role between
// two ticks. GetDfm returns the member declared here, which is the component every test drives.
struct NpcPlane : COrv7ObjAircraftNpc2 {
  NpcPlane() {
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    m_attribute.m_uControl = 0x1;  // auto-piloted: may chase another player
    dfm.SetOwner(this);
  }
  COrv7ObjBase* pTarget = nullptr;
  bool bOnline = false;
  COrv7Obj_DfmNpc dfm;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  int32_t SetTarget(COrv7ObjBase* p) override {
    pTarget = p;
    return 0;
  }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool HasAttackOrder() override { return true; }
  bool CanAttackTarget() override { return bCanAttack; }
  bool CanLockOn(const int32_t*) override { return true; }
  bool IsOnlineAircraft() const override { return bOnline; }
  bool bCanAttack = true;
};

// Stands in for both the target and the pursuer, with the general DFM component instead of the NPC
// one. By default it counts as another player. The NPC and player values of radius and distance
// are equal, so flipping bPlayer and bOther does not change which numbers apply.
struct OtherPlane : COrv7ObjBase {
  OtherPlane() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
    dfm.m_start.m_fRemoteNpcRadius = dfm.m_start.m_fRemotePlayerRadius = 300.0f;
    dfm.m_start.m_fRemoteNpcDist = dfm.m_start.m_fRemotePlayerDist = 200.0f;
  }
  bool bPlayer = false, bOther = true;
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  bool CanLockOn(const int32_t*) override { return true; }
};

class DfmNpcTest : public ::testing::Test {
protected:
  // The order matters: the object manager must be current before the aircraft register, and the
  // mission manager must exist before At writes its clock. The target and pursuer share side 1
  // against the NPC's side 2.
  void SetUp() override {
    SetCurrentObjManager(m.get());
    COrv7PlayMode::Set(true, true, false);
    CreateMissionManager();
    recorder.SetupBuffer(60.0f);
    COrv7DFM_Recorder::SetInstance(&recorder);
    npc->m_nSide = 2;
    target->m_nSide = 1;
    pursuer->m_nSide = 1;
    ASSERT_EQ(m->RegisterObj(npc.get(), 20), 20);
    ASSERT_EQ(m->RegisterObj(target.get(), 21), 21);
    ASSERT_EQ(m->RegisterObj(pursuer.get(), 22), 22);
    // The NPC sits 200 behind the target, both flying +z.
    target->m_current.m_vPosition = {0.0f, 0.0f, 200.0f, 1.0f};
    target->m_next.m_vPosition = target->m_current.m_vPosition;
    npc->m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    npc->pTarget = target.get();
    // The only recorded sample is stamped 0 s and the clock then moves to 1 s, so each test starts
    // with a target state one second old. Times taken from the clock, such as the lost start time,
    // therefore begin at 1.
    At(0.0f);
    ASSERT_TRUE(recorder.RecordObject(target.get(), 1));
    At(1.0f);
  }
  void TearDown() override {
    // The global pointer is cleared first because the recorder is a member of the fixture and dies
    // with it. The aircraft unregister while their manager is still alive and current.
    COrv7DFM_Recorder::SetInstance(nullptr);
    DeleteMissionManager();
    m->UnregisterObj(npc.get(), npc->m_nObjId);
    m->UnregisterObj(target.get(), target->m_nObjId);
    m->UnregisterObj(pursuer.get(), pursuer->m_nObjId);
    SetCurrentObjManager(nullptr);
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  // A transition from outside a dispatch, as a test sets the scene.
  void Go(Npc::State s) {
    // The source state is emptied before and after the transition, so neither this Tran nor a
    // later dispatch works from one left over.
    dfm().m_source = Npc::State();
    dfm().Tran(s, 0);
    dfm().m_source = Npc::State();
  }
  Npc& dfm() { return npc->dfm; }
  // Hands the record straight to the component without a tick, so request bits can be checked at
  // once. A null partner is allowed and gives a handle that resolves to nothing.
  void Event(uint8_t uKind, const COrv7ObjBase* pPartner, uint8_t uArg = 0) {
    SDfmEventRecord r;
    r.hPartner.Set(pPartner);
    r.uKind = uKind;
    r.uArgument = uArg;
    dfm().OnDfmEvent(&r);
  }

  // Declared first and so destroyed last, after the aircraft that were registered with it.
  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<NpcPlane> npc = std::make_unique<NpcPlane>();
  std::unique_ptr<OtherPlane> target = std::make_unique<OtherPlane>();
  std::unique_ptr<OtherPlane> pursuer = std::make_unique<OtherPlane>();
  COrv7DFM_Recorder recorder;
};

TEST_F(DfmNpcTest, StartsInSearchWithTheCirclePartMade) {
  EXPECT_TRUE(dfm().IsIn(&Npc::StateSearch));
  EXPECT_TRUE(dfm().IsIn(&Npc::StateFree));
  EXPECT_NE(dynamic_cast<COrv7Obj_DfmNpcCircle*>(dfm().GetCircle()), nullptr);
  // The same value returns when a requested manoeuvre has ended, as the manoeuvre test below
  // checks.
  EXPECT_EQ(dfm().m_nManeuverKind, 42);
  EXPECT_FLOAT_EQ(dfm().GetEntryValue(), 5.0f);
}

TEST_F(DfmNpcTest, OnePursuerSendsItToEscapeOnTheNextTickEvenMidApproach) {
  Go(&Npc::StateApproach);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateApproach));
  EXPECT_NE(dfm().m_uFlags & COrv7Obj_Dfm::kEngaged, 0u);
  // A lag of 3 differs from the 0.5 expected later, so the check proves that leaving the approach
  // reset it.
  dfm().m_autoMove.m_fCurrentLag = 3.0f;
  // Both requests are pending when the pursuer arrives. Escape must win over them and also drop
  // them, or they would act later in a state they were not meant for.
  dfm().m_uRequests = Npc::kReqEndChase | Npc::kReqApproachDone;
  ASSERT_EQ(dfm().AddPursuer(pursuer.get()), 0);
  dfm().Update(0.1f);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateEscape));
  EXPECT_EQ(dfm().m_uFlags & COrv7Obj_Dfm::kEngaged, 0u);  // EndDfm ran on the way out
  EXPECT_FLOAT_EQ(dfm().m_autoMove.GetCurrentLag(), 0.5f);  // the auto-move was stopped
  EXPECT_EQ(dfm().m_autoMove.GetState(), COrv7Obj_AutoMove::kDone);
  EXPECT_NE(dfm().m_uFlags & COrv7Obj_Dfm::kEscape, 0u);
  EXPECT_EQ(dfm().m_uRequests, 0u);
  // Free again once the pursuer is gone.
  dfm().ClearPursuers();
  dfm().Update(0.1f);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateSearch));
}

TEST_F(DfmNpcTest, SearchConditionsBrokenForAFrameRestartTheSearchTime) {
  ASSERT_TRUE(dfm().IsCurrentTargetValid());
  ASSERT_TRUE(dfm().CanStart(false, false));
  const float dt = 0.1f;
  for (int i = 0; i < 10; ++i) dfm().Update(dt);  // met for 0.9 s (the first frame starts the timer)
  EXPECT_NEAR(dfm().GetSearchTime(), 0.9f, 1e-4f);
  EXPECT_NE(dfm().m_uFlags & Npc::kSearchMet, 0u);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateSearch));
  npc->bCanAttack = false;
  dfm().Update(dt);
  EXPECT_EQ(dfm().GetSearchTime(), 0.0f);
  EXPECT_EQ(dfm().m_uFlags & Npc::kSearchMet, 0u);
  npc->bCanAttack = true;
  // Ten more frames again reach only 0.9 s. Had the first 0.9 s been kept, the total would be
  // about 1.8 s and the search would already have ended.
  for (int i = 0; i < 10; ++i) dfm().Update(dt);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateSearch));
  int frames = 0;
  // The next two frames bring the time to about 1.0 s and 1.1 s. Allowing both keeps the test
  // independent of float rounding at the limit, and the cap of 5 stops an endless loop.
  while (dfm().IsIn(&Npc::StateSearch) && frames < 5) {
    dfm().Update(dt);
    ++frames;
  }
  EXPECT_TRUE(dfm().IsIn(&Npc::StateApproach));
  EXPECT_LE(frames, 2);
  EXPECT_EQ(npc->m_nRelativePathResets, 1);
  EXPECT_EQ(target->dfm.m_nPursuerCount, 1);  // BeginDfm registered the NPC
}

TEST_F(DfmNpcTest, ABrokenAwayTargetIsFollowedForTheDelayThenFlownPastStraight) {
  Go(&Npc::StateChase);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateChase));
  EXPECT_EQ(dfm().m_nChasedKind, 4);
  // Entering the lost state copies this delay and the clock, so the target is followed until 1.0 +
  // 0.5 = 1.5 s.
  dfm().m_fChaseDelay = 0.5f;
  const int32_t nKind = 3;
  dfm().OnManeuverStarted(target.get(), &nKind);
  EXPECT_NE(dfm().m_uFlags & Npc::kTargetManeuver, 0u);
  dfm().Update(0.1f);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateLostTarget));
  EXPECT_NE(dfm().m_uFlags & Npc::kLost, 0u);
  EXPECT_FLOAT_EQ(dfm().m_fLostDelay, 0.5f);
  EXPECT_FLOAT_EQ(dfm().m_fLostStartTime, 1.0f);

  npc->m_vVelocity = {0.0f, 0.0f, 100.0f, 0.0f};
  const float dt = 0.1f;
  float t = 1.0f;
  int straight = 0, followed = 0;
  while (dfm().IsIn(&Npc::StateLostTarget) && t < 10.0f) {
    t += dt;
    At(t);
    dfm().Update(dt);
    if (!dfm().IsIn(&Npc::StateLostTarget)) break;
    dfm().UpdateMovement(dt);
    // The NPC itself is never moved from z = 0, so straight flight gives the same pose each frame:
    // 100 * 0.1 * 1.05 = 10.5 ahead.
    const bool bStraight = std::fabs(dfm().m_vPosition.z - 100.0f * dt * 1.05f) < 1e-4f;
    // A frame within 1 ms of 1.5 s is left unchecked, since the summed time may land on either
    // side. The followed frames are 1.1 to 1.4 s, and the straight ones run from 1.6 s to about
    // 6.0 s.
    if (t < 1.5f - 1e-3f) {  // up to the lost start plus the delay it had
      EXPECT_FALSE(bStraight) << t;
      ++followed;
    } else if (t > 1.5f + 1e-3f) {
      EXPECT_TRUE(bStraight) << t;
      ++straight;
    }
  }
  EXPECT_GE(followed, 3);
  EXPECT_GE(straight, 40);  // until the 5 s lost timer ends
  EXPECT_NEAR(t, 6.1f, 0.15f);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateSearch));
  EXPECT_EQ(dfm().m_uFlags & Npc::kLost, 0u);
}

TEST_F(DfmNpcTest, TheApproachFliesTheAutoMovesCurveOntoTheTrackThenChases) {
  // The target has flown +z at 100 per second; the NPC starts 300 to its side.
  target->m_vVelocity = npc->m_vVelocity = {0.0f, 0.0f, 100.0f, 0.0f};
  npc->m_current.m_vPosition = npc->m_next.m_vPosition = {300.0f, 0.0f, 0.0f, 1.0f};
  const float dt = 1.0f / 30.0f;
  float t = 1.0f;
  // Moves the clock, the target and the recording together, so a sample's time always matches its
  // place: at 2 s the target is at z = 200.
  const auto fly = [&](float fTime) {
    At(fTime);
    target->m_current.m_vPosition = target->m_next.m_vPosition = {0.0f, 0.0f, 100.0f * fTime, 1.0f};
    recorder.RecordObject(target.get(), 1);
  };
  // Two seconds at 30 frames per second lay down about 60 samples, giving the approach a track to
  // join before it starts.
  for (; t < 3.0f; t += dt) fly(t);
  Go(&Npc::StateApproach);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateApproach));
  ASSERT_EQ(dfm().m_autoMove.GetState(), COrv7Obj_AutoMove::kRunning);
  ASSERT_GT(dfm().m_autoMove.m_fCurveDuration, 0.0f);
  int32_t nFrames = 0;
  while (dfm().IsIn(&Npc::StateApproach) && nFrames < 300) {
    t += dt;
    fly(t);
    dfm().Update(dt);
    // Once the state has changed, the pose no longer has to equal the auto-move's, so the frame
    // ends before the comparison.
    if (!dfm().IsIn(&Npc::StateApproach)) break;
    dfm().UpdateMovement(dt);
    ++nFrames;
    // The component's pose is the auto-move's, which the NPC then flies.
    EXPECT_FLOAT_EQ(dfm().m_vPosition.x, dfm().m_autoMove.m_vPosition.x);
    // Nothing else moves the NPC here, so the pose is fed back for the next frame to start from.
    npc->m_current.m_vPosition = npc->m_next.m_vPosition = dfm().m_vPosition;
  }
  EXPECT_GT(nFrames, 10);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateChase));
  // It arrived on the target's track behind it.
  EXPECT_NEAR(npc->GetPosition().x, 0.0f, 1.0f);
  EXPECT_LT(npc->GetPosition().z, target->GetPosition().z);
}

TEST_F(DfmNpcTest, EventsThatDoNothingWhereTheyArrive) {
  ASSERT_TRUE(dfm().IsIn(&Npc::StateSearch));
  Event(8, target.get());
  EXPECT_EQ(dfm().m_uRequests, 0u);  // kind 8 in search
  Event(6, target.get());
  EXPECT_EQ(dfm().m_uRequests, 0u);  // kind 6 outside a chase
  Event(11, target.get());
  EXPECT_EQ(dfm().m_uRequests, 0u);  // kind 11 outside a chase
  // No partner is needed for this kind. No Update runs in this test, so the bit stays set and the
  // last check can show that the later events added nothing.
  Event(7, nullptr);
  EXPECT_EQ(dfm().m_uRequests, Npc::kReqEndChase);  // kind 7 always
  Event(200, target.get());
  Event(10, target.get(), 3);  // not escaping, not online: no manoeuvre
  EXPECT_EQ(dfm().m_uFlags & COrv7Obj_Dfm::kManeuverRequest, 0u);
  EXPECT_EQ(dfm().m_uRequests, Npc::kReqEndChase);
}

TEST_F(DfmNpcTest, AnUnresolvedPartnerDropsTheKindsThatNeedOne) {
  npc->pTarget = nullptr;
  COrv7ObjBase noDfm;  // resolves, but has no DFM component
  ASSERT_EQ(m->RegisterObj(&noDfm, 23), 23);
  for (uint8_t k : {0, 1, 2, 4, 11}) {
    Event(k, nullptr);
    Event(k, &noDfm);
  }
  // The object lives on the stack, so it must leave the manager before the test returns.
  m->UnregisterObj(&noDfm, noDfm.m_nObjId);
  EXPECT_EQ(dfm().m_uRequests, 0u);
  EXPECT_EQ(npc->pTarget, nullptr);
  for (uint8_t k : {0, 4, 5}) {
    Event(k, npc.get());  // the owner as its own partner is no partner
    Event(k, &GetPlayerSideProxy());  // nor is a side proxy
  }
  EXPECT_EQ(npc->pTarget, nullptr);
  // The loop above also sent kind 5, which is accepted without a partner, so its bits are cleared
  // to let the next check see only the event that follows.
  dfm().m_uRequests = 0;
  Event(5, nullptr);  // kind 5 takes a missing partner
  EXPECT_EQ(dfm().m_uRequests, Npc::kReqApproachDone);
  Event(1, target.get());
  EXPECT_EQ(npc->pTarget, target.get());
  EXPECT_NE(dfm().m_uFlags & Npc::kStartVariantA, 0u);
  EXPECT_TRUE(dfm().m_hStartTarget.RefersTo(target.get()));
}

// Each event is followed by one Update, which carries out the move: kind 0 leads to the approach,
// 4 to the chase, 6 to the attack and 11 back to search. Kind 10 leads to the escape although no
// pursuer was added.
TEST_F(DfmNpcTest, OnlineAircraftFollowsTheHostsRequests) {
  npc->bOnline = true;
  Event(0, target.get());
  dfm().Update(0.1f);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateApproach));
  Event(4, target.get());
  dfm().Update(0.1f);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateChase));
  Event(6, target.get());
  dfm().Update(0.1f);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateAttack));
  Event(6, target.get());
  EXPECT_EQ(dfm().m_uRequests & Npc::kReqAttack, 0u);  // already attacking
  Event(11, target.get());
  dfm().Update(0.1f);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateSearch));
  Event(10, pursuer.get(), 2);
  EXPECT_NE(dfm().m_uFlags & COrv7Obj_Dfm::kManeuverRequest, 0u);
  EXPECT_EQ(dfm().m_nManeuverKind, 2);
  dfm().Update(0.1f);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateEscape));
  Event(10, pursuer.get(), 99);  // an unknown manoeuvre kind
  EXPECT_EQ(dfm().m_nManeuverKind, 2);
}

TEST_F(DfmNpcTest, ManeuverRequestWhileEscapingPlaysAndReturnsTheKind) {
  ASSERT_EQ(dfm().AddPursuer(pursuer.get()), 0);
  dfm().RequestManeuver(5);  // not yet escaping: ignored
  EXPECT_EQ(dfm().m_nManeuverKind, 42);
  dfm().Update(0.1f);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateEscape));
  dfm().RequestManeuver(5);
  dfm().Update(0.1f);
  ASSERT_TRUE(dfm().IsIn(&Npc::StateManeuver));
  EXPECT_EQ(dfm().m_maneuver.m_nKind, 5);
  dfm().Update(0.1f);
  // Nothing plays in the playback part, so the manoeuvre ends on the next tick.
  EXPECT_TRUE(dfm().IsIn(&Npc::StateEscape));
  EXPECT_EQ(dfm().m_nManeuverKind, 42);
  EXPECT_NE(dfm().m_uFlags & COrv7Obj_Dfm::kManeuverPlayed, 0u);
}

TEST_F(DfmNpcTest, ACloseTargetAndALongChaseGrowTheDelay) {
  Go(&Npc::StateChase);
  ASSERT_NE(dfm().m_uFlags & COrv7Obj_Dfm::kChase, 0u);
  target->m_current.m_vPosition = {0.0f, 0.0f, 10.0f, 1.0f};
  dfm().m_fChaseDelay = 1.0f;
  dfm().UpdateMovement(0.5f);
  EXPECT_FLOAT_EQ(dfm().m_fChaseDelay, 1.5f);  // 1 s per second within 15
  // Slot 1 is read as the seconds of chase. With the target still 10 away both rates add up: 1.5 +
  // 0.5 * (1 + 0.5) = 2.25.
  dfm().m_vSpare[1] = 16.0f;
  dfm().UpdateMovement(0.5f);
  EXPECT_FLOAT_EQ(dfm().m_fChaseDelay, 2.25f);  // and 0.5 s per second after 15 s of chase
  // At 100 away and 1 s of chase neither rule applies, so the delay holds its value and does not
  // shrink.
  target->m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  dfm().m_vSpare[1] = 1.0f;
  dfm().UpdateMovement(0.5f);
  EXPECT_FLOAT_EQ(dfm().m_fChaseDelay, 2.25f);
  EXPECT_NE(dfm().m_uFlags & Npc::kPose, 0u);
}

TEST_F(DfmNpcTest, FarTargetEndsTheChaseWithStatusThreeOnlyWhenNotAnotherPlayer) {
  Go(&Npc::StateChase);
  target->m_current.m_vPosition = {0.0f, 0.0f, 800.0f, 1.0f};
  dfm().m_vSpare[1] = 1.0f;
  EXPECT_EQ(dfm().GetTargetStatus(), 0);  // another player
  target->bOther = false;
  target->bPlayer = true;
  EXPECT_EQ(dfm().GetTargetStatus(), 3);
  dfm().m_vSpare[1] = 0.1f;
  EXPECT_EQ(dfm().GetTargetStatus(), 0);  // chased for less than 0.2 s
}

// Destruction also empties the pursuer list. Neither a later deactivation nor a tick leaves the
// disabled state, but Abort does.
TEST_F(DfmNpcTest, DestroyedOwnerDisablesUntilAbort) {
  ASSERT_EQ(dfm().AddPursuer(pursuer.get()), 0);
  dfm().OnOwnerDestroyed();
  EXPECT_TRUE(dfm().IsIn(&Npc::StateDisabled));
  EXPECT_EQ(dfm().m_nPursuerCount, 0);
  dfm().OnOwnerDeactivated();
  EXPECT_TRUE(dfm().IsIn(&Npc::StateDisabled));
  dfm().Update(0.1f);
  EXPECT_TRUE(dfm().IsIn(&Npc::StateDisabled));
  dfm().Abort();
  EXPECT_TRUE(dfm().IsIn(&Npc::StateSearch));
}

TEST_F(DfmNpcTest, TurnOffsetsFollowTheSideOfThePreviousPoint) {
  float yaw = 0.0f, bank = 0.0f;
  zylib::Vector4 out;
  struct Case {
    float x, yaw;
  } cases[] = {{1.0f, -20.0f}, {-1.0f, 20.0f}, {0.2f, 0.0f}};
  for (const Case& c : cases) {
    // The current point is the origin without rotation, so the offset equals the previous point.
    // At x = 1 the yaw is -20 degrees and the bank 4.5 times that, -90; at x = 0.2 the side offset
    // is too small to turn at all.
    dfm().m_vPrevTracePos = {c.x, 0.0f, 0.0f, 1.0f};
    dfm().ComputeTurnOffset({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, &out, &yaw, &bank);
    EXPECT_NEAR(yaw, c.yaw * 0.017453292f, 1e-6f);
    EXPECT_NEAR(bank, c.yaw * 4.5f * 0.017453292f, 1e-5f);
    EXPECT_NEAR(out.x, c.x, 1e-5f);
  }
}

}  // namespace
