// The explosion framework's debris bodies: boxes with their own rigid bodies, at most 32 at once.
#pragma once

#include <cstdint>

namespace physics {

class DebrisBox;

class ExplosionFramework {
public:
    static constexpr uint32_t kMaxStaticBoxes = 32;

    ExplosionFramework() = default;
    ~ExplosionFramework();
    ExplosionFramework(const ExplosionFramework&) = delete;
    ExplosionFramework& operator=(const ExplosionFramework&) = delete;

    // A new box (identity transform, body at rest) with bit 0 of its flags set, appended to the
    // static boxes; null when 32 exist.
    DebrisBox* AddStaticBox();
    uint32_t getStaticBoxCount() const { return m_staticBoxCount; }
    DebrisBox* getStaticBox(uint32_t i) const { return i < m_staticBoxCount ? m_staticBoxes[i] : nullptr; }
    // Deletes every box.
    void clearStaticBoxes();

private:
    DebrisBox* m_staticBoxes[kMaxStaticBoxes] = {};
    uint32_t m_staticBoxCount = 0;
};

}  // namespace physics
