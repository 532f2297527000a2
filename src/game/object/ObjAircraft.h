// The common base of every fixed-wing aircraft object: per-step counters, the parameter word and
// the crash of a shot-down aircraft (tumbling fall, ground contact).
#pragma once
#include "game/object/core/ObjBase.h"

namespace ORV {

// The pose the falling aircraft classes drive and the crash state after it.
struct SAircraftCrashMotion {
  SAircraftCrashMotion();
  // The leading word, the bounds and the two groups again; the crash flag and the words next to
  // it cleared.
  void Reset();
  // The fall begins at the pose with the velocity the aircraft had when it went out of play: the
  // leading word takes the lower bound (gravity), the first group rolls the wreck at the roll
  // rate, the second drops its nose at the pitch rate, each up to its group's limit.
  void Start(const zylib::CZyLocator& from, const zylib::Vector4& velocity, float fRollRate, float fPitchRate);
  // One step of the fall: the vertical speed gains the leading word (kept within the bounds), the
  // horizontal speed slows in the air, the vertical speed stays below the fall cap; the pose
  // moves on by the velocity and turns by the two groups' rates.
  void Step(float fDelta);

  zylib::CZyLocator pose;
  zylib::Vector4 vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  float fLead = 0.0f;
  float fMin = -9.8f;
  float fMax = 9.8f;
  float afGroupA[3] = {0.0f, 0.0f, 1.0e10f};
  float afGroupB[3] = {0.0f, 0.0f, 1.0e10f};
  int32_t nCrashFlag = 0;
  int32_t anWords[4] = {0, 0, 0, 0};
};

class COrv7ObjAircraft : public COrv7ObjBase {
public:
  explicit COrv7ObjAircraft(uint32_t uTypeId = 0);
  ~COrv7ObjAircraft() override;

  void SetParamInt(int32_t nValue) override { m_nParamWord = nValue; }
  int32_t GetFarUpdateCounter() override { return m_nSkippedUpdates; }
  void* GetCrashMotion() override { return &m_crashMotion; }
  void Reset() override;
  bool Destroy(uint32_t uCause, float fEffectScale) override;
  void PostMoveCheck(float fDelta) override;
  void Activate() override;
  void Deactivate() override { COrv7ObjBase::Deactivate(); }
  // A wreck leaving play bursts: the camera's wreck snapshot, the burst effect and its sound.
  void BurstOutOfPlay();
  void NotifyThreat(int32_t /*nValue*/) override { ++m_nThreatsGathered; }
  void OnSkippedUpdate() override { m_nSkippedUpdates = 3; }
  bool UpdateState(float fDelta) override;
  void PreUpdate(float fDelta, int32_t nWord) override;

  virtual int32_t GetParamInt() { return m_nParamWord; }
  virtual int32_t ForEachCounted(COrv7ObjBase* pObj);
  virtual float GetNpcValueA() { return 0.0f; }
  virtual float GetNpcValueB() { return 0.0f; }
  virtual float GetNpcValueC() { return 0.0f; }
  virtual float GetNpcValueD() { return 0.0f; }
  virtual void ForwardToFlightA(float /*fValue*/) {}
  virtual void ForwardToFlightB(float /*fValue*/) {}
  virtual void ForwardToFlightC(float /*fValue*/) {}
  virtual int32_t GetAircraftExtra() { return 0; }
  // The world point of breakable part nPart (0..3); false when the aircraft has none.
  virtual bool GetPartPoint(int32_t /*nPart*/, zylib::Vector4* /*pOut*/) { return false; }

  // Sets the crash flag when the aircraft has no flight component or its record's mode is 3.
  void FlagCrashMotion();
  // Starts the crash motion of a shot-down aircraft from its current pose and velocity (the
  // aircraft classes that fly a wreck down call it when the fall begins); from then on the
  // crash step moves the aircraft.
  void StartCrashMotion();
  bool IsCrashMotionRunning() const { return m_crashMotion.nCrashFlag != 0; }
  // The wreck's speed along its fall (units per second).
  float GetCrashMotionSpeed() const;
  void ResetCrashMotion() { m_crashMotion.Reset(); }
  const SAircraftCrashMotion& GetCrashMotionRecord() const { return m_crashMotion; }
  static bool CrashMotionAlwaysTrue(COrv7ObjAircraft* /*pAircraft*/) { return true; }
  // The ground-hit effect of the kind against the other object, then Deactivate.
  void CrashInto(int32_t nKind, COrv7ObjBase* pOther);
  bool IsLocalVersusPlayerSide(const COrv7ObjBase* pOther) const;
  bool IsPlayerLikePair(const COrv7ObjBase* pOther) const;

  int32_t GetThreatCount() const { return m_nThreats; }
  uint16_t GetCountedLastStep() const { return m_uCounted; }
  // The counter ForEachCounted gathered moves to the last step's count and starts again at 0 (the
  // first step of every PreUpdate).
  void MoveCountedToLastStep() {
    m_uCounted = m_uCounting;
    m_uCounting = 0;
  }
  float GetCrashSpinA() const { return m_fCrashSpinA; }
  float GetCrashSpinB() const { return m_fCrashSpinB; }
  float GetCrashFallSpeed() const { return m_fCrashFallSpeed; }
  void SetCrashFallSpeed(float fValue) { m_fCrashFallSpeed = fValue; }

  // Fall gain per second, the speed above which a dying aircraft gains none, and the fall cap.
  static constexpr float kFallGain = 4.9f;
  static constexpr float kFallGainSpeedLimit = 83.333336f;
  static constexpr float kFallSpeedCap = 277.7778f;
  // The crash motion: the horizontal slowing per second in the air and the largest nose-down angle.
  static constexpr float kCrashAirDrag = 0.15f;
  static constexpr float kCrashNoseDownLimit = 1.4835298f;

private:
  // The fall of a dying aircraft without a crash motion: the fall speed and the nose-down turn.
  void CrashFall(float fDelta);
  // The segment from the current to the next position: a contact ends the fall with the
  // ground-hit effect, none with the air burst once the death timer has run out.
  void EndFallOnContact();

  int32_t m_nThreats = 0;
  int32_t m_nThreatsGathered = 0;
  uint16_t m_uCounted = 0;
  uint16_t m_uCounting = 0;
  int32_t m_nParamWord = 0;
  float m_fCrashSpinA = 0.0f;
  float m_fCrashSpinB = 0.0f;
  float m_fCrashFallSpeed = 0.0f;
  SAircraftCrashMotion m_crashMotion;
  int32_t m_nSkippedUpdates = 0;
};

}  // namespace ORV
