/*
 * Runs each frame's collision work over two body arrays, a pool for lasting bodies and a one-frame
 * list that BeginFrame empties, both carved from one arena. Step updates the bodies, sorts them
 * into segments and boxes, lets jobs pair them, tests the pairs on four tasks and the calling
 * thread, adds a pair for each segment that may meet the height field, and hands contacts to the
 * bodies as hits. Bodies hold pointers into the pair array, which the next step refills, so hits
 * must be read before then. Init has to succeed before bodies can be created, and Destroy ends
 * that again.
 */
#include "physics/collision/CollisionWorld.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "physics/collision/CollisionJobs.h"
#include "physics/collision/CollisionModel.h"

using namespace orvcol;
using zylib::Matrix44;
using zylib::Vector4;

namespace {
// Built on the first call and kept for the life of the process; the static initialiser makes
// InitUnlisted run exactly once, even if two threads arrive together.
CProgramHeap& WorldHeap() {
  static CProgramHeap* s_pHeap = [] {
    static CProgramHeap heap;
    heap.InitUnlisted(ORV::SysHeap::GetProcessHeap(), 0);
    return &heap;
  }();
  return *s_pHeap;
}

// Rounds up to a multiple of 16, so 17 becomes 32 and 32 stays 32. With every array size rounded
// like this, the next array starts aligned without padding.
constexpr size_t Round16(size_t n) { return (n + 15) & ~size_t{15}; }

constexpr size_t kOneFrameBytes = Round16(sizeof(COrv7CollisionBody) * COrv7CollisionWorld::kMaxBodies);
constexpr size_t kPoolBytes = kOneFrameBytes;
constexpr size_t kFreeStackBytes = Round16(sizeof(uint16_t) * COrv7CollisionBodyPool::kCapacity);
constexpr size_t kPairBytes = Round16(sizeof(COrv7CollisionPair) * COrv7CollisionWorld::kMaxPairs);
constexpr size_t kHitPairBytes = Round16(sizeof(int32_t) * COrv7CollisionWorld::kMaxPairs);
constexpr size_t kHitBodyBytes = Round16(sizeof(COrv7CollisionBody*) * COrv7CollisionWorld::kMaxHitBodies);
constexpr size_t kSegmentBytes = Round16(sizeof(SCollisionBroadRecord) * COrv7CollisionWorld::kMaxSegments);
constexpr size_t kBoxBytes = Round16(sizeof(SCollisionBroadRecord) * COrv7CollisionWorld::kMaxBroadRecords);
constexpr size_t kHeightBytes = Round16(sizeof(SCollisionHeightRecord) * COrv7CollisionWorld::kMaxHeightRecords);
constexpr size_t kJobBytes = sizeof(COrv7CollisionUpdateJob) * COrv7CollisionWorld::kUpdateJobs;
// The update jobs start on a 128-byte boundary: up to 127 bytes of padding.
constexpr size_t kArenaNeeded = kOneFrameBytes + kPoolBytes + kFreeStackBytes + kPairBytes + kHitPairBytes +
                                kHitBodyBytes + kSegmentBytes + kBoxBytes + kHeightBytes + 127 + kJobBytes;
// Init does not test the pointers it gets from Take, so this compile-time check is what guarantees
// that they fit. A new array must be added to kArenaNeeded as well as to Init.
static_assert(kArenaNeeded <= COrv7CollisionWorld::kArenaBytes, "the collision arrays outgrow the arena");

// Looks at x, y and z only; a NaN or infinity in w passes.
bool Finite3(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Callers use the jobs' results as soon as this returns, so every job has to be finished by then,
// whichever path ran it.
void RunJobs(CX360Job* const* ppJobs, int32_t n, bool bInPlace) {
  if (n == 0) return;
  if (bInPlace) {
    for (int32_t i = 0; i < n; ++i) ppJobs[i]->Run();
    return;
  }
  JobQueue& q = JobManager::GetInstance()->GetJobQueue();
  for (int32_t i = 0; i < n; ++i)
    if (q.Push(ppJobs[i]) != 0) ppJobs[i]->Run();  // a full queue: run it here
  q.Flush();
}

// The in-place path goes through Reset, Run and Signal itself, because the callers later call Wait
// on the task whichever way it ran.
void SubmitTask(int32_t nQueue, CX360Task* pTask, bool bInPlace) {
  if (bInPlace) {
    pTask->Reset();
    pTask->Run();
    pTask->Signal();
    return;
  }
  JobManager::GetInstance()->GetTaskThreads().Submit(nQueue, pTask);
}
}  // namespace

// A bump allocator over a block it does not own. apMarks[nDepth] is the next free byte, and each
// Take pushes a new mark, so the 64 entries allow 63 allocations.
struct MarkStack {
  uint8_t* pBase;
  size_t nCapacity;
  uint8_t* apMarks[64];
  int32_t nDepth;

  void* Take(size_t n, size_t nAlign = 16) {
    uint8_t* p = apMarks[nDepth];
    // Rounds the address up to nAlign, which must be a power of two for the mask to work: with
    // 128, an address ending in 0x90 moves up to the next one ending in 0x00 or 0x80.
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + nAlign - 1) & ~(uintptr_t{nAlign} - 1);
    p = reinterpret_cast<uint8_t*>(a);
    // Both limits are tested before the new mark is written, so a refused request leaves the stack
    // as it was.
    if (nDepth + 1 >= 64 || p + n > pBase + nCapacity) return nullptr;
    apMarks[++nDepth] = p + Round16(n);
    return p;
  }
};

