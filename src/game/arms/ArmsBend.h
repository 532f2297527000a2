// Bends a mirrored helicopter's fire rotation toward the local player's helicopter when it
// already points nearly at it, so shots seen from the player land as the shooter meant.
#pragma once

namespace zylib {
struct Matrix34;
}

namespace ORV {

class COrv7ObjBase;

// The angles (radians) at which the bend is whole and at which it has faded out.
struct SArmsBendTuning {
  float fFullAngle = 0.034906585f;
  float fZeroAngle = 0.05235988f;
};
SArmsBendTuning& GetArmsBendTuning();

// Nothing unless the local player and the shooter (not the player) are both helicopters.
void BendTowardsPlayer(zylib::Matrix34* pRotation, const COrv7ObjBase* pShooter);

}  // namespace ORV
