#include "engine/model/PlayerTextureBlender.h"

namespace ORV {

COrv7PlayerTextureBlender& COrv7PlayerTextureBlender::GetInstance() {
  static COrv7PlayerTextureBlender s_blender;
  return s_blender;
}

int32_t COrv7PlayerTextureBlender::Start(COrv7Resource* pBase, COrv7Resource* pColor, const uint8_t*, int32_t) {
  if (pBase == nullptr || pColor == nullptr) return 0;
  ++m_nStarts;
  return 1;
}

}  // namespace ORV
