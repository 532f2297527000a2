// The quick communication over the running game's owners: the flight map's actions 26 to 29 from
// the pad's slot, the player plane and its DFM part's support records, the mission state's play,
// the radio's channels and pending message, read by the frame reader the reward hooks install.
#include <gtest/gtest.h>

#include <cstring>

#include "app/RewardHooks.h"
#include "engine/frontend/QxInput.h"
#include "game/input/Orv7Input.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/world/ObjStatsEvents.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "online/OnlineGameInfo.h"
#include "online/rules/SimpleCommunication.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/GameStats.h"
#include "sound/SoundCue.h"

namespace {

constexpr float kQuickCommDt = 1.0f / 30.0f;

class QuickCommHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    uSavedMission = COrv7PlayMode::GetMissionWord();
    uSavedOnline = COrv7PlayMode::GetOnlineWord();
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
    COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
    nSavedOwn = info.m_nOwnMember;
    for (int32_t i = 0; i < 2; ++i) {
      anSavedPresent[i] = info.GetRecord(i)->nPresent;
      info.GetRecord(i)->nPresent = 1;
    }
    info.m_nOwnMember = 0;
    COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
    nSavedStatus = radio.m_nStatusCode;
    uSavedStatusSlot = radio.m_uStatusSlot;
    pSavedManager = g_pMissionManager;
    g_pMissionManager = &manager;
    manager.m_state.m_nPhase = 2;
    ORV::COrv7Input& input = ORV::COrv7Input::GetInstance();
    savedFlight = input.m_aMap[ORV::COrv7Input::kFlight];
    input.BuildFlightMap(false);
    pSavedObjects = ORV::CurrentObjManager();
    ORV::SetCurrentObjManager(ORV::GetObjManager(0));
    ORV::COrv7ObjManager& objects = *ORV::CurrentObjManager();
    own.m_nMemberIndex = 0;
    plane.m_pOnline = &own;
    partnerOnline.m_nMemberIndex = 1;
    partner.m_pOnline = &partnerOnline;
    ASSERT_EQ(objects.RegisterObj(&plane, 20), 20);
    ASSERT_EQ(objects.RegisterObj(&partner, 21), 21);
    ASSERT_EQ(objects.RegisterObj(&target, 22), 22);
    objects.SetPlayer(&plane);
    for (ORV::COrv7ObjBase* p : {static_cast<ORV::COrv7ObjBase*>(&plane), static_cast<ORV::COrv7ObjBase*>(&partner), static_cast<ORV::COrv7ObjBase*>(&target)})
      p->m_uState |= ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated;
    plane.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    partner.m_current.m_vPosition = {400.0f, 1000.0f, 0.0f, 1.0f};
    target.m_current.m_vPosition = {900.0f, 1000.0f, 0.0f, 1.0f};
    COrv7SimpleCommunication::GetInstance().Clear();
    COrv7SoundCue::LastRequest() = COrv7SoundCue::Request{};
    InstallRewardHooks(true);
  }
  void TearDown() override {
    InstallRewardHooks(false);
    COrv7SimpleCommunication::GetInstance().Clear();
    COrv7SoundCue::LastRequest() = COrv7SoundCue::Request{};
    ORV::COrv7ObjManager& objects = *ORV::CurrentObjManager();
    objects.SetPlayer(nullptr);
    objects.UnregisterObj(&target, target.m_nObjId);
    objects.UnregisterObj(&partner, partner.m_nObjId);
    objects.UnregisterObj(&plane, plane.m_nObjId);
    plane.m_pOnline = partner.m_pOnline = nullptr;
    ORV::SetCurrentObjManager(pSavedObjects);
    ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kFlight] = savedFlight;
    g_pMissionManager = pSavedManager;
    COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
    radio.m_nStatusCode = nSavedStatus;
    radio.m_uStatusSlot = uSavedStatusSlot;
    COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
    for (int32_t i = 0; i < 2; ++i) info.GetRecord(i)->nPresent = anSavedPresent[i];
    info.m_nOwnMember = nSavedOwn;
    COrv7PlayMode::SetWords(uSavedMission, uSavedOnline);
  }
  // One frame with the pad's buttons held: the flight map steps over the slots, then the quick
  // communication steps as the framework steps it.
  void Frame(uint32_t uPadButtons) {
    QX::QxInputSlotState slots[zylib::CZyUserInput::kSlotCount] = {};
    slots[0].uHeld = uPadButtons;
    ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kFlight].UpdateFrom(slots, kQuickCommDt);
    COrv7SimpleCommunication::GetInstance().Update(kQuickCommDt);
  }
  static uint32_t HandleOf(const ORV::COrv7ObjBase* p) {
    ORV::COrv7ObjHandle h;
    h.Set(p);
    uint32_t u = 0;
    std::memcpy(&u, &h, sizeof u);
    return u;
  }

  uint32_t uSavedMission = 0, uSavedOnline = 0;
  int32_t nSavedOwn = 0, anSavedPresent[2] = {};
  int8_t nSavedStatus = 0;
  uint8_t uSavedStatusSlot = 255;
  COrv7MissionManager manager;
  COrv7MissionManager* pSavedManager = nullptr;
  zylib::CZyUserInput savedFlight;
  ORV::COrv7ObjManager* pSavedObjects = nullptr;
  ORV::COrv7Obj_Online own, partnerOnline;
  ORV::COrv7ObjPlayerPlane plane, partner;
  ORV::COrv7ObjOtherPlayerPlane target;
};

