/*
 * Reports a fixed active view kind of 0, whatever view is in use.
 */
#include "effector/EffectManager.h"

namespace Effector {

int32_t CEffectManager::GetActiveViewKind() { return 0; }

}  // namespace Effector
