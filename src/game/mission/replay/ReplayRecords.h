// The replay's records: the 112-byte ring record, the payload of every kind, the per-object
// table entry, the file header and the settings block. All are pointer-free, little-endian and
// laid out as the saved image holds them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/mission/ObjHandle.h"

namespace ORV::Replay {

inline constexpr uint32_t kKindFirst = 1;
inline constexpr uint32_t kKindLast = 33;
inline constexpr bool IsValidKind(uint32_t k) { return k >= kKindFirst && k <= kKindLast; }

enum : uint32_t {
  kKindFrame = 1,
  kKindUnitAppear = 2,
  kKindDeactivate = 3,
  kKindSample = 4,
  kKindCreate = 5,
  kKindPlayerA = 6,
  kKindPlayerB = 7,
  kKindPlayerEffect = 8,
  kKindPlayerD = 9,
  kKindPlayerLocator = 10,
  kKindTarget = 11,
  kKindLaunch = 12,
  kKindArmsDestroy = 16,
  kKindArmsImpact = 17,
  kKindRadio = 18,
  kKindFade = 19,
  kKindCut = 20,
  kKindObjEvent = 21,
  kKindObjEffect = 22,
  kKindObjState = 23,
  kKindMusic = 24,
  kKindSoundCue = 25,
  kKindFlightWords = 26,
  kKindUnitRespawn = 27,
  kKindCameraShot = 28,
  kKindCameraModifier = 29,
  kKindCameraA = 30,
  kKindCameraB = 31,
  kKindCameraC = 32,
  kKindUnitReset = 33,
};

inline constexpr size_t kPayloadSize = 104;

struct SReplayData {
  uint32_t uKind;
  float fTime;
  uint8_t abPayload[kPayloadSize];
};
static_assert(sizeof(SReplayData) == 112);
static_assert(offsetof(SReplayData, abPayload) == 8);

// The link words of a streamed record (payload words 0, 1 and for samples 2).
struct SReplayLinks {
  int32_t nBack;
  int32_t nForward;
};

// Pitch, yaw and roll from the right, up and forward rows of a rotation.
void EulerFromRows(const float* pRight, const float* pUp, const float* pForward, float* pOut3);

struct SReplayFrameData {  // kind 1
  int32_t nBack;
  int32_t nForward;
  float afAxes[4];
  float afOrigin[3];
  float afPlayer[3];
  int32_t nPlayerFlags;
};
static_assert(sizeof(SReplayFrameData) == 52 && offsetof(SReplayFrameData, afOrigin) == 24 &&
              offsetof(SReplayFrameData, afPlayer) == 36 && offsetof(SReplayFrameData, nPlayerFlags) == 48);

struct SUnitAppearData {  // kind 2, also an online payload
  uint16_t uUnitId;
  uint8_t uFlag;
  uint8_t uPad;
  float afPosition[3];
  float afAngles[3];
  uint8_t uGeneration;
  uint8_t auPad[3];

  void Clear();
};
static_assert(sizeof(SUnitAppearData) == 32 && offsetof(SUnitAppearData, afAngles) == 16 &&
              offsetof(SUnitAppearData, uGeneration) == 28);

struct SReplayObjData {  // kinds 3 and 23 (handle, word), 21 (handle, event)
  COrv7ObjHandle handle;
  int32_t nValue;
};
static_assert(sizeof(SReplayObjData) == 8);

struct SReplayObjSample {  // kind 4
  int32_t nBack;
  int32_t nForward;
  int32_t nFrame;
  COrv7ObjHandle handle;
  int32_t nZero;
  uint32_t uFlags;
  float afPosition[3];
  float afAngles[3];
  float afVelocity[3];
  float fParamB;
  float fThrottle;
  COrv7ObjHandle target;
};
static_assert(sizeof(SReplayObjSample) == 72 && offsetof(SReplayObjSample, afPosition) == 24 &&
              offsetof(SReplayObjSample, afAngles) == 36 && offsetof(SReplayObjSample, afVelocity) == 48 &&
              offsetof(SReplayObjSample, fParamB) == 60 && offsetof(SReplayObjSample, target) == 68);

struct SReplayCreateData {  // kind 5
  COrv7ObjHandle handle;
  int32_t nZero;
  float afPosition[3];
};
static_assert(sizeof(SReplayCreateData) == 20);

// The player-state streams: links, then the player's own block bytes.
inline constexpr size_t kPlayerBlockASize = 84;
inline constexpr size_t kPlayerBlockBSize = 68;
inline constexpr size_t kPlayerEffectSize = 44;
inline constexpr size_t kPlayerBlockDSize = 48;

struct SReplayPlayerBlockD {  // kind 9
  int32_t nWord0;
  int32_t nWord1;
  uint32_t uStatus;
  int32_t nStatusWord;
  uint8_t abZero[24];
  int32_t nWeaponSlot;
  int32_t nLauncher;