// ---- bodies ----

void COrv7CollisionBody::Init(uint8_t uCat, uint8_t uMsk, bool bOneFrame, bool bD) {
  // Only the listed bits are replaced; other bits of uState survive from the slot's last use. The
  // creator sets the kind afterwards. pShape is null until then, and FindPairs skips a body
  // without a shape.
  uState = static_cast<uint8_t>((uState & ~(kOneFrame | kState40 | kCreationD)) | kActive | kCollects |
                                (bOneFrame ? kOneFrame : 0) | (bD ? kCreationD : 0));
  uCategory = uCat;
  uMask = uMsk;
  pShape = nullptr;
  std::memset(afOffset, 0, sizeof afOffset);
  uHitCount = 0;
  uOwnerId = 0;
  uOwnerKey = 0;
  uAveraging = 0;
}

// Drops the pointers to the caller's shape and matrices, so the caller may free them once the body
// is inactive.
void COrv7CollisionBody::Deactivate() {
  uState &= static_cast<uint8_t>(~(kActive | kOneFrame | kCollects | kState40 | kCreationD));
  pShape = nullptr;
  m.pMatrices = nullptr;
  uHitCount = 0;
  uOwnerKey = 0;
}

// Stores the pointer, not the contact: the contact stays inside its pair. Refuses a fifth hit, and
// any hit for a body without kCollects.
bool COrv7CollisionBody::AddHit(COrv7CollisionContact* pContact) {
  if (!(uState & kCollects) || uHitCount >= 4) return false;
  apHits[uHitCount++] = pContact;
  return true;
}

// Compares the distance kept in point.w. The test is strict, so a tie keeps the earlier hit:
// distances 5, 2, 2 select index 1. With no hits uNearest is 0 too, so uHitCount must be checked
// before it is used.
void COrv7CollisionBody::SelectNearestHit() {
  uNearest = 0;
  for (uint8_t i = 1; i < uHitCount; ++i)
    if (apHits[i]->point.w < apHits[uNearest]->point.w) uNearest = i;
}

// Folds all hits into the first one and points uNearest at it. The result overwrites the contact
// inside the pair, so anyone reading that pair sees the average too. A single hit is left as it
// is.
void COrv7CollisionBody::AverageHits() {
  uNearest = 0;
  if (uHitCount < 2) return;
  Vector4 p = V4(0, 0, 0, 0), n = V4(0, 0, 0, 0);
  for (uint8_t i = 0; i < uHitCount; ++i) {
    // All four components are summed, so the distance in w is averaged with the position: 2 and 4
    // give 3.
    p = Add(p, apHits[i]->point);
    n = Add(n, apHits[i]->normal);
  }
  const float f = 1.0f / uHitCount;
  p = Mul(p, f);
  n = Mul(n, f);
  // Opposite normals can cancel, as (0, 1, 0) and (0, -1, 0) do. There is no direction left to
  // normalize then, so straight up is used.
  n = AllTiny4(n) ? V4(0, 1, 0, 0) : Normalized4(n);
  apHits[0]->point = p;
  apHits[0]->normal = n;
}

// Takes the most recently freed slot first and raises the high-water mark only when the free stack
// is empty, which keeps the range that each step scans short.
COrv7CollisionBody* COrv7CollisionBodyPool::Alloc() {
  if (nFree > 0) return &pBodies[pFree[--nFree]];
  if (nHighWater < nCapacity - 1) return &pBodies[nHighWater++];
  return nullptr;
}

int32_t COrv7CollisionBodyPool::Free(COrv7CollisionBody* b) {
  // With no slot handed out, as after ResetPools, there is nothing to return and the call counts
  // as a success.
  if (nHighWater == 0) return 1;
  // The range test rejects bodies of the one-frame array, and the active test stops a second Free
  // from pushing the same index twice, which would give one slot to two owners.
  if (b < pBodies || b >= pBodies + nHighWater || !b->IsActive()) return 0;
  b->uState &= static_cast<uint8_t>(~COrv7CollisionBody::kActive);
  if (nFree < nCapacity) pFree[nFree++] = static_cast<uint16_t>(b - pBodies);
  return 1;
}

// ---- world ----

COrv7CollisionWorld::COrv7CollisionWorld() { m_pTestPairJobs = new COrv7TestPairJob[kTestPairJobs]; }

// Created on first use and never deleted. The arena is separate: Init and Destroy may take turns
// on the same object.
COrv7CollisionWorld* COrv7CollisionWorld::GetInstance() {
  static COrv7CollisionWorld* s_pWorld = new COrv7CollisionWorld();
  return s_pWorld;
}

uint32_t COrv7CollisionWorld::ArenaBytesNeeded() { return static_cast<uint32_t>(kArenaNeeded); }

COrv7TestPairJob* COrv7CollisionWorld::GetTestPairJob(int32_t j) const { return &m_pTestPairJobs[j]; }
// Null while there is no arena, since the update jobs live inside it; the pair jobs are made by
// the constructor and outlast Destroy.
COrv7CollisionUpdateJob* COrv7CollisionWorld::GetUpdateJob(int32_t j) const {
  return m_pUpdateJobs ? &m_pUpdateJobs[j] : nullptr;
}

