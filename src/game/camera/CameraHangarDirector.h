// The hangar director as the hangar framework drives it: the menu's aircraft and the selected
// hangar camera (mode word and change flag). Its cameras are not built yet.
#pragma once
#include <cstdint>

#include "game/camera/CameraDirector.h"

class COrv7CameraHangarDirector : public COrv7CameraDirector {
public:
  ~COrv7CameraHangarDirector() override;
  void Finalize() override;
  void Update(float) override {}

  void SetAircraft(int32_t nAircraft, int32_t nType) {
    m_nAircraft = nAircraft;
    m_nAircraftType = nType;
  }
  // The mode becomes the camera's number and the change flag is set.
  void SetCamera(int32_t nMode, int32_t nVariant, int32_t nArgument) {
    m_nMode = nMode;
    m_nVariant = nVariant;
    m_nArgument = nArgument;
    m_bChanged = 1;
  }

  int32_t m_nMode = 0;
  uint8_t m_bChanged = 0;
  int32_t m_nAircraft = 0;
  int32_t m_nAircraftType = 0;
  int32_t m_nVariant = 0;
  int32_t m_nArgument = 0;
};