  void Clear();
};
static_assert(sizeof(SReplayPlayerBlockD) == kPlayerBlockDSize && offsetof(SReplayPlayerBlockD, nWeaponSlot) == 40);

struct SReplayPlayerLocator {  // kind 10
  int32_t nBack;
  int32_t nForward;
  float afPosition[3];
  float afRight[3];
  float afUp[3];
  float afForward[3];

  void SetIdentity();
};
static_assert(sizeof(SReplayPlayerLocator) == 56 && offsetof(SReplayPlayerLocator, afRight) == 20 &&
              offsetof(SReplayPlayerLocator, afForward) == 44);

struct SObjTargetData {  // kind 11, also an online payload
  COrv7ObjHandle object;
  COrv7ObjHandle target;

  void Clear();
  void Set(const COrv7ObjBase* pObj, const COrv7ObjBase* pTarget);
};
static_assert(sizeof(SObjTargetData) == 8);

struct SReplayLaunchData {  // kind 12
  int32_t nKind;
  int32_t nValue;
  uint8_t auBytes[3];
  uint8_t uFlags;
  COrv7ObjHandle shooter;
  COrv7ObjHandle target;
  float afPosition[3];
  float afRows[9];
  float afDirection[3];
};
static_assert(sizeof(SReplayLaunchData) == 80 && offsetof(SReplayLaunchData, uFlags) == 11 &&
              offsetof(SReplayLaunchData, afPosition) == 20 && offsetof(SReplayLaunchData, afRows) == 32 &&
              offsetof(SReplayLaunchData, afDirection) == 68);

struct SArmsDestroyData {  // kind 16, also an online payload
  int32_t anArms[2];
  COrv7ObjHandle hit;
  int32_t anValues[2];
  int32_t nKind;
  float afPosition[3];

  void Clear();
};
static_assert(sizeof(SArmsDestroyData) == 36 && offsetof(SArmsDestroyData, nKind) == 20 &&
              offsetof(SArmsDestroyData, afPosition) == 24);

// Kind 17 carries the shared 56-byte impact record; its position is at 36.
inline constexpr size_t kArmsImpactSize = 56;
inline constexpr size_t kArmsImpactPositionOffset = 36;

struct SArmsGeneratorDestroyData {  // online only
  COrv7ObjHandle generator;
  int32_t nValue;

  void Clear();
};
static_assert(sizeof(SArmsGeneratorDestroyData) == 8);

struct SReplayRadioData {  // kind 18
  int32_t nSet;
  int32_t nLine;
};
struct SReplayFadeData {  // kind 19: mode 0 out to black, 1 in from black, 2 out to white, 3 in from white
  float fDuration;
  int32_t nMode;
};
struct SReplayEffectData {  // kind 22
  COrv7ObjHandle handle;
  int32_t nKind;
  int32_t nValue;
  int32_t nFlags;
};
static_assert(sizeof(SReplayEffectData) == 16);
struct SReplayMusicData {  // kind 24
  int32_t anWords[2];
};
struct SReplayCueData {  // kind 25
  int32_t nCode;
  uint8_t abZero[24];
  int32_t nArgument;
};
static_assert(sizeof(SReplayCueData) == 32 && offsetof(SReplayCueData, nArgument) == 28);

// The camera request records' recorded lengths (kinds 28 to 32).
inline constexpr size_t CameraRecordSize(uint32_t uKind) {
  return uKind == kKindCameraShot ? 64 : uKind == kKindCameraModifier ? 44 : uKind == kKindCameraC ? 16
         : (uKind == kKindCameraA || uKind == kKindCameraB) ? 60 : 0;
}

// The online launch payload: n + 1 handles from 22 (n at most 12).
struct SOnlineLaunchData {
  static constexpr int32_t kMaxExtra = 12;
  uint8_t abBytes[136];

