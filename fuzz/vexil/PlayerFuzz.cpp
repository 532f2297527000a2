// Arbitrary bytes as a movie of a library instance: load under a name, create a player, advance
// it, destroy the instance.
#include <cstddef>
#include <cstdint>

#include "vexil/Memory.h"
#include "vexil/System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  vexil::MemoryFunctions functions;
  vexil::DefaultMemoryFunctions(&functions);
  vexil::System* s = vexil::CreateSystemWithFunctions(functions);
  if (!s) return 0;
  if (vexil::Movie* m = s->LoadMovie("1", pData, nSize, 0)) {
    vexil::Player* p = s->CreatePlayer(m, 0);
    for (int i = 0; p && i < 3; ++i) s->AdvanceAll();
    s->DestroyPlayer(p);
    s->UnloadMovie("1");
  }
  vexil::DestroySystem(s);
  return 0;
}
