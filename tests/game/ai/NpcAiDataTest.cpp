// Binding an AI type's action data image into native tables: offsets, counts, fill words and
// command kinds checked against the block.
#include <gtest/gtest.h>

#include "NpcAiImage.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/NpcAiData.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/MissionFlag.h"
#include "fakes/MissionFlagTable.h"
#include "game/mission/PlayMode.h"

using namespace ORV;
using ORV::test::NpcAiImage;

namespace {

TEST(NpcAiDataTest, ASampleImageResolvesIntoSetsSequencesAndFlagCommands) {
  NpcAiImage m = NpcAiImage::Sample();
  NpcActionPatternTable t;
  ASSERT_TRUE(t.Bind(m.m_bytes.data(), m.m_bytes.size(), 0));
  EXPECT_TRUE(t.HasTuning());
  EXPECT_FLOAT_EQ(t.GetTuning(11), 0.25f);
  // The row holds 27 floats, so 27 is one past the end. The first command record follows directly
  // in the image, and an unchecked read would return its duration, 1.0, instead of 0.
  EXPECT_EQ(t.GetTuning(27), 0.0f);
  EXPECT_EQ(t.GetSet(1), nullptr);
  ASSERT_NE(t.GetSet(3), nullptr);
  ASSERT_EQ(t.GetSet(3)->nCount, 2);
  EXPECT_EQ(t.GetSet(3)->pPatterns[0].uWeight, 60);
  const NpcCommandSequence& s = t.GetSet(3)->pPatterns[1].sequence;
  ASSERT_EQ(s.nCount, 3);
  EXPECT_FLOAT_EQ(s.Get(0)->fDuration, 0.5f);
  EXPECT_EQ(s.Get(0)->uKind, 9);
  EXPECT_EQ(s.Get(0)->uSpeedMode, 2);
  EXPECT_EQ(s.Get(1), t.GetSet(3)->pPatterns[0].sequence.Get(0));  // one record, one native copy
  EXPECT_EQ(s.Get(3), nullptr);
  // The sets and the flag list name commands 13 times in total, but just three distinct records
  // exist. Each offset is converted once and shared, so commands can be compared by address.
  EXPECT_EQ(t.GetCommandCount(), 3);
  ASSERT_TRUE(t.HasFlagCommands());
  ASSERT_EQ(t.GetFlagCommandCount(), 2);
  EXPECT_EQ(t.GetFlagCommand(0)->nFlag, -1);
  EXPECT_EQ(t.GetFlagCommand(1)->nFlag, 42);
  EXPECT_EQ(t.GetFlagCommand(1)->commands.nCount, 3);
  EXPECT_EQ(t.GetFlagCommand(2), nullptr);
}

TEST(NpcAiDataTest, BadOffsetsAndCountsMeanNoSetAndFillWordsEndALists) {
  // Each edit overwrites one word of set 3: the count at s, the first header and sequence at s + 4
  // and s + 8, the second header at s + 12. A bad offset or count discards the whole set, while a
  // fill word only ends the list there and keeps the patterns before it. With the fill word first
  // nothing is left, and an empty set is reported as null.
  const struct {
    const char* what;
    void (*edit)(NpcAiImage&, uint32_t set3);
    bool bSet3;
    int32_t nPatterns;
  } rows[] = {
      {"count beyond the block", [](NpcAiImage& m, uint32_t s) { m.Patch(s, 1000000u); }, false, 0},
      {"count above the budget", [](NpcAiImage& m, uint32_t s) { m.Patch(s, 5000u); }, false, 0},
      {"header outside", [](NpcAiImage& m, uint32_t s) { m.Patch(s + 4, 0x7FFFFFF0u); }, false, 0},
      {"sequence outside", [](NpcAiImage& m, uint32_t s) { m.Patch(s + 8, 0xFFFFFF00u); }, false, 0},
      {"fill word as second header ends the set", [](NpcAiImage& m, uint32_t s) { m.Patch(s + 12, 0xACACACACu); }, true, 1},
      {"other fill word", [](NpcAiImage& m, uint32_t s) { m.Patch(s + 12, 0xFCFCFCFCu); }, true, 1},
      {"fill word first: empty, so no set", [](NpcAiImage& m, uint32_t s) { m.Patch(s + 4, 0xFCFCFCFCu); }, false, 0},
      {"null header", [](NpcAiImage& m, uint32_t s) { m.Patch(s + 4, 0u); }, false, 0},
  };
  for (const auto& row : rows) {
    NpcAiImage m = NpcAiImage::Sample();
    uint32_t set3;
    // Slot 3 of the offset table lies at byte 3 x 4 = 12.
    std::memcpy(&set3, m.m_bytes.data() + 12, 4);
    row.edit(m, set3);
    NpcActionPatternTable t;
    ASSERT_TRUE(t.Bind(m.m_bytes.data(), m.m_bytes.size(), 0)) << row.what;
    EXPECT_EQ(t.GetSet(3) != nullptr, row.bSet3) << row.what;
    if (t.GetSet(3)) EXPECT_EQ(t.GetSet(3)->nCount, row.nPatterns) << row.what;
    EXPECT_NE(t.GetSet(4), nullptr) << row.what;  // the other set stays
  }
  // A command slot outside the block makes its sequence bad; a fill word ends it.
  NpcAiImage m;
  const uint32_t c = m.Command(1.0f, 2);
  const uint32_t bad = m.Sequence({c, 0x7FFF0000u});
  // The count says three, but the fill word in the second place stops the list, so one command
  // remains and the third is not reached.
  const uint32_t ended = m.Sequence({c, kNpcFillWordA, c}, 3);
  const uint32_t h = m.Header(100);
  m.Slot(5, m.Set({{h, bad}}));
  m.Slot(6, m.Set({{h, ended}}));
  // 200 slots of 4 bytes need 800 bytes, far more than this image holds.
  m.Slot(7, m.Set({{h, m.Sequence({c}, 200)}}));  // count beyond the block
  NpcActionPatternTable t;
  ASSERT_TRUE(t.Bind(m.m_bytes.data(), m.m_bytes.size(), 0));
  // The set's only pattern has a bad sequence, so the set is dropped as well.
  EXPECT_EQ(t.GetSet(5), nullptr);
  ASSERT_NE(t.GetSet(6), nullptr);
  EXPECT_EQ(t.GetSet(6)->pPatterns[0].sequence.nCount, 1);
  EXPECT_EQ(t.GetSet(7), nullptr);
  EXPECT_FALSE(t.HasTuning());
  EXPECT_FALSE(t.HasFlagCommands());
  // A table that does not fit, or no block, binds nothing.
  EXPECT_FALSE(t.Bind(m.m_bytes.data(), 71, 0));
  // 71 bytes is one short of the table's 18 x 4 = 72. Set 6 was present before this call, so the
  // null shows that a failed Bind also discards what an earlier one had resolved.
  EXPECT_EQ(t.GetSet(6), nullptr);
  EXPECT_FALSE(t.Bind(nullptr, 100, 0));
  // Here the table would start 8 bytes before the end of the block, where 72 are needed.
  EXPECT_FALSE(t.Bind(m.m_bytes.data(), m.m_bytes.size(), m.m_bytes.size() - 8));
}

// Binding accepts these kinds and keeps their records; the lookup on the pilot is what turns them
// down. Code that takes a kind from the table must therefore expect a null state. 16 is the lowest
// such kind, 255 the highest a byte can hold.
TEST(NpcAiDataTest, CommandKindsOf16OrMoreHaveNoState) {
  NpcAiImage m;
  const uint32_t c = m.Command(1.0f, 16), d = m.Command(1.0f, 255);
  m.Slot(1, m.Set({{m.Header(100), m.Sequence({c, d})}}));
  NpcActionPatternTable t;
  ASSERT_TRUE(t.Bind(m.m_bytes.data(), m.m_bytes.size(), 0));
  ASSERT_NE(t.GetSet(1), nullptr);
  InstallFlightObjClasses();
  COrv7ObjAircraftNpc2 npc;
  for (int32_t i = 0; i < 2; ++i) {
    const SNpcCommand* p = t.GetSet(1)->pPatterns[0].sequence.Get(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(npc.GetCommandStateForKind(p->uKind), nullptr);
  }
}

// The chain: the bound table on the flight component's data, taken at binding; a set mission
// flag hands its command list to ActFlagCommand once and is cleared.
TEST(NpcAiDataTest, ABoundTablesFlagCommandRunsOnceWhenItsMissionFlagIsSet) {
  InstallFlightObjClasses();
  COrv7PlayMode::Set(true, true, false);
  NpcAiImage m = NpcAiImage::Sample();
  NpcActionPatternTable t;
  ASSERT_TRUE(t.Bind(m.m_bytes.data(), m.m_bytes.size(), 0));
  SNpcAircraftData data;
  data.pPatterns = &t;
  COrv7ObjAircraftNpc2 npc;
  // The data has to be in place before BindComponents, which takes the pattern table from it.
  // Setting it later would leave m_pPatterns without this table.
  npc.EnsureFlight()->m_pNpcData = &data;
  npc.BindComponents();
  npc.Reset();
  EXPECT_EQ(npc.m_pPatterns, &t);
  testflags::ClearAll();
  testflags::Define(42, 0);
  npc.RunFlagCommands();
  // Flag 42 is still 0, and the entry with flag -1 starts nothing either.
  EXPECT_EQ(npc.GetSubState(), nullptr);
  npc.ChangeState(&npc.m_stateMove);
  testflags::Define(42, 1);
  npc.UpdateLogic(1.0f / 60.0f, 0);
  EXPECT_EQ(npc.GetSubState(), &npc.m_stateActFlagCommand);
  EXPECT_EQ(npc.m_pCommand, t.GetFlagCommand(1)->commands.Get(0));
  // Clearing the flag is what keeps the list from being started again on a later frame.
  EXPECT_EQ(testflags::Find(42)->nValue, 0);
  // While it runs the transitions change nothing.
  npc.UpdateLogic(1.0f / 60.0f, 0);
  EXPECT_EQ(npc.GetMainState(), &npc.m_stateMove);
  testflags::ClearAll();
  // The data record is a local of this test, so the pointer to it is dropped before the locals are
  // destroyed.
  npc.m_pFlight->m_pNpcData = nullptr;
}

}  // namespace
