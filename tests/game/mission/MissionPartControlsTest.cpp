/*
 * Drives the takeoff and landing, bomber target, event area, roaming and flight mission controls
 * with no game running. Controls that need the game ask a small World object, and the tests
 * install worlds whose public fields they set beforehand and read back afterwards. The shared
 * fixture sets up the process-wide parts around them (handle resolver, play mode, event services,
 * script hooks, event hub) and takes them down again. A world is a local installed through a
 * static SetWorld, so a test that installs one clears it at its end. Outcomes show in the
 * control's state, the requests its world recorded, the hub's raise counts and g_calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/mission/BomberControl.h"
#include "game/mission/EventAreaControl.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ScriptNodeRegistry.h"
#include "game/mission/TakeoffControl.h"
#include "game/mission/UnitRoamingTable.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"

namespace {

using Events = COrv7MissionEvent;
using ORV::COrv7ObjBase;

// Stand-in objects: slots of a byte array that the handles resolve.
char g_objects[64];
// The pointer serves as an identity only: the test code never reads an object through it. Its
// distance from g_objects is the object number, so n has to stay within 0 to 63.
COrv7ObjBase* Obj(int n) { return reinterpret_cast<COrv7ObjBase*>(&g_objects[n]); }
std::vector<std::string> g_calls;

class PartControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::SObjHandleResolver r;
    // The inverse of pfnFind below: the byte offset is the id and the generation is fixed at 1, so
    // a handle made from Obj(10) resolves to Obj(10) again.
    r.pfnIdentify = [](const COrv7ObjBase* p, int32_t& nId, int32_t& nGeneration) {
      nId = static_cast<int32_t>(reinterpret_cast<const char*>(p) - g_objects);
      nGeneration = 1;
    };
    r.pfnFind = [](int16_t nId, uint8_t uGeneration) -> COrv7ObjBase* {
      // The range check runs before Obj, so ids such as -1 or 64 give null and no pointer outside
      // the array is formed.
      return nId >= 0 && nId < 64 && uGeneration == 1 ? Obj(nId) : nullptr;
    };
    ORV::SetObjHandleResolver(r);
    COrv7PlayMode::Setup();
    COrv7MissionEventServices::SetInstance(&services);
    // The list is a global that outlives a test; without this the exact comparison in the bomber
    // test would see calls of earlier tests.
    g_calls.clear();
    Events::ScriptHooks hooks;
    hooks.pfnCall = [](const char* p) {
      g_calls.push_back(p);
      return true;
    };
    hooks.pfnCallObj = [](const char* p, COrv7ObjBase* a) {
      // Records the name, a space and the object number, so a call for Obj(10) reads
      // "OnMugbTgtMarkedEvent 10".
      g_calls.push_back(std::string(p) + " " + std::to_string(reinterpret_cast<char*>(a) - g_objects));
      return true;
    };
    Events::SetScriptHooks(hooks);
    pHub = Events::Create();
  }
  // What SetUp installed is process-wide, while the services object dies with the fixture, so its
  // pointer must be withdrawn here.
  void TearDown() override {
    Events::Destroy();
    Events::SetScriptHooks({});
    COrv7MissionEventServices::SetInstance(nullptr);
    ORV::SetObjHandleResolver({});
    // Derives the play mode anew, since a test may leave it online, as the bomber test does with
    // Set.
    COrv7PlayMode::Setup();
  }
  COrv7MissionEventServices services;
  Events* pHub = nullptr;
};

// A player plane the test moves; the control's requests are recorded.
class PlaneWorld : public COrv7TakeoffControl::World {
public:
  bool GetPlane(Plane* pOut) const override {
    // Without a plane the output stays untouched, so a caller has to go by the return value.
    if (bPlane) *pOut = plane;
    return bPlane;
  }
  bool IsMapLoaded() const override { return bMap; }
  void SetOverRunway(bool bOn) override { bOverRunway = bOn; }
  // Touches just the given bits, so requests add up: with 0x207 held, releasing bit 0 leaves
  // 0x206.
  void SetControlLocks(uint32_t uBits, bool bOn) override { uLocks = bOn ? uLocks | uBits : uLocks & ~uBits; }
  // Counts the requests as well as keeping the last position, which lets a test see that several
  // steps ask for one roll.
  void StartTakeoffRoll(float, float fX, float fY, float fZ, float, bool bKeep) override {
    ++nRolls;
    afPlaced[0] = fX;
    afPlaced[1] = fY;
    afPlaced[2] = fZ;
    bKeptHitPoints = bKeep;
  }
  bool IsAboveTakeoffHeight(float) const override { return bAbove; }
  void SetLandingCameraValue(int32_t n) override { nCamera = n; }
  bool bPlane = true, bMap = false, bOverRunway = false, bAbove = false, bKeptHitPoints = false;
  uint32_t uLocks = 0;
  int nRolls = 0;
  float afPlaced[3] = {};
  int32_t nCamera = 0;
  Plane plane;
};

TEST_F(PartControlsTest, TakeoffWaitsForTheMapThenWalksStatesFiveToSeven) {
  PlaneWorld w;
  COrv7TakeoffControl::SetWorld(&w);
  COrv7TakeoffControl t;
  // Four x, y pairs in order round a rectangle: 20 wide, from -10 to 10, and 200 long, from -100
  // to 100.
  const float corners[8] = {-10.0f, -100.0f, 10.0f, -100.0f, 10.0f, 100.0f, -10.0f, 100.0f};
  t.SetRunway(corners, 50.0f);
  t.SetTakeoff(1.0f, -90.0f, 0.5f, 120.0f);
  t.StartTakeoff();
  const float dt = 1.0f / 60.0f;
  // Two steps rather than one, to show that the wait holds from frame to frame while bMap is
  // false.
  t.Step(dt);
  t.Step(dt);
  EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kTakeoffWait);
  EXPECT_TRUE(w.bOverRunway);
  EXPECT_EQ(w.nRolls, 0);
  w.bMap = true;
  w.plane.bOnGround = true;
  t.Step(dt);
  EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kTakeoffRoll);
  EXPECT_EQ(w.nRolls, 1);
  // The middle coordinate is the 50 given to SetRunway; none of the values given to SetTakeoff is
  // 50.
  EXPECT_FLOAT_EQ(w.afPlaced[1], 50.0f);
  // 0x207 is 0x206 plus bit 0. Bit 0 goes when the plane leaves the ground, and the rest stay
  // until the climb ends.
  EXPECT_EQ(w.uLocks, 0x207u);
  EXPECT_EQ(pHub->GetRaiseCount(Events::kTakeoffRoll), 1);
  t.Step(dt);
  EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kTakeoffRoll);
  EXPECT_TRUE(t.IsTakingOff());
  // Both conditions change together: the plane is off the ground, and x = 500 is far outside the
  // runway's -10 to 10.
  w.plane.bOnGround = false;
  w.plane.fX = 500.0f;
  t.Step(dt);
  EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kClimb);
  EXPECT_FALSE(w.bOverRunway);
  EXPECT_EQ(w.uLocks, 0x206u);
  // This step still has bAbove false; the climb is finished by the next one, after the world
  // reports the height as reached.
  t.Step(dt);
  w.bAbove = true;
  t.Step(dt);
  EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kIdle);
  EXPECT_EQ(w.uLocks, 0u);
  EXPECT_EQ(pHub->GetRaiseCount(Events::kTakeoffComplete), 1);
  COrv7TakeoffControl::SetWorld(nullptr);
}

TEST_F(PartControlsTest, LandingWalksStatesOneToFourOrGivesUp) {
  struct Camera {
    int32_t nMission, nObjective, nValue;
  } cameras[] = {{6, 0, 200}, {6, 2, 201}, {10, 0, 212}, {3, 0, 228}};
  // Mission 6 shows that the objective matters: 200 for objective 0 but 201 for objective 2.
  for (const Camera& k : cameras) EXPECT_EQ(COrv7TakeoffControl::LandingCameraValue(k.nMission, k.nObjective), k.nValue);

  PlaneWorld w;
  COrv7TakeoffControl::SetWorld(&w);
  const float corners[8] = {-10.0f, -100.0f, 10.0f, -100.0f, 10.0f, 100.0f, -10.0f, 100.0f};
  const float dt = 1.0f / 60.0f;
  {
    COrv7TakeoffControl t;
    t.SetRunway(corners, 0.0f);
    t.StartLanding(6, 1);
    // Objective 1 shares the value 201 with objective 2 from the table above.
    EXPECT_EQ(w.nCamera, 201);
    EXPECT_EQ(services.m_anCameraEvents.back(), 57);
    EXPECT_TRUE(t.IsLanding());
    w.plane.bLandingAssist = true;
    t.Step(dt);
    EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kLandingAssist);
    EXPECT_EQ(w.uLocks, 0x206u);
    t.Step(dt);
    w.plane.bOnGround = true;
    t.Step(dt);
    EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kTouchDown);
    t.Step(dt);
    t.Step(dt);
    EXPECT_EQ(pHub->GetRaiseCount(Events::kTouchDown), 1);  // once per landing
    w.plane.bStopped = true;
    t.Step(dt);
    EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kRollOut);
    // 59 steps of 1/60 s stop just short of one second, so the landing is not complete yet. The
    // two steps after that pass the second even if float rounding delays it by a frame.
    for (int i = 0; i < 59; ++i) t.Step(dt);
    EXPECT_EQ(pHub->GetRaiseCount(Events::kLandingComplete), 0);
    t.Step(dt);
    t.Step(dt);
    EXPECT_EQ(pHub->GetRaiseCount(Events::kLandingComplete), 1);
    EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kIdle);
  }
  {
    // Leaving the landing assist in state 2 releases the locks and ends the landing.
    COrv7TakeoffControl t;
    t.SetRunway(corners, 0.0f);
    // The world is shared by the three blocks, so the ground and stopped flags of the finished
    // landing must go, or they would count for this one.
    w.plane = {};
    w.plane.bLandingAssist = true;
    t.StartLanding(3, 0);
    t.Step(dt);
    w.plane.bLandingAssist = false;
    t.Step(dt);
    EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kIdle);
    EXPECT_EQ(w.uLocks, 0u);
    // Event 59 marks the end here, where the start of a landing gave 57 in the first block.
    EXPECT_EQ(services.m_anCameraEvents.back(), 59);
  }
  {
    // Without a runway nothing is on it: the touch-down waits.
    COrv7TakeoffControl t;
    // The plane meets each landing condition from the start, so the missing SetRunway call is what
    // holds the state at kTouchDown.
    w.plane.bLandingAssist = w.plane.bOnGround = w.plane.bStopped = true;
    t.StartLanding(3, 0);
    for (int i = 0; i < 5; ++i) t.Step(dt);
    EXPECT_EQ(t.GetState(), COrv7TakeoffControl::kTouchDown);
    EXPECT_FALSE(t.IsOnRunway(0.0f, 0.0f, 5.0f));
  }
  COrv7TakeoffControl::SetWorld(nullptr);
}

// Units holding the candidate's pair give their members 10 + k.
class PairWorld : public COrv7BomberControl::World {
public:
  // Answers for the candidate target Obj(1) alone. The result is the full nCount even when nMax
  // cut the list short, so with 40 units and room for 32 the caller has to bound the count itself.
  int32_t FindPairTargets(const COrv7BomberControl::Candidate& c, COrv7ObjBase** ppOut, int32_t nMax) const override {
    if (c.pTarget != Obj(1)) return 0;
    int32_t n = 0;
    // Gives Obj(10) to Obj(49) at most, which stays inside the 64 slots of g_objects.
    for (; n < nCount && n < nMax; ++n) ppOut[n] = Obj(10 + n % 40);
    return nCount;
  }
  bool HasFlag29(const COrv7ObjBase* p) const override { return p == pFlagged; }
  int32_t nCount = 3;
  const COrv7ObjBase* pFlagged = nullptr;
};

TEST_F(PartControlsTest, BomberTargetsAreMarkedOnceAndGiveTheResult) {
  PairWorld w;
  COrv7BomberControl::SetWorld(&w);
  const COrv7BomberControl::Candidate candidates[2] = {{Obj(0), Obj(2)}, {Obj(1), Obj(2)}};
  COrv7BomberControl b;
  // Candidate 0 targets Obj(0), for which the world finds nothing, so the three targets Obj(10) to
  // Obj(12) come from candidate 1.
  b.CollectTargets(candidates, 2, 1);
  ASSERT_EQ(b.GetTargetCount(), 3);
  // The world would now give two targets; a count that stays at 3 shows that a second collection
  // is ignored while targets are held.
  w.nCount = 2;
  b.CollectTargets(candidates, 2, 0);  // targets held already
  EXPECT_EQ(b.GetTargetCount(), 3);
  w.pFlagged = Obj(12);
  // Marking the same target twice must produce one script call, and the result stays open until
  // the last of the three is marked.
  b.OnMugbTgtMarkedEvent(Obj(10));
  b.OnMugbTgtMarkedEvent(Obj(10));
  b.OnMugbTgtMarkedEvent(Obj(11));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"OnMugbTgtMarkedEvent 10", "OnMugbTgtMarkedEvent 11"}));
  EXPECT_EQ(b.GetResult(), COrv7BomberControl::kResultNone);
  b.OnMugbTgtMarkedEvent(Obj(12));
  EXPECT_EQ(b.GetResult(), COrv7BomberControl::kResultMarkedFlagged);
  // The list empties with the result, which is what lets the later CollectTargets fill it again.
  EXPECT_EQ(b.GetTargetCount(), 0);
  // The counter is static and may hold results of earlier tests, so the check is on the
  // difference.
  const int32_t nResults = ORV::COrv7MissionArmsEvent::s_nMugbResults;
  b.TakeResult();
  EXPECT_EQ(ORV::COrv7MissionArmsEvent::s_nMugbResults, nResults + 1);
  EXPECT_EQ(ORV::COrv7MissionArmsEvent::s_nLastMugbResult, 1);
  EXPECT_EQ(b.GetResult(), COrv7BomberControl::kResultNone);
  // At most 32 targets.
  w.nCount = 40;
  b.CollectTargets(candidates, 2, 0);
  EXPECT_EQ(b.GetTargetCount(), 32);
  // Online nothing is marked.
  COrv7PlayMode::Set(true, true, true);
  // Obj(10) is again among the targets held, so the online mode is what stops the mark. The 3
  // calls are those for 10, 11 and 12.
  b.OnMugbTgtMarkedEvent(Obj(10));
  EXPECT_EQ(g_calls.size(), 3u);
  COrv7BomberControl::SetWorld(nullptr);
}

TEST_F(PartControlsTest, EventAreasAndAttackObjectsStopAtTheirCaps) {
  COrv7EventAreaControl e;
  for (int i = 0; i < 6; ++i) {
    SOrv7EventArea a;
    a.nValue = i;
    // Indices 0 to 3 are accepted; the fifth and sixth areas are refused and the stored four keep
    // their values.
    EXPECT_EQ(e.AddEventArea(a), i < 4);
  }
  EXPECT_EQ(e.GetEventArea(3)->nValue, 3);
  EXPECT_EQ(e.GetEventArea(4), nullptr);
  EXPECT_EQ(e.GetEventArea(-1), nullptr);
  for (int i = 0; i < 14; ++i) e.AddAttackObj({});
  EXPECT_EQ(e.GetAttackObjCount(), 12);
  EXPECT_EQ(e.GetAttackObj(12), nullptr);
  e.Reset();
  EXPECT_EQ(e.GetEventAreaCount(), 0);
  EXPECT_EQ(e.GetAttackObjCount(), 0);
  // Index 0 was valid before the reset, so the lookup is bounded by the current count and not by
  // the cap of 4.
  EXPECT_EQ(e.GetEventArea(0), nullptr);
}

// Members 1..3 of unit slot 0 ("convoy") at the origin; member 3 inactive.
class UnitWorld : public COrv7UnitRoamingTable::World {
public:
  // Any object but null belongs to the convoy, whatever its number; the position is a field so
  // that a test can move the unit.
  bool GetUnitOf(const COrv7ObjBase* p, Unit* pOut) const override {
    if (!p) return false;
    pOut->nSlot = 0;
    pOut->uName = CalcCrc32("convoy");
    pOut->position = unitPosition;
    return true;
  }
  bool FindUnit(NameHash uName, Unit* pOut) const override {
    if (uName != CalcCrc32("convoy")) return false;
    // Obj(1) is passed merely as an object that is not null; the unit data does not depend on it.
    return GetUnitOf(Obj(1), pOut);
  }
  bool IsActive(const COrv7ObjBase* p) const override { return p != Obj(3); }
  zylib::Vector4 unitPosition = {0.0f, 0.0f, 0.0f, 1.0f};
};

TEST_F(PartControlsTest, RoamingMembersNeverShareANodeAndFollowTheLinks) {
  UnitWorld w;
  COrv7UnitRoamingTable::SetWorld(&w);
  COrv7ScriptNodeRegistry nodes;
  nodes.SetRegistrationSet(-1);
  // The nodes lie on the x axis, so from the origin their distances are 5, 10, 20 and 40. The
  // default radius of 30 takes in a, b and c and leaves out the last.
  nodes.AddNode("a", 5.0f, 0.0f, 0.0f, 0.0f);
  nodes.AddNode("b", 10.0f, 0.0f, 0.0f, 0.0f);
  nodes.AddNode("c", 20.0f, 0.0f, 0.0f, 0.0f);
  nodes.AddNode("far", 40.0f, 0.0f, 0.0f, 0.0f);
  nodes.AddLink("a", "c");
  nodes.AddLink("b", "c");
  nodes.Build();
  const zylib::Vector4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
  COrv7UnitRoamingTable t;
  EXPECT_FLOAT_EQ(t.GetDefaultRadius(), 30.0f);
  const COrv7ScriptNode* p1 = t.PickPoint(Obj(1), origin, 0, &nodes);
  const COrv7ScriptNode* p2 = t.PickPoint(Obj(2), origin, 0, &nodes);
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  EXPECT_STREQ(p1->m_szName, "a");
  EXPECT_STREQ(p2->m_szName, "b");  // the nearest free one
  // From its current node a member goes along a link to a free node; the far node is out of
  // the default radius.
  const COrv7ScriptNode* p1b = t.PickPoint(Obj(1), origin, 0, &nodes);
  ASSERT_NE(p1b, nullptr);
  EXPECT_STREQ(p1b->m_szName, "c");
  // c is taken by member 1: member 2 (at b, linked only to c) finds nothing and keeps b.
  EXPECT_EQ(t.PickPoint(Obj(2), origin, 0, &nodes), nullptr);
  // A node held by an inactive member is free.
  t.GetEntry(0).members.push_back({Obj(3), p1, true});
  // A unit moved by more than 1 unit refreshes: every member picks the nearest free node again.
  w.unitPosition = {2.0f, 0.0f, 0.0f, 1.0f};
  // Seen from x = 2, node a is 3 away, b is 8 and c is 18. Node a wins although the entry added
  // for Obj(3) still names it, because that member is inactive.
  const COrv7ScriptNode* p2b = t.PickPoint(Obj(2), w.unitPosition, 0, &nodes);
  ASSERT_NE(p2b, nullptr);
  EXPECT_STREQ(p2b->m_szName, "a");
  // A radius of 0 keeps the default; a larger one reaches the far node.
  t.SetRoamingSize(CalcCrc32("convoy"), 0.0f);
  EXPECT_FLOAT_EQ(t.GetEntry(0).fRadius, 0.0f);
  t.SetRoamingSize(CalcCrc32("convoy"), 100.0f);
  // Going from x = 2 to 4 is again more than 1 unit, so the candidates are gathered anew with the
  // radius of 100. The far node is now 36 away, which the default of 30 would still leave out.
  w.unitPosition = {4.0f, 0.0f, 0.0f, 1.0f};
  t.PickPoint(Obj(1), w.unitPosition, 0, &nodes);
  EXPECT_EQ(t.GetEntry(0).candidates.size(), 4u);
  t.Reset();
  EXPECT_EQ(t.GetEntryCount(), 0u);
  COrv7UnitRoamingTable::SetWorld(nullptr);
}

TEST_F(PartControlsTest, TheFlightControlResetsItsPartsAndStartsTheLanding) {
  COrv7FlightMissionControl c;
  // The control must be the current one before the raise below: the test hands the event to the
  // hub, not to the control.
  COrv7FlightMissionControl::SetCurrent(&c);
  c.Start();
  c.GetTakeoffControl()->StartTakeoff();
  c.GetEventAreaControl().AddEventArea({});
  c.Reset();
  EXPECT_EQ(c.GetTakeoffControl()->GetState(), 0);
  EXPECT_EQ(c.GetEventArea(0), nullptr);
  // Nothing is called on the control between the raise and the check, so the landing is started by
  // the event itself. This also shows that Reset leaves the control able to react.
  pHub->Raise(Events::kLandingStart);
  EXPECT_TRUE(c.GetTakeoffControl()->IsLanding());
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

}  // namespace
