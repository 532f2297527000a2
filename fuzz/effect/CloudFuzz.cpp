// A cloud placement file and one shape image (bound into every shape slot) through the cloud
// manager: bound, built, drifted, its constants, background sort and puffs built, released.
#include <cstdlib>
#include <memory>
#include <vector>

#include "../common/FuzzInput.h"
#include "effector/cloud/CloudManager.h"

namespace {

// Runs the job on the calling thread before returning, so nothing is left queued and the flush
// hook can be empty.
int32_t RunAtOnce(CX360Job* p) {
  p->Run();
  return 0;
}
void NoFlush() {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pData, nSize, 2);
  Effector::CCloudManager::SetPushFunction(&RunAtOnce);
  Effector::CCloudManager::SetFlushFunction(&NoFlush);
  auto m = std::make_unique<Effector::CCloudManager>();
  // The same image goes into each slot, which lets the puff count of shape 0 size the records of
  // all clouds below.
  for (int32_t i = 0; i < Effector::CCloudManager::kShapes; ++i)
    m->SetShapeData(items[1].data(), items[1].size(), i);
  const bool bBound = m->SetPlacementData(items[0].data(), items[0].size());
  m->Build();
  m->SetLoaded();
  // Bounds the memory a placement file can ask for: at 65536 clouds the constant blocks alone take
  // 48 floats each, 12 MiB.
  const int32_t nMax = 1 << 16;
  if (bBound && m->GetObjectCloudCount() <= nMax) {
    m->UpdateWind(1.0f / 60.0f);
    // A huge step after a normal frame step, so the drift is also tried far from its start.
    m->UpdateWind(1000.0f);
    Effector::SCloudSceneView view;
    view.fEyeHeight = 1300.0f;
    m->UpdateSceneConstants(0.5f, view);
    fuzzinput::Touch(m->GetConstantBlock(0), Effector::CCloudManager::kWords);
    std::vector<float> sorted(4 * static_cast<size_t>(m->GetBackgroundCount()));
    if (m->SortBackground(10.0f, 20.0f, sorted.data()) != m->GetBackgroundCount()) std::abort();
    fuzzinput::Touch(sorted.data(), sorted.size());
    fuzzinput::Touch(m->GetHighFlatPoints(), 4 * static_cast<size_t>(m->GetHighFlatCount()));
    fuzzinput::Touch(m->GetBackgroundFlatPoints(), 4 * static_cast<size_t>(m->GetBackgroundFlatCount()));
    // Every cloud gets a block and room for its shape's puffs.
    const int32_t n = m->GetObjectCloudCount();
    const size_t nPuffs = static_cast<size_t>(m->GetShape(0).GetPuffCount());
    // Each cloud owns 48 floats of block and 12 floats per puff. The extra float keeps the records
    // non-empty, so taking the address of element 0 stays valid when the shape has no puffs.
    std::vector<float> blocks(48 * static_cast<size_t>(n)), records(12 * nPuffs * static_cast<size_t>(n) + 1);
    Effector::CObjCloud* c = m->GetObjectClouds();
    for (int32_t i = 0; i < n; ++i) {
      c[i].m_bEnabled = 1;
      // Depths cycle from 0 to 7000, which puts clouds before, between and beyond the 4000 and
      // 6000 limits set in the job record.
      c[i].m_fSortDepth = static_cast<float>(i % 8) * 1000.0f;
      c[i].SetFrameMemory(&blocks[48 * static_cast<size_t>(i)], &records[12 * nPuffs * static_cast<size_t>(i)]);
      // A cloud may have no shape, but one it has must be the manager's shape at the cloud's own
      // index.
      if (c[i].GetShape() && c[i].GetShape() != &m->GetShape(c[i].GetShapeIndex()))
        std::abort();
    }
    int32_t first[32], count[32];
    Effector::SplitCloudRanges(n, first, count);
    Effector::SCloudJobRecord rec{};
    rec.pParameters = m->GetParameters();
    rec.fNear = 4000.0f;
    rec.fFar = 6000.0f;
    rec.bNearFade = 1;
    for (int32_t j = 0; j < 32; ++j) {
      if (count[j] <= 0) continue;
      // A range reaching past the last cloud would make the job write through clouds that do not
      // exist.
      if (first[j] < 0 || first[j] + count[j] > n) std::abort();
      Effector::SCloudJobRange range{c + first[j], count[j]};
      Effector::COrv7CloudConstructConstantJob job;
      job.SetInputs(&rec, &range);
      job.Run();
    }
    fuzzinput::Touch(records.data(), records.size());
  }
  m->ClearLoaded();
  m->ReleaseClouds();
  m->ReleaseShapes();
  Effector::CCloudManager::SetPushFunction(nullptr);
  Effector::CCloudManager::SetFlushFunction(nullptr);
  return 0;
}
