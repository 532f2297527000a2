// A named set of game objects that a mission script counts, tracks and marks as one. The game
// script owns the groups of the current state; the HUD reads them to draw group markers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/NameHash.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

class COrv7ScriptObjectGroup {
public:
  explicit COrv7ScriptObjectGroup(NameHash uNameHash) : m_uNameHash(uNameHash) {}
  virtual ~COrv7ScriptObjectGroup() = default;
  COrv7ScriptObjectGroup(const COrv7ScriptObjectGroup&) = delete;
  COrv7ScriptObjectGroup& operator=(const COrv7ScriptObjectGroup&) = delete;

  NameHash GetNameHash() const { return m_uNameHash; }
  // Members a group holds at most (every object slot twice); more are not added.
  static constexpr size_t kMaxMembers = 4096;
  // An object may be added twice; it then counts twice.
  void Add(const ORV::COrv7ObjBase* pObj);
  int32_t GetCount() const { return static_cast<int32_t>(m_members.size()); }
  // Members that are dead or destroyed, or gone from the game.
  int32_t GetDeadCount() const;
  void EnableLocator(bool bOn) { m_bLocator = bOn; }
  void EnableEscortContainer(bool bOn) { m_bEscortContainer = bOn; }
  void SetEscortContainerId(const char* pszId) { m_uEscortContainerId = CalcCrc32(pszId ? pszId : ""); }
  NameHash GetEscortContainerId() const { return m_uEscortContainerId; }
  // The share of the members' hit points that is lost, in percent (0 without members).
  float GetDamageRate() const;

  // The HUD's reads: the markers show while a member lives.
  bool IsLocatorShown() const { return m_bLocator && HasLiveMember(); }
  bool IsEscortShown() const { return m_bEscortContainer && HasLiveMember(); }
  // The mean position of the live members; (0, 0, 0, 1) when none lives.
  zylib::Vector4 GetCentre() const;
  bool HasFriendMember() const;

  // Not dead or destroyed, and placed and active.
  static bool IsLive(const ORV::COrv7ObjBase* pObj);

private:
  bool HasLiveMember() const;

  std::vector<ORV::COrv7ObjHandle> m_members;
  NameHash m_uNameHash;
  NameHash m_uEscortContainerId = 0;
  bool m_bLocator = false;
  bool m_bEscortContainer = false;
};
