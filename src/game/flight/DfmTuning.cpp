/*
 * Holds five tuning tables in one process-wide object, filled with defaults on first use and
 * overwritten in place by the mission loaders. Getters hand out references or pointers into that
 * object, so a later load changes what a held reference shows. The loaders check size and float
 * contents before they copy, which means a rejected item leaves its table alone. Lookups with an
 * index out of range fall back to a fixed record instead of failing. A level record is found
 * through the aircraft's level index, a blend record through the owner's level, path and player
 * state.
 */
#include "game/flight/DfmTuning.h"

#include <cmath>
#include <cstring>

#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "game/flight/path/FlightPath.h"
#include "game/mission/MissionData.h"
#include "game/object/core/ObjBase.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"

namespace ORV {

namespace {

// Stores the integer's bits in a float slot unconverted; a plain assignment would store 10 as
// 10.0f, whose bits ReadInt would return as a huge number. The memcpy also avoids aliasing a float
// as an int.
void PutInt(float* p, int32_t n) { std::memcpy(p, &n, sizeof(n)); }

int32_t ReadInt(const float* p) {
  int32_t n = 0;
  std::memcpy(&n, p, sizeof(n));
  return n;
}

// Starts from a zeroed table, so the yaw and roll tracking blocks and the padding stay 0. The
// three variant blocks receive the same defaults and differ only once a mission loads its own
// table.
SDfmTuningTable MakeTable() {
  static const float kVariant[SDfmTuningTable::kVariantFloats] = {
      1,   0.1f, 0.5f, 20, 1, 0, 0.1f, 0.3f, 1,    3, 0.5f, 0.5f, 0.5f, 20, 1, 0, 0.1f, 0.3f, 1, 3, 0.5f,
      0.5f, 120, 240, 350, 40, 2, 45,  2,    3, 270, 5,    5,    1,  3600, 4, 0.5f, 1, 1,    350, 200, 1};
  static const float kTiming[7] = {2, 0.75f, 2, 2, 0.75f, 2, 1.5f};
  static const float kGeneral[18] = {1, 1, 1, 1, 0, 90, 90, 2, 80, 300, 100, 100, 100, 0, 1, 0.6f, 2, 2};
  static const float kWords[48] = {20,   0,    50,   0, -20,   0,    50, 0, 0, 20, 50, 0, 150, 0,  1,    3,
                                   0,    0,    0,    1, 3,     0.3f, 0.7f, 3, 0.25f, 0.1f, 1, 0.8f, 0.2f, 1.5f, 1, 1,
                                   3,    0.5f, 1,    1, 0,     0,    0,  0, 0, 0, 3000, 0.3f, 0.5f, 0.1f, 0.4f, 0};
  static const float kScreen[38] = {600, 3,    1.5f, 1.5f, 1.5f, 1,  1,  1,    500, 0.8f, 0.25f, 0.75f, 0.25f,
                                    333.33334f, 1.0471976f, 333.33334f, 1.0471976f,
                                    0.1f, 0.1f, 0.1f, 60, 300, 1, 2, 0.5f, 180, 360, 180, 360, 3600, 45, 45, 10,
                                    1,    1,    5,    1,  75};
  SDfmTuningTable t{};
  for (auto& v : t.aVariant) std::memcpy(v, kVariant, sizeof(v));
  std::memcpy(t.afTiming, kTiming, sizeof(kTiming));
  std::memcpy(t.afGeneral, kGeneral, sizeof(kGeneral));
  std::memcpy(t.afWords, kWords, sizeof(kWords));
  // These two slots are read through GetWordInt, so they must be written after the float copy,
  // which would otherwise leave float bits in them.
  PutInt(&t.afWords[13], 1);
  PutInt(&t.afWords[18], 1);
  for (int32_t i = 0; i < 7; ++i) {
    t.pitchDamping[i] = {180.0f, 1.0f, 1.0f};
    t.yawDamping[i] = {180.0f, 1.0f, 1.0f};
  }
  std::memcpy(t.afScreen, kScreen, sizeof(kScreen));
  t.afTail[0] = 25.0f;
  t.afTail[1] = 0.005f;
  return t;
}

// Positions 12 to 23 (the stage indices) are 0 in the defaults; 104 and 107 hold integers.
SDfmLevelRecord MakeLevelRecord() {
  // Array index is position minus 1: position 40, the minimum pursuit time, is element 39 and
  // holds 3.
  static const float kDefaults[112] = {
      100, 400, 250, 700, 20, 40, 60, 80, 0, 1.5f, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0.1f, 0.1f, 60, 300,
      1, 2, 0.5f, 180, 360, 180, 360, 3600, 45, 45, 10, 3, 50, 3600, 200, 2, 5, 1.05f, 250, 175, 100, 120, 15, 250,
      1, 180, 400, 200, 0, 1, 70, 700, 0.1f, 0.2f, 15, 0.5f, 0.05f, 0.6f, 1, 0.5f, 0.6f, 45, 0.5f, 0.5f, 10, 0.5f,
      0.5f, 45, 0.6f, 0.6f, 0.9f, 1, 50, 30, 200, 100, 100, 500, 40, 1, 1.5f, 0.5f, 0.2f, 1, 0.05f, 0.5f, 0.3f,
      250, 0.1f, 0.3f, 200, 2, 0.1f, 0.01f, 0.1f, 0, 0.01f, 0.1f, 0, 1, 0.05f, 0.5f, 1, 3000};
  SDfmLevelRecord r{};
  std::memcpy(r.af, kDefaults, sizeof(r.af));
  // Elements 103 and 106 are positions 104 and 107. They are set after the copy because GetInt
  // reads their bits as integers.
  PutInt(&r.af[103], 10);
  PutInt(&r.af[106], 10);
  return r;
}

// The 61 floats are laid out as 17 head values, four equal groups of 6 and 20 tail values. Group g
// starts at element 17 + 6 * g, so the last one covers 35 to 40 and the tail begins at 41.
SDfmBlendLevelRecord MakeBlendRecord() {
  SDfmBlendLevelRecord r{};
  static const float kHead[17] = {1, 1, 5, 5, 3, 5, 5, 3, 5, 5, 3, 250, 500, 30, 0.5f, 0, 0};
  static const float kGroup[6] = {0.5f, 0.7f, 1, 0, 0.05f, 0.2f};
  static const float kTail[20] = {10, 200, 0.2f, 1.5f, 0.2f, 1.5f, 900, 18, 18, 100,
                                  3600, 3, 25, 15, 3000, 50, 750, 1, 10, 5};
  std::memcpy(r.af, kHead, sizeof(kHead));
  for (int32_t g = 0; g < 4; ++g) std::memcpy(&r.af[17 + 6 * g], kGroup, sizeof(kGroup));
  std::memcpy(&r.af[41], kTail, sizeof(kTail));
  return r;
}

// Owner of the table storage. Since the records sit in plain arrays, a whole mission image can be
// copied over them at once.
struct Tables {
  SDfmTuningTable tuning;
  SDfmLevelRecord aLevel[kDfmLevelRecords];
  SDfmBlendLevelRecord aBlend[kDfmBlendRecords];  // records 0, 1, 2, then the array of 16
  float afAsm[kAsmTableFloats];
  float afDifficulty[30];

