// Drifting sand: six layers in two groups of three, instanced sprites around a point ahead of the
// camera that drift against its motion; the groups blend by the camera's height in a band around
// the object cloud height. The map's area record gives each layer's colour, count and drift.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Effector {

// What the sand reads of the frame; the bridge installs the source.
struct SSandView {
  float afEye[3] = {0.0f, 0.0f, 0.0f};
  float afDirection[3] = {0.0f, 0.0f, 1.0f};
  bool bPlayer = false;       // a player object exists
  int32_t nPlayerKind = 0;    // kinds 4 and 5 drift faster
  float fPlayerFactor = 0.0f; // 0..1 from the player aircraft's parameters
  float fFrameTime = 0.0f;    // the global clock's frame time
};
using SandViewFn = void (*)(SSandView* pOut);
void SetSandViewSource(SandViewFn pfn);

class CSandSystem {
public:
  static constexpr int32_t kLayers = 6;
  static constexpr uint32_t kBlockBytes = 40;
  static constexpr uint32_t kFirstBlock = 510;
  static constexpr uint32_t kAreaBytes = kFirstBlock + 6 * kBlockBytes;  // 750
  static constexpr int32_t kRecordFloats = 22;

  struct SLayer {
    float aafRecord[2][kRecordFloats + 2];  // 22 floats, then the definition and block addresses
    float afBlock[10];                      // the 40-byte block, colour as red, green, blue 0..1
    const uint8_t* pDefinition;
    float afDrift[3];
  };

  CSandSystem();
  virtual ~CSandSystem() = default;

  // The six blocks at 510..749 of an area record of at least 750 bytes; a shorter one changes
  // nothing. Colours are swapped to red-green-blue and divided by 255.
  bool SetMapArea(const void* pRecord, size_t nSize);
  // The band values: height at float 2, thickness at float 3, a shader value at float 4.
  void SetBandRecord(const float* pRecord) { m_pArea = pRecord ? pRecord : m_afDefaultArea; }
  void SetLayerDefinition(int32_t nLayer, int32_t nGroup, const uint8_t* pDefinition);
  void Clear();
  void Update(float fDelta);
  void UpdateGroupWeights(float fEyeHeight);
  void QueueLayer(int32_t nLayer, int32_t nGroup);
  // The frame's queueing: while the player exists, the weights and all six layers.
  void QueueFrame();
  static void Draw(const float* pRecord);

  SLayer& GetLayer(int32_t nLayer, int32_t nGroup) { return m_aLayers[2 * (nLayer % 3) + (nGroup & 1)]; }
  float GetGroupWeight(int32_t nGroup) const { return m_afWeight[nGroup & 1]; }
  float GetElapsed() const { return m_fElapsed; }

private:
  float m_afReference[4] = {0.0f, 0.0f, 20.0f, 1.0f};
  float m_afVelocity[4] = {};
  float m_afReferenceCopy[4] = {};
  SLayer m_aLayers[kLayers] = {};
  const float* m_pArea;
  float m_afDefaultArea[5] = {};
  float m_afWeight[2] = {};
  float m_fElapsed = 0.0f;
  float m_fPlayerFactor = 0.0f;
};

}  // namespace Effector
