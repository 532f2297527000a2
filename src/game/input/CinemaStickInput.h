// The stick values the cinema free look reads: the cut-scene pair (cinema kinds 1 and 2) and the
// game pair (kind 0), each axis -1..1, and the game's input flags (bit 2: the branch button,
// bit 24: the confirm that ends a cinema's wait on a tip).
#pragma once
#include <cstdint>

namespace ORV {

struct CinemaStickInput {
  static constexpr uint32_t kBranchButton = 0x4;
  static constexpr uint32_t kConfirm = 0x1000000;

  float afCutscene[2] = {0.0f, 0.0f};
  float afGame[2] = {0.0f, 0.0f};
  uint32_t uFlags = 0;

  // The pair of a cinema kind, each axis clamped to -1..1 (not a number reads 0).
  void Read(int32_t nKind, float* pX, float* pY) const;
};

extern CinemaStickInput g_cinemaStickInput;

}  // namespace ORV
