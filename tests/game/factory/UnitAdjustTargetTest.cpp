// The online co-op adjustments on units made by the unit factory from a mission tree, with their
// member objects from the object factory: values, hit-sphere radii and order entries.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjMissionData.h"
#include "game/unit/UnitAdjustTarget.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"
#include "paramtree/PackedTree.h"
#include "game/object/MissionUnitImage.h"

using namespace ORV;
using paramtree::Node;
using namespace missionunits;

namespace {

// Matches the callback that SetUnitList takes along with an untyped tree pointer. The cast is
// unchecked, so the pointer registered with it must be a COrv7MissionDataTree, as &m_tree is in
// SetUp.
size_t TreeBytes(const void* pTree, const void* p) { return static_cast<const COrv7MissionDataTree*>(pTree)->ValueBytes(p); }

// Valid unit indices are 0 to 30; the tests use 30 as the last unit and 99 and -1 as indices
// outside the range.
constexpr int32_t kUnits = 31;

class UnitAdjustTargetTest : public ::testing::Test {
protected:
  // 31 units of one ground member; unit 0's main order has list 0 of a kind-0 step (70 bytes) and
  // a kind-4 step (9 bytes).
  void SetUp() override {
    std::vector<Node> units;
    for (int32_t i = 0; i < kUnits; ++i) units.push_back(UnitNode(1, 1, {MemberNode(MemberSpec{})}));
    Node appear = Node::Val({0}, {Node::Val(std::vector<uint8_t>(70, 0xAB))});
    Node other = Node::Val({4}, {Node::Val(std::vector<uint8_t>(9, 0xCD))});
    // Only unit 0 gets this order list, so the same lookup on unit 1 has nothing to find.
    units[0].kids[0] = Node::Val({1}, {Node::Val({2}, {appear, other})});
    m_image = MissionImage(std::move(units));
    // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs on the
    // partly built state.
    ASSERT_TRUE(m_tree.LoadFromItem(m_image.data(), static_cast<uint32_t>(m_image.size())));
    m_data.SetUnitList(m_tree.GetUnitList(), &m_tree, &TreeBytes);
    m_data.SetHeader(m_tree.GetHeader(), m_tree.ValueBytes(m_tree.GetHeader()));
    COrv7MissionData::SetInstance(&m_data);
    // The creation calls below take no arguments, so the mission data, the object manager and the
    // factory's mission must be set before them.
    SetCurrentObjManager(m_manager.get());
    COrv7UnitManager::CreateInstance();
    COrv7Unit_Factory::GetInstance().SetMission(&m_tree);
    COrv7Unit_Factory::GetInstance().CreateAllUnits();
    COrv7Obj_Factory::CreateAllUnitObjs();
  }
  // The globals point at members of this fixture, which die after each test. They are cleared here
  // so that the next test does not start with dangling pointers or a leftover online mission.
  void TearDown() override {
    m_manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7UnitManager::DestroyInstance();
    COrv7Unit_Factory::GetInstance().SetMission(nullptr);
    COrv7MissionData::SetInstance(nullptr);
    COrv7PlayMode::Set(true, true, false);
    COrv7PlayMode::SetCurrentMissionId(-1);
  }
  COrv7ObjBase* Member(int32_t nUnit) const { return m_manager->GetUnitMemberObj(nUnit, 0); }

  std::vector<uint8_t> m_image;
  COrv7MissionDataTree m_tree;
  COrv7MissionData m_data;
  std::unique_ptr<COrv7ObjManager> m_manager = std::make_unique<COrv7ObjManager>();
};

TEST_F(UnitAdjustTargetTest, Mission109OnlineChangesItsUnitsMembersOnly) {
  // The starting values 8 and 5 differ from the adjusted 3 and 0, so both a change and its absence
  // show. Unit 23 is the control that must keep both.
  for (int32_t u : {22, 23, 24, 27, 30}) {
    ASSERT_NE(Member(u), nullptr) << u;
    ASSERT_NE(Member(u)->m_pFlight, nullptr) << u;
    Member(u)->m_model.SetRadius(8.0f);
    Member(u)->m_pFlight->m_missionData.m_fCoopSecondValue = 5.0f;
  }
  COrv7PlayMode::SetCurrentMissionId(109);
  COrv7PlayMode::Set(true, true, false);
  COrv7UnitAdjustTarget::Apply();
  EXPECT_EQ(Member(24)->m_model.m_fRadius, 8.0f) << "offline nothing changes";

  // The third flag alone switches from offline to online; the mission id stays 109.
  COrv7PlayMode::Set(true, true, true);
  COrv7UnitAdjustTarget::Apply();
  for (int32_t u : {24, 27, 30}) {
    EXPECT_EQ(Member(u)->m_model.m_fRadius, 3.0f) << u;
    EXPECT_EQ(Member(u)->m_pFlight->m_missionData.m_fCoopValue, 3.0f) << u;
  }
  // Unit 22 gets a different adjustment from the three above: its second value drops from 5 to 0
  // while its radius stays 8.
  EXPECT_EQ(Member(22)->m_pFlight->m_missionData.m_fCoopSecondValue, 0.0f);
  EXPECT_EQ(Member(22)->m_model.m_fRadius, 8.0f);
  EXPECT_EQ(Member(23)->m_model.m_fRadius, 8.0f);
  EXPECT_EQ(Member(23)->m_pFlight->m_missionData.m_fCoopSecondValue, 5.0f);
}

TEST_F(UnitAdjustTargetTest, OrderEntriesOnlyOfTheirKindAndWithTheirBytes) {
  COrv7UnitAdjustTarget target;
  size_t n = 1;
  uint8_t* p = target.GetOrderEntry(0, 0, 0, 0, &n);
  ASSERT_NE(p, nullptr);
  // The size is a lower bound, since the entry may report more than the 70 bytes written; index 69
  // is the last of those.
  EXPECT_GE(n, 70u);
  EXPECT_EQ(p[69], 0xAB);
  p = target.GetOrderEntry(0, 0, 1, 4, &n);
  ASSERT_NE(p, nullptr);
  EXPECT_GE(n, 9u);
  EXPECT_EQ(p[0], 0xCD);
  // In order: two existing entries asked for with the other's kind, entry 2 after the last one,
  // lists 1 and -1, a unit without the list, and two units out of range.
  const struct {
    int32_t nUnit, nList, nEntry, nKind;
  } none[] = {{0, 0, 0, 4}, {0, 0, 1, 0}, {0, 0, 2, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {99, 0, 0, 0}, {-1, 0, 0, 0}};
  for (const auto& r : none) {
    // Reset to non-zero for each row, so the zero expected below must have been written by the
    // failed lookup itself.
    n = 1;
    EXPECT_EQ(target.GetOrderEntry(r.nUnit, r.nList, r.nEntry, r.nKind, &n), nullptr)
        << r.nUnit << " " << r.nList << " " << r.nEntry << " " << r.nKind;
    EXPECT_EQ(n, 0u);
  }
}

}  // namespace
