// How hard an AI aircraft is manoeuvring: a pitch load and a turn load from the difference of its
// pose and motion rotations, relative to its engine's rate limits, eased by a step per update.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_AOA {
public:
  // The NPC tuning's largest load and largest change per update.
  static constexpr float kMaxLoad = 1.0f;
  static constexpr float kStep = 0.1f;

  COrv7Obj_AOA() = default;
  virtual ~COrv7Obj_AOA();

  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void ClearPitchLoad() { m_fPitchLoad = 0.0f; }
  void Reset() { m_fPitchLoad = m_fTurnLoad = 0.0f; }
  void Update(float fDelta);
  // The AI aircraft's step after its motion source wrote the next pose: the next rotation is
  // its motion rotation; the loads follow while the aircraft is in play, does not turn flat and
  // its DFM component does not hold them (flag 0x40).
  void UpdateFromMotion(float fDelta);

  COrv7ObjBase* m_pOwner = nullptr;
  float m_fPitchLoad = 0.0f;
  uint32_t m_uWord0 = 0;
  float m_fTurnLoad = 0.0f;
  uint32_t m_uWord1 = 0;
};

}  // namespace ORV
