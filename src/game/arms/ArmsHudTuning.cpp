/*
 * Holds the one shared, writable tuning record, built on first call.
 */
#include "game/arms/ArmsHudTuning.h"

SArmsHudTuning& GetArmsHudTuning() {
  static SArmsHudTuning s_tuning;
  return s_tuning;
}
