/*
 * Brings a segment's package into one of the cinema manager's two slots and gives the sequencer
 * the bytes of each cut. LoadSegment is meant to be repeated for a segment: each call may advance
 * the state machine, and it answers true only when the contents have been stored, now or earlier.
 * TakeContentList fills the cut entries of the scene info, which GetCutData reads later. The
 * gunner scene's version skips the states and fills a slot in one call.
 */
#include "game/cinema/CinemaResource.h"

#include <cstdio>

#include "engine/frontend/QxTexture.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceManager.h"
#include "game/cinema/CinemaManager.h"
#include "game/object/ObjFactoryBase.h"
#include "win32/misc.h"

namespace {

void Note(const char* pszText) { OutputDebugStringA(pszText); }

}  // namespace

// State 0 is registered first and so becomes current and next; next is then moved to kStateStart,
// which the first LoadSegment call that reaches the state machine enters.
IOrv7CinemaResource::IOrv7CinemaResource() {
  for (int32_t k = 0; k <= 6; ++k) RegisterState(k);
  m_nCurrent = kStateInitial;
  m_nNext = kStateStart;
}

void IOrv7CinemaResource::RegisterState(int32_t nState) {
  if (nState < 0 || nState > 31) return;
  const bool bFirst = m_uRegistered == 0;
  m_uRegistered |= 1u << nState;
  if (bFirst) m_nCurrent = m_nNext = nState;
}

void IOrv7CinemaResource::RequestState(int32_t nState) {
  // Only next changes here. LoadSegment makes it current on a later call, so a case that must go
  // on within the same call sets m_nCurrent itself.
  if (nState >= 0 && nState <= 31 && (m_uRegistered & (1u << nState))) m_nNext = nState;
}

bool IOrv7CinemaResource::GetCutData(Context*, const void** ppData, uint64_t* puSize, uint32_t uSegmentID,
                                     uint32_t uCutID) {
  if (!m_pManager) return false;
  const CCinemaQFICInfo::SCutEntry* e = m_pManager->GetSceneInfo().FindEntry(uSegmentID, uCutID);
  // The caller gets the pointer that TakeContentList stored, not a copy. On false both outputs
  // stay untouched.
  if (!e || !e->pBytes || e->uSize == 0) return false;
  *ppData = e->pBytes;
  *puSize = e->uSize;
  m_pManager->NoteCutInUse(uCutID);
  return true;
}

bool IOrv7CinemaResource::TakeContentList(int32_t nSlot, uint32_t s, CDplPackage* pContents) {
  COrv7CinemaManager& m = *m_pManager;
  // A null content list also sets the error flag.
  if (s < 1 || s > 6 || !pContents) {
    m.SetErrorFlag();
    return false;
  }
  CCinemaQFICInfo& info = m.GetSceneInfo();
  const CCinemaQFICInfo::SRun& run = info.GetRun(s);
  const uint32_t uItems = pContents->GetItemCount();
  for (uint32_t i = 0; i < uItems; ++i) {
    CDplPackage* pSub = pContents->GetSubPackage(i);
    const void* pData = pSub ? nullptr : pContents->GetItemData(i);
    const uint64_t uSize = pSub ? 0 : pContents->GetItemSize(i);
    if (i == 0) {
      m.SetSegmentItem(nSlot, 3, pData, uSize);
    } else if (i == 1) {
      m.SetSegmentItem(nSlot, 1, pData, uSize);
    } else if (i - 2 < run.uCount) {
      // With uFirst 10 and uCount 4, items 2 to 5 fill entries 10 to 13 and item 6 becomes a
      // resource entry. i is at least 2 here, so the unsigned i - 2 can't wrap.
      CCinemaQFICInfo::SCutEntry& e = info.GetEntry(run.uFirst + (i - 2));
      e.pBytes = pData;
      e.uSize = uSize;
    } else {
      m.AddResourceEntry(s, pSub, pData, uSize);
    }
  }
  info.PreReadCuts(s);
  return true;
}

bool IOrv7CinemaResource::WaitForPackage(uint32_t s) {
  COrv7CinemaManager& m = *m_pManager;
  COrv7CinemaSegmentFileManager& files = m.GetSegmentFiles();
  // A single-file cinema waits on entry 1 whatever the segment. An s outside 1 to 6 falls back to
  // entry 1 too and is turned down by LoadSegment after the wait.
  const ORV::ResourceKey uKey = files.GetEntry(files.IsSingleFile() ? 1 : (s >= 1 && s <= 6 ? s : 1)).uHeaderPackageKey;
  int32_t nState = files.GetPackageState(uKey);
  // The state is read again after the load step, so a package that finishes in this call is used
  // at once.
  if (nState == 0 && files.GetGroup()) {
    if (files.GetGroup()->UpdateLoad() == ORV::kLoadFailed) nState = -1;
    else nState = files.GetPackageState(uKey);
  }
  if (nState == 1) return true;
  // The wait ends with the package's own load: a failed one (or one whose loader is gone) ends
  // the segment with the error flag; one still loading is waited for however many calls it takes.
  if (nState < 0) {
    if (!m.HasError()) {
      char sz[96];
      std::snprintf(sz, sizeof(sz), "IOrv7CinemaResource: segment %u package failed to load\n", s);
      Note(sz);
    }
    m.SetErrorFlag();
  }
  return false;
}

