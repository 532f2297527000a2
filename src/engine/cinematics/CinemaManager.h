// The cinema manager of a cinema object as the hangar cameras use it: the scene state requested
// of it and the direction vector it holds. No scene runs it yet: the request is only kept.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7CinemaManager {
public:
  // Values > 0 only; others leave the request as it is.
  void RequestState(int32_t nState) {
    if (nState > 0) m_nRequestedState = nState;
  }
  int32_t GetRequestedState() const { return m_nRequestedState; }

  int32_t m_nRequestedState = 0;
  zylib::Vector4 m_vDirection = {0.0f, 0.0f, 1.0f, 0.0f};
};
