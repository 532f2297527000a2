/*
 * Checks how radio line conditions combine and how the script set and talker table read their
 * binary blobs. Cond and Line build records in memory, and the condition tests evaluate them
 * directly, with no blob. The set tests pass such lines through WriteRadioScriptSet and give the
 * bytes to Load, so the writer and the loader are exercised as a pair; the bad-blob cases patch
 * the written bytes before loading. State tests then work on the per-line states that a loaded set
 * owns, and the talker test binds a table and looks entries up by row, column, talker and variant.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/NameHash.h"
#include "game/mission/radio/RadioScript.h"
#include "game/mission/radio/RadioScriptWriter.h"

namespace {
SRadioCondition Cond(uint8_t op, int8_t combine, uint8_t group) {
  // combine is signed because the cases pass negative codes: -1 acts as AND, while -5 makes the
  // record inert.
  SRadioCondition c;
  c.op = op;
  c.combine = combine;
  c.group = group;
  return c;
}

// The line's own group is left at its default, which must mean "no group": a line built here loads
// even when the set has no groups, while an explicit group 0 is then refused.
SRadioLine Line(uint16_t index, uint8_t kind, std::vector<SRadioCondition> conds) {
  SRadioLine l;
  l.index = index;
  l.kind = kind;
  l.conditions = std::move(conds);
  return l;
}

constexpr uint8_t T = 255;  // op always true
constexpr uint8_t F = 20;   // op always false

// Context and state are new on each call, so no case sees what an earlier one left behind. The
// pointers are null, so a case may use just those ops that give an answer without them.
bool Eval(const SRadioLine& line) {
  SRadioLineState state;
  COrv7RadioCondition ctx(nullptr, nullptr, nullptr);
  return ctx.Evaluate(line, state, nullptr);
}
}  // namespace

TEST(RadioConditionTest, CombineRules) {
  struct Case {
    const char* what;
    uint8_t kind;
    std::vector<SRadioCondition> conds;
    bool expected;
  };
  // The result starts true. Records sharing a group number give one value, and the combine of the
  // group's first record says how that value joins the result. For {T OR g1, F AND g1, F AND g0},
  // group 1 is T AND F = false and group 0 is false, so true AND false OR false gives false. A
  // lone {F OR} group gives true OR false = true.
  const Case cases[] = {
      {"only op 255", 0, {Cond(T, 0, 0)}, true},
      {"op 20 false", 0, {Cond(F, 0, 0)}, false},
      {"op 57 false", 0, {Cond(57, 0, 0)}, false},
      {"(g0 AND g1) OR g2: g0 false, g2 true", 0, {Cond(F, 0, 0), Cond(T, 0, 1), Cond(T, 1, 2)}, true},
      {"(g0 AND g1) OR g2: g1 false, g2 false", 0, {Cond(T, 0, 0), Cond(F, 0, 1), Cond(F, 1, 2)}, false},
      {"(g0 AND g1) OR g2: all of g0, g1 true", 0, {Cond(T, 0, 0), Cond(T, -1, 1), Cond(F, 1, 2)}, true},
      {"first OR record acts as AND", 0, {Cond(F, 0, 0), Cond(F, 1, 1)}, false},
      {"a lone OR group ORs into the start value", 0, {Cond(F, 1, 0)}, true},
      {"OR group then AND records ANDed in", 0, {Cond(T, 1, 1), Cond(F, 0, 1), Cond(F, 0, 0)}, false},
      {"OR records after the first", 0, {Cond(F, 0, 0), Cond(T, 1, 0)}, true},
      {"inert first record skips its group", 0, {Cond(T, 0, 0), Cond(T, 3, 1), Cond(F, 0, 1)}, true},
      {"inert record never evaluated", 0, {Cond(F, -5, 0)}, true},
      {"unused lower group changes nothing", 0, {Cond(T, 0, 2)}, true},
      {"NOT ignored in kind 0", 0, {Cond(T, 0, 0), Cond(T, 2, 0)}, true},
      {"NOT-only group of kind 0 not combined", 0, {Cond(T, 0, 0), Cond(T, 2, 1)}, true},
      {"NOT counts in kind 3", 3, {Cond(T, 0, 0), Cond(T, 2, 0)}, false},
      {"NOT of false in kind 5", 5, {Cond(T, 0, 0), Cond(F, 2, 0)}, true},
      {"NOT group in kind 5", 5, {Cond(T, 0, 0), Cond(T, 2, 1)}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(Line(0, c.kind, c.conds)), c.expected) << c.what;

  // Same conditions as the kind 0 case where NOT is ignored and the line passes; the important
  // flag alone turns the result to false.
  SRadioLine important = Line(0, 0, {Cond(T, 0, 0), Cond(T, 2, 0)});
  important.important = 1;
  EXPECT_FALSE(Eval(important)) << "NOT counts in an important line";
}

TEST(RadioConditionTest, ExclusionsAndLastOp) {
  SRadioLineState state;
  {
    COrv7RadioCondition ctx(nullptr, nullptr, nullptr);
    EXPECT_TRUE(ctx.CheckExclusions(Line(0, 0, {Cond(T, 0, 0)}), state, nullptr));
  }
  {
    COrv7RadioCondition ctx(nullptr, nullptr, nullptr);
    // Evaluate ignores NOT records in a kind 0 line, but CheckExclusions reads them: the true NOT
    // record in group 1 is what refuses this line.
    EXPECT_FALSE(ctx.CheckExclusions(Line(0, 0, {Cond(F, 0, 0), Cond(F, 2, 0), Cond(T, 2, 1)}), state, nullptr));
  }
  {
    COrv7RadioCondition ctx(nullptr, nullptr, nullptr);
    EXPECT_TRUE(ctx.CheckExclusions(Line(0, 0, {Cond(T, 0, 0), Cond(F, 2, 0)}), state, nullptr));
  }
  COrv7RadioCondition ctx(nullptr, nullptr, nullptr);
  EXPECT_EQ(ctx.LastOp(), -1);
  // The third record has combine 3 and is inert, so op 7 is never evaluated and LastOp stays at
  // the false record before it.
  ctx.Evaluate(Line(0, 0, {Cond(T, 0, 0), Cond(F, 0, 0), Cond(7, 3, 0)}), state, nullptr);
  EXPECT_EQ(ctx.LastOp(), F);
}

namespace {
SRadioScriptSource TwoGroupSource() {
  SRadioScriptSource src;
  for (uint16_t i = 0; i < 4; ++i) src.lines.push_back(Line(i, i == 1 ? 1 : 0, {Cond(T, 0, 0)}));
  src.lines[1].group = 0;
  src.lines[2].group = 0;
  src.groups = {{1, 2}, {3}};
  src.priorityLines = {3};
  src.actors = {std::vector<uint8_t>(12, 0)};
  src.damageTests = {std::vector<uint8_t>{0, 0, 0x20, 0x42, 0, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0}};
  return src;
}
}  // namespace

TEST(RadioScriptSetTest, LoadsWrittenBlob) {
  const std::vector<uint8_t> blob = WriteRadioScriptSet(TwoGroupSource());
  COrv7RadioScriptSet set(2);
  ASSERT_TRUE(set.Load(blob.data(), blob.size()));
  EXPECT_EQ(set.LineCount(), 4u);
  EXPECT_EQ(set.Line(1)->kind, 1);
  EXPECT_EQ(set.Line(1)->group, 0);
  EXPECT_EQ(set.Line(4), nullptr);
  EXPECT_EQ(set.State(4), nullptr);
  // The set number given to the constructor is copied into the line states, and 0xFFFF marks a
  // flag index not looked up yet.
  EXPECT_EQ(set.State(3)->setNumber, 2);
  EXPECT_EQ(set.State(3)->flagIndexCache, 0xFFFF);
  EXPECT_EQ(set.GroupMembers(0), (std::vector<uint16_t>{1, 2}));
  EXPECT_TRUE(set.GroupMembers(9).empty());
  ASSERT_NE(set.Candidates(0), nullptr);
  EXPECT_GE(set.Candidates(0)->capacity(), 2u);
  EXPECT_EQ(set.Candidates(2), nullptr);
  const uint8_t* pPriority = set.Record(2, 0);
  ASSERT_NE(pPriority, nullptr);
  EXPECT_EQ(RadioLoad32(pPriority), 3u);
  EXPECT_EQ(set.Record(2, 1), nullptr);
  EXPECT_EQ(set.Record(0, 0), nullptr);
  EXPECT_GE(set.RecordSpan(set.Record(3, 0)), COrv7RadioScriptSet::kDamageTestSize + 8);
  set.Release();
  EXPECT_FALSE(set.IsLoaded());
  EXPECT_EQ(set.Line(0), nullptr);
  // Release drops the loaded data but keeps the set number, so the object can be loaded again
  // under the same number.
  EXPECT_EQ(set.SetIndex(), 2);
}

TEST(RadioScriptSetTest, RejectsBadBlobs) {
  const std::vector<uint8_t> good = WriteRadioScriptSet(TwoGroupSource());
  const size_t line0 = RadioLoad32(&good[24]);
  // Offsets are 32-bit and follow the 24-byte header in one flat array. The sum counts the entries
  // before the groups: 4 + 1 + 1 + 1 = 7, so group 0's offset is at byte 24 + 28 = 52. Adding a
  // record to an earlier table of TwoGroupSource moves it, and the sum must follow.
  const size_t group0 = RadioLoad32(&good[24 + 4 * (4 + 0 + 1 + 1 + 0 + 0 + 0 + 1)]);
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  // Values are little-endian and overwrite the good blob in place. A group record is a 32-bit
  // count followed by 32-bit members, so group0 + 4 is the first member and {200} changes the
  // count from 2 to 200.
  const Case cases[] = {
      {"line offset past the blob", 24, {0xF0, 0xFF, 0xFF, 0x7F}},
      {"conditionCount 0", line0 + 9, {0}},
      {"conditions past the blob", line0 + 9, {255}},
      {"condition group 5", line0 + SRadioLine::kFixedSize + 3, {5}},
      {"line's own index out of range", line0 + 0, {4, 0}},
      {"line group out of range", line0 + 14, {2}},
      {"next line out of range", line0 + 40, {4, 0}},
      {"cancel line out of range", line0 + 42, {9, 0}},
      {"cancel group out of range", line0 + 44, {2, 0}},
      {"reset line out of range", line0 + 46, {4, 0}},
      {"group member out of range", group0 + 4, {4, 0, 0, 0}},
      {"group member count past the blob", group0, {200}},
      {"table counts past the blob", 2, {0xFF, 0xFF}},
      {"priority line out of range", 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> blob = good;
    // Empty bytes mark the priority case, whose position is read from the offset table here. The
    // low byte changes from 3 to 7, and there are just 4 lines.
    if (c.bytes.empty()) {
      const size_t prio = RadioLoad32(&good[24 + 4 * (4 + 0)]);
      blob[prio] = 7;
    } else {
      std::memcpy(&blob[c.at], c.bytes.data(), c.bytes.size());
    }
    COrv7RadioScriptSet set;
    EXPECT_FALSE(set.Load(blob.data(), blob.size())) << c.what;
    EXPECT_FALSE(set.IsLoaded()) << c.what;
    EXPECT_EQ(set.LineCount(), 0u) << c.what;
  }
  COrv7RadioScriptSet set;
  EXPECT_FALSE(set.Load(nullptr, 0));
  EXPECT_FALSE(set.Load(good.data(), 23));
  EXPECT_FALSE(set.Load(good.data(), good.size() - 1)) << "the last record cut";
  // A failed load empties a set loaded before.
  ASSERT_TRUE(set.Load(good.data(), good.size()));
  // Unlike the 23-byte call, this one has a complete header; the remaining 6 bytes hold one whole
  // offset and half of the next.
  EXPECT_FALSE(set.Load(good.data(), 30));
  EXPECT_FALSE(set.IsLoaded());
}

TEST(RadioScriptSetTest, GroupCountZeroMakesNoCandidates) {
  SRadioScriptSource src;
  src.lines = {Line(0, 1, {Cond(T, 0, 0)})};
  const std::vector<uint8_t> blob = WriteRadioScriptSet(src);
  COrv7RadioScriptSet set;
  ASSERT_TRUE(set.Load(blob.data(), blob.size()));
  EXPECT_EQ(set.Candidates(0), nullptr);
  // With no groups even index 0 is out of range, so naming it refuses the load.
  src.lines[0].group = 0;
  const std::vector<uint8_t> bad = WriteRadioScriptSet(src);
  EXPECT_FALSE(set.Load(bad.data(), bad.size()));
}

TEST(RadioScriptSetTest, CandidateReserveBoundedAt64) {
  SRadioScriptSource src;
  std::vector<uint16_t> members;
  for (uint16_t i = 0; i < 100; ++i) {
    src.lines.push_back(Line(i, 2, {Cond(T, 0, 0)}));
    src.lines.back().group = 0;
    members.push_back(i);
  }
  src.groups = {members};
  const std::vector<uint8_t> blob = WriteRadioScriptSet(src);
  COrv7RadioScriptSet set;
  ASSERT_TRUE(set.Load(blob.data(), blob.size()));
  EXPECT_EQ(set.GroupMembers(0).size(), 100u);
  // reserve may allocate more than it is asked for, so the capacity is checked as a range and not
  // for one exact value.
  EXPECT_LE(set.Candidates(0)->capacity(), 100u);
  EXPECT_GE(set.Candidates(0)->capacity(), 64u);
}

TEST(RadioScriptSetTest, ResetStatesKeepsEarlierPhases) {
  const std::vector<uint8_t> blob = WriteRadioScriptSet(TwoGroupSource());
  COrv7RadioScriptSet set(1);
  ASSERT_TRUE(set.Load(blob.data(), blob.size()));
  for (uint32_t i = 0; i < 4; ++i) {
    SRadioLineState* s = set.State(i);
    s->phase = static_cast<uint8_t>(i + 1);  // phases 1..4
    s->playCount = 3;
    s->endTime = 5.0f;
    s->flagIndexCache = 7;
  }
  set.Candidates(0)->push_back(1);
  set.ResetStates(3);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(set.State(i)->playCount, 3) << i;
    EXPECT_EQ(set.State(i)->flagIndexCache, 7) << i;
  }
  for (uint32_t i = 2; i < 4; ++i) {
    EXPECT_EQ(set.State(i)->playCount, 0) << i;
    EXPECT_EQ(set.State(i)->phase, 0) << i;
    EXPECT_EQ(set.State(i)->endTime, 0.0f) << i;
    EXPECT_EQ(set.State(i)->flagIndexCache, 0xFFFF) << i;
    EXPECT_EQ(set.State(i)->setNumber, 1) << i;
  }
  EXPECT_TRUE(set.Candidates(0)->empty());
  set.ResetStates(0);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(set.State(i)->playCount, 0) << i;
}

// PlayReset clears less than ResetStates: endTime survives here but goes back to 0 there. Play and
// repeat counts, the finished mark, the request mode and the talker text are cleared, and the flag
// index returns to 0xFFFF.
TEST(RadioScriptSetTest, PlayResetKeepsTimesAndQueue) {
  SRadioLineState s;
  s.commitTime = 1.0f;
  s.endTime = 2.0f;
  s.gateTime = 3.0f;
  s.queuedCount = 1;
  s.nodeIndex = 5;
  s.playerKind = 2;
  s.setNumber = 4;
  s.talkerText = 9;
  s.playCount = 2;
  s.repeatCount = 2;
  s.finished = 1;
  s.requestMode = 2;
  s.flagIndexCache = 3;
  s.PlayReset();
  EXPECT_EQ(s.commitTime, 1.0f);
  EXPECT_EQ(s.endTime, 2.0f);
  EXPECT_EQ(s.gateTime, 3.0f);
  EXPECT_EQ(s.queuedCount, 1);
  EXPECT_EQ(s.nodeIndex, 5);
  EXPECT_EQ(s.playerKind, 2);
  EXPECT_EQ(s.setNumber, 4);
  EXPECT_EQ(s.talkerText, 0);
  EXPECT_EQ(s.playCount, 0);
  EXPECT_EQ(s.repeatCount, 0);
  EXPECT_EQ(s.finished, 0);
  EXPECT_EQ(s.requestMode, 0);
  EXPECT_EQ(s.flagIndexCache, 0xFFFF);
}

TEST(RadioTalkerTableTest, FindByBlockAndBounds) {
  std::vector<SRadioTalkerEntry> entries(96);
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].textKey = static_cast<int32_t>(1000 + i);
    entries[i].nameCallCue = static_cast<uint16_t>(i);
  }
  const std::vector<uint8_t> blob = WriteRadioTalkerTable(16, entries);
  COrv7RadioTalkerTable table;
  ASSERT_TRUE(table.Bind(blob.data(), blob.size()));
  EXPECT_EQ(table.RowCount(), 2u);
  const uint32_t uPlayer = CalcCrc32("Player");
  struct Case {
    uint32_t row, column, talker, variant;
    bool found;
    int32_t key;
  };
  // A row has 48 entries in three blocks of 16. Other talkers read block 0 and their variant is
  // ignored; "Player" reads block 1 + variant, so variant 2 has no block. Row 1, column 15,
  // variant 1 is entry 48 + 32 + 15 = 95, key 1095. Row 0xFFFFFFFF covers an index whose product
  // with 48 does not fit in 32 bits.
  const Case cases[] = {
      {0, 3, 0, 0, true, 1003},         {1, 3, 77, 1, true, 1000 + 48 + 3},
      {0, 3, uPlayer, 0, true, 1019},   {1, 15, uPlayer, 1, true, 1000 + 48 + 47},
      {0, 3, uPlayer, 2, false, 0},     {0, 16, 0, 0, false, 0},
      {2, 0, 0, 0, false, 0},           {0xFFFFFFFF, 0, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SRadioTalkerEntry e;
    EXPECT_EQ(table.Find(c.row, c.column, c.talker, c.variant, e), c.found) << c.row << "," << c.column;
    if (c.found) {
      EXPECT_EQ(e.textKey, c.key);
    }
  }
  const std::vector<uint8_t> narrow = WriteRadioTalkerTable(4, entries);
  ASSERT_TRUE(table.Bind(narrow.data(), narrow.size()));
  SRadioTalkerEntry e;
  EXPECT_FALSE(table.Find(0, 4, 0, 0, e)) << "column at the count";
  EXPECT_TRUE(table.Find(0, 3, 0, 0, e));
  // Three bytes cannot hold the 4-byte header. The failed Bind also drops the earlier binding, so
  // the next Find fails.
  EXPECT_FALSE(table.Bind(blob.data(), 3));
  EXPECT_FALSE(table.Find(0, 0, 0, 0, e));
  // A row takes 48 * 8 = 384 bytes, so 383 bytes after the header make zero rows; Bind still
  // succeeds.
  ASSERT_TRUE(table.Bind(blob.data(), 4 + 383)) << "a part row is not used";
  EXPECT_EQ(table.RowCount(), 0u);
  EXPECT_FALSE(table.Find(0, 0, 0, 0, e));
}
