#include <gtest/gtest.h>

#include <memory>

#include "vexil/Memory.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/TestMovies.h"
#include "vexil/ValueStack.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;

namespace {

class VexilValueStack : public ::testing::Test {
protected:
  void SetUp() override {
    memory = std::make_unique<MemoryContext>(&backing);
    ASSERT_TRUE(ctx.Init(memory.get()));
    stack.SetMemory(memory.get());
  }
  void TearDown() override {
    stack.Destroy();
    ctx.Destroy();
    CollectCycles(&ctx);
    memory.reset();
    EXPECT_TRUE(backing.live.empty());
  }

  vexil_test::CountingAllocator backing;
  std::unique_ptr<MemoryContext> memory;
  InterpreterContext ctx;
  ValueStack stack;
};

TEST_F(VexilValueStack, GrowsByHalfPlusTheRequestPlusFour) {
  EXPECT_EQ(stack.Capacity(), 0u);
  ASSERT_TRUE(stack.PushInteger(1));
  EXPECT_EQ(stack.Capacity(), 1u);
  ASSERT_TRUE(stack.PushInteger(2));
  EXPECT_EQ(stack.Capacity(), 6u);
  for (int i = 0; i < 5; ++i) stack.PushInteger(3 + i);
  EXPECT_EQ(stack.Capacity(), 6u + 1 + 3 + 4);
  EXPECT_EQ(stack.Depth(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(stack.SlotFromBottom(i).u.i, int32_t(i + 1));
  EXPECT_EQ(stack.SlotFromTop(0).u.i, 7);
  // Past the capacity the new slots read as null.
  ASSERT_TRUE(stack.SetDepth(40));
  EXPECT_EQ(stack.SlotFromTop(0).Code(), kTypeNull);
  EXPECT_EQ(stack.SlotFromBottom(6).u.i, 7);
  ASSERT_TRUE(stack.Ensure1000());
  EXPECT_GE(stack.Capacity(), 1000u);
  EXPECT_EQ(stack.Depth(), 40u);
}

TEST_F(VexilValueStack, AddressesTakenBeforeAGrowthStillRead) {
  stack.PushInteger(7);
  Object* o = NewObject(&ctx);
  Value ov = ValueFromObject(o);
  stack.PushValue(ov);
  stack.PushInteger(1);
  const Value* pArg = &stack.SlotFromTop(1);
  for (int i = 0; i < 100; ++i) stack.PushInteger(i);
  EXPECT_GT(stack.RetiredBlocks(), 0u);
  EXPECT_EQ(pArg->u.pObject, o);
  EXPECT_EQ(stack.SlotFromBottom(1).u.pObject, o);
  // Pushing a slot of the stack itself while it grows copies the value first.
  stack.SetDepth(stack.Capacity());
  stack.PushValue(stack.SlotFromBottom(1));
  EXPECT_EQ(stack.Top().u.pObject, o);
  ov.SetNull();
  stack.ReleaseRetiredBlocks();
  EXPECT_EQ(stack.RetiredBlocks(), 0u);
  EXPECT_EQ(o->m_nStrong, 3);  // our reference and two slots
  stack.Destroy();
  EXPECT_EQ(o->m_nStrong, 1);
  Release(o);
}

TEST_F(VexilValueStack, PoppedObjectsLiveUntilTheirSlotIsReused) {
  Object* o = NewObject(&ctx);
  stack.PushValue(ValueFromObject(o));
  EXPECT_EQ(o->m_nStrong, 2);
  stack.Pop();
  EXPECT_EQ(o->m_nStrong, 2);
  stack.PushInteger(0);
  EXPECT_EQ(o->m_nStrong, 1);
  // A clean-up point lets go of what lies above the top.
  stack.PushValue(ValueFromObject(o));
  stack.Pop();
  stack.ReleaseAbove();
  EXPECT_EQ(o->m_nStrong, 1);
  EXPECT_EQ(stack.Depth(), 1u);
  Release(o);
}

TEST_F(VexilValueStack, CallArgumentsEndWithTheFirstOnTopAndFillsCount) {
  Object* o = NewObject(&ctx);
  const Value ov = ValueFromObject(o);
  Value a, b, c, d;
  a.SetInteger(1);
  b = ov;
  c.SetInteger(3);
  d.SetInteger(4);
  const int32_t nHeld = o->m_nStrong;  // ours, ov's and b's
  // The first push grows the empty stack past one slot at once.
  ASSERT_TRUE(stack.PushCallArguments(a, b));
  EXPECT_EQ(stack.Depth(), 2u);
  EXPECT_EQ(stack.SlotFromTop(0).u.i, 1);
  EXPECT_EQ(stack.SlotFromTop(1).u.pObject, o);
  ASSERT_TRUE(stack.PushCallArguments(a, b, c, d));
  EXPECT_EQ(stack.Depth(), 6u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(stack.SlotFromTop(k).Code(), k == 1 ? intptr_t{kTypeObject} : intptr_t{kTypeInteger});
  EXPECT_EQ(stack.SlotFromTop(3).u.i, 4);
  // Arguments that sit in the stack itself survive a growth.
  stack.SetDepth(stack.Capacity());
  stack.SlotFromTop(0) = ov;
  ASSERT_TRUE(stack.PushCallArguments(stack.SlotFromTop(0), c, d));
  EXPECT_EQ(stack.SlotFromTop(0).u.pObject, o);
  EXPECT_EQ(stack.SlotFromTop(2).u.i, 4);
  // Filling releases what the slots held and counts the stored value once a slot.
  stack.Drop(stack.Depth());
  stack.ReleaseAbove();
  stack.ReleaseRetiredBlocks();
  EXPECT_EQ(o->m_nStrong, nHeld);
  Value slots[5];
  FillValues(slots, slots + 5, ov);
  EXPECT_EQ(o->m_nStrong, nHeld + 5);
  FillValues(slots, slots + 5, c);
  EXPECT_EQ(o->m_nStrong, nHeld);
  EXPECT_EQ(slots[4].u.i, 3);
  b.SetNull();
  EXPECT_EQ(o->m_nStrong, nHeld - 1);
  Release(o);
}

TEST_F(VexilValueStack, FramesAndResults) {
  Value self;
  self.SetInteger(99);
  Value arg;
  arg.SetName(ctx.Common(kNameThis));
  ASSERT_TRUE(stack.PushFrame(self, arg, 1));
  EXPECT_EQ(stack.Depth(), 3u);
  EXPECT_EQ(stack.SlotFromTop(0).u.i, 99);
  EXPECT_EQ(stack.SlotFromTop(1).u.i, 1);
  EXPECT_EQ(stack.SlotFromTop(2).u.pName, ctx.Common(kNameThis));
  Value r;
  r.SetBoolean(true);
  stack.ReplaceTop(3, r);
  EXPECT_EQ(stack.Depth(), 1u);
  EXPECT_EQ(stack.Top().Code(), kTypeBoolean);
  ASSERT_TRUE(stack.PushFrame(self, 0));
  EXPECT_EQ(stack.SlotFromTop(1).u.i, 0);
}

TEST_F(VexilValueStack, FailedGrowthLeavesTheStack) {
  stack.PushInteger(1);
  backing.bFail = true;
  for (int i = 0; i < 200 && stack.PushInteger(i); ++i) {
  }
  const size_t n = stack.Depth();
  EXPECT_FALSE(stack.PushInteger(5));
  EXPECT_EQ(stack.Depth(), n);
  EXPECT_EQ(stack.SlotFromBottom(0).u.i, 1);
  backing.bFail = false;
  EXPECT_TRUE(stack.PushInteger(5));
  ValueStack none;
  EXPECT_FALSE(none.PushInteger(1));
  EXPECT_TRUE(none.IsEmpty());
}

// The natives of the frame test: the outer one keeps the address of its first argument while the
// inner one grows the stack.
const Value* g_pFirstArg = nullptr;
void GrowingNative(InterpreterContext* c) {
  NativeFrame f(c);
  for (int i = 0; i < 300; ++i) c->m_stack.PushInteger(i);
  c->m_stack.Drop(300);
  f.result.SetInteger(f.Count());
}
void FrameReadingNative(InterpreterContext* c) {
  NativeFrame f(c);
  ValueStack& s = c->m_stack;
  // this on top, the count below it, then the arguments, the first nearest the top.
  EXPECT_EQ(&f.This(), &s.SlotFromTop(0));
  EXPECT_EQ(s.SlotFromTop(1).u.i, f.Count());
  EXPECT_EQ(&f.Arg(0), &s.SlotFromTop(2));
  EXPECT_EQ(f.Arg(f.Count()).Code(), kTypeUndefined);
  g_pFirstArg = &f.Arg(0);
  Value inner;
  inner.SetNative(GrowingNative);
  Value r;
  c->Call(inner, f.This(), nullptr, 0, r);
  EXPECT_EQ(r.u.i, 0);
  // The address taken before the growth still reads the argument.
  f.result = *g_pFirstArg;
}

TEST_F(VexilValueStack, NativesFindTheirFrameOnTheStack) {
  ctx.m_stack.PushInteger(-1);  // a caller's value below the frame
  Value fn;
  fn.SetNative(FrameReadingNative);
  Value self;
  self.SetBoolean(true);
  Value args[3];
  args[0].SetName(ctx.Common(kNameOnLoad));
  args[1].SetInteger(2);
  args[2].SetNumber(3.0f);
  const size_t nCapacity = ctx.m_stack.Capacity();
  Value r;
  ctx.Call(fn, self, args, 3, r);
  EXPECT_GT(ctx.m_stack.Capacity(), nCapacity);
  EXPECT_EQ(r.Code(), kTypeName);
  EXPECT_EQ(r.u.pName, ctx.Common(kNameOnLoad));
  EXPECT_EQ(ctx.m_stack.Depth(), 1u);
  EXPECT_EQ(ctx.m_stack.Top().u.i, -1);
  // Outside every call the grown-out blocks are gone.
  EXPECT_EQ(ctx.m_stack.RetiredBlocks(), 0u);
  // A frame shorter than its count is read as far as it goes.
  ctx.m_stack.Clear();
  ctx.m_stack.PushInteger(5);
  {
    NativeFrame f(&ctx);
    EXPECT_EQ(f.Count(), 0);
    EXPECT_EQ(f.This().u.i, 5);
    f.result.SetInteger(8);
  }
  EXPECT_EQ(ctx.m_stack.Depth(), 1u);
  EXPECT_EQ(ctx.m_stack.Top().u.i, 8);
  ctx.m_stack.Clear();
}

}  // namespace