// The pad's directions are actions 26 to 29: each press sends its quick message, shown with its
// code and confirmed by cue 39; the second shows 8 while another player's message is pending on
// the radio; nothing is sent while the mission is not in play.
TEST_F(QuickCommHooksTest, ThePadsDirectionsSendTheQuickMessagesTheRadioAndMissionAllow) {
  struct Case {
    uint32_t uPad;
    int32_t nPendingSlot;  // the radio's pending sender, -1 none
    bool bInPlay;
    int32_t nCode;
  };
  const Case cases[] = {{0x1, -1, true, 1}, {0x2, -1, true, 2}, {0x4, -1, true, 4}, {0x8, -1, true, 3},
                        {0x2, 3, true, 8},  {0x2, 0, true, 2},  {0x6, -1, true, 2}, {0x2, -1, false, 0}};
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  for (const Case& c : cases) {
    COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
    comm.Clear();
    COrv7SoundCue::LastRequest() = COrv7SoundCue::Request{};
    radio.m_nStatusCode = c.nPendingSlot >= 0 ? 1 : 0;
    radio.m_uStatusSlot = c.nPendingSlot >= 0 ? static_cast<uint8_t>(c.nPendingSlot) : 255;
    manager.m_state.m_nPhase = c.bInPlay ? 2 : 5;
    Frame(0);
    Frame(c.uPad);
    EXPECT_EQ(comm.GetDisplayCode(), c.nCode) << c.uPad << " " << c.nPendingSlot << " " << c.bInPlay;
    EXPECT_EQ(comm.GetLastRadioSender(), c.bInPlay ? 0 : -1) << c.uPad;
    EXPECT_EQ(COrv7SoundCue::LastRequest().nCue, c.bInPlay ? COrv7SimpleCommunication::kCueConfirm : -1) << c.uPad;
    Frame(0);
  }
}