  Tables() { Reset(); }
  // Assigns whole records, so the type words return to 0 as well, unlike the record setters, which
  // keep them.
  void Reset() {
    static const float kAsm[kAsmTableFloats] = {2,    2000, 20,  1,    1000, 10,   0.5f, 2500, 1,   5,
                                                500,  5,    1,   6,    4,    30,   30,   90,   60,  60,
                                                0.1f, 0.2f, 0.1f, 0.2f, 0.1f, 0.2f, 0.5f, 1.5f, 90,  0,
                                                135,  1,    1,   5,    0,    3000, 3000, -0.5f, 500};
    tuning = MakeTable();
    for (auto& r : aLevel) r = MakeLevelRecord();
    for (auto& r : aBlend) r = MakeBlendRecord();
    std::memcpy(afAsm, kAsm, sizeof(afAsm));
    for (float& f : afDifficulty) f = 1.0f;
  }
};
// The loaders compare an item's size with these arrays, so a change of layout would make them
// refuse existing data: 26 records of 452 bytes, and 19 of 248.
static_assert(sizeof(SDfmLevelRecord[kDfmLevelRecords]) == 11752);
static_assert(sizeof(SDfmBlendLevelRecord[kDfmBlendRecords]) == 4712);

// A function-local static is built at the first call, so code that runs during static
// initialisation also finds the defaults in place.
Tables& Data() {
  static Tables s_tables;
  return s_tables;
}

// Array record k of the blend records.
constexpr uint32_t kBlendArray = 3;

}  // namespace

int32_t SDfmLevelRecord::GetInt(int32_t nPosition) const {
  if (nPosition < 1 || nPosition > 112) return 0;
  return ReadInt(&af[nPosition - 1]);
}

// Positions count from 0 here, whereas those of the level and blend records count from 1.
int32_t SDfmTuningTable::GetWordInt(int32_t nPosition) const {
  if (nPosition < 0 || nPosition >= 48) return 0;
  return ReadInt(&afWords[nPosition]);
}

const SDfmTuningTable& GetDfmTuningTable() { return Data().tuning; }

const float* SelectMissionVariant(const SDfmTuningTable& table) {
  if (!COrv7PlayMode::IsMissionRules()) return table.aVariant[1];
  if (COrv7PlayMode::IsOnline()) return table.aVariant[2];
  return table.aVariant[0];
}

const float* GetDifficultyTable() { return Data().afDifficulty; }

namespace {
// Difficulty 1 and unknown values share slot 0. Difficulty 2 gives slot 2, so
// SelectDifficultyBlock starts at float 20 and its table must hold 30 floats;
// SelectDifficultyEntry needs 3.
int32_t DifficultySlot() {
  const int32_t d = COrv7PlayRecord::GetDifficulty();
  if (d == 0) return 1;
  if (d == 2 || d == 3) return 2;
  return 0;
}
}  // namespace

const float* SelectDifficultyBlock(const float* pTable) { return pTable + 10 * DifficultySlot(); }

const float* SelectDifficultyEntry(const float* pEntries) { return pEntries + DifficultySlot(); }

const float* GetAsmTable() { return Data().afAsm; }

bool HasMissionData() { return COrv7MissionData::GetInstance() != nullptr; }

int32_t GetDfmLevelIndex(const COrv7ObjBase* pAircraft) {
  const COrv7MissionData* pData = COrv7MissionData::GetInstance();
  // 26 is one past the last level record. It makes GetDfmTuning fall back to record 0 and matches
  // neither special level in SelectDfmLevelData.
  if (!pData || !pAircraft) return 26;
  return pData->GetDfmLevelIndex(pAircraft);
}

const SDfmLevelRecord& GetDfmTuning(const COrv7ObjBase* pAircraft) {
  if (!HasMissionData() || !pAircraft) return Data().aLevel[0];
  const int32_t i = GetDfmLevelIndex(pAircraft);
  // The index is signed, so both ends need a test; a negative one would otherwise read before the
  // array.
  return Data().aLevel[i >= 0 && i < kDfmLevelRecords ? i : 0];
}

const SDfmLevelRecord& GetDfmLevelRecord(uint32_t i) { return Data().aLevel[i < kDfmLevelRecords ? i : 0]; }

// Leaves the stored type word as it is, and ignores an index past the last record.
void SetDfmLevelRecord(const SDfmLevelRecord& record, uint32_t i) {
  if (i < kDfmLevelRecords) std::memcpy(Data().aLevel[i].af, record.af, sizeof(record.af));
}

uint32_t GetDfmLevelDataSize() { return sizeof(Data().aLevel); }

// Index 3 reads aBlend[6], since the array follows the three single records. Index 0 and values
// above 15 read array record 1, so array record 0 is reached only through its own accessor.
const SDfmBlendLevelRecord& GetBlendLevelRecord(uint32_t i) {
  return Data().aBlend[kBlendArray + (i >= 1 && i <= 15 ? i : 1)];
}
const SDfmBlendLevelRecord& GetBlendLevelRecord0() { return Data().aBlend[0]; }
const SDfmBlendLevelRecord& GetBlendLevelRecord1() { return Data().aBlend[1]; }
const SDfmBlendLevelRecord& GetBlendLevelRecord2() { return Data().aBlend[2]; }
const SDfmBlendLevelRecord& GetBlendArrayRecord0() { return Data().aBlend[kBlendArray]; }

namespace {
void CopyBlend(SDfmBlendLevelRecord* pTo, const SDfmBlendLevelRecord& from) {
  std::memcpy(pTo->af, from.af, sizeof(from.af));
}
}  // namespace

void SetBlendLevelRecord(const SDfmBlendLevelRecord& record, uint32_t i) {
  if (i >= 1 && i <= 15) CopyBlend(&Data().aBlend[kBlendArray + i], record);
}
void SetBlendLevelRecord0(const SDfmBlendLevelRecord& record) { CopyBlend(&Data().aBlend[0], record); }
void SetBlendLevelRecord1(const SDfmBlendLevelRecord& record) { CopyBlend(&Data().aBlend[1], record); }
void SetBlendLevelRecord2(const SDfmBlendLevelRecord& record) { CopyBlend(&Data().aBlend[2], record); }
void SetBlendArrayRecord0(const SDfmBlendLevelRecord& record) { CopyBlend(&Data().aBlend[kBlendArray], record); }

uint32_t GetBlendLevelDataSize() { return sizeof(Data().aBlend); }

// The 0 returned for no match is no record of its own: GetBlendLevelRecord turns it into array
// record 1.
int32_t GetNpcPathDfmLevel(COrv7ObjBase* pObj) {
  COrv7ObjBase* pNpc = AircraftNpcByKind(pObj);
  if (!pNpc || !pNpc->IsNpcModeOneOrTwo()) return 0;
  const COrv7FlightPathBase* pPath = ObjWorld().GetPlayerPlaneReadings().GetNpcRelativePath(pNpc);
  return pPath ? pPath->m_nDfmBlendLevel : 0;
}

// The order of the tests sets the priority. Levels 19 and 11 win over any path state, and a
// scripted path wins over the NPC modes.
const SDfmBlendLevelRecord& SelectDfmLevelData(COrv7ObjBase* pOwner) {
  if (!pOwner) return GetBlendLevelRecord0();
  const int32_t nLevel = GetDfmLevelIndex(pOwner);
  if (nLevel == 19) return GetBlendLevelRecord(COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline() ? 13 : 8);
  if (nLevel == 11) return GetBlendLevelRecord(6);
  if (pOwner->IsOnScriptedPath()) return GetBlendLevelRecord2();
  // A negative path level becomes a large unsigned number in the cast and so ends at array record
  // 1.
  if (pOwner->IsNpcModeOneOrTwo()) return GetBlendLevelRecord(static_cast<uint32_t>(GetNpcPathDfmLevel(pOwner)));
  if (!pOwner->IsOnPathFinal() && pOwner->IsOtherPlayer()) return GetBlendLevelRecord1();
  return GetBlendLevelRecord0();
}

namespace {

// Whether every 32-bit word of the image is a finite float, but for the words bSkip names (type
// words, integers and padding).
template <class Skip>
bool AllFinite(const void* pData, uint32_t uWords, Skip bSkip) {
  // Reads through memcpy, so the image needs no float alignment. The index given to bSkip counts
  // words from the start of the whole image, not of a record.
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  for (uint32_t i = 0; i < uWords; ++i) {
    if (bSkip(i)) continue;
    float f;
    std::memcpy(&f, p + 4 * i, sizeof(f));
    if (!std::isfinite(f)) return false;
  }
  return true;
}

bool NoSkip(uint32_t) { return false; }

}  // namespace

bool LoadTuningTable(const void* pData, uint32_t uSize) {
  if (!pData || uSize != sizeof(SDfmTuningTable)) return false;
  // Byte offsets become word indices: afWords starts at word 152, so the integers are words 165
  // and 170, and the closing padding is words 310 and 311. Integers are skipped because some bit
  // patterns, such as that of -1, read as NaN.
  constexpr uint32_t kWords = offsetof(SDfmTuningTable, afWords) / 4;
  constexpr uint32_t kPad604 = offsetof(SDfmTuningTable, fPad604) / 4;
  constexpr uint32_t kPad = offsetof(SDfmTuningTable, afPad) / 4;
  if (!AllFinite(pData, uSize / 4, [](uint32_t i) {
        return i == kWords + 13 || i == kWords + 18 || i == kPad604 || i >= kPad;
      }))
    return false;
  std::memcpy(&Data().tuning, pData, sizeof(SDfmTuningTable));
  return true;
}

bool LoadDfmLevelData(const void* pData, uint32_t uSize) {
  if (!pData || uSize != sizeof(Data().aLevel)) return false;
  // Word 0 of a record is its type; positions 12 to 23 (stage indices), 104 and 107 (score
  // thresholds) hold integers.
  constexpr uint32_t kRecordWords = sizeof(SDfmLevelRecord) / 4;
  // A record is 113 words with the type first, so the remainder n equals the position: word 217 is
  // position 104 of the second record.
  if (!AllFinite(pData, uSize / 4, [](uint32_t i) {
        const uint32_t n = i % kRecordWords;
        return n == 0 || (n >= 12 && n <= 23) || n == 104 || n == 107;
      }))
    return false;
  std::memcpy(Data().aLevel, pData, sizeof(Data().aLevel));
  return true;
}

bool LoadBlendLevelData(const void* pData, uint32_t uSize) {
  if (!pData || uSize != sizeof(Data().aBlend)) return false;
  constexpr uint32_t kRecordWords = sizeof(SDfmBlendLevelRecord) / 4;
  // Only the type word, first of each 62, is exempt; the other 61 must be finite.
  if (!AllFinite(pData, uSize / 4, [](uint32_t i) { return i % kRecordWords == 0; })) return false;
  std::memcpy(Data().aBlend, pData, sizeof(Data().aBlend));
  return true;
}

bool LoadAsmTable(const void* pData, uint32_t uSize) {
  // Accepts a longer item but checks and copies only the first 156 bytes, so what follows them has
  // no effect on the result.
  if (!pData || uSize < kAsmTableSize || !AllFinite(pData, kAsmTableSize / 4, NoSkip)) return false;
  std::memcpy(Data().afAsm, pData, kAsmTableSize);
  return true;
}

bool LoadDifficultyTable(const void* pData, uint32_t uSize) {
  // Works as LoadAsmTable does, with 120 bytes for the three blocks of ten floats.
  if (!pData || uSize < kDifficultyTableSize || !AllFinite(pData, kDifficultyTableSize / 4, NoSkip)) return false;
  std::memcpy(Data().afDifficulty, pData, kDifficultyTableSize);
  return true;
}

void ResetDfmTablesForTest() { Data().Reset(); }

}  // namespace ORV
