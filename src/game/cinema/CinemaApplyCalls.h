// The game's own services behind the cinema frame application (SCinemaApplyCalls): curve sets of
// the motion code, the cut-scene director's camera, the sound listener, skeleton points, bone
// rotations and poses of the actors, the objects' effect components and the cinema effects of
// the demo effect pool. What no owner gives yet stays null.
#pragma once

struct SCinemaApplyCalls;

SCinemaApplyCalls GameCinemaApplyCalls();
