/*
 * Runs each registered generator on its body; the pairs hold raw pointers, so remove a pair before
 * destroying either object.
 */
#include "physics/debris/ForceGenerator.h"

namespace physics {

void ForceRegistry::add(RigidBody* body, ForceGenerator* generator) { m_registrations.push_back({body, generator}); }

void ForceRegistry::remove(RigidBody* body, ForceGenerator* generator) {
    for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it) {
        if (it->body == body && it->generator == generator) {
            m_registrations.erase(it);
            return;
        }
    }
}

void ForceRegistry::updateForces(float duration) {
    // A generator must not add or remove pairs from updateForce, since that would invalidate this
    // loop's iterators.
    for (const Registration& r : m_registrations)
        if (r.body && r.generator) r.generator->updateForce(r.body, duration);
}

}  // namespace physics
