/*
 * Runs queued recolour jobs step by step, from requesting a colour package to releasing the
 * scratch group that held it. The front job of m_jobs is stepped on each update, while the second
 * may only get as far as loading its package, because the front job alone uses the texture
 * blender. Finished jobs are shifted out at the front, so job numbers stay in ascending order, and
 * the query by number relies on that. A failed load flags every job still queued.
 */
#include "game/resource/ColorCustomizeLoader.h"

#include <cstring>

#include "engine/model/PlayerTextureBlender.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/Resource.h"
#include "file/resource/ResourceManager.h"

namespace ORV {

namespace {
constexpr uint32_t kFlagFailed = 1;
constexpr int32_t kNoKind = 25;
}  // namespace

int32_t COrv7ColorCustomizeLoader::AddJob(uint32_t uBaseId, uint32_t uColorId, int32_t nPlayer,
                                          const uint8_t* pSettings28, int32_t nRequester) {
  if (m_nCount >= kMaxJobs) return -1;
  SOrv7ColorJob& job = m_jobs[m_nCount++];
  // Slots are reused after the queue shifts, so the old contents must go; null settings then read
  // as zeros.
  job = {};
  job.nStep = 1;
  job.nRequester = nRequester;
  job.nNumber = m_nCounter++;
  job.nPlayer = nPlayer;
  job.uBaseId = uBaseId;
  job.uColorId = uColorId;
  if (pSettings28 != nullptr) std::memcpy(job.abSettings, pSettings28, sizeof(job.abSettings));
  job.nScratchKind = kNoKind;
  job.uFlags = (uBaseId == 0 || uColorId == 0) ? kFlagFailed : 0;
  return job.nNumber;
}

// Gives 2 for a flagged job or a missing scratch group, 1 when loaded and 0 while loading. A
// package the group cannot find also counts as loaded.
int32_t COrv7ColorCustomizeLoader::GetPackageState(const SOrv7ColorJob& job) const {
  COrv7ResourceManager* pScratch = m_pOwner->GetGroup(job.nScratchKind);
  if ((job.uFlags & kFlagFailed) != 0 || pScratch == nullptr) return 2;
  const COrv7Resource* p = pScratch->FindResource(MakeDplResourceKey(job.uColorId), false);
  return (p == nullptr || p->IsLoaded()) ? 1 : 0;
}

void COrv7ColorCustomizeLoader::StepJob(SOrv7ColorJob& job) {
  switch (job.nStep) {
    case 1: {
      const int32_t nKind = m_nNextKind;
      // Kinds 22 and 23 alternate from job to job: 22, 23, 22. Kind 24, set for in-game use,
      // matches neither branch and stays.
      if (m_nNextKind == 22) {
        m_nNextKind = 23;
      } else if (m_nNextKind == 23) {
        m_nNextKind = 22;
      }
      if (COrv7ResourceManager* pScratch = m_pOwner->GetGroup(nKind)) {
        pScratch->RequestDpl(job.uColorId);
        job.nScratchKind = nKind;
      }
      COrv7ResourceManager::GetRoot().BeginLoad();
      job.nStep = 2;
      break;
    }
    case 2:
      if (GetPackageState(job) == 1) job.nStep = 3;
      break;
    case 3: {
      COrv7ResourceManager* pPlayer = m_pOwner->GetPlayerGroup(job.nPlayer);
      COrv7ResourceManager* pScratch = m_pOwner->GetGroup(job.nScratchKind);
      COrv7Resource* pBase = pPlayer ? pPlayer->FindResource(MakeDplResourceKey(job.uBaseId), true) : nullptr;
      COrv7Resource* pColor = pScratch ? pScratch->FindResource(MakeDplResourceKey(job.uColorId), false) : nullptr;
      COrv7PlayerTextureBlender::GetInstance().Start(pBase, pColor, job.abSettings, job.nPlayer);
      job.nStep = 4;
      break;
    }
    case 4:
      if (COrv7PlayerTextureBlender::GetInstance().Update() == 1) job.nStep = 5;
      break;
    case 5:
      m_pOwner->GetReleaser()->ReleaseColorGroup(job.nScratchKind);
      job.nStep = 6;
      break;
    default: break;
  }
}

void COrv7ColorCustomizeLoader::Update() {
  if (m_nCount == 0) return;
  StepJob(m_jobs[0]);
  // A second job not yet requested still has kind 25, so it differs from the front job's 22, 23 or
  // 24 and may request its package. After that it goes on only if its group really is another one.
  if (m_nCount > 1 && m_jobs[1].nScratchKind != m_jobs[0].nScratchKind && m_jobs[0].nStep > 2 &&
      (m_jobs[1].nStep == 1 || m_jobs[1].nStep == 2)) {
    StepJob(m_jobs[1]);
  }
  if (m_jobs[0].nStep == 6) {
    for (int32_t i = 1; i < m_nCount; ++i) m_jobs[i - 1] = m_jobs[i];
    --m_nCount;
  }
  if (m_nCount > 0 && COrv7ResourceManager::GetRoot().UpdateLoad() == -1) {
    for (int32_t i = 0; i < m_nCount; ++i) m_jobs[i].uFlags |= kFlagFailed;
  }
}

int32_t COrv7ColorCustomizeLoader::GetJobStateByRequester(int32_t nRequester) const {
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_jobs[i].nRequester == nRequester) return (m_jobs[i].uFlags & kFlagFailed) ? 2 : 0;
  }
  return 1;
}

int32_t COrv7ColorCustomizeLoader::GetJobStateByNumber(int32_t nNumber) const {
  for (int32_t i = 0; i < m_nCount; ++i) {
    // With jobs 5 and 6 queued, number 4 gives 1 because 5 is already greater, 6 gives 0, and 9
    // runs off the end and gives 1. A flagged job met on the way gives 2 first.
    if (m_jobs[i].uFlags & kFlagFailed) return 2;
    if (m_jobs[i].nNumber == nNumber) return 0;
    if (m_jobs[i].nNumber > nNumber) return 1;
  }
  return 1;
}

bool COrv7ColorCustomizeLoader::IsBlending() const {
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_jobs[i].nStep == 4 || m_jobs[i].nStep == 5) return true;
  }
  return false;
}

}  // namespace ORV