void COrv7CollisionWorld::Init() {
  // A second Init while active changes nothing, so live bodies are kept.
  if (m_bActive) return;
  m_nHitPairs = 0;
  m_nHitBodies = 0;
  m_pArena = static_cast<uint8_t*>(WorldHeap().AllocAligned(kArenaBytes, 128));
  m_pMarks = static_cast<MarkStack*>(WorldHeap().AllocAligned(sizeof(MarkStack), 16));
  // On failure m_bActive stays 0, and that alone makes the creation calls and Update do nothing.
  if (!m_pArena || !m_pMarks) {
    FreeArena();
    return;
  }
  // Zeroed bodies have no active bit, so a slot that was never handed out reads as inactive.
  std::memset(m_pArena, 0, kArenaBytes);
  *m_pMarks = MarkStack{m_pArena, kArenaBytes, {}, 0};
  m_pMarks->apMarks[0] = m_pArena;
  m_pOneFrame = static_cast<COrv7CollisionBody*>(m_pMarks->Take(kOneFrameBytes));
  m_Pool.pBodies = static_cast<COrv7CollisionBody*>(m_pMarks->Take(kPoolBytes));
  m_Pool.pFree = static_cast<uint16_t*>(m_pMarks->Take(kFreeStackBytes));
  m_pPairs = static_cast<COrv7CollisionPair*>(m_pMarks->Take(kPairBytes));
  m_pHitPairs = static_cast<int32_t*>(m_pMarks->Take(kHitPairBytes));
  m_ppHitBodies = static_cast<COrv7CollisionBody**>(m_pMarks->Take(kHitBodyBytes));
  m_pSegments = static_cast<SCollisionBroadRecord*>(m_pMarks->Take(kSegmentBytes));
  m_pBoxes = static_cast<SCollisionBroadRecord*>(m_pMarks->Take(kBoxBytes));
  m_pHeightRecords = static_cast<SCollisionHeightRecord*>(m_pMarks->Take(kHeightBytes));
  // The only request above 16-byte alignment. It comes last, so its padding of up to 127 bytes is
  // spent once and does not shift another array.
  void* pJobs = m_pMarks->Take(kJobBytes, 128);
  m_pUpdateJobs = static_cast<COrv7CollisionUpdateJob*>(pJobs);
  // The arena is raw memory, so the jobs need placement new to be constructed before use.
  for (int32_t i = 0; i < kUpdateJobs; ++i) new (&m_pUpdateJobs[i]) COrv7CollisionUpdateJob();
  m_Pool.nHighWater = m_Pool.nFree = 0;
  m_Pool.nCapacity = COrv7CollisionBodyPool::kCapacity;
  m_nOneFrame = m_nPairs = m_nSegments = m_nBoxes = m_nHeightRecords = 0;
  m_abActorState[0] = m_abActorState[1] = 1;
  m_bActive = 1;
}

// Every pointer into the arena is cleared along with it, so GetUpdateJob and ResetPools can tell
// that it is gone. Also the clean-up path of a failed Init.
void COrv7CollisionWorld::FreeArena() {
  WorldHeap().Free(m_pMarks);
  WorldHeap().Free(m_pArena);
  m_pMarks = nullptr;
  m_pArena = nullptr;
  m_pUpdateJobs = nullptr;
  m_pOneFrame = nullptr;
  m_Pool = COrv7CollisionBodyPool{};
  m_pPairs = nullptr;
  m_pHitPairs = nullptr;
  m_ppHitBodies = nullptr;
  m_pSegments = m_pBoxes = nullptr;
  m_pHeightRecords = nullptr;
}

void COrv7CollisionWorld::Destroy() {
  if (!m_bActive) return;
  m_bActive = 0;
  m_nOneFrame = m_nPairs = m_nHitPairs = m_nHitBodies = m_nSegments = m_nBoxes = m_nHeightRecords = 0;
  FreeArena();
}

// Forgets all bodies of both arrays at once without deactivating them. Pointers held by callers
// become stale, since the next creations reuse the same slots.
void COrv7CollisionWorld::ResetPools() {
  if (!m_pArena) return;
  m_Pool.nHighWater = 0;
  m_Pool.nFree = 0;
  std::memset(m_Pool.pFree, 0, kFreeStackBytes);
  m_nOneFrame = 0;
}

void COrv7CollisionWorld::BeginFrame() {
  // Emptying the one-frame list is just a count reset: slots beyond the count are never scanned,
  // and Init rewrites a slot when it is taken again.
  m_nOneFrame = 0;
  if (!m_bActive) return;
  for (int32_t i = 0; i < m_Pool.nHighWater; ++i) {
    COrv7CollisionBody& b = m_Pool.pBodies[i];
    if ((b.uState & COrv7CollisionBody::kOneFrame) && b.uOwnerKey == 0) b.Deactivate();
  }
}

void COrv7CollisionWorld::Update() {
  if (m_bActive) Step();
}

// The first actor-state flag gates creation here; the second gates the release of pool bodies in
// ReleaseBody. Returns null when the chosen array is full, so each creator has to test the result.
COrv7CollisionBody* COrv7CollisionWorld::AllocBody(uint8_t uCategory, uint8_t uMask, bool bOneFrame, bool bD) {
  if (!m_abActorState[0] || !m_bActive) return nullptr;
  COrv7CollisionBody* b = nullptr;
  if (bOneFrame) {
    if (m_nOneFrame >= kMaxBodies) return nullptr;
    b = &m_pOneFrame[m_nOneFrame++];
  } else {
    b = m_Pool.Alloc();
    if (!b) return nullptr;
  }
  b->Init(uCategory, uMask, bOneFrame, bD);
  return b;
}

