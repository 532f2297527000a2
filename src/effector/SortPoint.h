// A sort point of the effect library: a translucent model placed between the lists of the
// layered draw callback's layer 1. Submit attaches it with VirtualGPU's AddSortedModel.
#pragma once
#include <cstdint>

namespace Effector {

class CSortPoint {
public:
  virtual ~CSortPoint() = default;
  // Draws the model. bFlag is 1 for the first model of a frame, then the previous model's
  // answer; the answer becomes the next model's flag.
  virtual uint8_t Render(uint8_t bFlag, uint32_t nValue) = 0;
};

}  // namespace Effector
