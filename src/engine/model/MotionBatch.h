// Parallel clip sampling: the slots to animate this frame are collected per task queue and
// evaluated into their skeletons' local transforms by one motion task a queue.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Task.h"

namespace ORV {

struct LocalTransform;
class MotionClip;
class COrv7ActorModel;

// An element of a task's input or output array: the bytes the item reads or writes there.
struct SSizedAddress {
  uint64_t uSize;
  const void* pAddress;
};

struct SMotionArgument {
  float fTime;  // frame at which the clip is sampled
  LocalTransform* pPose;
  uint32_t uFlags;  // 1 first clip of the slot, 2 last
  uint32_t nNodeCount;
};

struct SMotionRequest {
  uint32_t uFlags;
  uint32_t uClip;
  uint32_t nNodeCount;
  const COrv7ActorModel* pSlot;  // its model state holds the frames
  LocalTransform* pPose;         // null when the skeleton has no nodes
  MotionClip* pClip;
};

class COrv7MotionTask : public CX360Task {
public:
  void RunItem(int32_t nItem) override;
  void Run() override;

  int32_t m_nItems = 0;
  int32_t m_nReserved = 0;
  int32_t m_nInputs = 2;
  int32_t m_nOutputs = 0;
  const SSizedAddress* m_pClips = nullptr;
  SMotionArgument* const* m_ppArguments = nullptr;
  struct {
    SSizedAddress clip;
    SMotionArgument* pArgument;
  } m_current = {};
};

class COrv7MotionBatch {
public:
  static constexpr int32_t kQueues = 4;
  static constexpr int32_t kListsPerQueue = 1024;
  static constexpr int32_t kRequestsPerQueue = 2048;

  struct RequestList {
    std::vector<SMotionRequest> requests;
    int32_t nQueue = 0;
  };

  static COrv7MotionBatch* GetInstance();
  static void Create();
  static void Destroy();

  void Begin();
  // Null when closed or when the queue's lists are used up.
  RequestList* AddModel(const COrv7ActorModel* pSlot, int32_t nQueue);
  void Dispatch();
  void Touch() {}

  bool IsOpen() const { return m_bOpen != 0; }
  int32_t GetListCount(int32_t nQueue) const { return m_anLists[nQueue]; }
  const COrv7MotionTask& GetTask(int32_t nQueue) const { return m_aTasks[nQueue]; }

  ~COrv7MotionBatch();

private:
  COrv7MotionBatch();

  uint8_t m_bOpen = 0;
  uint32_t m_uReserved = 0;
  int32_t m_anLists[kQueues] = {};
  std::vector<RequestList> m_aLists[kQueues];
  std::vector<SSizedAddress> m_aClips[kQueues];
  std::vector<SMotionArgument*> m_aArguments[kQueues];
  COrv7MotionTask m_aTasks[kQueues];
  SMotionArgument* m_pArgumentStorage = nullptr;  // kQueues x kRequestsPerQueue
};

}  // namespace ORV