namespace {
bool BoxLargeEnough(const uint8_t* pBox) {
  return pBox && (CollisionBoxExtent(pBox, 0) >= 0.001f || CollisionBoxExtent(pBox, 1) >= 0.001f ||
                  CollisionBoxExtent(pBox, 2) >= 0.001f);
}

// Reads eight floats: 0 to 2 are the centre and 4 to 6 the half extents. Floats 3 and 7 are
// ignored and both w components set to 1. The copy avoids any demand on the alignment of the
// source.
void BoxFromSubBlock(COrv7CollisionBounds* pBox, const uint8_t* p) {
  float f[8];
  std::memcpy(f, p, 32);
  pBox->centre = V4(f[0], f[1], f[2], 1.0f);
  pBox->extent = V4(f[4], f[5], f[6], 1.0f);
}

// Model and matrices are kept by pointer, so the caller must keep both alive and in place while
// the body is active. The matrix count is clamped to kMaxMatrices.
void SetModelShape(COrv7CollisionBody* b, const COrv7CollisionModel* pModel, const Matrix44* pMatrices,
                   uint8_t uUser) {
  b->SetKind(COrv7CollisionBody::kModel);
  b->pShape = pModel;
  b->uModelSize = pModel->GetSize();
  b->m.pMatrices = pMatrices;
  const uint32_t n = pModel->GetMatrixCount();
  b->m.uMatrixCount = n < COrv7CollisionModel::kMaxMatrices ? n : COrv7CollisionModel::kMaxMatrices;
  b->uUser = uUser;
}
}  // namespace

COrv7CollisionBody* COrv7CollisionWorld::CreateModelBody(const COrv7CollisionModel* pModel, const Matrix44* pMatrices,
                                                         uint8_t uUser, uint8_t uCategory, uint8_t uMask,
                                                         bool bOneFrame, bool bD) {
  if (!pModel || !pModel->IsBound()) return nullptr;
  const int32_t nFirst = pModel->FindFirstPart();
  if (nFirst < 0) return nullptr;
  const COrv7CollisionPart* p = pModel->GetPart(static_cast<uint32_t>(nFirst));
  // The second box is used only when the first is missing or too small. All these checks come
  // before AllocBody, so a rejected model uses up no slot.
  const uint8_t* pBox = BoxLargeEnough(p->GetBoxAt(0)) ? p->GetBoxAt(0) : p->GetBoxAt(1);
  if (!BoxLargeEnough(pBox)) return nullptr;
  COrv7CollisionBody* b = AllocBody(uCategory, uMask, bOneFrame, bD);
  if (!b) return nullptr;
  BoxFromSubBlock(&b->box, pBox);
  SetModelShape(b, pModel, pMatrices, uUser);
  return b;
}

COrv7CollisionBody* COrv7CollisionWorld::CreateFrameModelBody(const COrv7CollisionModel* pModel,
                                                              const Matrix44* pMatrices, uint8_t uUser,
                                                              uint8_t uCategory, uint8_t uMask, bool bD) {
  // Takes its slot straight from the one-frame array, so unlike AllocBody it does not look at the
  // actor state. The box is not tested for size either, only for presence.
  if (!m_bActive || !pModel || !pModel->IsBound() || m_nOneFrame >= kMaxBodies) return nullptr;
  const uint8_t* pBox = pModel->GetFirstBox();
  if (!pBox) return nullptr;
  COrv7CollisionBody* b = &m_pOneFrame[m_nOneFrame++];
  b->Init(uCategory, uMask, true, bD);
  // Must follow Init, which sets the owner id to 0.
  b->uOwnerId = kNoOwnerId;
  BoxFromSubBlock(&b->box, pBox);
  SetModelShape(b, pModel, pMatrices, uUser);
  return b;
}

COrv7CollisionBody* COrv7CollisionWorld::CreateProbe(const Vector4* pSphere, const Vector4* pOffset,
                                                     uint8_t uCategory, uint8_t uMask, bool bOneFrame, bool bD) {
  if (!pOffset || !pSphere) return nullptr;
  COrv7CollisionBody* b = AllocBody(uCategory, uMask, bOneFrame, bD);
  if (!b) return nullptr;
  b->SetKind(COrv7CollisionBody::kSphere);
  // The sphere is held by pointer and must outlive the body, while the offset is copied and may be
  // a temporary.
  b->pShape = pSphere;
  std::memcpy(b->afOffset, pOffset, sizeof b->afOffset);
  return b;
}

COrv7CollisionBody* COrv7CollisionWorld::CreateSegmentBody(const COrv7CollisionSegment* pSegment, uint32_t uOwnerId,
                                                           uint8_t uCategory, uint8_t uMask, bool bOneFrame) {
  // Segments that fail IsLongEnough are refused before a slot is taken. An accepted segment is
  // held by pointer, and FindPairs reads its ends each step, so the owner may move it between
  // steps.
  if (!pSegment || !pSegment->IsLongEnough()) return nullptr;
  COrv7CollisionBody* b = AllocBody(uCategory, uMask, bOneFrame, false);
  if (!b) return nullptr;
  b->SetKind(COrv7CollisionBody::kSegment);
  b->pShape = pSegment;
  b->uOwnerId = uOwnerId;
  b->uHitCount = 0;
  return b;
}

