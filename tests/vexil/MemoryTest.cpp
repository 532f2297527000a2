#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "vexil/Memory.h"
#include "vexil/Object.h"
#include "vexil/PoolAllocator.h"
#include "vexil/PooledHashMap.h"
#include "vexil/RefCountingBase.h"
#include "vexil/TestMovies.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/Date.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Key.h"
#include "vexil/builtin/Mouse.h"
#include "vexil/builtin/MovieClipLoader.h"
#include "vexil/builtin/SoundColor.h"
#include <new>

using namespace vexil;
using vexil_test::CountingAllocator;

TEST(VexilMemory, PoolLayoutOfTheContext) {
  CountingAllocator backing;
  MemoryContext ctx(&backing);
  const uint32_t kGeneral[] = {128, 64, 42, 32, 25, 21, 18, 16};
  for (int i = 0; i < kGeneralPoolCount; ++i) {
    EXPECT_EQ(ctx.GeneralPool(i).GetBlockSize(), 8u * (i + 1));
    EXPECT_EQ(ctx.GeneralPool(i).GetBlocksPerChunk(), kGeneral[i]);
  }
  const uint32_t kObject[] = {128, 64, 42, 32, 25, 21, 18, 16, 14, 12, 11, 10, 9, 9, 8, 8, 7};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(ctx.ObjectPool(i).GetBlocksPerChunk(), kObject[i]);
  EXPECT_EQ(ctx.ObjectPool(kObjectPoolCount - 1).GetBlockSize(), kObjectPoolMax);
  EXPECT_TRUE(backing.requests.empty()) << "building the pools takes no memory";
}

// The header is one pointer: n + 8 bytes decide the pool.
TEST(VexilMemory, SizeRuleChoosesThePoolOrTheBackingAllocator) {
  CountingAllocator backing;
  MemoryContext ctx(&backing);
  struct Case {
    size_t n;
    int nPool;  // -1: the backing allocator
  } const kCases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {24, 3}, {56, 7}, {57, -1}, {1000, -1}};
  for (const Case& c : kCases) {
    backing.requests.clear();
    void* p = Allocate(&ctx, c.n);
    ASSERT_NE(p, nullptr);
    if (c.nPool < 0) {
      EXPECT_EQ(BlockOwner(p), &backing) << c.n;
      ASSERT_EQ(backing.requests.size(), 1u);
      EXPECT_EQ(backing.requests[0], c.n + 8) << c.n;
    } else {
      EXPECT_EQ(BlockOwner(p), &ctx.GeneralPool(c.nPool)) << c.n;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    Free(p);
  }
  // A pool's first allocation takes one chunk: its link word and the blocks.
  MemoryContext fresh(&backing);
  backing.requests.clear();
  void* p = Allocate(&fresh, 56);
  EXPECT_EQ(backing.requests, std::vector<size_t>{8 + 64 * 16});
  Free(p);
}

TEST(VexilMemory, FreedBlockReturnsToThePoolItsHeaderNames) {
  CountingAllocator backing;
  MemoryContext ctx(&backing);
  void* pA = Allocate(&ctx, 20);       // general pool of 32
  void* pB = AllocateObject(&ctx, 20); // object pool of 32
  ASSERT_EQ(BlockOwner(pA), &ctx.GeneralPool(3));
  ASSERT_EQ(BlockOwner(pB), &ctx.ObjectPool(3));
  Free(pA);
  Free(pB);
  // Each pool hands its own freed block out again; the other pool keeps to its own.
  EXPECT_EQ(AllocateObject(&ctx, 24), pB);
  EXPECT_EQ(Allocate(&ctx, 17), pA);
  EXPECT_EQ(backing.requests.size(), 2u);
}

TEST(VexilMemory, ObjectPoolRuleAndItsLimit) {
  CountingAllocator backing;
  MemoryContext ctx(&backing);
  EXPECT_EQ(BlockOwner(AllocateObject(&ctx, 128)), &ctx.ObjectPool(16));  // 136-byte pool
  EXPECT_EQ(BlockOwner(AllocateObject(&ctx, 129)), &ctx.ObjectPool(17));
  EXPECT_EQ(BlockOwner(AllocateObject(&ctx, kObjectMaxSize)), &ctx.ObjectPool(kObjectPoolCount - 1));
  EXPECT_EQ(AllocateObject(&ctx, kObjectMaxSize + 1), nullptr);
}

