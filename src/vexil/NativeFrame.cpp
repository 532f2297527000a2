/*
 * Both sides of a native call on the interpreter's value stack. CallNative is the caller's side:
 * it pushes the frame, runs the native, takes the result and sets the stack back to its former
 * depth. RunNativeBody is the native's side: it opens a NativeFrame, copies the arguments, runs
 * the body, and the frame's destructor then swaps the frame for the result.
 */
#include "vexil/NativeFrame.h"

#include <new>
#include <vector>

#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

NativeFrame::NativeFrame(InterpreterContext* c) : m_pContext(c) {
  ValueStack& s = c->m_stack;
  const size_t nDepth = s.Depth();
  // The count is believed only when it is an integer, and then cut to the slots that are there: a
  // depth of 5 with a count of 9 gives 3 arguments, a frame of 5 slots and base 0.
  int32_t n = nDepth >= 2 && s.SlotFromTop(1).Code() == kTypeInteger ? s.SlotFromTop(1).u.i : 0;
  if (n < 0) n = 0;
  if (nDepth < 2) {
    m_nFrame = nDepth;
    n = 0;
  } else {
    if (size_t(n) > nDepth - 2) n = int32_t(nDepth - 2);
    m_nFrame = size_t(n) + 2;
  }
  m_nCount = n;
  m_nBase = nDepth - m_nFrame;
  result.SetUndefined();
}

// Whatever the native left above its frame goes with the frame.
NativeFrame::~NativeFrame() {
  ValueStack& s = m_pContext->m_stack;
  // If the body popped below the base, the depth is raised first, so the subtraction cannot wrap.
  if (s.Depth() < m_nBase) s.SetDepth(m_nBase);
  s.ReplaceTop(s.Depth() - m_nBase, result);
}

const Value& NativeFrame::This() const {
  return m_nFrame >= 1 ? m_pContext->m_stack.SlotFromTop(0) : UndefinedValue();
}

const Value& NativeFrame::Arg(int i) const {
  return (i >= 0 && i < m_nCount) ? m_pContext->m_stack.SlotFromTop(size_t(i) + 2) : UndefinedValue();
}

void RunNativeBody(InterpreterContext* c, NativeBody pfnBody) {
  NativeFrame f(c);
  // The body reads the arguments in order from an array of copies.
  constexpr int kInline = 8;
  Value inlineArgs[kInline];
  std::vector<Value> more;
  Value* pArgs = inlineArgs;
  const int n = f.Count();
  if (n > kInline) {
    try {
      more.resize(size_t(n));
    } catch (const std::bad_alloc&) {
      return;
    }
    pArgs = more.data();
  }
  for (int i = 0; i < n; ++i) pArgs[i] = f.Arg(i);
  const Value self = f.This();
  pfnBody(c, self, pArgs, n, f.result);
}

void CallNative(InterpreterContext* c, NativeCallback pfn, const Value& thisValue, const Value* pArgs, int nArgs,
                Value& result) {
  ValueStack& s = c->m_stack;
  const size_t nDepth = s.Depth();
  if (nArgs < 0 || !pfn) nArgs = 0;
  bool bPushed = true;
  // Pushed last to first, so that argument 0 ends up nearest the top.
  for (int i = nArgs; bPushed && i-- > 0;) bPushed = s.PushValue(pArgs[i]);
  bPushed = bPushed && s.PushInteger(nArgs) && s.PushValue(thisValue);
  if (!bPushed || !pfn) {
    s.SetDepth(nDepth);
    result.SetUndefined();
    return;
  }
  ++c->m_nNativeCalls;
  pfn(c);
  --c->m_nNativeCalls;
  // The native leaves its result one slot above where the frame began.
  if (s.Depth() > nDepth) result = s.SlotFromBottom(nDepth);
  else result.SetUndefined();
  s.SetDepth(nDepth);
  c->CleanUpStack();
}

}  // namespace vexil