// A granted chase support of the player's DFM part is a pursuit offer: the partner's record, its
// distance and its target are read, and action 26 designates the target, which becomes the
// plane's target and sets its designating bit; the offer lapses when the partner stops chasing.
TEST_F(QuickCommHooksTest, AGrantedChaseSupportIsAnOfferThatActionTwentySixDesignates) {
  ORV::SDfmSupport& r = plane.m_dfm.m_online.m_support[0];
  r.nState = ORV::SDfmSupport::kChaseGranted;
  r.hMember.Set(&partner);
  r.hOther.Set(&target);
  r.bInRange = 1;
  partner.m_dfm.m_uFlags = ORV::COrv7Obj_Dfm::kChase;
  COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
  Frame(0);
  EXPECT_EQ(comm.GetCandidate(), 0);
  EXPECT_EQ(comm.GetCandidateKind(), 1);
  Frame(0x1);
  EXPECT_TRUE(comm.IsDesignating());
  EXPECT_EQ(comm.GetDesignatedAircraft(), HandleOf(&target));
  EXPECT_NE(plane.m_uPlayerFlags & 0x4u, 0u);
  Frame(0);
  EXPECT_TRUE(comm.IsDesignating()) << "held while the offer stays valid";
  partner.m_dfm.m_uFlags = 0;
  Frame(0);
  EXPECT_FALSE(comm.IsDesignating());
  EXPECT_EQ(comm.GetDesignatedAircraft(), 0u);
  EXPECT_EQ(plane.m_uPlayerFlags & 0x4u, 0u);
  // Out of range it is no offer.
  r.bInRange = 0;
  partner.m_dfm.m_uFlags = ORV::COrv7Obj_Dfm::kChase;
  Frame(0);
  EXPECT_EQ(comm.GetCandidateKind(), 0);
}

// Held past 0.9 s, a designation on a granted chase or rescue support is carried out: the DFM
// part takes the support start, the statistics count a jump into a dogfight (kind 5001 and the
// aircraft's counter 24) and the display shows 5 or 7. A designation that fails counts nothing.
TEST_F(QuickCommHooksTest, AHeldDesignationIsCarriedOutAndCountedAsAJumpIntoTheDogfight) {
  const SOrv7StatsWorld savedStats = COrv7GameStats::GetWorld();
  SOrv7StatsWorld stats = savedStats;
  stats.pfnMissionRunning = [] { return true; };
  COrv7GameStats::SetWorld(stats);
  COrv7StatsManager& manager = COrv7StatsManager::GetInstance();
  manager.Begin();
  struct Case {
    int32_t nState;
    uint32_t uPartnerDfm;
    bool bOtherPlayerTarget;  // the designated aircraft is another player's
    int32_t nCode;
    uint32_t uStartBit;
    int32_t nCounted;
  };
  const Case cases[] = {
      {ORV::SDfmSupport::kChaseGranted, ORV::COrv7Obj_Dfm::kChase, true, 5,
       ORV::COrv7Obj_OnlineDfmPlayer::kStartChaseSupport, 1},
      {ORV::SDfmSupport::kRescueGranted, ORV::COrv7Obj_Dfm::kEscape, true, 7, ORV::COrv7Obj_OnlineDfmPlayer::kStartRescue, 1},
      {ORV::SDfmSupport::kChaseGranted, ORV::COrv7Obj_Dfm::kChase, false, 0, 0, 0},
  };
  ORV::COrv7ObjBase plain;
  ASSERT_EQ(ORV::CurrentObjManager()->RegisterObj(&plain, 23), 23);
  plain.m_uState |= ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated;
  COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
  for (const Case& c : cases) {
    comm.Clear();
    plane.m_dfm.m_uFlags = 0;
    ORV::SDfmSupport& r = plane.m_dfm.m_online.m_support[0];
    r = ORV::SDfmSupport{};
    r.nState = c.nState;
    r.hMember.Set(&partner);
    r.hOther.Set(c.bOtherPlayerTarget ? static_cast<ORV::COrv7ObjBase*>(&target) : &plain);
    r.bInRange = 1;
    partner.m_dfm.m_uFlags = c.uPartnerDfm;
    const int32_t nBefore = GetSaveRecord().GetStats().GetStat(5001);
    Frame(0);
    Frame(0x1);
    ASSERT_TRUE(comm.IsDesignating()) << c.nState;
    int32_t nCode = 0;
    for (int32_t i = 0; i < 30 && nCode == 0; ++i) {
      Frame(0);
      nCode = comm.GetDisplayCode();
    }
    EXPECT_EQ(nCode, c.nCode) << c.nState;
    EXPECT_EQ(plane.m_dfm.m_uFlags & (c.uStartBit ? c.uStartBit : ~0u), c.uStartBit) << c.nState;
    EXPECT_EQ(GetSaveRecord().GetStats().GetStat(5001) - nBefore, c.nCounted) << c.nState;
  }
  ORV::CurrentObjManager()->UnregisterObj(&plain, plain.m_nObjId);
  manager.End();
  COrv7GameStats::SetWorld(savedStats);
}

