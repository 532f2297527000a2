// The DFM and ASM tuning tables: five process-wide tables of floats, built with their defaults at
// start and overwritten from the mission's DFM data package. Readers index floats by position
// within a block; the positions are the contract between the data files and the DFM code.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

struct SDfmTuningTable {
  enum : int32_t { kVariantFloats = 42, kVariants = 3 };
  struct Damping {
    float fAngle;  // degrees
    float fY;
    float fZ;
  };
  struct Tracking {
    float fGain;
    float fExponent;
  };
  // 0 offline, 1 online versus, 2 online co-operative (SelectMissionVariant).
  float aVariant[kVariants][kVariantFloats];
  float afTiming[7];      // byte 504
  float afGeneral[18];    // byte 532
  float fPad604;
  float afWords[48];      // byte 608; positions 13 and 18 hold integers
  Damping pitchDamping[7];  // byte 800
  Damping yawDamping[7];
  Tracking yawTracking[7];  // byte 968
  Tracking rollTracking[7];
  float afScreen[38];     // byte 1080; positions 17 to 32 the circle block
  float afTail[2];        // byte 1232
  float afPad[2];
  // The integer stored at a position of afWords; 0 outside.
  int32_t GetWordInt(int32_t nPosition) const;
};
static_assert(sizeof(SDfmTuningTable) == 1248);
static_assert(offsetof(SDfmTuningTable, afTiming) == 504 && offsetof(SDfmTuningTable, afGeneral) == 532);
static_assert(offsetof(SDfmTuningTable, afWords) == 608 && offsetof(SDfmTuningTable, pitchDamping) == 800);
static_assert(offsetof(SDfmTuningTable, yawTracking) == 968 && offsetof(SDfmTuningTable, afScreen) == 1080);
static_assert(offsetof(SDfmTuningTable, afTail) == 1232);

// A level record: its type word, then the floats of positions 1 to 112 (af[position - 1]); some
// positions hold integers.
struct SDfmLevelRecord {
  int32_t nType;
  float af[112];
  // The integer stored at a position (1 to 112); 0 outside.
  int32_t GetInt(int32_t nPosition) const;
  // The float at a position (1 to 112); 0 outside.
  float Get(int32_t nPosition) const { return nPosition >= 1 && nPosition <= 112 ? af[nPosition - 1] : 0.0f; }
};
static_assert(sizeof(SDfmLevelRecord) == 452);

// A blend level record: its type word, then the floats of positions 1 to 61 (af[position - 1]).
struct SDfmBlendLevelRecord {
  int32_t nType;
  float af[61];
  float Get(int32_t nPosition) const { return nPosition >= 1 && nPosition <= 61 ? af[nPosition - 1] : 0.0f; }
};
static_assert(sizeof(SDfmBlendLevelRecord) == 248);

constexpr int32_t kDfmLevelRecords = 26;
constexpr int32_t kDfmBlendRecords = 19;
constexpr uint32_t kDfmTuningTableSize = 1248;
constexpr uint32_t kAsmTableFloats = 39;
constexpr uint32_t kAsmTableSize = 156;
constexpr uint32_t kDifficultyTableSize = 120;

// ---- The tuning table.
const SDfmTuningTable& GetDfmTuningTable();
// The variant block of the play: 1 without mission rules (online versus), 2 under mission rules
// online (co-operative), 0 offline.
const float* SelectMissionVariant(const SDfmTuningTable& table);

// ---- The difficulty table: three blocks of ten floats.
const float* GetDifficultyTable();
// The block of the play's difficulty: 0 gives block 1, 2 or 3 block 2, others block 0.
const float* SelectDifficultyBlock(const float* pTable);
// The same rule over three single floats.
const float* SelectDifficultyEntry(const float* pEntries);

// ---- The ASM table: 39 floats.
const float* GetAsmTable();

// ---- Level records.
bool HasMissionData();
// The aircraft's DFM level index with mission data and an aircraft, else 26.
int32_t GetDfmLevelIndex(const COrv7ObjBase* pAircraft);
// Position of a level record: the pursuit time a pursuer needs before it threatens or presses.
constexpr int32_t kDfmPosMinPursuitTime = 40;
// The record of the aircraft's level index when it is 0 to 25; record 0 otherwise.
const SDfmLevelRecord& GetDfmTuning(const COrv7ObjBase* pAircraft);
// Record i for i <= 25, record 0 otherwise.
const SDfmLevelRecord& GetDfmLevelRecord(uint32_t i);
// Copies the floats (not the type word) into record i when i <= 25.
void SetDfmLevelRecord(const SDfmLevelRecord& record, uint32_t i);
uint32_t GetDfmLevelDataSize();

// ---- Blend records: records 0, 1 and 2, then an array of 16.
// Array record i for i from 1 to 15, array record 1 otherwise.
const SDfmBlendLevelRecord& GetBlendLevelRecord(uint32_t i);
const SDfmBlendLevelRecord& GetBlendLevelRecord0();
const SDfmBlendLevelRecord& GetBlendLevelRecord1();
const SDfmBlendLevelRecord& GetBlendLevelRecord2();
const SDfmBlendLevelRecord& GetBlendArrayRecord0();
// Copies the floats into array record i for i from 1 to 15; nothing otherwise.
void SetBlendLevelRecord(const SDfmBlendLevelRecord& record, uint32_t i);
void SetBlendLevelRecord0(const SDfmBlendLevelRecord& record);
void SetBlendLevelRecord1(const SDfmBlendLevelRecord& record);
void SetBlendLevelRecord2(const SDfmBlendLevelRecord& record);
void SetBlendArrayRecord0(const SDfmBlendLevelRecord& record);
uint32_t GetBlendLevelDataSize();
// The blend record of a dogfight owner's level: level index 19 numbered record 13 in online
// co-operative play, else 8; index 11 record 6; an owner on a scripted path the default record
// (2), one in NPC path mode 1 or 2 the record its path names (GetNpcPathDfmLevel); unless on
// its path's final part another player's aircraft the player record (1); otherwise, and without
// an owner, the fallback record (0).
const SDfmBlendLevelRecord& SelectDfmLevelData(COrv7ObjBase* pOwner);
// The blend level that the relative path of an AI aircraft (object kind 8) in path mode 1 or 2
// names; 0 otherwise.
int32_t GetNpcPathDfmLevel(COrv7ObjBase* pObj);

// ---- Loaders of the mission's DFM data package items. Each is given the item's size; the first
// three take exactly their image size, the last two at least their table size (the first bytes
// are used). A wrong size leaves the table as it was; the answer is whether it was loaded.
bool LoadTuningTable(const void* pData, uint32_t uSize);
bool LoadDfmLevelData(const void* pData, uint32_t uSize);
bool LoadBlendLevelData(const void* pData, uint32_t uSize);
bool LoadAsmTable(const void* pData, uint32_t uSize);
bool LoadDifficultyTable(const void* pData, uint32_t uSize);

// Every table back to its defaults (tests and fuzz targets; missions never reset them).
void ResetDfmTablesForTest();

}  // namespace ORV
