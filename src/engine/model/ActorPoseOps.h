// Actor operations of the aircraft part animation: the part query, node turns and an immediate
// pose of every updating slot with those turns laid on.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Actor;

// Whether the slot's active motion set holds a clip with the part key (slot -1: any slot).
bool ActorHasPart(const COrv7Actor* pActor, int32_t nKey, int32_t nSlot);

// A turn about a node's own z axis (radians), for every node whose entry has the key.
struct SActorNodeTurn {
  int32_t nKey;
  float fAngle;
};

// Turns the local transform of every node of the slot's skeleton (slot -1: every updating slot,
// a shared skeleton once) whose entry has the key; the number of nodes turned.
int32_t ActorTurnNode(COrv7Actor* pActor, int32_t nKey, float fAngle, int32_t nSlot);

// Poses the actor now: root matrix, base pose and part clips of the updating slots, the turns,
// then every skeleton pass.
void ActorCommitPose(COrv7Actor* pActor, const SActorNodeTurn* pTurns, int32_t nTurns);

}  // namespace ORV
