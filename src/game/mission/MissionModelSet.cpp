#include "game/mission/MissionModelSet.h"

namespace ORV {

COrv7MissionModelSet* COrv7MissionModelSet::GetInstance() {
  static COrv7MissionModelSet s_set;
  return &s_set;
}

}  // namespace ORV
