#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vexil/DisplayObject.h"
#include "vexil/PlayerFixture.h"
#include "vexil/ScriptCalls.h"
#include "vexil/TimelineFixture.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/Date.h"

using namespace vexil;
using vexil_test::ScriptCalls;

namespace {

Value Num(float f) { return ScriptCalls::Num(f); }
Value Int(int32_t n) { return ScriptCalls::Int(n); }
Value Bool(bool b) {
  Value v;
  v.SetBoolean(b);
  return v;
}

// --- Sound -----------------------------------------------------------------------------------------

class RecordingSounds : public SoundHandler {
public:
  // Recorded as "Begin", so the expected lists show where the player is selected ahead of a play
  // or stop.
  void SelectPlayer(Player*) override { calls.push_back("Begin"); }
  void StartSound(uint32_t n, uint16_t nLoops) override {
    calls.push_back("Play " + std::to_string(n) + " " + std::to_string(nLoops));
  }
  void StopSound(uint32_t n) override { calls.push_back("Stop " + std::to_string(n)); }
  void StopAllSounds() override { calls.push_back("StopAll"); }
  std::vector<std::string> calls;
};

class VexilSound : public vexil_test::ScriptedPlayerTest {
protected:
  void TearDown() override {
    // The handler is a local of the test body and is already gone here, so the pointer is cleared
    // before the base teardown can use it.
    sys->m_pSoundHandler = nullptr;
    ScriptedPlayerTest::TearDown();
  }
};

TEST_F(VexilSound, StartAndStopGoThroughTheHandlerAndNothingHappensWithoutOne) {
  Value sound = s->New("Sound");
  ASSERT_GE(sound.Code(), kTypeFirstClass);
  s->Call(sound, "attachSound", {s->Name("snd")});
  s->Call(sound, "start", {Num(5), Num(70000)});  // no handler: nothing, no failure

  RecordingSounds sounds;
  sys->m_pSoundHandler = &sounds;
  // The sound attached before there was a handler is still attached, so this start plays it. 70000
  // - 65536 = 4464 is the loop count that fits uint16_t; the first argument, 5, does not reach the
  // handler.
  s->Call(sound, "start", {Num(5), Num(70000)});
  EXPECT_EQ(sounds.calls, (std::vector<std::string>{"Begin", "Play 9 4464"}));  // loops kept to 16 bits
  sounds.calls.clear();
  // Three forms of stop: a known name stops that sound, an unknown one reaches the handler with
  // nothing, and no argument stops all. The expected list has a single "Begin", so the bare stop
  // does not select the player first.
  s->Call(sound, "stop", {s->Name("snd")});
  s->Call(sound, "stop", {s->Name("nothing")});
  s->Call(sound, "stop");
  EXPECT_EQ(sounds.calls, (std::vector<std::string>{"Begin", "Stop 9", "StopAll"}));
  sounds.calls.clear();
  // Attaching an unknown name replaces the earlier sound, so the start that follows makes no
  // handler call, not even "Begin".
  s->Call(sound, "attachSound", {s->Name("missing")});
  s->Call(sound, "start", {Num(0), Num(3)});
  EXPECT_TRUE(sounds.calls.empty());

  EXPECT_EQ(ToNumber(s->Call(sound, "getVolume")), 0.0);
  // The write is accepted without failure but does not stick: the member still reads false.
  s->Set(sound, "checkPolicyFile", Bool(true));
  EXPECT_FALSE(ToBoolean(s->Get(sound, "checkPolicyFile")));
  EXPECT_GE(s->Call(sound, "id3").Code(), kTypeObject);
  // Another this answers undefined.
  Value start = s->Get(sound, "start");
  Value r;
  CallValue(sys->m_pInterpreter, start, Int(1), nullptr, 0, r);
  EXPECT_EQ(r.Code(), kTypeUndefined);
}

// --- the timeline movie's classes ----------------------------------------------------------------

class VexilScriptClasses : public vexil_test::TimelineTest {
protected:
  void SetUp() override {
    TimelineTest::SetUp();
    s = std::make_unique<ScriptCalls>(sys);
    // The movie advances once before the root's script object is fetched and the player is made
    // current, so each test starts from a movie already running.
    player->Advance();
    clip = GetScriptObject(Context(), root);
    pPrevious = Context()->MakeCurrent(player);
  }
  void TearDown() override {
    Context()->MakeCurrent(pPrevious);
    sys->m_pTimeZone = nullptr;
    // Members of a fixture live on after TearDown, so script values are dropped here, while the
    // base fixture is still up. The time zone source, a local of one test, is detached for the
    // same reason.
    clip = Value();
    s.reset();
    TimelineTest::TearDown();
  }
  Value Plain() {
    Object* o = NewObject(Context());
    Value v;
    v.AdoptObject(o->Type(), o);
    return v;
  }
  // Calls a method and converts its answer to int32_t. The Date tests rely on this: times are in
  // whole seconds and fit that range.
  int32_t I(const Value& o, const char* pMethod, std::vector<Value> args = {}) {
    return ToInteger(s->Call(o, pMethod, std::move(args)));
  }

