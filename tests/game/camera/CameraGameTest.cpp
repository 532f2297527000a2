/*
 * These tests drive the camera front object, its saved state records, the table of follow passes
 * and the director's request calls. A camera has no view until Reset builds one for its number, so
 * tests that need a view call Reset first. The director's event context is the shared state:
 * requests write it, SaveState copies part of it into a record, and LoadState must either restore
 * it or leave it as it was. The follow table works alone: Trigger marks a pass as played, and
 * Query says whether a later pass may start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraFollowSet.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraImplCockpit.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPassTestData.h"
#include "game/camera/CameraViewState.h"

namespace {

// Number 75 has no view even after Reset, while number 1 in the next test gets one with the same
// null director. So the number decides here, not the missing director.
TEST(CameraGameTest, WithoutAViewEveryForwardGivesItsNeutralValue) {
  COrv7CameraGame camera(75, nullptr);
  CameraView view;
  int32_t a = 7, b = 7, c = 7;
  EXPECT_EQ(camera.GetCameraNumber(), 75);
  EXPECT_EQ(camera.GetActivePassNumber(), -1);
  EXPECT_EQ(camera.GetPassNumber(0), -1);
  EXPECT_EQ(camera.GetPassProgress(), 0.0f);
  EXPECT_EQ(camera.GetFocalLength(), 0.0f);
  EXPECT_FALSE(camera.Start(view, 0, true));
  camera.Stop(view);
  camera.HandleInput(0.1f, nullptr, false, false);
  // Without a view the result is 2, which differs from the 0 of a view that is still running.
  EXPECT_EQ(camera.Update(0.1f), 2);
  EXPECT_FALSE(camera.OverridePassKinds(&a, &b, &c));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(camera.GetFollowedObject(), nullptr);
  CameraViewState state;
  // The word put in beforehand gives the record 4 bytes, so a refused save that cleared or
  // appended anything would change the size. It also matches the camera's own number, so the load
  // below is not refused for a wrong number.
  state.PutI32(75);
  EXPECT_FALSE(camera.SaveState(&state));
  EXPECT_EQ(state.uSize, 4u);
  EXPECT_FALSE(camera.LoadState(state));
  camera.Reset();
  EXPECT_EQ(camera.GetView(), nullptr);
  EXPECT_EQ(camera.Update(0.1f), 2);
  // Its clone has no view either.
  std::unique_ptr<COrv7CameraIF> pClone(camera.Clone());
  ASSERT_NE(pClone, nullptr);
  EXPECT_EQ(static_cast<COrv7CameraGame*>(pClone.get())->GetView(), nullptr);
  EXPECT_EQ(pClone->GetCameraNumber(), 75);
}

TEST(CameraGameTest, ClonesUpdateIndependently) {
  // The data base must exist and hold the pass before Reset, because the new view takes its pass
  // record from there.
  ORV::COrv7CameraPassDataBase* pBase = ORV::COrv7CameraPassDataBase::Create();
  passdata::Options o;
  std::vector<uint8_t> bytes = passdata::MakeRecord(4, o);  // kind 0 at 0.5 s keys
  pBase->SetCockpitPass(0, bytes.data(), bytes.size());
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  player.m_current.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  scope.Add(&player);

  COrv7CameraGame camera(1, nullptr);
  camera.Reset();
  ASSERT_NE(camera.GetView(), nullptr);
  EXPECT_STREQ(camera.m_szName, "?????");
  EXPECT_EQ(camera.GetView()->GetPassData(0), pBase->GetCockpitPass(0));
  std::unique_ptr<COrv7CameraIF> pClone(camera.Clone());
  auto* pCopy = static_cast<COrv7CameraGame*>(pClone.get());
  ASSERT_NE(pCopy->GetView(), nullptr);
  EXPECT_NE(pCopy->GetView(), camera.GetView());
  // The clone's view must point back to the clone. With the old owner kept, updating the clone
  // would move the original's locator, which is checked to stay at 0 below.
  EXPECT_EQ(pCopy->GetView()->GetOwner(), pCopy);
  EXPECT_STREQ(pCopy->m_szName, "?????");

  // The cockpit samples its pass as an atlas (the last key, position (3, 6, 9), past its end).
  EXPECT_EQ(pCopy->Update(1.0f), 0);
  EXPECT_FLOAT_EQ(pCopy->m_locator.m_vPosition.x, 3.0f);
  EXPECT_EQ(camera.m_locator.m_vPosition.x, 0.0f);
  // The pass position and the player's position stay apart: the locator holds 3 from the pass and
  // the anchor holds 10 from the player, not a sum of 13.
  EXPECT_FLOAT_EQ(pCopy->m_vAnchor.x, 10.0f);
  auto* pCopyView = static_cast<COrv7CameraImpl_Cockpit*>(pCopy->GetView());
  pCopyView->m_fHeadX = 0.5f;
  EXPECT_EQ(static_cast<COrv7CameraImpl_Cockpit*>(camera.GetView())->m_fHeadX, 0.0f);
  // Half a second gives the same x of 3 as the clone's full second, since the atlas read does not
  // follow elapsed time.
  camera.Update(0.5f);
  EXPECT_FLOAT_EQ(camera.m_locator.m_vPosition.x, 3.0f);
  EXPECT_FLOAT_EQ(pCopyView->m_fHeadX, 0.5f);
  // Releasing the original drops only its own view; the clone must still update afterwards.
  camera.Release();
  EXPECT_EQ(camera.GetView(), nullptr);
  EXPECT_EQ(pCopy->Update(0.0f), 0);
  ORV::COrv7CameraPassDataBase::Destroy();
}

TEST(CameraGameTest, OneshotStateRecordsTheRequestOfCamera25) {
  ORV::COrv7CameraGameDirector director;
  director.m_eventContext.camera25Flag = 5;
  COrv7CameraGame camera(25, &director);
  camera.Reset();
  ASSERT_NE(camera.GetView(), nullptr);
  CameraViewState state;
  ASSERT_TRUE(camera.SaveState(&state));
  EXPECT_EQ(state.uSize, 12u);
  // Both fields are zeroed so that the ones found after the load can only come from the record.
  // The flag went in as 5 and returns as 1, so its exact number does not survive the round trip.
  director.m_eventContext.camera25Request = 0;
  director.m_eventContext.camera25Flag = 0;
  ASSERT_TRUE(camera.LoadState(state));
  EXPECT_EQ(director.m_eventContext.camera25Request, 1);
  EXPECT_EQ(director.m_eventContext.camera25Flag, 1);
}

// Each case changes one thing in a good 16-byte record. Byte 0 holds the camera number, byte 4 the
// kind of record, and byte 11 belongs to the object handle.
TEST(CameraGameTest, BadStateRecordsChangeNothing) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase subject;
  scope.Add(&subject);
  ORV::COrv7CameraGameDirector director;
  director.m_eventContext.sequenceKind = 383;
  director.m_eventContext.SetLookObject(&subject);
  COrv7CameraGame camera(27, &director);
  camera.Reset();
  CameraViewState good;
  ASSERT_TRUE(camera.SaveState(&good));
  EXPECT_EQ(good.uSize, 16u);

  // The context gets marker values (9 and null) before every load, so even a partial write shows.
  // A load therefore has to check the whole record, handle included, before it writes its first
  // field.
  const auto expectUnchanged = [&](const CameraViewState& s, const char* what) {
    director.m_eventContext.sequenceKind = 9;
    director.m_eventContext.lookObject.Set(nullptr);
    EXPECT_FALSE(camera.LoadState(s)) << what;
    EXPECT_EQ(director.m_eventContext.sequenceKind, 9) << what;
    EXPECT_EQ(director.m_eventContext.lookObject.Get(), nullptr) << what;
  };
  CameraViewState s = good;
  s.uSize = 12;
  expectUnchanged(s, "short");
  s = good;
  s.uSize = 200;
  expectUnchanged(s, "size beyond the buffer");
  s = good;
  s.abData[4] = 9;
  expectUnchanged(s, "unknown kind");
  s = good;
  s.abData[0] = 75;
  expectUnchanged(s, "camera number 75");
  s = good;
  s.abData[0] = 26;
  expectUnchanged(s, "another camera");
  s = good;
  s.abData[11] = 1;
  expectUnchanged(s, "handle with a set zero byte");
  s = good;
  // Kinds 3 and 1 are known, unlike 9 above, but camera 27 must still refuse them.
  s.abData[4] = 3;
  expectUnchanged(s, "request record of another camera");
  s = good;
  s.abData[4] = 1;
  expectUnchanged(s, "focus label of an unknown pass");

  // The untouched record loads, which proves that the refusals above came from the changed bytes
  // and not from the setup.
  ASSERT_TRUE(camera.LoadState(good));
  EXPECT_EQ(director.m_eventContext.sequenceKind, 383);
  EXPECT_EQ(director.m_eventContext.lookObject.Get(), &subject);
  // A subject freed since does not resolve: the record is refused and nothing changes.
  scope.Remove(&subject);
  expectUnchanged(good, "subject freed since");
}

// Query gives 0 while the entry that lists the pass has not played, and 1 once it has. A pass that
// no entry lists, such as 999, is not held back and gives 1 as well.
TEST(CameraFollowSetTest, QueryFindsTheFirstEntryThatListsThePass) {
  COrv7CameraFollowSet set;
  set.Trigger(445);
  EXPECT_TRUE(set.IsActive());
  EXPECT_EQ(set.Query(289), 0);  // 440's link, never played
  EXPECT_TRUE(set.IsActive());
  EXPECT_EQ(set.Query(999), 1);
  set.Trigger(440);
  EXPECT_EQ(set.Query(289), 1);
  EXPECT_FALSE(set.IsActive());
  EXPECT_EQ(set.GetEntry(2).nCount, 4);
  EXPECT_EQ(set.GetEntry(3).nFollowPass, -1);
}

TEST(CameraFollowSetTest, TriggerOutsideTheRangeMarksEntryZero) {
  // A pass number n maps to entry n - 440, so 446 is entry 6. Numbers just below and above the
  // table, and -1, fall back to entry 0, which also lets 289 through.
  for (int32_t n : {439, 464, -1}) {
    COrv7CameraFollowSet set;
    set.Trigger(n);
    EXPECT_EQ(set.GetEntry(0).bPlayed, 1) << n;
    EXPECT_EQ(set.Query(289), 1) << n;
  }
}

TEST(CameraFollowSetTest, TimesOutOnlyAfterMoreThanTenSeconds) {
  COrv7CameraFollowSet set;
  // Time before a trigger does not count: if these 20 seconds carried over, the set would be timed
  // out at the first tick after the trigger.
  set.Tick(20.0f);
  EXPECT_FALSE(set.IsTimedOut());
  set.Trigger(446);
  // Two ticks of 5 reach exactly 10, which is still in time; the limit is passed only at 10.01.
  set.Tick(5.0f);
  set.Tick(5.0f);
  EXPECT_FALSE(set.IsTimedOut());
  set.Tick(0.01f);
  EXPECT_TRUE(set.IsTimedOut());
  set.Clear();
  EXPECT_FALSE(set.IsTimedOut());
  set.Trigger(446);
  set.Tick(10.0f);
  EXPECT_FALSE(set.IsTimedOut());
  set.Reset();
  EXPECT_EQ(set.GetEntry(6).bPlayed, 0);
  // The 0 shows that 346 is listed by an entry and that Reset made it wait again; an unlisted pass
  // would give 1.
  EXPECT_EQ(set.Query(346), 0);
}

TEST(CameraGameDirectorRequestTest, OnlineResultAndAircraftFocus) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase aircraft;
  aircraft.m_uState = 1u << 30;
  scope.Add(&aircraft);
  ORV::COrv7CameraGameDirector director;
  director.RequestOnlineResultCamera(false);
  EXPECT_EQ(director.m_eventContext.resultPass, 426);
  director.RequestOnlineResultCamera(true);
  EXPECT_EQ(director.m_eventContext.resultPass, -1);
  director.RequestAircraftFocus(&aircraft, 300);
  EXPECT_EQ(director.m_eventContext.passLabel, 19);
  EXPECT_EQ(director.m_eventContext.target.Get(), &aircraft);
  EXPECT_EQ(director.m_eventContext.targetFlags[0], 1);
  // The list gathers events over all three calls: 51 for each result request, then 28 for the
  // focus request. The assertion stops the test before entries that were not raised are read.
  ASSERT_EQ(director.m_nRaisedEvents, 3);
  EXPECT_EQ(director.m_anRaisedEvents[0], 51);
  EXPECT_EQ(director.m_anRaisedEvents[1], 51);
  EXPECT_EQ(director.m_anRaisedEvents[2], 28);
}

}  // namespace
