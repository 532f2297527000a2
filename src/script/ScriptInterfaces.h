// Script interface objects: a mission script's handles on game objects and object groups. Each
// is its class's table and one word (the game object, or the key of the group); it never owns
// what it refers to.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}

namespace ORV::Script {

class ObjectIF {
 public:
  ObjectIF() : m_pObject(nullptr) {}
  explicit ObjectIF(COrv7ObjBase* pObject) : m_pObject(pObject) {}
  ObjectIF(const ObjectIF& other) : m_pObject(other.m_pObject) {}
  ObjectIF& operator=(const ObjectIF& other) {
    m_pObject = other.m_pObject;
    return *this;
  }
  virtual ~ObjectIF() = default;

  COrv7ObjBase* GetObject() const { return m_pObject; }

 protected:
  COrv7ObjBase* m_pObject;
};

class HumanIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
};

class GunnerIF : public HumanIF {
 public:
  using HumanIF::HumanIF;
};

class VehicleIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
};

class AircraftIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
};

class HeliIF : public ObjectIF {
 public:
  using ObjectIF::ObjectIF;
};

class ObjectGroupIF {
 public:
  ObjectGroupIF() : m_nKey(0) {}
  explicit ObjectGroupIF(uint32_t nKey) : m_nKey(nKey) {}
  ObjectGroupIF(const ObjectGroupIF& other) : m_nKey(other.m_nKey) {}
  ObjectGroupIF& operator=(const ObjectGroupIF& other) {
    m_nKey = other.m_nKey;
    return *this;
  }
  virtual ~ObjectGroupIF() = default;

  uint32_t GetKey() const { return m_nKey; }

 private:
  uint32_t m_nKey;  // NameHash of the group's name
};

struct LatestDamageInfo {
  int32_t damage;
  int32_t dir;
  int32_t dying;
  float x;
  float y;
  float z;
};

}  // namespace ORV::Script
