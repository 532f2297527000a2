// Weapon objects as the assign tables read them: the weapon type number.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Arms {
public:
  explicit COrv7Arms(uint32_t uType = 0) : m_uType(uType) {}
  virtual ~COrv7Arms() = default;
  uint32_t GetType() const { return m_uType; }

private:
  uint32_t m_uType;
};

}  // namespace ORV
