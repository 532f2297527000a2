// The hangar's scene camera: shows the cut-scene pose the manager keeps as its second view,
// optionally narrowed to the size of the aircraft in the object slot.
#pragma once
#include <cstdint>

#include "game/camera/Camera.h"

class COrv7CameraHangar : public COrv7Camera {
public:
  static constexpr float kSizeZoomScale[2] = {0.11026433f, 0.049598083f};  // by size-zoom kind

  bool Start(const CameraView&, int32_t, bool) override { return true; }
  int32_t Update(float fDelta) override;
  virtual void HangarHook() {}

  int32_t m_nObjectSlot = -1;
  uint8_t m_bSizeZoom = 0;
  uint8_t m_nSizeZoomKind = 0;
};
