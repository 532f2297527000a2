// Collects the actors to pose this frame, spreads them over the four task queues by skeleton
// nodes, and closes each queue with a fence that tells when its work is done.
#pragma once
#include <cstdint>

#include "core/Task.h"

namespace ORV {

class COrv7Actor;

class COrv7ActorManager {
public:
  static constexpr int32_t kMaxEntries = 1024;
  static constexpr int32_t kQueues = 4;
  enum : int32_t {
    kRootMatrix = 1,
    kMotion = 2,
    kMatrixTasks = 4,
    kMotionTasks = 8,
    kAdvance = 16,
    kCollision = 32,
    kAll = 63,
    kWithoutMeshSets = kRootMatrix | kCollision,
  };

  struct Entry {
    COrv7Actor* pActor;
    int32_t nFlags;
    int32_t nTask;
  };

  // Made on first use, with both batches.
  static COrv7ActorManager& GetInstance();
  static COrv7ActorManager* GetOrCreate();
  static void Create();
  static void Destroy();

  void BeginFrame();
  // 0 when not accepting or full, else 1.
  int32_t Register(COrv7Actor* pActor, int32_t nFlags);
  void Dispatch(float fFrameTime);
  void EndFrame() {}
  void Wait();

  int32_t GetEntryCount() const { return m_nEntries; }
  const Entry& GetEntry(int32_t i) const { return m_aEntries[i]; }
  bool IsAccepting() const { return m_bAccepting != 0; }
  int32_t GetLoad(int32_t q) const { return m_anLoad[q]; }
  void SetLoad(int32_t q, int32_t n) { m_anLoad[q] = n; }
  int32_t GetNextTask() const { return m_nNextTask; }
  void SetNextTask(int32_t n) { m_nNextTask = n & 3; }
  CTaskFenceOnXenon& GetFence(int32_t q) { return m_aFences[q]; }

private:
  COrv7ActorManager();
  int32_t ChooseTask(const COrv7Actor& actor);

  int32_t m_nEntries = 0;
  Entry m_aEntries[kMaxEntries];
  uint8_t m_bAccepting = 0;
  int32_t m_nNextTask = 0;
  int32_t m_anLoad[kQueues] = {};
  CTaskFenceOnXenon m_aFences[kQueues];
};

}  // namespace ORV
