/*
 * Builds parameter-tree images from nested TNode values and checks the views that
 * COrv7MissionDataTree links over them. The small helpers each give one kind of record, FullTree
 * joins them in the positional order the loader reads, and Emit turns the result into the bytes
 * handed to LoadFromItem. Later tests change one part at a time: missing lists, runs that are too
 * long, values that are too short, cycles and huge counts. The last two tests go below the mission
 * level, to the tree primitives and the fixed-record tables.
 */
#include "file/param/MissionData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplTestUtil.h"
#include "file/dpl/DplWriter.h"
#include "file/param/ParamTestUtil.h"
#include "file/param/ParamTree.h"

using namespace ORV;

namespace {

// Stores the count low byte first and leaves the rest zero, so U16(3) is {3, 0}. The size must be
// at least 2, because both bytes are written unconditionally.
std::vector<uint8_t> U16(uint16_t n, size_t size = 2) {
  std::vector<uint8_t> v(size, 0);
  v[0] = static_cast<uint8_t>(n);
  v[1] = static_cast<uint8_t>(n >> 8);
  return v;
}
std::vector<uint8_t> U8(uint8_t n) { return {n}; }
TNode Leaf(size_t n, uint8_t fill = 1) { return TNode::Val(std::vector<uint8_t>(n, fill)); }
// The value is the tag byte alone and the payload is the single child, so the tag decides which
// payload slot a view should fill.
TNode Variant(uint8_t tag, size_t nPayload) { return TNode::Val({tag}, {Leaf(nPayload, 0x22)}); }
// Only the low byte of each count is stored, so both must stay below 256. Group(1, 2) gives {1, 0,
// 2, 0, 0, 0}: one flag and two units.
TNode Group(uint16_t nFlags, uint16_t nUnits) {
  std::vector<uint8_t> v(6, 0);
  v[0] = static_cast<uint8_t>(nFlags);
  v[2] = static_cast<uint8_t>(nUnits);
  return TNode::Val(v);
}
TNode OrderList() {
  return TNode::Val(U8(1), {TNode::Val(U8(2), {Variant(5, 5), Variant(12, 10)})});
}
TNode Unit() {
  // Children are found by position, so the 17 unused key lists still need an empty placeholder to
  // keep their places.
  std::vector<TNode> keyLists(18, TNode::Empty());
  // The key list count takes four bytes, low byte first, while the element list under the key has
  // a one-byte count.
  keyLists[0] = TNode::Val({1, 0, 0, 0}, {TNode::Val({9}, {TNode::Val(U8(1), {Leaf(4)})})});
  TNode channels = TNode::Val({}, keyLists);
  // The order matters: the variant is child 0, the channels child 1, and four plain leaves follow.
  TNode movement = TNode::Val({}, {Variant(1, 8), channels, Leaf(4), Leaf(4), Leaf(4), Leaf(4)});
  TNode member = TNode::Val({}, {movement, OrderList()});
  return TNode::Val(std::vector<uint8_t>(88, 0), {OrderList(), TNode::Val(U8(1), {member})});
}
TNode Flag() {
  TNode rule = TNode::Val(U8(2), {Variant(0, 11), Variant(2, 5)});
  return TNode::Val(std::vector<uint8_t>(7, 0), {TNode::Val(U8(1), {rule})});
}
// The selector is the last of the 169 bytes, so a shorter record has none at all.
TNode Selector(uint8_t sel) {
  std::vector<uint8_t> v(169, 0);
  v[168] = sel;
  return TNode::Val(v);
}
std::vector<uint8_t> Header() {
  std::vector<uint8_t> v(542, 0);
  // Six characters are copied without their terminator; the zero fill behind them ends the string.
  std::memcpy(v.data(), "1.27.0", 6);
  return v;
}

// The list counts match what the groups claim: 2 + 0 + 1 = 3 units and 1 + 1 + 0 = 2 flags. A
// change to a group here also moves the run starts expected in GroupsLinkTheirRuns. The unit and
// flag lists carry two-byte counts, the other four lists one-byte counts.
TNode FullTree() {
  return TNode::Val(
      Header(),
      {TNode::Val(U8(3), {Group(1, 2), Group(1, 0), Group(0, 1)}),
       TNode::Val(U16(3), {Unit(), Unit(), Unit()}),
       TNode::Val(U16(2), {Flag(), Flag()}),
       TNode::Val(U8(5), {Variant(0, 53), Variant(1, 4), Variant(2, 1), Variant(3, 6), Variant(4, 8)}),
       TNode::Val(U8(3), {Selector(0), Selector(0), Selector(2)}),
       TNode::Val(U8(2), {Leaf(4), TNode::Empty()})});
}

TEST(MissionData, FullTreeBuildsEveryView) {
  const std::vector<uint8_t> img = Emit(FullTree());
  COrv7MissionDataTree md;
  ASSERT_TRUE(md.LoadFromItem(img.data(), static_cast<uint32_t>(img.size())));
  ParamTreeImage tree;
  tree.Attach(img.data(), static_cast<uint32_t>(img.size()));
  // The size pass and the building pass walk the tree separately, and they must agree to the byte,
  // or the views would not fit their memory exactly.
  EXPECT_EQ(static_cast<int64_t>(md.GetViewBytes()), MissionTreeSize(tree));
  ASSERT_NE(md.GetHeader(), nullptr);
  EXPECT_EQ(std::memcmp(md.GetHeader(), "1.27.0", 6), 0);
  EXPECT_EQ(md.GetRoot().pSpare, nullptr);

  // Units, their orders and commands, members and movement set-ups.
  const MissionUnitListView* pUnits = md.GetUnitList();
  ASSERT_NE(pUnits, nullptr);
  ASSERT_NE(pUnits->pUnits, nullptr);
  const MissionUnitView& u = pUnits->pUnits[1];
  ASSERT_NE(u.pValue, nullptr);
  ASSERT_NE(u.pOrders, nullptr);
  const MissionOrderView& o = u.pOrders->pOrders[0];
  ASSERT_NE(o.pCommands, nullptr);
  // For commands the tag is the slot index: tag 5 fills slot 5 and leaves slot 0 null.
  ASSERT_NE(o.pCommands[0].apPayload[5], nullptr);
  EXPECT_NE(o.pCommands[0].apPayload[5]->pValue, nullptr);
  EXPECT_EQ(o.pCommands[0].apPayload[0], nullptr);
  EXPECT_NE(o.pCommands[1].apPayload[12], nullptr);
  const MissionMemberView& m = u.pMembers->pMembers[0];
  ASSERT_NE(m.pMovement, nullptr);
  ASSERT_NE(m.pOrders, nullptr);
  EXPECT_NE(m.pOrders->pOrders[0].pCommands, nullptr);
  const MissionMovementView& mv = *m.pMovement;
  ASSERT_NE(mv.pVariant, nullptr);
  EXPECT_NE(mv.pVariant->apPayload[1], nullptr);
  ASSERT_NE(mv.pLeaf2, nullptr);
  EXPECT_NE(mv.pLeaf2->pValue, nullptr);
  EXPECT_NE(mv.apLeaves[2], nullptr);
  ASSERT_NE(mv.pChannels, nullptr);
  ASSERT_NE(mv.pChannels->apKeyLists[0], nullptr);
  EXPECT_EQ(mv.pChannels->apKeyLists[1], nullptr);  // empty children take no memory
  const MissionKeyView& key = mv.pChannels->apKeyLists[0]->pKeys[0];
  ASSERT_NE(key.pList, nullptr);
  EXPECT_NE(key.pList->pElements[0].pValue, nullptr);

  // Flags and their rules: tag 0 in slot 0, tag 2 in slot 2.
  const MissionFlagView& f = md.GetFlagList()->pFlags[1];
  ASSERT_NE(f.pRules, nullptr);
  const MissionRuleView& r = f.pRules->pRules[0];
  EXPECT_NE(r.pVariants[0].apPayload[0], nullptr);
  EXPECT_NE(r.pVariants[1].apPayload[2], nullptr);

  // Phases: payload pointers in the tag order 0, 1, 3, 2; tag 4 is out of range.
  ASSERT_EQ(md.GetPhaseCount(), 5u);
  EXPECT_NE(md.GetPhase(0)->apPayload[0], nullptr);
  EXPECT_NE(md.GetPhase(1)->apPayload[1], nullptr);
  // Unlike commands and rules, phases swap two slots: the element with tag 2 goes to slot 3 and
  // the one with tag 3 to slot 2.
  EXPECT_NE(md.GetPhase(2)->apPayload[3], nullptr);
  EXPECT_NE(md.GetPhase(3)->apPayload[2], nullptr);
  // An unknown tag does not fail the load. The phase keeps its value, but its 8-byte payload is
  // linked nowhere.
  const MissionPhaseView* p4 = md.GetPhase(4);
  EXPECT_NE(p4->pValue, nullptr);
  for (auto* p : p4->apPayload) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(md.GetPhase(5), nullptr);

  // An empty element leaves its element view cleared.
  ASSERT_NE(md.GetPlainList(), nullptr);
  EXPECT_NE(md.GetPlainList()->pElements[0].pValue, nullptr);
  EXPECT_EQ(md.GetPlainList()->pElements[1].pValue, nullptr);
  EXPECT_GE(md.ValueBytes(md.GetHeader()), 542u);
  // An address that is not a value of the tree, here the loader object itself, reports 0 bytes.
  EXPECT_EQ(md.ValueBytes(&md), 0u);
}

TEST(MissionData, SelectorsZeroZeroTwoLinkSecondAndThird) {
  const std::vector<uint8_t> img = Emit(FullTree());
  COrv7MissionDataTree md;
  ASSERT_TRUE(md.LoadFromItem(img.data(), static_cast<uint32_t>(img.size())));
  const MissionSelectorListView* s = md.GetSelectorList();
  ASSERT_NE(s, nullptr);
  // A later element with the same selector replaces the earlier one: elements 0 and 1 both select
  // 0, so slot 0 ends at element 1. No element selects 1, so that slot stays null.
  EXPECT_EQ(s->apLast[0], &s->pElements[1]);
  EXPECT_EQ(s->apLast[1], nullptr);
  EXPECT_EQ(s->apLast[2], &s->pElements[2]);
}

TEST(MissionData, GroupsLinkTheirRuns) {
  const std::vector<uint8_t> img = Emit(FullTree());
  COrv7MissionDataTree md;
  ASSERT_TRUE(md.LoadFromItem(img.data(), static_cast<uint32_t>(img.size())));
  ASSERT_EQ(md.GetGroupCount(), 3u);
  MissionUnitView* units = md.GetUnitList()->pUnits;
  MissionFlagView* flags = md.GetFlagList()->pFlags;
  struct Want {
    MissionUnitView* pUnit;
    MissionFlagView* pFlag;
  };
  // Group 1 has no units: it points where group 2's run starts.
  const Want want[] = {{&units[0], &flags[0]}, {&units[2], &flags[1]}, {&units[2], &flags[2]}};
  for (uint32_t g = 0; g < 3; ++g) {
    EXPECT_EQ(md.GetGroup(g)->pUnits, want[g].pUnit) << g;
    EXPECT_EQ(md.GetGroup(g)->pFlags, want[g].pFlag) << g;
  }
  EXPECT_EQ(md.GetGroup(3), nullptr);
}

TEST(MissionData, MissingUnitListAndShortRunsLeaveLinksNull) {
  // No unit list; the flag list holds one flag but the groups claim three.
  const TNode root = TNode::Val(Header(), {TNode::Val(U8(2), {Group(1, 1), Group(2, 0)}), TNode::Empty(),
                                           TNode::Val(U16(1), {Flag()})});
  const std::vector<uint8_t> img = Emit(root);
  COrv7MissionDataTree md;
  ASSERT_TRUE(md.LoadFromItem(img.data(), static_cast<uint32_t>(img.size())));
  EXPECT_EQ(md.GetUnitList(), nullptr);
  EXPECT_EQ(md.GetGroup(0)->pUnits, nullptr);
  // This group claims no units, yet its link is null, because without a unit list there is nothing
  // to point into.
  EXPECT_EQ(md.GetGroup(1)->pUnits, nullptr);
  // Group 0 takes flag 0 and ends at 1, which the list of one flag still covers. Group 1 would run
  // from 1 to 3.
  EXPECT_EQ(md.GetGroup(0)->pFlags, &md.GetFlagList()->pFlags[0]);
  EXPECT_EQ(md.GetGroup(1)->pFlags, nullptr);  // its run would pass the list's end
}

TEST(MissionData, SizePassCountsEveryElementView) {
  // Only the plain list, two elements of which one is empty: list view + two element views.
  const TNode root = TNode::Val(Header(), {TNode::Empty(), TNode::Empty(), TNode::Empty(), TNode::Empty(),
                                           TNode::Empty(), TNode::Val(U8(2), {Leaf(4), TNode::Empty()})});
  const std::vector<uint8_t> img = Emit(root);
  ParamTreeImage tree;
  tree.Attach(img.data(), static_cast<uint32_t>(img.size()));
  // Neither the root view nor the four value bytes of the leaf add to the size. The empty element
  // does, since the element views form an array indexed by position.
  EXPECT_EQ(MissionTreeSize(tree), static_cast<int64_t>(sizeof(MissionPlainListView) + 2 * sizeof(MissionLeafView)));
}

TEST(MissionData, BadTreesFail) {
  struct Case {
    const char* pszWhat;
    std::vector<uint8_t> img;
  };
  std::vector<Case> cases;
  // A shared reference back to the root: a cycle.
  cases.push_back({"cycle", Emit(TNode::Val(Header(), {TNode::Empty(), TNode::Empty(), TNode::Empty(),
                                                       TNode::Empty(), TNode::Empty(),
                                                       TNode::Val(U8(1), {TNode::Raw(0x80000000u)})}))});
  // A key list claiming 2^31 - 1 keys.
  std::vector<TNode> keyLists(18, TNode::Empty());
  // Low byte first this reads 0x7FFFFFFF, with no key nodes behind it, so the count has to be
  // checked against the tree before memory is sized from it.
  keyLists[0] = TNode::Val({0xFF, 0xFF, 0xFF, 0x7F});
  TNode movement = TNode::Val({}, {TNode::Empty(), TNode::Val({}, keyLists)});
  TNode unit = TNode::Val(std::vector<uint8_t>(88, 0), {TNode::Empty(), TNode::Val(U8(1), {TNode::Val({}, {movement})})});
  cases.push_back({"huge count", Emit(TNode::Val(Header(), {TNode::Empty(), TNode::Val(U16(1), {unit})}))});
  // Eight bytes cannot hold even the 16-byte header of one node.
  cases.push_back({"too short", std::vector<uint8_t>(8, 0)});
  for (const Case& c : cases) {
    COrv7MissionDataTree md;
    EXPECT_FALSE(md.LoadFromItem(c.img.data(), static_cast<uint32_t>(c.img.size()))) << c.pszWhat;
    EXPECT_FALSE(md.IsLoaded());
  }
}

TEST(MissionData, ShortValuesGetNoPointer) {
  // A header shorter than the fields read, and a selector record without its selector byte.
  const TNode root = TNode::Val(std::vector<uint8_t>(100, 0),
                                {TNode::Empty(), TNode::Empty(), TNode::Empty(), TNode::Empty(),
                                 TNode::Val(U8(1), {Leaf(100)})});
  const std::vector<uint8_t> img = Emit(root);
  COrv7MissionDataTree md;
  // Short values do not fail the load; only the pointers to them stay null, so callers have to
  // test each pointer.
  ASSERT_TRUE(md.LoadFromItem(img.data(), static_cast<uint32_t>(img.size())));
  EXPECT_EQ(md.GetHeader(), nullptr);
  ASSERT_NE(md.GetSelectorList(), nullptr);
  EXPECT_EQ(md.GetSelectorList()->pElements[0].pValue, nullptr);
  // The record ends before byte 168, so it is not linked at all, not even under selector 0 as a
  // missing byte read as zero would do.
  EXPECT_EQ(md.GetSelectorList()->apLast[0], nullptr);
}

TEST(MissionData, LoadsItemThreeOfAPackage) {
  const std::vector<uint8_t> img = Emit(FullTree());
  DplBuildItem pkgRoot;
  pkgRoot.bPackage = true;
  // Three filler items take indexes 0 to 2, which puts the tree at index 3, where LoadFromPackage
  // looks for it.
  for (int i = 0; i < 3; ++i) {
    DplBuildItem it;
    it.data.assign(40, static_cast<uint8_t>(i));
    pkgRoot.children.push_back(it);
  }
  DplBuildItem tree;
  tree.data = img;
  pkgRoot.children.push_back(tree);
  DplBuiltPackage pkg;
  BuildDplPackage(pkgRoot, pkg);
  // The block list exists only after BuildDplPackage has filled pkg, and Begin needs the
  // descriptors with their memory before Feed can deliver the stream.
  TestBlocks blocks(pkg.blocks);
  CDplPackage node{};
  ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
  ASSERT_EQ(node.Feed(pkg.stream.data(), static_cast<uint32_t>(pkg.stream.size())), 0);
  COrv7MissionDataTree md;
  ASSERT_TRUE(md.LoadFromPackage(&node));
  EXPECT_EQ(md.GetGroupCount(), 3u);
  EXPECT_EQ(md.GetSelectorList()->apLast[2], &md.GetSelectorList()->pElements[2]);
  md.Unload();
  EXPECT_FALSE(md.IsLoaded());
  EXPECT_FALSE(md.LoadFromPackage(nullptr));
}

// Tree primitives and the fixed-record tables.
TEST(ParamTree, PrimitivesResolveAndBound) {
  const TNode root = TNode::Val({1, 2, 3, 4}, {Leaf(4, 7), TNode::Empty(), TNode::Raw(0x80000010u), TNode::Raw(0x7FFFFFF0u)});
  std::vector<uint8_t> img = Emit(root);
  // The free functions below take no block argument; they check offsets against the base and size
  // set here, so this call must come first.
  setTreeBase(img.data(), static_cast<uint32_t>(img.size()));
  const uint8_t* t = getNodeChildren(img.data());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(getChildCount(t), 4);
  ASSERT_NE(getChildNode(t, 0), nullptr);
  EXPECT_EQ(getNodeValue(getChildNode(t, 0))[0], 7);
  EXPECT_EQ(getChildNode(t, 1), nullptr);               // empty inline child
  EXPECT_EQ(getChildNode(t, 2), img.data() + 16);       // bit 31 and offset 16
  EXPECT_EQ(getChildNode(t, 3), nullptr);               // outside the block
  EXPECT_EQ(getChildNode(t, 4), nullptr);               // index equal to the count
  EXPECT_EQ(getChildNode(t, -1), nullptr);
  EXPECT_EQ(getNodeValue(nullptr), nullptr);
  EXPECT_EQ(getNodeChildren(getChildNode(t, 0)), nullptr);
  // A count larger than the block gives no table.
  const uint32_t huge = 0x01000000u;
  // The table begins with its four-byte count, so this overwrites 4 with 16777216. The bytes
  // belong to the non-const img, which makes the cast valid.
  std::memcpy(const_cast<uint8_t*>(t), &huge, 4);
  EXPECT_EQ(getNodeChildren(img.data()), nullptr);
}

TEST(ParamTree, FixedRecordTables) {
  // A 16-byte head followed by three 48-byte records, 160 bytes in all. Record 2 therefore starts
  // at 16 + 96 = 112.
  std::vector<uint8_t> block(16 + 3 * 48, 0);
  block[4] = 1;  // 48-byte layout
  block[8] = 3;
  CParamTable32 t32;
  EXPECT_TRUE(t32.Attach(block.data(), static_cast<uint32_t>(block.size())));
  EXPECT_EQ(t32.GetCount(), 3u);
  EXPECT_EQ(t32.GetRecordSize(), 48u);
  EXPECT_EQ(t32.GetItem(2), block.data() + 16 + 96);
  // Attach reports the mismatch but stays usable: (160 - 16) / 48 = 3 records are still served.
  block[8] = 9;  // more records than the block holds: counted to what fits
  EXPECT_FALSE(t32.Attach(block.data(), static_cast<uint32_t>(block.size())));
  EXPECT_EQ(t32.GetCount(), 3u);
  CParamTable16 t16;
  // The 16-byte table takes its count from byte 4. Byte 8 still holds 9 from the step above, yet
  // the count is 2, and record 1 lies at 16 + 16 = 32.
  block[4] = 2;
  EXPECT_TRUE(t16.Attach(block.data(), static_cast<uint32_t>(block.size())));
  EXPECT_EQ(t16.GetCount(), 2u);
  EXPECT_EQ(t16.GetItem(1), block.data() + 32);
}

}  // namespace
