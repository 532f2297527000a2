// Probes of what no movie script may do to the player: hang it or crash it. Each row is a script
// (or the drop of what scripts built) that either ends by itself or is ended by a limit of its
// run, counted and traced with the movie and the limit's name, within the work its budget counts.
// Each probe's CPU time is printed and, with ORV_TIME_BOUNDS=1, bounded to 50 ms (scaled by
// kSanitizerSlowdown under ASan and UBSan, ./orv.sh asan).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "vexil/DisplayObject.h"
#include "vexil/Interpreter.h"
#include "vexil/Object.h"
#include "vexil/PlayerFixture.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/Date.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Key.h"
#include "vexil/builtin/Mouse.h"
#include "vexil/builtin/MovieClipLoader.h"
#include "vexil/builtin/SoundColor.h"

using namespace vexil;
using vexil_test::PlayerTest;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double kSanitizerSlowdown = 8.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kSanitizerSlowdown = 8.0;
#else
constexpr double kSanitizerSlowdown = 1.0;
#endif
#else
constexpr double kSanitizerSlowdown = 1.0;
#endif
constexpr double kCpuBoundMs = 50.0;

// The CPU bounds are figures of the machine the test runs on: they are checked only with
// ORV_TIME_BOUNDS=1 (the CTest entry orv_vexil_limit_probe_times, label timing, outside the
// suite's run); the table prints them always. Every probe bounds the work its budget counts.
bool TimeBounded() {
  const char* p = std::getenv("ORV_TIME_BOUNDS");
  return p && std::strcmp(p, "1") == 0;
}
void ExpectCpuWithin(double ms, double boundMs, const std::string& what) {
  if (TimeBounded()) EXPECT_LE(ms, boundMs) << what;
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The strings of the probes' movie, by index.
enum Str : uint16_t {
  kHead, kN, kProto, kI, kS, kT, kIndexOf, kLastIndexOf, kSplit, kJoin, kSort, kArray, kA, kEmpty, kLength,
  kDone, kCharAt, kConcat, kX, kUnshift, kShift, kReverse, kSlice, kSplice, kToUpper, kY, kD, kParseInt, kStrCount
};
const char* const kStrings[] = {"head", "n", "__proto__", "i", "s", "t", "indexOf", "lastIndexOf", "split",
                                "join", "sort", "Array", "a", "", "length", "done", "charAt", "concat", "x",
                                "unshift", "shift", "reverse", "slice", "splice", "toUpperCase", "y", "d", "parseInt"};
static_assert(sizeof kStrings / sizeof kStrings[0] == kStrCount, "one text a string");

struct Code {
  std::vector<uint8_t> b;
  Code& Op(uint8_t op) { b.push_back(op); return *this; }
  Code& Long(uint8_t op, const std::vector<uint8_t>& d) {
    b.push_back(op);
    b.push_back(uint8_t(d.size()));
    b.push_back(uint8_t(d.size() >> 8));
    b.insert(b.end(), d.begin(), d.end());
    return *this;
  }
  Code& S(uint16_t i) { return Long(0x96, {0, uint8_t(i), uint8_t(i >> 8)}); }
  Code& I(int32_t n) {
    std::vector<uint8_t> d{7, 0, 0, 0, 0};
    std::memcpy(d.data() + 1, &n, 4);
    return Long(0x96, d);
  }
  Code& D(double v) {
    std::vector<uint8_t> d(9, 6);
    std::memcpy(d.data() + 1, &v, 8);
    return Long(0x96, d);
  }
  Code& Get(uint16_t name) { return S(name).Op(0x1C); }
  // o.name(args...) with the result left on the stack; each arg is pushed by its code.
  Code& Call(uint16_t object, uint16_t name, std::vector<Code> args = {}) {
    for (size_t k = args.size(); k-- > 0;) Add(args[k]);
    I(int32_t(args.size()));
    Get(object);
    return S(name).Op(0x52);
  }
  Code& Add(const Code& o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
  // A jump back to the start: the block loops until a limit ends it.
  Code& Forever() {
    const int16_t n = int16_t(-int32_t(b.size() + 5));
    return Long(0x99, {uint8_t(n), uint8_t(uint16_t(n) >> 8)});
  }
  // The body n times (a counter in "i").
  static Code Times(int32_t n, const Code& body) {
    Code c;
    c.S(kI).I(n).Op(0x1D);
    const size_t nStart = c.b.size();
    c.Add(body);
    c.S(kI).Get(kI).Op(0x51).Op(0x1D);
    c.I(0).Get(kI).Op(0x48);
    const int16_t k = int16_t(int64_t(nStart) - int64_t(c.b.size() + 5));
    return c.Long(0x9D, {uint8_t(k), uint8_t(uint16_t(k) >> 8)});
  }
};

struct Traces : TraceOutput {
  void Trace(const char* p) override { lines.push_back(p); }
  std::vector<std::string> lines;
};

class VexilLimitProbes : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    Bind();
  }
  void Bind() {
    c = sys->m_pInterpreter;
    names.clear();
    for (const char* p : kStrings) names.push_back(sys->InternName(p));
    md = {};
    md.nStrings = uint32_t(names.size());
    md.ppInternedStrings = names.data();
    sys->m_pTrace = &traces;
    pPrevious = c->MakeCurrent(player);
  }
  // The probes' movie in a new library instance on the allocator, as the fixture's own.
  void Open(MemoryAllocator* pAllocator) {
    sys = CreateSystem(pAllocator);
    ASSERT_NE(sys, nullptr);
    sys->m_pRenderer = &renderer;
    movie = sys->LoadMovie("1", image.data(), image.size(), 0);
    ASSERT_NE(movie, nullptr);
    player = sys->CreatePlayer(movie, 0);
    ASSERT_NE(player, nullptr);
    root = player->GetRootObject();
    Bind();
  }
  void Close() {
    c->MakeCurrent(pPrevious);
    sys->m_pTrace = nullptr;
    EXPECT_TRUE(DestroySystem(sys));
    sys = nullptr;
  }
  void TearDown() override {
    c->MakeCurrent(pPrevious);
    sys->m_pTrace = nullptr;
    c->m_stack.Clear();
    PlayerTest::TearDown();
  }

  struct Outcome {
    double ms = 0;
    uint32_t nErrors = 0;  // limit ends counted by the run
    std::vector<std::string> traces;
  };
  // One frame block on the root clip, as a movie's frame runs it.
  Outcome Run(const Code& code) {
    Outcome o;
    const uint32_t nErrors = c->m_nLimitErrors;
    const size_t nTraces = traces.lines.size();
    const double t0 = CpuMs();
    RunFrameActions(c, &md, code.b.data(), uint32_t(code.b.size()), root);
    o.ms = CpuMs() - t0;
    o.nErrors = c->m_nLimitErrors - nErrors;
    o.traces.assign(traces.lines.begin() + long(nTraces), traces.lines.end());
    return o;
  }
  Value Variable(uint16_t name) {
    Object* o = static_cast<Object*>(root->GetScriptObject().u.pObject);
    bool bFound = false;
    return o ? o->GetMember(names[name], &bFound) : Value();
  }
  void SetVariable(uint16_t name, const Value& v) {
    // The clip's object is made by its first block.
    if (root->GetScriptObject().Code() < kTypeObject) Run(Code().I(0).Op(0x17));
    Object* o = static_cast<Object*>(root->GetScriptObject().u.pObject);
    ASSERT_NE(o, nullptr);
    DefineOwnMember(names[name], o, v);
  }
  // The largest text a movie may make (String::kMaxLength bytes) of the letter, ending with the
  // last byte given.
  Value LargestText(char ch, char last, size_t n = String::kMaxLength) {
    std::string t(n, ch);
    t.back() = last;
    String* s = NewString(c, t.data(), t.size());
    Value v;
    if (s) v.AdoptObject(TypeTable(kTypeString), s);
    return v;
  }
  // Checks the probe's end: within the CPU bound, and when a limit ended it (pLimit, "" for any
  // limit), counted once and traced with the limit's name and the movie ("1").
  void ExpectBounded(const char* pWhat, const Outcome& o, const char* pLimit) {
    // The probe table, as the runs went: CPU time and how each ended.
    std::printf("probe | %-58s | %8.2f ms | %s\n", pWhat, o.ms, o.traces.empty() ? "ended by itself" : o.traces[0].c_str());
    ExpectCpuWithin(o.ms, kCpuBoundMs * kSanitizerSlowdown, pWhat);
    if (!pLimit) {
      EXPECT_EQ(o.nErrors, 0u) << pWhat;
      EXPECT_TRUE(o.traces.empty()) << pWhat;
      return;
    }
    EXPECT_EQ(o.nErrors, 1u) << pWhat;
    ASSERT_EQ(o.traces.size(), 1u) << pWhat;
    const std::string& t = o.traces[0];
    if (*pLimit) {
      EXPECT_EQ(t, std::string("action limit: ") + pLimit + " in movie 1") << pWhat;
    } else {
      EXPECT_EQ(t.rfind("action limit: ", 0), 0u) << t;
      EXPECT_NE(t.find(" in movie 1"), std::string::npos) << t;
    }
  }

  InterpreterContext* c = nullptr;
  std::vector<const InternedName*> names;
  MovieData md;
  Traces traces;
  Player* pPrevious = nullptr;
};

