// The flight mission control's bomber part as the weapons tell it of MUGB releases. The mission
// script's bomber logic is not built: releases are counted.
#pragma once
#include <cstdint>

class COrv7BomberControl {
public:
  void OnMugbReleased() { ++m_nMugbReleases; }
  int32_t m_nMugbReleases = 0;
};
