// Parallel skeleton passes: local, model-space, world and skinning matrices of the actors to
// update this frame, as four tasks a kind, one a task queue.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Task.h"
#include "engine/model/MotionBatch.h"

namespace zylib {
struct Matrix44;
}

namespace ORV {

class COrv7Actor;
class COrv7ActorSkeleton;

struct SNodeCountRecord {
  uint32_t nNodeCount;
  uint32_t uPassMask;  // 7 local, model-space and world; 15 also skinning
  uint32_t auReserved[2];
};

// One item of a matrix task: the record, the root (or actor) matrix where the kind has one, and
// the inputs and output as (size, address) pairs. The passes run over the item's skeleton.
struct SMatrixItem {
  const SNodeCountRecord* pRecord;
  const zylib::Matrix44* pRoot;
  SSizedAddress aInputs[2];
  SSizedAddress output;
  COrv7ActorSkeleton* pSkeleton;
};

class COrv7ModelMatrixTask : public CX360Task {
public:
  void RunItem(int32_t nItem) override;
  void Run() override;

  int32_t m_nItems = 0;
  int32_t m_nReserved = 0;
  int32_t m_nInputs = 0;
  int32_t m_nOutputs = 1;
  const SMatrixItem* m_pItems = nullptr;
  SMatrixItem m_current = {};
};

class COrv7ModelUpdateLocalMatrixTask : public COrv7ModelMatrixTask {
public:
  COrv7ModelUpdateLocalMatrixTask() { m_nInputs = 3; }
  void RunItem(int32_t nItem) override;
};

// Root null: the model-space pass (identity root); else the world pass under the root.
class COrv7ModelUpdateWorldMatrixTask : public COrv7ModelMatrixTask {
public:
  COrv7ModelUpdateWorldMatrixTask() { m_nInputs = 4; }
  void RunItem(int32_t nItem) override;
};

class COrv7ModelUpdateRenderMatrixTask : public COrv7ModelMatrixTask {
public:
  COrv7ModelUpdateRenderMatrixTask() { m_nInputs = 3; }
  void RunItem(int32_t nItem) override;
};

class COrv7ModelMatrixBatch {
public:
  static constexpr int32_t kQueues = 4;
  static constexpr int32_t kMaxEntries = 1024;
  enum : int32_t { kLocal, kModelSpace, kWorld, kSkinning, kGroups };

  struct Entry {
    COrv7Actor* pActor;
    const zylib::Matrix44* pActorMatrix;
    COrv7ActorSkeleton* pSkeleton;
    LocalTransform* pLocalTransforms;
    zylib::Matrix44* pLocal;
    zylib::Matrix44* pModelSpace;
    zylib::Matrix44* pWorld;
    zylib::Matrix44* pSkinning;
    const uint16_t* pParents;
    zylib::Matrix44* pInverseBind;
    int32_t nQueue;
    SNodeCountRecord* pRecord;
  };

  static COrv7ModelMatrixBatch* GetInstance();
  static void Create();
  static void Destroy();

  void Begin();
  int32_t AddSkeleton(COrv7Actor* pActor, COrv7ActorSkeleton* pSkeleton, int32_t nQueue);
  int32_t AddActor(COrv7Actor* pActor, int32_t nQueue);
  void Dispatch();
  void DispatchWithoutSkinning();

  int32_t GetEntryCount() const { return m_nEntries; }
  const Entry& GetEntry(int32_t i) const { return m_aEntries[i]; }
  int32_t GetSkinnedCount() const { return m_nSkinned; }
  int32_t GetQueueEntryCount(int32_t q) const { return m_anQueueEntries[q]; }

private:
  COrv7ModelMatrixBatch();
  void DispatchGroup(int32_t nGroup);
  COrv7ModelMatrixTask& Task(int32_t nGroup, int32_t q);

  int32_t m_nEntries = 0;
  Entry m_aEntries[kMaxEntries] = {};
  SNodeCountRecord m_aRecords[kMaxEntries] = {};
  Entry* m_apSkinned[kMaxEntries] = {};
  int32_t m_nSkinned = 0;
  int32_t m_anQueueEntries[kQueues] = {};
  int32_t m_anQueueSkinned[kQueues] = {};
  COrv7ModelUpdateLocalMatrixTask m_aLocal[kQueues];
  COrv7ModelUpdateWorldMatrixTask m_aModelSpace[kQueues];
  COrv7ModelUpdateWorldMatrixTask m_aWorld[kQueues];
  COrv7ModelUpdateRenderMatrixTask m_aSkinning[kQueues];
  std::vector<SMatrixItem> m_aItems[kGroups][kQueues];
};

}  // namespace ORV
