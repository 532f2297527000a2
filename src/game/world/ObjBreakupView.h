// The debris break-up's view of an actor and of the object that owns it: the skeleton's
// attachment points as break-up nodes, the model's collision parts as one group of part shapes,
// and the poses of the pieces written back into the skeleton while they fly.
#pragma once

#include "physics/manager/DebrisManager.h"

namespace breakup {
struct BreakupActor;
struct BreakupEntry;
struct BreakupOwner;
}  // namespace breakup

namespace ORV {

class COrv7Actor;
class COrv7ObjBase;

// A view of the actor's model (slot: the first of the main slots with collision parts when the
// actor has sub-models, else the active model); null when that model has no skeleton or no
// collision parts.
breakup::BreakupActor* MakeActorBreakupView(COrv7Actor& actor);
void FreeActorBreakupView(breakup::BreakupActor* pView);
// The poses of the nodes still on the model, read again from the skeleton.
void RefreshActorBreakupView(breakup::BreakupActor& view);
// Id, category, player flag, position and transforms of the owner (a null object leaves it empty).
void FillBreakupOwner(const COrv7ObjBase* pObj, breakup::BreakupOwner* pOwner);
// Each piece's pose becomes the world matrix of its node, which the skeleton passes then keep;
// the actor's render matrices are refreshed.
void SyncActorBreakupView(breakup::BreakupActor& view, const breakup::BreakupEntry& entry);

// The five above, for COrv7DebrisManager::SetActorViews.
const COrv7DebrisManager::SActorViews& ActorBreakupViews();

}  // namespace ORV
