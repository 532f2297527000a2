// Recording stand-ins of the services the object life code calls: installed on construction,
// removed on destruction.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/MissionEventSink.h"
#include "save/progression/SkillManager.h"

namespace fakes {

// Stands in for three services, each fake installing itself in its constructor and null in its
// destructor, so one instance of a kind should live at a time. The mission events turn each
// callback into a fixed word in one ordered log and ignore the objects passed. The arms manager
// keeps launches, shot pointers and removals in separate lists and answers lookups for one type
// and one serial. The skill fake answers from public fields that a test may change between calls.
class RecordingMissionEvents : public COrv7MissionEventSink {
public:
  RecordingMissionEvents() { SetInstance(this); }
  ~RecordingMissionEvents() override { SetInstance(nullptr); }
  void OnObjAppeared(ORV::COrv7ObjBase*) override { log.emplace_back("appeared"); }
  void OnObjDeactivated(ORV::COrv7ObjBase*) override { log.emplace_back("deactivated"); }
  void OnObjModelPlaced(ORV::COrv7ObjBase*) override { log.emplace_back("model"); }
  void OnObjTargetChanged(ORV::COrv7ObjBase*, ORV::COrv7ObjBase*, ORV::COrv7ObjBase*) override {
    log.emplace_back("target");
  }
  void OnObjDestroyed(ORV::COrv7ObjBase*, uint32_t uCause) override {
    log.emplace_back("destroyed");
    // Runs in step with the "destroyed" entries alone: the second cause belongs to the second such
    // entry, not to log[1].
    causes.push_back(uCause);
  }
  void OnObjDestroyCompleted(ORV::COrv7ObjBase*) override { log.emplace_back("completed"); }
  void OnObjStatusChanged(ORV::COrv7ObjBase*) override { log.emplace_back("status"); }
  void OnObjDamaged(ORV::COrv7ObjBase*, const ORV::SArmsImpactData&) override { log.emplace_back("damaged"); }
  void OnArmsImpact(const ORV::SArmsImpactData&) override { log.emplace_back("impact"); }
  void OnArmsImpactIgnored(const ORV::SArmsImpactData&) override { log.emplace_back("ignored"); }

  // Compares text, not pointers, because one side is a std::string; the whole entry has to match.
  int32_t Count(const char* psz) const {
    int32_t n = 0;
    for (const std::string& s : log) n += s == psz ? 1 : 0;
    return n;
  }

  std::vector<std::string> log;
  std::vector<uint32_t> causes;
};

class RecordingArmsManager : public ::COrv7ArmsManager {
public:
  struct Launched {
    ORV::COrv7ObjBase* pSource;
    zylib::Vector4 position;
    float fSpeed, fA, fB;
    int32_t nType;
    ORV::COrv7ObjBase* pTarget;
    float fC;
  };
  RecordingArmsManager() { SetInstance(this); }
  ~RecordingArmsManager() override { SetInstance(nullptr); }
  // Type 7 has a template and other types get null. The pointer leads to a member, so it is valid
  // only while this fake lives.
  const ::SArmsTemplate* GetTemplate(uint32_t uType) const override { return uType == 7 ? &templ : nullptr; }
  const ::SArmsWeapon* FindWeapon(int32_t, int32_t nSerial) const override {
    return nSerial == weaponSerial ? &weapon : nullptr;
  }
  void Launch(ORV::COrv7ObjBase* pSource, const zylib::Vector4& p, float fSpeed, float fA, float fB, int32_t nType,
              ORV::COrv7ObjBase* pTarget, float fC) override {
    launched.push_back({pSource, p, fSpeed, fA, fB, nType, pTarget, fC});
  }
  // Keeps just the address of the shot: it can be compared later, but read only while the caller's
  // shot still exists.
  void* CreateGenerator(const void* pShot) override {
    shots.push_back(pShot);
    return nullptr;
  }
  void OnObjectRemoved(ORV::COrv7ObjBase* pObj) override { removed.push_back(pObj); }

  ::SArmsTemplate templ{3};
  ::SArmsWeapon weapon{1};
  int32_t weaponSerial = 77;
  std::vector<Launched> launched;
  std::vector<const void*> shots;
  std::vector<ORV::COrv7ObjBase*> removed;
};

// Skills that apply the effects listed, all with one value.
class FixedSkills : public COrv7SkillManager {
public:
  explicit FixedSkills(float fValue) : value(fValue) { SetInstance(this); }
  ~FixedSkills() override { SetInstance(nullptr); }
  bool CheckEffect(int32_t nEffect) override { return nEffect == effect; }
  // With member left at -1, a query for player 0 or above fails; set member to let one player
  // through.
  bool CheckPlayerEffect(int32_t nMember, int32_t nEffect) override { return nMember == member && nEffect == effect; }
  float GetEffectValue() const override { return value; }

  float value;
  int32_t effect = 38;
  int32_t member = -1;
};

}  // namespace fakes
