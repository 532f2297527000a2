// The local player's online DFM part: entry requests, renewals, grants and their lapse, cancels,
// support answers, acknowledgements and the support-start placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "fakes/MissionOnlineDfmEventFake.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"

namespace {

using namespace ORV;
using Part = COrv7Obj_OnlineDfmPlayer;
// Events can land only on a frame, so the time checks below allow one such step plus a little
// rounding.
constexpr float kOnlineDfmPlayerDt = 1.0f / 60.0f;

// Another member's aircraft with a DFM component of its own, which the part reads through GetDfm
// to judge entry, chases and escapes.
struct OtherPlane : COrv7ObjBase {
  OtherPlane() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
    // The entry sphere another member's aircraft sends: 300 behind it, radius 500.
    dfm.m_start.m_fRemotePlayerRadius = 500.0f;
    dfm.m_start.m_fRemotePlayerDist = 300.0f;
  }
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool CanLockOn(const int32_t*) override { return true; }
  bool IsOtherPlayer() const override { return true; }
};

// The DFM data records in the loopback with the kind byte k, once the online frame step has sent
// what is queued.
std::vector<SDfmData> Sent(uint8_t k) {
  // A step of zero sends the queue without moving time. The loopback is not emptied here, so
  // repeated calls count everything since the last clear.
  COrv7MissionOnline::Update(0.0f);
  std::vector<SDfmData> out;
  for (const COrv7MissionOnline::SPacket& p : COrv7MissionOnline::GetLoopback()) {
    if (p.nType != COrv7MissionOnline::kPacketDfmData) continue;
    SDfmData d;
    // Copying the bytes avoids reading the packet array through a pointer of another type, which
    // alignment and aliasing rules forbid.
    std::memcpy(&d, p.auData, sizeof(d));
    if (d.uKind == k) out.push_back(d);
  }
  return out;
}

class OnlineDfmPlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(m.get());
    CreateMissionManager();
    COrv7PlayMode::Set(true, true, true);
    // The player is a plain member here, so its entry needs the host's grant, and cancels and
    // acknowledgements are sent to the host.
    COrv7PlayMode::SetHost(false);
    recorder.SetupBuffer(60.0f);
    COrv7DFM_Recorder::SetInstance(&recorder);
    m->SetPlayer(plane.get());
    m->RegisterObj(plane.get(), 30);
    m->RegisterObj(other.get(), 31);
    plane->m_nSide = 1;
    other->m_nSide = 2;
    // With 0x3 the player may join a wingman's support; the air-strike test lowers it to 0x1 to
    // bar that.
    plane->m_uRoleWord = 0x3;
    plane->m_pOnline = &online;
    online.m_nMemberIndex = 1;
    plane->m_current.m_vPosition = plane->m_next.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    // The other aircraft faces +z at z = 300, so the centre of its entry sphere, 300 behind it,
    // falls on the player at z = 0.
    other->m_current.m_vPosition = other->m_next.m_vPosition = {0.0f, 1000.0f, 300.0f, 1.0f};
    At(0.0f);
    recorder.RecordObject(other.get(), 1);
    At(10.0f);
    dfm().Reset();
    plane->m_lockon.m_target.Set(other.get());
    events.pPart = &part();
    COrv7MissionOnline::GetLoopback().clear();
  }
  void TearDown() override {
    COrv7MissionOnline::GetLoopback().clear();
    COrv7MissionOnline::Reset();
    // Members are destroyed in reverse order, so online and recorder go before plane and the
    // managers. The pointers to them are cut here, or they would dangle during the rest of the
    // teardown.
    plane->m_pOnline = nullptr;
    COrv7DFM_Recorder::SetInstance(nullptr);
    COrv7PlayMode::SetHost(false);
    COrv7PlayMode::Setup();
    DeleteMissionManager();
    m->UnregisterObj(plane.get(), plane->m_nObjId);
    m->UnregisterObj(other.get(), other->m_nObjId);
    m->SetPlayer(nullptr);
    SetCurrentObjManager(nullptr);
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  float Now() const { return g_pMissionManager->GetMissionTime(); }
  COrv7Obj_DfmPlayer& dfm() { return plane->m_dfm; }
  Part& part() { return plane->m_dfm.m_online; }
  // One frame of the entry step and the part's update.
  void Frame() {
    // The clock moves first, so whatever the frame posts carries the new time. UpdateEntry decides
    // on asking and on the window, Update then ages requests and answers.
    At(Now() + kOnlineDfmPlayerDt);
    part().UpdateEntry(kOnlineDfmPlayerDt);
    float dt = kOnlineDfmPlayerDt;
    part().Update(&dt);
  }
  // Requests and answers share one record type, so tests also use this to build requests for
  // SetRequest. Slot 0 belongs to the player's own entry or manoeuvre; slots 1 to 3 belong to the
  // support records 0 to 2.
  SDfmData Answer(uint8_t uCode, float fRequestTime, uint8_t uSlot = 0) {
    SDfmData d;
    d.hRequester.Set(plane.get());
    d.hTarget.Set(other.get());
    d.uSlot = uSlot;
    d.uKind = uCode;
    d.fRequestTime = fRequestTime;
    d.fSecondTime = Now();
    return d;
  }
  void Give(const SDfmData& d) {
    // The arrival time is the current mission time, and the life of a grant counts from it, not
    // from the request.
    const float t = Now();
    part().OnAnswer(d, &t);
  }
  // w becomes member 2's aircraft (slot 32), on the player's team (member 1).
  void AddWingman(COrv7ObjBase* w) {
    m->RegisterObj(w, 32);
    // The wingman has to be in the member table as well as registered, and both members need a
    // present record with the same team; a different team makes JoinAirStrike refuse.
    m->m_apMembers[2] = w;
    w->m_pOnline = &wingmanOnline;
    wingmanOnline.m_nMemberIndex = 2;
    for (int32_t n : {1, 2}) {
      COrv7OnlineGameInfo::GetInstance().GetRecord(n)->nPresent = 1;
      COrv7OnlineGameInfo::GetInstance().GetRecord(n)->nTeam = 1;
    }
  }
  void RemoveWingman(COrv7ObjBase* w) {
    // Has to run before the test's own wingman pointer is released, because the member table holds
    // a bare pointer to it. Clearing the game info keeps the team entries out of later tests.
    COrv7OnlineGameInfo::GetInstance().Clear();
    w->m_pOnline = nullptr;
    m->m_apMembers[2] = nullptr;
    m->UnregisterObj(w, 32);
  }
  int32_t Count(int32_t nKind) const {
    int32_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& p : events.posts) n += p.nKind == nKind;
    return n;
  }

  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjPlayerPlane> plane = std::make_unique<COrv7ObjPlayerPlane>();
  std::unique_ptr<OtherPlane> other = std::make_unique<OtherPlane>();
  COrv7Obj_Online online, wingmanOnline;
  COrv7DFM_Recorder recorder;
  MissionOnlineDfmEventFake events;
};

