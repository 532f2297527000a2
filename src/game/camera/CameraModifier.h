// Camera modifiers: a disturbance authored as a camera pass per view kind, computed on a copy of
// the director's view and blended back with a weight that fades in and out. The replay keeps a
// 44-byte record of each recorded start and stop.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/mission/ObjHandle.h"

class CameraPassRecord;
class CameraView;
struct CameraShakeRequest;

namespace ORV {
class COrv7CameraGameDirector;
}

// Replay record kind 29, little-endian, 44 bytes.
#pragma pack(push, 1)
struct CameraModifierRecord {
  ORV::COrv7ObjHandle object;  // none unless the kind sets one
  int32_t start;               // 1 start, 0 stop
  int32_t kindId;
  int32_t valueA;
  int32_t valueB;
  int32_t valueC;
  int32_t weakElsewhere;
  float fadeTime;
  float position[3];
};
#pragma pack(pop)
static_assert(sizeof(CameraModifierRecord) == 44, "camera modifier replay record");

inline constexpr int32_t kCameraModifierRecordKind = 29;
inline constexpr int32_t kCameraModifierSlotCount = 16;

class COrv7CameraModifier {
public:
  enum : int32_t { kIdle = 0, kFadingIn = 1, kFull = 2, kFadingOut = 3 };
  static constexpr int32_t kNameSize = 64;

  COrv7CameraModifier(int32_t nKindId, const char* pszName, int32_t nAdditive, int32_t nCopyLens,
                      ORV::COrv7CameraGameDirector* pDirector);
  virtual ~COrv7CameraModifier();
  virtual void CheckTrigger(float fDelta, CameraView* pView);
  virtual void Start(const CameraShakeRequest& request);
  virtual void Stop();
  // Plays the pass of the director's classified view kind on the view.
  virtual void Update(float fDelta, CameraView* pView);
  virtual bool SaveState(const CameraShakeRequest& request, CameraModifierRecord* pEvent);
  virtual void LoadState(const CameraModifierRecord& event);
  virtual bool IsContinuous() const;

  void Play(const CameraShakeRequest& request, float fFadeIn);
  void FadeOut(float fFadeTime);
  void TakePasses(const CameraShakeRequest& request);
  // One frame: suppression, trigger, the disturbed copy and the blend back into the view.
  void Apply(float fDelta, bool bSuppress, CameraView* pView);
  // 0.05 with the weak-elsewhere flag outside the third-person view kind, else 1.
  float GetLaterViewScale() const;
  // The blend weight of the current fade (1 when full, 0 when idle), before suppression.
  float GetFadeWeight() const;

  int32_t kindId;
  int32_t copyLens;
  int32_t additive;
  int32_t state = kIdle;
  float suppression = 0.0f;
  char name[kNameSize];
  char passNames[3][kNameSize];
  uint8_t weakElsewhere = 0;
  int32_t passNumbers[3] = {-1, -1, -1};
  const CameraPassRecord* passes[3] = {};
  float passTime = 0.0f;
  float fadeDuration = 0.0f;
  float fadeTimer = 0.0f;
  float weight = 1.0f;
  int32_t loopMode = 0;
  int32_t fadeEasing = 0;
  ORV::COrv7CameraGameDirector* director;
  uint8_t recorded = 0;
  // The weight a fade-out starts from (the one a fade-in had reached), 1 otherwise.
  float fadeOutScale = 1.0f;

private:
  int32_t GetViewKind() const;
};

// The director's combination: modifiers in list order; once an exclusive one (additive 0) that
// is not idle has been applied, every later one is suppressed.
void ApplyCameraModifiers(COrv7CameraModifier* const* apModifiers, int32_t nCount, float fDelta, CameraView* pView);

// Replay playback: a kind-29 record to the slot of its kind id (start: LoadState, stop: FadeOut).
// Records with a kind id outside 0 to 15 or without a slot, a start flag other than 0 or 1, a
// fade time that is negative or not finite, or a handle that neither resolves nor is none are
// dropped with a debugger message. True when the record was dispatched.
bool DispatchCameraModifierRecord(COrv7CameraModifier* const* apSlots, int32_t nSlots, const void* pRecord,
                                  size_t uSize);
