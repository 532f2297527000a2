// Where the members of roaming ground units head: per unit its roaming radius, the script nodes
// near it and each member's current node; a member asking for a point gets a free node connected
// to its current one, or the nearest free node when it has none. The units and objects are read
// through the table's world, which the object layer installs; the nodes are the mission script's
// registry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/NameHash.h"
#include "core/math/Vector.h"

class COrv7ScriptNode;
class COrv7ScriptNodeRegistry;
namespace ORV {
class COrv7ObjBase;
}

class COrv7UnitRoamingTable {
public:
  static constexpr float kDefaultRadius = 30.0f;

  class World {
  public:
    struct Unit {
      int32_t nSlot = -1;
      NameHash uName = 0;
      zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    };
    virtual ~World() = default;
    // The unit of a member object; false when it has none.
    virtual bool GetUnitOf(const ORV::COrv7ObjBase* /*pObj*/, Unit* /*pOut*/) const { return false; }
    // The first unit in slot order whose definition's name hash is the one given.
    virtual bool FindUnit(NameHash /*uName*/, Unit* /*pOut*/) const { return false; }
    virtual bool IsActive(const ORV::COrv7ObjBase* /*pObj*/) const { return false; }
    virtual bool GetPosition(const ORV::COrv7ObjBase* /*pObj*/, zylib::Vector4* /*pOut*/) const { return false; }
  };
  static World& GetWorld();
  // The caller keeps ownership; null restores the empty world.
  static void SetWorld(World* pWorld);

  struct Member {
    const ORV::COrv7ObjBase* pObject = nullptr;
    const COrv7ScriptNode* pNode = nullptr;
    bool bHasCurrent = false;
  };
  struct Entry {
    float fRadius = 0.0f;
    int32_t nUnit = -1;
    zylib::Vector4 reference = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<COrv7ScriptNode*> candidates;
    std::vector<Member> members;
    bool bRefreshed = false;
  };

  virtual ~COrv7UnitRoamingTable() = default;
  // The entry of the unit slot, appended when none exists.
  Entry& GetEntry(int32_t nUnit);
  void SetRoamingSize(NameHash uUnitName, float fSize);
  void RegisterMember(const ORV::COrv7ObjBase* pObj);
  // The node the member heads for next; null when none qualifies. The registry is the mission
  // script's unless one is given; nObjective is the flight control's objective number.
  const COrv7ScriptNode* PickPoint(const ORV::COrv7ObjBase* pObj, const zylib::Vector4& position, int32_t nObjective,
                                   COrv7ScriptNodeRegistry* pRegistry = nullptr);
  const COrv7ScriptNode* PickPointAroundUnit(const ORV::COrv7ObjBase* pObj, int32_t nObjective,
                                             COrv7ScriptNodeRegistry* pRegistry = nullptr);
  void Reset();
  void Step() {}
  void SetDefaultRadius(float fRadius) { m_fDefaultRadius = fRadius; }
  float GetDefaultRadius() const { return m_fDefaultRadius; }
  size_t GetEntryCount() const { return m_entries.size(); }
  // The roaming radius set for the unit slot (0: none set, the default radius holds).
  float GetUnitRadius(int32_t nUnit) const {
    for (const Entry& e : m_entries)
      if (e.nUnit == nUnit) return e.fRadius;
    return 0.0f;
  }

private:
  Member& FindMember(Entry& entry, const ORV::COrv7ObjBase* pObj);

  std::vector<Entry> m_entries;
  float m_fDefaultRadius = kDefaultRadius;
};
