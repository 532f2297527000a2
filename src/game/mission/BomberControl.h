// The flight mission control's bomber part as the weapons tell it of MUGB releases. The mission
// script's bomber logic is not built: releases are counted.
#pragma once
#include <cstdint>

class COrv7BomberControl {
public:
  void OnMugbReleased() { ++m_nMugbReleases; }
  // A target inside a MUGB's predicted blast; the script event "OnMugbTgtMarkedEvent" is not
  // raised yet: the calls are counted.
  void OnMugbTgtMarkedEvent(const void* /*pTarget*/) { ++m_nMugbTgtMarkedEvents; }
  int32_t m_nMugbReleases = 0;
  int32_t m_nMugbTgtMarkedEvents = 0;
};