TEST_F(OnlineDfmPlayerTest, OfflineEverySlotIsAcceptedAndNoneWaits) {
  COrv7PlayMode::Setup();
  for (int32_t i = 0; i < Part::kSlotCount; ++i) {
    SDfmData d = Answer(4, Now(), static_cast<uint8_t>(i));
    part().SetRequest(d);
    EXPECT_TRUE(part().IsAccepted(&i));
    EXPECT_FALSE(part().IsWaiting(&i));
  }
  // Online the stored requests wait and nothing is granted.
  COrv7PlayMode::Set(true, true, true);
  // Nothing was stored anew: the play mode is looked up at each query, so the same requests that
  // counted as accepted offline are waiting as soon as the mode is online.
  const int32_t n0 = 0;
  EXPECT_TRUE(part().IsWaiting(&n0));
  EXPECT_FALSE(part().IsAccepted(&n0));
}

TEST_F(OnlineDfmPlayerTest, AnEnterableTargetIsAskedForAfterTheDelayAndRenewedEverySecond) {
  // Makes sure the geometry allows an entry, or the empty post list below would prove nothing
  // about the delay.
  ASSERT_TRUE(dfm().CanStart(false, false));
  // Adding the step to the condition stops the loop before 0.19 s is crossed, just short of the
  // 0.2 s delay.
  const float t0 = Now();
  while (Now() + kOnlineDfmPlayerDt < t0 + 0.19f) Frame();
  EXPECT_TRUE(events.posts.empty());
  while (Now() < t0 + 0.22f) Frame();
  ASSERT_EQ(events.posts.size(), 1u);
  EXPECT_EQ(events.posts[0].nKind, Part::kKindEntry);
  EXPECT_EQ(events.posts[0].nSlot, 0);
  EXPECT_EQ(events.posts[0].pTarget, other.get());
  const float fFirst = events.posts[0].fTime;
  EXPECT_NEAR(fFirst - t0, 0.2f, kOnlineDfmPlayerDt + 1e-4f);
  while (Now() < t0 + 2.6f) Frame();
  // With the first post near 0.2 s the renewals fall near 1.2 and 2.2 s; the next would come at
  // 3.2, after the loop's end at 2.6.
  ASSERT_EQ(events.posts.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(events.posts[i].nKind, Part::kKindEntryRenewal);
    EXPECT_FLOAT_EQ(events.posts[i].fValue, fFirst);
    EXPECT_NEAR(events.posts[i].fTime - events.posts[i - 1].fTime, 1.0f, kOnlineDfmPlayerDt + 1e-4f);
  }
  const int32_t n0 = 0;
  EXPECT_TRUE(part().IsWaiting(&n0));
  // The two seconds after which a granted entry opens its window have passed, so the missing grant
  // is what keeps it closed.
  EXPECT_FALSE(dfm().m_entryWindow.IsRunning());
}

TEST_F(OnlineDfmPlayerTest, AGrantOpensTheWindowAtTwoSecondsForTwoAndIsCancelledTwoSecondsAfterArrival) {
  const float t0 = Now();
  while (events.posts.empty()) Frame();
  Frame();
  // The grant arrives about 0.23 s after t0, while the window's two seconds count from t0. The
  // window therefore runs from about 2.0 to 4.0 s and the grant ends near 2.23 s, inside it.
  const float fArrival = Now();
  Give(Answer(Part::kCodeGranted, events.posts[0].fTime));
  const int32_t n0 = 0;
  EXPECT_TRUE(part().IsAccepted(&n0));
  EXPECT_FALSE(part().IsWaiting(&n0));
  while (!dfm().m_entryWindow.IsRunning() && Now() < t0 + 5.0f) Frame();
  EXPECT_NEAR(Now() - t0, 2.0f, kOnlineDfmPlayerDt + 1e-4f);
  EXPECT_TRUE(Sent(Part::kKindCancel).empty());
  const float fOpen = Now();
  // The bound of 8 s ends the loop even if the window never closed.
  while (dfm().m_entryWindow.IsRunning() && Now() < t0 + 8.0f) {
    Frame();
    if (Now() - fArrival > 2.0f + kOnlineDfmPlayerDt) {
      // Checked on each later frame while the window is open: the cancel goes out once and is not
      // repeated, and the window stays open after it.
      ASSERT_EQ(Sent(Part::kKindCancel).size(), 1u);
    }
  }
  // Opening and closing each land on a frame, so two steps of tolerance are needed.
  EXPECT_NEAR(Now() - fOpen, 2.0f, 2.0f * kOnlineDfmPlayerDt + 1e-4f);
  const std::vector<SDfmData> cancels = Sent(Part::kKindCancel);
  ASSERT_EQ(cancels.size(), 1u);
  // The cancel names the request by its first time, the same key that the grant carried.
  EXPECT_FLOAT_EQ(cancels[0].fRequestTime, events.posts[0].fTime);
  EXPECT_TRUE(cancels[0].hTarget.IsObject(other.get()));
  EXPECT_TRUE(dfm().m_entryCooldown.IsRunning());
  EXPECT_FLOAT_EQ(dfm().m_entryCooldown.GetStartTime(), 3.0f);
}

