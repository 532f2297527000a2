// The flight mission's scripted event areas (rotated rectangles with a kind and a value, at most
// 4) and attack objects (at most 12) that the HUD shows.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

// A scripted event area: centre, width, depth, angle (radians), kind (0 a radar event area) and
// value.
struct SOrv7EventArea {
  float fX = 0.0f;
  float fZ = 0.0f;
  float fWidth = 0.0f;
  float fDepth = 0.0f;
  float fAngle = 0.0f;
  int32_t nKind = 0;
  int32_t nValue = 0;
};

class COrv7EventAreaControl {
public:
  static constexpr int32_t kMaxEventAreas = 4;
  static constexpr int32_t kMaxAttackObjects = 12;
  struct AttackObject {
    ORV::COrv7ObjHandle object;
    int32_t nValue = 0;
  };

  virtual ~COrv7EventAreaControl() = default;
  // False (dropped) when 4 are held.
  bool AddEventArea(const SOrv7EventArea& area);
  // Null outside 0 .. count - 1.
  const SOrv7EventArea* GetEventArea(int32_t n) const { return n >= 0 && n < m_nAreas ? &m_aAreas[n] : nullptr; }
  int32_t GetEventAreaCount() const { return m_nAreas; }
  void ClearEventAreas();
  // False (dropped) when 12 are held.
  bool AddAttackObj(const AttackObject& object);
  const AttackObject* GetAttackObj(int32_t n) const { return n >= 0 && n < m_nAttack ? &m_aAttack[n] : nullptr; }
  int32_t GetAttackObjCount() const { return m_nAttack; }
  // Online co-op hosts also tell the peers (through the online layer, not built).
  void ClearAttackObjs();
  void Reset() {
    ClearEventAreas();
    ClearAttackObjs();
  }
  const SOrv7EventArea* begin() const { return m_aAreas; }
  const SOrv7EventArea* end() const { return m_aAreas + m_nAreas; }

private:
  SOrv7EventArea m_aAreas[kMaxEventAreas] = {};
  int32_t m_nAreas = 0;
  AttackObject m_aAttack[kMaxAttackObjects] = {};
  int32_t m_nAttack = 0;
};
