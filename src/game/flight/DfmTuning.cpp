#include "game/flight/DfmTuning.h"

#include <cstring>

namespace ORV {

int32_t SDfmLevelRecord::GetInt(int32_t nPosition) const {
  if (nPosition < 1 || nPosition > 112) return 0;
  int32_t n = 0;
  std::memcpy(&n, &af[nPosition - 1], sizeof(n));
  return n;
}

namespace {

SDfmTuningTable MakeTable() {
  SDfmTuningTable t{};
  for (int32_t i = 0; i < 7; ++i) {
    t.pitchDamping[i] = {180.0f, 1.0f, 1.0f};
    t.yawDamping[i] = {180.0f, 1.0f, 1.0f};
  }
  return t;
}

// Positions 12 to 23 (the stage indices) are 0 in the defaults.
SDfmLevelRecord MakeRecord() {
  static const float kDefaults[112] = {
      100, 400, 250, 700, 20, 40, 60, 80, 0, 1.5f, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0.1f, 0.1f, 60, 300,
      1, 2, 0.5f, 180, 360, 180, 360, 3600, 45, 45, 10, 3, 50, 3600, 200, 2, 5, 1.05f, 250, 175, 100, 120, 15, 250,
      1, 180, 400, 200, 0, 1, 70, 700, 0.1f, 0.2f, 15, 0.5f, 0.05f, 0.6f, 1, 0.5f, 0.6f, 45, 0.5f, 0.5f, 10, 0.5f,
      0.5f, 45, 0.6f, 0.6f, 0.9f, 1, 50, 30, 200, 100, 100, 500, 40, 1, 1.5f, 0.5f, 0.2f, 1, 0.05f, 0.5f, 0.3f,
      250, 0.1f, 0.3f, 200, 2, 0.1f, 0.01f, 0.1f, 0, 0.01f, 0.1f, 0, 1, 0.05f, 0.5f, 1, 3000};
  SDfmLevelRecord r{};
  std::memcpy(r.af, kDefaults, sizeof(r.af));
  const int32_t ten = 10;
  std::memcpy(&r.af[103], &ten, sizeof(ten));
  std::memcpy(&r.af[106], &ten, sizeof(ten));
  return r;
}

}  // namespace

const SDfmTuningTable& GetDfmTuningTable() {
  static const SDfmTuningTable s_table = MakeTable();
  return s_table;
}

const SDfmLevelRecord& GetDfmTuning(const COrv7ObjBase*) {
  static const SDfmLevelRecord s_record = MakeRecord();
  return s_record;
}

}  // namespace ORV
