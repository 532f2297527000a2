/*
 * Keeps the shared stick values and hands out the pair that belongs to a cinema kind.
 */
#include "game/input/CinemaStickInput.h"

#include <cmath>

namespace ORV {

CinemaStickInput g_cinemaStickInput;

namespace {
// The finite test comes first because fmax would turn a NaN into -1, a full deflection; an
// infinity reads 0 too.
float Axis(float f) { return std::isfinite(f) ? std::fmin(1.0f, std::fmax(-1.0f, f)) : 0.0f; }
}  // namespace

void CinemaStickInput::Read(int32_t nKind, float* pX, float* pY) const {
  const float* p = nKind == 1 || nKind == 2 ? afCutscene : afGame;
  *pX = Axis(p[0]);
  *pY = Axis(p[1]);
}

}  // namespace ORV