// Chains of 10^6 objects linked by a member, by the prototype and by an array element, built over
// frame blocks each inside its budgets, then dropped by a script, or left to the movie's close.
TEST_F(VexilLimitProbes, ChainsOfAMillionObjectsAreDroppedAndClosedWithoutDeepCalls) {
  struct Row {
    const char* pWhat;
    Code link;  // head = <a new object linking the old head>
  };
  const Row kRows[] = {
      {"member", Code().S(kHead).S(kN).Get(kHead).I(1).Op(0x43).Op(0x1D)},
      {"prototype", Code().S(kHead).S(kProto).Get(kHead).I(1).Op(0x43).Op(0x1D)},
      {"array", Code().S(kHead).Get(kHead).I(1).Op(0x42).Op(0x1D)},
  };
  constexpr int32_t kChain = 1000000, kPerBlock = 40000;
  // A chain of 10^6 objects holds about 210 MB: more than a player's own budget.
  c->m_nPlayerMemoryBudget = size_t{1} << 30;
  for (bool bClose : {false, true}) {
    for (const Row& row : kRows) {
      SCOPED_TRACE(std::string(row.pWhat) + (bClose ? ", closed with the movie" : ", dropped"));
      for (int32_t n = 0; n < kChain; n += kPerBlock) {
        const Outcome o = Run(Code::Times(kPerBlock, row.link));
        ASSERT_EQ(o.nErrors, 0u) << "the build stays inside each block's budgets";
      }
      ASSERT_GE(Variable(kHead).Code(), kTypeObject);
      if (!bClose) {
        // head = null
        const Outcome o = Run(Code().S(kHead).Op(0x96).Op(1).Op(0).Op(2).Op(0x1D));
        ExpectBounded((std::string("chain of 10^6 by ") + row.pWhat + ": head = null").c_str(), o, nullptr);
        EXPECT_EQ(Variable(kHead).Code(), kTypeNull);
        // The rest of the chain ends a slice a player step.
        for (int nSteps = 0; RunWaitingEnds(0) > 0; ++nSteps) {
          ASSERT_LT(nSteps, kChain / int32_t(kEndsPerStep) + 2);
          const double t0 = CpuMs();
          player->Advance();
          const double fStep = CpuMs() - t0;
          std::printf("probe | %-58s | %8.2f ms | %s\n", (std::string("chain of 10^6 by ") + row.pWhat + ": a step's slice").c_str(),
                      fStep, "player step");
          ExpectCpuWithin(fStep, kCpuBoundMs * kSanitizerSlowdown, "a step's slice");
        }
        continue;
      }
      const double t0 = CpuMs();
      ASSERT_TRUE(sys->DestroyPlayer(player));
      const double fClose = CpuMs() - t0;
      std::printf("probe | %-58s | %8.2f ms | %s\n", (std::string("chain of 10^6 by ") + row.pWhat + ": movie closed").c_str(),
                  fClose, "the rest waits for the next steps");
      ExpectCpuWithin(fClose, kCpuBoundMs * kSanitizerSlowdown, "the close");
      // What is left of the chain ends at the next steps or with the library instance; here at
      // once, all of it (the collector and the tear-down do so too).
      const double t1 = CpuMs();
      RunAllWaitingEnds();
      EXPECT_EQ(RunWaitingEnds(0), 0u);
      const double fAll = CpuMs() - t1;
      std::printf("probe | %-58s | %8.2f ms | %s\n", (std::string("chain of 10^6 by ") + row.pWhat + ": the rest at once").c_str(),
                  fAll, "(not a script run)");
      ExpectCpuWithin(fAll, 8 * kCpuBoundMs * kSanitizerSlowdown, "the whole chain");
      // A new player of the movie for the next row.
      player = sys->CreatePlayer(movie, 0);
      ASSERT_NE(player, nullptr);
      root = player->GetRootObject();
      c->MakeCurrent(player);
    }
  }
}

