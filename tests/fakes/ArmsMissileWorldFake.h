// A scripted world for the missile behaviours: segment requests answered against spheres around
// listed objects and a flat ground, a settable camera pose, member latency and net game type,
// and a record of blasts and lost-event notices.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/Matrix.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"

// Stands in for the world while it exists. In each frame a test calls BeginFrame, the behaviour
// asks for segments, and FetchResult works out the answer when it is called. The recorded vectors
// and nLost are not cleared between frames; they grow until the test empties them.
class ArmsMissileWorldFake : public ORV::COrv7ArmsMissileWorld {
public:
  struct Request {
    zylib::Vector4 start, end;
    float fRadius;
    uint32_t uFilter;
    int32_t nOwnerKey;
  };
  // The object is not owned and must outlive its entry. Its position is read when the result is
  // fetched, so a move between request and fetch counts.
  struct Sphere {
    ORV::COrv7ObjBase* pObj;
    float fRadius;
  };

  // Registers itself as the one global world. The destructor sets that to null and does not
  // restore an earlier one, so two fakes should not overlap in time.
  ArmsMissileWorldFake() { ORV::SetArmsMissileWorld(this); }
  ~ArmsMissileWorldFake() override { ORV::SetArmsMissileWorld(nullptr); }

  // Per frame, before the weapons queue: the pool is free again.
  void BeginFrame() { nUsed = 0; }

  ORV::COrv7IntersectRequest* RequestSegment(const zylib::Vector4& start, const zylib::Vector4& end, float fRadius,
                                             uint32_t uFilter, int32_t nOwnerKey) override {
    // Recorded before the pool is checked, so requests that are turned away appear here too.
    requests.push_back({start, end, fRadius, uFilter, nOwnerKey});
    // The 65th request since BeginFrame gets null. Pointers handed out earlier stay valid, but
    // their slots are used again after the next BeginFrame.
    if (nUsed >= kPool) return nullptr;
    ORV::COrv7IntersectRequest* r = &pool[nUsed++];
    // FetchResult writes nothing on a miss, so a miss reports whatever Reset() leaves in the slot.
    r->Reset();
    r->m_vStart = start;
    r->m_vEnd = end;
    r->m_fRadius = fRadius;
    // The filter travels to FetchResult in this field, where it decides between ground and
    // spheres.
    r->m_uReserved = uFilter;
    return r;
  }

  void FetchResult(ORV::COrv7IntersectRequest* r) override {
    const zylib::Vector4 a = r->m_vStart, b = r->m_vEnd;
    // Filter 2 asks for the ground and skips the spheres; any other value tests the spheres and
    // ignores the ground.
    if (r->m_uReserved == 2) {
      // Only a downward crossing counts: the start may lie on the ground, the end must be below
      // it, which also keeps the divisor above zero. From y = 10 to y = -30 with ground 0, t = 10
      // / 40 = 0.25.
      if (a.y >= fGround && b.y < fGround) {
        const float t = (a.y - fGround) / (a.y - b.y);
        r->m_vHitPosition = {a.x + (b.x - a.x) * t, fGround, a.z + (b.z - a.z) * t, 1.0f};
        r->m_vHitNormal = {0.0f, 1.0f, 0.0f, 0.0f};
        r->m_uCategory = 0x8;
        r->m_nKind = 0;
        r->m_uMaterial = 0;
      }
      return;
    }
    for (const Sphere& s : spheres) {
      const zylib::Vector4 c = s.pObj->GetPosition();
      const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
      const float len2 = dx * dx + dy * dy + dz * dz;
      // Finds the point of the segment nearest to the centre. For a segment from z = 0 to z = 100
      // and a centre at z = 40, t = 4000 / 10000 = 0.4. A segment of no length uses its start,
      // which avoids a division by zero, and the clamp below keeps the point between the two ends.
      float t = len2 > 0.0f ? ((c.x - a.x) * dx + (c.y - a.y) * dy + (c.z - a.z) * dz) / len2 : 0.0f;
      t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
      const zylib::Vector4 p = {a.x + dx * t, a.y + dy * t, a.z + dz * t, 1.0f};
      const float ex = p.x - c.x, ey = p.y - c.y, ez = p.z - c.z;
      // The two radii add up, so a sphere of 5 and a request of 1 touch up to a distance of 6. The
      // first match in list order wins even if a later sphere is nearer to the start, so the order
      // of the list matters. The hit position is the nearest point found above, not the point of
      // entry into the sphere.
      if (std::sqrt(ex * ex + ey * ey + ez * ez) <= s.fRadius + r->m_fRadius) {
        r->m_vHitPosition = p;
        // A fixed normal, whatever the direction of the segment.
        r->m_vHitNormal = {0.0f, 0.0f, -1.0f, 0.0f};
        r->m_hitObject.Set(s.pObj);
        r->m_uCategory = 0x1;
        r->m_nKind = 2;
        return;
      }
    }
  }

