/*
 * Keeps handles to a group's objects and works out its counts, damage and centre on each call.
 * Nothing is cached, so a member that dies or vanishes shows in the next result. Handles of
 * vanished objects stay in the list and resolve to null, which each reader has to check.
 */
#include "script/ScriptObjectGroup.h"

#include <cmath>

#include "game/object/core/ObjBase.h"
#include "script/ScriptInterfaces.h"

void COrv7ScriptObjectGroup::Add(const ORV::COrv7ObjBase* pObj) {
  if (!pObj || m_members.size() >= kMaxMembers) return;
  ORV::COrv7ObjHandle h;
  h.Set(pObj);
  m_members.push_back(h);
}

int32_t COrv7ScriptObjectGroup::GetDeadCount() const {
  int32_t n = 0;
  for (const ORV::COrv7ObjHandle& h : m_members) {
    const ORV::COrv7ObjBase* p = h.Get();
    // GetCount still includes these members, so the group is wiped out when both counts are equal.
    n += !p || p->m_life.IsDead() ? 1 : 0;
  }
  return n;
}

float COrv7ScriptObjectGroup::GetDamageRate() const {
  if (m_members.empty()) return 0.0f;
  float fHp = 0.0f, fMax = 0.0f;
  for (const ORV::COrv7ObjHandle& h : m_members) {
    // Members gone from the game drop out of both sums: 30 of 100 and 90 of 100 give 120 / 200 =
    // 0.6, so 40 percent.
    if (const ORV::COrv7ObjBase* p = h.Get()) {
      fHp += p->m_life.m_fHitPoints;
      fMax += p->m_life.m_fMaxHp;
    }
  }
  // Also reached when every member is gone; it keeps the division from a zero divisor.
  if (!(fMax > 0.0f)) return 0.0f;
  const float r = fHp / fMax;
  if (r < 0.0f) return 100.0f;
  // Hit points above the maximum count as full, so the rate does not go below 0.
  return (1.0f - std::fmin(r, 1.0f)) * 100.0f;
}

bool COrv7ScriptObjectGroup::IsLive(const ORV::COrv7ObjBase* pObj) {
  return pObj && !pObj->m_life.IsDead() && pObj->HasState(ORV::COrv7ObjBase::kActivated);
}

bool COrv7ScriptObjectGroup::HasLiveMember() const {
  for (const ORV::COrv7ObjHandle& h : m_members)
    if (IsLive(h.Get())) return true;
  return false;
}

zylib::Vector4 COrv7ScriptObjectGroup::GetCentre() const {
  zylib::Vector4 c = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t n = 0;
  for (const ORV::COrv7ObjHandle& h : m_members) {
    const ORV::COrv7ObjBase* p = h.Get();
    if (!IsLive(p)) continue;
    const zylib::Vector4& v = p->GetPosition();
    c.x += v.x;
    c.y += v.y;
    c.z += v.z;
    ++n;
  }
  // With no live member the start value is returned, and w stays 1 in either case.
  if (n > 0) {
    const float f = 1.0f / static_cast<float>(n);
    c.x *= f;
    c.y *= f;
    c.z *= f;
  }
  return c;
}

bool COrv7ScriptObjectGroup::HasFriendMember() const {
  for (const ORV::COrv7ObjHandle& h : m_members)
    if (ORV::COrv7ObjBase* p = h.Get(); p && ORV::Script::ObjectIF(p).GetBelong() == 1) return true;
  return false;
}