TEST(VexilMemory, DestroyingTheContextReturnsEveryChunkAndNothingElse) {
  CountingAllocator backing;
  void* pLarge;
  {
    MemoryContext ctx(&backing);
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) blocks.push_back(Allocate(&ctx, size_t(i % 56)));
    for (int i = 0; i < 100; ++i) blocks.push_back(AllocateObject(&ctx, size_t(i % 200)));
    pLarge = Allocate(&ctx, 500);
    for (size_t i = 0; i < blocks.size(); i += 2) Free(blocks[i]);
    EXPECT_EQ(backing.frees, 0) << "pools never shrink";
  }
  // Only the large block, which came from the backing allocator itself, is left.
  ASSERT_EQ(backing.live.size(), 1u);
  EXPECT_EQ(backing.live.begin()->first, static_cast<uint8_t*>(pLarge) - 8);
  Free(pLarge);  // its header names the backing allocator, which outlives the set
  EXPECT_TRUE(backing.live.empty());
}

TEST(VexilMemory, FailingBackingAllocatorGivesNull) {
  CountingAllocator backing;
  backing.bFail = true;
  MemoryContext ctx(&backing);
  EXPECT_EQ(Allocate(&ctx, 4), nullptr);
  EXPECT_EQ(Allocate(&ctx, 400), nullptr);
  EXPECT_EQ(AllocateObject(&ctx, 40), nullptr);
}

