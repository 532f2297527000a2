// A unit's two order sets over the unit's order data. The step kinds, lists and their timers are
// not read yet: an order set keeps its data, its list and step and its processing marks, finds no
// list and steps nothing.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Unit;

class COrv7Unit_OrderBase {
public:
  // Processing marks set around a catch-up update (0x800 with authority).
  enum : uint32_t { kMarkProcessing = 0x80, kMarkAuthority = 0x800 };
  // No list.
  static constexpr int32_t kNone = -1;

  virtual ~COrv7Unit_OrderBase() = default;
  void SetData(const void* pData) { m_pData = pData; }
  const void* GetData() const { return m_pData; }
  void Reset() {
    m_nList = kNone;
    m_nStep = 0;
  }
  void StartList(int32_t nList) {
    m_nList = nList;
    m_nStep = 0;
  }
  void Step(COrv7Unit& /*unit*/, float /*fDelta*/) {}
  void SetMarks(bool bOn, bool bAuthority) {
    m_uMarks = bOn ? (kMarkProcessing | (bAuthority ? kMarkAuthority : 0u)) : 0u;
  }
  void OnMissionEnd() {}
  // The list whose first step is an appear step of the trigger kind, key and value; -1 none.
  int32_t FindAppearList(int32_t /*nTrigger*/, int32_t /*nKey*/, int32_t /*nValue*/) const { return kNone; }
  // The kind of a list's step (0 appear, 1 destroy); -1 when the step does not exist.
  int32_t GetStepKind(int32_t /*nList*/, int32_t /*nStep*/) const { return kNone; }
  void SetPosition(int32_t nList, int32_t nStep) {
    m_nList = nList;
    m_nStep = nStep;
  }

  const void* m_pData = nullptr;
  int32_t m_nList = kNone;
  int32_t m_nStep = 0;
  uint32_t m_uMarks = 0;
};

class COrv7Unit_MainOrder : public COrv7Unit_OrderBase {};
class COrv7Unit_PropertyOrder : public COrv7Unit_OrderBase {};

}  // namespace ORV