// Counts the blocks it hands out and takes back, without the fixture's map of every block (whose
// own cost would dwarf a wholesale release).
struct TallyAllocator : MemoryAllocator {
  void* Allocate(size_t nSize) override {
    void* p = std::malloc(nSize);
    if (p) ++nLive;
    return p;
  }
  void Free(void* p) override {
    if (!p) return;
    --nLive;
    std::free(p);
  }
  int64_t nLive = 0;
};

// A screen movie's close, as the game does it (the player destroyed, the movie unloaded, the
// library instance destroyed) while the movie's variables hold long chains: what the player's
// tear-down leaves goes back with the instance's memory wholesale, every block the instance took
// goes back to its allocator, and the ends run are at most one slice, whatever the chain's length.
TEST_F(VexilLimitProbes, ChainsGoWholesaleWithTheirLibraryInstance) {
  struct Row {
    const char* pWhat;
    Code link;
    int32_t nChain, nPerBlock;
  };
  // head = [head, 1, ..., 20]: every link also holds its element storage from the allocator.
  Code wide = Code().S(kHead);
  for (int32_t k = 20; k > 0; --k) wide.I(k);
  wide.Get(kHead).I(21).Op(0x42).Op(0x1D);
  const Row kRows[] = {
      {"a chain of 10^6 by member", Code().S(kHead).S(kN).Get(kHead).I(1).Op(0x43).Op(0x1D), 1000000, 40000},
      {"a chain of 10^5 arrays of 21 elements", wide, 100000, 10000},
  };
  // The fixture's instance goes first; each row has an instance of its own on a tally.
  Close();
  EXPECT_TRUE(backing.live.empty());
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pWhat);
    TallyAllocator tally;
    Open(&tally);
    c->m_nPlayerMemoryBudget = size_t{1} << 30;
    for (int32_t n = 0; n < row.nChain; n += row.nPerBlock) {
      const Outcome o = Run(Code::Times(std::min(row.nPerBlock, row.nChain - n), row.link));
      ASSERT_EQ(o.nErrors, 0u) << "the build stays inside each block's budgets";
    }
    ASSERT_GE(Variable(kHead).Code(), kTypeObject);
    c->MakeCurrent(pPrevious);
    sys->m_pTrace = nullptr;
    const uint64_t nEnds = EndsRunOnThread();
    const double t0 = CpuMs();
    ASSERT_TRUE(sys->DestroyPlayer(player));
    EXPECT_TRUE(sys->UnloadMovie("1"));
    ASSERT_TRUE(DestroySystem(sys));
    const double fClose = CpuMs() - t0;
    sys = nullptr;
    const uint64_t nRun = EndsRunOnThread() - nEnds;
    std::printf("probe | %-58s | %8.2f ms | %llu ends run\n", (std::string(row.pWhat) + ": movie and instance closed").c_str(),
                fClose, static_cast<unsigned long long>(nRun));
    ExpectCpuWithin(fClose, kCpuBoundMs * kSanitizerSlowdown, "the close");
    EXPECT_LE(nRun, kEndsPerStep) << "the chain was ended object by object";
    EXPECT_EQ(RunWaitingEnds(0), 0u);
    EXPECT_EQ(tally.nLive, 0) << "blocks the instance did not give back";
  }
  Open(&backing);
}