  float GetGroundHeight(const zylib::Vector4&) override { return fGround; }
  bool GetCameraPose(zylib::Matrix34* pRows, zylib::Vector4* pPosition) override {
    pRows->SetIdentity();
    *pPosition = camera;
    return true;
  }
  bool GetMemberLatency(const ORV::COrv7ObjBase*, float* pfSeconds) override {
    // Without a member the output is left as it was, so the caller has to look at the answer
    // first.
    if (!bHasMember) return false;
    *pfSeconds = fLatency;
    return true;
  }
  int32_t GetNetGameType() override { return nNetGame; }
  void ApplyBlast(const ORV::SArmsBlastRequest& blast) override { blasts.push_back(blast); }
  void OnEventMissileLost(ORV::COrv7Arms*) override { ++nLost; }
  ORV::COrv7ObjBase* GetPlayer() override { return pPlayer; }
  void AddDamageDirection(const ORV::COrv7ObjBase* pOwner, const zylib::Vector4& direction, int32_t nKind) override {
    markers.push_back({pOwner, direction, nKind});
  }
  void ApplyDebrisImpulse(const zylib::Vector4& position, const zylib::Vector4& direction, float fStrength,
                          float fRadius, float fTorque) override {
    impulses.push_back({position, direction, fStrength, fRadius, fTorque});
  }
  float GetDebrisBlastThreshold() override { return fBlastThreshold; }
  float GetDebrisBlastStrength() override { return fBlastStrength; }
  void SpawnDebrisBlast(const zylib::Vector4& position, float fStrength, float fRadius, float fDuration,
                        uint32_t uFlags, float fTorque) override {
    debrisBlasts.push_back({position, fStrength, fRadius, fDuration, uFlags, fTorque});
  }
  void PrepareGroundCollision(const zylib::Vector4& position, float fRadius) override {
    groundPrepares.push_back({position, fRadius});
  }
  int32_t GetDfmLevelIndex(const ORV::COrv7ObjBase*) override { return nDfmLevel; }

  struct Marker {
    const ORV::COrv7ObjBase* pOwner;
    zylib::Vector4 direction;
    int32_t nKind;
  };
  struct Impulse {
    zylib::Vector4 position, direction;
    float fStrength, fRadius, fTorque;
  };
  struct DebrisBlast {
    zylib::Vector4 position;
    float fStrength, fRadius, fDuration;
    uint32_t uFlags;
    float fTorque;
  };
  struct GroundPrepare {
    zylib::Vector4 position;
    float fRadius;
  };
  std::vector<Marker> markers;
  std::vector<Impulse> impulses;
  std::vector<DebrisBlast> debrisBlasts;
  std::vector<GroundPrepare> groundPrepares;
  float fBlastThreshold = 30.0f;
  float fBlastStrength = 50.0f;
  int32_t nDfmLevel = 26;

  static constexpr int32_t kPool = 64;
  ORV::COrv7IntersectRequest pool[kPool];
  int32_t nUsed = 0;
  std::vector<Request> requests;
  std::vector<Sphere> spheres;
  std::vector<ORV::SArmsBlastRequest> blasts;
  // Far below ordinary positions, so the ground stays out of play until a test raises it.
  // GetGroundHeight and the filter 2 requests share this value.
  float fGround = -100000.0f;
  zylib::Vector4 camera = {0.0f, 0.0f, 0.0f, 1.0f};
  bool bHasMember = false;
  float fLatency = 0.0f;
  int32_t nNetGame = 0;
  int32_t nLost = 0;
  ORV::COrv7ObjBase* pPlayer = nullptr;
};
