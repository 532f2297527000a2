// A small rigid-body world: a fixed contact array, its collision data, a resolver and a fixed-order step.
#pragma once

#include <cstdint>

#include "physics/rigid/Contacts.h"
#include "physics/rigid/Primitives.h"

namespace physics {

class RigidBodyFramework {
public:
    static constexpr int32_t kMaxContacts = 256;

    RigidBodyFramework();
    virtual ~RigidBodyFramework() = default;
    RigidBodyFramework(const RigidBodyFramework&) = delete;
    RigidBodyFramework& operator=(const RigidBodyFramework&) = delete;

    virtual void PreUpdate() {}
    // One step of the set duration: objects, contacts, resolution. Nothing when the duration is
    // not above 0 or the world is paused.
    virtual void Update();
    virtual void HandleCommand(int /*code*/) {}
    virtual void GenerateContacts() = 0;
    virtual void UpdateObjects(float duration) = 0;
    virtual void Reset() = 0;

    Contact contacts[kMaxContacts];
    CollisionData cData;
    ContactResolver resolver;
    uint8_t paused = 0;
    float duration = 0.0f;
};

}  // namespace physics