// Rotations of huge finite angles are reduced by a remainder, not by steps of 360.
TEST_F(VexilLimitProbes, HugeRotationsEndAndReadBackInRange) {
  for (double d : {1e10, -1e10, 3.4e38, -3.4e38, 8589934592.0 + 90.0, 540.0, -540.0, 190.0, -190.0, 180.0}) {
    SCOPED_TRACE(d);
    // _rotation = d (the target "" is the block's clip), then the read back.
    const Outcome o = Run(Code().S(kEmpty).I(10).D(d).Op(0x23));
    char ac[48];
    std::snprintf(ac, sizeof ac, "_rotation = %g", d);
    ExpectBounded(ac, o, nullptr);
    const float r = root->GetRotation();
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_LE(r, 180.0f + 1e-3f);
    EXPECT_GE(r, -180.0f - 1e-3f);
    // The remainder gives what exact steps of 360 would.
    const float f = float(d);
    double want = std::fmod(double(f), 360.0);
    if (want > 180.0) want -= 360.0;
    if (want < -180.0) want += 360.0;
    EXPECT_NEAR(r, want, 1e-2);
  }
}

// Searches, splits, joins and sorts of the largest texts and arrays a movie may make, each in a
// block that repeats it until a limit ends it: the natives charge what they scan, copy and sort
// to the run's step budget, so the block ends by the budget, soon.
TEST_F(VexilLimitProbes, NativesOnTheLargestTextsAndArraysEndByTheBudget) {
  // s and y: 1 MiB of "a" (two texts); t: 1 KiB of "a" ending "b" (every position a near match);
  // x: 1 MiB "a" ending "b"; d: 1 MiB of the digit 1.
  SetVariable(kS, LargestText('a', 'a'));
  SetVariable(kT, LargestText('a', 'b', 1024));
  SetVariable(kX, LargestText('a', 'b'));
  SetVariable(kY, LargestText('a', 'a'));
  SetVariable(kD, LargestText('1', '1'));
  // a: the largest array (Array::kMaxLength elements, of numbers).
  Array* pArray = NewArray(c, int32_t(Array::kMaxLength) - 1);
  ASSERT_NE(pArray, nullptr);
  for (uint32_t i = 0; i < pArray->Length(); ++i) pArray->Elements()[i].SetInteger(int32_t(i * 7919u % 1000u));
  Value array;
  array.AdoptObject(pArray->Type(), pArray);
  SetVariable(kA, array);
  const Code one = Code().I(1);
  // The least a call must charge: a whole text read (1 MiB at kBytesPerStep a step) or a whole
  // array's elements (at kElementsPerStep a step); 0 for a call of fixed cost.
  constexpr uint64_t kText = String::kMaxLength / InterpreterContext::kBytesPerStep;
  constexpr uint64_t kElements = Array::kMaxLength / InterpreterContext::kElementsPerStep;
  struct Row {
    const char* pWhat;
    Code body;            // one pass; the block counts its passes in "i" and repeats them
    const char* pLimit;   // the limit that ends it ("": whichever comes first)
    uint64_t nLeastSteps;  // the steps a pass must be charged at least
  };
  const Row kRows[] = {
      {"s.indexOf(t)", Code().Call(kS, kIndexOf, {Code().Get(kT)}).Op(0x17), "step budget", kText},
      {"s.lastIndexOf(t)", Code().Call(kS, kLastIndexOf, {Code().Get(kT)}).Op(0x17), "step budget", kText},
      {"x.indexOf(t), found at the end", Code().Call(kX, kIndexOf, {Code().Get(kT)}).Op(0x17), "step budget", kText},
      {"s.charAt(1000000)", Code().Call(kS, kCharAt, {Code().I(1000000)}).Op(0x17), "step budget", 0},
      {"s.length", Code().Get(kS).S(kLength).Op(0x4E).Op(0x17), "step budget", 0},
      {"s.split(\"\")", Code().Call(kS, kSplit, {Code().S(kEmpty)}).Op(0x17), "", kText},
      {"s.split(\"a\")", Code().Call(kS, kSplit, {Code().S(kA)}).Op(0x17), "", kText},
      {"x.split(t)", Code().Call(kX, kSplit, {Code().Get(kT)}).Op(0x17), "step budget", kText},
      {"s.toUpperCase()", Code().Call(kS, kToUpper).Op(0x17), "", kText},
      {"s < x", Code().Get(kS).Get(kX).Op(0x29).Op(0x17), "step budget", kText},
      {"s == y (equal texts)", Code().Get(kS).Get(kY).Op(0x49).Op(0x17), "step budget", kText},
      {"s < y (typed)", Code().Get(kS).Get(kY).Op(0x48).Op(0x17), "step budget", kText},
      {"d * 1 (1 MiB of digits)", Code().Get(kD).I(1).Op(0x0C).Op(0x17), "step budget", kText},
      // parseInt reads the digits up to its clamp (ten or so), not the whole text.
      {"parseInt(d)", Code().Get(kD).I(1).S(kParseInt).Op(0x3D).Op(0x17), "step budget", 0},
      {"a.join()", Code().Call(kA, kJoin).Op(0x17), "step budget", kElements},
      {"a.sort()", Code().Call(kA, kSort).Op(0x17), "step budget", kElements},
      {"a.sort(16) (numeric)", Code().Call(kA, kSort, {Code().I(16)}).Op(0x17), "step budget", kElements},
      {"new Array(1048576).sort()", Code().I(0).I(1048576).I(1).S(kArray).Op(0x40).S(kSort).Op(0x52).Op(0x17),
       "step budget", kElements},
      {"a.reverse()", Code().Call(kA, kReverse).Op(0x17), "step budget", kElements},
      {"a.slice(0)", Code().Call(kA, kSlice, {Code().I(0)}).Op(0x17), "", kElements},
      {"a.concat(a)", Code().Call(kA, kConcat, {Code().Get(kA)}).Op(0x17), "", kElements},
      {"a.unshift(1); a.shift()", Code().Call(kA, kUnshift, {one}).Op(0x17).Call(kA, kShift).Op(0x17),
       "step budget", kElements},
      {"a.splice(1, 0, 1, 1, 1); a.splice(1, 3)",
       Code().Call(kA, kSplice, {Code().I(1), Code().I(0), one, one, one}).Op(0x17)
           .Call(kA, kSplice, {Code().I(1), Code().I(3)}).Op(0x17),
       "step budget", kElements},
      {"a.length = 0; a.length = 1048575 (a fresh array each block)",
       Code().Get(kA).S(kLength).I(0).Op(0x4F).Get(kA).S(kLength).I(1048575).Op(0x4F), "step budget", kElements},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pWhat);
    // i = 0; then forever: i++, the pass.
    Value zero;
    zero.SetInteger(0);
    SetVariable(kI, zero);
    const Code block = Code().S(kI).Get(kI).Op(0x50).Op(0x1D).Add(row.body).Forever();
    Outcome o = Run(block);
    // A run slowed by the machine's load (other processes on the core's sibling) is taken again.
    if (TimeBounded() && o.ms > kCpuBoundMs * kSanitizerSlowdown) {
      SetVariable(kI, zero);
      o = Run(block);
    }
    ExpectBounded(row.pWhat, o, row.pLimit);
    // The work the budget counted: a pass charged what it read, copied or sorted, so the budget
    // ends the block within the passes it pays for (a pass charged as one step would run
    // hundreds of thousands of times).
    const Value passes = Variable(kI);
    ASSERT_EQ(passes.Code(), kTypeInteger);
    std::printf("probe | %-58s | %8d passes\n", row.pWhat, passes.u.i);
    EXPECT_GE(passes.u.i, 1);
    if (row.nLeastSteps)
      EXPECT_LE(uint64_t(passes.u.i), kActionStepBudget / row.nLeastSteps + 1) << "passes of at least "
                                                                                  << row.nLeastSteps << " steps";
    // The array is the same for every row.
    if (Variable(kA).Code() != kTypeArray || static_cast<Array*>(Variable(kA).u.pObject)->Length() != pArray->Length()) {
      pArray = NewArray(c, int32_t(Array::kMaxLength) - 1);
      ASSERT_NE(pArray, nullptr);
      Value v;
      v.AdoptObject(pArray->Type(), pArray);
      SetVariable(kA, v);
    }
  }
}

