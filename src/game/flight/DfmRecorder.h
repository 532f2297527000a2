// The DFM recorder: a short history of the states of the aircraft that matter to the local
// player's dogfights, one ring shared by all of them with a chain per aircraft.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/Queue.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7ObjBase;

class COrv7DFM_Recorder {
public:
  static constexpr int32_t kNoStep = 0x7FFFFFFF;
  static constexpr int32_t kSlots = 2048;

  struct SData {
    zylib::Vector4 vPos = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::Vector4 vRot = {0.0f, 0.0f, 0.0f, 0.0f};
    zylib::Vector4 vVel = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t uFlags = 0;
    uint8_t auUnused[12] = {};
    COrv7ObjHandle hObj;
    int32_t nOlderStep = kNoStep;
    int32_t nNewerStep = kNoStep;
    float fTime = 0.0f;
  };

  COrv7DFM_Recorder() = default;
  COrv7DFM_Recorder(const COrv7DFM_Recorder&) = delete;
  COrv7DFM_Recorder& operator=(const COrv7DFM_Recorder&) = delete;
  virtual ~COrv7DFM_Recorder();

  // The recorder the DFM components ask; null until one is installed (the DFM manager owns it).
  static COrv7DFM_Recorder* GetInstance();
  static void SetInstance(COrv7DFM_Recorder* pRecorder);

  // Pilot missions only; sized from the engine's frame rate.
  void SetupBuffer();
  void SetupBuffer(float fFrameRate);
  void Clear();
  void ReleaseBuffer();
  void Update(float fDelta);
  bool RecordObject(COrv7ObjBase* pAircraft, int32_t nFrames);
  bool GetStateAt(SData* pOut, const COrv7ObjBase* pAircraft, float t) const;
  bool GetStateAgo(SData* pOut, const COrv7ObjBase* pAircraft, float x) const;
  // -9999 when there is no answer.
  float FindTimeAtDistance(COrv7ObjBase* pAircraft, float x) const;
  float GetRecordAge(COrv7ObjBase* pAircraft, float x) const;
  bool HasRecordOlderThan(const COrv7ObjBase* pAircraft, float x) const;

  SData* StepNewer(const SData* p, int32_t n) const { return m_queue.Next(p, n); }
  SData* StepOlder(const SData* p, int32_t n) const { return m_queue.Prev(p, n); }
  int32_t RingDistance(const SData* a, const SData* b) const { return m_queue.Distance(a, b); }
  // The aircraft's newest record; null when none, or when the ring has reused it for another.
  const SData* GetNewest(const COrv7ObjBase* pAircraft) const;

  Util::CQueueReleaseBase<SData> m_queue;
  SData* m_pRing = nullptr;
  int32_t m_nFrame = 0;
  float m_fFrameRate = 0.0f;
  SData* m_pNewest[kSlots] = {};

private:
  const SData* Older(const SData* p, const COrv7ObjBase* pAircraft) const;
  const SData* Newer(const SData* p, const COrv7ObjBase* pAircraft) const;
};
static_assert(sizeof(COrv7DFM_Recorder::SData) == 80);

}  // namespace ORV
