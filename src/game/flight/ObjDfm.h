// The DFM component of an object as the object base and its components call it. No DFM mode is
// built yet: the component is its flag word and its remote block, and its reset, destruction and
// deactivation steps do nothing.
#pragma once
#include <cstdint>
#include <cstring>

namespace ORV {

class COrv7Obj_Dfm {
public:
  enum : uint32_t { kKillInDfm = 0x4 };
  virtual ~COrv7Obj_Dfm() = default;
  virtual void Reset() {}
  virtual void OnDestroyed() {}
  virtual void OnDeactivated() {}
  // After the owner's move.
  virtual void PostMoveCheck(float /*fDelta*/) {}
  // Takes the DFM part of a remote player's status record (the bytes after the first two).
  void InitRemoteBlock(const uint8_t* pRecord) { std::memcpy(m_auRemote, pRecord + 2, sizeof(m_auRemote)); }

  uint32_t m_uFlags = 0;
  uint8_t m_auRemote[14] = {};
};

}  // namespace ORV
