// A unit's two order sets over the unit's order data (the mission tree's order lists: a list per
// entry, a step per command, the step's kind in its first byte and its data in the payload of that
// kind). Built: list and step look-ups, the appear-list searches and the appear step (position
// kinds 0 to 2, height above ground) that makes a unit appear when its list starts. Not built yet:
// the other step kinds, the step timer, the call stack, loop counters and respawn bookkeeping; such
// steps stay current and do nothing.
#pragma once
#include <cstddef>
#include <cstdint>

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

class COrv7Unit_OrderBase {
public:
  // Processing marks set around a catch-up update (0x800 with authority).
  enum : uint32_t { kMarkProcessing = 0x80, kMarkAuthority = 0x800 };
  enum : int32_t { kAppear = 0, kDestroy = 1 };
  static constexpr int32_t kNone = -1;
  static constexpr int32_t kNoStep = -2;
  // Bytes of an appear step's data (the property list at 72 is the last field read).
  static constexpr size_t kAppearBytes = 73;

  virtual ~COrv7Unit_OrderBase() = default;
  void SetData(const MissionOrderListView* pData, const SOrv7OrderBounds& bounds) {
    m_pData = pData;
    m_bounds = bounds;
  }
  const MissionOrderListView* GetData() const { return m_pData; }
  void Reset() {
    m_nList = kNone;
    m_nStep = kNoStep;
  }
  void Step(COrv7Unit& /*unit*/, float /*fDelta*/) {}
  void SetMarks(bool bOn, bool bAuthority) {
    m_uMarks = bOn ? (kMarkProcessing | (bAuthority ? kMarkAuthority : 0u)) : 0u;
  }
  void OnMissionEnd() {}
  void SetPosition(int32_t nList, int32_t nStep) {
    m_nList = nList;
    m_nStep = nStep;
  }

  int32_t GetListCount() const;
  int32_t GetStepCount(int32_t nList) const;
  // The kind of a list's step; -1 when the step does not exist.
  int32_t GetStepKind(int32_t nList, int32_t nStep) const;
  // The step's data of its own kind with at least nNeed bytes; null otherwise.
  const uint8_t* GetStepData(int32_t nList, int32_t nStep, size_t nNeed) const;
  // The first list whose step 0 is an appear step of the trigger kind (with nKey >= 0 also that
  // phase key and value 0); -1 none.
  int32_t FindAppearList(int32_t nTrigger, int32_t nKey) const;

  const MissionOrderListView* m_pData = nullptr;
  SOrv7OrderBounds m_bounds;
  int32_t m_nList = kNone;
  int32_t m_nStep = kNoStep;
  uint32_t m_uMarks = 0;

private:
  const MissionCommandView* GetCommand(int32_t nList, int32_t nStep) const;
};

class COrv7Unit_MainOrder : public COrv7Unit_OrderBase {
public:
  // Starts the list at step 0; an appear step makes a unit that has not appeared (or with option
  // bit 3) appear at the step's position, then the set moves on to step 1.
  void StartList(COrv7Unit& unit, int32_t nList);
  // The appear position and angles of step 0 of the list; false without an appear step.
  bool ComputeAppearPosition(const COrv7Unit& unit, int32_t nList, zylib::Vector4* pPosition,
                             zylib::EulerAngles* pEuler) const;
};

class COrv7Unit_PropertyOrder : public COrv7Unit_OrderBase {
public:
  void StartList(int32_t nList) {
    m_nList = nList;
    m_nStep = 0;
  }
};

}  // namespace ORV
