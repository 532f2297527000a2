// The focus offer a mission starts: the player confirms it with the focus input, or the time
// runs out. The game director owns one and steps it each frame.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV {
class COrv7CameraGameDirector;
class COrv7ObjBase;
}  // namespace ORV

class CameraFocus {
public:
  enum : int32_t { kIdle = 0, kOffered = 1, kFocusing = 2 };

  // Clears the run (elapsed, state, request, shot index, label-3 flag), then offers the focus
  // when the player is in play offline, or online under mission rules. The caller fills target,
  // time limit, pass label, wait flag and event id first.
  void Start();
  // Sets the request byte while the player object exists and is in play.
  void Request();
  bool IsActive() const;
  // The target while focusing, else null.
  ORV::COrv7ObjBase* GetTarget() const;
  void Reset();
  // Steps the offer; success and time-out go to the given director and the mission events.
  void Update(float fDelta, ORV::COrv7CameraGameDirector* pDirector);
  void Update(float fDelta);

  // The camera parameters' focus hold time of the player plane's target focus, seconds.
  static float GetHoldTime() { return 0.5f; }

  ORV::COrv7ObjHandle target;
  float timeLimit = 0.0f;
  int32_t reserved0 = 0;
  int32_t passLabel = 0;  // 1 to 99 select a shot
  int32_t waitFlag = 0;
  int32_t reserved1 = 0;
  int32_t eventId = 0;
  float elapsed = 0.0f;
  int32_t state = kIdle;
  uint8_t request = 0;
  int32_t shotIndex = 0;
  uint8_t label3Flag = 0;

private:
  void EndOffer();
};

// The player object of the current object manager, or null.
ORV::COrv7ObjBase* GetCameraPlayerObject();
// The player exists and has none of the out-of-play bits 0x80007F.
bool IsPlayerInPlay(const ORV::COrv7ObjBase* pPlayer);
// False online under mission rules without a player in play; true otherwise.
bool CanFocusOnPlayer();
// The director's focus state, or null without a director.
CameraFocus* GetDirectorFocus();