TEST_F(OnlineDfmPlayerTest, LeavingTheWindowSendsACancelAndStartsTheCooldown) {
  while (events.posts.empty()) Frame();
  Give(Answer(Part::kCodeGranted, events.posts[0].fTime));
  while (!dfm().m_entryWindow.IsRunning()) Frame();
  Frame();
  // Closer than the entry distance: no longer enterable.
  other->m_current.m_vPosition.z = 200.0f;
  // Drops what was sent so far, so the first packet found below is the cancel.
  COrv7MissionOnline::GetLoopback().clear();
  At(Now() + kOnlineDfmPlayerDt);
  // The entry step runs without Update, so the stopped window, the cancel and the full 3 s of
  // cooldown are its own work within a single call.
  part().UpdateEntry(kOnlineDfmPlayerDt);
  EXPECT_FALSE(dfm().m_entryWindow.IsRunning());
  EXPECT_FLOAT_EQ(dfm().m_fEntryRangeTime, 0.0f);
  ASSERT_EQ(Sent(Part::kKindCancel).size(), 1u);
  EXPECT_EQ(COrv7MissionOnline::GetLoopback()[0].nMember, COrv7MissionOnline::kToHost);
  EXPECT_TRUE(dfm().m_entryCooldown.IsRunning());
  EXPECT_FLOAT_EQ(dfm().m_entryCooldown.GetTime(), 3.0f);
  const int32_t n0 = 0;
  // Leaving the window clears the request as well as the grant, so slot 0 is neither waiting nor
  // accepted.
  EXPECT_FALSE(part().IsWaiting(&n0));
  EXPECT_FALSE(part().IsAccepted(&n0));
}

TEST_F(OnlineDfmPlayerTest, TheLastChaseTargetIsNotAskedForWithinSixSeconds) {
  // The target stays in entry position throughout, so it is the memory of the last chase that
  // holds the request back.
  part().OnChaseEnd(other.get());
  EXPECT_TRUE(part().m_supportCooldown.IsRunning());
  EXPECT_FLOAT_EQ(part().m_supportCooldown.GetTime(), 3.0f);  // online co-op
  const float t0 = Now();
  while (Now() < t0 + 5.9f) Frame();
  EXPECT_TRUE(events.posts.empty());
  while (Now() < t0 + 6.5f) Frame();
  // 6.5 s leaves room for the usual 0.2 s entry delay on top of the six seconds. Renewals have
  // another kind and would not be counted.
  EXPECT_EQ(Count(Part::kKindEntry), 1);
}

TEST_F(OnlineDfmPlayerTest, ARequestLapsesAfterItsLifeWithoutAnAnswer) {
  SDfmData d = Answer(Part::kKindEntry, Now());
  // The request is put straight into the slot and the entry step is not run, so nothing renews it
  // and its 1.5 s life ends between 1.49 and 1.51 s.
  part().SetRequest(d);
  float dt = kOnlineDfmPlayerDt;
  At(Now() + 1.49f);
  part().Update(&dt);
  const int32_t n0 = 0;
  EXPECT_TRUE(part().IsWaiting(&n0));
  At(Now() + 0.02f);
  part().Update(&dt);
  EXPECT_FALSE(part().IsWaiting(&n0));
}

TEST_F(OnlineDfmPlayerTest, SupportAnswersFollowTheirRequestAndAdvanceTheRecord) {
  // Code 24 without an earlier 23 or 24 is ignored.
  SDfmData req = Answer(Part::kKindChaseSupport, Now(), 1);
  part().SetRequest(req);
  // Slot n works with support record n - 1, so the record for slot 1 is index 0. It has to be in
  // the requested state for the grant below to advance it.
  part().m_support[0].nState = SDfmSupport::kChaseRequested;
  Give(Answer(Part::kCodeSupportRenewed, req.fRequestTime, 1));
  EXPECT_FALSE(IsPresent(part().m_slots[1].answer));
  EXPECT_EQ(part().m_support[0].nState, SDfmSupport::kChaseRequested);
  // A 23 for another request time is ignored; for the open one it is taken.
  Give(Answer(Part::kCodeSupport, req.fRequestTime + 1.0f, 1));
  EXPECT_FALSE(IsPresent(part().m_slots[1].answer));
  // Half a second separates request and arrival, so the check of fTime shows that the record takes
  // the arrival time.
  At(Now() + 0.5f);
  Give(Answer(Part::kCodeSupport, req.fRequestTime, 1));
  EXPECT_EQ(part().m_slots[1].answer.uKind, Part::kCodeSupport);
  // The grant replaces the request, so a later renewal leans on the stored answer: with a 23 in
  // the slot the 24 is taken, the same code that was ignored at the start of the test.
  EXPECT_FALSE(IsPresent(part().m_slots[1].request));
  EXPECT_EQ(part().m_support[0].nState, SDfmSupport::kChaseGranted);
  EXPECT_FLOAT_EQ(part().m_support[0].fTime, Now());
  // Now a 24 renews it; a 26 after a 23 does not.
  Give(Answer(Part::kCodeRescueRenewed, req.fRequestTime, 1));
  // The renewal of a rescue does not fit a granted chase support, although slot and request time
  // match.
  EXPECT_EQ(part().m_slots[1].answer.uKind, Part::kCodeSupport);
  Give(Answer(Part::kCodeSupportRenewed, req.fRequestTime, 1));
  EXPECT_EQ(part().m_slots[1].answer.uKind, Part::kCodeSupportRenewed);
  EXPECT_EQ(part().m_support[0].nState, SDfmSupport::kChaseGranted);
}

