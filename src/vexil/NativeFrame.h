// The frame of a native call on the value stack: "this" on top, the argument count below it,
// then the arguments with the first nearest the top (argument i lies i + 2 slots below the top).
// The native leaves one result in place of the whole frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Value.h"

namespace vexil {

class NativeFrame {
public:
  // Reads the frame at the top of the context's stack; a frame shorter than its count says is
  // taken as far as it goes.
  explicit NativeFrame(InterpreterContext* pContext);
  // Replaces the frame by the result.
  ~NativeFrame();
  NativeFrame(const NativeFrame&) = delete;
  NativeFrame& operator=(const NativeFrame&) = delete;

  const Value& This() const;
  int Count() const { return m_nCount; }
  // Undefined for a missing argument.
  const Value& Arg(int i) const;

  Value result;

private:
  InterpreterContext* m_pContext;
  size_t m_nFrame;  // slots of the frame: this, count and the arguments
  size_t m_nBase;   // the depth below the frame
  int m_nCount;
};

// Runs a body with the frame's arguments as an array and leaves its result in place of the frame.
void RunNativeBody(InterpreterContext* pContext, NativeBody pfnBody);
template <NativeBody F>
void FrameNative(InterpreterContext* pContext) {
  RunNativeBody(pContext, F);
}

// Calls a native with a frame it pushes for the arguments; the result replaces `result`.
void CallNative(InterpreterContext* pContext, NativeCallback pfn, const Value& thisValue, const Value* pArgs,
                int nArgs, Value& result);

}  // namespace vexil