  std::unique_ptr<ScriptCalls> s;
  Value clip;
  Player* pPrevious = nullptr;
};

TEST_F(VexilScriptClasses, ColorWorksOnItsClipsTransform) {
  Value kid = s->Get(clip, "kid");
  DisplayObject* d = DisplayObjectOf(kid);
  ASSERT_NE(d, nullptr);
  Value color = s->New("Color", {kid});
  Value t = s->Call(color, "getTransform");
  EXPECT_EQ(s->Number(t, "ra"), 100.0f);
  EXPECT_EQ(s->Number(t, "aa"), 100.0f);
  EXPECT_EQ(s->Number(t, "rb"), 0.0f);
  // setRGB zeroes the colour multipliers and leaves alpha at 256, so the clip shows one flat
  // colour whose parts sit in the add terms, where getRGB finds them.
  s->Call(color, "setRGB", {Int(0xFF8000)});
  EXPECT_EQ(I(color, "getRGB"), 0xFF8000);
  EXPECT_EQ(d->m_localColor.mul[3], 256);
  EXPECT_EQ(d->m_localColor.mul[0], 0);

  // A transform object may name just some of the terms. ra is a percentage, so 50 gives 256 * 50 /
  // 100 = 128; alpha, which is not named, stays at 256. The second pass shows that a null rb
  // leaves the red add term at 0, as a missing one does.
  for (bool bWithNull : {false, true}) {
    s->Call(color, "setRGB", {Int(0)});
    // setRGB has just zeroed this multiplier; it goes back to full so that the 128 below stands
    // for half.
    d->m_localColor.mul[0] = 256;
    Value o = Plain();
    s->Set(o, "ra", Num(50));
    if (bWithNull) {
      Value null;
      null.SetNull();
      s->Set(o, "rb", null);
    }
    s->Call(color, "setTransform", {o});
    EXPECT_EQ(d->m_localColor.mul[0], 128) << bWithNull;
    EXPECT_EQ(d->m_localColor.mul[3], 256) << bWithNull;
    EXPECT_EQ(d->m_localColor.add[0], 0) << bWithNull;
  }
  // The red term is not cut to eight bits when the colour is put together, so a negative one makes
  // the whole answer negative.
  d->m_localColor.add[0] = -1;
  EXPECT_LT(I(color, "getRGB"), 0);  // the sign spills
  // Without a clip target the getters answer 0 and an empty object.
  Value none = s->New("Color", {Int(3)});
  EXPECT_EQ(I(none, "getRGB"), 0);
  EXPECT_EQ(s->Get(s->Call(none, "getTransform"), "ra").Code(), kTypeUndefined);
}

TEST_F(VexilScriptClasses, DateWithoutATimeSource) {
  // With no time source a new Date stands at time 0, which is Thursday 1 January 1970, hence day
  // 4, and its text is empty.
  Value d = s->New("Date");
  EXPECT_EQ(I(d, "getFullYear"), 1970);
  EXPECT_EQ(I(d, "getMonth"), 0);
  EXPECT_EQ(I(d, "getDate"), 1);
  EXPECT_EQ(I(d, "getDay"), 4);
  EXPECT_EQ(I(d, "getTime"), 0);
  EXPECT_EQ(s->Text(s->Call(d, "toString")), "");
  // Months count from 0, so this is 1 February 2014: 16102 days after the epoch, times 86400
  // seconds. The day defaults to 1, and another Date as the argument copies its time.
  Value feb = s->New("Date", {Int(2014), Int(1)});
  EXPECT_EQ(I(feb, "getMonth"), 1);
  EXPECT_EQ(I(feb, "getTime"), 1391212800);
  EXPECT_EQ(I(s->New("Date", {feb}), "getTime"), 1391212800);
  // Days count from 1, so day 3 adds two full days to the start of the month.
  EXPECT_EQ(I(s->New("Date", {Int(2014), Int(1), Int(3), Int(4), Int(5), Int(6)}), "getTime"),
            1391212800 + 2 * 86400 + 4 * 3600 + 5 * 60 + 6);

  s->Call(d, "setTime", {Int(951782400)});  // 2000-02-29
  EXPECT_EQ(I(d, "getUTCDate"), 29);
  EXPECT_EQ(I(d, "getUTCMonth"), 1);
  EXPECT_EQ(I(d, "getUTCFullYear"), 2000);
  // 2001 has no 29 February, so the day runs over into 1 March.
  s->Call(d, "setUTCFullYear", {Int(2001)});
  EXPECT_EQ(I(d, "getUTCMonth"), 2);
  EXPECT_EQ(I(d, "getUTCDate"), 1);
  // setYear adds 1900 to a two-digit year: 99 becomes 1999 and 5 becomes 1905. setFullYear takes
  // 99 as the year itself, some 59 billion seconds before the epoch, so the time is wrapped into
  // 32 bits.
  s->Call(d, "setYear", {Int(99)});
  EXPECT_EQ(I(d, "getFullYear"), 1999);
  s->Call(d, "setYear", {Int(5)});
  EXPECT_EQ(I(d, "getFullYear"), 1905);
  EXPECT_EQ(I(d, "setFullYear", {Int(99)}), WrapTime(DayNumber(99, 2, 1) * 86400));  // outside: wraps

  s->Call(d, "setTime", {Int(1393632000)});  // 2014-03-01
  // Day 0 is the day before the first, so 1 March becomes 28 February. In the same way month 12 is
  // January of the next year.
  s->Call(d, "setUTCDate", {Int(0)});
  EXPECT_EQ(I(d, "getUTCMonth"), 1);
  EXPECT_EQ(I(d, "getUTCDate"), 28);
  s->Call(d, "setUTCMonth", {Int(12)});
  EXPECT_EQ(I(d, "getUTCFullYear"), 2015);
  EXPECT_EQ(I(d, "getUTCMonth"), 0);

  Value cls = s->Get(ValueFromObject(GlobalObject(Context())), "Date");
  // UTC is called on the class itself, not on an instance, and answers the time as a number: 31
  // December 2013 is day 16070.
  const int32_t nEve = ToInteger(s->Call(cls, "UTC", {Int(2013), Int(11), Int(31)}));
  EXPECT_EQ(nEve, 1388448000);
  s->Call(d, "setTime", {Int(nEve)});
  EXPECT_EQ(I(d, "getUTCMonth"), 11);
  EXPECT_EQ(I(d, "getUTCDate"), 31);

  // 12:34:56 on that day. Setting the seconds to 30 takes off 26, and setting only the hours must
  // leave 34 and 56 as they are.
  const int32_t nNoon = nEve + 12 * 3600 + 34 * 60 + 56;
  s->Call(d, "setTime", {Int(nNoon)});
  s->Call(d, "setSeconds", {Int(30)});
  EXPECT_EQ(I(d, "getTime"), nNoon - 26);
  s->Call(d, "setTime", {Int(nNoon)});
  s->Call(d, "setUTCHours", {Int(5)});
  EXPECT_EQ(I(d, "getUTCHours"), 5);
  EXPECT_EQ(I(d, "getUTCMinutes"), 34);
  EXPECT_EQ(I(d, "getUTCSeconds"), 56);
  EXPECT_EQ(I(d, "getMilliseconds"), 0);
  // Time is held in whole seconds, so setting milliseconds changes nothing and answers the current
  // time.
  EXPECT_EQ(I(d, "setMilliseconds", {Int(500)}), I(d, "getTime"));
}

// A clock stopped at 0 in a zone 540 minutes, or nine hours, ahead of UTC. Format writes the raw
// number it is given, which lets a test see which time was passed to it.
class FixedClock : public TimeZoneSource {
public:
  int32_t GetLocalOffset(int64_t) override { return 540; }
  void OnLocalDate(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  int64_t Now() override { return 0; }
  void Format(int64_t n, char* p, size_t nSize) override { std::snprintf(p, nSize, "t%lld", (long long)n); }
};

TEST_F(VexilScriptClasses, DateWithALocalOffset) {
  FixedClock clock;
  sys->m_pTimeZone = &clock;
  Value d = s->New("Date");
  // Time 0 is 09:00 local. The text "t0" shows that Format gets the time without the offset added,
  // which would have given "t32400".
  EXPECT_EQ(I(d, "getHours"), 9);
  EXPECT_EQ(I(d, "getTimezoneOffset"), 540);
  EXPECT_EQ(s->Text(s->Call(d, "toString")), "t0");
  // Local midnight lies nine hours before time 0: -9 * 3600 = -32400.
  s->Call(d, "setHours", {Int(0)});
  EXPECT_EQ(I(d, "getTime"), -32400);
}

// Setters and the UTC function with integers at the ends of the range wrap, never trap.
TEST_F(VexilScriptClasses, DateSettersWithExtremeIntegersWrap) {
  Value d = s->New("Date");
  const char* apSetters[] = {"setFullYear", "setYear", "setMonth", "setDate", "setHours", "setMinutes",
                             "setSeconds", "setUTCFullYear", "setUTCMonth", "setUTCDate", "setUTCHours",
                             "setUTCMinutes", "setUTCSeconds", "setTime"};
  for (int32_t n : {INT32_MAX, INT32_MIN, -1}) {
    for (const char* p : apSetters) {
      // Four arguments fill the optional trailing ones too, and d keeps its time from one setter
      // to the next, so extremes pile up. Only the type of the answer is checked, not its value.
      s->Call(d, p, {Int(n), Int(n), Int(n), Int(n)});
      EXPECT_EQ(s->Call(d, "getFullYear").Code(), kTypeInteger) << p;
    }
    Value cls = s->Get(ValueFromObject(GlobalObject(Context())), "Date");
    EXPECT_EQ(s->Call(cls, "UTC", {Int(n), Int(n), Int(n), Int(n), Int(n), Int(n)}).Code(), kTypeInteger);
  }
  // Month 1 is February: the leap day must survive the trip to a day number and back. The
  // saturating helpers stop at the end of the 64-bit range where the plain result would overflow.
  EXPECT_EQ(CalendarOfDay(DayNumber(2000, 1, 29)).nDate, 29);
  EXPECT_EQ(DayNumber(1970, 0, 1), 0);
  EXPECT_EQ(SaturatingMultiply(INT64_MAX / 2, 3), INT64_MAX);
  EXPECT_EQ(SaturatingAdd(INT64_MIN, -1), INT64_MIN);
}

// --- MovieClipLoader ----------------------------------------------------------------------------

std::vector<std::string> g_events;
// One native function per event, with the kind fixed at compile time, since a plain callback
// carries no state of its own; that is also why the lines go to a global. The first argument is
// skipped, so a progress call with a target, 30 and 30 gives "progress 30 30".
template <int kKind>
void Record(InterpreterContext* c, const Value&, const Value* a, int n, Value& r) {
  static const char* const kNames[] = {"start", "progress", "complete", "init", "error"};
  std::string line = kNames[kKind];
  for (int i = 1; i < n; ++i) {
    const InternedName* p = ToAtom(c, a[i]);
    line += std::string(" ") + (p ? p->Text() : "?");
  }
  g_events.push_back(line);
  r.SetUndefined();
}

class VexilClipLoader : public VexilScriptClasses {
protected:
  void SetUp() override {
    VexilScriptClasses::SetUp();
    g_events.clear();
    listener = Plain();
    const char* apNames[] = {"onLoadStart", "onLoadProgress", "onLoadComplete", "onLoadInit", "onLoadError"};
    // The index ties this list to apNames and to kNames in Record, so all three must keep the same
    // order.
    const NativeCallback apFns[] = {FrameNative<Record<0>>, FrameNative<Record<1>>, FrameNative<Record<2>>,
                                    FrameNative<Record<3>>, FrameNative<Record<4>>};
    for (int i = 0; i < 5; ++i) {
      Value fn;
      fn.SetNative(apFns[i]);
      s->Set(listener, apNames[i], fn);
    }
    loader = s->New("MovieClipLoader");
  }
  void TearDown() override {
    g_events.clear();
    listener = loader = Value();
    VexilScriptClasses::TearDown();
  }
  Value listener, loader;
};

TEST_F(VexilClipLoader, EventsComeInOrderToEachListenerOnce) {
  EXPECT_TRUE(ToBoolean(s->Call(loader, "addListener", {listener})));
  // addListener answers false for a listener already held and for a value that is no object;
  // removeListener does so for one never added.
  EXPECT_FALSE(ToBoolean(s->Call(loader, "addListener", {listener})));
  EXPECT_FALSE(ToBoolean(s->Call(loader, "addListener", {Int(5)})));
  EXPECT_FALSE(ToBoolean(s->Call(loader, "removeListener", {Plain()})));
  Value target = s->Call(clip, "createEmptyMovieClip", {s->Name("target"), Int(4)});
  EXPECT_TRUE(ToBoolean(s->Call(loader, "loadClip", {s->Name("menu"), target})));
  // Only the start event comes from within loadClip; the others wait for the next Advance.
  EXPECT_EQ(g_events, (std::vector<std::string>{"start"}));
  ASSERT_EQ(owner.urls.back(), "menu");
  // Marks the request as loaded in full, 30 of 30, with the movie to show. A single Advance then
  // reports progress, completion and init together, and the target takes on the movie's five
  // frames.
  owner.requests.back()->SetProgress(movie, 30, 30);
  player->Advance();
  EXPECT_EQ(g_events, (std::vector<std::string>{"start", "progress 30 30", "complete 0", "init"}));
  EXPECT_EQ(static_cast<Sprite*>(DisplayObjectOf(target))->GetFrameCount(), 5);
  EXPECT_TRUE(ToBoolean(s->Call(loader, "unloadClip", {target})));
  EXPECT_TRUE(ToBoolean(s->Call(loader, "unloadClip")));
}

TEST_F(VexilClipLoader, RefusedLoadsReportTheirError) {
  s->Call(loader, "addListener", {listener});
  // Refusing the root as target reports an error with no start before it. A target that is no clip
  // at all answers false and reports nothing.
  EXPECT_FALSE(ToBoolean(s->Call(loader, "loadClip", {s->Name("menu"), clip})));  // the root
  EXPECT_EQ(g_events, (std::vector<std::string>{"error URLNotFound 0"}));
  g_events.clear();
  EXPECT_FALSE(ToBoolean(s->Call(loader, "loadClip", {s->Name("menu"), Plain()})));  // not a clip
  EXPECT_TRUE(g_events.empty());
  Value target = s->Call(clip, "createEmptyMovieClip", {s->Name("target"), Int(4)});
  const size_t nRequests = owner.requests.size();
  // Names with a device prefix, a slash or backslash, a parent step, a control character or no
  // text at all are refused before a request is made, which the unchanged request count confirms.
  for (const char* pURL : {"game:menu", "disk:a", "sim:x", "../menu", "a/b", "a\\b", "..", "", "a\x01"}) {
    g_events.clear();
    EXPECT_FALSE(ToBoolean(s->Call(loader, "loadClip", {s->Name(pURL), target}))) << pURL;
    EXPECT_EQ(g_events, (std::vector<std::string>{"error URLNotFound 0"})) << pURL;
  }
  EXPECT_EQ(owner.requests.size(), nRequests);  // never handed to the load service
  // A load the service marks failed.
  g_events.clear();
  // A single dot inside a name is accepted, unlike "..". This load does start, so its error comes
  // only with the next Advance and under a different code.
  ASSERT_TRUE(ToBoolean(s->Call(loader, "loadClip", {s->Name("menu.v2"), target})));
  owner.requests.back()->Fail();
  player->Advance();
  EXPECT_EQ(g_events, (std::vector<std::string>{"start", "error LoadNeverCompleted 0"}));
}

TEST_F(VexilClipLoader, WithoutALoadServiceOnlyRegisteredMoviesLoad) {
  // Without a service, a name is looked up among the registered movies only: "elsewhere" fails at
  // once, while "t" goes through the usual four events.
  sys->m_pStreamOwner = nullptr;
  s->Call(loader, "addListener", {listener});
  Value target = s->Call(clip, "createEmptyMovieClip", {s->Name("target"), Int(4)});
  EXPECT_FALSE(ToBoolean(s->Call(loader, "loadClip", {s->Name("elsewhere"), target})));
  EXPECT_EQ(g_events, (std::vector<std::string>{"error URLNotFound 0"}));
  g_events.clear();
  ASSERT_TRUE(ToBoolean(s->Call(loader, "loadClip", {s->Name("t"), target})));  // the registered movie
  player->Advance();
  ASSERT_EQ(g_events.size(), 4u);
  EXPECT_EQ(g_events[0], "start");
  // rfind at position 0 tests for a prefix; the byte counts depend on the movie's size and are
  // left open.
  EXPECT_EQ(g_events[1].rfind("progress ", 0), 0u);
  EXPECT_EQ(g_events[2], "complete 0");
  EXPECT_EQ(g_events[3], "init");
  EXPECT_EQ(static_cast<Sprite*>(DisplayObjectOf(target))->GetFrameCount(), 5);
  sys->m_pStreamOwner = &owner;
}

TEST_F(VexilClipLoader, GlobalLoadAndUnloadTakeATargetByValueOrByVariableName) {
  Value global = ValueFromObject(GlobalObject(s->c));
  Value target = s->Call(clip, "createEmptyMovieClip", {s->Name("target"), Int(4)});
  s->Set(global, "holder", target);
  const size_t nRequests = owner.requests.size();
  // loadMovie answers undefined whether or not it loads, so refusals show only in the request
  // count checked after these calls.
  for (const char* pURL : {"game:menu", "disk:a", "sim:x", "../menu", "a/b", "a\\b", ".."}) {
    EXPECT_EQ(s->Call(global, "loadMovie", {s->Name(pURL), target}).Code(), kTypeUndefined) << pURL;
  }
  s->Call(global, "loadMovie", {s->Name("menu"), clip});  // the root is not loaded into
  s->Call(global, "loadMovie", {s->Name("menu"), Int(3)});
  s->Call(global, "loadMovie", {s->Name("menu"), s->Name("nowhere")});
  EXPECT_EQ(owner.requests.size(), nRequests);
  // A text target is the name of a global variable: "holder" leads to the clip stored above, while
  // "nowhere" led to nothing.
  s->Call(global, "loadMovie", {s->Name("menu"), s->Name("holder")});
  ASSERT_EQ(owner.requests.size(), nRequests + 1);
  EXPECT_EQ(owner.urls.back(), "menu");
  owner.requests.back()->SetProgress(movie, 30, 30);
  player->Advance();
  Sprite* pTarget = static_cast<Sprite*>(DisplayObjectOf(target));
  EXPECT_EQ(pTarget->GetFrameCount(), 5);
  EXPECT_TRUE(ToBoolean(s->Get(target, "_visible")));
  EXPECT_EQ(s->Call(global, "unloadMovie", {target}).Code(), kTypeUndefined);
  EXPECT_FALSE(ToBoolean(s->Get(target, "_visible")));  // unloaded, waiting for the next frame
  s->Call(global, "unloadMovie", {Plain()});  // not a clip: nothing happens
  s->Call(global, "unloadMovie");
}

// --- Key and Mouse ---------------------------------------------------------------------------------

class PressedKeys : public vexil_test::FakeKeys {
public:
  bool KeyWentDown() override { return bDown; }
  // As int16_t this is -1; getCode must answer 65535, so the code has to be widened without its
  // sign.
  int16_t GetLastKeyCode() override { return int16_t(0xFFFF); }
  bool bDown = false;
};
int g_nKeyCalls = 0;
void CountKey(InterpreterContext*, const Value&, const Value*, int, Value& r) {
  ++g_nKeyCalls;
  r.SetUndefined();
}

TEST_F(VexilScriptClasses, KeyReadsTheKeyInputAndCallsEachListenerOnce) {
  Value key = ValueFromObject(nullptr);
  key = s->Get(ValueFromObject(GlobalObject(Context())), "Key");
  ASSERT_GE(key.Code(), kTypeFirstClass);
  EXPECT_EQ(s->Get(key, "toString").Code(), kTypeUndefined);  // no prototype
  EXPECT_EQ(ToInteger(s->Get(key, "ENTER")), 13);
  keys.nDown = 65;
  // 65601 is 65536 + 65, so cut to 16 bits it tests key 65, the one held down.
  EXPECT_TRUE(ToBoolean(s->Call(key, "isDown", {Int(65601)})));
  EXPECT_FALSE(ToBoolean(s->Call(key, "isDown")));
  keys.nDown = 0;
  EXPECT_TRUE(ToBoolean(s->Call(key, "isDown")));  // undefined tests code 0

  PressedKeys pressed;
  player->m_pKeyInput = &pressed;
  EXPECT_EQ(ToInteger(s->Call(key, "getCode")), 0xFFFF);  // zero-extended
  Value l = Plain();
  Value fn;
  fn.SetNative(FrameNative<CountKey>);
  s->Set(l, "onKeyDown", fn);
  g_nKeyCalls = 0;
  // Four adds leave two entries: the repeated listener is kept once, and the number and the name
  // together leave one null.
  EXPECT_EQ(s->Call(key, "addListener", {l}).Code(), kTypeUndefined);
  s->Call(key, "addListener", {l});
  s->Call(key, "addListener", {Int(5)});
  s->Call(key, "addListener", {s->Name("x")});
  Value listed = s->Get(key, "_listeners");
  ASSERT_EQ(listed.Code(), kTypeArray);
  ASSERT_EQ(static_cast<Array*>(listed.u.pObject)->Length(), 2u);
  EXPECT_EQ(ArrayGetElement(static_cast<Array*>(listed.u.pObject), 1).Code(), kTypeNull);
  pressed.bDown = true;
  // One Advance with a key down calls the listener once and passes over the null entry.
  player->Advance();
  EXPECT_EQ(g_nKeyCalls, 1);
  // A name counts as null here as well, so "y" matches the entry left by the earlier calls and
  // removes it.
  EXPECT_TRUE(ToBoolean(s->Call(key, "removeListener", {s->Name("y")})));  // the empty entry
  EXPECT_TRUE(ToBoolean(s->Call(key, "removeListener", {l})));
  EXPECT_FALSE(ToBoolean(s->Call(key, "removeListener", {l})));
  // pressed ends with this test, so the player goes back to the fixture's keys first.
  player->m_pKeyInput = &keys;
}

class ShowingPointer : public PointerInput {
public:
  bool PointerMoved() override { return false; }
  bool ButtonWentDown() override { return false; }
  bool ButtonWentUp() override { return false; }
  float GetPointerX() override { return 0; }
  float GetPointerY() override { return 0; }
  // Above 127 on purpose of the check: read as a signed byte, 200 would come out as -56.
  uint8_t ShowPointer() override { return 200; }
  uint8_t HidePointer() override { return 7; }
};

TEST_F(VexilScriptClasses, MouseShowAndHideAnswerZeroWithoutAPointer) {
  Value mouse = s->Get(ValueFromObject(GlobalObject(Context())), "Mouse");
  ASSERT_EQ(player->m_pPointerInput, nullptr);
  // With no pointer attached the answer is still an integer 0, not undefined.
  EXPECT_EQ(s->Call(mouse, "hide").Code(), kTypeInteger);
  EXPECT_EQ(ToInteger(s->Call(mouse, "hide")), 0);
  EXPECT_EQ(ToInteger(s->Call(mouse, "show")), 0);
  ShowingPointer pointer;
  player->m_pPointerInput = &pointer;
  EXPECT_EQ(ToInteger(s->Call(mouse, "show")), 200);
  EXPECT_EQ(ToInteger(s->Call(mouse, "hide")), 7);
  // Detached before the local pointer object ends; the listener calls below work without one.
  player->m_pPointerInput = nullptr;
  Value l = Plain();
  s->Call(mouse, "addListener", {l});
  EXPECT_TRUE(ToBoolean(s->Call(mouse, "removeListener", {l})));
  EXPECT_FALSE(ToBoolean(s->Call(mouse, "removeListener", {l})));
}

}  // namespace