// Ends by the step budget, the nesting depth, the value stack and a refused allocation are each
// counted and traced with the movie and the limit's name.
TEST_F(VexilLimitProbes, EveryLimitEndIsCountedAndTraced) {
  struct Row {
    const char* pWhat;
    Code code;
    const char* pLimit;
  };
  // function head() { head(); }  (DefineFunction2 of no parameters)
  Code recurse;
  {
    Code body = Code().I(0).S(kHead).Op(0x3D);
    recurse.Long(0x9B, {uint8_t(kHead), 0, 0, 0, uint8_t(body.b.size()), 0}).Add(body);
    recurse.I(0).S(kHead).Op(0x3D);
  }
  const Row kRows[] = {
      {"a jump to itself", Code().Long(0x99, {0xFB, 0xFF}), "step budget"},
      {"recursion", recurse, "nesting depth"},
      {"pushes", Code().I(1).Forever(), "value stack"},
      {"texts doubled", Code().Get(kS).Op(0x4C).Op(0x21).Long(0x99, {0xF9, 0xFF}), "text length"},
      {"arrays past the memory budget",
       Code().S(kHead).I(1048575).I(1).S(kArray).Op(0x40).Op(0x1D).S(kN).Get(kHead).Op(0x1D).Forever(), "memory"},
  };
  SetVariable(kS, LargestText('a', 'a', 1000));
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pWhat);
    ExpectBounded(row.pWhat, Run(row.code), row.pLimit);
  }
}