// A wingman's air-strike run is an offer of type 7: held past 0.9 s, the player joins the run on
// its path, the display shows 6 and the statistics count a jump into the run (kind 5002).
TEST_F(QuickCommHooksTest, AHeldStrikeDesignationJoinsTheRunAndCountsAJumpIntoIt) {
  const SOrv7StatsWorld savedStats = COrv7GameStats::GetWorld();
  SOrv7StatsWorld stats = savedStats;
  stats.pfnMissionRunning = [] { return true; };
  COrv7GameStats::SetWorld(stats);
  COrv7StatsManager& manager = COrv7StatsManager::GetInstance();
  manager.Begin();
  COrv7FlightPathDataBase::Create();
  COrv7AsmPath path;
  path.m_nKey = 12;
  path.m_entries.resize(3);
  for (int32_t i = 0; i < 3; ++i) path.m_entries[i].keys = {{0.0f, 2000.0f, 1000.0f * static_cast<float>(i), 1.0f}};
  COrv7FlightPathDataBase::GetInstance()->AddAsmPath(&path);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  SOrv7OnlinePlayerRecord* pRecord = info.GetRecord(2);
  const SOrv7OnlinePlayerRecord savedRecord = *pRecord;
  pRecord->nPresent = 1;
  pRecord->nTeam = info.GetRecord(0)->nTeam;
  ORV::COrv7ObjOtherPlayerPlane wingman;
  wingman.m_online.m_nMemberIndex = 2;
  wingman.m_pDfm = new ORV::COrv7Obj_Dfm();
  wingman.m_pDfm->m_uFlags = ORV::COrv7Obj_Dfm::kEngaged;
  wingman.m_uPlayerTypeFlags |= 0x2u;
  wingman.m_uAsmState |= ORV::COrv7ObjOtherPlayerPlane::kAsmActive;
  ASSERT_EQ(ORV::CurrentObjManager()->RegisterObj(&wingman, 24), 24);
  wingman.m_uState |= ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated;
  wingman.m_current.m_vPosition = {0.0f, 2000.0f, 500.0f, 1.0f};
  ORV::SDfmSupport& r = plane.m_dfm.m_online.m_support[0];
  r = ORV::SDfmSupport{};
  r.nState = ORV::SDfmSupport::kWingmanStrike;
  r.hMember.Set(&wingman);
  r.nPathId = 12;
  r.bInRange = 1;
  COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
  const int32_t nBefore = GetSaveRecord().GetStats().GetStat(5002);
  Frame(0);
  EXPECT_EQ(comm.GetCandidateKind(), 3);
  Frame(0x1);
  EXPECT_TRUE(comm.IsDesignating());
  int32_t nCode = 0;
  for (int32_t i = 0; i < 30 && nCode == 0; ++i) {
    Frame(0);
    nCode = comm.GetDisplayCode();
  }
  EXPECT_EQ(nCode, 6);
  EXPECT_EQ(plane.m_dfm.m_asm.m_pPendingPath, &path);
  EXPECT_EQ(GetSaveRecord().GetStats().GetStat(5002) - nBefore, 1);
  r = ORV::SDfmSupport{};
  ORV::CurrentObjManager()->UnregisterObj(&wingman, wingman.m_nObjId);
  *pRecord = savedRecord;
  COrv7FlightPathDataBase::Release();
  manager.End();
  COrv7GameStats::SetWorld(savedStats);
}

