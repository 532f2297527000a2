// The replay record of a camera event the game director handled: the event number and the values
// its handler needs. Playback restores them into the director and raises the event again.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7CameraGameDirector;

#pragma pack(push, 1)
struct CameraEventRecord {
  int32_t event;
  COrv7ObjHandle object;  // target, focus target or locked weapon (none: FF FF FF 00)
  COrv7ObjHandle second;  // the locked weapon's owner
  int32_t passLabel;      // focus pass label, 0 none
  int32_t shotIndex;
  int32_t sequenceKind;
  int32_t missionWord;
  float position[3];
};
#pragma pack(pop)
static_assert(sizeof(CameraEventRecord) == 40, "camera event replay record");

inline constexpr int32_t kCameraEventShotLimit = 100;

// The record of an event about to be handled (nothing for events that are not recorded).
bool BuildCameraEventRecord(const COrv7CameraGameDirector& director, int32_t nEvent, CameraEventRecord* pOut);
// Playback: a record of the right size with an event 0 to 59, handles that are none or resolve,
// a pass label 0 to 99, a shot index 0 to 99 and finite position restores its values and raises
// the event; anything else is dropped with a debugger message. True when it was raised.
bool PlayCameraEventRecord(COrv7CameraGameDirector* pDirector, const void* pRecord, size_t uSize);

}  // namespace ORV