// One-frame bodies are simply deactivated, with no key check and nothing returned to the pool. For
// pool bodies a key of 0 matches any owner; another key must equal the body's own. With the world
// inactive the release counts as done.
int32_t COrv7CollisionWorld::ReleaseBody(COrv7CollisionBody* b, uint32_t uKey) {
  if (!m_bActive) return 1;
  if (!b) return 0;
  if (b->uState & COrv7CollisionBody::kOneFrame) {
    b->Deactivate();
    return 1;
  }
  if (!m_abActorState[1] || (uKey != 0 && uKey != b->uOwnerKey)) return 0;
  // Free has to come first: it refuses inactive bodies, so deactivating earlier would keep the
  // slot from being returned.
  const int32_t r = m_Pool.Free(b);
  if (r) b->Deactivate();
  return r;
}

COrv7CollisionPair* COrv7CollisionWorld::GetPair(int32_t nIndex) {
  return nIndex >= 0 && nIndex < m_nPairs ? &m_pPairs[nIndex] : nullptr;
}

// The array is reused every step, so all state from the last pair in this slot is cleared. Each
// contact is stamped with the pair's index, which lets a body's hit be traced back to its pair.
// Returns null when the array is full.
COrv7CollisionPair* COrv7CollisionWorld::AllocPair(COrv7CollisionBody* pA, COrv7CollisionBody* pB) {
  if (m_nPairs >= kMaxPairs) return nullptr;
  const int32_t i = m_nPairs++;
  COrv7CollisionPair& p = m_pPairs[i];
  p.uContactCount = 0;
  p.uBucket = 0;
  p.uSeveral = 0;
  p.uHit = 0;
  p.pA = pA;
  p.pB = pB;
  for (auto& c : p.aContacts) {
    c.point = V4(0, 0, 0, 0);
    c.normal = V4(0, 0, 0, 0);
    c.uPairIndex = static_cast<uint16_t>(i);
    c.uPartIndex = 0;
  }
  return &p;
}

// ---- step ----

void COrv7CollisionWorld::Step() {
  // No stale hits survive into this frame.
  for (int32_t i = 0; i < m_Pool.nHighWater; ++i)
    if (m_Pool.pBodies[i].IsActive()) m_Pool.pBodies[i].uHitCount = 0;
  for (int32_t i = 0; i < m_nOneFrame; ++i)
    if (m_pOneFrame[i].IsActive()) m_pOneFrame[i].uHitCount = 0;
  // The order matters: FindPairs resets the pair count, the height-field stage appends behind the
  // body pairs, and GatherResults reads them all. Bucket assignment is over before the
  // height-field pairs exist, so they never enter the model tests.
  RunPairTests();
  RunHeightFieldTasks();
  GatherResults();
}

void COrv7CollisionWorld::RunUpdateJobs() {
  CX360Job* apJobs[kUpdateJobs];
  int32_t nJobs = 0;
  // Cuts one array into runs of kBodiesPerJob, the last one shorter: at 64 per job, 150 bodies
  // would give 64, 64 and 22. The arrays are cut separately because a job covers one contiguous
  // range.
  const auto Cut = [&](COrv7CollisionBody* pBodies, int32_t nCount) {
    for (int32_t first = 0; first < nCount && nJobs < kUpdateJobs; first += kBodiesPerJob) {
      COrv7CollisionUpdateJob& j = m_pUpdateJobs[nJobs];
      j.pFirst = pBodies + first;
      j.nCount = nCount - first < kBodiesPerJob ? nCount - first : kBodiesPerJob;
      j.uBytes = static_cast<uint32_t>(sizeof(COrv7CollisionBody) * j.nCount);
      apJobs[nJobs++] = &j;
    }
  };
  Cut(m_Pool.pBodies, m_Pool.nHighWater);
  Cut(m_pOneFrame, m_nOneFrame);
  m_nUpdateJobsUsed = nJobs;
  // A few bodies cost less than waking the workers for them.
  RunJobs(apJobs, nJobs, m_bInPlace || m_Pool.nHighWater + m_nOneFrame <= kInPlaceBodies);
}

void COrv7CollisionWorld::RunPairTests() {
  // FindPairs copies each body's box into its record, so the update jobs must be finished before
  // it starts.
  RunUpdateJobs();
  FindPairs();
  if (m_nPairs == 0) return;
  AssignBuckets();
  const uint32_t uMask = SubmitIntersectTasks();
  // The calling thread handles bucket 4 while the tasks handle buckets 0 to 3, so no pair is
  // written by two threads.
  RunMainThreadPairs();
  if (m_bBoxProbePass) RunBoxProbePairs();
  // Waits only for tasks that were submitted. GatherResults reads the hit bytes without locking,
  // so this wait must stay ahead of it.
  for (int32_t j = 0; j < 4; ++j)
    if (uMask & (1u << j)) COrv7CollisionIntersectTask::Get(j)->Wait();
}

