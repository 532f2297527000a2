// A unit's two order sets over the unit's order data (the mission tree's order lists: a list per
// entry, a step per command, the step's kind in its first byte and its data in the payload of that
// kind). The main order moves the unit and commands its members; the property order runs only the
// branch and property steps that change the unit's action flags and speed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Clock.h"
#include "game/mission/ObjHandle.h"
#include "game/unit/Map.h"

namespace zylib {
struct Vector4;
struct EulerAngles;
}  // namespace zylib

namespace ORV {

class COrv7Unit;
struct MissionOrderListView;
struct MissionCommandView;

// Bytes the order data's image holds from a pointer on (0: outside it).
struct SOrv7OrderBounds {
  const void* pContext = nullptr;
  size_t (*pfnBytes)(const void* pContext, const void* p) = nullptr;
  size_t BytesAfter(const void* p) const { return pfnBytes && p ? pfnBytes(pContext, p) : 0; }
};

using COrv7OrderCounters = Util::CMap<int32_t, int32_t, 4>;

class COrv7Unit_OrderBase {
public:
  enum : uint32_t {
    kDirect = 0x1,
    kPathStart = 0x2,
    kPathEnd = 0x4,
    kOwnEscape = 0x8,
    kEventReference = 0x10,
    kPlayerDfm = 0x20,
    kSelfAppear = 0x40,
    kMarkProcessing = 0x80,
    kMirror = 0x100,
    kAnyEscape = 0x200,
    kDfmEnded = 0x400,
    kMarkAuthority = 0x800,
  };
  enum : int32_t {
    kAppear = 0,
    kDestroy = 1,
    kMove = 2,
    kEngage = 3,
    kBranch = 4,
    kFlagSet = 5,
    kExit = 6,
    kProperty = 7,
    kDamage = 8,
    kCall = 9,
    kSubList = 10,
    kFlagJump = 12,
  };
  static constexpr int32_t kNone = -1;
  static constexpr int32_t kNoStep = -2;
  // Bytes each kind's data must hold (one past the last field read); shorter data is no step.
  static constexpr size_t kAppearBytes = 73;
  static constexpr size_t kDestroyBytes = 17;
  static constexpr size_t kMoveBytes = 621;
  static constexpr size_t kEngageBytes = 307;
  static constexpr size_t kBranchBytes = 9;
  static constexpr size_t kFlagSetBytes = 5;
  static constexpr size_t kPropertyBytes = 29;
  static constexpr size_t kDamageBytes = 4;
  static constexpr size_t kCallBytes = 1;
  static constexpr size_t kFlagJumpBytes = 10;
  // Steps one walk over a list (SkipSteps, the appear step's run-through) takes at most.
  static constexpr int32_t kWalkLimit = 4096;

  virtual ~COrv7Unit_OrderBase() = default;
  virtual void StartList(int32_t nList) = 0;
  void SetData(const MissionOrderListView* pData, const SOrv7OrderBounds& bounds) {
    m_pData = pData;
    m_bounds = bounds;
  }
  virtual const MissionCommandView* GetDirectStep() const { return nullptr; }
  virtual int32_t GetOrderSetKind() const = 0;
  virtual void Reset();
  virtual void OnMissionEnd() { m_uFlags |= kDirect; }
  virtual bool Execute(float fDelta) = 0;
  virtual void OnStepStart() {}
  virtual void OnListEnd() {}

  void SetOwner(COrv7Unit* pUnit) { m_pUnit = pUnit; }
  const MissionOrderListView* GetData() const { return m_pData; }
  // Execute, again with the same delta while it asks to chain (never on a mirror set without the
  // processing mark).
  void Step(float fDelta);
  // Next step (nTarget -1) or the target step; past the end (or 255) the list ends.
  void Advance(int32_t nTarget);
  // Runs the rest of the list at once; with bStopAtFirst the first step that cannot run stops it.
  void SkipSteps(bool bStopAtFirst = false);
  void SetProcessing(bool bOn, bool bAuthority);
  void SetMarks(bool bOn, bool bAuthority) { SetProcessing(bOn, bAuthority); }
  bool MissionFlagTest(int32_t nId, int32_t nValue, int32_t nCompare) const;
  void SetPosition(int32_t nList, int32_t nStep);
  // The host's order position for a mirrored unit; positions outside the order data are refused.
  void ApplyOrderUpdate(int32_t nList, int32_t nStep);

  int32_t GetListCount() const;
  int32_t GetStepCount(int32_t nList) const;
  // The kind of a list's step; -1 when the step does not exist.
  int32_t GetStepKind(int32_t nList, int32_t nStep) const;
  // The step's data of its own kind with at least nNeed bytes; null otherwise.
  const uint8_t* GetStepData(int32_t nList, int32_t nStep, size_t nNeed) const;
  const MissionCommandView* GetEntry(int32_t nList, int32_t nStep) const;
  // The direct step in direct mode, else the current step of the order data; null when none.
  const MissionCommandView* GetCurrentEntry() const;
  // The current step's kind (-1 none) and its data when it is of nKind with nNeed bytes.
  int32_t GetCurrentKind() const;
  const uint8_t* GetCurrentData(int32_t nKind, size_t nNeed) const;
  // The first list whose step 0 is an appear step of the trigger kind (with nKey >= 0 also that
  // phase key and value 0); -1 none.
  int32_t FindAppearList(int32_t nTrigger, int32_t nKey) const;
  int32_t FindDestroyList(int32_t nTrigger) const;
  int32_t GetOrderNumber() const { return m_nStep >= 0 ? m_nList * 100 + m_nStep : kNoStep; }
  void ReportOrderValue();

