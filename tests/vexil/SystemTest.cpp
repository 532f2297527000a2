/*
 * Exercises the library instance as a whole: loading and naming movies, creating and advancing
 * players, collecting garbage, and tearing everything down. Most tests run on a counting
 * allocator, so a leak shows as a live block once the instance is destroyed. One test ties two
 * instances together and checks that destroying the holder lets go of what it held in the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/System.h"
#include "vexil/TestMovies.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;
using vexil_test::Build;
using vexil_test::Fixture;

namespace {

std::vector<uint8_t> MovieAtRate(const char* pRate) {
  std::string text = Fixture("full.txt");
  // The search includes the values after the rate, so that another "f32 30" cannot match; only the
  // six characters "f32 30" are replaced.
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
  // A name already in use is refused, and the movie loaded first keeps its user value of 42,
  // checked below.
  EXPECT_EQ(s->LoadMovie("7", image.data(), image.size(), 1), nullptr);
  EXPECT_EQ(s->FindMovie("7"), m);
  EXPECT_EQ(m->GetUserValue(), 42u);
  ASSERT_NE(s->LoadMovie("10", image.data(), image.size(), 0), nullptr);
  // Names match as a whole: "10" is loaded, but its prefix finds nothing.
  EXPECT_EQ(s->FindMovie("1"), nullptr);
  // A header the loader rejects, and a truncated image.
  std::vector<uint8_t> bad = image;
  bad[0] ^= 0xFF;
  EXPECT_EQ(s->LoadMovie("bad", bad.data(), bad.size(), 0), nullptr);
  // 40 bytes do not even cover the 64-byte header.
  EXPECT_EQ(s->LoadMovie("short", image.data(), 40, 0), nullptr);
  EXPECT_EQ(s->FindMovie("bad"), nullptr);

  Player* p = s->CreatePlayerByName("7", 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(m->GetUseCount(), 2);
  // The player raised the use count from 1 to 2, and a movie in use cannot be unloaded. The same
  // call succeeds once the player is destroyed.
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
    // The first call runs one frame at any rate. After that a call is worth 1/60 second: at 30
    // every second call completes a frame, at 120 each call runs two. At the limit of 1000 a call
    // earns 16.67 frames, so two more calls give 1 + 16 = 17 and 1 + 33 = 34.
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
    // A failed load passes null on to CreatePlayer, which then gives null too, so the one
    // assertion below covers both steps.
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
  // At 30 frames per second the second call would normally run nothing (1, 1, 2). Setting the base
  // makes a frame due at once, and the call after it completes another, giving 1, 2, 3.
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
  // An empty set of functions is refused instead of being filled with defaults.
  EXPECT_EQ(CreateSystemWithFunctions(none), nullptr);
  MemoryFunctions f;
  DefaultMemoryFunctions(&f);
  System* s = CreateSystemWithFunctions(f);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->m_bOwnsAllocator);
  Object* o = NewObject(s->m_pInterpreter);
  // The object holds itself, so the release below cannot bring its count to zero. Only the
  // collection finds it, and reports one object.
  DefineOwnMember("self", o, ValueFromObject(o));
  Release(o);
  EXPECT_EQ(s->CollectGarbage(), 1u);
  EXPECT_TRUE(DestroySystem(s));
}

// A library instance's tear-down drops its script objects' memory wholesale only while they hold
// nothing outside it: an object of another instance held by member, by element, as prototype or
// through a call's argument, or another instance's movie data held by a function, is let go when
// the holder's instance goes, beside a chain of its own objects.
TEST(VexilSystem, HoldingsOutsideTheInstanceAreLetGoWithIt) {
  const std::vector<uint8_t> image = Build(Fixture("full.txt"));
  enum Kind { kMember, kElement, kPrototype, kCallArgument, kMovieData };
  const struct {
    const char* pWhat;
    Kind kind;
  } kRows[] = {{"an object by member", kMember},
               {"an object by array element", kElement},
               {"an object as prototype", kPrototype},
               {"an object passed to a call that keeps it", kCallArgument},
               {"movie data held by a function", kMovieData}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.pWhat);
    // Both instances draw on the same allocator, so the last check covers blocks left by either.
    vexil_test::CountingAllocator backing;
    System* owner = CreateSystem(&backing);
    System* holder = CreateSystem(&backing);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(holder, nullptr);
    InterpreterContext* c = holder->m_pInterpreter;
    Object* pKept = NewObject(c);
    ASSERT_NE(pKept, nullptr);
    // Kept by the instance's global object, so that only the instance's tear-down can let it go.
    ASSERT_NE(c->m_ownScript.pGlobal, nullptr);
    DefineOwnMember("kept", c->m_ownScript.pGlobal, ValueFromObject(pKept));
    // A chain of the holder's own objects beside the outside holding.
    Value head;
    for (int i = 0; i < 1000; ++i) {
      Object* o = NewObject(c);
      ASSERT_NE(o, nullptr);
      DefineOwnMember("n", o, head);
      head = ValueFromObject(o);
      Release(o);
    }
    DefineOwnMember("head", pKept, head);
    // Drops the local reference, leaving the chain reachable only through pKept.
    head = Value();

    Object* pOutside = NewObject(owner->m_pInterpreter);
    ASSERT_NE(pOutside, nullptr);
    Value outside = ValueFromObject(pOutside);
    Release(pOutside);
    // Taken before the holding is made, as the baseline for the movie-data row.
    const size_t nOwnerBytes = owner->m_pMemory->GetLiveBytes();
    switch (row.kind) {
      case kMember: DefineOwnMember("outside", pKept, outside); break;
      case kElement: {
        Array* a = NewArray(c, 0);
        ASSERT_NE(a, nullptr);
        // Writing element 3 of an empty array also makes it grow.
        ASSERT_TRUE(ArraySetElement(a, 3, outside));
        Value v;
        // Takes over the reference from NewArray, so no Release follows here, unlike after
        // ValueFromObject.
        v.AdoptObject(a->Type(), a);
        DefineOwnMember("array", pKept, v);
        break;
      }
      case kPrototype: pKept->SetProto(pOutside); break;
      case kCallArgument: {
        // A native that keeps its argument in the kept object.
        Value keep;
        keep.SetNative([](InterpreterContext* pc) {
          NativeFrame f(pc);
          if (f.This().Code() >= kTypeObject)
            DefineOwnMember("argument", static_cast<Object*>(f.This().u.pObject), f.Arg(0));
        });
        Value result;
        // The receiver is the kept object and argument 0 the outside one, so the native stores the
        // holding itself.
        c->Call(keep, ValueFromObject(pKept), &outside, 1, result);
        break;
      }
      case kMovieData: {
        Movie* m = owner->LoadMovie("m", image.data(), image.size(), 0);
        ASSERT_NE(m, nullptr);
        Function* f = NewFunction(c, nullptr);
        ASSERT_NE(f, nullptr);
        // No code is given: the function matters here only for its hold on the other instance's
        // movie data.
        f->SetCode(m->GetMovieData(), nullptr, 0);
        Value v;
        v.AdoptObject(f->Type(), f);
        DefineOwnMember("function", pKept, v);
        // The movie goes; its data waits for the function's hold.
        ASSERT_TRUE(owner->UnloadMovie("m"));
        break;
      }
    }
    // From here the global object's member is the only thing keeping pKept, and the holder's
    // tear-down must undo the rest.
    Release(pKept);
    const int32_t nHeld = pOutside->m_nStrong;
    const size_t nHeldBytes = owner->m_pMemory->GetLiveBytes();
    ASSERT_TRUE(DestroySystem(holder));
    if (row.kind == kMovieData) {
      EXPECT_LT(owner->m_pMemory->GetLiveBytes(), nHeldBytes) << "the movie data was not let go";
      // The movie is already unloaded at this point, so more than an image's worth of bytes above
      // the baseline can only be its held data.
      EXPECT_GT(nHeldBytes, nOwnerBytes + image.size()) << "the movie data was not held";
    } else {
      // One reference is the local value and the other the holding. Once the holder is destroyed
      // only the local one may remain.
      EXPECT_EQ(nHeld, 2) << "the holding was not made";
      EXPECT_EQ(pOutside->m_nStrong, 1) << "the holding was not let go";
    }
    // The value still refers to an object of owner, so it must be cleared before that instance is
    // destroyed.
    outside = Value();
    ASSERT_TRUE(DestroySystem(owner));
    EXPECT_TRUE(backing.live.empty());
  }
}

TEST(VexilSystem, FailedAllocationsGiveNull) {
  vexil_test::CountingAllocator backing;
  // Makes the allocator refuse requests, first for the instance itself and later for a movie in a
  // working one.
  backing.bFail = true;
  EXPECT_EQ(CreateSystem(&backing), nullptr);
  backing.bFail = false;
  System* s = CreateSystem(&backing);
  ASSERT_NE(s, nullptr);
  const std::vector<uint8_t> image = Build(Fixture("full.txt"));
  backing.bFail = true;
  EXPECT_EQ(s->LoadMovie("m", image.data(), image.size(), 0), nullptr);
  backing.bFail = false;
  // A load that failed must leave no entry under its name.
  EXPECT_EQ(s->FindMovie("m"), nullptr);
  DestroySystem(s);
  EXPECT_TRUE(backing.live.empty());
}

}  // namespace
