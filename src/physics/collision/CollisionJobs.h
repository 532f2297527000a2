// The collision step's work units: box-update and broad-phase jobs for the job queue, pair-test
// and height-field tasks for the four task threads. Each unit writes only its own output.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/JobManager.h"
#include "core/Task.h"
#include "physics/collision/CollisionWorld.h"

// {byte size, address} of one element a unit reads or writes.
struct SCollisionDesc {
  uint32_t uSize;
  const void* pAddr;
};

// A growable list of pointers or descriptors from the program heap; it keeps its buffer while it
// holds enough entries, and its count is reset every frame.
class CollisionTaskList {
public:
  explicit CollisionTaskList(bool bDescriptors = false);
  ~CollisionTaskList();
  CollisionTaskList(const CollisionTaskList&) = delete;
  CollisionTaskList& operator=(const CollisionTaskList&) = delete;

  void SetDescriptors(bool b) { m_bDesc = b; }
  // Room for n entries; false when the heap could not give it (the list is then empty).
  bool Ready(uint32_t n);
  void PushPtr(void* p);
  void PushDesc(uint32_t uSize, const void* p);
  void* Ptr(uint32_t i) const { return static_cast<void**>(m_pBuf)[i]; }
  const SCollisionDesc& Desc(uint32_t i) const { return static_cast<SCollisionDesc*>(m_pBuf)[i]; }
  uint32_t GetCount() const { return m_nCount; }
  uint32_t GetCapacity() const { return m_nCap; }
  uint32_t GetLargest() const { return m_uLargest; }

private:
  void* m_pBuf = nullptr;
  uint32_t m_nCap = 0;
  uint32_t m_nCount = 0;
  uint32_t m_uLargest = 0;
  bool m_bDesc;
};

class COrv7CollisionUpdateJob : public COrv7Job<1, 0, 0, 1> {
public:
  void Run() override;

  uint32_t uBytes = 0;
  COrv7CollisionBody* pFirst = nullptr;
  int32_t nCount = 0;
};

// One output entry of a test-pair job: {segment body, box body, two words}.
struct SCollisionTestEntry {
  COrv7CollisionBody* pA;
  COrv7CollisionBody* pB;
  uint32_t uWord2;
  uint32_t uWord3;
};

class COrv7TestPairJob : public COrv7Job<0, 2, 1, 3> {
public:
  static constexpr int32_t kCapacity = 1024;
  void Run() override;
  static bool SegmentOverlapsBox(const zylib::Vector4& start, const zylib::Vector4& end, const zylib::Vector4& centre,
                                 const zylib::Vector4& extent);
  int32_t GetEntryCount() const { return static_cast<int32_t>(aOut[0].uWord2); }

  uint32_t uSegmentBytes = 0;
  const SCollisionBroadRecord* pSegments = nullptr;
  uint32_t uBoxBytes = 0;
  const SCollisionBroadRecord* pBoxes = nullptr;
  uint32_t uOutBytes = sizeof(SCollisionTestEntry) * kCapacity;
  SCollisionTestEntry* pOut = aOut;
  int32_t nSegments = 0;
  int32_t nBoxes = 0;
  int32_t nCapacity = kCapacity;
  SCollisionTestEntry aOut[kCapacity] = {};

private:
  // The output Run last cleared whole, and the entries written into it since.
  const SCollisionTestEntry* pClearedOut = nullptr;
  int32_t nClearedCapacity = 0;
  int32_t nWritten = 0;
};

// A pair test: (pair, body A, body B, shape A, shape B, matrices A, matrices B); 1 on a hit.
using CollisionPairTest = int32_t (*)(COrv7CollisionPair*, COrv7CollisionBody*, COrv7CollisionBody*,
                                      const SCollisionDesc&, const SCollisionDesc&, const SCollisionDesc&,
                                      const SCollisionDesc&);
extern const CollisionPairTest CollisionPairTestTable[5][5];

class COrv7CollisionIntersectTask : public COrv7Task {
public:
  enum { kPairs, kBodiesA, kBodiesB, kShapesA, kShapesB, kMatricesA, kMatricesB, kInputs };
  COrv7CollisionIntersectTask();
  ~COrv7CollisionIntersectTask() override = default;
  void RunItem(int32_t nItem) override { RunElement(nItem); }
  void Run() override;
  void RunElement(int32_t i);
  // Makes the ten lists ready for n elements.
  bool Ready(uint32_t n);
  // Lists one pair (model first) with its shapes and matrices.
  void AddPair(COrv7CollisionPair* pPair);

  static COrv7CollisionIntersectTask* Get(int32_t j);  // four, created on first use

  uint32_t m_auConfig[3] = {0, 7, 3};
  int32_t m_nElements = 0;
  CollisionTaskList m_aIn[kInputs];
  CollisionTaskList m_aOut[3];
};

// What the map-mesh tasks share: a copy of the block index table and the collision blocks.
struct SCollisionMapMeshContext {
  uint8_t abTable[256];
  const COrv7CollisionHeightField* pField;
};

class COrv7CollisionMapMeshIntersectTask : public COrv7Task {
public:
  COrv7CollisionMapMeshIntersectTask();
  ~COrv7CollisionMapMeshIntersectTask() override = default;
  void RunItem(int32_t nItem) override { RunElement(nItem); }
  void Run() override;
  void RunElement(int32_t i);
  bool Ready(uint32_t n);

  static COrv7CollisionMapMeshIntersectTask* Get(int32_t j);
  static SCollisionMapMeshContext& Context();

  uint32_t m_auConfig[3] = {1, 3, 1};
  int32_t m_nElements = 0;
  CollisionTaskList m_aIn[3];  // segment shapes, height records, pairs
  CollisionTaskList m_aOut[1];
};

// The model body's box from its parts under its matrices.
void UpdateModelBodyBounds(COrv7CollisionBody* pBody);
