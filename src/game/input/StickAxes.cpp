#include "game/input/StickAxes.h"

namespace ORV {

SStickAxes StickAxes;

}  // namespace ORV
