// The HUD as the flight models call it. The HUD is not built yet: no instance exists, so no
// message is shown.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Hud {
public:
  virtual ~COrv7Hud() = default;
  // Null while no HUD exists.
  static COrv7Hud* GetInstance();
  static void SetInstance(COrv7Hud* pHud);
  // Requests information message nId for fTime seconds (0: the message's own time).
  virtual void RequestMessage(int32_t /*nId*/, float /*fTime*/) {}
};

}  // namespace ORV