TEST_F(OnlineDfmPlayerTest, CodesOutsideTheAnswerRangeDoNothing) {
  // Slot 0 and the support slots take different codes, so both ways through OnAnswer are tried.
  for (uint8_t uSlot : {uint8_t(0), uint8_t(1)}) {
    SDfmData req = Answer(uSlot ? Part::kKindChaseSupport : Part::kKindEntry, Now(), uSlot);
    part().SetRequest(req);
    if (uSlot) part().m_support[0].nState = SDfmSupport::kChaseRequested;
    const int32_t nSlot = uSlot;
    for (uint8_t code : {0, 1, 18, 19, 20, 27, 28, 255}) {
      // Request time and slot are right each time, so the code is the sole reason for refusal. As
      // nothing is taken, one open request serves for the whole list.
      Give(Answer(code, req.fRequestTime, uSlot));
      EXPECT_TRUE(part().IsWaiting(&nSlot)) << int(code);
      EXPECT_FALSE(IsPresent(part().m_slots[uSlot].answer)) << int(code);
    }
  }
  EXPECT_EQ(part().m_support[0].nState, SDfmSupport::kChaseRequested);
}

TEST_F(OnlineDfmPlayerTest, SlotBytesAboveThreeAreRefusedAndSlotZeroAddressesNoSupportRecord) {
  // Four slots make 3 the last index; 4 is the first value past the end and 200 lies far outside.
  // Used without a check, either would reach beyond m_slots.
  for (uint8_t slot : {uint8_t{4}, uint8_t{200}}) {
    SDfmData d = Answer(Part::kKindEntry, Now(), slot);
    part().SetRequest(d);
    part().StoreAck(d);
    Give(Answer(Part::kCodeGranted, d.fRequestTime, slot));
  }
  for (const SDfmRequestSlot& s : part().m_slots) {
    EXPECT_FALSE(IsPresent(s.request));
    EXPECT_FALSE(IsPresent(s.answer));
    EXPECT_FALSE(IsPresent(s.ack));
  }
  // A support answer in slot 0 is taken for the slot but advances no record; at its lapse no
  // record cools down.
  part().m_support[0].nState = SDfmSupport::kChaseRequested;
  // Slot 0 would give record index -1. With the first and the last record both in a requested
  // state, an index clamped to 0 or wrapped to the end would show as a changed state.
  part().m_support[2].nState = SDfmSupport::kRescueRequested;
  const float fNow = Now();
  part().m_support[0].fTime = part().m_support[2].fTime = fNow;
  SDfmData req = Answer(Part::kKindChaseSupport, fNow, 0);
  part().SetRequest(req);
  Give(Answer(Part::kCodeSupport, fNow, 0));
  EXPECT_EQ(part().m_slots[0].answer.uKind, Part::kCodeSupport);
  EXPECT_EQ(part().m_support[0].nState, SDfmSupport::kChaseRequested);
  EXPECT_EQ(part().m_support[2].nState, SDfmSupport::kRescueRequested);
  // Non-finite times are refused.
  SDfmData bad = Answer(Part::kKindEntry, std::numeric_limits<float>::quiet_NaN(), 2);
  part().SetRequest(bad);
  // Slot 2 held nothing before, so it stays empty if the record with the NaN time is refused.
  EXPECT_FALSE(IsPresent(part().m_slots[2].request));
}

TEST_F(OnlineDfmPlayerTest, GrantedSupportLapsesIntoTheCooldownWithACancel) {
  // Slot 3 is the last slot and pairs with record 2.
  SDfmData req = Answer(Part::kKindRescue, Now(), 3);
  part().SetRequest(req);
  part().m_support[2].nState = SDfmSupport::kRescueRequested;
  part().m_support[2].fTime = Now();
  Give(Answer(Part::kCodeRescue, req.fRequestTime, 3));
  ASSERT_EQ(part().m_support[2].nState, SDfmSupport::kRescueGranted);
  const float t0 = Now();
  float dt = 0.1f;
  // Steps of 0.1 s stop at about 2.9 s, still within the grant's three seconds; the jump to 3.05
  // then crosses the limit once.
  while (Now() + dt < t0 + 2.95f) {
    At(Now() + dt);
    part().Update(&dt);
  }
  EXPECT_TRUE(Sent(Part::kKindCancel).empty());
  At(t0 + 3.05f);
  part().Update(&dt);
  EXPECT_EQ(Sent(Part::kKindCancel).size(), 1u);
  EXPECT_FALSE(IsPresent(part().m_slots[3].answer));
  EXPECT_EQ(part().m_support[2].nState, SDfmSupport::kCooling);
  // The support cooldown (5 s) already counted this frame's step.
  EXPECT_FLOAT_EQ(part().m_support[2].fTime, 5.0f - dt);
  // It counts down only while the player's component is idle, then frees the record.
  dfm().m_uFlags |= COrv7Obj_Dfm::kChase;
  // 60 steps of 0.1 s would be more than the whole cooldown, yet the value stands still while the
  // chase flag is set.
  for (int32_t i = 0; i < 60; ++i) part().Update(&dt);
  EXPECT_FLOAT_EQ(part().m_support[2].fTime, 5.0f - dt);
  dfm().m_uFlags &= ~COrv7Obj_Dfm::kChase;
  // The clock is not moved here: the cooldown counts the step passed to Update. From 4.9 s, 47
  // steps leave about 0.2 s, and four more pass zero with room for rounding.
  for (int32_t i = 0; i < 47; ++i) part().Update(&dt);
  EXPECT_EQ(part().m_support[2].nState, SDfmSupport::kCooling);
  for (int32_t i = 0; i < 4; ++i) part().Update(&dt);
  EXPECT_EQ(part().m_support[2].nState, SDfmSupport::kFree);
}

