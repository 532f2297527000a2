// The effect worker's render-side frame as far as the sort points go: it empties the ordering
// table, lets the translucent models compute their depth, adds the enabled ones, sorts back to
// front, prepares their constants, submits them to the layered draw callback and replays
// layer 1 twice a frame. No effect instances, clouds or generators exist yet.
#pragma once
#include <cstdint>

#include "effector/OrderingTable.h"

namespace Effector {

class CSortPoint;

// Where the worker finds the translucent models (the model layer's set installs itself).
struct STranslucentSource {
  int32_t (*pfnCount)() = nullptr;
  CSortPoint* (*pfnItem)(int32_t nIndex) = nullptr;
};

class CWorker {
public:
  static constexpr int32_t kOrderingSlots = 4096;
  // Render-pass slots of the bridge that run the sort-point work.
  enum : uint32_t { kSlotFrameBegin = 4, kSlotSort = 5, kSlotSubmit = 7, kSlotLayer1 = 42, kSlotLayer1Second = 50 };

  static CWorker& GetInstance();
  static void SetTranslucentSource(const STranslucentSource& source);

  // Slot 4: the ordering table is emptied.
  void BeginFrame();
  // Slot 5: WaitClipTasks, SortFrame and WalkOrderingTable.
  void SortStep();
  // Slot 7.
  void SubmitStep();
  // Slots 42 and 50: layer 1 with variant 0, then 1.
  void DrawLayer1();
  void DrawLayer1Second();

  // Draw on every translucent model.
  void WaitClipTasks();
  // The enabled translucent models into row 0, sorted.
  void SortFrame();
  // PrepareConstants on every point in sorted order.
  void WalkOrderingTable();
  // Submit on every point in sorted order.
  void SubmitAll();
  // The layer's view constants, then its replay through the layered draw callback (order kind
  // 1, depth 0).
  void DrawLayer(uint32_t nLayer, uint32_t nVariant);

  // The library's carved table once the set-up ran, else the worker's own.
  COrderingTable& GetOrderingTable();
  int32_t GetLayerSetting() const { return m_nLayerSetting; }

private:
  CWorker();
  CSortPoint* m_apStorage[kOrderingSlots];
  COrderingTable m_table;
  int32_t m_nLayerSetting = 0;
};

}  // namespace Effector
