#include "game/unit/UnitOrder.h"

#include <cstring>

#include "core/math/Locator.h"
#include "file/param/MissionData.h"
#include "game/object/ObjBase.h"
#include "game/unit/UnitManager.h"

namespace ORV {

namespace {

constexpr int32_t kKinds = 13;

float ReadF32(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

int32_t COrv7Unit_OrderBase::GetListCount() const {
  if (!m_pData || !m_pData->pValue || !m_pData->pOrders || m_bounds.BytesAfter(m_pData->pValue) < 1) return 0;
  return m_pData->pValue[0];
}

int32_t COrv7Unit_OrderBase::GetStepCount(int32_t nList) const {
  if (nList < 0 || nList >= GetListCount()) return 0;
  const MissionOrderView& order = m_pData->pOrders[nList];
  if (!order.pValue || !order.pCommands || m_bounds.BytesAfter(order.pValue) < 1) return 0;
  return order.pValue[0];
}

const MissionCommandView* COrv7Unit_OrderBase::GetCommand(int32_t nList, int32_t nStep) const {
  if (nStep < 0 || nStep >= GetStepCount(nList)) return nullptr;
  const MissionCommandView* p = &m_pData->pOrders[nList].pCommands[nStep];
  return p->pValue && m_bounds.BytesAfter(p->pValue) >= 1 ? p : nullptr;
}

int32_t COrv7Unit_OrderBase::GetStepKind(int32_t nList, int32_t nStep) const {
  const MissionCommandView* p = GetCommand(nList, nStep);
  if (!p || p->pValue[0] >= kKinds) return kNone;
  return p->pValue[0];
}

const uint8_t* COrv7Unit_OrderBase::GetStepData(int32_t nList, int32_t nStep, size_t nNeed) const {
  const int32_t nKind = GetStepKind(nList, nStep);
  if (nKind < 0) return nullptr;
  const MissionLeafView* pLeaf = m_pData->pOrders[nList].pCommands[nStep].apPayload[nKind];
  if (!pLeaf || !pLeaf->pValue || m_bounds.BytesAfter(pLeaf->pValue) < nNeed) return nullptr;
  return pLeaf->pValue;
}

int32_t COrv7Unit_OrderBase::FindAppearList(int32_t nTrigger, int32_t nKey) const {
  const int32_t n = GetListCount();
  for (int32_t i = 0; i < n; ++i) {
    if (GetStepKind(i, 0) != kAppear) continue;
    const uint8_t* p = GetStepData(i, 0, kAppearBytes);
    if (!p || p[66] != nTrigger) continue;
    if (nKey >= 0 && (p[67] != nKey || ReadU32(p) != 0)) continue;
    return i;
  }
  return kNone;
}

bool COrv7Unit_MainOrder::ComputeAppearPosition(const COrv7Unit& unit, int32_t nList, zylib::Vector4* pPosition,
                                                zylib::EulerAngles* pEuler) const {
  (void)unit;
  const uint8_t* p = GetStepKind(nList, 0) == kAppear ? GetStepData(nList, 0, kAppearBytes) : nullptr;
  if (!p) return false;
  zylib::Vector4 v = {ReadF32(p + 4), ReadF32(p + 8), ReadF32(p + 12), 1.0f};
  zylib::EulerAngles e = {ReadF32(p + 36), ReadF32(p + 40), 0.0f};
  const uint8_t uKind = p[68];
  if (uKind == 1 || uKind == 2) {
    const zylib::CZyLocator* pRef =
        COrv7UnitManager::GetInstance().GetLocator(ReadU16(p + 62), ReadU16(p + 64), 0, true);
    if (pRef) {
      const zylib::Vector4 base = pRef->m_vPosition;
      zylib::Vector4 d = v;
      d.w = 0.0f;
      if (uKind == 2) d = pRef->m_mtxRotation.RotateVector(d);
      v = {base.x + d.x, base.y + d.y, base.z + d.z, 1.0f};
    }
  }
  if ((p[69] & 0x1u) != 0) v.y += COrv7ObjBase::GetGroundHeight(v);
  *pPosition = v;
  *pEuler = e;
  return true;
}

void COrv7Unit_MainOrder::StartList(COrv7Unit& unit, int32_t nList) {
  m_nList = nList;
  m_nStep = 0;
  if (GetStepKind(nList, 0) != kAppear) return;
  const uint8_t* p = GetStepData(nList, 0, kAppearBytes);
  if (!p) return;
  if ((unit.GetFlags() & COrv7Unit::kAppeared) == 0 || (p[69] & 0x8u) != 0) {
    zylib::Vector4 v;
    zylib::EulerAngles e;
    if (ComputeAppearPosition(unit, nList, &v, &e)) unit.Appear(v, e);
  }
  unit.m_propertyOrder.StartList((p[69] & 0x20u) != 0 ? p[72] : 255);
  m_nStep = 1;
}

}  // namespace ORV
