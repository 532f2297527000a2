// The end of an input of the effect runtime targets, once the worker has cleared every effect:
// what the frame still holds is let go, the definitions unloaded, and the run aborts when an
// instance, a generator or a byte of the generator heap is left over.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "effector/EffectFiles.h"
#include "effector/EffectFrame.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/Worker.h"

namespace effectfuzz {

inline void ReleaseFrameAndCheck(uint32_t nGeneratorHeapFree) {
  if (Effector::CDamageFrame* p = Effector::CLibrary::GetDamageFrame()) p->Clear();
  Effector::CConstantDatabase* pConstants = Effector::CLibrary::GetConstantDatabase();
  pConstants->Clear(0);
  pConstants->Clear(1);
  Effector::CLibrary::GetGeometryStream()->BeginFrame(0);
  Effector::CLibrary::GetGeometryStream()->BeginFrame(1);
  Effector::CBFX::Get().Reset();
  const Effector::CCounter* c = Effector::CLibrary::GetCounter();
  if (Effector::CWorker::Get()->GetInUseCount() != 0 || c->GetCurrent(Effector::kCounterGenerators) != 0 ||
      Effector::CLibrary::GetGeneratorHeap()->GetFreeBytes() != nGeneratorHeapFree)
    std::abort();
}

}  // namespace effectfuzz
