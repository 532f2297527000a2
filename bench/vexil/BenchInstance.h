// A script interpreter over the default memory functions, made and torn down with the object.
#pragma once
#include "vexil/Memory.h"
#include "vexil/builtin/InterpreterContext.h"

struct BenchInstance {
  vexil::MemoryFunctions fns;
  vexil::AllocWrapper* pBacking;
  vexil::MemoryContext* pMemory;
  vexil::InterpreterContext ctx;
  BenchInstance() {
    vexil::DefaultMemoryFunctions(&fns);
    pBacking = new vexil::AllocWrapper(fns);
    pMemory = new vexil::MemoryContext(pBacking);
    ctx.Init(pMemory);
  }
  ~BenchInstance() {
    ctx.Destroy();
    delete pMemory;
    delete pBacking;
  }
};
