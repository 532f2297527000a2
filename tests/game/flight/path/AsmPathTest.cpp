/*
 * Builds courses out of straight flight legs and checks their timing, their cleared and active
 * legs, and evaluation along them. Adding a leg fixes the gap before it, and key times run through
 * legs and gaps. Clearing marks a leg, but the active list, sections and current entry follow at
 * the next rebuild, while a reset rebuilds them itself. Cursors and curve evaluation then work on
 * positions in the active list.
 */
#include "game/flight/path/AsmPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PathData.h"

namespace {

using pathtest::Key;
using pathtest::Straight;

// Legs made from key lists; the course is built from them in order.
struct Course {
  // Each path is given a pointer to an inner vector's keys. Growing the outer vector moves the
  // inner ones but leaves their buffers in place, so those pointers stay valid.
  std::vector<std::vector<SFlightPathKey>> keys;
  std::vector<std::unique_ptr<COrv7FlightPath>> legs;
  // Declared last and so destroyed first, before the legs and keys it was built from.
  COrv7AsmPath asmPath;
  void Add(std::vector<SFlightPathKey> k, uint32_t flags = 0, int32_t id = 0) {
    keys.push_back(std::move(k));
    auto p = std::make_unique<COrv7FlightPath>();
    p->SetKeys(keys.back().data());
    const int32_t n = static_cast<int32_t>(keys.back().size());
    p->SetKeyCount(&n);
    p->m_uFlags = flags;
    // Without an explicit id, leg i gets path id i + 1. Calls that take an id therefore use a
    // number one above the leg index.
    p->SetPathId(id ? id : static_cast<int32_t>(legs.size()) + 1);
    // Keys and count must be set before the centre can be computed from them.
    p->ComputeCentre();
    EXPECT_TRUE(asmPath.AddLeg(p.get()));
    legs.push_back(std::move(p));
  }
};

TEST(AsmPath, GapIsTheCrossingTimeAtTheMeanSpeed) {
  Course c;
  c.Add(Straight(2, 10.0f));                // z 0 .. 10 at 10 units/s
  c.Add(Straight(2, 20.0f, 40.0f));         // from z 40 at 20 units/s
  EXPECT_FLOAT_EQ(c.asmPath.GetGap(0), 0.0f);
  // The gap is twice the distance over the sum of the two end speeds: 2 * 30 / (10 + 20) = 2 s.
  EXPECT_NEAR(c.asmPath.GetGap(1), 2.0f * 30.0f / 30.0f, 1e-5f);
  EXPECT_EQ(c.asmPath.GetKeyCount(), 4);
  // Leg times run from each leg's first key, the gap added before the leg.
  EXPECT_NEAR(c.asmPath.GetKeyTime(2), 1.0f + 2.0f, 1e-5f);
  EXPECT_NEAR(c.asmPath.GetKeyTime(3), 4.0f, 1e-5f);
  zylib::Vector4 centre;
  c.asmPath.GetCentre(&centre);
  EXPECT_NEAR(centre.z, 30.0f, 1e-5f);  // first key of leg 0 and last key of leg 1
}

TEST(AsmPath, TwoZeroSpeedsGiveNoGap) {
  Course c;
  // The first leg ends and the next begins at rest, so the speed sum is 0. The gap is then 0 in
  // spite of the 45 units between them, instead of a division by zero.
  c.Add({Key(0, {0, 0, 0, 1}, {0, 0, 1, 0}), Key(1, {0, 0, 5, 1}, {0, 0, 0, 0})});
  c.Add({Key(0, {0, 0, 50, 1}, {0, 0, 0, 0}), Key(1, {0, 0, 60, 1}, {0, 0, 1, 0})});
  EXPECT_EQ(c.asmPath.GetGap(1), 0.0f);
}

TEST(AsmPath, AOneLegLoopRepeatsAfterItsClosingGap) {
  Course c;
  // The 0x2 flag makes the course loop.
  c.Add(Straight(3, 10.0f), 0x2u);
  ASSERT_TRUE(c.asmPath.IsLooping());
  // Closing adds a gap after the last leg, stored at the index equal to the leg count.
  c.asmPath.CloseLoop();
  const float g = c.asmPath.GetGap(1);
  EXPECT_NEAR(g, 2.0f * 20.0f / 20.0f, 1e-5f);
  // Key indices past the end continue into the next lap: key 3 is key 0 again, at 2 s of leg plus
  // 2 s of gap.
  EXPECT_NEAR(c.asmPath.GetKeyTime(3), c.asmPath.GetKeyTime(0) + c.asmPath.GetKeyTime(2) + g, 1e-5f);
  // Key 3001 is key 1 after 1000 laps of 4 s, at 4001 s. The wide tolerance allows for float
  // rounding at that size.
  EXPECT_NEAR(c.asmPath.GetKeyTime(3 * 1000 + 1), 1000.0f * (2.0f + g) + 1.0f, 1e-1f);
}

TEST(AsmPath, ACourseWithoutKeysOrLegsIsSafe) {
  COrv7AsmPath a;
  EXPECT_EQ(a.GetKeyTime(0), 0.0f);
  EXPECT_EQ(a.GetKeyTime(5), 0.0f);
  // With no leg left uncleared, an empty course counts as fully cleared.
  EXPECT_TRUE(a.IsAllFlagged());
  EXPECT_EQ(a.GetLegOfKey(3), 0);
  zylib::Vector4 p = {1, 2, 3, 4}, r = {1, 2, 3, 4};
  EXPECT_FALSE(a.Evaluate(0.0f, 0, &p, &r, false, 0.0f));
  EXPECT_EQ(p.x, 1.0f);  // outputs left as they were
  COrv7FlightPath empty;
  // A path without keys is refused, so an accepted leg has ends to measure a gap from.
  EXPECT_FALSE(a.AddLeg(&empty));
  EXPECT_EQ(a.GetLegCount(), 0);
  a.CloseLoop();
  EXPECT_EQ(a.GetGap(0), 0.0f);
}

TEST(AsmPath, LegsZeroAndTwoUnclearedAreBothSectionStarts) {
  Course c;
  c.Add(Straight(2, 10.0f));
  c.Add(Straight(2, 10.0f, 20.0f));
  c.Add(Straight(2, 10.0f, 40.0f));
  c.asmPath.MarkLegCleared(2);  // leg 1 has path id 2
  c.asmPath.RebuildActiveLegs();
  ASSERT_EQ(c.asmPath.GetActiveCount(), 2);
  EXPECT_EQ(c.asmPath.GetLegOfActive(0), 0);
  EXPECT_EQ(c.asmPath.GetLegOfActive(1), 2);
  EXPECT_EQ(c.asmPath.GetLegOfActive(2), -1);
  // A section starts at an active leg whose predecessor in the course is not active. Clearing leg
  // 1 splits the course into two sections.
  ASSERT_EQ(c.asmPath.GetSectionCount(), 2);
  EXPECT_EQ(c.asmPath.GetSectionStart(0), 0);
  // The start is a position in the active list: position 1 is leg 2. IsSectionStart takes the leg
  // index instead.
  EXPECT_EQ(c.asmPath.GetSectionStart(1), 1);
  EXPECT_TRUE(c.asmPath.IsSectionStart(0));
  EXPECT_FALSE(c.asmPath.IsSectionStart(1));
  EXPECT_TRUE(c.asmPath.IsSectionStart(2));
  EXPECT_TRUE(c.asmPath.IsLegClearedById(2));
  EXPECT_FALSE(c.asmPath.IsAllFlagged());
  // Only active legs count here: two legs of two keys.
  EXPECT_EQ(c.asmPath.GetActiveKeyCount(), 4);
  c.asmPath.SetAllCleared();
  EXPECT_TRUE(c.asmPath.IsAllFlagged());
  c.asmPath.Reset();
  EXPECT_FALSE(c.asmPath.IsAllFlagged());
  EXPECT_EQ(c.asmPath.GetActiveCount(), 3);
  EXPECT_EQ(c.asmPath.GetSectionCount(), 1);
}

// The index list follows the uncleared legs: the current entry is the first leg still to fly, and
// it moves on as legs are cleared; none once all are.
TEST(AsmPath, TheCurrentEntryIsTheFirstUnclearedLeg) {
  Course c;
  c.Add(Straight(2, 10.0f));
  c.Add(Straight(2, 10.0f, 20.0f));
  c.Add(Straight(2, 10.0f, 40.0f));
  EXPECT_EQ(c.asmPath.GetCurrentEntry(), nullptr);  // not listed before the first rebuild
  c.asmPath.RebuildActiveLegs();
  EXPECT_EQ(c.asmPath.m_anProgress, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(c.asmPath.GetCurrentEntry(), c.asmPath.GetEntry(0));
  // This is path id 1, which is leg 0.
  c.asmPath.MarkLegCleared(1);
  c.asmPath.RebuildActiveLegs();
  EXPECT_EQ(c.asmPath.m_anProgress, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(c.asmPath.GetCurrentEntry(), c.asmPath.GetEntry(1));
  c.asmPath.MarkLegCleared(2);
  c.asmPath.RebuildActiveLegs();
  EXPECT_EQ(c.asmPath.GetCurrentEntry(), c.asmPath.GetEntry(2));
  c.asmPath.SetAllCleared();
  c.asmPath.RebuildActiveLegs();
  EXPECT_EQ(c.asmPath.GetCurrentEntry(), nullptr);
  // Reset refreshes the index list too, with no separate rebuild.
  c.asmPath.Reset();
  EXPECT_EQ(c.asmPath.GetCurrentEntry(), c.asmPath.GetEntry(0));
}

TEST(AsmPath, EvaluateCrossesTheGapOnOneCurve) {
  Course c;
  c.Add(Straight(2, 10.0f));
  c.Add(Straight(2, 10.0f, 30.0f));  // gap 2 s from z 10 to z 30
  c.asmPath.RebuildActiveLegs();
  zylib::Vector4 p, r;
  // The gap runs from 1 s to 3 s, and its speeds are equal at both ends, so 2 s is halfway between
  // z 10 and z 30.
  ASSERT_TRUE(c.asmPath.Evaluate(2.0f, 0, &p, &r, false, 0.0f));
  EXPECT_NEAR(p.z, 20.0f, 1e-3f);
  ASSERT_TRUE(c.asmPath.Evaluate(3.0f, 0, &p, &r, false, 0.0f));
  EXPECT_NEAR(p.z, 30.0f, 1e-3f);
  zylib::Vector4 d;
  EXPECT_FALSE(c.asmPath.EvaluateDirection(1.0f, 0, &d));
  // Even codes are legs and odd codes the gaps between them: 0 is the first leg, 1 the gap, 2 the
  // second leg. A time before the start gives -1.
  EXPECT_EQ(c.asmPath.ClassifyTime(0.5f), 0);
  EXPECT_EQ(c.asmPath.ClassifyTime(2.0f), 1);
  EXPECT_EQ(c.asmPath.ClassifyTime(3.5f), 2);
  EXPECT_EQ(c.asmPath.ClassifyTime(-1.0f), -1);
  zylib::Vector4 a, b;
  // This takes the same numbering as ClassifyTime, so 2 means the second leg, and the gap's code 1
  // has no ends to give.
  ASSERT_TRUE(c.asmPath.GetActiveLegEnds(2, &a, &b));
  EXPECT_EQ(a.z, 30.0f);
  EXPECT_EQ(b.z, 40.0f);
  EXPECT_FALSE(c.asmPath.GetActiveLegEnds(1, &a, &b));
}

TEST(AsmPath, ACursorAtTheLastActivePositionHoldsOnlyTheLegsToTheEnd) {
  Course c;
  c.Add(Straight(2, 10.0f));
  c.Add(Straight(3, 10.0f, 20.0f));
  c.Add(Straight(2, 10.0f, 50.0f));
  c.asmPath.RebuildActiveLegs();
  COrv7AsmPathCursor cur;
  cur.Init(&c.asmPath, 2, 0.0f);
  ASSERT_EQ(cur.m_nRunLength, 1);
  EXPECT_EQ(cur.m_anRunLegs[0], 2);
  // The offset counts the keys of the legs before the run: 2 + 3 = 5. Key indices and times of the
  // cursor itself start again at 0.
  EXPECT_EQ(cur.m_nKeyOffset, 5);
  EXPECT_EQ(cur.GetKeyCount(), 2);
  EXPECT_NEAR(cur.GetTime(0), 0.0f, 1e-5f);
  SFlightPathKey k;
  ASSERT_TRUE(cur.CopyKey(1, &k));
  EXPECT_EQ(k.vPosition.z, 60.0f);
  // A cursor can be set up again; from position 0 the run covers the whole course.
  cur.Init(&c.asmPath, 0, 0.0f);
  EXPECT_EQ(cur.m_nRunLength, 3);
}

TEST(AsmPath, EachLegGivesAnEntryWithItsMarksAndKeyPoints) {
  Course c;
  c.Add(Straight(2, 10.0f), 0x1u | 0x8u);      // a section start: no mark kept
  c.Add(Straight(3, 20.0f, 40.0f), 0x40u | 0x2u);  // the landing mark
  c.Add(Straight(2, 10.0f, 200.0f), 0xA0u);     // special attack and alert
  ASSERT_EQ(c.asmPath.GetEntryCount(), 3);
  const uint8_t marks[] = {0x00, 0x40, 0xA0};
  for (int32_t i = 0; i < 3; ++i) {
    const COrv7AsmPath::Entry* e = c.asmPath.GetEntry(i);
    // An entry keeps the 0x20, 0x40 and 0x80 marks seen here; the 0x1, 0x2 and 0x8 bits of the
    // path flags are dropped.
    EXPECT_EQ(e->uFlags, marks[i]) << i;
    ASSERT_EQ(e->keys.size(), c.keys[static_cast<size_t>(i)].size());
    for (size_t k = 0; k < e->keys.size(); ++k) {
      EXPECT_FLOAT_EQ(e->keys[k].z, c.keys[static_cast<size_t>(i)][k].vPosition.z);
      EXPECT_FLOAT_EQ(e->keys[k].w, 1.0f);
    }
  }
  EXPECT_FALSE(c.asmPath.IsEntryFlagged(0));  // the section-start bit is not the cleared test
  EXPECT_FALSE(c.asmPath.IsAllFlagged());
}

TEST(AsmPath, AFullTableRefusesMoreLegs) {
  Course c;
  // Add expects success, so this also proves that the table accepts its full number of legs.
  for (int i = 0; i < COrv7AsmPath::kMaxLegs; ++i) c.Add(Straight(2, 10.0f, 30.0f * static_cast<float>(i)));
  std::vector<SFlightPathKey> keys = Straight(2, 10.0f);
  COrv7FlightPath extra;
  extra.SetKeys(keys.data());
  const int32_t n = 2;
  extra.SetKeyCount(&n);
  // The extra path has valid keys, so the refusal comes from the full table alone.
  EXPECT_FALSE(c.asmPath.AddLeg(&extra));
  EXPECT_EQ(c.asmPath.GetLegCount(), COrv7AsmPath::kMaxLegs);
  EXPECT_EQ(c.asmPath.GetEntryCount(), COrv7AsmPath::kMaxLegs);
}

}  // namespace
