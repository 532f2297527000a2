#include <gtest/gtest.h>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraGameDirector.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"

namespace {

class FocusEvents : public COrv7MissionEventSink {
public:
  void OnFocusSuccessfulEvent(int32_t n, int32_t) override {
    ++nSuccess;
    nLastId = n;
  }
  void OnFocusFailedEvent(int32_t n, int32_t) override {
    ++nFailed;
    nLastId = n;
  }
  int32_t nSuccess = 0, nFailed = 0, nLastId = 0;
};

class FocusTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Setup();
    COrv7MissionEventSink::SetInstance(&m_events);
    ORV::COrv7CameraGameDirector::SetInstance(&m_director);
    m_scope.Add(&m_player);
    m_scope.Add(&m_target);
    m_focus.target.Set(&m_target);
    m_focus.eventId = 77;
  }
  void TearDown() override {
    ORV::COrv7CameraGameDirector::SetInstance(nullptr);
    COrv7MissionEventSink::SetInstance(nullptr);
    COrv7PlayMode::Setup();
  }

  camerafakes::ObjectScope m_scope;
  camerafakes::CorePlayerFake m_player;
  ORV::COrv7ObjBase m_target;
  ORV::COrv7CameraGameDirector m_director;
  FocusEvents m_events;
  CameraFocus m_focus;
};

TEST_F(FocusTest, ZeroLimitWithWaitCompletesOnTheFirstUpdateWithoutSuccessEvent) {
  m_focus.passLabel = 5;
  m_focus.waitFlag = 1;
  m_focus.timeLimit = 0.0f;
  m_focus.Start();
  EXPECT_EQ(m_focus.state, CameraFocus::kOffered);
  EXPECT_FALSE(m_focus.IsActive());  // a limit of 0 is never offered to the player
  m_focus.Update(0.1f, &m_director);
  EXPECT_EQ(m_focus.state, CameraFocus::kFocusing);
  EXPECT_EQ(m_director.m_nFocusSequences, 1);
  EXPECT_EQ(m_events.nSuccess, 0);
  EXPECT_EQ(m_focus.GetTarget(), &m_target);
}

TEST_F(FocusTest, WithoutRequestTheMissedFocusEventFiresAfterTheLimit) {
  m_focus.passLabel = 5;
  m_focus.timeLimit = 1.0f;
  m_focus.Start();
  EXPECT_TRUE(m_focus.IsActive());
  EXPECT_EQ(m_focus.GetTarget(), nullptr);
  m_focus.Update(0.6f, &m_director);
  m_focus.Update(0.4f, &m_director);  // elapsed 1.0: not past the limit
  EXPECT_EQ(m_events.nFailed, 0);
  EXPECT_EQ(m_focus.state, CameraFocus::kOffered);
  m_focus.Update(0.1f, &m_director);
  EXPECT_EQ(m_events.nFailed, 1);
  EXPECT_EQ(m_events.nLastId, 77);
  EXPECT_EQ(m_focus.state, CameraFocus::kIdle);
  EXPECT_FLOAT_EQ(m_focus.elapsed, 0.0f);
}

TEST_F(FocusTest, RequestConfirmsWithTheSuccessEvent) {
  m_focus.passLabel = 3;
  m_focus.timeLimit = 5.0f;
  m_focus.Start();
  m_focus.Request();
  EXPECT_EQ(m_focus.request, 1);
  m_focus.Update(0.1f, &m_director);
  EXPECT_EQ(m_focus.state, CameraFocus::kFocusing);
  EXPECT_EQ(m_events.nSuccess, 1);
  EXPECT_EQ(m_focus.request, 0);
  m_focus.Update(0.1f, &m_director);
  EXPECT_EQ(m_focus.label3Flag, 1);
}

TEST_F(FocusTest, UnlabelledRequestRaisesTheFocusEventAndEndsWhileFocusing) {
  m_focus.passLabel = 0;
  m_focus.timeLimit = 5.0f;
  m_focus.Start();
  m_focus.Request();
  m_focus.Update(0.1f, &m_director);
  EXPECT_EQ(m_focus.state, CameraFocus::kFocusing);
  ASSERT_EQ(m_director.m_nRaisedEvents, 1);
  EXPECT_EQ(m_director.m_anRaisedEvents[0], 27);
  m_focus.shotIndex = 1;
  m_focus.Update(0.1f, &m_director);
  EXPECT_EQ(m_focus.state, CameraFocus::kIdle);
  EXPECT_EQ(m_focus.shotIndex, 0);
}

TEST_F(FocusTest, RequestWhileOutOfPlayIsIgnored) {
  m_focus.passLabel = 5;
  m_focus.timeLimit = 5.0f;
  m_focus.Start();
  m_player.m_life.m_uFlags |= 0x1u;
  m_focus.Request();
  EXPECT_EQ(m_focus.request, 0);
  EXPECT_FALSE(m_focus.IsActive());
  // Offline, a focus started out of play is not offered.
  m_focus.Start();
  EXPECT_EQ(m_focus.state, CameraFocus::kIdle);
}

TEST_F(FocusTest, OnlineUnderMissionRules) {
  COrv7PlayMode::Set(true, true, true);
  m_focus.passLabel = 5;
  m_focus.timeLimit = 10.0f;
  m_focus.Start();
  m_focus.Update(0.1f, &m_director);
  EXPECT_EQ(m_focus.state, CameraFocus::kFocusing);
  EXPECT_EQ(m_director.m_nFocusSequences, 1);
  EXPECT_EQ(m_events.nSuccess, 1);
  // The focus sequence raised its camera event (33: no focus pass of type 24).
  ASSERT_EQ(m_director.m_nRaisedEvents, 1);
  EXPECT_EQ(m_director.m_anRaisedEvents[0], 33);

  CameraFocus unlabelled;
  unlabelled.timeLimit = 10.0f;
  unlabelled.Start();
  EXPECT_EQ(unlabelled.state, CameraFocus::kOffered);
  unlabelled.Update(0.1f, &m_director);
  EXPECT_EQ(unlabelled.state, CameraFocus::kIdle);
  EXPECT_EQ(m_director.m_nRaisedEvents, 1);
  EXPECT_EQ(m_director.m_nFocusSequences, 1);
}

TEST_F(FocusTest, ResetClearsTheRun) {
  m_focus.passLabel = 5;
  m_focus.timeLimit = 5.0f;
  m_focus.Start();
  m_focus.Update(1.0f, &m_director);
  m_focus.shotIndex = 1;
  m_focus.Reset();
  EXPECT_EQ(m_focus.state, CameraFocus::kIdle);
  EXPECT_FLOAT_EQ(m_focus.elapsed, 0.0f);
  EXPECT_EQ(m_focus.shotIndex, 0);
  EXPECT_EQ(m_focus.passLabel, 5);
}

}  // namespace
