// The debris world: dynamic debris boxes (at most 64), static obstacle boxes (at most 32) and the
// blasts that push the debris (at most 8).
#pragma once

#include <cstdint>
#include <vector>

#include "physics/debris/RigidBodyFramework.h"

namespace zylib {
struct Vector4;
}

namespace physics {

class BlastSphere;

class ExplosionFramework : public RigidBodyFramework {
public:
    static constexpr uint32_t kMaxBodies = 64;
    static constexpr uint32_t kMaxStaticBoxes = 32;
    static constexpr uint32_t kMaxBlasts = 8;

    // Box flag bits the world reads.
    static constexpr uint32_t kStatic = 1u;
    static constexpr uint32_t kHitsDebris = 0x10000u;
    static constexpr uint32_t kHitsStatic = 0x20000u;
    static constexpr uint32_t kPushedByBlasts = 0x40000u;
    static constexpr uint32_t kHitsGround = 0x80000u;
    // contactFlags bits of a body.
    static constexpr uint32_t kOnGround = 1u;
    static constexpr uint32_t kOnWater = 2u;

    // The ground plane under a point: nonzero with (normal, offset) written when there is one.
    using GroundPlaneSource = int32_t (*)(const zylib::Vector4& point, zylib::Vector4* plane);
    // Starts effect number at a point with identity rotation.
    using ImpactEffectSink = void (*)(int32_t number, const Vector3& point);
    // Surface-mask bit under (x, z): 1 on water.
    using SurfaceSource = int32_t (*)(float x, float z);

    ExplosionFramework();
    ~ExplosionFramework() override;

    void GenerateContacts() override;
    void UpdateObjects(float duration) override;
    void Reset() override;

    // A new dynamic box with its own body, or null when 64 exist. The caller places it.
    DebrisBox* AddBody();
    // A new static box (bit 0 set), or null when 32 exist.
    DebrisBox* AddStaticBox();
    // Erases and deletes the box; nothing when it is not a body of this world.
    void RemoveBody(DebrisBox* box);
    void ClearBodies();
    void ClearStaticBoxes();
    void clearStaticBoxes() { ClearStaticBoxes(); }
    void ClearBlasts();
    BlastSphere* NewBlast();
    // A blast set up with identity orientation; its body, or null when 8 exist.
    RigidBody* AddBlast(const float* ownerPosition, const Vector3& position, float strength, const Vector3& velocity,
                        float radius, float duration, uint32_t flags, float torqueFactor);

    uint32_t getBodyCount() const { return static_cast<uint32_t>(m_bodies.size()); }
    DebrisBox* getBody(uint32_t i) const { return i < m_bodies.size() ? m_bodies[i] : nullptr; }
    uint32_t getStaticBoxCount() const { return static_cast<uint32_t>(m_staticBoxes.size()); }
    DebrisBox* getStaticBox(uint32_t i) const { return i < m_staticBoxes.size() ? m_staticBoxes[i] : nullptr; }
    uint32_t getBlastCount() const { return static_cast<uint32_t>(m_blasts.size()); }
    BlastSphere* getBlast(uint32_t i) const { return i < m_blasts.size() ? m_blasts[i] : nullptr; }

    // The landing speed's effect number, -1 for none.
    static int32_t ImpactEffectFor(float speed, bool water);

    // Defaults: the collision world's ground plane, the map's surface mask, no effect sink.
    void setGroundPlaneSource(GroundPlaneSource source) { m_ground = source; }
    void setImpactEffectSink(ImpactEffectSink sink) { m_effect = sink; }
    void setSurfaceSource(SurfaceSource source) { m_surface = source; }

    int32_t modeValue = 0;
    int32_t blastCapacity = static_cast<int32_t>(kMaxBlasts);

private:
    void LandBox(DebrisBox* box);

    std::vector<DebrisBox*> m_bodies;
    std::vector<DebrisBox*> m_staticBoxes;
    std::vector<BlastSphere*> m_blasts;
    GroundPlaneSource m_ground;
    ImpactEffectSink m_effect = nullptr;
    SurfaceSource m_surface;
};

}  // namespace physics