  COrv7Unit* m_pUnit = nullptr;
  const MissionOrderListView* m_pData = nullptr;
  SOrv7OrderBounds m_bounds;
  uint32_t m_uFlags = 0;
  int32_t m_nList = kNone;
  int32_t m_nStep = kNoStep;
  COrv7OrderCounters m_counters;

protected:
  bool Branch(const uint8_t* pBranch);
  bool FlagSet(const uint8_t* pFlagSet);
  bool PropertyConditionHolds(const uint8_t* pProperty) const;
  bool WaitCondition(const uint8_t* pProperty);
  void ApplyProperty(const uint8_t* pProperty);
  // Whether the current step may run in a walk: kinds 4 and 5, kind 7 whose condition holds.
  bool CanRunInWalk() const;

  // Walks nest (a list start inside a walk walks again), so one outside call shares one budget
  // of kWalkLimit steps over all of them.
  class WalkScope {
   public:
    explicit WalkScope(COrv7Unit_OrderBase& order) : m_order(order) {
      if (m_order.m_nWalkDepth++ == 0) m_order.m_nWalkBudget = kWalkLimit;
    }
    ~WalkScope() { --m_order.m_nWalkDepth; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    COrv7Unit_OrderBase& m_order;
  };
  bool SpendWalkStep() { return m_nWalkBudget-- > 0; }

private:
  const MissionCommandView* GetCommand(int32_t nList, int32_t nStep) const;

  int32_t m_nWalkDepth = 0;
  int32_t m_nWalkBudget = kWalkLimit;
};

class COrv7Unit_PropertyOrder : public COrv7Unit_OrderBase {
public:
  // List 255: no list, and the unit's action flags become 0.
  void StartList(int32_t nList) override;
  int32_t GetOrderSetKind() const override { return 0; }
  bool Execute(float fDelta) override;
  void OnStepStart() override;
};

struct SOrderInfo {
  int32_t nList = COrv7Unit_OrderBase::kNone;
  int32_t nStep = COrv7Unit_OrderBase::kNoStep;
  COrv7OrderCounters counters;
};

class COrv7Unit_MainOrder : public COrv7Unit_OrderBase {
public:
  static constexpr int32_t kCallDepth = 8;
  static constexpr float kDefaultEngageDistance = 6000.0f;

  COrv7Unit_MainOrder();
  void StartList(int32_t nList) override;
  const MissionCommandView* GetDirectStep() const override;
  int32_t GetOrderSetKind() const override { return 1; }
  void Reset() override;
  void OnMissionEnd() override;
  bool Execute(float fDelta) override;
  void OnStepStart() override;
  void OnListEnd() override;

  int32_t FindPhaseList(int32_t nKey) const { return FindAppearList(0, nKey); }
  int32_t FindSideChangeList() const { return FindAppearList(2, -1); }
  int32_t FindCaptureList() const { return FindAppearList(3, -1); }
  int32_t FindWithdrawList() const { return FindDestroyList(2); }
  int32_t FindExitList() const;
  bool CanRespawn() const;
  bool CheckAutoAppear();
  bool CheckEndCondition();
  // The appear position and angles of step 0 of the list; false without an appear step or when
  // its reference cannot be found.
  bool ComputeAppearPosition(int32_t nList, zylib::Vector4* pPosition, zylib::EulerAngles* pEuler) const;
  void AppearAt(const uint8_t* pAppear);
  void Destroy(const uint8_t* pDestroy);
  void RemoveByDefault();
  void SetPositionFromSync(int32_t nList, int32_t nStep, bool bAppearNow);

  float m_fEngageDistance = kDefaultEngageDistance;
  float m_fMoveSpeed = 0.0f;
  float m_fStartHeight = 0.0f;
  int32_t m_nRespawnCounter = 0;
  int32_t m_nRespawnList = kNone;
  float m_fRespawnDelay = 0.0f;
  Util::CTimer m_stepTimer;
  std::vector<SOrderInfo> m_callStack;
  COrv7ObjHandle m_target;

private:
  // Lists being started inside one another (a call reached while a list starts its steps).
  int32_t m_nStartDepth = 0;
  bool ComputeAppear(const uint8_t* pAppear, zylib::Vector4* pPosition, zylib::EulerAngles* pEuler) const;
  void OrderMembersMove(const uint8_t* pMove);
  void OrderMembersEngage(const uint8_t* pEngage);
  bool EngageEnded(const uint8_t* pEngage) const;
  bool MoveStep(const uint8_t* pMove, float fDelta);
  bool ConditionBitsClear() const;
  void DamageMembers(const uint8_t* pDamage);
};

}  // namespace ORV
