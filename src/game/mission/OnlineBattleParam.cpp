/*
 * Keeps one shared tuning record that starts as the built-in defaults and is only replaced as a
 * whole. Floats are stored in the integer words as bit patterns, so a reader must know each word's
 * type.
 */
#include "game/mission/OnlineBattleParam.h"

#include <cstring>

namespace {

int32_t FloatWord(float f) {
  int32_t n;
  std::memcpy(&n, &f, sizeof(n));
  return n;
}

SOnlineBattleParam MakeDefaults() {
  SOnlineBattleParam p = {{100, 100, 50, 30, 10, 8, 8, 6, 6, 4, 4, 5, 0, FloatWord(12.0f), FloatWord(250.0f),
                           FloatWord(250.0f), FloatWord(5.0f), 2, 100, FloatWord(75.0f)}};
  return p;
}

SOnlineBattleParam& Current() {
  static SOnlineBattleParam s_param = MakeDefaults();
  return s_param;
}

}  // namespace

const SOnlineBattleParam& SOnlineBattleParam::Defaults() {
  static const SOnlineBattleParam s_defaults = MakeDefaults();
  return s_defaults;
}

float SOnlineBattleParam::GetFloat(size_t n) const {
  if (n >= kWords) return 0.0f;
  float f;
  // Copies the bits without converting: by default word 13 reads as 12.0 here, while GetInt(13)
  // returns the raw pattern.
  std::memcpy(&f, &anWords[n], sizeof(f));
  return f;
}

const SOnlineBattleParam& GetOnlineBattleParam() { return Current(); }

bool SetOnlineBattleParam(const void* pData, size_t nBytes) {
  if (!pData || nBytes != SOnlineBattleParam::kBytes) return false;
  // References handed out earlier show the new words at once, because the record is overwritten in
  // place.
  std::memcpy(Current().anWords, pData, SOnlineBattleParam::kBytes);
  return true;
}

void ResetOnlineBattleParam() { Current() = SOnlineBattleParam::Defaults(); }
