// The mission data's tree queries and the online co-op unit changes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "paramtree/PackedTree.h"

using paramtree::Node;

namespace {

// A node without children whose payload is n equal bytes.
Node Bytes(size_t n, uint8_t fill = 0) { return Node::Val(std::vector<uint8_t>(n, fill)); }

// A group's six-byte header. Byte 2 carries the number of units, which a test reads back through
// GetGroupHeader.
Node Group(uint8_t nFlags, uint8_t nUnits) {
  std::vector<uint8_t> v(6, 0);
  v[0] = nFlags;
  v[2] = nUnits;
  return Node::Val(v);
}

// A member: its 80-byte record, first byte the marker.
Node Member(uint8_t uMarker) {
  std::vector<uint8_t> v(80, 0);
  v[0] = uMarker;
  return Node::Val(v);
}

// Three groups, the middle one absent; two units (the first with two members, the second
// without a member list); no flags; phases as given.
std::vector<uint8_t> Tree(std::vector<Node> phases) {
  // The count byte is 3 because it includes the empty entry; that is what lets the last group keep
  // index 2.
  Node groups = Node::Val({3}, {Group(0, 1), Node::Empty(), Group(0, 1)});
  // The member list is the second child of a unit, so an empty node has to fill the first place.
  // Its own payload is the member count, 2, followed by members marked 7 and 9.
  Node unit0 = Node::Val(std::vector<uint8_t>(88, 0), {Node::Empty(), Node::Val({2}, {Member(7), Member(9)})});
  // The same 88-byte record without children: a unit that exists but has no member list.
  Node unit1 = Bytes(88);
  Node units = Node::Val({2, 0}, {unit0, unit1});
  Node flags = Node::Val({0, 0});
  // Taken before the move on the next line, which leaves the vector without its phases.
  const uint8_t nPhases = static_cast<uint8_t>(phases.size());
  Node phaseList = Node::Val({nPhases}, std::move(phases));
  // The root finds its lists by position, so the order groups, units, flags, phases must stay as
  // it is.
  return paramtree::Emit(Node::Val(std::vector<uint8_t>(542, 0), {groups, units, flags, phaseList}));
}

Node Phase() { return Node::Val({0}, {Bytes(53, 0x11)}); }

// Keeps the image, the tree and the data together, so the bytes outlive every query a test makes,
// whether or not the tree points into them.
struct Fixture : ::testing::Test {
  void Load(std::vector<Node> phases) {
    image = Tree(std::move(phases));
    // ASSERT_TRUE returns from the function it stands in, which is why Load returns void; it ends
    // Load and not the test that called it.
    ASSERT_TRUE(tree.LoadFromItem(image.data(), static_cast<uint32_t>(image.size())));
    data.SetTree(&tree);
  }
  std::vector<uint8_t> image;
  ORV::COrv7MissionDataTree tree;
  COrv7MissionData data;
};

using MissionDataQueriesTest = Fixture;

// No Load here: the data has never been given a tree, so pointers come back null and counts zero.
TEST_F(MissionDataQueriesTest, WithoutTreeEveryQueryAnswersNothing) {
  EXPECT_EQ(data.GetRoot(), nullptr);
  EXPECT_EQ(data.GetGroupList(), nullptr);
  EXPECT_EQ(data.GetGroupCount(), 0);
  EXPECT_EQ(data.GetGroupHeader(0), nullptr);
  EXPECT_EQ(data.GetUnitList(), nullptr);
  EXPECT_EQ(data.GetFlagList(), nullptr);
  EXPECT_EQ(data.GetPhaseCount(), 0);
  EXPECT_EQ(data.GetPhase(0), nullptr);
  EXPECT_EQ(data.GetUnitData().GetMemberList(0), nullptr);
  EXPECT_EQ(data.GetUnitData().GetMemberData(0, 0), nullptr);
}

TEST_F(MissionDataQueriesTest, AnAbsentGroupKeepsItsIndex) {
  Load({Phase()});
  ASSERT_NE(data.GetRoot(), nullptr);
  // The count covers the absent group as well. Index 1 is therefore in range but null, while 3 and
  // -1 are null because they are out of range.
  EXPECT_EQ(data.GetGroupCount(), 3);
  EXPECT_NE(data.GetGroupHeader(0), nullptr);
  EXPECT_EQ(data.GetGroupHeader(1), nullptr);
  ASSERT_NE(data.GetGroupHeader(2), nullptr);
  EXPECT_EQ(data.GetGroupHeader(2)[2], 1);
  EXPECT_EQ(data.GetGroupHeader(3), nullptr);
  EXPECT_EQ(data.GetGroupHeader(-1), nullptr);
  EXPECT_NE(data.GetUnitList(), nullptr);
  EXPECT_NE(data.GetFlagList(), nullptr);
}

TEST_F(MissionDataQueriesTest, PhasesAreCountedAndBounded) {
  Load({Phase(), Phase()});
  EXPECT_EQ(data.GetPhaseCount(), 2);
  EXPECT_NE(data.GetPhase(0), nullptr);
  EXPECT_NE(data.GetPhase(1), nullptr);
  EXPECT_EQ(data.GetPhase(2), nullptr);
  EXPECT_EQ(data.GetPhase(-1), nullptr);
}

// The phase list is there but its count is 0, so index 0 is already past the end.
TEST_F(MissionDataQueriesTest, NoPhasesMeansNoFirstPhase) {
  Load({});
  EXPECT_EQ(data.GetPhaseCount(), 0);
  EXPECT_EQ(data.GetPhase(0), nullptr);
}

// Unit 0 has two members, so indexes 0 and 1 give the markers 7 and 9, and 2 and -1 give null.
TEST_F(MissionDataQueriesTest, MemberDataStopsAtTheCounts) {
  Load({Phase()});
  const COrv7MissionUnitData& units = data.GetUnitData();
  ASSERT_NE(units.GetMemberList(0), nullptr);
  ASSERT_NE(units.GetMemberData(0, 0), nullptr);
  EXPECT_EQ(units.GetMemberData(0, 0)[0], 7);
  ASSERT_NE(units.GetMemberData(0, 1), nullptr);
  EXPECT_EQ(units.GetMemberData(0, 1)[0], 9);
  EXPECT_EQ(units.GetMemberData(0, 2), nullptr);
  EXPECT_EQ(units.GetMemberData(0, -1), nullptr);
  // Unit 1 has no member list and unit 2 does not exist. Both answer null, so a caller cannot tell
  // the two cases apart.
  EXPECT_EQ(units.GetMemberList(1), nullptr);
  EXPECT_EQ(units.GetMemberData(1, 0), nullptr);
  EXPECT_EQ(units.GetMemberList(2), nullptr);
  EXPECT_EQ(units.GetMemberList(-1), nullptr);
  // Dropping the tree must reach the unit data too, or it would go on answering from the old one.
  data.SetTree(nullptr);
  EXPECT_EQ(data.GetUnitData().GetMemberList(0), nullptr);
}

// Records what the changes reach; order entries are byte buffers of a kind.
struct RecordingTarget : IOrv7UnitAdjustTarget {
  struct Entry {
    int32_t nKind;
    std::vector<uint8_t> bytes;
  };
  void SetMembersValueAndRadius(int32_t nUnit, float f) override { values.push_back({nUnit, f}); }
  void SetMembersSecondValue(int32_t nUnit, float f) override { seconds.push_back({nUnit, f}); }
  // Hands out the stored bytes themselves, so what the changes write shows up in entries. An
  // unknown place or another kind gives null and leaves the size alone.
  uint8_t* GetOrderEntry(int32_t nUnit, int32_t nList, int32_t nEntry, int32_t nKind, size_t* pn) override {
    auto it = entries.find({nUnit, nList, nEntry});
    if (it == entries.end() || it->second.nKind != nKind) return nullptr;
    *pn = it->second.bytes.size();
    return it->second.bytes.data();
  }
  std::vector<std::pair<int32_t, float>> values, seconds;
  std::map<std::tuple<int32_t, int32_t, int32_t>, Entry> entries;
};

struct MissionDataAdjustTest : ::testing::Test {
  void SetUp() override { COrv7PlayMode::SetHost(true); }
  // Play mode and mission id are global; both are cleared so that later tests do not start online
  // in one of these missions.
  void TearDown() override {
    COrv7PlayMode::Clear();
    COrv7PlayMode::SetCurrentMissionId(0);
  }
  // The mode and the mission id must be in place before the call, since the changes depend on
  // both.
  void Run(int32_t nMission, bool bOnline) {
    COrv7PlayMode::Set(true, false, bOnline);
    COrv7PlayMode::SetCurrentMissionId(nMission);
    data.ApplyOnlineUnitAdjustments(target);
  }
  // Copied rather than cast, because a byte buffer gives no promise of float alignment.
  static float F(const std::vector<uint8_t>& v, size_t at) {
    float f;
    std::memcpy(&f, v.data() + at, 4);
    return f;
  }
  COrv7MissionData data;
  RecordingTarget target;
};

TEST_F(MissionDataAdjustTest, OfflineChangesNothing) {
  // Mission 108 changes three units when online, as the next test shows, so an empty list here
  // comes from being offline.
  Run(108, false);
  EXPECT_TRUE(target.values.empty());
}

TEST_F(MissionDataAdjustTest, UnitValuesOfTheMissions) {
  Run(108, true);
  ASSERT_EQ(target.values.size(), 3u);
  EXPECT_EQ(target.values[0], std::make_pair(24, 3.0f));
  EXPECT_EQ(target.values[2], std::make_pair(32, 3.0f));
  target.values.clear();
  Run(109, true);
  ASSERT_EQ(target.values.size(), 3u);
  EXPECT_EQ(target.values[1].first, 27);
  // The second values are not cleared between missions, so one entry at this point also shows that
  // mission 108 sent none.
  ASSERT_EQ(target.seconds.size(), 1u);
  EXPECT_EQ(target.seconds[0], std::make_pair(22, 0.0f));
  target.values.clear();
  Run(100, true);
  ASSERT_EQ(target.values.size(), 1u);
  EXPECT_EQ(target.values[0], std::make_pair(34, 0.0f));
  target.values.clear();
  Run(101, true);
  EXPECT_TRUE(target.values.empty());
}

TEST_F(MissionDataAdjustTest, MoveEntriesGetTheirPointAndHeading) {
  // Filled with 0xFF so that a byte the change does not touch can be recognised afterwards.
  target.entries[{116, 3, 0}] = {0, std::vector<uint8_t>(70, 0xFF)};
  Run(208, true);
  const std::vector<uint8_t>& e = target.entries[{116, 3, 0}].bytes;
  EXPECT_FLOAT_EQ(F(e, 4), 7136.27f);
  EXPECT_FLOAT_EQ(F(e, 8), 1760.0f);
  EXPECT_FLOAT_EQ(F(e, 12), -2936.25f);
  EXPECT_FLOAT_EQ(F(e, 36), 0.0f);
  // The heading is stored in radians: -16.31 degrees becomes about -0.2847.
  EXPECT_NEAR(F(e, 40), -16.31f * 0.017453292f, 1e-6f);
  EXPECT_EQ(e[68], 0);
  // Only bit 0 is gone, 0xFF to 0xFE; the other seven bits of the byte are kept.
  EXPECT_EQ(e[69], 0xFE);
  EXPECT_EQ(e[0], 0xFF);
}

TEST_F(MissionDataAdjustTest, EntriesOfAnotherKindOrTooShortAreLeft) {
  // Three entries for one mission: two that must stay as they are and one that must change, which
  // proves that the mission's changes did run. The writes reach byte 69, so an entry of 69 bytes
  // is one too short.
  target.entries[{81, 3, 0}] = {4, std::vector<uint8_t>(70, 0xFF)};  // wrong kind
  target.entries[{82, 3, 0}] = {0, std::vector<uint8_t>(69, 0xFF)};  // too short
  // Nine bytes are just enough, as the last one written is byte 8. Byte 5 lies between the written
  // places and has to stay 0xFF.
  target.entries[{29, 6, 4}] = {4, std::vector<uint8_t>(9, 0xFF)};
  Run(202, true);
  EXPECT_EQ((target.entries[{81, 3, 0}].bytes), std::vector<uint8_t>(70, 0xFF));
  EXPECT_EQ((target.entries[{82, 3, 0}].bytes), std::vector<uint8_t>(69, 0xFF));
  const std::vector<uint8_t>& k = target.entries[{29, 6, 4}].bytes;
  int32_t n;
  std::memcpy(&n, k.data(), 4);
  EXPECT_EQ(n, 65591);
  EXPECT_EQ(k[4], 1);
  EXPECT_EQ(k[8], 0);
  EXPECT_EQ(k[5], 0xFF);
}

TEST_F(MissionDataAdjustTest, AFlagBitIsCleared) {
  target.entries[{177, 3, 1}] = {7, std::vector<uint8_t>(20, 0xFF)};
  Run(200, true);
  const std::vector<uint8_t>& e = target.entries[{177, 3, 1}].bytes;
  // The top bit of byte 16 is cleared, 0xFF to 0x7F, and the byte after it is left alone.
  EXPECT_EQ(e[16], 0x7F);
  EXPECT_EQ(e[17], 0xFF);
}

}  // namespace
