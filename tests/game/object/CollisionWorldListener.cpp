// The object program's tests start with an active collision world (CollisionWorldListener.h).
#include "game/object/CollisionWorldListener.h"

namespace {
const bool g_bListener = RegisterActiveCollisionWorld();
}  // namespace
