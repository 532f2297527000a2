#include "physics/debris/ExplosionFramework.h"

#include "physics/rigid/Primitives.h"

namespace physics {

ExplosionFramework::~ExplosionFramework() { clearStaticBoxes(); }

DebrisBox* ExplosionFramework::AddStaticBox() {
    if (m_staticBoxCount >= kMaxStaticBoxes) return nullptr;
    DebrisBox* box = new DebrisBox();
    box->flags |= 1u;
    m_staticBoxes[m_staticBoxCount++] = box;
    return box;
}

void ExplosionFramework::clearStaticBoxes() {
    for (uint32_t i = 0; i < m_staticBoxCount; ++i) {
        delete m_staticBoxes[i];
        m_staticBoxes[i] = nullptr;
    }
    m_staticBoxCount = 0;
}

}  // namespace physics
