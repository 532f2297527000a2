// One near-tree batch as a job: the batch body of the input's source over the generator, into
// the batch's own output. A batch's job, input and output belong to one slot.
#pragma once
#include "core/JobManager.h"

struct STreeBatchInput;
struct STreeBatchOutput;
class COrv7TreeGenerator;

class COrv7TreeRenderNonSpriteTreesJob : public COrv7Job<0, 4, 1, 0> {
public:
  COrv7TreeRenderNonSpriteTreesJob() = default;
  virtual ~COrv7TreeRenderNonSpriteTreesJob() = default;
  void Set(const STreeBatchInput* pInput, const COrv7TreeGenerator* pGenerator, STreeBatchOutput* pOutput) {
    m_pInput = pInput;
    m_pGenerator = pGenerator;
    m_pOutput = pOutput;
  }
  void Run() override;

  const STreeBatchInput* m_pInput = nullptr;
  const COrv7TreeGenerator* m_pGenerator = nullptr;
  STreeBatchOutput* m_pOutput = nullptr;
};