TEST_F(OnlineDfmPlayerTest, AManoeuvreGrantNeedsAPlayingManoeuvreAndLivesThreeSeconds) {
  // The aircraft is entered as an escort first, so the -1 below shows that starting a manoeuvre
  // against it removes it from the list.
  part().m_hEscort[1].Set(other.get());
  part().OnManeuverStart(other.get());
  EXPECT_EQ(part().FindEscortIndex(other.get()), -1);
  const SDfmData& r = part().m_slots[0].request;
  EXPECT_EQ(r.uKind, Part::kKindManeuver);
  EXPECT_EQ(r.uMember, 255);
  EXPECT_TRUE(r.hRequester.IsObject(plane.get()));
  EXPECT_FLOAT_EQ(r.fSecondTime, Now());
  // The same answer is given twice, without and with the manoeuvre flag. As it is refused first
  // and taken afterwards, the flag decides, not the time of 0.
  Give(Answer(Part::kCodeManeuver, 0.0f));
  EXPECT_FALSE(IsPresent(part().m_slots[0].answer));
  dfm().m_uFlags |= COrv7Obj_Dfm::kManeuver;
  Give(Answer(Part::kCodeManeuver, 0.0f));
  EXPECT_EQ(part().m_slots[0].answer.uKind, Part::kCodeManeuver);
  float dt = kOnlineDfmPlayerDt;
  At(Now() + 2.99f);
  part().Update(&dt);
  EXPECT_TRUE(IsPresent(part().m_slots[0].answer));
  At(Now() + 0.02f);
  part().Update(&dt);
  EXPECT_FALSE(IsPresent(part().m_slots[0].answer));
  // Unlike a lapsed support grant, a lapsed manoeuvre grant is dropped without telling the host.
  EXPECT_TRUE(Sent(Part::kKindCancel).empty());
}

TEST_F(OnlineDfmPlayerTest, AcknowledgementsGoToTheHostWithKindNineteen) {
  // 9.5 lies before the current time of 10, so the check below shows that the record's own time is
  // passed on and not replaced at sending.
  SDfmData d = Answer(18, 9.5f, 2);
  part().StoreAck(d);
  float dt = kOnlineDfmPlayerDt;
  part().Update(&dt);
  const std::vector<SDfmData> acks = Sent(Part::kKindAck);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].uSlot, 2);
  EXPECT_FLOAT_EQ(acks[0].fRequestTime, 9.5f);
  EXPECT_FALSE(IsPresent(part().m_slots[2].ack));
  part().Update(&dt);
  // The loopback still holds the first packet, so a count of one means the second update sent
  // nothing more.
  EXPECT_EQ(Sent(Part::kKindAck).size(), 1u);
}

TEST_F(OnlineDfmPlayerTest, ASupportStartPlacesThePlayerBehindTheTarget) {
  // The velocity gives the direction: flying along +x at x = 5000, the target gets the player 600
  // behind it, at x = 4400.
  other->m_vVelocity = {1.0f, 0.0f, 0.0f, 0.0f};
  other->m_current.m_vPosition = {5000.0f, 800.0f, 0.0f, 1.0f};
  part().OnStartVariantAt(other.get());
  const zylib::Vector4& p = plane->GetPosition();
  EXPECT_FLOAT_EQ(p.x, 4400.0f);
  EXPECT_FLOAT_EQ(p.y, 800.0f);
  EXPECT_FLOAT_EQ(p.z, 0.0f);
  const zylib::Vector4& f = plane->m_current.m_mtxRotation.row[2];
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
  // The player's speed does not follow the target, which moves at 1.
  EXPECT_NEAR(plane->m_vVelocity.x, 166.66667f, 1e-3f);
  // A target at rest is left alone.
  other->m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  other->m_current.m_vPosition = {0.0f, 800.0f, 0.0f, 1.0f};
  // Without a velocity there is no direction from which to work out a place behind the target, so
  // the player stays at x = 4400.
  part().OnStartVariantAt(other.get());
  EXPECT_FLOAT_EQ(plane->GetPosition().x, 4400.0f);
}

TEST_F(OnlineDfmPlayerTest, MarkSupportStartSetsTheStartVariantOfAGrantedRecord) {
  part().m_support[1].nState = SDfmSupport::kRescueGranted;
  part().m_support[1].hOther.Set(other.get());
  // Record 0 is free, so marking it fails and sets no start; record 1 is granted and succeeds. The
  // state of the record decides which start flag is set.
  EXPECT_FALSE(part().MarkSupportStart(0));
  EXPECT_TRUE(part().MarkSupportStart(1));
  EXPECT_NE(dfm().m_uFlags & Part::kStartRescue, 0u);
  EXPECT_EQ(dfm().m_uFlags & Part::kStartChaseSupport, 0u);
  // With the lock-on emptied, the target found afterwards can come only from the marked record's
  // hOther.
  plane->m_lockon.m_target.Set(nullptr);
  part().AimSupportTarget();
  EXPECT_EQ(plane->GetTarget(), other.get());
  EXPECT_NE(dfm().m_uFlags & Part::kStartAimed, 0u);
}

TEST_F(OnlineDfmPlayerTest, TheComponentWaitsForTheGrantBeforeTheWindowOpens) {
  EXPECT_EQ(dfm().GetOnlineDfmB(), &part());
  // 200 frames are about 3.3 s, well past the two seconds at which a granted entry opens. The
  // component's own Update is called here instead of Frame, which shows that it steps the online
  // part itself.
  for (int32_t i = 0; i < 200; ++i) {
    At(Now() + kOnlineDfmPlayerDt);
    dfm().Update(kOnlineDfmPlayerDt);
  }
  EXPECT_FALSE(dfm().m_entryWindow.IsRunning());
  EXPECT_TRUE(dfm().IsIn(&COrv7Obj_DfmPlayer::StateReady));
  ASSERT_GE(events.posts.size(), 1u);
  EXPECT_EQ(events.posts[0].nKind, Part::kKindEntry);
}


