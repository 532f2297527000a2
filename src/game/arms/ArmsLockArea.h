// The lock-on area of the multi-target weapon kinds.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

// The four screen corners (top-left, top-right, bottom-right, bottom-left) of the lock-on area of
// a multi-target weapon kind. Until the weapon data carries them, every kind answers the 560 x 336
// virtual box around the layout's centre unless corners were installed for it.
void GetLockAreaCorners(zylib::Vector2* pOut, int32_t nKind);
// Installs (null removes) the virtual corners answered for a kind 0..63.
void SetLockAreaCorners(int32_t nKind, const zylib::Vector2* pCorners);

}  // namespace ORV
