#include <gtest/gtest.h>

#include "LobbyMissionTable.h"
#include "save/SavePropertyOnline.h"
#include "ui/online/SessionRules.h"

using namespace sessionrules;

namespace {

class SessionRulesTest : public ::testing::Test {
protected:
  lobbytest::MissionTable table{lobbytest::DefaultMissions()};
  COrv7SessionRuleParamList rules;
};

TEST_F(SessionRulesTest, TimeLimitsSearchTheirBand) {
  struct Case {
    int32_t nLimit, nLow, nHigh;
  } cases[] = {{10, 10, 15}, {20, 15, 25}, {30, 25, 30}, {5, 0, 99}, {kAbsent, 0, 99}};
  for (const Case& c : cases) {
    rules.SetValue(2, c.nLimit);
    SOrv7SearchConditions cond;
    cond.Reset(0);
    RulesToConditions(rules, 0, &cond);
    EXPECT_EQ(cond.c[5], c.nLow) << c.nLimit;
    EXPECT_EQ(cond.c[6], c.nHigh) << c.nLimit;
  }
}

TEST_F(SessionRulesTest, SearchConditionsByRule) {
  // No mission chosen: the kind's mode code and any stage; a chosen one: its group and number.
  rules.SetValue(201, -1);
  rules.SetValue(212, 2);
  rules.SetValue(220, 1);
  rules.SetValue(221, 9);
  rules.SetValue(222, -4);
  rules.SetValue(230, 0);
  rules.SetValue(231, -3);
  SOrv7SearchConditions cond;
  cond.Reset(2);
  RulesToConditions(rules, 2, &cond);
  EXPECT_EQ(cond.c[1], 2);
  EXPECT_EQ(cond.c[3], 0);
  EXPECT_EQ(cond.c[9], 0);
  EXPECT_EQ(cond.c[10], 2);
  EXPECT_EQ(cond.c[11], 0);  // 222 is taken for the second rule, negative gives 0
  EXPECT_EQ(cond.c[13], 2);
  EXPECT_EQ(cond.c[12], 0);
  rules.SetValue(201, 202);
  RulesToConditions(rules, 2, &cond);
  EXPECT_EQ(cond.c[1], 2);
  EXPECT_EQ(cond.c[3], 2);
  SOrv7SearchConditions three;
  three.Reset(3);
  EXPECT_EQ(three.c[1], 3);
  EXPECT_EQ(three.c[4], 1);
  EXPECT_EQ(three.c[8], 100);
}

TEST_F(SessionRulesTest, DeathmatchRuleAndPoints) {
  struct Case {
    int32_t n220, n221, n222, g12, g13;
  } cases[] = {{0, 7, 3, 1, 7}, {1, 7, 3, 2, 3}, {5, 7, 3, 2, 3}};
  for (const Case& c : cases) {
    rules.SetValue(220, c.n220);
    rules.SetValue(221, c.n221);
    rules.SetValue(222, c.n222);
    SOrv7SessionGameParams p;
    RulesToGameParams(rules, 2, &p);
    EXPECT_EQ(p.g[12], c.g12);
    EXPECT_EQ(p.g[13], c.g13);
  }
}

TEST_F(SessionRulesTest, GameParamsOfKindZero) {
  const int32_t kv[][2] = {{1, 102}, {2, 20}, {3, 8}, {4, 2}, {6, 1},  {8, 3},  {9, 7},   {10, 0},
                           {11, 2},  {12, 0}, {13, 5}, {14, 7}, {15, 1}, {16, 0}, {30, 1}, {31, 4}};
  for (const auto& p : kv) rules.SetValue(p[0], p[1]);
  SOrv7SessionGameParams p;
  p.anHeader[4] = 9;
  RulesToGameParams(rules, 0, &p);
  const int32_t want[21] = {1, 0, 2, 0, 20, 0, 1, 1, 0, 1, 2, 0, 0, 0, 5, 4, 1, 3, 4, 0, 2};
  for (int32_t i = 0; i < 21; ++i) EXPECT_EQ(p.g[i], want[i]) << "g" << i;
  EXPECT_EQ(p.anHeader[1], 8);
  EXPECT_EQ(p.anHeader[2], 3);
  EXPECT_EQ(p.anHeader[4], 0);
  // A missing mission key converts the absent value (no record: group 0).
  COrv7SessionRuleParamList none;
  RulesToGameParams(none, 0, &p);
  EXPECT_EQ(p.g[0], 0);
  EXPECT_EQ(p.anHeader[2], kAbsent);
  RulesToGameParams(rules, 7, &p);
  for (int32_t v : p.g) EXPECT_EQ(v, 0);
}

TEST_F(SessionRulesTest, RoomBackIntoRules) {
  COrv7SavePropertyOnline online;
  COrv7SessionRuleParamList saved;
  saved.SetValue(221, 1500);
  saved.SetValue(222, 12);
  // Mode 2 with the second deathmatch rule: 222 from the room, 221 kept from the saved list.
  int32_t g[21] = {2, 0, 2, 0, 30, 0, 0, 1, 0, 0, 1, 1, 2, 40, 3, 2, 2, 1, 9, 3, 0};
  GameParamsToRules(&rules, g, 12, 3, saved);
  EXPECT_EQ(rules.GetValue(201), 202);
  EXPECT_EQ(rules.GetValue(202), 30);
  EXPECT_EQ(rules.GetValue(203), 12);
  EXPECT_EQ(rules.GetValue(204), 2);
  EXPECT_EQ(rules.GetValue(206), 1);
  EXPECT_EQ(rules.GetValue(208), 1);
  EXPECT_EQ(rules.GetValue(209), 0);
  EXPECT_EQ(rules.GetValue(210), 3);
  EXPECT_EQ(rules.GetValue(212), 1);
  EXPECT_EQ(rules.GetValue(216), 1);
  EXPECT_EQ(rules.GetValue(220), 1);
  EXPECT_EQ(rules.GetValue(221), 1500);
  EXPECT_EQ(rules.GetValue(222), 40);
  EXPECT_EQ(rules.GetValue(230), 0);
  EXPECT_EQ(rules.GetValue(231), 2);
  // Mode 3 writes no member limit, time limit or map rule.
  COrv7SessionRuleParamList three;
  int32_t g3[21] = {3, 0, 1};
  GameParamsToRules(&three, g3, 4, 2, saved);
  EXPECT_EQ(three.GetValue(301), 301);
  EXPECT_EQ(three.GetValue(304), 1);
  EXPECT_EQ(three.GetValue(303), kAbsent);
  EXPECT_EQ(three.GetValue(302), kAbsent);
  EXPECT_EQ(three.GetValue(330), kAbsent);
  // Out-of-range values from a peer's block become the rule's default; unknown modes write nothing.
  COrv7SessionRuleParamList bad;
  int32_t gb[21] = {1, 0, 1, 0, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9999, -1};
  GameParamsToRules(&bad, gb, 99, -40, saved);
  EXPECT_EQ(bad.GetValue(2), COrv7SavePropertyOnline::GetSessionRuleDefault(2));
  EXPECT_EQ(bad.GetValue(3), COrv7SavePropertyOnline::GetSessionRuleDefault(3));
  EXPECT_EQ(bad.GetValue(4), 0);
  EXPECT_EQ(bad.GetValue(13), 0);
  EXPECT_EQ(bad.GetValue(31), 0);
  COrv7SessionRuleParamList untouched;
  int32_t gx[21] = {7};
  GameParamsToRules(&untouched, gx, 4, 2, saved);
  EXPECT_EQ(untouched.GetCount(), 0u);
}

TEST_F(SessionRulesTest, ConvertRuleKinds) {
  struct Case {
    int32_t n203, nLimit;
  } cases[] = {{12, 16}, {8, 8}, {9, 16}};
  for (const Case& c : cases) {
    COrv7SessionRuleParamList r;
    r.SetValue(203, c.n203);
    r.SetValue(204, 3);
    r.SetValue(230, 1);
    r.SetValue(231, 6);
    ConvertRuleKind(&r, 2, 0);
    EXPECT_EQ(r.GetValue(3), c.nLimit);
    EXPECT_EQ(r.GetValue(4), 3);
    EXPECT_EQ(r.GetValue(30), 1);
    EXPECT_EQ(r.GetValue(31), 6);
  }
  COrv7SessionRuleParamList r;
  r.SetValue(3, 6);
  ConvertRuleKind(&r, 0, 1);
  EXPECT_EQ(r.GetValue(103), 6);
  const uint32_t n = r.GetCount();
  ConvertRuleKind(&r, 1, 1);
  ConvertRuleKind(&r, 3, 0);
  EXPECT_EQ(r.GetCount(), n);
}

TEST_F(SessionRulesTest, SavedRulesRoundTrip) {
  COrv7SavePropertyOnline online;
  online.GetAltRules().SetValue(102, 30);
  const COrv7SessionRuleParamList before = online.GetAltRules();
  LoadRules(&rules, online, 1);
  EXPECT_EQ(rules.GetValue(102), 30);
  StoreRules(rules, online, 1);
  ASSERT_EQ(online.GetAltRules().GetCount(), before.GetCount());
  for (uint32_t i = 0; i < before.GetCount(); ++i) {
    EXPECT_EQ(online.GetAltRules().GetPair(int32_t(i)).nKey, before.GetPair(int32_t(i)).nKey);
    EXPECT_EQ(online.GetAltRules().GetPair(int32_t(i)).nValue, before.GetPair(int32_t(i)).nValue);
  }
  rules.SetValue(2, 20);
  StoreRules(rules, online, 2);
  EXPECT_EQ(online.GetRules().GetValue(2), 20);
  COrv7SessionRuleParamList other;
  LoadRules(&other, online, 3);
  EXPECT_EQ(other.GetCount(), 0u);
}

}  // namespace
