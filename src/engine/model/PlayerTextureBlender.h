// The player texture blender: recolours a player's aircraft textures from a colour package.
// No model texture is recoloured yet: a start is finished at once.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Resource;

class COrv7PlayerTextureBlender {
public:
  // Created on first use.
  static COrv7PlayerTextureBlender& GetInstance();
  // 0 when either package is missing, else 1 (the recolour started).
  int32_t Start(COrv7Resource* pBase, COrv7Resource* pColor, const uint8_t* pSettings28, int32_t nPlayer);
  // True when no recolour is running.
  bool IsFinished() const { return true; }
  int32_t GetStartCount() const { return m_nStarts; }

private:
  int32_t m_nStarts = 0;
};

}  // namespace ORV
