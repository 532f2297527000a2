// The construction jobs: during the frame's preparation the effect instances hand each drawable
// generator to the requester, which packs up to 15 into one job and pushes it onto the job
// manager's job queue once its batch is full; the frame then pushes the last batch and flushes
// the queue before it reads the results. 256 jobs a frame, so at most 3840 generators.
#pragma once
#include <cstdint>

#include "core/JobManager.h"

namespace Effector {

class CGenerator;
class CNode;

struct SConstructEntry {
  CGenerator* pGenerator;
  const uint8_t* pDefinition;
  CNode* pNode;
  void* pDrawRecord;
  void* pParticles;  // null without an allocated block
  void* pVertices;   // null without vertex bytes
  uint32_t nDrawRecordSize;
  uint32_t nAllocatedSize;
  uint32_t nVertexBytes;
};

struct SConstructBatch {
  static constexpr int32_t kSlots = 16;
  static constexpr int32_t kFilled = 15;
  SConstructEntry aEntries[kSlots];
  int32_t nCount;
};

// What a job may read: its batch, the random source and the view block.
struct SJobInput {
  uint32_t nSize;
  const void* pAddress;
};

class COrv7EffectConstructConstantJob : public COrv7Job<0, 3, 0, 0> {
public:
  COrv7EffectConstructConstantJob() = default;
  // Binds each generator again and runs its kind's constant builder.
  void Run() override;
  void SetInputs(const SConstructBatch* pBatch, const void* pRandom, const void* pView);
  const SJobInput& GetInput(int32_t i) const { return m_aInputs[i]; }

private:
  SJobInput m_aInputs[3] = {};
};

class CJobRequester {
public:
  static constexpr int32_t kJobs = 256;
  static constexpr uint32_t kBatchBytes = 592, kRandomBytes = 25664, kViewBytes = 2832;

  CJobRequester();
  virtual ~CJobRequester() = default;
  CJobRequester(const CJobRequester&) = delete;
  CJobRequester& operator=(const CJobRequester&) = delete;

  void BeginFrame();
  void AddGenerator(CGenerator* pGenerator);
  // Pushes the partly filled batch; the caller then flushes the job queue.
  void Flush();

  int32_t GetCurrent() const { return m_nCurrent; }
  const SConstructBatch& GetBatch(int32_t i) const { return m_aBatches[i]; }
  const COrv7EffectConstructConstantJob& GetJob(int32_t i) const { return m_aJobs[i]; }

  // Where pushed jobs go: the job manager's queue unless a test installs its own.
  using PushFn = int32_t (*)(CX360Job* pJob);
  static void SetPushFunction(PushFn pfn);

private:
  void Push(int32_t i);
  COrv7EffectConstructConstantJob m_aJobs[kJobs];
  SConstructBatch m_aBatches[kJobs];
  int32_t m_nCurrent = 0;
};

}  // namespace Effector
