/*
 * Points the collision data at the world's own contact array, then steps by updating objects,
 * gathering contacts and resolving them, in that order.
 */
#include "physics/debris/RigidBodyFramework.h"

namespace physics {

RigidBodyFramework::RigidBodyFramework() : resolver(2048, 2048, 0.01f, 0.01f) {
    cData.contactArray = contacts;
    cData.contacts = contacts;
}

void RigidBodyFramework::Update() {
    if (!(duration > 0.0f) || paused) return;
    UpdateObjects(duration);
    GenerateContacts();
    resolver.resolveContacts(cData.contactArray, cData.contactCount, duration);
}

}  // namespace physics
