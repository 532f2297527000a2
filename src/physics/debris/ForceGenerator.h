// Forces applied to debris bodies each step, and the registry that runs them.
#pragma once

#include <cstddef>
#include <vector>

namespace physics {

class RigidBody;

class ForceGenerator {
public:
    virtual ~ForceGenerator() = default;
    virtual void updateForce(RigidBody* body, float duration) = 0;
};

// (body, generator) pairs in insertion order; owns neither.
class ForceRegistry {
public:
    void add(RigidBody* body, ForceGenerator* generator);
    // Erases the first pair matching both.
    void remove(RigidBody* body, ForceGenerator* generator);
    void clear() { m_registrations.clear(); }
    // Every pair in order; pairs with a null body or generator are skipped.
    void updateForces(float duration);
    size_t size() const { return m_registrations.size(); }

private:
    struct Registration {
        RigidBody* body;
        ForceGenerator* generator;
    };
    std::vector<Registration> m_registrations;
};

}  // namespace physics
