// The DFM entry shot of online play follows a copy of the aircraft the simple communication has
// designated: the real player plane, its DFM player's flag, the simple communication's designation
// of an offer and the game's camera readings.
#include <gtest/gtest.h>

#include <cstring>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImplDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjManager.h"
#include "online/rules/SimpleCommunication.h"
#include "save/progression/RewardWorld.h"

namespace {

constexpr float kDt = 1.0f / 30.0f;

class CameraDfmTargetProxyTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedReward = GetRewardWorld();
    uSavedMission = COrv7PlayMode::GetMissionWord();
    uSavedOnline = COrv7PlayMode::GetOnlineWord();
    SOrv7RewardWorld w = savedReward;
    w.pfnIsOnline = [] { return COrv7PlayMode::IsOnline(); };
    SetRewardWorld(w);
    ORV::SetCurrentObjManager(ORV::GetObjManager(0));
    ORV::CurrentObjManager()->SetPlayer(&plane);
    ASSERT_EQ(ORV::CurrentObjManager()->RegisterObj(&pursued, 12), 12);
    pursued.m_uState |= ORV::COrv7ObjBase::kActivated;
    pursued.m_nCategory = ORV::kObjCategoryAircraft;
    pursued.m_current.m_mtxRotation.SetIdentity();
    pursued.m_current.m_vPosition = {300.0f, 900.0f, -40.0f, 1.0f};
    pursued.m_model.m_fRadius = 12.0f;
    plane.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    COrv7SimpleCommunication::GetInstance().Clear();
  }
  void TearDown() override {
    COrv7SimpleCommunication::GetInstance().Clear();
    ORV::CurrentObjManager()->UnregisterObj(&pursued, pursued.m_nObjId);
    ORV::CurrentObjManager()->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
    // A client's words leave the host flag clear, as it starts.
    COrv7PlayMode::SetWords(uSavedMission, uSavedOnline);
    SetRewardWorld(savedReward);
  }
  // The player holds the pursuit offer's button: the offer's aircraft is designated.
  void Designate() {
    ORV::COrv7ObjHandle h;
    h.Set(&pursued);
    SOrv7CommFrame f;
    f.bAircraft = f.bOnlineRecord = f.bActive = f.bDfm = true;
    f.bMissionRunning = true;
    SOrv7CommOffer& o = f.aOffer[0];
    o.bValid = o.bPartner = o.bAircraftOk = o.bStillValid = true;
    o.nType = 3;
    o.fDistance = 100.0f;
    std::memcpy(&o.uAircraft, &h, sizeof h);
    f.uPressed = 1;
    COrv7SimpleCommunication::GetInstance().Update(kDt, f);
  }
  // The entry shot started for the player: what it follows.
  ORV::COrv7ObjBase* EntryFollows(COrv7CameraImpl_DfmEntry* pEntry) {
    EXPECT_FALSE(pEntry->Start(previous, 3, false)) << "no pass data";
    return pEntry->GetFollowedObject();
  }

  SOrv7RewardWorld savedReward;
  uint32_t uSavedMission = 0, uSavedOnline = 0;
  ORV::COrv7ObjPlayerPlane plane;
  ORV::COrv7ObjBase pursued;
  ORV::COrv7CameraGameDirector director;
  CameraView previous;
};

TEST_F(CameraDfmTargetProxyTest, OnlineTheEntryShotFollowsACopyOfTheDesignatedAircraft) {
  COrv7PlayMode::SetWords(COrv7PlayMode::GetMissionWord(), COrv7PlayMode::kClient);
  Designate();
  ASSERT_NE(COrv7SimpleCommunication::GetInstance().GetDesignatedAircraft(), 0u);
  plane.m_uPlayerFlags = 0x80u;
  COrv7CameraGame owner(6, &director);
  COrv7CameraImpl_DfmEntry entry(&owner, &director);
  ORV::COrv7ObjBase* pFollowed = EntryFollows(&entry);
  ASSERT_NE(pFollowed, nullptr);
  EXPECT_NE(pFollowed, &pursued) << "a copy, not the aircraft";
  EXPECT_EQ(pFollowed, entry.m_pProxyObject);
  EXPECT_EQ(pFollowed->m_current.m_vPosition.x, 300.0f);
  EXPECT_EQ(pFollowed->m_model.m_fRadius, 12.0f);
  EXPECT_EQ(pFollowed->m_nCategory, ORV::kObjCategoryAircraft);
  // Each frame the copy takes the aircraft's new pose.
  pursued.m_current.m_vPosition.x = 350.0f;
  pursued.m_current.m_mtxRotation.row[0] = {0.0f, 0.0f, -1.0f, 0.0f};
  entry.Update(kDt);
  EXPECT_EQ(entry.GetFollowedObject(), pFollowed);
  EXPECT_EQ(pFollowed->m_current.m_vPosition.x, 350.0f);
  EXPECT_EQ(pFollowed->m_current.m_mtxRotation.row[0].z, -1.0f);
}

// Offline, without the DFM player's flag or without a designation the proxy stays empty and the
// shot follows the event context's nearest member (none here).
TEST_F(CameraDfmTargetProxyTest, OfflineWithoutTheFlagOrWithoutADesignationTheProxyIsEmpty) {
  struct Case {
    bool bOnline, bDesignate;
    uint32_t uFlags;
  };
  for (const Case& c : {Case{false, true, 0x80u}, Case{true, true, 0x100u}, Case{true, false, 0x80u}}) {
    COrv7SimpleCommunication::GetInstance().Clear();
    COrv7PlayMode::SetWords(COrv7PlayMode::GetMissionWord(), COrv7PlayMode::kClient);
    if (c.bDesignate) Designate();
    COrv7PlayMode::SetWords(COrv7PlayMode::GetMissionWord(), c.bOnline ? COrv7PlayMode::kClient : 0u);
    plane.m_uPlayerFlags = c.uFlags;
    COrv7CameraGame owner(6, &director);
    COrv7CameraImpl_DfmEntry entry(&owner, &director);
    EXPECT_EQ(EntryFollows(&entry), nullptr) << c.bOnline << c.bDesignate << c.uFlags;
    EXPECT_EQ(entry.m_pProxyObject, nullptr);
  }
}

}  // namespace
