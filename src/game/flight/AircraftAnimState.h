// The flight engine's values for the aircraft model's animation and control surfaces.
#pragma once

namespace ORV {

// Written by GetAnimState for the plane's model animation.
struct AircraftAnimState {
  float elevator;
  float rudder;
  float aileron;
  float afterburner;
  float airbrake;
  float netThrottle;
  float speed;
  float gearExtension;
  float wheelPhase;
  float powerSigned;
};

struct ControlSurfaceState {
  float netThrottle;
  float elevator;
  float aileron;
  float rudder;
};

}  // namespace ORV
