// The layered draw callback: small draw functions collected into numbered layers during a frame
// and handed to the engine as one draw callback per layer. Everything that holds callbacks
// exists twice, one half per frame parity: additions go to the current half while the render
// thread runs the half queued in the frame before.
#pragma once
#include <cstdint>
#include <mutex>

namespace Effector {
class CSortPoint;
}

namespace VirtualGPU {

using LayerFunction = void (*)(void* pData);

constexpr uint32_t kLayerCount = 10;
constexpr uint32_t kLayerSlots = 8192;  // per half, in each of the two slot arrays
constexpr uint32_t kSortedLists = 400;

// A range of slots in one half: half index (fixed), first slot, end slot, callbacks stored.
struct SLayerRecord {
  int32_t nHalf;
  int32_t nFirst;
  int32_t nEnd;
  int32_t nCount;
};

class CLayeredDrawCallBack {
public:
  virtual ~CLayeredDrawCallBack();
  virtual void DrawLayer(uint32_t nLayer, uint32_t nOrderKind, float fDepth, uint32_t nValue);
};

class CLayeredDrawCallBackX360 final : public CLayeredDrawCallBack {
public:
  CLayeredDrawCallBackX360();
  ~CLayeredDrawCallBackX360() override;

  // Gives the layer nCount slots of the shared general array in both halves, when they fit.
  // Layers above 9 are refused.
  void ReserveLayer(uint32_t nLayer, uint32_t nCount);
  // Layer 1 goes to the current sorted-model list; any other layer takes at most its slots - 1
  // callbacks a frame. Dropped silently when full, for a null function or a layer above 9.
  void AddCallback(uint32_t nLayer, LayerFunction pfnFunction, void* pData);
  // Closes the current sorted-model list and attaches the model after it (at most 399).
  void AddSortedModel(Effector::CSortPoint* pModel);
  // Order kinds: 0 list, 1 opaque, 2 far, 3 sorted by fDepth, 4 near; others queue nothing.
  void DrawLayer(uint32_t nLayer, uint32_t nOrderKind, float fDepth, uint32_t nValue) override;
  // Empties the current half; reservations stay.
  void ResetFrame();

  uint32_t GetSlotCursor() const { return m_nCursor; }
  const SLayerRecord& GetLayerRecord(uint32_t nLayer, uint32_t nHalf) const { return m_aLayer[nLayer][nHalf]; }
  uint32_t GetSortedModelCount() const { return m_nSortedCount; }
  // ResetFrame calls since the instance was made.
  uint32_t GetResetCount() const { return m_nResetCount; }

private:
  uint32_t m_nCursor = 0;
  SLayerRecord m_aLayer[kLayerCount][2];
  SLayerRecord m_aSorted[kSortedLists][2];
  Effector::CSortPoint* m_apSorted[kSortedLists];
  uint32_t m_nSortedCount = 0;
  uint32_t m_nResetCount = 0;
  // The Init worker reserves and resets once while the main loop may already reset each frame.
  std::mutex m_setupLock;
};

// Creates the one instance (null when it cannot be allocated); later calls return it.
CLayeredDrawCallBackX360* CreateLayeredDrawCallBack();
// The instance, null before it is created.
CLayeredDrawCallBackX360* GetLayeredDrawCallBack();

}  // namespace VirtualGPU
