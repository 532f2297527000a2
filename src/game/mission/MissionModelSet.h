// The mission's own models drawn after the object passes (set pieces of a mission). No mission
// loads any yet: the set is empty, so its draws draw nothing; calls are counted.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7MissionModelSet {
public:
  static COrv7MissionModelSet* GetInstance();

  void Draw() { ++m_nDraws; }
  void DrawShadow() { ++m_nShadowDraws; }
  // Moves the models by the object manager's view translation and back again.
  void Translate() { ++m_nTranslations; }
  void TranslateBack() { ++m_nTranslationsBack; }

  int32_t GetModelCount() const { return 0; }
  int32_t m_nDraws = 0;
  int32_t m_nShadowDraws = 0;
  int32_t m_nTranslations = 0;
  int32_t m_nTranslationsBack = 0;
};

}  // namespace ORV