// Shares the DFM component of OtherPlane but counts as a bot, so it can be the opponent that a
// wingman chases or flees from.
struct EnemyBot : OtherPlane {
  bool IsOtherPlayer() const override { return false; }
  bool IsBot() const override { return true; }
};

TEST_F(OnlineDfmPlayerTest, AWingmanChasingAnEscapingBotIsSupportedUntilItStops) {
  auto wingman = std::make_unique<OtherPlane>();
  auto enemy = std::make_unique<EnemyBot>();
  AddWingman(wingman.get());
  m->RegisterObj(enemy.get(), 33);
  wingman->m_current.m_vPosition = {500.0f, 1000.0f, 0.0f, 1.0f};
  // A chase counts for support when both sides agree: the wingman has the chase flag and the enemy
  // as its target, and the enemy has the escape flag.
  wingman->dfm.m_uFlags |= COrv7Obj_Dfm::kChase;
  wingman->dfm.m_hChaseTarget.Set(enemy.get());
  enemy->dfm.m_uFlags |= COrv7Obj_Dfm::kEscape;
  plane->m_uState |= COrv7ObjBase::kActive;

  part().UpdateSupport();
  // A reference to the live record, so the checks below follow its state from step to step.
  const SDfmSupport& r = part().m_support[0];
  EXPECT_EQ(r.nState, SDfmSupport::kWingmanChases);
  EXPECT_TRUE(r.hMember.IsObject(wingman.get()));
  EXPECT_TRUE(r.hOther.IsObject(enemy.get()));
  EXPECT_EQ(part().m_support[1].nState, SDfmSupport::kFree);
  // The next step asks the host once, in the record's slot, naming the wingman.
  part().UpdateSupport();
  ASSERT_EQ(Count(Part::kKindChaseSupport), 1);
  EXPECT_EQ(events.posts.back().nSlot, 1);
  EXPECT_EQ(events.posts.back().pThird, wingman.get());
  EXPECT_EQ(events.posts.back().pTarget, enemy.get());
  EXPECT_EQ(r.nState, SDfmSupport::kChaseRequested);
  // In the requested state a further step posts nothing; renewing is not tied to the number of
  // calls.
  part().UpdateSupport();
  EXPECT_EQ(Count(Part::kKindChaseSupport), 1);
  // The request time is read from the slot, because an answer has to repeat it to be taken.
  Give(Answer(Part::kCodeSupport, part().m_slots[1].request.fRequestTime, 1));
  EXPECT_EQ(r.nState, SDfmSupport::kChaseGranted);
  part().UpdateSupport();
  EXPECT_EQ(r.nState, SDfmSupport::kChaseGranted);
  // The wingman gives up the chase: the record is released with its slot.
  wingman->dfm.m_uFlags &= ~COrv7Obj_Dfm::kChase;
  part().UpdateSupport();
  EXPECT_EQ(r.nState, SDfmSupport::kFree);
  EXPECT_FALSE(IsPresent(part().m_slots[1].answer));
  // While the support cooldown runs nothing is taken.
  wingman->dfm.m_uFlags |= COrv7Obj_Dfm::kChase;
  // The wingman chases again, so the record could be filled; the support cooldown started here is
  // what prevents it. The clock stands still, so the cooldown cannot run out in between.
  part().OnChaseEnd(enemy.get());
  part().UpdateSupport();
  EXPECT_EQ(r.nState, SDfmSupport::kFree);

  // Wingman and enemy belong to this test and are destroyed before TearDown, so they have to leave
  // the manager here.
  RemoveWingman(wingman.get());
  m->UnregisterObj(enemy.get(), 33);
}

// A wingman in an air-strike run on path 12, value 34.
struct StrikingPlane : OtherPlane {
  // Clearing this one flag ends the run for the three overrides together: no run, path 0 and value
  // 0.
  bool bRun = true;
  bool IsInDfm() override { return bRun; }
  int32_t GetDfmValueA() override { return bRun ? 12 : 0; }
  int32_t GetDfmValueB() override { return bRun ? 34 : 0; }
};

TEST_F(OnlineDfmPlayerTest, AWingmanInAnAirStrikeRunIsHeldWhileItRunsInRange) {
  auto wingman = std::make_unique<StrikingPlane>();
  AddWingman(wingman.get());
  // 2500 from the player along x is inside the 3000 range; the later 3100 is outside.
  wingman->m_current.m_vPosition = {2500.0f, 1000.0f, 0.0f, 1.0f};
  plane->m_uState |= COrv7ObjBase::kActive;
  const SDfmSupport& r = part().m_support[0];
  // Not while the player may not join, nor while its own DFM component is busy.
  plane->m_uRoleWord = 0x1;
  part().UpdateSupport();
  EXPECT_EQ(r.nState, SDfmSupport::kFree);
  plane->m_uRoleWord = 0x3;
  // The role is restored first, so the busy component alone keeps the record free this time.
  dfm().m_uFlags |= COrv7Obj_Dfm::kEngaged;
  part().UpdateSupport();
  EXPECT_EQ(r.nState, SDfmSupport::kFree);
  dfm().m_uFlags &= ~COrv7Obj_Dfm::kEngaged;
  part().UpdateSupport();
  ASSERT_EQ(r.nState, SDfmSupport::kWingmanStrike);
  EXPECT_TRUE(r.hMember.IsObject(wingman.get()));
  EXPECT_EQ(r.nPathId, 12);
  EXPECT_EQ(r.nPathValue, 34);
  EXPECT_FLOAT_EQ(r.fTime, Now());
  // No request goes to the host for it; it is kept while the run goes on in range.
  part().UpdateSupport();
  EXPECT_EQ(r.nState, SDfmSupport::kWingmanStrike);
  EXPECT_TRUE(events.posts.empty());
  // In range only while its path exists.
  float dt = kOnlineDfmPlayerDt;
  // UpdateSupport holds or releases the record, while Update sets bInRange. With no path 12 to
  // find, the flag stays 0 although the wingman is near enough.
  part().Update(&dt);
  EXPECT_EQ(r.bInRange, 0);
  COrv7FlightPathDataBase::Create();
  COrv7AsmPath path;
  path.m_nKey = 12;
  COrv7FlightPathDataBase::GetInstance()->AddAsmPath(&path);
  part().Update(&dt);
  EXPECT_EQ(r.bInRange, 1);
  // The database was given the address of a local path, so it is released before that path goes
  // out of scope.
  COrv7FlightPathDataBase::Release();
  // Out of the 3000 range it is released.
  wingman->m_current.m_vPosition = {3100.0f, 1000.0f, 0.0f, 1.0f};
  part().UpdateSupport();
  EXPECT_EQ(r.nState, SDfmSupport::kFree);
  // Taken again in range, released when the run ends.
  wingman->m_current.m_vPosition = {2500.0f, 1000.0f, 0.0f, 1.0f};
  part().UpdateSupport();
  ASSERT_EQ(r.nState, SDfmSupport::kWingmanStrike);
  wingman->bRun = false;
  part().UpdateSupport();
  EXPECT_EQ(r.nState, SDfmSupport::kFree);

  RemoveWingman(wingman.get());
}

