// The collision world: bodies (segments, sphere probes, placed collision models), the per-frame
// broad phase and pair tests spread over the job manager, the height-field pass, and the hits
// handed back to the bodies. Everything lives in one arena taken at Init.
#pragma once
#include <cstdint>

#include "physics/collision/CollisionHeightField.h"
#include "physics/collision/CollisionTypes.h"

class COrv7CollisionModel;
class COrv7CollisionUpdateJob;
class COrv7TestPairJob;

struct COrv7CollisionBody {
  enum : uint8_t {
    kActive = 0x01,
    kOneFrame = 0x02,
    kKindShift = 2,
    kKindMask = 0x1C,
    kCollects = 0x20,
    kState40 = 0x40,
    kCreationD = 0x80,
  };
  enum : uint8_t { kSegment = 1, kSphere = 2, kModel = 3 };

  const void* pShape;
  uint32_t uModelSize;
  uint8_t uState;
  uint8_t uCategory;
  uint8_t uMask;
  uint8_t uUser;
  union {
    struct {
      const zylib::Matrix44* pMatrices;
      uint32_t uMatrixCount;
    } m;
    float afOffset[4];
  };
  COrv7CollisionBounds box;
  COrv7CollisionContact* apHits[4];
  uint32_t uOwnerId;
  uint32_t uOwnerKey;
  uint8_t uAveraging;
  uint8_t uNearest;
  uint8_t uHitCount;

  uint8_t GetKind() const { return (uState & kKindMask) >> kKindShift; }
  void SetKind(uint8_t k) { uState = static_cast<uint8_t>((uState & ~kKindMask) | (k << kKindShift)); }
  bool IsActive() const { return (uState & kActive) != 0; }
  const COrv7CollisionSegment* GetSegment() const { return static_cast<const COrv7CollisionSegment*>(pShape); }
  const COrv7CollisionModel* GetModel() const { return static_cast<const COrv7CollisionModel*>(pShape); }
  zylib::Vector4 GetOffset() const { return zylib::Vector4{afOffset[0], afOffset[1], afOffset[2], afOffset[3]}; }

  void Init(uint8_t uCat, uint8_t uMsk, bool bOneFrame, bool bD);
  void Deactivate();
  bool AddHit(COrv7CollisionContact* pContact);
  void SelectNearestHit();
  void AverageHits();
  // The nearest hit's contact, or null.
  const COrv7CollisionContact* GetNearestHit() const { return uHitCount ? apHits[uNearest] : nullptr; }
};

// Broad-phase record: a segment body or a box body.
struct SCollisionBroadRecord {
  COrv7CollisionBounds box;
  zylib::Vector4 start;
  zylib::Vector4 end;
  int32_t nLength;
  int32_t nCategory;
  int32_t nMask;
  uint32_t uOwnerId;
  COrv7CollisionBody* pBody;
};

// Height-field record: the collision blocks a segment body crosses and its pair's index.
struct SCollisionHeightRecord {
  SCollisionBlockCoord aBlocks[31];
  COrv7CollisionBody* pBody;
  int32_t nBlocks;
  int32_t nPair;
};

class COrv7CollisionBodyPool {
public:
  static constexpr int32_t kCapacity = 2048;
  COrv7CollisionBody* pBodies = nullptr;
  uint16_t* pFree = nullptr;
  int32_t nHighWater = 0;
  int32_t nFree = 0;
  int32_t nCapacity = kCapacity;

  COrv7CollisionBody* Alloc();
  // 1 without touching anything when the pool is empty, 0 when the body is not active, else 1
  // with the body's slot pushed on the free stack.
  int32_t Free(COrv7CollisionBody* pBody);
};

class COrv7CollisionWorld {
public:
  static constexpr uint32_t kArenaBytes = 1835008;
  static constexpr int32_t kMaxBodies = 2048;
  static constexpr int32_t kMaxPairs = 2048;
  static constexpr int32_t kMaxHitBodies = 4096;
  static constexpr int32_t kMaxSegments = 704;
  static constexpr int32_t kMaxBroadRecords = 2048;
  static constexpr int32_t kMaxHeightRecords = 2048;
  static constexpr int32_t kUpdateJobs = 256;
  static constexpr int32_t kTestPairJobs = 12;
  static constexpr int32_t kBodiesPerJob = 16;
  // Segment-box tests of a frame at or below which the pair jobs run on the calling thread.
  static constexpr int64_t kInPlacePairTests = 1024;
  // Bodies of a frame at or below which the update jobs run on the calling thread.
  static constexpr int32_t kInPlaceBodies = 64;
  static constexpr float kNoHit = -65536.0f;

  static COrv7CollisionWorld* GetInstance();

  // The two gates as the actor manager sets them: the creation gate (0 refuses AllocBody) and the
  // release gate (0 keeps ReleaseBody from returning pooled bodies): (0, 1) while it releases
  // actor collision entries, (1, 0) while it registers them, (1, 1) after its dispatch.
  uint8_t m_abActorState[2] = {1, 1};

  void Init();
  void Destroy();
  void ResetPools();
  void BeginFrame();
  void Update();
  bool IsActive() const { return m_bActive != 0; }

