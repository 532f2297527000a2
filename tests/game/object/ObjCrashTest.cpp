/*
 * Checks which debris calls one manager update makes for a crashed aircraft. Run sets up a plane
 * with a chosen flight mode, crash state and local-hit flag, updates the manager once and returns
 * what the recording debris manager logged. The tests compare that log, so both the kind of call
 * and its order matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjTestSupport.h"
#include "engine/model/Actor.h"
#include "fakes/DebrisFake.h"
#include "game/object/ObjAircraft.h"

using namespace ORV;
using objtest::ManagerTest;

namespace {

class ObjCrashTest : public ManagerTest {
protected:
  // One aircraft with a ready actor of break-up class 2 (break-up value 12 in the fake).
  std::vector<std::string> Run(int32_t nMode, int32_t nState, bool bLocal, bool bFlight = true) {
    COrv7ObjAircraft plane;
    COrv7ActorModelData data;
    COrv7Actor actor;
    actor.m_uMeshSetFlags = COrv7Actor::kMeshSetReady;
    actor.m_pModelData = &data;
    actor.m_nBreakupClass = 2;
    plane.m_model.m_pActor = &actor;
    plane.m_uState = COrv7ObjBase::kActivated;
    plane.m_nOptionWord = 0;
    // The crash state is set directly, without Destroy, so each row tests the update alone.
    plane.m_nCrashState = nState;
    plane.m_life.m_aParts[1].uState = 1;
    if (bLocal) plane.m_life.m_uFlags |= COrv7Obj_Life::kHitByLocalPlayer;
    if (bFlight) plane.EnsureFlight()->m_uMode = static_cast<uint8_t>(nMode);
    EXPECT_EQ(m->RegisterObj(&plane, -5), 0);
    m->SetupAll();
    // The fixture's log outlives a single Run, and setup comes before the update under test;
    // clearing it here leaves only this update's calls.
    debris.log.clear();
    m->UpdateCrashedAircraft(0.5f);
    m->UnregisterObj(&plane, -1);
    std::vector<std::string> out = debris.log;
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
      // The debris step must come last, after the aircraft's own calls. It is removed so that a
      // row with no break-up expects an empty log.
      EXPECT_EQ(out.back(), "step 0.5");
      out.pop_back();
    }
    // In mode 3 the break-up also has to flag the plane's crash motion record, which the debris
    // log cannot show.
    if (nMode == 3 && nState >= 1) EXPECT_EQ(plane.GetCrashMotionRecord().nCrashFlag, 1);
    return out;
  }
  fakes::RecordingDebrisManager debris;
};

using Log = std::vector<std::string>;

// In modes 0 and 1, state 6 settles, while in mode 0 state 1 breaks up only with the local-hit
// flag. Mode 14 settles from state 1 on, and modes 7 and 11 make no call even at state 6.
TEST_F(ObjCrashTest, EachRowReachesTheDebrisManager) {
  const struct {
    int32_t nMode, nState;
    bool bLocal;
    Log expected;
  } rows[] = {
      {0, 6, false, {"settle"}},
      {0, 1, true, {"random 12 1 A"}},
      {0, 1, false, {}},
      {16, 3, true, {"random 12 1 A"}},
      {1, 6, false, {"settle"}},
      {1, 5, false, {"random 1 0 C"}},
      {1, 4, false, {"multi 1 1 12 B"}},
      {1, 0, false, {}},
      {2, 6, false, {"settle"}},
      {9, 2, true, {"multi 1 1 12 A"}},
      {4, 2, false, {}},
      {3, 6, false, {"root?", "named 237 1", "multi 0 0 12 A"}},
      {3, 1, false, {"root?", "named 237 1", "multi 0 0 12 A"}},
      {3, 0, false, {}},
      {7, 6, true, {}},
      {11, 6, true, {}},
      {14, 1, false, {"settle"}},
      {14, 6, false, {"settle"}},
      {14, 0, false, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(Run(r.nMode, r.nState, r.bLocal), r.expected) << r.nMode << "/" << r.nState;
}

// The mode passed to Run is unused here, as no flight component is made to hold it.
TEST_F(ObjCrashTest, WithoutFlightComponent) {
  EXPECT_EQ(Run(0, 6, false, false), Log{"settle"});
  EXPECT_EQ(Run(0, 2, false, false), Log{"random 12 1 A"});
  EXPECT_EQ(Run(0, 0, false, false), Log{});
}

// State 6 gives "settle" in Run, but this plane has no actor, so only the step is logged.
TEST_F(ObjCrashTest, SkipsObjectsThatCannotBreak) {
  COrv7ObjAircraft plane;
  plane.m_uState = COrv7ObjBase::kActivated;
  plane.m_nCrashState = 6;
  plane.m_nOptionWord = 0;
  ASSERT_EQ(m->RegisterObj(&plane, -5), 0);
  m->SetupAll();
  m->UpdateCrashedAircraft(0.25f);  // no actor
  EXPECT_EQ(debris.log, Log{"step 0.25"});
  m->UnregisterObj(&plane, -1);
}

}  // namespace