TEST_F(OnlineDfmPlayerTest, JoiningAWingmansAirStrikePlacesThePlayerBehindItsPointOnThePath) {
  auto wingman = std::make_unique<StrikingPlane>();
  AddWingman(wingman.get());
  // Path 12 runs along +z through entries 1000 apart; entry 1 is a single point.
  COrv7FlightPathDataBase::Create();
  COrv7AsmPath path;
  path.m_nKey = 12;
  path.m_entries.resize(3);
  // Each entry has a single key, at z = 0, 1000 and 2000, so a position of 1.5 entries lies at z =
  // 1500.
  for (int32_t i = 0; i < 3; ++i) path.m_entries[i].keys = {{0.0f, 2000.0f, 1000.0f * static_cast<float>(i), 1.0f}};
  COrv7AsmPath single;
  // Path 13 exists but has a single entry, which makes no stretch to fly along; it serves the
  // refusal below.
  single.m_nKey = 13;
  single.m_entries.resize(1);
  single.m_entries[0].keys = {{0.0f, 2000.0f, 0.0f, 1.0f}};
  COrv7FlightPathDataBase::GetInstance()->AddAsmPath(&path);
  COrv7FlightPathDataBase::GetInstance()->AddAsmPath(&single);
  SDfmSupport rec;
  rec.nState = SDfmSupport::kWingmanStrike;
  rec.hMember.Set(wingman.get());
  rec.nPathId = 12;
  struct Case {
    int32_t nValue;
    float fJoinZ;  // the point on the path; the player starts 500 short of it
    int32_t nEntry;
  };
  // The offset -0.5 takes half an entry back, never before the path's start nor past its end.
  for (const Case& c : {Case{2, 1500.0f, 2}, Case{0, 0.0f, 0}, Case{1, 500.0f, 1}, Case{9, 2000.0f, 2}}) {
    // The pending request is emptied before each case, or the one left by the previous case could
    // pass the checks.
    dfm().m_asm.SetPendingRequest(0, nullptr, 0, 0.0f, nullptr, nullptr);
    rec.nPathValue = c.nValue;
    ASSERT_TRUE(part().JoinAirStrike(rec)) << c.nValue;
    // Value 2 less 0.5 is 1.5, so the join point is z = 1500 and the player starts at 1000. Value
    // 0 would give -0.5 and is held at the path's start, which puts the player at -500. Value 9
    // gives 8.5 and is held at the last entry, z = 2000, with the player at 1500.
    EXPECT_FLOAT_EQ(plane->GetPosition().z, c.fJoinZ - 500.0f) << c.nValue;
    EXPECT_FLOAT_EQ(plane->GetPosition().y, 2000.0f);
    EXPECT_NEAR(plane->m_vVelocity.z, 166.66667f, 1e-3f);
    EXPECT_NEAR(plane->m_current.m_mtxRotation.row[2].z, 1.0f, 1e-5f);
    const COrv7Obj_Asm& a = dfm().m_asm;
    EXPECT_EQ(a.m_bPending, 1);
    EXPECT_EQ(a.m_pPendingPath, &path);
    EXPECT_EQ(a.m_nPendingEntry, c.nEntry) << c.nValue;
    // The pending stretch leads from the place where the player was put to the join point, 500
    // further on.
    EXPECT_FLOAT_EQ(a.m_pendingStart[0].z, c.fJoinZ - 500.0f);
    EXPECT_FLOAT_EQ(a.m_pendingEnd[0].z, c.fJoinZ) << c.nValue;
  }
  // Refused: a path too short or not there, a wingman out of its run, of the other side or dead.
  const zylib::Vector4 before = plane->GetPosition();
  dfm().m_asm.SetPendingRequest(0, nullptr, 0, 0.0f, nullptr, nullptr);
  rec.nPathValue = 1;
  for (int32_t nCase = 0; nCase < 5; ++nCase) {
    SDfmSupport r = rec;
    if (nCase == 0) r.nPathId = 13;
    if (nCase == 1) r.nPathId = 14;
    // Run flag and team are written anew in each round, so a case does not inherit the previous
    // one's reason for refusal.
    wingman->bRun = nCase != 2;
    COrv7OnlineGameInfo::GetInstance().GetRecord(2)->nTeam = nCase == 3 ? 2 : 1;
    // The dying state is not taken back, so this has to remain the last case.
    if (nCase == 4) wingman->m_uState |= COrv7ObjBase::kDying;
    EXPECT_FALSE(part().JoinAirStrike(r)) << nCase;
  }
  // A refusal has to leave no trace: the player is not moved and no request is pending.
  EXPECT_FLOAT_EQ(plane->GetPosition().z, before.z);
  EXPECT_EQ(dfm().m_asm.m_bPending, 0);

  COrv7FlightPathDataBase::Release();
  RemoveWingman(wingman.get());
}