// In online co-operative play the DFM part's special-offer aircraft is the candidate: it is
// designated and targeted at once, and once held past 0.9 s the part gets the special-offer
// request bit. Outside co-operative play it is no candidate.
TEST_F(QuickCommHooksTest, TheCoopSpecialOfferIsDesignatedAndHeldIntoTheDfmPartsRequest) {
  plane.m_dfm.m_hSpecialOffer.Set(&target);
  COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
  for (const bool bCoop : {true, false}) {
    comm.Clear();
    plane.m_dfm.m_uFlags = 0;
    plane.SetTarget(nullptr);
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | (bCoop ? COrv7PlayMode::kMissionRules : 0u), COrv7PlayMode::kHost);
    Frame(0);
    EXPECT_EQ(comm.GetCandidateKind(), bCoop ? 4 : 0) << bCoop;
    EXPECT_EQ(comm.GetDesignatedAircraft(), bCoop ? HandleOf(&target) : 0u) << bCoop;
    EXPECT_EQ(plane.GetTarget(), bCoop ? static_cast<ORV::COrv7ObjBase*>(&target) : nullptr) << bCoop;
    for (int32_t i = 0; i < 30; ++i) Frame(0);
    EXPECT_EQ(plane.m_dfm.m_uFlags & ORV::COrv7Obj_Dfm::kSpecialOfferRequest, bCoop ? ORV::COrv7Obj_Dfm::kSpecialOfferRequest : 0u)
        << bCoop;
  }
  plane.m_dfm.m_hSpecialOffer = ORV::COrv7ObjHandle();
}

// The support charge hears of the session's destroyed aircraft: the player pursuing the other
// member earns his charge when the member goes down with no killer, and the killer of the
// charged player earns one while the player, charged in full, becomes his team's support caller.
TEST_F(QuickCommHooksTest, ADestroyedMembersKillerAndPursuerEarnTheSupportCharge) {
  const SOrv7StatsWorld savedStats = COrv7GameStats::GetWorld();
  SOrv7StatsWorld stats = savedStats;
  stats.pfnMissionRunning = [] { return true; };
  COrv7GameStats::SetWorld(stats);
  COrv7StatsManager& manager = COrv7StatsManager::GetInstance();
  manager.Begin();
  manager.GetExpManager()->GetParameter().SetInt(69, 1);
  COrv7Support& support = COrv7SimpleCommunication::GetInstance().GetSupport();
  support.Reset();
  // The player pursues the member, who goes down with no killer.
  plane.m_dfm.m_uFlags = ORV::COrv7Obj_Dfm::kChase;
  plane.SetTarget(&partner);
  partner.m_life.m_nKillerId = -1;
  partner.m_life.m_uFlags |= ORV::COrv7Obj_Life::kDeadMask;
  ORV::COrv7ObjStatsEvents::OnDestroyed(&partner, 0);
  EXPECT_EQ(support.GetCharge(0), 1);
  EXPECT_EQ(support.GetCharge(1), 0);
  EXPECT_EQ(support.GetCaller(0), COrv7Support::kNone);
  // The member, back, downs the charged player.
  partner.m_life.m_uFlags &= ~ORV::COrv7Obj_Life::kDeadMask;
  plane.m_dfm.m_uFlags = 0;
  plane.m_life.m_nKillerId = partner.m_nObjId;
  plane.m_life.m_uFlags |= ORV::COrv7Obj_Life::kDeadMask;
  ORV::COrv7ObjStatsEvents::OnDestroyed(&plane, 0);
  EXPECT_EQ(support.GetCharge(1), 1);
  EXPECT_EQ(support.GetCaller(0), 0);
  plane.m_life.m_uFlags &= ~ORV::COrv7Obj_Life::kDeadMask;
  support.Reset();
  manager.End();
  COrv7GameStats::SetWorld(savedStats);
}

}  // namespace