// The player's memory budget holds over its runs: frames that each keep a 16 MiB array end at
// the budget with its traced error, and what a frame lets go makes room again.
TEST_F(VexilLimitProbes, ArraysKeptFrameAfterFrameEndAtThePlayersBudget) {
  MemoryContext* m = c->Memory();
  const size_t nStart = m->GetLiveBytes();
  size_t nEnded = 0, nKept = 0;
  double dWorstMs = 0;
  for (int32_t i = 0; i < 100; ++i) {
    // d<i> = new Array(1048575)
    const Outcome o = Run(Code().S(kD).I(i).Op(0x21).I(1048575).I(1).S(kArray).Op(0x40).Op(0x1D));
    dWorstMs = std::max(dWorstMs, o.ms);
    if (o.nErrors == 0) {
      ++nKept;
      continue;
    }
    ++nEnded;
    ASSERT_EQ(o.traces.size(), 1u);
    EXPECT_EQ(o.traces[0], "action limit: player memory in movie 1");
  }
  std::printf("probe | 100 frames keeping a 16 MiB array | worst %.2f ms | %zu kept, %zu ended\n", dWorstMs,
              nKept, nEnded);
  EXPECT_EQ(nKept, kPlayerMemoryBudget / (16u << 20) - 1);
  EXPECT_EQ(nEnded, 100u - nKept);
  EXPECT_LE(m->GetLiveBytes(), nStart + kPlayerMemoryBudget);
  EXPECT_EQ(player->State().nLiveBytes <= kPlayerMemoryBudget, true);
  ExpectCpuWithin(dWorstMs, kCpuBoundMs * kSanitizerSlowdown, "the worst frame");
  // A frame drops one array: the next may keep one again.
  Run(Code().S(kD).I(0).Op(0x21).Long(0x96, {3}).Op(0x1D));
  const Outcome o = Run(Code().S(kD).I(200).Op(0x21).I(1048575).I(1).S(kArray).Op(0x40).Op(0x1D));
  EXPECT_EQ(o.nErrors, 0u);
}

