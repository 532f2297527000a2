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
  static void Recycle(COrv7ArmsSoundBase* p) {
    p->~COrv7ArmsSoundBase();
    new (p) COrv7ArmsSoundBase();
  }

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
    return &r->sounds.emplace_back();  // stand-alone, phase 1: active
  }
};

}  // namespace fakes
