// The circle of another player's aircraft that chases the local player, fed by that player's
// circle samples. Skeleton: it takes no samples and answers its centre as the aim point.
#pragma once
#include "game/flight/ObjDfmCircle.h"

namespace ORV {

class COrv7Obj_DfmOnlinePlayerCircle : public COrv7Obj_DfmCircle {
public:
  bool GetAimPoint(zylib::Vector2* pOut) override {
    if (pOut) *pOut = m_vCentre;
    return true;
  }
};

}  // namespace ORV
