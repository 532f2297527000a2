// The engine's view state as the frameworks fill it once a frame from the active camera: field
// of view and aspect, the view slots, the colour words and the depth-of-field state.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

struct SOrv7ViewState {
  static constexpr uint32_t kDefaultColour[4] = {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u};

  float fFieldOfView = 0.0f;
  float fAspect = 0.0f;
  zylib::Vector4 avSlotPosition[4] = {};
  zylib::Vector4 avSlotForward[4] = {};
  uint32_t auColour[4] = {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u};
  uint8_t bOverride = 0;  // while set the colour words stay as they are
  int32_t anDepthOfField[3] = {};
  uint8_t bDepthOfField = 0;
  uint8_t bDepthOfFieldLocked = 0;
  int32_t nCommits = 0;

  void Commit() { ++nCommits; }
};

SOrv7ViewState& GetViewState();
