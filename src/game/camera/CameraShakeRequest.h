// The request that starts a camera modifier: the source object and one camera pass for each view
// kind (third person, cockpit, HUD).
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}

struct CameraShakeRequest {
  static constexpr int32_t kNameSize = 64;

  // Object null, pass numbers -1, names empty, flags 0.
  CameraShakeRequest();
  // Names are copied bounded to 64 bytes (null reads as empty).
  void Set(ORV::COrv7ObjBase* pObject, int32_t nPass0, const char* pszName0, int32_t nPass1, const char* pszName1,
           int32_t nPass2, const char* pszName2, bool bWeakElsewhere, bool bFixedZoom);

  ORV::COrv7ObjBase* object;
  int32_t passNumbers[3];
  char passNames[3][kNameSize];
  uint8_t weakElsewhere;
  uint8_t fixedZoom;
};
