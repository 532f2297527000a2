/*
 * Empties the game resource's groups, either at once or on a later Update. Each slot has a
 * counter: RequestRelease sets it to 1 for a deferred release, or to 0 before releasing on the
 * spot, and Update counts it down and calls ReleaseSlot when it reaches 0. ReleaseSlot turns the
 * slot into group kinds and ReleaseGroup empties them one at a time.
 */
#include "file/resource/GameResourceReleaser.h"

#include "file/resource/GameResource.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/ResourceManager.h"

namespace ORV {

namespace {
// Group kinds of the game resource.
constexpr int32_t kMission = 0, kDd = 1, kCutsceneCommon = 2, kCutscene1 = 3, kCutscene2 = 4, kHangar = 5;
constexpr int32_t kColorFirst = 22, kColorLast = 24, kKinds = 25;
// The local player's index; offline play has one player.
constexpr int32_t kLocalPlayer = 0;
}  // namespace

void COrv7GameResourceReleaser::RequestRelease(int32_t nSlot, bool bNow) {
  if (nSlot < 0 || nSlot >= kSlots) return;
  if (bNow) {
    // Zeroing the counter also drops a deferred request still waiting, so the next Update does not
    // release the slot a second time.
    m_anCounters[nSlot] = 0;
    ReleaseSlot(nSlot);
  } else {
    m_anCounters[nSlot] = 1;
  }
}

// True also for a slot that was never requested, since counters start at 0; a slot out of range is
// never done.
bool COrv7GameResourceReleaser::IsReleaseDone(int32_t nSlot) const {
  return nSlot >= 0 && nSlot < kSlots && m_anCounters[nSlot] == 0;
}

int32_t COrv7GameResourceReleaser::ReleaseGroup(int32_t nKind) {
  COrv7ResourceManager* pGroup = m_pOwner->GetGroup(nKind);
  if (pGroup == nullptr) return 0;
  pGroup->ClearGroup(true);
  pGroup->PurgeUnreferenced();
  // The allocators are rewound last: the next Alloc hands out the same bytes again, so nothing in
  // the group may still use them.
  if (COrv7MemResourceAllocatorBase* p = pGroup->GetVideoAllocator()) p->Reset();
  if (COrv7MemResourceAllocatorBase* p = pGroup->GetPhysicAllocator()) p->Reset();
  return 1;
}

void COrv7GameResourceReleaser::ReleaseAllGroups() {
  for (int32_t nKind = 0; nKind < kKinds; ++nKind) ReleaseGroup(nKind);
}

void COrv7GameResourceReleaser::ReleaseColorGroup(int32_t nKind) {
  if (nKind >= kColorFirst && nKind <= kColorLast) ReleaseGroup(nKind);
}

void COrv7GameResourceReleaser::ReleaseSlot(int32_t nSlot) {
  switch (nSlot) {
    case 1:
      ReleaseGroup(kMission);
      for (int32_t nPlayer = 0; nPlayer < 16; ++nPlayer) ReleaseGroup(m_pOwner->GetPlayerGroupKind(nPlayer));
      for (int32_t nKind = kColorFirst; nKind <= kColorLast; ++nKind) ReleaseGroup(nKind);
      m_pOwner->UnbindPlayerAllocators();
      m_pOwner->UnbindColorCustomizeAllocator();
      break;
    case 2: ReleaseGroup(kCutsceneCommon); break;
    case 3: ReleaseGroup(m_pOwner->GetPlayerGroupKind(kLocalPlayer)); break;
    case 5: ReleaseGroup(kDd); break;
    case 6: ReleaseGroup(kCutscene1); break;
    case 7: ReleaseGroup(kCutscene2); break;
    case 8: ReleaseGroup(kHangar); break;
    default: break;  // slots 0 and 4 clear object managers, not built yet
  }
}

void COrv7GameResourceReleaser::Update() {
  for (int32_t nSlot = 0; nSlot < kSlots; ++nSlot) {
    if (m_anCounters[nSlot] > 0 && m_anCounters[nSlot]-- == 1) ReleaseSlot(nSlot);
  }
}

}  // namespace ORV