// Copies active bodies into compact records, segments in one list and all other kinds in the
// other, so that the jobs test segments against boxes only. Two segments, or two models, never
// form a pair.
void COrv7CollisionWorld::FindPairs() {
  m_nPairs = 0;
  m_nSegments = 0;
  m_nBoxes = 0;
  const auto List = [&](COrv7CollisionBody* pBodies, int32_t nCount) {
    for (int32_t i = 0; i < nCount; ++i) {
      COrv7CollisionBody* b = &pBodies[i];
      if (!b->IsActive() || !b->pShape) continue;
      SCollisionBroadRecord* r;
      if (b->GetKind() == COrv7CollisionBody::kSegment) {
        if (m_nSegments >= kMaxSegments) continue;
        r = &m_pSegments[m_nSegments++];
        const COrv7CollisionSegment* s = b->GetSegment();
        r->start = s->start;
        r->end = s->end;
        if (s->flags & COrv7CollisionSegment::kShort) {
          r->nLength = 1;
        } else {
          const float l = Length4(Sub(s->end, s->start));
          // Truncates the length, so 12.7 becomes 12. Casting a NaN, an infinity or a value beyond
          // the int32 range is undefined, so those become INT32_MAX.
          r->nLength = std::isfinite(l) && l < 2.0e9f ? static_cast<int32_t>(l) : INT32_MAX;
        }
      } else {
        if (m_nBoxes >= kMaxBroadRecords) continue;
        r = &m_pBoxes[m_nBoxes++];
        r->start = r->end = V4(0, 0, 0, 1);
        r->nLength = 0;
      }
      r->box = b->box;
      r->nCategory = b->uCategory;
      r->nMask = b->uMask;
      r->pBody = b;
      r->uOwnerId = b->uOwnerId;
    }
  };
  List(m_Pool.pBodies, m_Pool.nHighWater);
  List(m_pOneFrame, m_nOneFrame);
  // The two lists share one limit, and segments win: boxes are cut from the end until the total
  // fits.
  if (m_nSegments + m_nBoxes > kMaxBroadRecords) m_nBoxes = kMaxBroadRecords - m_nSegments;
  const int32_t nPer = m_nBoxes / kTestPairJobs;
  CX360Job* apJobs[kTestPairJobs];
  for (int32_t j = 0; j < kTestPairJobs; ++j) {
    COrv7TestPairJob& job = m_pTestPairJobs[j];
    job.pSegments = m_pSegments;
    job.nSegments = m_nSegments;
    job.uSegmentBytes = static_cast<uint32_t>(sizeof(SCollisionBroadRecord) * m_nSegments);
    job.pBoxes = m_pBoxes + j * nPer;
    // The last job also takes the remainder: with four jobs, 10 boxes split into 2, 2, 2 and 4.
    // Every job gets the full segment list, so each combination is tested once.
    job.nBoxes = nPer + (j == kTestPairJobs - 1 ? m_nBoxes % kTestPairJobs : 0);
    job.uBoxBytes = static_cast<uint32_t>(sizeof(SCollisionBroadRecord) * job.nBoxes);
    apJobs[j] = &job;
  }
  if (m_nSegments > 0 && m_nBoxes > 0) {
    // A few tests cost less than waking the workers for them.
    const bool bFew = static_cast<int64_t>(m_nSegments) * m_nBoxes <= kInPlacePairTests;
    RunJobs(apJobs, kTestPairJobs, m_bInPlace || bFew);
  } else {
    // Nothing can pair: the jobs would only write their counts.
    for (int32_t j = 0; j < kTestPairJobs; ++j) {
      COrv7TestPairJob& job = m_pTestPairJobs[j];
      // The job objects keep their output between steps; without these writes the loop below could
      // read an earlier step's count.
      job.aOut[0].uWord2 = 0;
      job.aOut[1].uWord2 = static_cast<uint32_t>(job.nBoxes);
      job.aOut[2].uWord2 = static_cast<uint32_t>(job.nSegments);
    }
  }
  // Collected on one thread in job order, so the order of the pairs does not depend on which
  // worker finished first.
  for (int32_t j = 0; j < kTestPairJobs; ++j) {
    const COrv7TestPairJob& job = m_pTestPairJobs[j];
    const int32_t n = job.GetEntryCount();
    for (int32_t e = 0; e < n && m_nPairs < kMaxPairs; ++e) AllocPair(job.aOut[e].pA, job.aOut[e].pB);
  }
}

// Puts the model of a pair in pA, then decides who tests it: bucket 4 means the calling thread, 0
// to 3 the tasks.
void COrv7CollisionWorld::AssignBuckets() {
  m_bBoxProbePass = 0;
  for (int32_t& n : m_anBucket) n = 0;
  for (int32_t i = 0; i < m_nPairs; ++i) {
    COrv7CollisionPair& p = m_pPairs[i];
    if (p.pB && p.pB->GetKind() == COrv7CollisionBody::kModel) {
      COrv7CollisionBody* t = p.pA;
      p.pA = p.pB;
      p.pB = t;
    }
    bool bMain = false;
    if (p.pA && p.pB && p.pA->GetKind() == COrv7CollisionBody::kModel &&
        p.pB->GetKind() == COrv7CollisionBody::kSegment) {
      const uint8_t s = p.pB->GetSegment()->flags, cat = p.pA->uCategory;
      const bool bProbe = (s & COrv7CollisionSegment::kBoxProbe) != 0;
      // Example: an end-sphere segment (0x02) against category 4 goes to the calling thread. With
      // kBoxProbe added (0x0A) and category 132, which is 128 + 4, this test fails, but the next
      // one claims the pair and requests the box-probe pass.
      if ((s & COrv7CollisionSegment::kEndSphere) && (cat & (4 | 8)) && (!bProbe || !(cat & 128))) bMain = true;
      if (bProbe && (cat & 128)) {
        bMain = true;
        m_bBoxProbePass = 1;
      }
    }
    if (bMain) {
      p.uBucket = 4;
    } else {
      // Uses the pair's own index, counting bucket 4 pairs too, so buckets can be uneven: of pairs
      // 0 to 5 with pair 1 on the calling thread, bucket 0 gets 0 and 4, bucket 1 only 5.
      p.uBucket = static_cast<uint8_t>(i % 4);
      ++m_anBucket[i % 4];
    }
  }
}