TEST_F(OnlineDfmPlayerTest, AGrantedRescueStartsTheApproachBehindTheWingmansChaser) {
  // The wingman escapes from an enemy bot flying along +x at 200 m/s.
  auto wingman = std::make_unique<OtherPlane>();
  auto enemy = std::make_unique<EnemyBot>();
  AddWingman(wingman.get());
  m->RegisterObj(enemy.get(), 33);
  wingman->m_current.m_vPosition = {1500.0f, 1000.0f, 0.0f, 1.0f};
  wingman->dfm.m_uFlags |= COrv7Obj_Dfm::kEscape;
  // For a rescue the roles are reversed: the wingman has the escape flag, and its pursuer is the
  // aircraft to attack.
  wingman->dfm.AddPursuer(enemy.get());
  enemy->m_current.m_vPosition = {1000.0f, 1200.0f, 0.0f, 1.0f};
  enemy->m_vVelocity = {200.0f, 0.0f, 0.0f, 0.0f};
  plane->m_uState |= COrv7ObjBase::kActive;
  plane->m_lockon.m_target.Set(enemy.get());
  const SDfmSupport& r = part().m_support[0];
  // Runs the whole component, so finding the wingman, asking the host and starting the approach
  // all happen through the ready state and not through direct calls.
  auto Tick = [&] {
    At(Now() + kOnlineDfmPlayerDt);
    dfm().Update(kOnlineDfmPlayerDt);
  };
  // The ready state finds the wingman, then asks the host for the rescue in slot 1.
  Tick();
  ASSERT_EQ(r.nState, SDfmSupport::kWingmanChased);
  EXPECT_TRUE(r.hOther.IsObject(enemy.get()));
  Tick();
  ASSERT_EQ(Count(Part::kKindRescue), 1);
  EXPECT_EQ(r.nState, SDfmSupport::kRescueRequested);
  // Not granted yet: no start.
  EXPECT_FALSE(part().MarkSupportStart(0));
  EXPECT_EQ(part().m_nActiveSupport, -1);
  // The answer goes to slot 1, the slot of record 0, with the time that slot's request was made.
  Give(Answer(Part::kCodeRescue, part().m_slots[1].request.fRequestTime, 1));
  ASSERT_EQ(r.nState, SDfmSupport::kRescueGranted);
  // Marking remembers the record's index in m_nActiveSupport; the start itself waits for the next
  // update of the ready state.
  ASSERT_TRUE(part().MarkSupportStart(0));
  EXPECT_EQ(part().m_nActiveSupport, 0);
  // The next ready tick takes the support entry: the approach starts 300 behind the chaser.
  Tick();
  EXPECT_TRUE(dfm().IsIn(&COrv7Obj_DfmPlayer::StateApproach));
  EXPECT_EQ(plane->GetTarget(), enemy.get());
  EXPECT_TRUE(dfm().m_hStartTarget.IsObject(enemy.get()));
  EXPECT_EQ(dfm().m_uFlags & (Part::kStartRescue | Part::kStartAimed), Part::kStartRescue | Part::kStartAimed);
  // The chaser is at x = 1000 and flies along +x, so 300 behind it is x = 700, at its height of
  // 1200.
  EXPECT_FLOAT_EQ(plane->GetPosition().x, 700.0f);
  EXPECT_FLOAT_EQ(plane->GetPosition().y, 1200.0f);
  EXPECT_NEAR(plane->m_vVelocity.x, 166.66667f, 1e-3f);
  // The index is used up by the start, so the same support entry is not begun twice.
  EXPECT_EQ(part().m_nActiveSupport, -1);

  RemoveWingman(wingman.get());
  m->UnregisterObj(enemy.get(), 33);
}

TEST_F(OnlineDfmPlayerTest, ASupportEntryWhoseAircraftIsGoneIsDropped) {
  auto enemy = std::make_unique<EnemyBot>();
  m->RegisterObj(enemy.get(), 33);
  plane->m_lockon.m_target.Set(other.get());
  part().m_support[1].nState = SDfmSupport::kChaseGranted;
  part().m_support[1].hOther.Set(enemy.get());
  ASSERT_TRUE(part().MarkSupportStart(1));
  // The start is already marked when the aircraft leaves the manager, so the loss has to be
  // noticed at the tick that would begin the approach.
  m->UnregisterObj(enemy.get(), 33);
  At(Now() + kOnlineDfmPlayerDt);
  dfm().Update(kOnlineDfmPlayerDt);
  EXPECT_TRUE(dfm().IsIn(&COrv7Obj_DfmPlayer::StateReady));
  EXPECT_EQ(part().m_nActiveSupport, -1);
  EXPECT_EQ(dfm().m_hStartTarget.Get(), nullptr);
  // Dropping the entry leaves the player's earlier lock-on in place.
  EXPECT_EQ(plane->GetTarget(), other.get());
}

TEST_F(OnlineDfmPlayerTest, ThePlayerIsInItsAirStrikeRunWhileTheRunBitsAreSet) {
  EXPECT_FALSE(plane->IsInDfm());
  // Either run bit is enough by itself.
  for (uint32_t uBit : {uint32_t(COrv7Obj_Asm::kContainerRun), uint32_t(COrv7Obj_Asm::kFreeRun)}) {
    dfm().m_asm.m_uFlags = uBit;
    EXPECT_TRUE(plane->IsInDfm());
  }
  // Entering and the ready post come without a run bit, so they do not count as being in the run,
  // and the path value reads 0.
  dfm().m_asm.m_uFlags = COrv7Obj_Asm::kEntering | COrv7Obj_Asm::kReadyPost;
  EXPECT_FALSE(plane->IsInDfm());
  EXPECT_EQ(plane->GetDfmValueA(), 0);
}

}  // namespace
