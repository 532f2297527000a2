#include <gtest/gtest.h>

#include <string>

#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/System.h"
#include "vexil/TestMovies.h"

using namespace vexil;
using vexil_test::Build;
using vexil_test::Fixture;

namespace {

std::vector<uint8_t> MovieAtRate(const char* pRate) {
  std::string text = Fixture("full.txt");
  const size_t at = text.find("f32 30 0 0 640 480");
  EXPECT_NE(at, std::string::npos);
  text.replace(at, 6, std::string("f32 ") + pRate);
  return Build(text);
}

TEST(VexilSystem, LoadFindUnloadAndDuplicates) {
  vexil_test::CountingAllocator backing;
  System* s = CreateSystem(&backing);
  ASSERT_NE(s, nullptr);
  const std::vector<uint8_t> image = Build(Fixture("full.txt"));
  Movie* m = s->LoadMovie("7", image.data(), image.size(), 42);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetUseCount(), 1);
  EXPECT_TRUE(m->IsLoaded());
  EXPECT_EQ(m->GetUserValue(), 42u);
  EXPECT_EQ(m->GetFrameRate(), 30.0f);
  EXPECT_EQ(s->LoadMovie("7", image.data(), image.size(), 1), nullptr);
  EXPECT_EQ(s->FindMovie("7"), m);
  EXPECT_EQ(m->GetUserValue(), 42u);
  ASSERT_NE(s->LoadMovie("10", image.data(), image.size(), 0), nullptr);
  EXPECT_EQ(s->FindMovie("1"), nullptr);
  // A header the loader rejects, and a truncated image.
  std::vector<uint8_t> bad = image;
  bad[0] ^= 0xFF;
  EXPECT_EQ(s->LoadMovie("bad", bad.data(), bad.size(), 0), nullptr);
  EXPECT_EQ(s->LoadMovie("short", image.data(), 40, 0), nullptr);
  EXPECT_EQ(s->FindMovie("bad"), nullptr);

  Player* p = s->CreatePlayerByName("7", 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(m->GetUseCount(), 2);
  EXPECT_FALSE(s->UnloadMovie("7"));
  EXPECT_FALSE(s->UnloadMovie("missing"));
  EXPECT_TRUE(s->DestroyPlayer(p));
  EXPECT_FALSE(s->DestroyPlayer(nullptr));
  EXPECT_TRUE(s->UnloadMovie("7"));
  EXPECT_EQ(s->FindMovie("7"), nullptr);
  EXPECT_EQ(s->CreatePlayer(nullptr, 0), nullptr);
  EXPECT_EQ(s->CreatePlayerByName("7", 0), nullptr);

  // Destroying the instance with a player and movies left frees every block.
  ASSERT_NE(s->CreatePlayerByName("10", 0), nullptr);
  EXPECT_NE(s->InternName("abc"), nullptr);
  EXPECT_TRUE(DestroySystem(s));
  EXPECT_FALSE(DestroySystem(nullptr));
  EXPECT_TRUE(backing.live.empty());
}

TEST(VexilSystem, FramesFollowTheFrameRate) {
  struct Case {
    const char* pRate;
    std::vector<uint32_t> framesAfterCall;
  } const kCases[] = {
      {"30", {1, 1, 2, 2, 3, 3}},
      {"120", {1, 3, 5, 7}},
      {"60", {1, 2, 3}},
      // Rates the accumulator could not pay off are limited to 1000 (NaN and negative: 0).
      {"1e30", {1, 17, 34}},
      {"inf", {1, 17, 34}},
      {"nan", {1, 1, 1}},
      {"-5", {1, 1, 1}},
  };
  for (const Case& c : kCases) {
    vexil_test::CountingAllocator backing;
    System* s = CreateSystem(&backing);
    const std::vector<uint8_t> image = MovieAtRate(c.pRate);
    Player* p = s->CreatePlayer(s->LoadMovie("m", image.data(), image.size(), 0), 0);
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < c.framesAfterCall.size(); ++i) {
      s->AdvanceAll();
      EXPECT_EQ(p->State().nFramesRun, c.framesAfterCall[i]) << c.pRate << " call " << i + 1;
    }
    DestroySystem(s);
    for (auto& [q, n] : backing.live) ADD_FAILURE() << "live block of " << n;
    EXPECT_TRUE(backing.live.empty());
  }
}

TEST(VexilSystem, SettingTheFrameBaseRunsTheNextFrame) {
  vexil_test::CountingAllocator backing;
  System* s = CreateSystem(&backing);
  const std::vector<uint8_t> image = MovieAtRate("30");
  Player* p = s->CreatePlayer(s->LoadMovie("m", image.data(), image.size(), 0), 0);
  p->Advance();
  EXPECT_EQ(p->State().nFramesRun, 1u);
  p->SetFrameBase(30.0f);
  EXPECT_EQ(p->GetFrameBase(), 30.0f);
  p->Advance();
  EXPECT_EQ(p->State().nFramesRun, 2u);
  p->Advance();
  EXPECT_EQ(p->State().nFramesRun, 3u);
  DestroySystem(s);
}

TEST(VexilSystem, CreateWithFunctionsOwnsItsAllocator) {
  MemoryFunctions none;
  EXPECT_EQ(CreateSystemWithFunctions(none), nullptr);
  MemoryFunctions f;
  DefaultMemoryFunctions(&f);
  System* s = CreateSystemWithFunctions(f);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->m_bOwnsAllocator);
  Object* o = NewObject(s->m_pInterpreter);
  DefineOwnMember("self", o, ValueFromObject(o));
  Release(o);
  EXPECT_EQ(s->CollectGarbage(), 1u);
  EXPECT_TRUE(DestroySystem(s));
}

TEST(VexilSystem, FailedAllocationsGiveNull) {
  vexil_test::CountingAllocator backing;
  backing.bFail = true;
  EXPECT_EQ(CreateSystem(&backing), nullptr);
  backing.bFail = false;
  System* s = CreateSystem(&backing);
  ASSERT_NE(s, nullptr);
  const std::vector<uint8_t> image = Build(Fixture("full.txt"));
  backing.bFail = true;
  EXPECT_EQ(s->LoadMovie("m", image.data(), image.size(), 0), nullptr);
  backing.bFail = false;
  EXPECT_EQ(s->FindMovie("m"), nullptr);
  DestroySystem(s);
  EXPECT_TRUE(backing.live.empty());
}

}  // namespace
