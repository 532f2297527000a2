// A sort point of the effect library: anything drawn with blending that is ordered by view depth
// (effects, clouds, translucent models). Submit attaches it to the layered draw callback with
// AddSortedModel; Render is called there between the sorted lists.
#pragma once
#include <cstdint>

namespace Effector {

class CSortPoint {
public:
  virtual ~CSortPoint() = default;
  // 0 for the base and generators, 1 effect instances, 2 object clouds, 3 flat clouds, 4
  // translucent models, 5 the render-state marker.
  virtual int32_t GetKind() const { return 0; }
  virtual bool IsEnabled() const { return m_bEnabled != 0; }
  virtual int32_t GetSortPriority() const { return 0; }
  virtual void PrepareConstants() {}
  virtual void Submit() {}
  // Computes the sort position and depth of the frame.
  virtual void Draw() {}
  // Draws. bFlag is 1 for the first point of a frame, then the previous point's answer; the
  // answer becomes the next point's flag.
  virtual uint8_t Render(uint8_t /*bFlag*/, uint32_t /*nValue*/) { return 1; }
  virtual void UpdateSortPosition() {}

  // Not drawn this frame: depth 0, disabled.
  void ClearVisibility() {
    m_fSortDepth = 0.0f;
    m_bEnabled = 0;
  }

  // Sort position (centre and radius in the last float), view-space position with a fourth float
  // kept 0, sort depth (larger is farther) and the enabled flag.
  float m_afSortPosition[4] = {};
  float m_afViewPosition[4] = {};
  float m_fSortDepth = 0.0f;
  uint8_t m_bEnabled = 0;
};

}  // namespace Effector
