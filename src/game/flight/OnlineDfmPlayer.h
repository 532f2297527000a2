// The online part of the local player's DFM component: it asks the host's arbitration for the
// player's entry, hold and manoeuvre grants (slot 0) and for the wingman-support actions (slots 1
// to 3, one per support record), keeps the answers, cancels grants no longer used, sends the
// host's acknowledgements back and places the player's aircraft for a support start.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "game/flight/OnlineDfmNpc.h"
#include "game/mission/ObjHandle.h"

class COrv7AsmPath;

namespace ORV {

class COrv7ObjBase;
class COrv7Obj_DfmPlayer;

// A wingman-support record of the online DFM player part.
struct SDfmSupport {
  enum : int32_t {
    kFree = 0,
    kWingmanChases = 1,
    kChaseRequested = 2,
    kChaseGranted = 3,
    kWingmanChased = 4,
    kRescueRequested = 5,
    kRescueGranted = 6,
    kWingmanStrike = 7,
    kCooling = 8,
  };
  int32_t nState = kFree;
  float fTime = 0.0f;  // mission time of the last change; the remaining cooldown while cooling
  COrv7ObjHandle hMember;
  int32_t bInRange = 0;
  COrv7ObjHandle hOther;  // the wingman's target, or its chaser
  int32_t nPathId = 0;
  int32_t nPathValue = 0;

  void Clear() { *this = SDfmSupport{}; }
};
static_assert(sizeof(SDfmSupport) == 28);

class COrv7Obj_OnlineDfmPlayer : public COrv7Obj_OnlineDfm {
public:
  static constexpr int32_t kSlotCount = 4;
  static constexpr int32_t kSupportCount = 3;
  static constexpr int32_t kEscorts = 3;
  enum : uint8_t {
    kKindHold = 2,
    kKindManeuver = 3,
    kKindEntry = 4,
    kKindChaseSupport = 5,
    kKindRescue = 6,
    kKindHoldRenewal = 11,
    kKindEntryRenewal = 12,
    kKindChaseSupportRenewal = 13,
    kKindRescueRenewal = 14,
    kKindAck = 19,
    kCodeGranted = 21,
    kCodeManeuver = 22,
    kCodeSupport = 23,
    kCodeSupportRenewed = 24,
    kCodeRescue = 25,
    kCodeRescueRenewed = 26,
    kKindCancel = 28,
  };
  // The DFM component bits the part reads and sets.
  enum : uint32_t {
    kStartChaseSupport = 0x4000,
    kStartAimed = 0x8000,
    kStartRescue = 0x10000,
  };
  // Seconds a manoeuvre grant lives; seconds after a chase end its target is not asked for.
  static constexpr float kManeuverGrantLife = 3.0f;
  static constexpr float kRecentTargetTime = 6.0f;
  static constexpr float kStartSpeed = 166.66667f;

  COrv7Obj_OnlineDfmPlayer() { Reset(); }

  bool IsAccepted(const int32_t* pnSlot) override;
  bool IsWaiting(const int32_t* pnSlot) override;
  void SetOwner(COrv7ObjBase* pOwner) override;
  void Reset() override;
  void Update(const float* pfDelta) override;
  void ClearRequestFor(COrv7ObjBase* pAircraft) override;
  void ClearRequest(const int32_t* pnSlot) override;
  void ClearAnswerFor(COrv7ObjBase* pAircraft) override;
  void ClearAnswer(const int32_t* pnSlot) override;
  void SetRequest(const SDfmData& data) override;
  void OnAnswer(const SDfmData& data, const float* pfTime) override;

  void UpdateEntry(float dt);
  void UpdateHold(float dt);
  void UpdateSupport();
  // An acknowledgement the host asked for; the next update sends it with kind 19.
  void StoreAck(const SDfmData& data);
  void ClearAllRequests();
  void ClearAllAnswers();
  // A granted support record starts: its start variant bit is set and it becomes the pending
  // support entry (m_nActiveSupport). False, with nothing changed, for a record not granted or a
  // target that is neither another player nor a bot.
  bool MarkSupportStart(int32_t nRecord);
  void AimSupportTarget();
  // The ready state's support entry: the pending record's other aircraft becomes the target
  // (AimSupportTarget) and is returned; when it does not resolve the entry is dropped (index -1)
  // and null returned. Null without a pending entry.
  COrv7ObjBase* ResolveSupportEntry();
  void OnChaseEnd(COrv7ObjBase* pTarget);
  void OnManeuverStart(COrv7ObjBase* pAircraft);
  void OnStartVariant();
  void OnStartVariantAt(COrv7ObjBase* pTarget);
  // Joins the air-strike run a support record names (its wingman, path id and path value): when
  // the wingman is on the player's side, alive and in its run and the path exists, the player is
  // placed on the path behind the wingman's point, facing along it, and the air-strike part gets
  // the run as its pending request. False when nothing was done.
  bool JoinAirStrike(const SDfmSupport& record);
  // The air-strike path with the id in the flight-path database, null when there is none.
  static ::COrv7AsmPath* FindStrikePath(int32_t nPathId);
  void FindEscort();
  float GetChaseSupportRange() const;
  float GetStrikeSupportRange() const;
  int32_t FindEscortGap() const;
  int32_t FindEscortIndex(const COrv7ObjBase* pAircraft) const;

  COrv7ObjBase* m_pPlayer = nullptr;  // the owner when it is of the player class
  SDfmRequestSlot m_slots[kSlotCount];
  SDfmSupport m_support[kSupportCount];
  int32_t m_nActiveSupport = -1;  // the pending support entry, -1 none
  Util::CTimer m_supportCooldown;
  COrv7ObjHandle m_hRecentTarget;
  float m_fRecentTime = 0.0f;
  COrv7ObjHandle m_hEscort[kEscorts];

private:
  SDfmRequestSlot* Slot(const int32_t* pnSlot);
  COrv7Obj_DfmPlayer* Dfm() const;
  // A cancel of the grant in the answer: to the arbitration on the host, queued for it on a client.
  void SendCancel(const SDfmData& answer, int32_t nMember);
  void Post(COrv7ObjBase* pTarget, COrv7ObjBase* pThird, int32_t nKind, int32_t nSlot, float fValue);
  void ReleaseSupport(int32_t nRecord);
  void UpdateSupportRecord(int32_t nRecord);
  // State 7: the wingman w is in an air-strike run the player may join.
  bool TakeStrikeSupport(SDfmSupport& rec, COrv7ObjBase* w);
  bool TakeFreeSupport(int32_t nRecord);
  void PlaceBehind(COrv7ObjBase* pTarget, float fBehind);
};

}  // namespace ORV
