// One model slot whose mesh groups carry the given keys (their draw states read back by key),
// in an actor of its own.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"

namespace objtest {

// The slot and the actor are wired to members of the same object, so an instance has to stay where
// it was built.
class ActorGroupSlot {
public:
  explicit ActorGroupSlot(const std::vector<uint16_t>& groups) : m_groups(groups) {
    // A 16-byte header starting with the 16-bit group count, then 16 bytes per group with its key
    // at offset 2: the key of group 1 lies at byte 34.
    m_table.assign(16 + 16 * groups.size(), 0);
    const uint16_t n = static_cast<uint16_t>(groups.size());
    std::memcpy(m_table.data(), &n, 2);
    for (size_t i = 0; i < groups.size(); ++i) std::memcpy(m_table.data() + 16 + 16 * i + 2, &groups[i], 2);
    m_mesh.SetGroupCount(static_cast<uint32_t>(groups.size()));
    m_mesh.m_visibility = {m_table.data(), m_table.size()};
    m_slot.m_pState = &m_state;
    m_slot.m_pMeshSet = &m_mesh;
    m_slot.m_uFlags = ORV::COrv7ActorModel::kOwnState;
    m_slot.PrepareVisibilityClasses();
    m_actor.m_apSlots[0] = &m_slot;
    m_actor.m_auSlotFlags[0] = ORV::COrv7ActorModel::kDrawn;
    m_actor.m_uFlags |= ORV::COrv7Actor::kMeshSetReady;
  }
  ~ActorGroupSlot() {
    // Cleared before the members are destroyed, because the pointers refer to members of this
    // object.
    m_slot.m_pState = nullptr;
    m_slot.m_pMeshSet = nullptr;
    for (auto& p : m_actor.m_apSlots) p = nullptr;
  }
  int32_t Group(uint16_t uKey) const {
    // The first match wins for a repeated key; -1 cannot be mistaken for a state, which is 0 to
    // 15.
    for (size_t i = 0; i < m_groups.size(); ++i)
      if (m_groups[i] == uKey) return m_mesh.GetState(static_cast<uint32_t>(i)) & 0xF;
    return -1;
  }
  ORV::COrv7Actor& Actor() { return m_actor; }

private:
  std::vector<uint16_t> m_groups;
  std::vector<uint8_t> m_table;
  ORV::COrv7ActorModelState m_state;
  ORV::COrv7ActorMeshSet m_mesh;
  ORV::COrv7ActorModel m_slot;
  ORV::COrv7Actor m_actor;
};

}  // namespace objtest