TEST(VexilMemory, AllocWrapperCallsTheFunctions) {
  MemoryFunctions fns;
  DefaultMemoryFunctions(&fns);
  AllocWrapper wrapper(fns);
  MemoryContext ctx(&wrapper);
  void* p = Allocate(&ctx, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(BlockOwner(p), &wrapper);
  Free(p);
}

TEST(VexilMemory, PoolAllocatorServesStandardContainers) {
  CountingAllocator backing;
  MemoryContext ctx(&backing);
  std::vector<uint64_t, PoolAllocator<uint64_t>> v{PoolAllocator<uint64_t>(&ctx)};
  v.reserve(6);  // 48 + 8 bytes: the last general pool
  EXPECT_EQ(BlockOwner(v.data()), &ctx.GeneralPool(6));
  v.reserve(7);  // 56 + 8 bytes
  EXPECT_EQ(BlockOwner(v.data()), &ctx.GeneralPool(7));
  v.reserve(8);
  EXPECT_EQ(BlockOwner(v.data()), &backing);
}

TEST(VexilMemory, PooledHashMapGrowsAsTheCountPassesFourFifths) {
  CountingAllocator backing;
  MemoryContext ctx(&backing);
  PooledHashMap map(&ctx);
  EXPECT_EQ(map.GetBucketCount(), 5u);
  std::vector<uint32_t> counts;
  for (uintptr_t k = 1; k <= 37; ++k) {
    const uintptr_t key = k * 4;
    ASSERT_TRUE(map.InsertOrAssign(PooledHashMap::PointerHash(key), key, k));
    if (counts.empty() || counts.back() != map.GetBucketCount()) counts.push_back(map.GetBucketCount());
  }
  EXPECT_EQ(counts, (std::vector<uint32_t>{5, 11, 23, 47}));
  EXPECT_EQ(map.GetCount(), 37u);
  for (uintptr_t k = 1; k <= 37; ++k) {
    auto* e = map.Find(PooledHashMap::PointerHash(k * 4), k * 4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, k);
  }
  ASSERT_TRUE(map.InsertOrAssign(PooledHashMap::PointerHash(8), 8, 99));
  EXPECT_EQ(map.GetCount(), 37u);
  EXPECT_EQ(map.Find(PooledHashMap::PointerHash(8), 8)->value, 99u);
  EXPECT_TRUE(map.Erase(8));
  EXPECT_FALSE(map.Erase(8));
  EXPECT_EQ(map.Find(PooledHashMap::PointerHash(8), 8), nullptr);
  // New entries go to the front of their bucket.
  PooledHashMap small(&ctx);
  small.InsertOrAssign(0, 20, 1);
  small.InsertOrAssign(0, 40, 2);
  EXPECT_EQ(small.GetBucket(0)->key, 40u);
  map.Clear();
  EXPECT_EQ(map.GetCount(), 0u);
}

namespace {
struct TestObject : RefCountingBase {
  TestObject* pHeld = nullptr;
  void VisitReferences(RefVisitor& v) override {
    if (pHeld) v.Visit(pHeld);
  }
};
struct CollectVisitor : RefVisitor {
  std::vector<RefCountingBase*> seen;
  void Visit(RefCountingBase* p) override { seen.push_back(p); }
};
}  // namespace

TEST(VexilMemory, HeapWalksSeeOnlyAllocatedObjectsOfThePool) {
  CountingAllocator backing;
  MemoryContext ctx(&backing);
  const int nPool = int((sizeof(TestObject) + 7) / 8);
  std::vector<TestObject*> objects;
  for (int i = 0; i < 40; ++i) objects.push_back(new (AllocateObject(&ctx, sizeof(TestObject))) TestObject);
  ASSERT_EQ(BlockOwner(objects[0]), &ctx.ObjectPool(nPool));
  for (int i = 0; i < 40; i += 4) {
    objects[i]->~TestObject();
    Free(objects[i]);
  }
  objects[1]->pHeld = objects[2];
  objects[3]->m_nStrong = 0;
  objects[3]->m_nWeak = 0;
  objects[5]->m_nStrong = -2;
  objects[5]->m_nWeak = 2;

  std::vector<RefCountingBase*> live, candidates;
  CollectLiveObjects(&ctx, nPool, live);
  EXPECT_EQ(live.size(), 28u);  // 30 allocated, two whose counts add up to 0
  CollectCycleCandidates(&ctx, nPool, candidates);
  EXPECT_EQ(candidates, (std::vector<RefCountingBase*>{objects[3], objects[5]}));
  CollectVisitor visitor;
  VisitPoolObjects(&ctx, nPool, visitor);
  EXPECT_EQ(visitor.seen, std::vector<RefCountingBase*>{objects[2]});
  std::vector<RefCountingBase*> none;
  CollectLiveObjects(&ctx, nPool + 1, none);
  EXPECT_TRUE(none.empty());
}

namespace {
// Counts frees of a plain counted object.
struct Counted : RefCountingBase {
  int* pCleared;
  int* pFreed;
  Counted(int* c, int* f) : pCleared(c), pFreed(f) {}
  void ClearReferences() override { ++*pCleared; }
  void Free() override { ++*pFreed; }
};
}  // namespace

TEST(VexilMemory, HandlesTouchTheirOwnCount) {
  int nCleared = 0, nFreed = 0;
  Counted o(&nCleared, &nFreed);
  {
    StrongRef<Counted> s = StrongRef<Counted>::Adopt(&o);
    WeakRef<Counted> w(&o);
    EXPECT_EQ(o.m_nWeak, 2);
    StrongRef<Counted> t = s;
    EXPECT_EQ(o.m_nStrong, 2);
    t = s;  // the same object: no count changes
    t.Reset(&o);
    EXPECT_EQ(o.m_nStrong, 2);
    EXPECT_EQ(w.Promote().Get(), &o);
    t.Reset();
    s.Reset();
    EXPECT_EQ(nCleared, 1);
    EXPECT_EQ(nFreed, 0) << "the weak handle keeps the memory";
    EXPECT_FALSE(w.Promote()) << "a cleared object promotes to nothing";
    EXPECT_TRUE(w);
    WeakRef<Counted> other;
    other.Swap(w);
    EXPECT_FALSE(w);
    EXPECT_EQ(other.Get(), &o);
  }
  EXPECT_EQ(nFreed, 1);
  EXPECT_EQ(o.m_nWeak, 0);
}

TEST(VexilMemory, ThirtyThirdBlockTakesASecondChunk) {
  CountingAllocator backing;
  {
    FixedAllocator pool(&backing, 32, 32);
    std::vector<void*> blocks;
    for (int i = 0; i < 32; ++i) blocks.push_back(pool.Allocate(32));
    EXPECT_EQ(backing.requests.size(), 1u);
    for (int i = 1; i < 32; ++i) EXPECT_EQ(static_cast<uint8_t*>(blocks[i]) - static_cast<uint8_t*>(blocks[i - 1]), 32);
    blocks.push_back(pool.Allocate(32));
    EXPECT_EQ(backing.requests.size(), 2u);
    pool.Free(blocks[5]);
    pool.Free(blocks[9]);
    EXPECT_EQ(pool.Allocate(32), blocks[9]);
    EXPECT_EQ(pool.Allocate(32), blocks[5]);
    FixedAllocator unused(&backing, 32, 32);
    // The 136-byte object pool holds 7 blocks a chunk: the eighth takes the second chunk.
    FixedAllocator seven(&backing, 136, 7);
    for (int i = 0; i < 7; ++i) seven.Allocate(136);
    EXPECT_EQ(backing.requests.size(), 3u);
    EXPECT_EQ(backing.requests.back(), 8u + 136 * 7);
    seven.Allocate(136);
    EXPECT_EQ(backing.requests.size(), 4u);
  }
  EXPECT_TRUE(backing.live.empty()) << "destroying the pools gives every chunk back";
  EXPECT_EQ(backing.requests.size(), 4u);
}

namespace {
// Fails its n-th request (counting from 1) and, unless it fails once only, every one after it.
class FailingAllocator : public CountingAllocator {
public:
  explicit FailingAllocator(size_t n, bool bOnce = false) : nFailAt(n), bFailOnce(bOnce) {}
  void* Allocate(size_t nSize) override {
    ++nCalls;
    if (bFailOnce ? nCalls == nFailAt : nCalls >= nFailAt) return nullptr;
    return CountingAllocator::Allocate(nSize);
  }
  size_t nFailAt;
  bool bFailOnce;
  size_t nCalls = 0;
};

// Runs the body over a fresh set whose backing allocator fails at its n-th request, for every n
// from 1 to one past the requests of a run that never fails, failing from there on and failing
// that request only; nothing may be left behind.
template <class F>
void ForEveryFailingRequest(F&& body) {
  size_t nCalls = 0;
  {
    FailingAllocator backing(SIZE_MAX);
    {
      MemoryContext memory(&backing);
      InterpreterContext ctx;
      if (ctx.Init(&memory)) body(ctx);
      ctx.Destroy();
      CollectCycles(&ctx);
    }
    nCalls = backing.nCalls;
    EXPECT_TRUE(backing.live.empty());
  }
  ASSERT_GT(nCalls, 0u);
  for (bool bOnce : {false, true}) {
    for (size_t n = 1; n <= nCalls + 1; ++n) {
      FailingAllocator backing(n, bOnce);
      {
        MemoryContext memory(&backing);
        InterpreterContext ctx;
        if (ctx.Init(&memory)) body(ctx);
        ctx.Destroy();
        CollectCycles(&ctx);
      }
      EXPECT_TRUE(backing.live.empty()) << "request " << n << (bOnce ? " failed once" : " and after");
    }
  }
}
}  // namespace

// The makers give null (or leave the object unchanged) at every failing request, and nothing is
// left behind.
TEST(VexilMemory, EveryFailedBackingRequestGivesACleanFailedMake) {
  ForEveryFailingRequest([](InterpreterContext& ctx) {
    Object* o = NewObject(&ctx);
    String* s = NewString(&ctx, "a text longer than the inline buffer of a string");
    Array* a = NewArray(&ctx, 300);
    for (int i = 0; o && i < 40; ++i) {
      char ac[16];
      std::snprintf(ac, sizeof ac, "m%d", i);
      Value v;
      v.SetInteger(i);
      SetPlainMember(o, ctx.Names().Intern(ac), v);
    }
    for (int i = 0; i < 200; ++i) ctx.m_stack.PushInteger(i);
    if (a) {
      EXPECT_TRUE(a->Length() == 300u || a->Length() == 0u);
    }
    // Scope nodes, functions, closures and native functions fail as cleanly, and a cycle
    // through a scope is still collected.
    EnvList* scope = NewEnvList(&ctx, nullptr, o);
    Function* f = NewFunction(&ctx, scope);
    Value fv = ValueFromObject(f);
    if (o) SetPlainMember(o, ctx.Names().Intern("f"), fv);
    Closure* cl = f ? MakeClosure(&ctx, fv, ValueFromObject(o)) : nullptr;
    NativeFunction2* nf = NewNativeFunction(&ctx, nullptr, o);
    fv.SetNull();
    for (RefCountingBase* p : std::initializer_list<RefCountingBase*>{nf, cl, f, scope}) Release(p);
    Release(a);
    Release(s);
    Release(o);
  });
}

namespace {
struct Factory {
  const char* pszName;
  Value (*pfnMake)(InterpreterContext*);
  const ValueType* (*pfnType)();
  bool bPrototype;  // the class's entry is filled and attached
};
const Factory kFactories[] = {
    {"Key", [](InterpreterContext* c) { return NewKeyObject(c); }, KeyType, false},
    {"Mouse", [](InterpreterContext* c) { return NewMouseObject(c); }, MouseType, false},
    {"Date", [](InterpreterContext* c) { return NewDate(c); }, DateType, true},
    {"Sound", [](InterpreterContext* c) { return NewSound(c); }, SoundType, true},
    {"Color", [](InterpreterContext* c) { return NewColor(c); }, ColorType, true},
    {"MovieClipLoader", [](InterpreterContext* c) { return NewMovieClipLoader(c); }, MovieClipLoaderType, true},
    {"Boolean", [](InterpreterContext* c) { return NewBooleanObject(c, true); },
     [] { return TypeTable(kTypeBooleanObject); }, true},
    {"Number", [](InterpreterContext* c) { return NewNumberObject(c, 2.5f); }, [] { return TypeTable(kTypeNumberObject); },
     true},
    {"String", [](InterpreterContext* c) {
       String* s = NewString(c, "wrapped");
       Value v = s ? NewStringObject(c, s) : Value();
       Release(s);
       return v;
     },
     [] { return TypeTable(kTypeStringObject); }, true},
    {"MovieClip", [](InterpreterContext* c) { return NewMovieClipObject(c, nullptr); },
     [] { return TypeTable(kTypeMovieClip); }, true},
    {"Button", [](InterpreterContext* c) { return NewButtonObject(c, nullptr); }, [] { return TypeTable(kTypeButton); },
     true},
    {"TextField", [](InterpreterContext* c) { return NewTextObject(c, nullptr); },
     [] { return TypeTable(kTypeTextField); }, true},
    {"Point", [](InterpreterContext* c) { return NewPoint(c, 1, 2); }, PointType, true},
    {"Rectangle", [](InterpreterContext* c) { return NewRectangle(c, 1, 2, 3, 4); }, RectangleType, true},
    {"Matrix", [](InterpreterContext* c) { return NewMatrix(c, GeomMatrix{}); }, MatrixType, true},
    {"ColorTransform", [](InterpreterContext* c) { return NewColorTransform(c, GeomColorTransform{}); },
     ColorTransformType, true},
    {"Transform", [](InterpreterContext* c) { return NewTransform(c, nullptr); }, TransformType, true},
    {"NativeFunction", [](InterpreterContext* c) {
       Value v;
       if (NativeFunction2* f = NewNativeFunction(c, nullptr, nullptr)) v.AdoptObject(f->Type(), f);
       return v;
     },
     [] { return TypeTable(kTypeNativeClass); }, true},
};
}  // namespace

TEST(VexilMemory, FactoriesLinkTheirClassPrototypeAndFailCleanly) {
  for (const Factory& f : kFactories) {
    CountingAllocator backing;
    {
      MemoryContext memory(&backing);
      InterpreterContext ctx;
      ASSERT_TRUE(ctx.Init(&memory));
      Object* pProto = NewObject(&ctx);
      ASSERT_NE(pProto, nullptr);
      if (f.bPrototype) ctx.SetPrototype(int(f.pfnType()->nCode), pProto);
      {
        Value v = f.pfnMake(&ctx);
        ASSERT_EQ(v.pType, f.pfnType()) << f.pszName;
        auto* o = static_cast<Object*>(v.u.pObject);
        ASSERT_NE(o, nullptr) << f.pszName;
        EXPECT_EQ(o->Proto(), f.bPrototype ? pProto : nullptr) << f.pszName;
        EXPECT_EQ(o->m_nStrong, 1) << f.pszName;
      }
      Release(pProto);
      ctx.Destroy();
      CollectCycles(&ctx);
    }
    EXPECT_TRUE(backing.live.empty()) << f.pszName;
  }
  // A backing allocator that fails on its n-th request gives a null value, never a crash.
  for (const Factory& f : kFactories) {
    ForEveryFailingRequest([&](InterpreterContext& ctx) {
      Value v = f.pfnMake(&ctx);
      EXPECT_TRUE(v.u.pObject == nullptr || v.pType == f.pfnType()) << f.pszName;
    });
  }
}

namespace {
// The collector's counting passes, written out: 0 subtracts the references objects hold on one
// another, 1 gives a reference back (and gathers what it reaches from zero).
struct TrialVisitor : RefVisitor {
  int nMode = 0;
  std::vector<RefCountingBase*> reached;
  void Visit(RefCountingBase* p) override {
    if (nMode == 0) {
      if (p->m_nStrong-- == 1) --p->m_nWeak;
      return;
    }
    if (int64_t(p->m_nStrong) + p->m_nWeak == 0) reached.push_back(p);
    if (p->m_nStrong == 0) ++p->m_nWeak;
    ++p->m_nStrong;
  }
  void VisitWeak(RefCountingBase** pp) override {
    RefCountingBase* p = *pp;
    if (!p) return;
    if (nMode == 0) {
      --p->m_nWeak;
      return;
    }
    if (int64_t(p->m_nStrong) + p->m_nWeak == 0) reached.push_back(p);
    ++p->m_nWeak;
  }
};

std::vector<RefCountingBase*> Sorted(std::vector<RefCountingBase*> v) {
  std::sort(v.begin(), v.end());
  return v;
}
}  // namespace

// Over the whole set: after the subtracting pass and the give-back from what is still referenced,
// the unreferenced scan finds exactly the cycle nothing outside holds; a cycle reached from a held
// object, and a freed block, are not in it.
TEST(VexilMemory, UnreferencedScanFindsExactlyTheIsolatedCycle) {
  CountingAllocator backing;
  MemoryContext memory(&backing);
  InterpreterContext ctx;
  ASSERT_TRUE(ctx.Init(&memory));
  const InternedName* pNext = ctx.Names().Intern("next");
  Object *a = NewObject(&ctx), *b = NewObject(&ctx);      // a <-> b, nothing else
  Object *root = NewObject(&ctx), *c = NewObject(&ctx), *d = NewObject(&ctx);  // root -> c <-> d
  String* s = NewString(&ctx, "held by d");
  Object* gone = NewObject(&ctx);
  SetPlainMember(a, pNext, ValueFromObject(b));
  SetPlainMember(b, pNext, ValueFromObject(a));
  SetPlainMember(root, pNext, ValueFromObject(c));
  SetPlainMember(c, pNext, ValueFromObject(d));
  SetPlainMember(d, pNext, ValueFromObject(c));
  Value sv;
  sv.AdoptObject(TypeTable(kTypeString), s);
  SetPlainMember(d, ctx.Names().Intern("text"), sv);
  sv.SetNull();
  d->SetConstructor(c);  // a weak link inside the held cycle
  for (Object* p : {a, b, c, d}) Release(p);
  Release(gone);

  std::vector<RefCountingBase*> before;
  CollectReferencedObjects(&memory, before);
  EXPECT_EQ(Sorted(before), Sorted({a, b, root, c, d, s}));

  TrialVisitor v;
  VisitLiveObjects(&memory, v);
  std::vector<RefCountingBase*> held;
  CollectReferencedObjects(&memory, held);
  EXPECT_EQ(held, std::vector<RefCountingBase*>{root});
  v.nMode = 1;
  v.reached = held;
  for (size_t i = 0; i < v.reached.size(); ++i) v.reached[i]->VisitReferences(v);
  std::vector<RefCountingBase*> unreferenced;
  CollectUnreferencedObjects(&memory, unreferenced);
  EXPECT_EQ(Sorted(unreferenced), Sorted({a, b}));
  EXPECT_EQ(c->m_nStrong, 2);
  EXPECT_EQ(d->m_nWeak, 1);
  EXPECT_EQ(c->m_nWeak, 2);

  // Giving the cycle its own references back leaves every count as it was; the collector frees
  // exactly it.
  v.reached.clear();
  a->VisitReferences(v);
  b->VisitReferences(v);
  EXPECT_EQ(a->m_nStrong, 1);
  EXPECT_EQ(b->m_nStrong, 1);
  EXPECT_EQ(CollectCycles(&ctx), 2u);
  std::vector<RefCountingBase*> after;
  CollectReferencedObjects(&memory, after);
  EXPECT_EQ(Sorted(after), Sorted({root, c, d, s}));
  Release(root);
  EXPECT_EQ(CollectCycles(&ctx), 3u);
  after.clear();
  CollectReferencedObjects(&memory, after);
  EXPECT_TRUE(after.empty());
  ctx.Destroy();
}

// A weak handle reads empty once the last strong reference went (the object is cleared), and the
// block goes back to its pool only with the last weak reference.
TEST(VexilMemory, WeakHandlesKeepTheBlockUntilTheLastOneGoes) {
  CountingAllocator backing;
  MemoryContext memory(&backing);
  InterpreterContext ctx;
  ASSERT_TRUE(ctx.Init(&memory));
  Object* o = NewObject(&ctx);
  Object* member = NewObject(&ctx);
  SetPlainMember(o, ctx.Names().Intern("m"), ValueFromObject(member));
  Release(member);
  auto IsLive = [&](RefCountingBase* p) {
    std::vector<RefCountingBase*> v;
    CollectReferencedObjects(&memory, v);
    return std::find(v.begin(), v.end(), p) != v.end();
  };
  {
    WeakRef<Object> w1(o), w2(o);
    StrongRef<Object> s1 = StrongRef<Object>::Adopt(o);
    StrongRef<Object> s2 = s1;
    EXPECT_EQ(w1.Promote().Get(), o);
    s1.Reset();
    EXPECT_EQ(w1.Promote().Get(), o) << "one strong reference is left";
    s2.Reset();
    EXPECT_FALSE(w1.Promote()) << "a weak handle reads empty after the last strong release";
    EXPECT_TRUE(o->IsCleared());
    EXPECT_FALSE(IsLive(member)) << "the cleared object let go of its members";
    EXPECT_TRUE(IsLive(o)) << "the memory stays while weak references are held";
    w1.Reset();
    EXPECT_TRUE(IsLive(o));
    EXPECT_FALSE(w2.Promote());
  }
  EXPECT_FALSE(IsLive(o));
  // The freed block is the first one its pool hands out again.
  Object* again = NewObject(&ctx);
  EXPECT_EQ(again, o);
  Release(again);
  ctx.Destroy();
}

// A value is viewed as a class only when its type chain reaches that class: primitives and
// strings never are objects of any class.
TEST(VexilMemory, ValueViewsFollowTheTypeChain) {
  CountingAllocator backing;
  MemoryContext memory(&backing);
  InterpreterContext ctx;
  ASSERT_TRUE(ctx.Init(&memory));
  {
    Value i, f, s, button = NewButtonObject(&ctx, nullptr), clip = NewMovieClipObject(&ctx, nullptr);
    i.SetInteger(3);
    f.SetNumber(1.5f);
    s.AdoptObject(TypeTable(kTypeString), NewString(&ctx, "text"));
    for (const Value* p : {&i, &f, &s}) {
      EXPECT_EQ(CastToButton(*p), nullptr);
      EXPECT_EQ(CastMovieClip(*p), nullptr);
      EXPECT_EQ(CastPoint(*p), nullptr);
      EXPECT_EQ(CastDisplayWrapper(*p), nullptr);
    }
    ASSERT_NE(button.u.pObject, nullptr);
    EXPECT_EQ(CastToButton(button), button.u.pObject);
    EXPECT_EQ(CastMovieClip(button), nullptr);
    EXPECT_EQ(CastToButton(clip), nullptr);
    EXPECT_EQ(CastMovieClip(clip), clip.u.pObject);
  }
  ctx.Destroy();
  CollectCycles(&ctx);
}