  int32_t GetWord(int32_t i) const;  // words 0..4
  // The extra handle count, -1 when it is above 12.
  int32_t GetExtraCount() const;
  COrv7ObjHandle GetHandle(int32_t i) const;
  void SetHandle(int32_t i, const COrv7ObjHandle& h);
  static constexpr size_t kPositionOffset = 76;
  static constexpr size_t kRowsOffset = 88;
  static constexpr size_t kDirectionOffset = 124;
};
static_assert(sizeof(SOnlineLaunchData) == 136);

// One entry of the per-object table.
struct SReplayObjectEntry {
  float fAppear;
  float fDeactivate;
  float fDestroy;
  float afPosition[3];
  float afAngles[3];
  uint8_t abZero[12];

  void Init();
  void SetAppear(const float* pPosition, const float* pAngles, float fTime);
};
static_assert(sizeof(SReplayObjectEntry) == 48 && offsetof(SReplayObjectEntry, afAngles) == 24);

struct SReplayFileHeader {
  static constexpr int32_t kVersion = 4;
  static constexpr int32_t kSize = 336;
  char acMagic[4];
  int32_t nVersion;
  int32_t nZero;
  int32_t nMissionId;
  int32_t nAircraftBase;
  int32_t nAircraftVariant;
  int32_t nHeaderSize;
  int32_t nRecordSize;
  int32_t nEventCount;
  int32_t nRingCount;
  int32_t nObjectCount;
  int32_t nUnitCount;
  int32_t anSkills[6];
  uint32_t uOldestCrc;
  uint32_t uNewestCrc;
  uint8_t abZero[256];

  void Init();
  static bool HasMagic(const void* p);
};
static_assert(sizeof(SReplayFileHeader) == 336 && offsetof(SReplayFileHeader, anSkills) == 48 &&
              offsetof(SReplayFileHeader, uOldestCrc) == 72 && offsetof(SReplayFileHeader, abZero) == 80);

struct SReplaySettingBlock {
  static constexpr int32_t kVersion = 2;
  static constexpr int32_t kSize = 352;
  char acMagic[4];
  int32_t nVersion;
  int32_t nSize;
  int32_t nMissionId;
  int32_t nMissionWordB;
  int32_t nAircraftId;
  int32_t nSpecialWeaponId;
  uint8_t abCustomize[24];
  int32_t nCustomizeWord;
  int32_t nWordP;
  int32_t nWordQ;
  uint8_t abBlockR[28];
  uint8_t abZero[260];

  void Init();
  static bool IsValid(const void* p);
};
static_assert(sizeof(SReplaySettingBlock) == 352 && offsetof(SReplaySettingBlock, abCustomize) == 28 &&
              offsetof(SReplaySettingBlock, nCustomizeWord) == 52 && offsetof(SReplaySettingBlock, abBlockR) == 64 &&
              offsetof(SReplaySettingBlock, abZero) == 92);

struct SReplaySaveChunk {
  uint32_t uSizeLow;
  uint32_t uSizeHigh;
  const void* pData;
};

// A pose the replay cameras ask for.
struct SReplayPose {
  float afPosition[4];
  float afAngles[4];
  float afVelocity[4];
  void Reset();
};

// 0 when bit 29 is set, else 1 for bit 30, else 2.
int32_t TeamFromFlags(uint32_t uFlags);

// A record the playback may apply: a kind of the table, a finite time and finite values in every
// float field its kind carries.
bool IsPlayableRecord(const SReplayData& r);

// The angle between a and b at f, the short way round.
float LerpAngle(float a, float b, float f);

}  // namespace ORV::Replay
