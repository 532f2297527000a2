// The aircraft change control's test fixture: the player groups, a peer's member in slot 3 of
// object manager 0, its online record and a frame time of one second; an aircraft the fake
// information knows and a change record of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "game/resource/AircraftChangeControl.h"
#include "core/Clock.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "core/NameHash.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/unit/UnitManager.h"

namespace orv_test_aircraft_change {

using namespace ORV;


constexpr uint32_t kAircraft = 0x00050002;  // base 5, variant 2
constexpr int32_t kPeer = 3;

// Knows one aircraft, whose six packages are 0x500 to 0x505.
class FakeAircraftInformation : public COrv7AircraftInformation {
public:
  bool Exists(uint32_t uId) const override { return uId == kAircraft; }
  uint32_t GetResourceHash(uint32_t uId, int32_t n) const override {
    return uId == kAircraft && n >= 0 && n < 6 ? 0x500u + static_cast<uint32_t>(n) : 0u;
  }
};

SOrv7AircraftChangeRecord Change(uint32_t uAircraft, int32_t nPlayer, uint8_t uColor = 0) {
  SOrv7AircraftChangeRecord c{};
  c.uAircraftId = uAircraft;
  c.nArmsId = 7;
  std::memset(c.abColor, uColor, sizeof(c.abColor));
  c.nSessionPlayer = nPlayer;
  return c;
}

class AircraftChangeControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    for (int n = 1; n <= 16; ++n) {
      char sz[16];
      std::snprintf(sz, sizeof(sz), "Player%02d", n);
      root.MakeGroup(sz);
    }
    for (const char* psz : {"ColorCustomizeInit1", "ColorCustomizeInit2"}) root.MakeGroup(psz);
    g_pMissionManager = &mission;
    manager = GetObjManager(0);
    SetCurrentObjManager(manager);
    manager->m_apMembers[kPeer] = &member;
    member.m_nObjId = 100;
    member.m_nUnitId = 12;
    member.m_nMemberIndex = 0;
    SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(kPeer);
    p->nPresent = 1;
    p->nBaseNumber = 5;
    p->nVariant = 2;
    CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f;
  }
  void TearDown() override {
    changes.Clear();
    loader.CancelAll(false);
    manager->m_apMembers[kPeer] = nullptr;
    SetCurrentObjManager(nullptr);
    g_pMissionManager = nullptr;
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7AircraftInformation::SetInstance(nullptr);
    COrv7NetworkError::Destroy();
    COrv7Property::GetInstance() = COrv7Property{};
    CGlobalTimer::GetInstance().m_fFrameDelta = 0.0f;
    COrv7ResourceManager::GetRoot().ClearGroup(false);
  }
  void Add(const SOrv7AircraftChangeRecord& c, bool bRelease) { changes.AddChange(&c, bRelease); }
  // An aircraft object of the peer registered in the member's slot; the releaser destroys it.
  COrv7ObjBase* PlaceOldObject() {
    COrv7ObjBase* pObj = new COrv7ObjBase();
    EXPECT_EQ(manager->RegisterObj(pObj, 100), 100);
    return pObj;
  }

  IOrv7GameResource& res = GetGameResource();
  COrv7AircraftChangeControl& changes = *GetGameResource().GetAircraftChangeControl();
  COrv7GameResourceLoader& loader = *GetGameResource().GetLoader();
  COrv7MissionManager mission;
  COrv7ObjManager* manager = nullptr;
  COrv7ObjBase member;
};

}  // namespace orv_test_aircraft_change
