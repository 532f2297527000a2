// Builds and removes the effect worker's sort-point events in the render pass (the bridge's
// slots 4, 5, 7, 42 and 50).
#pragma once
#include <new>

#include "effector/Worker.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"

namespace Effector {

inline void InstallWorkerEvents(COrv7RenderPass* pPass) {
  if (!pPass) return;
  using Event = COrv7RenderingEvent<CWorker>;
  static_assert(sizeof(Event) <= kRenderingEventStorage);
  CWorker* w = &CWorker::GetInstance();
  auto bind = [&](uint32_t n, void (CWorker::*pfn)()) {
    if (void* p = pPass->GetEvent(n)) new (p) Event(w, pfn);
  };
  bind(CWorker::kSlotFrameBegin, &CWorker::BeginFrame);
  bind(CWorker::kSlotSort, &CWorker::SortStep);
  bind(CWorker::kSlotSubmit, &CWorker::SubmitStep);
  bind(CWorker::kSlotLayer1, &CWorker::DrawLayer1);
  bind(CWorker::kSlotLayer1Second, &CWorker::DrawLayer1Second);
}

inline void UninstallWorkerEvents(COrv7RenderPass* pPass) {
  if (!pPass) return;
  for (uint32_t n : {CWorker::kSlotFrameBegin, CWorker::kSlotSort, CWorker::kSlotSubmit, CWorker::kSlotLayer1,
                     CWorker::kSlotLayer1Second})
    pPass->ResetEvent(n);
}

}  // namespace Effector