// The returned mask has bit j set only if task j was really submitted; RunPairTests relies on that
// to know which tasks to wait for.
uint32_t COrv7CollisionWorld::SubmitIntersectTasks() {
  uint32_t uMask = 0;
  for (int32_t j = 0; j < 4; ++j) {
    if (m_anBucket[j] == 0) continue;
    COrv7CollisionIntersectTask* t = COrv7CollisionIntersectTask::Get(j);
    if (!t->Ready(static_cast<uint32_t>(m_anBucket[j]))) continue;
    for (int32_t i = 0; i < m_nPairs; ++i)
      if (m_pPairs[i].uBucket == j) t->AddPair(&m_pPairs[i]);
    if (t->m_nElements == 0) continue;
    SubmitTask(j, t, m_bInPlace);
    uMask |= 1u << j;
  }
  return uMask;
}

void COrv7CollisionWorld::RunMainThreadPairs() {
  for (int32_t i = 0; i < m_nPairs; ++i) {
    COrv7CollisionPair& p = m_pPairs[i];
    if (p.uBucket != 4 || !p.pA || !p.pB) continue;
    // No kind check is needed: AssignBuckets gives bucket 4 only to pairs with a model in pA and a
    // segment in pB.
    const COrv7CollisionSegment& s = *p.pB->GetSegment();
    const uint8_t f = s.flags & (COrv7CollisionSegment::kEndSphere | COrv7CollisionSegment::kCapsule |
                                 COrv7CollisionSegment::kSwept);
    Vector4 point{}, normal{};
    int32_t nPart = -1, nHit = 0;
    // The masked flags must match exactly. End sphere alone tests a sphere at rest, all three bits
    // (0x23) a swept one, and other combinations run no test here. Bits outside the mask, such as
    // kShort, do not matter: 0x06 still counts as end sphere alone.
    if (f == COrv7CollisionSegment::kEndSphere)
      nHit = IntersectSphereModel(s, p.pA->GetModel(), p.pA->m.pMatrices, &point, &normal, &nPart);
    else if (f == (COrv7CollisionSegment::kEndSphere | COrv7CollisionSegment::kCapsule | COrv7CollisionSegment::kSwept))
      nHit = IntersectSweptSphereModel(s, p.pA->GetModel(), p.pA->m.pMatrices, &point, &normal, &nPart);
    if (nHit && p.uContactCount <= 3) {
      COrv7CollisionContact& c = p.aContacts[p.uContactCount++];
      c.point = point;
      c.normal = normal;
      c.uPartIndex = static_cast<uint16_t>(nPart);
      p.uHit = 1;
    }
  }
}

// Second pass over bucket 4, run after RunMainThreadPairs on the same thread. It may add a contact
// to a pair that already has one, and it only ever sets the hit byte, so an earlier hit survives a
// miss here.
void COrv7CollisionWorld::RunBoxProbePairs() {
  for (int32_t i = 0; i < m_nPairs; ++i) {
    COrv7CollisionPair& p = m_pPairs[i];
    if (p.uBucket != 4 || !p.pA || !p.pB) continue;
    const COrv7CollisionSegment& s = *p.pB->GetSegment();
    if (!(s.flags & COrv7CollisionSegment::kBoxProbe)) continue;
    Vector4 point{}, normal{};
    int32_t nPart;
    if (IntersectSegmentModel(s, p.pA->GetModel(), p.pA->m.pMatrices, &point, &normal, &nPart, true) &&
        p.StoreContact(point, normal, nPart))
      p.uHit = 1;
  }
}

void COrv7CollisionWorld::CollectHeightFieldSegments(COrv7CollisionBody* pBodies, int32_t nCount) {
  const COrv7CollisionHeightField& field = COrv7CollisionHeightField::GetGlobal();
  for (int32_t i = 0; i < nCount && m_nHeightRecords < kMaxHeightRecords; ++i) {
    COrv7CollisionBody* b = &pBodies[i];
    if (!b->IsActive() || b->GetKind() != COrv7CollisionBody::kSegment || !(b->uMask & 4) || !b->pShape) continue;
    const COrv7CollisionSegment& s = *b->GetSegment();
    // The finite test comes first so that CanHit never sees a start with a NaN or infinite
    // coordinate.
    if (!Finite3(s.start) || !field.CanHit(s)) continue;
    SCollisionHeightRecord& r = m_pHeightRecords[m_nHeightRecords];
    field.CollectBlocks(s, 31, r.aBlocks, &r.nBlocks);
    // The pair has no second body, since the height field is not one. The record count rises only
    // once the pair exists; otherwise the next segment overwrites this record.
    COrv7CollisionPair* p = AllocPair(b, nullptr);
    if (!p) continue;
    r.pBody = b;
    r.nPair = static_cast<int32_t>(p - m_pPairs);
    ++m_nHeightRecords;
  }
}

