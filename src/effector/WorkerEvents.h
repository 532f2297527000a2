// Builds and removes the effect worker's own events in the render pass (slots 4 to 8, 42 and
// 50), for a frame without the effect bridge.
#pragma once
#include <new>

#include "effector/Worker.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"

namespace Effector {

// Constructs an event in the storage of each slot the pass provides, bound to the current worker.
// It does nothing before the library has a worker, and the events keep that worker's pointer, so
// they should be removed before it goes away.
inline void InstallWorkerEvents(COrv7RenderPass* pPass) {
  CWorker* w = CWorker::Get();
  if (!pPass || !w) return;
  using Event = COrv7RenderingEvent<CWorker>;
  static_assert(sizeof(Event) <= kRenderingEventStorage);
  auto bind = [&](uint32_t n, void (CWorker::*pfn)()) {
    // A slot without storage is skipped and the others are still bound.
    if (void* p = pPass->GetEvent(n)) new (p) Event(w, pfn);
  };
  bind(CWorker::kSlotFrameBegin, &CWorker::BeginFrame);
  bind(CWorker::kSlotSort, &CWorker::SortStep);
  bind(CWorker::kSlotNodeWait, &CWorker::NodeWaitStep);
  bind(CWorker::kSlotSubmit, &CWorker::SubmitStep);
  bind(CWorker::kSlotNodeRepeat, &CWorker::NodeRepeatStep);
  bind(CWorker::kSlotLayer1, &CWorker::DrawLayer1);
  bind(CWorker::kSlotLayer1Second, &CWorker::DrawLayer1Second);
}

// Needs no worker, so it also works after the library is gone. The slot list must match the one
// bound above.
inline void UninstallWorkerEvents(COrv7RenderPass* pPass) {
  if (!pPass) return;
  for (uint32_t n : {CWorker::kSlotFrameBegin, CWorker::kSlotSort, CWorker::kSlotNodeWait, CWorker::kSlotSubmit,
                     CWorker::kSlotNodeRepeat, CWorker::kSlotLayer1, CWorker::kSlotLayer1Second})
    pPass->ResetEvent(n);
}

}  // namespace Effector
