// "MOP2" motion sets and their clips, used in place: the run-time fields (initialised flag,
// effective length, bound node indices, converted track kinds) live in the loaded bytes, so the
// block must be writable. Only a set that Prepare (or PrepareHalf) accepted may be used with the
// other operations; Prepare checks every table, key block and slot array against the block size.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

struct LocalTransform;

class MotionClip {
 public:
  MotionClip() = delete;

  static void Initialise(MotionClip* pClip);
  // mode 0: binary search in the ascending keys; mode 1: indices >= nCount become unbound.
  // A bound index at or above nCount is always stored as 0xFFFF.
  static void BindTracks(MotionClip* pClip, int32_t nCount, const uint32_t* pKeys, const uint16_t* pNodeNumbers,
                         int32_t nMode);
  static float WrapTime(const MotionClip* pClip, float t);
  static void SetLength(MotionClip* pClip, uint32_t n);
  static uint16_t GetLength(const MotionClip* pClip);
  static uint32_t GetChannelCount(const MotionClip* pClip);
  static uint32_t GetRotationKind(const MotionClip* pClip);
  // Tracks bound at or above nNodeCount are skipped.
  static void EvaluatePose(const MotionClip* pClip, float t, LocalTransform* pPose, int32_t nNodeCount);
  static void EvaluateNode(const MotionClip* pClip, float t, LocalTransform* pPose, int32_t nNodeCount,
                           int32_t nNode);
  // Tracks whose channels reach past nFloats are skipped.
  static void EvaluateChannels(const MotionClip* pClip, float t, float* pFloats, uint32_t nFloats);
  // One x, y, z triple per track (constant tracks first): room for C + A triples.
  static void EvaluateTranslations(const MotionClip* pClip, float t, float* pOut);
  static uint8_t GetFlags(const MotionClip* pClip);
  static void SetFlags(MotionClip* pClip, uint8_t v);
  static uint16_t GetVersionWord(const MotionClip* pClip);
  // The serial of the skeleton the clip was last bound to (kept by the binding nodes).
  static uint32_t GetBindSerial(const MotionClip* pClip);
  static void SetBindSerial(MotionClip* pClip, uint32_t uSerial);
  static void ConvertPacked64ToHalf(MotionClip* pClip);
};

class MotionSet {
 public:
  MotionSet() = delete;

  // Null unless the block of nBlockSize bytes is a sound "MOP2" set (tables inside it, and no byte
  // that the run-time writes inside a count, offset or name); then every clip is initialised.
  static MotionSet* Prepare(void* pSet, size_t nBlockSize);
  static MotionSet* PrepareHalf(void* pSet, size_t nBlockSize);
  static uint32_t GetCount(const MotionSet* pSet);
  static int32_t CountOrInvalid(void* pSet, size_t nBlockSize);
  static MotionClip* GetClip(MotionSet* pSet, uint32_t i);
  static int32_t FindIndex(const MotionSet* pSet, const char* pName);
  static MotionClip* FindClip(MotionSet* pSet, const char* pName);
  static void SetClipFlags(MotionSet* pSet, uint8_t bits);
};

// A play cursor: scale flag, time, start, end.
struct MotionCursor {
  int32_t m_nScale;
  float m_fTime;
  float m_fStart;
  float m_fEnd;

  static void Advance(MotionCursor* pCursor, float fStep, bool bLoop);
};

}  // namespace ORV
