/*
 * Drives the bot AI singleton with hand-placed objects and session records, then reads back its
 * board, squads, meta bias and risk maps. The fixture installs an object manager, clears the
 * session and resets the AI around each test, because those singletons would otherwise carry state
 * from one test to the next. Tests place objects first and then call Update, which refills the
 * board and squads from what is in play. Damage and destruction are reported straight to the AI's
 * callbacks, so no combat code has to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/ai/BotAI.h"
#include "game/unit/BotRiskMap.h"
#include "game/ai/bot/ObjBotHeli.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjOnlineKinds.h"
#include "online/OnlineGameInfo.h"

using namespace ORV;

namespace {

constexpr int32_t kSideA = 0x20000000;
constexpr int32_t kSideB = 0x40000000;
// Sixty updates make one simulated second; the frame counts in the tests below rest on this.
constexpr float kBotAIFrame = 1.0f / 60.0f;

class BotAITest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(objects.get());
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().m_nRule = 0;
    bot().Reset();
  }
  void TearDown() override {
    bot().Reset();
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineGameInfo::GetInstance().m_nRule = 0;
    SetCurrentObjManager(nullptr);
  }
  static COrv7BotAI& bot() { return COrv7BotAI::GetInstance(); }

  // An object in play at (x, 0, z) in slot nSlot.
  COrv7ObjBase* Add(COrv7ObjBase* p, int32_t nSlot, int32_t nSide, uint32_t uRole, float fX, float fZ) {
    // Takes ownership of p. The returned raw pointer stays valid when the vector grows, since only
    // the unique_ptr moves.
    owned.emplace_back(p);
    p->m_nSide = nSide;
    p->m_attribute.m_uControl = uRole;
    p->m_uState |= COrv7ObjBase::kActivated;
    p->m_current.m_vPosition = {fX, 0.0f, fZ, 1.0f};
    p->m_nUnitId = 100 + nSlot;
    objects->RegisterObj(p, nSlot);
    return p;
  }
  // A session member's object: its online component names the slot, the record its team and squad.
  COrv7ObjBase* AddMember(COrv7ObjBase* p, int32_t nObjSlot, int32_t nMember, int32_t nTeam, int32_t nSquad, float fX) {
    // Held through a unique_ptr so that the component keeps its address when the vector grows; the
    // object stores a plain pointer to it.
    auto* pOnline = onlines.emplace_back(std::make_unique<COrv7Obj_Online>()).get();
    pOnline->m_nMemberIndex = nMember;
    p->m_pOnline = pOnline;
    // The side follows from the team: 0 gives kSideA, any other value kSideB. Role 0 keeps a
    // member from counting as a base.
    Add(p, nObjSlot, nTeam == 0 ? kSideA : kSideB, 0, fX, 0.0f);
    // Comes after m_pOnline is set and the object is registered, as the call is given only the
    // object and the member index is in its online component.
    objects->SetMemberSlot(p);
    SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(nMember);
    r->nPresent = 1;
    r->nTeam = nTeam;
    r->nSquad = nSquad;
    return p;
  }
  // Reports a hit by the given side without lowering the object's hit points.
  void Damage(const COrv7ObjBase* p, int32_t nAttackerSide) {
    SArmsImpactData impact;
    impact.nFirst = nAttackerSide;
    bot().OnObjectDamaged(p, &impact);
  }

  // Members are destroyed in reverse order: the objects first, then the online components they
  // point to, and the manager last.
  std::unique_ptr<COrv7ObjManager> objects = std::make_unique<COrv7ObjManager>();
  std::vector<std::unique_ptr<COrv7Obj_Online>> onlines;
  std::vector<std::unique_ptr<COrv7ObjBase>> owned;
};

TEST(BotSides, IndexFlagAndProximity) {
  EXPECT_EQ(BotSideIndex(0x20000000u), 0);
  // Only the exact flag of side 0 gives index 0; even an empty flag word falls to index 1.
  for (uint32_t u : {0x40000000u, 0u, 0x80000000u}) EXPECT_EQ(BotSideIndex(u), 1) << u;
  EXPECT_EQ(BotSideFlag(0), 0x20000000u);
  EXPECT_EQ(BotSideFlag(1), 0x40000000u);
  COrv7ObjBase a, b;
  b.m_current.m_vPosition = {400.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(BotProximity(&a, nullptr, 1000.0f), 0.0f);
  EXPECT_EQ(BotProximity(&a, &b, 1000.0f), 1.0f);  // inside 500 m
  b.m_current.m_vPosition.x = 1250.0f;             // c = 750 / 1500
  // The fade starts at 500 m and is 2 x 1000 - 500 = 1500 wide, so 1250 m gives 1 - 750 / 1500 =
  // 0.5.
  EXPECT_FLOAT_EQ(BotProximity(&a, &b, 1000.0f), 0.5f);
  b.m_current.m_vPosition.x = 5000.0f;
  EXPECT_EQ(BotProximity(&a, &b, 1000.0f), 0.0f);
  // Bases or objectives less than 250 m apart (or none): full inside 500 m, none beyond.
  for (float fLargest : {0.0f, 100.0f, 250.0f}) {
    // With a largest distance of 250 the fade width 2 x 250 - 500 is zero, and below that
    // negative, so there is nothing to divide by and a plain 500 m cut applies.
    b.m_current.m_vPosition.x = 100.0f;
    EXPECT_EQ(BotProximity(&a, &b, fLargest), 1.0f) << fLargest;
    b.m_current.m_vPosition.x = 600.0f;
    EXPECT_EQ(BotProximity(&a, &b, fLargest), 0.0f) << fLargest;
  }
}

TEST_F(BotAITest, TheWaveIsZeroForAMinuteThenSwingsAgainstTheLeader) {
  COrv7OnlineGameInfo::GetInstance().m_nRule = 1;  // capital battle: base hit points
  Add(new COrv7ObjBase(), 1, kSideA, 0x10, 0.0f, 0.0f);
  COrv7ObjBase* pBaseB = Add(new COrv7ObjBase(), 2, kSideB, 0x10, 4000.0f, 0.0f);
  pBaseB->m_life.m_fHitPoints = 50.0f;  // side 0 leads by 0.5
  // 59 seconds, one short of the minute, so the bias still holds the lead's share alone: 0.5 / 4 =
  // 0.125.
  for (int32_t i = 0; i < 60 * 59; ++i) bot().Update(kBotAIFrame);
  EXPECT_EQ(bot().m_meta.m_fWave, 0.0f);
  EXPECT_FLOAT_EQ(bot().m_meta.m_afBias[0], 0.125f);
  EXPECT_FLOAT_EQ(bot().m_meta.m_afBias[1], -0.125f);
  EXPECT_EQ(bot().m_meta.m_fWaveSign, -1.0f);
  for (int32_t i = 0; i < 60 * 31; ++i) bot().Update(kBotAIFrame);  // 90 s: a quarter period in
  EXPECT_NEAR(bot().m_meta.m_fWave, -1.0f, 1e-3f);
  // The wave enters the bias at half weight: 0.125 + 0.5 x -1 = -0.375, which turns the leader's
  // advantage around.
  EXPECT_NEAR(bot().m_meta.m_afBias[0], 0.125f - 0.5f, 1e-3f);
  // A base below a tenth of its hit points forces its side's bias to -1.
  pBaseB->m_life.m_fHitPoints = 5.0f;
  bot().Update(kBotAIFrame);
  EXPECT_EQ(bot().m_meta.m_afBias[1], -1.0f);
}

TEST_F(BotAITest, ADestructionCountsKillsAndRiskUnlessItsReasonIsIgnored) {
  COrv7ObjBase* pVictim = AddMember(new COrv7ObjBase(), 5, 2, 1, 0, 300.0f);
  COrv7ObjBase* pKiller = AddMember(new COrv7ObjBase(), 6, 7, 0, 0, 0.0f);
  // The callback receives just the victim and a reason, so the kill is credited through this id.
  pVictim->m_life.m_nKillerId = pKiller->m_nObjId;
  bot().OnObjectDestroyed(pVictim, COrv7BotAI::kIgnoredReason);
  EXPECT_EQ(bot().m_board.GetMemberStats(2)->nDeaths, 0);
  EXPECT_EQ(bot().m_board.GetMemberStats(7)->nKills, 0);
  EXPECT_EQ(COrv7BotRiskMap::ForTeam(1).GetCount(), 0);
  bot().OnObjectDestroyed(pVictim, 0x2801u);
  EXPECT_EQ(bot().m_board.GetMemberStats(2)->nDeaths, 1);
  EXPECT_EQ(bot().m_board.GetMemberStats(7)->nKills, 1);
  EXPECT_EQ(COrv7BotRiskMap::ForTeam(1).GetCount(), 1);  // where side 1 lost a member
  EXPECT_FLOAT_EQ(COrv7BotRiskMap::ForTeam(1).GetRisk(pVictim->GetPosition()), 0.1f);
  EXPECT_EQ(bot().m_board.GetMemberStats(16), nullptr);
  // One kill ahead: a tenth more aggressive against the other.
  EXPECT_FLOAT_EQ(bot().GetAggression(pKiller, pVictim), 0.1f);
  EXPECT_EQ(bot().GetAggression(nullptr, pVictim), 0.0f);
  // A session record naming a team other than 0 or 1 adds no risk event anywhere.
  COrv7OnlineGameInfo::GetInstance().GetRecord(2)->nTeam = 7;
  bot().OnObjectDestroyed(pVictim, 0x2801u);
  // The total is still the one event from the earlier destruction.
  EXPECT_EQ(COrv7BotRiskMap::ForTeam(0).GetCount() + COrv7BotRiskMap::ForTeam(1).GetCount(), 1);
}

TEST_F(BotAITest, AMarkedBaseMakesItsSideDefensiveForThreeSeconds) {
  COrv7ObjBase* pBaseA = Add(new COrv7ObjBase(), 1, kSideA, 0x10, 0.0f, 0.0f);
  Add(new COrv7ObjBase(), 2, kSideB, 0x10, 4000.0f, 0.0f);
  // One update finds the bases, stored by side index, and measures the largest distance between
  // them.
  bot().Update(kBotAIFrame);
  EXPECT_EQ(bot().m_board.m_aBases[0].pObj, pBaseA);
  EXPECT_FLOAT_EQ(bot().m_board.m_fLargestDistance, 4000.0f);
  EXPECT_EQ(bot().GetTeam(0)->m_bDefensive, 0);
  Damage(pBaseA, kSideB);
  int32_t nFrames = 0;
  // The bound of ten seconds ends the loop even if the defensive state never clears.
  for (; nFrames < 600; ++nFrames) {
    bot().Update(kBotAIFrame);
    if (!bot().GetTeam(0)->m_bDefensive) break;
  }
  // Three seconds at 60 updates each is 180; the tolerance of one allows for rounding in the
  // summed frame times.
  EXPECT_NEAR(nFrames, 180, 1);
  EXPECT_EQ(bot().GetTeam(1)->m_bDefensive, 0);
}

TEST_F(BotAITest, ASquadWithABotAttacksAndOneWithoutKeepsItsTarget) {
  Add(new COrv7ObjBase(), 1, kSideA, 0x10, 0.0f, 0.0f);
  COrv7ObjBase* pBaseB = Add(new COrv7ObjBase(), 2, kSideB, 0x10, 4000.0f, 0.0f);
  COrv7ObjBase* pHeli = AddMember(new COrv7ObjBotHeli(), 10, 0, 0, 0, 500.0f);
  AddMember(new COrv7ObjBase(), 11, 1, 0, 1, 500.0f);  // squad 1: a human only
  bot().Update(kBotAIFrame);
  const COrv7BotSquadAI* pSquad = bot().GetSquad(0, 0);
  ASSERT_EQ(pSquad->m_nMembers, 1);
  EXPECT_EQ(pSquad->m_apMembers[0], pHeli);
  EXPECT_EQ(pSquad->m_pTarget, pBaseB);
  // (proximity + damage) x 50 with c = (3500 - 500) / 7500, plus the attack bonus.
  EXPECT_NEAR(pSquad->m_fScore, 30.0f + (1.0f - 0.4f) * 50.0f, 1e-3f);
  // The human is counted as a member, yet a squad without a bot gets no target chosen for it.
  EXPECT_EQ(bot().GetSquad(0, 1)->m_nMembers, 1);
  EXPECT_EQ(bot().GetSquad(0, 1)->m_pTarget, nullptr);
  EXPECT_EQ(bot().GetSquad(2, 0), nullptr);
  // Under battle royale squads keep what they had.
  COrv7OnlineGameInfo::GetInstance().m_nRule = 2;
  // Cleared by hand because the base is still the best target: a pointer that stays null shows
  // that the update made no choice.
  const_cast<COrv7BotSquadAI*>(pSquad)->m_pTarget = nullptr;
  bot().Update(kBotAIFrame);
  EXPECT_EQ(pSquad->m_pTarget, nullptr);
}

TEST_F(BotAITest, WithoutBasesOrObjectivesTheFirstOfEqualPilotsIsTheTarget) {
  // Both pilots are 100 m from the bot, so their scores tie and the one in the lower slot must
  // win.
  COrv7ObjBase* pFirst = Add(new COrv7ObjBotHeli(), 20, kSideB, 0, 100.0f, 0.0f);
  Add(new COrv7ObjBotHeli(), 21, kSideB, 0, 0.0f, 100.0f);
  AddMember(new COrv7ObjBotHeli(), 10, 0, 0, 0, 0.0f);
  bot().Update(kBotAIFrame);
  EXPECT_EQ(bot().GetSquad(0, 0)->m_pTarget, pFirst);
  EXPECT_FLOAT_EQ(bot().GetSquad(0, 0)->m_fScore, 30.0f + 50.0f);
  // A defensive squad does not look for pilots: nothing wins, the old target stays, score 0.
  bot().m_aSquads[0].ChooseTarget(1, bot().m_board, bot().m_aSquads[1]);
  EXPECT_EQ(bot().GetSquad(0, 0)->m_pTarget, pFirst);
  EXPECT_EQ(bot().GetSquad(0, 0)->m_fScore, 0.0f);
}

TEST_F(BotAITest, TheSiblingSquadsTargetWeighsLess) {
  COrv7ObjBase* pFirst = Add(new COrv7ObjBase(), 1, kSideB, 0x20, 100.0f, 0.0f);
  AddMember(new COrv7ObjBotHeli(), 10, 0, 0, 0, 0.0f);
  bot().Update(kBotAIFrame);
  EXPECT_EQ(bot().GetSquad(0, 0)->m_pTarget, pFirst);
  EXPECT_FLOAT_EQ(bot().GetSquad(0, 0)->m_fScore, 130.0f);
  // The second squad has the same target: one member each takes trunc(2.5 x 2) = 5 off.
  AddMember(new COrv7ObjBotHeli(), 11, 1, 0, 1, 0.0f);
  // Both squads now have one member, so the 130 scored above drops by 5 to 125, still enough to
  // win with no other candidate.
  bot().Update(kBotAIFrame);
  EXPECT_EQ(bot().GetSquad(0, 1)->m_pTarget, pFirst);
  EXPECT_FLOAT_EQ(bot().GetSquad(0, 1)->m_fScore, 125.0f);
}

TEST_F(BotAITest, AFifthMemberOfASquadIsDropped) {
  COrv7ObjBase* pTarget = Add(new COrv7ObjBase(), 1, kSideB, 0x20, 100.0f, 0.0f);
  // Five members with their own object and member slots all name team 0, squad 0, one more than a
  // squad holds.
  for (int32_t i = 0; i < 5; ++i) {
    AddMember(new COrv7ObjBotHeli(), 10 + i, i, 0, 0, 0.0f);
  }
  bot().Update(kBotAIFrame);
  EXPECT_EQ(bot().GetSquad(0, 0)->m_nMembers, COrv7BotSquadAI::kMembers);
  // The surplus member must not disturb the choice of target either.
  EXPECT_EQ(bot().GetSquad(0, 0)->m_pTarget, pTarget);
}

}  // namespace
