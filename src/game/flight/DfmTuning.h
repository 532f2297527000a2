// The DFM tuning table and level records as the player flight engine reads them. Least form: the
// defaults only; the mission's DFM data package is not loaded yet.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

struct SDfmTuningTable {
  struct Damping {
    float fAngle;  // degrees
    float fY;
    float fZ;
  };
  struct Tracking {
    float fGain;
    float fExponent;
  };
  float afHead[200];
  Damping pitchDamping[7];
  Damping yawDamping[7];
  Tracking yawTracking[7];
  Tracking rollTracking[7];
  float afTail[42];
};
static_assert(sizeof(SDfmTuningTable) == 1248);

// A level record: its type word, then the floats of positions 1 to 112 (af[position - 1]); some
// positions hold integers.
struct SDfmLevelRecord {
  int32_t nType;
  float af[112];
  // The integer stored at a position (1 to 112); 0 outside.
  int32_t GetInt(int32_t nPosition) const;
};
static_assert(sizeof(SDfmLevelRecord) == 452);

// The one tuning table (its damping tables (180, 1, 1) and tracking tables 0 by default).
const SDfmTuningTable& GetDfmTuningTable();
// The level record of the aircraft's level index; record 0 without mission data, which is always
// the case until the DFM data loads.
const SDfmLevelRecord& GetDfmTuning(const COrv7ObjBase* pAircraft);

}  // namespace ORV