  COrv7CollisionBody* AllocBody(uint8_t uCategory, uint8_t uMask, bool bOneFrame, bool bD);
  COrv7CollisionBody* CreateModelBody(const COrv7CollisionModel* pModel, const zylib::Matrix44* pMatrices,
                                      uint8_t uUser, uint8_t uCategory, uint8_t uMask, bool bOneFrame, bool bD);
  // A one-frame model body of the map: it belongs to no object, so its owner id is kNoOwnerId, which
  // no requester carries (object ids count from 0, and the first object's tests must meet it).
  static constexpr uint32_t kNoOwnerId = 0xFFFFFFFFu;
  COrv7CollisionBody* CreateFrameModelBody(const COrv7CollisionModel* pModel, const zylib::Matrix44* pMatrices,
                                           uint8_t uUser, uint8_t uCategory, uint8_t uMask, bool bD);
  COrv7CollisionBody* CreateProbe(const zylib::Vector4* pSphere, const zylib::Vector4* pOffset, uint8_t uCategory,
                                  uint8_t uMask, bool bOneFrame, bool bD);
  COrv7CollisionBody* CreateSegmentBody(const COrv7CollisionSegment* pSegment, uint32_t uOwnerId, uint8_t uCategory,
                                        uint8_t uMask, bool bOneFrame);
  // 1 when the body was released or deactivated (or the world is not active); 0 when nothing was
  // released (key mismatch, release gate closed, body not active), so the owner knows the body
  // still reads its shape.
  int32_t ReleaseBody(COrv7CollisionBody* pBody, uint32_t uKey);
  COrv7CollisionPair* GetPair(int32_t nIndex);

  void SetCreationGate(bool bOpen) { m_abActorState[0] = bOpen ? 1 : 0; }
  void SetReleaseGate(bool bOpen) { m_abActorState[1] = bOpen ? 1 : 0; }

  // The frame's step and its pieces.
  void Step();
  void RunPairTests();
  void RunUpdateJobs();
  void FindPairs();
  COrv7CollisionPair* AllocPair(COrv7CollisionBody* pA, COrv7CollisionBody* pB);
  void AssignBuckets();
  uint32_t SubmitIntersectTasks();
  void RunMainThreadPairs();
  void RunBoxProbePairs();
  void RunHeightFieldTasks();
  void CollectHeightFieldSegments(COrv7CollisionBody* pBodies, int32_t nCount);
  void GatherResults();
  // Runs every unit of the step on the calling thread instead of the job manager.
  void SetRunInPlace(bool b) { m_bInPlace = b; }

  int32_t GetPairCount() const { return m_nPairs; }
  int32_t GetHitPairCount() const { return m_nHitPairs; }
  const int32_t* GetHitPairs() const { return m_pHitPairs; }
  int32_t GetOneFrameCount() const { return m_nOneFrame; }
  int32_t GetSegmentRecordCount() const { return m_nSegments; }
  int32_t GetBoxRecordCount() const { return m_nBoxes; }
  int32_t GetHeightRecordCount() const { return m_nHeightRecords; }
  int32_t GetUpdateJobsUsed() const { return m_nUpdateJobsUsed; }
  int32_t GetBucketCount(int32_t j) const { return m_anBucket[j]; }
  const COrv7CollisionBodyPool& GetPool() const { return m_Pool; }
  COrv7TestPairJob* GetTestPairJob(int32_t j) const;
  COrv7CollisionUpdateJob* GetUpdateJob(int32_t j) const;
  SCollisionHeightRecord* GetHeightRecords() const { return m_pHeightRecords; }

  // Ground queries (no-ground value -65536).
  static float QueryGroundHeight(const zylib::Vector4& position);
  static int32_t QueryGroundPlane(const zylib::Vector4& position, zylib::Vector4* pPlane);

  // A probe (a segment record: start, end, radius, clearance, flags) against the terrain height
  // field; 1 on a hit, with the contact's distance from the start in pHit->w.
  static int32_t IntersectMapMesh(const void* pProbe, zylib::Vector4* pHit, zylib::Vector4* pNormal);

  // Bytes the arena's arrays take (checked against kArenaBytes).
  static uint32_t ArenaBytesNeeded();

private:
  COrv7CollisionWorld();
  void FreeArena();

  uint8_t m_bBoxProbePass = 0;
  uint8_t m_bActive = 0;
  uint8_t m_bInPlace = 0;
  COrv7CollisionUpdateJob* m_pUpdateJobs = nullptr;
  uint8_t* m_pArena = nullptr;
  struct MarkStack* m_pMarks = nullptr;
  COrv7TestPairJob* m_pTestPairJobs = nullptr;
  SCollisionBroadRecord* m_pSegments = nullptr;
  SCollisionBroadRecord* m_pBoxes = nullptr;
  int32_t m_nSegments = 0;
  int32_t m_nBoxes = 0;
  COrv7CollisionBodyPool m_Pool;
  COrv7CollisionBody* m_pOneFrame = nullptr;
  int32_t m_nOneFrame = 0;
  COrv7CollisionPair* m_pPairs = nullptr;
  int32_t m_nPairs = 0;
  int32_t* m_pHitPairs = nullptr;
  int32_t m_nHitPairs = 0;
  COrv7CollisionBody** m_ppHitBodies = nullptr;
  int32_t m_nHitBodies = 0;
  SCollisionHeightRecord* m_pHeightRecords = nullptr;
  int32_t m_nHeightRecords = 0;
  int32_t m_anBucket[4] = {};
  int32_t m_nUpdateJobsUsed = 0;
};
