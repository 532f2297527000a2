// The sound world of the game: what the weapon, object and debris sounds read of weapons, objects,
// the player, the camera and the mission's sound.
#pragma once
#include <cstdint>

struct SMissionSoundObject;

namespace ORV {

class COrv7ObjBase;

// Installs the game's sound world (once; later calls keep it).
void InstallSoundWorld();

// The sound world's handle word of an object (0 for none).
uint32_t SoundHandleOf(const COrv7ObjBase* pObj);
// What the mission sound reads of an object: its object kind, its class code, its life flags
// (0x800000: no destruction sound), its position, and state bit 0 for an aircraft or helicopter,
// bit 1 for any other object.
SMissionSoundObject MissionSoundObjectOf(const COrv7ObjBase& obj);
// The mission sound's explosion of an object (variant 0, or 1 for the second aircraft cue).
void PlayMissionExplosion(const COrv7ObjBase* pObj, int32_t nVariant);

}  // namespace ORV
