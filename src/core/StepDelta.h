// The frame time that the game hands to simulation (objects and flight engines, the game cameras,
// the pad and key mapping): the global clock's frame delta, bounded.
#pragma once

namespace ORV {

// Six frames of the 60 Hz game: what a stalled frame (a dragged window, a breakpoint, a device
// reset) runs as. The rest of the stall is dropped, not caught up.
inline constexpr float kMaxStepDelta = 0.1f;

// fDelta bounded to [0, kMaxStepDelta]; 0 when it is negative or not finite.
float ClampStepDelta(float fDelta);
// ClampStepDelta of CGlobalTimer::GetFrameDelta.
float GetStepDelta();

}  // namespace ORV
