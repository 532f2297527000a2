// What an effect node reads of the actor it is attached to: bone matrices of a part, whether a
// part has a skeleton, the current part and the offset of a part's node 0 from its reference
// pose. The node's model is a COrv7Actor.
//
// The bone matrices are the skeletons' world matrices: the actor's root is its owner's locator,
// so they are in the same world space as the owner pose the node starts from, and the node's
// origin shift moves both alike. They are read on the window thread from the effect bridge's
// update, after the object manager has waited for the actor manager's tasks, and from effect
// starts in the object steps; neither runs while actors are posed or moved to view space.
#pragma once

namespace Effector {
struct SNodeHooks;
}

namespace ORV {

// Fills the node hooks' bone, skeleton, current part and node offset queries.
void FillActorNodeHooks(Effector::SNodeHooks* pHooks);

}  // namespace ORV
