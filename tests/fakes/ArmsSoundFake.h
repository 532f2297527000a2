// A recording stand-in of the weapon sound service: while installed, every weapon gets an active
// sound object of its own, with two id words, and the weapons asked for are listed.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "sound/ArmsSound.h"

namespace fakes {

class RecordingArmsSounds {
public:
  RecordingArmsSounds() {
    Current() = this;
    SetArmsSoundCreator(&Create);
  }
  ~RecordingArmsSounds() {
    SetArmsSoundCreator(nullptr);
    Current() = nullptr;
  }
  RecordingArmsSounds(const RecordingArmsSounds&) = delete;
  RecordingArmsSounds& operator=(const RecordingArmsSounds&) = delete;

  // Gives the sound slot to a new owner: new id words, still active.
  static void Recycle(COrv7ArmsSoundBase* p) { p->m_auId[1] += 1000; }

  std::deque<COrv7ArmsSoundBase> sounds;
  std::vector<ORV::COrv7Arms*> weapons;

private:
  static RecordingArmsSounds*& Current() {
    static RecordingArmsSounds* s_p = nullptr;
    return s_p;
  }
  static COrv7ArmsSoundBase* Create(ORV::COrv7Arms* pWeapon) {
    RecordingArmsSounds* r = Current();
    if (!r) return nullptr;
    r->weapons.push_back(pWeapon);
    COrv7ArmsSoundBase& s = r->sounds.emplace_back();
    s.m_auId[0] = static_cast<uint32_t>(r->sounds.size());
    s.m_auId[1] = 7;
    s.m_nVoiceId = 1;
    s.m_nState = 1;
    s.m_bEnabled = 1;
    return &s;
  }
};

}  // namespace fakes
