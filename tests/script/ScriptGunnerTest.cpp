// The gunner interface's motion calls on a real gunner figure with its motion tree: the aim
// motions of a base name and the action motion reach the figure's crossfade; other objects, bad
// names and fades that are no number change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "../engine/motion/tree/TreeFixtures.h"
#include "engine/motion/tree/MotionNode_Gunner.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "game/object/ObjGunner.h"
#include "game/object/ObjHuman.h"
#include "game/object/ObjMissionItem.h"
#include "game/object/core/ObjManager.h"
#include "script/ScriptInterfaces.h"

namespace {

// FindItem is installed as a plain function pointer and has no fixture to reach into, so the bytes
// it serves sit at namespace scope. SetUp refills them for each test.
std::vector<uint8_t> g_figureSet;

void* FindItem(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  // An empty set is answered like an unknown item: a null pointer, with the size already set to 0
  // above.
  if (uItem != ORV::COrv7ObjGunner::kMotionItem || g_figureSet.empty()) return nullptr;
  *pnSize = g_figureSet.size();
  return g_figureSet.data();
}

class ScriptGunnerTest : public ::testing::Test {
protected:
  void SetUp() override {
    using treetest::Ramp;
    // The three look ramps differ in length on purpose, so a duration tells which motion landed in
    // which aim slot. The shoot ramps are all 20 long and could not show that.
    g_figureSet = motiontest::BuildSet({{"gunner_adapt_stand", Ramp(30)},
                                        {"gunner_shoot_d45", Ramp(20)},
                                        {"gunner_shoot_0", Ramp(20)},
                                        {"gunner_shoot_u45", Ramp(20)},
                                        {"gunner_look_d45", Ramp(44)},
                                        {"gunner_look_0", Ramp(45)},
                                        {"gunner_look_u45", Ramp(46)},
                                        {"gunner_reload", Ramp(61)}});
    // The finder, the object manager and the actor are all in place before BindComponents runs at
    // the end, since the tests need the motion tree to exist after it.
    ORV::MissionItemLookup() = &FindItem;
    ORV::SetCurrentObjManager(manager.get());
    manager->RegisterObj(&figure, ORV::kObjIdAnyFree);
    manager->RegisterObj(&human, ORV::kObjIdAnyFree);
    figure.m_model.m_pActor = &rig.actor;
    figure.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    figure.BindComponents();
  }
  void TearDown() override {
    figure.Release();
    // The actor belongs to the rig, so the figure's pointer to it is dropped once Release is done
    // with the figure.
    figure.m_model.m_pActor = nullptr;
    manager->UnregisterObj(&human, human.m_nObjId);
    manager->UnregisterObj(&figure, figure.m_nObjId);
    ORV::SetCurrentObjManager(nullptr);
    // Puts the normal finder back, so later tests in the same process do not read this fixture's
    // set.
    ORV::MissionItemLookup() = &ORV::FindCurrentMissionItem;
  }
  ORV::COrv7MotionNode_GunnerCrossfade* Crossfade() { return figure.m_pMotionRoot->GetGunnerCrossfade(); }
  float AimDuration(int i) { return Crossfade()->GetAimBlend()->GetAimNode(i)->GetDuration(); }
  // The action one-shot the crossfade goes to (its next node once the action is shown).
  float ActionDuration() {
    ORV::COrv7MotionNode_Crossfade* a = Crossfade()->GetActionCrossfade();
    // The cast is unchecked: call this only after SetMotion has put a one-shot next in the action
    // crossfade.
    return static_cast<ORV::COrv7MotionNode_Oneshot*>(a->GetNextNode())->GetDuration();
  }

  // Members are destroyed in reverse order, so the figure goes before the rig and the manager it
  // was attached to.
  std::unique_ptr<ORV::COrv7ObjManager> manager = std::make_unique<ORV::COrv7ObjManager>();
  treetest::Rig rig{4};
  ORV::COrv7ObjGunner figure;
  ORV::COrv7ObjHuman human;
};

TEST_F(ScriptGunnerTest, BlendAndActionMotionsReachTheFiguresCrossfade) {
  ASSERT_NE(figure.m_pMotionRoot, nullptr);
  ORV::Script::GunnerIF gunner(&figure);
  gunner.SetBlendMotion("gunner_look", 0.25f);
  // Durations in seconds of 44, 45 and 46 frames: the three look motions, in their order.
  EXPECT_NEAR(AimDuration(0), 43.0f / 30.0f, 0.05f);
  EXPECT_NEAR(AimDuration(1), 44.0f / 30.0f, 0.05f);
  EXPECT_NEAR(AimDuration(2), 45.0f / 30.0f, 0.05f);
  // A ramp of n frames lasts n - 1 steps at 30 a second, so neighbours differ by only 1/30 = 0.033
  // s, less than the 0.05 tolerance above. These strict comparisons are what prove the order.
  EXPECT_LT(AimDuration(0), AimDuration(1));
  EXPECT_LT(AimDuration(1), AimDuration(2));
  EXPECT_FALSE(Crossfade()->IsActionShown());
  gunner.SetMotion("gunner_reload", 0.1f, false);
  EXPECT_TRUE(Crossfade()->IsActionShown());
  EXPECT_NEAR(ActionDuration(), 60.0f / 30.0f, 0.05f);
}

TEST_F(ScriptGunnerTest, OtherObjectsNamesAndFadesThatAreNoNumberChangeNothing) {
  ASSERT_NE(figure.m_pMotionRoot, nullptr);
  const float afBefore[3] = {AimDuration(0), AimDuration(1), AimDuration(2)};
  const struct {
    ORV::COrv7ObjBase* pObj;
    const char* pszName;
    float fFade;
  } cases[] = {{nullptr, "gunner_look", 0.25f}, {&human, "gunner_look", 0.25f}, {&figure, nullptr, 0.25f},
               {&figure, "gunner_look", std::nanf("")}, {&figure, "gunner_look", INFINITY}};
  for (const auto& c : cases) {
    ORV::Script::GunnerIF gunner(c.pObj);
    gunner.SetBlendMotion(c.pszName, c.fFade);
    // A null name is passed on as null, so both calls get the same bad input; otherwise the name
    // is one the set does hold, and only the object or the fade can be the reason for a refusal.
    gunner.SetMotion(c.pszName ? "gunner_reload" : nullptr, c.fFade, true);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(AimDuration(i), afBefore[i]);
    EXPECT_FALSE(Crossfade()->IsActionShown());
  }
}

}  // namespace
