// The DFM component of a computer-flown aircraft. As pursuer it searches, approaches the owner's
// target, chases it along its recording a delay behind, attacks and loses a target that breaks
// away; as the pursued aircraft it escapes and plays evasive manoeuvres. A nine-state machine takes
// the decisions; an online aircraft follows the host's DFM event records instead of its own rules.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Vector.h"
#include "game/flight/Hsm.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/ObjHandle.h"
#include "game/flight/ObjReplayTrace.h"

namespace ORV {

class COrv7Obj_OnlineDfmNpc;

// The DFM event record of the online DFM packet as it arrives: the subject and partner handles,
// the kind and the argument byte.
struct SDfmEventRecord {
  COrv7ObjHandle hSubject;
  COrv7ObjHandle hPartner;
  uint8_t uKind = 0;
  uint8_t uArgument = 0;
};
static_assert(sizeof(SDfmEventRecord) == 10);

class COrv7Obj_DfmNpc : public COrv7Obj_Dfm, public Util::CHsm<COrv7Obj_DfmNpc, 8> {
public:
  enum : uint32_t {
    kSearchMet = 0x10,
    kTargetManeuver = 0x100,
    kLost = 0x200,
    kPose = 0x400,
    kStartVariantA = 0x4000,
    kStartVariantB = 0x10000,
  };
  enum : uint32_t {
    kReqEndChase = 0x1,
    kReqApproach = 0x2,
    kReqApproachFailed = 0x4,
    kReqApproachDone = 0x8,
    kReqAttack = 0x10,
    kReqEscape = 0x20,
  };
  static constexpr int32_t kNoManeuver = 42;

  COrv7Obj_DfmNpc();
  ~COrv7Obj_DfmNpc() override;

  bool CanStart(bool bIgnoreEscape, bool bSkipStartCheck) override;
  COrv7Obj_DfmCircle* GetCircle() override { return m_pCircle; }
  COrv7Obj_OnlineDfm* GetOnlineDfmA() override;
  COrv7Obj_OnlineDfm* GetOnlineDfmB() override;
  int32_t GetTargetStatus() override;
  float GetEntryValue() override;
  void SetOwner(COrv7ObjBase* pOwner) override;
  // With authority, for a bot or auto-piloted aircraft: makes the online part (a new one each call)
  // with the aircraft as its owner.
  void SetupOnline(COrv7ObjBase* pAircraft) override;
  void Reset() override;
  void RequestManeuver(int32_t nKind) override;
  void OnManeuverStarted(COrv7ObjBase* pAircraft, const int32_t* pnKind) override;
  // pRecord: an SDfmEventRecord.
  void OnDfmEvent(const void* pRecord) override;
  void OnOwnerDestroyed() override;
  void OnOwnerDeactivated() override;
  void Abort() override;
  void StartCooldown() override;
  void ResetChase() override;
  void Update(float dt) override;
  void UpdateCircle(float dt) override;
  void UpdateMovement(float dt) override;

  float GetSearchTime() const { return m_searchTimer.GetTime(); }

  State StateFree(int32_t nEvent, int32_t nArg);
  State StateSearch(int32_t nEvent, int32_t nArg);
  State StateLostTarget(int32_t nEvent, int32_t nArg);
  State StateApproach(int32_t nEvent, int32_t nArg);
  State StateChase(int32_t nEvent, int32_t nArg);
  State StateAttack(int32_t nEvent, int32_t nArg);
  State StateEscape(int32_t nEvent, int32_t nArg);
  State StateManeuver(int32_t nEvent, int32_t nArg);
  State StateDisabled(int32_t nEvent, int32_t nArg);

  void UpdateFollow(float dt);
  // Writes the output position and the yaw and bank targets (radians) of the turn.
  void ComputeTurnOffset(const zylib::Vector4& P, const zylib::Vector4& A, zylib::Vector4* pOut, float* pfYaw,
                         float* pfBank);
  void UpdateLost(float dt);
  bool IsChaseTargetClose();
  COrv7ObjBase* SelectManeuverPartner();
  void BlockChaseTarget();
  void StopSearchTimer();
  void ReleaseParts();

  uint32_t m_uRequests = 0;
  zylib::Vector4 m_vPrevTracePos = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fYawOffset = 0.0f;
  COrv7Obj_ReplayTrace m_trace;
  COrv7Obj_DfmCircle* m_pCircle = nullptr;
  COrv7Obj_OnlineDfmNpc* m_pOnline = nullptr;
  Util::CTimer m_searchTimer;
  Util::CTimer m_lostTimer;
  COrv7ObjHandle m_hLostTarget;
  float m_fLostStartTime = 0.0f;
  float m_fLostDelay = 0.0f;
  int32_t m_nManeuverKind = kNoManeuver;
  COrv7ObjHandle m_hManeuverPartner;
  float m_fEscapeTime = 0.0f;
  Util::CTimer m_cooldownTimer;
  uint32_t m_bEndReasonSent = 0;

private:
  bool IsOnline() const;
  void EnterState();
  float Level(int32_t nPosition) const;
};

}  // namespace ORV
