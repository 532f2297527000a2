#include "engine/model/Actor.h"

namespace ORV {

COrv7ActorManager& COrv7ActorManager::GetInstance() {
  static COrv7ActorManager s_manager;
  return s_manager;
}

}  // namespace ORV