bool IOrv7CinemaResource::LoadSegment(Context*, uint32_t s) {
  if (!m_pManager) return false;
  COrv7CinemaManager& m = *m_pManager;
  for (int32_t n = 0; n < 2; ++n)
    if (m.GetSlot(n).uSegmentId == s && m.GetSlot(n).nComplete) return true;
  // At most one segment is loaded ahead: with segment 2 current, 3 may go on, while 4 gets false
  // and leaves the state as it was.
  if (s > m.GetCurrentSegmentId() + 1) return false;
  m_nPrevious = m_nCurrent;
  m_nCurrent = m_nNext;
  bool bReady = false;
  switch (m_nCurrent) {
    case kStateStart:
      m_nWait = 0;
      RequestState(kStateWait);
      m_nCurrent = kStateWait;
      [[fallthrough]];
    case kStateWait:
      if (m.GetKind() == COrv7CinemaManager::kKindCutscene && m.m_nHold == 1) {
        m.m_nHold = 0;
        return false;
      }
      // The start call already counts 1, so without a hold the sixth call requests the next state
      // and the seventh runs it. A held call doesn't count, and with cinema id 0 the wait goes on.
      if (++m_nWait > 5 && m.GetCinemaId() != 0) RequestState(kStateRequest);
      return false;
    case kStateRequest: {
      COrv7CinemaSegmentFileManager& files = m.GetSegmentFiles();
      m_nSlot = m.TakeNextSlot();
      QxTextureReleaseGroup(m_nSlot == 0 ? COrv7CinemaSegmentFileManager::kSlotGroup0
                                         : COrv7CinemaSegmentFileManager::kSlotGroup1);
      // Segment 3 passes 1 and segment 5 passes 3; segments 1 and 2 release no parts.
      if (s >= 3) files.ReleaseParts(static_cast<int32_t>(s) - 2);
      m.FreeSlotResources(m.GetSlot(m_nSlot));
      m.ResetSegmentSlot(m_nSlot, s);
      m.GetSceneInfo().ClearCutBytes(s);
      if (!files.LocateSegment(static_cast<int32_t>(s))) {
        // Not known: requested again on the next call.
        RequestState(kStateRequest);
        return false;
      }
      if (files.GetGroup()) files.GetGroup()->BeginLoad();
      RequestState(kStateWaitPackage);
      m_nCurrent = kStateWaitPackage;
    }
      [[fallthrough]];
    case kStateWaitPackage: {
      if (!WaitForPackage(s)) return false;
      COrv7CinemaSegmentFileManager& files = m.GetSegmentFiles();
      // Must come before s - 1 is used as an index below.
      if (s < 1 || s > 6 || (files.IsSingleFile() && s != 1)) {
        m.SetErrorFlag();
        return false;
      }
      if (!TakeContentList(m_nSlot, s, files.GetContentList(static_cast<int32_t>(s) - 1))) return false;
      COrv7CinemaManager::SSegmentSlot& slot = m.GetSlot(m_nSlot);
      const void* pList = nullptr;
      uint64_t uListSize = 0;
      files.GetPartList(static_cast<int32_t>(s) - 1, &pList, &uListSize);
      if (pList && slot.pObjects)
        ORV::COrv7Obj_FactoryBase::BuildCutsceneObjects(slot.pObjects, pList, static_cast<size_t>(uListSize),
                                                    static_cast<int32_t>(s),
                                                    m_nSlot == 1 ? 0x8000000u : 0x4000000u, this);
      // Set last, because the loop at the top takes this mark as proof that the slot's contents
      // are in place.
      slot.nComplete = 1;
      RequestState(kStateStart);
      bReady = true;
      break;
    }
    default:
      return false;
  }
  return bReady;
}

bool COrv7CinemaResource_GunnerScene::LoadSegment(Context*, uint32_t s) {
  if (!m_pManager) return false;
  COrv7CinemaManager& m = *m_pManager;
  for (int32_t n = 0; n < 2; ++n)
    if (m.GetSlot(n).uSegmentId == s && m.GetSlot(n).nComplete) return true;
  m_nSlot = m.TakeNextSlot();
  m.ResetSegmentSlot(m_nSlot, s);
  // Item 3 exists only when the count is above 3. Otherwise pContents stays null, and
  // TakeContentList turns that into the error flag and false.
  CDplPackage* pContents =
      m_pScenePackage && m_pScenePackage->GetItemCount() > 3 ? m_pScenePackage->GetSubPackage(3) : nullptr;
  if (!TakeContentList(m_nSlot, s, pContents)) return false;
  m.GetSlot(m_nSlot).nComplete = 1;
  return true;
}
