// Object clouds: one placement of a puff shape at the object cloud height, depth-sorted with the
// effects; its puffs are expanded every frame into instance records by the cloud constant jobs.
// The distance buffer remembers, over the last three frames, which cloud held the camera.
#pragma once
#include <cstdint>

#include "core/JobManager.h"
#include "engine/vgpu/SortPoint.h"

namespace Effector {

class CBOC;
struct SCloudPuff;

class CObjCloud : public CSortPoint {
public:
  static constexpr uint32_t kBlockBytes = 192;
  static constexpr uint32_t kRecordBytes = 48;

  CObjCloud() = default;
  // A cloud of the given shape slot at (x, height, z); without a shape it has index -1, no
  // parameters, position 0, 0 and scale 0, and never draws.
  CObjCloud(int32_t nShape, const CBOC* pShape, const float* pParameters, float fX, float fZ, float fScale);

  int32_t GetKind() const override { return 2; }
  void PrepareConstants() override;
  void Submit() override;
  void UpdateSortPosition() override;

  // Instance space for every puff in the current frame half's geometry stream.
  void ReserveInstances();
  // Writes this frame's instance records and constant block.
  void BuildPuffs(float fNear, float fFar, float fFade);
  // Current position = base moved by (dx, dz), wrapped into the world span.
  void Move(float fDx, float fDz);

  // The constant block and instance memory can be handed in directly (tests, fuzzing).
  void SetFrameMemory(float* pBlock, float* pInstances) {
    m_pBlock = pBlock;
    m_pInstances = pInstances;
  }

  const float* GetBasePosition() const { return m_afBase; }
  const float* GetPosition() const { return m_afPosition; }
  const CBOC* GetShape() const { return m_pShape; }
  const float* GetBlock() const { return m_pBlock; }
  const float* GetInstances() const { return m_pInstances; }
  float GetScale() const { return m_fScale; }
  int32_t GetShapeIndex() const { return m_nShape; }

private:
  float m_afBase[4] = {};
  float m_afPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const CBOC* m_pShape = nullptr;
  float* m_pBlock = nullptr;
  const float* m_pParameters = nullptr;
  float* m_pInstances = nullptr;
  float m_fScale = 0.0f;
  int32_t m_nShape = -1;
};

// The cloud draws' common frame: the declaration, the shader program, render preset 18 and the
// unit quad on stream 0; then the quad drawn (instanced for the given vertex count, plain for 0),
// the stream frequencies reset and the GPU event opened before closed.
void BeginCloudDraw(int32_t nDeclaration, uint32_t nProgram);
void EndCloudDraw(int32_t nDeclaration, uint32_t nInstanceVertices);

// Brings a coordinate into the world span of 131072 units centred on 0.
float WrapWorld(float v);

// What every cloud job reads: fade centre, cloud parameters, fade near and far distances and the
// near-fade switch.
struct SCloudJobRecord {
  float afFadeCentre[4];
  const float* pParameters;
  float fNear;
  float fFar;
  uint8_t bNearFade;
};

struct SCloudJobRange {
  CObjCloud* pFirst;
  int32_t nCount;
};

// The fade of a cloud at a distance from the fade centre while the near fade is on: 0 up to 3000,
// 1 from 4000.
float NearFade(float fDistance);

class COrv7CloudConstructConstantJob : public COrv7Job<0, 2, 0, 0> {
public:
  void SetInputs(const SCloudJobRecord* pRecord, const SCloudJobRange* pRange) {
    m_pRecord = pRecord;
    m_pRange = pRange;
  }
  const SCloudJobRange* GetRange() const { return m_pRange; }
  void Run() override;

private:
  const SCloudJobRecord* m_pRecord = nullptr;
  const SCloudJobRange* m_pRange = nullptr;
};

// The split of n clouds over the 32 jobs: jobs 0..30 take n / 31 each (when at least one), job 31
// the rest. Writes every job's range (count 0: not pushed) and answers how many are pushed.
int32_t SplitCloudRanges(int32_t nClouds, int32_t anFirst[32], int32_t anCount[32]);

class CCloudDistanceBuffer {
public:
  static constexpr int32_t kSlots = 3;
  // The library's buffer.
  static CCloudDistanceBuffer& Get();

  void Record(const CObjCloud* pCloud) { m_apSlots[m_nCurrent] = pCloud; }
  // The next slot becomes current and is cleared.
  void Advance();
  // True when at least two of the three frames found a cloud.
  bool IsCameraInCloud() const;
  void Clear();
  int32_t GetCurrent() const { return m_nCurrent; }

private:
  const CObjCloud* m_apSlots[kSlots] = {};
  int32_t m_nCurrent = 0;
};

// The in-cloud test over ordering-table layer 0: while the eye is at least at the cloud floor, the
// first object cloud whose sort depth lies strictly within a third of its shape radius.
const CObjCloud* FindCameraCloud(CSortPoint* const* ppItems, int32_t nCount, float fEyeHeight, float fFloor);
// The item as an object cloud whose sort depth lies within a third of its shape radius, else null.
const CObjCloud* AsCameraCloud(const CSortPoint* p);

}  // namespace Effector
