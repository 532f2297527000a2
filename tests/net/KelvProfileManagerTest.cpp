#include <gtest/gtest.h>

#include <cstring>

#include "net/KelvProfileManager.h"
#include "steam/apps.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_voice.h"
#include "steam/steam_api.h"

namespace {

using namespace KELV;

constexpr uint64_t kUser = 0x0110000100000777ull;

class CountingAllocator final : public IAllocator {
public:
  void* Allocate(size_t n) override {
    ++nLive;
    return std::malloc(n);
  }
  void Release(void* p) override {
    --nLive;
    std::free(p);
  }
  int nLive = 0;
};

class ProfileManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::ResetUsers();
    steamsim::SetUserId(kUser);
    SteamAPI_Init();
    steamsim::SetIPCountry("FR");
    steamsim::SetPersonaName(kUser, "Kestrel");
    KelvSetProfileAllocator(&m_alloc);
    m_p = KelvCreateProfileManager();
    ASSERT_NE(m_p, nullptr);
    m_p->SetRefreshInterval(30);
  }
  void TearDown() override {
    KelvDestroyProfileManager(m_p);
    EXPECT_EQ(m_alloc.nLive, 0);
    KelvSetProfileAllocator(nullptr);
    steamsim::SetPersonaName(kUser, nullptr);
    SteamAPI_Shutdown();
    steamsim::ResetUsers();
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) m_p->Update();
  }
  CountingAllocator m_alloc;
  CKelvProfileManager* m_p = nullptr;
};

TEST_F(ProfileManagerTest, TheRecordIsFilledFromThePlatform) {
  SKelvProfile* p = m_p->GetProfile(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nState, 2);
  EXPECT_EQ(p->nMask, 4095);
  EXPECT_EQ(p->nFilled, 1);
  EXPECT_EQ(p->pUserInfo, &p->info);
  EXPECT_EQ(p->info.nPlatformId, kUser);
  EXPECT_STREQ(p->info.szName, "Kestrel");
  EXPECT_EQ(p->info.nCountry, KelvCountryIndex("FR"));
  EXPECT_NE(p->info.nCountry, 0);
  EXPECT_EQ(m_p->GetProfile(1), nullptr);
  EXPECT_EQ(m_p->GetProfile(-1), nullptr);
  EXPECT_EQ(m_p->GetProfileState(1), 1);
  EXPECT_EQ(m_p->GetProfileState(0), 0);
  EXPECT_EQ(m_p->GetProfileCount(), 1);
  EXPECT_EQ(m_p->SetActiveIndex(3), 1);
  EXPECT_EQ(m_p->GetActiveIndex(), INT_MAX);
  m_p->SetActiveIndex(0);
  EXPECT_EQ(m_p->GetActiveIndex(), 0);
}

TEST_F(ProfileManagerTest, SignOutIsConfirmedAfterThirtyUpdatesAndKeepsTheTail) {
  auto* q = static_cast<CKelvSteamProfileManager*>(m_p);
  SKelvProfile* p = m_p->GetProfile(0);
  p->info.anTail[1] = 77;
  p->nMask = 1;
  steamsim::SetLoggedOn(kUser, false);
  Updates(30);
  EXPECT_EQ(p->nState, 2);
  EXPECT_EQ(m_p->GetRefreshCountdown(0), 1);
  m_p->Update();
  EXPECT_TRUE(q->IsChanged());
  EXPECT_EQ(p->nState, 1);
  EXPECT_EQ(p->nMask, 4095);
  EXPECT_EQ(p->info.nPlatformId, 0u);
  EXPECT_EQ(p->info.nCountry, KelvCountryIndex("FR"));
  EXPECT_EQ(p->info.anTail[1], 77);
  EXPECT_EQ(p->pUserInfo, &p->info);
  // The name stages run, then the name is ready.
  EXPECT_EQ(p->info.nNameReady, 0);
  Updates(2);
  EXPECT_EQ(p->info.nNameReady, 0);
  m_p->Update();
  EXPECT_EQ(p->info.nNameReady, 1);
  // Signing in again is confirmed the same way.
  steamsim::SetLoggedOn(kUser, true);
  Updates(31);
  EXPECT_EQ(p->nState, 2);
  EXPECT_EQ(p->info.nPlatformId, kUser);
}

TEST_F(ProfileManagerTest, AFlipBackBeforeTheCountdownEndsReplacesNothing) {
  SKelvProfile* p = m_p->GetProfile(0);
  steamsim::SetLoggedOn(kUser, false);
  Updates(10);
  steamsim::SetLoggedOn(kUser, true);
  steamsim::SetPersonaName(kUser, "Other");
  for (int i = 0; i < 40; ++i) {
    m_p->Update();
    EXPECT_FALSE(static_cast<CKelvSteamProfileManager*>(m_p)->IsChanged());
  }
  EXPECT_EQ(p->nState, 2);
  EXPECT_STREQ(p->info.szName, "Kestrel");
  m_p->RefreshName(1);
  EXPECT_STREQ(p->info.szName, "Kestrel");
  m_p->RefreshName(0);
  EXPECT_STREQ(p->info.szName, "Other");
}

TEST_F(ProfileManagerTest, ANameIsCutTo128BytesAndASignedOutUserGivesStateOne) {
  std::string longName(300, 'n');
  steamsim::SetPersonaName(kUser, longName.c_str());
  m_p->RefreshName(0);
  EXPECT_EQ(std::memcmp(m_p->GetProfile(0)->info.szName, longName.data(), 128), 0);
  steamsim::SetLoggedOn(kUser, false);
  SKelvProfile r;
  CKelvSteamProfileManager::Fill(&r, 0);
  EXPECT_EQ(r.nState, 1);
  EXPECT_EQ(r.nFilled, 0);
  EXPECT_EQ(r.info.nPlatformId, 0u);
  EXPECT_EQ(r.info.nCountry, 0);
}

}  // namespace