void COrv7CollisionWorld::RunHeightFieldTasks() {
  m_nHeightRecords = 0;
  CollectHeightFieldSegments(m_Pool.pBodies, m_Pool.nHighWater);
  CollectHeightFieldSegments(m_pOneFrame, m_nOneFrame);
  const int32_t n = m_nHeightRecords;
  if (n == 0) return;
  SCollisionMapMeshContext& ctx = COrv7CollisionMapMeshIntersectTask::Context();
  const COrv7CollisionHeightField& field = COrv7CollisionHeightField::GetGlobal();
  // The context is shared by all four tasks, so it must be complete before the first one is
  // submitted.
  std::memset(ctx.abTable, 0, sizeof ctx.abTable);
  field.CopyTileTable(ctx.abTable);
  ctx.pField = &field;
  const int32_t nPer = n / 4;
  for (int32_t d = 0; d < 4; ++d) {
    COrv7CollisionMapMeshIntersectTask* t = COrv7CollisionMapMeshIntersectTask::Get(d);
    // The last task takes the remainder: 10 records split into 2, 2, 2 and 4, and 3 records all go
    // to the last.
    const int32_t nTake = d == 3 ? n - 3 * nPer : nPer;
    if (t->Ready(static_cast<uint32_t>(nTake > 0 ? nTake : 1))) {
      for (int32_t k = d * nPer; k < d * nPer + nTake; ++k) {
        SCollisionHeightRecord& r = m_pHeightRecords[k];
        // The lists run in parallel: entry i of each input and of the output belongs to the same
        // segment, so all four pushes and the element count must stay together.
        t->m_aIn[0].PushDesc(sizeof(COrv7CollisionSegment), r.pBody->pShape);
        t->m_aIn[1].PushDesc(sizeof(SCollisionHeightRecord), &r);
        t->m_aIn[2].PushPtr(&m_pPairs[r.nPair]);
        t->m_aOut[0].PushPtr(&m_pPairs[r.nPair]);
        ++t->m_nElements;
      }
    }
    // Tasks without elements are still submitted, in place, because the loop below waits for all
    // four.
    SubmitTask(d, t, m_bInPlace || t->m_nElements == 0);
  }
  for (int32_t d = 0; d < 4; ++d) COrv7CollisionMapMeshIntersectTask::Get(d)->Wait();
}

void COrv7CollisionWorld::GatherResults() {
  m_nHitPairs = 0;
  m_nHitBodies = 0;
  for (int32_t i = 0; i < m_nPairs; ++i)
    if (m_pPairs[i].uHit) m_pHitPairs[m_nHitPairs++] = i;
  // All counts are cleared before any hit is handed out. Clearing inside the next loop would wipe
  // the hits a body had already received from an earlier pair.
  for (int32_t k = 0; k < m_nHitPairs; ++k) {
    COrv7CollisionPair& p = m_pPairs[m_pHitPairs[k]];
    if (p.pA) p.pA->uHitCount = 0;
    if (p.pB) p.pB->uHitCount = 0;
  }
  for (int32_t k = 0; k < m_nHitPairs; ++k) {
    COrv7CollisionPair& p = m_pPairs[m_pHitPairs[k]];
    for (COrv7CollisionBody* b : {p.pA, p.pB}) {
      if (!b) continue;
      // The last hit pair of a body that applies a rule decides its mode: one with uSeveral 0
      // selects the nearest hit, another turns averaging on only for category bit 1 with mask bit
      // 8.
      if (p.uSeveral == 0)
        b->uAveraging = 0;
      else if ((b->uCategory & 1) && (b->uMask & 8))
        b->uAveraging = 1;
      // Only the pair's first contact reaches the body; the others stay readable through the pair.
      if (b->AddHit(&p.aContacts[0]) && m_nHitBodies < kMaxHitBodies) m_ppHitBodies[m_nHitBodies++] = b;
    }
  }
  // Runs after every pair has been handed out, since both methods need the body's complete hit
  // list.
  for (int32_t k = 0; k < m_nHitBodies; ++k) {
    COrv7CollisionBody* b = m_ppHitBodies[k];
    if (b->uAveraging)
      b->AverageHits();
    else
      b->SelectNearestHit();
  }
}

// ---- ground queries ----

float COrv7CollisionWorld::QueryGroundHeight(const Vector4& position) { return GetGroundHeightAt(position); }

int32_t COrv7CollisionWorld::QueryGroundPlane(const Vector4& position, Vector4* pPlane) {
  return QueryGroundPlaneAt(position, pPlane);
}

// The probe is a byte block: start and end in bytes 0 to 31, radius and clearance in 32 to 39,
// flags in byte 40. Copying it into a local segment puts no alignment demand on the caller. Both
// outputs are written only on a hit, so they keep their old values when 0 is returned.
int32_t COrv7CollisionWorld::IntersectMapMesh(const void* pProbe, Vector4* pHit, Vector4* pNormal) {
  if (!pProbe) return 0;
  COrv7CollisionSegment s{};
  std::memcpy(&s.start, pProbe, 32);
  // Fills radius and clearance in one copy, which depends on the two floats staying adjacent in
  // COrv7CollisionSegment.
  std::memcpy(&s.radius, static_cast<const uint8_t*>(pProbe) + 32, 8);
  std::memcpy(&s.flags, static_cast<const uint8_t*>(pProbe) + 40, 1);
  Vector4 p, n;
  if (!IntersectSegmentHeightField(s, &p, &n)) return 0;
  *pHit = p;
  *pNormal = n;
  return 1;
}
