// The model engine's set-up for targets that load models: the texture store, the matrix stack, a
// draw-order callback that drops every request, the model heap and the request arena. Call it
// from a Device's `init`; a failed set-up aborts.
#pragma once
#include <cstdlib>

#include "engine/draw/RequestManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/system/TextureStore.h"

namespace fuzzcommon {

inline void DropRequests(QX::Draw::IRequestBase*, QX::Draw::IRequestBase*, float) {}

inline void InitModelEngine() {
  QX::Texture::TextureImplement::Get().Initialize(0, 256);
  static float s_aStack[16][16];
  QxMatrixInitStack(s_aStack, 16);
  QxModelSetOrderCallback(&DropRequests);
  if (QxModelInitialize(0x400000, 8) != 1 || QxDrawInitRequestArena(0x100000) != 1) std::abort();
}

}  // namespace fuzzcommon
