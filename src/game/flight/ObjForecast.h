// Smooth mirroring of an object whose state is decided on another machine: the last received
// samples are kept, the packet interval and delay estimated, and the local copy steered each
// frame toward the predicted position instead of jumping.
#pragma once

#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

// One received state.
struct SForecastSample {
  zylib::Vector4 vPosition = {0, 0, 0, 1};
  float afAttitude[4] = {0, 0, 0, 0};
  zylib::Vector4 vDirection = {0, 0, 0, 0};
  float fSpeed = 0.0f;
  uint32_t uHandle = 0;
  int32_t nMotion = 0;
  int32_t nType = 0;  // 6..10 or 12; 0 = empty
  float fTime = 0.0f;
  float afExtra[2] = {0, 0};
};

// The common form every state packet is brought into before it is accepted.
struct SForecastPacket {
  int32_t nType = 0;
  float fTime = 0.0f;
  uint32_t uHandle = 0;
  float afPosition[3] = {0, 0, 0};
  float afAttitude[3] = {0, 0, 0};
  float afDirection[3] = {0, 0, 1};
  float fSpeed = 0.0f;
  int32_t nMotion = 0;  // type 10 only
  float afExtra[2] = {0, 0};
};

class COrv7Obj_Forecast {
public:
  enum : uint32_t { kForced = 0x4, kSpeedReset = 0x8 };
  static constexpr float kMaxCorrection = 4861.1113f;
  // How far ahead of the mission clock a packet may be stamped.
  static constexpr float kMaxLead = 2.0f;

  virtual ~COrv7Obj_Forecast() = default;

  void Setup(COrv7ObjBase* pOwner);
  void SetOwner(COrv7ObjBase* pOwner);
  // A unit coming into play: the current state and the target take the position and the attitude
  // (an aircraft flies on along its forward row at its start speed, a ground unit stands under
  // the mission's height limit).
  void ForceState(const zylib::Vector4& vPosition, const zylib::Matrix34& attitude);
  // Takes the packet when the packet table lets nSender steer the object (another player's
  // aircraft: its member; any other mirror: the session host) and its fields are sane. A
  // replay's own state (type 12) is judged as the state (10) it stands for.
  bool Accept(const SForecastPacket& packet, int32_t nSender);
  // The same for a received state's payload (type 6 to 10, nSize its payload size) where it lies:
  // read straight into the incoming state, which it replaces only when it is taken.
  bool AcceptPayload(int32_t nType, const uint8_t* pPayload, uint32_t nSize, float fTime, int32_t nSender);
  void Decode(const SForecastPacket& packet);
  void Commit();
  bool PredictTarget(float fTime);
  int32_t Classify() const;
  void Step(float fDelta, float fMinSpeed, float fMaxSpeed);
  void Update(float fDelta);
  void RequestSpeedReset();
  void ClearControlA() { m_aControl[0] = {}; }
  float GetBlendTime() const;
  // The other player's send interval (the blend time of a mirrored player).
  void SetSendInterval(float fSeconds) { m_fSendInterval = fSeconds; }

  struct SControl {
    float fTime = 0.0f, fCurrent = 0.0f, fPrevious = 0.0f;
  };

  COrv7ObjBase* m_pOwner = nullptr;
  float m_fFrameTime = 0.0f;
  float m_fStartTime = 0.0f;
  uint32_t m_uFlags = 0;
  // The received states: the incoming one (not yet committed), the previous and the older, and a
  // spare a received payload is read into before it is taken. A commit turns the slots, a taken
  // payload trades its slot with the incoming one: no state is moved.
  SForecastSample& Incoming() { return m_aSamples[m_auSlot[0]]; }
  SForecastSample& Previous() { return m_aSamples[m_auSlot[1]]; }
  SForecastSample& Older() { return m_aSamples[m_auSlot[2]]; }
  const SForecastSample& Incoming() const { return m_aSamples[m_auSlot[0]]; }
  const SForecastSample& Previous() const { return m_aSamples[m_auSlot[1]]; }
  const SForecastSample& Older() const { return m_aSamples[m_auSlot[2]]; }
  SForecastSample m_aSamples[4];
  uint8_t m_auSlot[4] = {0, 1, 2, 3};  // incoming, previous, older, spare
  int32_t m_nSamples = 0;  // committed samples, up to 3
  zylib::Vector4 m_vPosition = {0, 0, 0, 1};
  float m_afAttitude[3] = {0, 0, 0};
  zylib::Vector4 m_vDirection = {0, 0, 1, 0};
  float m_fSpeed = 0.0f;
  zylib::Vector4 m_vTarget = {0, 0, 0, 1};
  float m_afTargetAttitude[3] = {0, 0, 0};
  zylib::Vector4 m_vSampleDirection = {0, 0, 1, 0};
  float m_fSampleSpeed = 0.0f;
  float m_fBlendTime = 0.0f;
  float m_fInterval = 0.0f;
  float m_fTimeToTarget = 0.0f;
  float m_fTimeToTargetCopy = 0.0f;
  float m_fLatency = 0.0f;
  int32_t m_nTurnIndex = 0;
  SControl m_aControl[2];
  float m_fResetTime = 0.0f;
  float m_fSendInterval = 0.0f;
  float m_fHeliElapsed = 0.0f;

private:
  void LimitSpeedChange(float fOld, float* pNew) const;
  // What a state must pass before its values are read: the packet table's sender rule, its type,
  // its time and the order of the states.
  bool IsTakeable(int32_t nType, float fTime, int32_t nSender) const;
  // The taken incoming state's motion, controls and direction (nMotion: type 10's tail selector).
  void Finish(int32_t nMotion, float fControl);
};

}  // namespace ORV
