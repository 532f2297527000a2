// The weapon tuners: the player-side and NPC tuning records of the mission's tuning package,
// copied into the weapon classes' parameter areas and the program-wide tuned values.
#pragma once
#include <cstdint>
#include <vector>

namespace ORV {

class COrv7ObjBase;

// The program-wide tuned values.
struct SArmsTunedValues {
  enum EValue : int32_t {
    kDfmDamageFactor, kGuidanceA, kLockFactor, kMissileValueB, kGuidanceC, kGuidanceD, kGuidanceE,
    kMissileValueF, kGuidanceG, kGuidanceH, kMinLockDistance, kGuidanceI, kGuidanceJ, kGuidanceK,
    kGuidanceL, kLightRed, kLightGreen, kLightBlue, kPlayerBulletValue, kBdmHudValue, kBdmValueB,
    kBdmValueC, kLagmValueA, kLagmValueB, kLagmValueC, kOneshotValue, kNpcBulletA, kNpcBulletB,
    kNpcBulletC, kValueCount
  };
  enum EInt : int32_t { kBombValue, kBdmValueA, kIntCount };
  float afValues[kValueCount];
  int32_t anInts[kIntCount];
  // Lock sampler records of types 8, 9, 13 and 25, each plain then pursuit variant.
  float afSampler[8][4];
  // The ground units' attack rows.
  float afGround[3][4];
};
// Lock factor 1, DFM damage factor 1, missile light colour (205, 150, 80), the dispenser values
// 1000, 5 and 0.3, every other value 0.
SArmsTunedValues& GetArmsTunedValues();
void ResetArmsTunedValues();
// The tuned values as their users read them: the factor of damage by the player in DFM (weapons
// and the finishing-shot prediction alike) and the missile light colour (0..255 per channel).
float GetArmsDfmDamageFactor();
void GetArmsMissileLightColour(float* pafRgb);

class COrv7GeneralTunerBase {
public:
  virtual ~COrv7GeneralTunerBase() = default;
  // Copies a tuning record; false (and nothing changed) in the base.
  virtual bool Apply(const void* pRecord, uint32_t uSize);
};

class COrv7ArmsNewTuner : public COrv7GeneralTunerBase {
public:
  static constexpr uint32_t kRecordSize = 2760;
  static COrv7ArmsNewTuner& GetInstance();
  // The data item of the tuning package for the versus flag: 1 for versus play, else 0.
  static uint32_t GetItemFor(int32_t nVersus) { return nVersus == 1 ? 1u : 0u; }
  // Applies item 1 of the mission's tuning package for versus play (flag 1), else item 0.
  bool Load(int32_t nVersus);
  // Copies a player-side record; a null or short record keeps every value and answers false.
  bool Apply(const void* pRecord, uint32_t uSize) override;

  int32_t m_nVersus = 0;
};

// Copies an NPC record (the NPC tuner's apply); a null or short record keeps every value and
// answers false.
inline constexpr uint32_t kArmsNpcRecordSize = 716;
bool ApplyArmsNpcTuning(const void* pRecord, uint32_t uSize);

// A mapping of the tuning tables: record offset to destination, with its conversion.
struct SArmsTuneEntry {
  enum EDest : uint8_t { kWord, kByte, kValue, kInt, kSampler, kGround };
  enum EConv : uint8_t { kN, kKmh, kDeg, kNeg, kHalf, kTrunc, kBit0, kBit1, kTruncInt };
  uint16_t uOffset;
  int8_t nType;
  EDest eDest;
  int32_t nIndex;
  EConv eConv;
};
const SArmsTuneEntry* GetArmsPlayerTuneTable(int32_t* pnCount);
const SArmsTuneEntry* GetArmsNpcTuneTable(int32_t* pnCount);

// Parameter queries of the equipment, lock-on, HUD and camera code.
const void* GetLockParams(int32_t nType, const COrv7ObjBase* pShooter);
const float* GetLockSampler(int32_t nType);
float GetGunValueA(int32_t nType);
float GetGunValueB(int32_t nType);
float GetLockValue(int32_t nType, const COrv7ObjBase* pShooter);
bool IsLockFlagSet(int32_t nType, const COrv7ObjBase* pShooter);

// One value of a player-side record to write: the table entry of that destination (its
// parameter word or byte of the weapon type, or the program-wide value of that index; type -1),
// in the record's own units (km/h and degrees where the entry converts; 0 or 1 for a bit).
struct SArmsTuneOverride {
  SArmsTuneEntry::EDest eDest;
  int8_t nType;
  int32_t nIndex;
  float fValue;
};
// A player-side record (kRecordSize bytes) that applies the current values back (the family
// defaults in a process that applied no record; where two entries read one offset, the first
// entry's value), with the overrides written over it (every entry
// of an override's destination). Empty when an override names no entry of the table; *pnRefused
// is then its index (else -1).
std::vector<uint8_t> WriteArmsTuningRecord(const SArmsTuneOverride* pOverrides, int32_t nOverrides,
                                           int32_t* pnRefused);

}  // namespace ORV