// A store past the end, the constructor of a length and the length setter grow an array alike:
// the new elements are null (the array's element rule).
TEST_F(VexilLimitProbes, ArrayGrowthByEachWayReadsTheSame) {
  // a = []; a[3] = 7;   head = new Array(4);   n = []; n.length = 4;
  Code code;
  code.S(kA).I(0).Op(0x42).Op(0x1D).Get(kA).I(3).I(7).Op(0x4F);
  code.S(kHead).I(4).I(1).S(kArray).Op(0x40).Op(0x1D);
  code.S(kN).I(0).Op(0x42).Op(0x1D).Get(kN).S(kLength).I(4).Op(0x4F);
  ExpectBounded("growth", Run(code), nullptr);
  for (uint16_t name : {kA, kHead, kN}) {
    const Value v = Variable(name);
    ASSERT_EQ(v.Code(), kTypeArray) << kStrings[name];
    auto* p = static_cast<Array*>(v.u.pObject);
    ASSERT_EQ(p->Length(), 4u) << kStrings[name];
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(p->Elements()[i].Code(), kTypeNull) << kStrings[name] << " " << i;
  }
}

// A movie that keeps nothing may read names it makes up as often as it likes: 60 frames each reading
// 20,000 new computed names as variables and as members of an object end by themselves, and the name
// table and the player's memory stay as they were. Writing such a name still files it.
TEST_F(VexilLimitProbes, ReadingComputedNamesKeepsNothing) {
  Object* pObject = NewObject(c);
  ASSERT_NE(pObject, nullptr);
  SetVariable(kT, ValueFromObject(pObject));
  Release(pObject);
  const uint32_t nNames = c->Names().Count();
  const size_t nLive = player->State().nLiveBytes;
  for (int32_t f = 0; f < 60; ++f) {
    // "d" + (f * 20000 + i): read as a variable, then as a member of t.
    Code name;
    name.S(kD).I(f * 20000).Get(kI).Op(0x47).Op(0x21);
    Code body;
    body.Add(name).Op(0x1C).Op(0x17).Get(kT).Add(name).Op(0x4E).Op(0x17);
    const Outcome o = Run(Code::Times(20000, body));
    ASSERT_EQ(o.nErrors, 0u) << "frame " << f << ": " << (o.traces.empty() ? "" : o.traces[0]);
  }
  EXPECT_EQ(c->Names().Count(), nNames);
  EXPECT_LE(player->State().nLiveBytes, nLive + 4096);
  // d123 = 1; then d123 reads back.
  Run(Code().S(kD).I(123).Op(0x21).I(1).Op(0x1D));
  EXPECT_EQ(c->Names().Count(), nNames + 1);
  const Outcome o = Run(Code().S(kN).S(kD).I(123).Op(0x21).Op(0x1C).Op(0x1D));
  EXPECT_EQ(o.nErrors, 0u);
  EXPECT_EQ(ToInteger(Variable(kN)), 1);
}

// The dynamic classes' type codes, in the order the movie format numbers them.
TEST(VexilTypeCodes, FollowTheMovieFormatsOrder) {
  EXPECT_EQ(ColorTransformType()->nCode, 21);
  EXPECT_EQ(MatrixType()->nCode, 22);
  EXPECT_EQ(PointType()->nCode, 23);
  EXPECT_EQ(RectangleType()->nCode, 24);
  EXPECT_EQ(TransformType()->nCode, 25);
  EXPECT_EQ(SoundType()->nCode, 26);
  EXPECT_EQ(ColorType()->nCode, 27);
  EXPECT_EQ(DateType()->nCode, 28);
  EXPECT_EQ(MovieClipLoaderType()->nCode, 29);
  EXPECT_EQ(KeyType()->nCode, 30);
  EXPECT_EQ(MouseType()->nCode, 31);
  EXPECT_EQ(ClosureType()->nCode, 32);
  EXPECT_GT(NextClassTypeCode(), 32);
}

}  // namespace
