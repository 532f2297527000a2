/*
 * Each pass of the worker runs ServeOne, which pops one slot, resolves its Steam id, fetches the
 * avatars and writes them into the slot's two textures. Records, the queue and the loaded ids are
 * guarded by Lock, which is released around the id sources, the Steam calls and the texture calls.
 * A record goes from queued to loading and ends done, or idle with an error code. Stop must finish
 * before the textures are released.
 */
#include "save/platform/GamerIconManagerSteam.h"

#include <cstring>
#include <vector>

#include "core/ServiceThread.h"
#include "file/ProfileRecord.h"
#include "steam/apps.h"
#include "steam/matchmaking.h"
#include "win32/misc.h"
#include "win32/sync.h"

namespace {

// The worker reads these pointers while another thread may set them, so they are atomic. Each user
// loads the pointer once into a local, so the null check and the call see the same value.
std::atomic<const SGamerIconTextureCalls*> g_pTextureCalls{nullptr};
std::atomic<CGamerIconManagerSteam::PlayerIdSource> g_pfnPlayerId{nullptr};
std::atomic<CGamerIconManagerSteam::SelfIdSource> g_pfnSelfId{nullptr};

// Answers 0 when no profile is active or nobody is signed in; ServeOne turns that 0 into kErrNoId.
uint64_t DefaultSelfId() {
  const SOrv7ProfileRecord* p = GetActiveProfileRecord();
  if (p == nullptr || p->pUser == nullptr || p->pUser->nSignInState == 0 || p->pUser->pUserId == nullptr) return 0;
  return *p->pUser->pUserId;
}

}  // namespace

COrv7GamerIconManager* COrv7GamerIconManager::Create() { return new CGamerIconManagerSteam(); }

CGamerIconManagerSteam::CGamerIconManagerSteam() = default;

// The worker is stopped first, because it could otherwise still be copying pixels into a texture
// of the group being released.
CGamerIconManagerSteam::~CGamerIconManagerSteam() {
  Stop();
  if (const SGamerIconTextureCalls* pCalls = g_pTextureCalls.load())
    if (pCalls->pfnReleaseGroup) pCalls->pfnReleaseGroup(kTextureGroup);
}

void CGamerIconManagerSteam::SetTextureCalls(const SGamerIconTextureCalls* pCalls) { g_pTextureCalls = pCalls; }
void CGamerIconManagerSteam::SetPlayerIdSource(PlayerIdSource pfn) { g_pfnPlayerId = pfn; }
void CGamerIconManagerSteam::SetSelfIdSource(SelfIdSource pfn) { g_pfnSelfId = pfn; }

// Index 0 matches Steam's medium avatar and index 1 its small one. CopyAvatars relies on this
// order when it pairs images with textures.
int32_t CGamerIconManagerSteam::GetIconSize(int32_t nIndex) {
  if (nIndex == 0) return 64;
  return nIndex == 1 ? 32 : 0;
}

uint64_t CGamerIconManagerSteam::GetLoadedId(int32_t nSlot) {
  if (nSlot < 0 || nSlot >= kQueueSize) return 0;
  Lock();
  const uint64_t u = m_auLoadedIds[nSlot];
  Unlock();
  return u;
}

int32_t CGamerIconManagerSteam::GetError(int32_t nSlot) { return ReadField(nSlot, &Record::nError, kErrBadSlot); }

// Textures that already exist are skipped, so a call after a partial failure makes just the
// missing ones. The record is read and written under the section, but the create call runs outside
// it.
bool CGamerIconManagerSteam::CreateRecordTextures(Record& r) {
  const SGamerIconTextureCalls* pCalls = g_pTextureCalls.load();
  for (int32_t i = 0; i < 2; ++i) {
    Lock();
    const bool bCreated = r.abCreated[i] != 0;
    const uint32_t uId = uint32_t(r.anTexture[i]);
    const void* pPixels = r.apPixels[i];
    Unlock();
    if (bCreated) continue;
    const uint32_t uSize = uint32_t(GetIconSize(i));
    const int32_t nResult = pCalls && pCalls->pfnCreate
                                ? pCalls->pfnCreate(pPixels, uId, uSize, uSize, kTextureFormat, 1, kTextureGroup)
                                : -1;
    Lock();
    if (nResult < 0) r.nError = kErrTexture;
    else r.abCreated[i] = 1;
    Unlock();
    if (nResult < 0) return false;
  }
  return true;
}

// Stops at the first texture that cannot be made and answers 0; those made so far stay marked as
// created.
int32_t CGamerIconManagerSteam::CreateTextures() {
  if (!CreateRecordTextures(*GetRecord(kSelf))) return 0;
  for (int32_t i = 0; i < kSlots; ++i)
    if (!CreateRecordTextures(*GetRecord(i))) return 0;
  return 1;
}

int32_t CGamerIconManagerSteam::Start() {
  // Cleared before the work is posted: WorkerProc returns 0 at once while the flag is set.
  m_bQuit = 0;
  if (m_pWorker == nullptr) {
    m_pWorker = new CServiceThread();
    m_pWorker->Create(0x10000, "GamerIcon", -1);
    // Idle priority lets loading icons give way to the game's other threads.
    if (m_pWorker->GetThread() != nullptr) SetThreadPriority(m_pWorker->GetThread(), THREAD_PRIORITY_IDLE);
  }
  if (m_pWorker->GetThread() == nullptr || !m_pWorker->Post(&CGamerIconManagerSteam::WorkerProc, this)) return 0;
  m_bStarted = 1;
  return 1;
}

// ServeInline sets the started flag without making a worker, so the worker pointer may be null
// here.
int32_t CGamerIconManagerSteam::Stop() {
  if (!m_bStarted) return 1;
  // The queue is emptied before the quit flag goes up, so the worker finds no further request to
  // begin.
  Lock();
  ClearQueue();
  Unlock();
  m_bQuit = 1;
  // The worker ends its loop within one poll; the thread is then stopped and freed, so a later
  // request starts a fresh one.
  if (m_pWorker != nullptr) {
    m_pWorker->WaitIdleForever();
    m_pWorker->Close();
    delete m_pWorker;
    m_pWorker = nullptr;
  }
  m_bStarted = 0;
  return 1;
}

int32_t CGamerIconManagerSteam::WorkerProc(void* pArg) {
  auto* self = static_cast<CGamerIconManagerSteam*>(pArg);
  if (self->m_bQuit) return 0;
  if (!self->ServeOne()) self->Nap(100);
  return self->m_bQuit ? 0 : 1;
}

// Sleeps in steps of 10 ms and checks the quit flag before each, so a stop waits for about one
// step instead of the full 100 ms.
void CGamerIconManagerSteam::Nap(uint32_t uMilliseconds) {
  for (uint32_t u = 0; u < uMilliseconds && !m_bQuit; u += 10) Sleep(10);
}

bool CGamerIconManagerSteam::ServeOne() {
  // Cleared before the pop, so a cancel meant for an earlier request does not idle this one.
  m_bCancelRequested = 0;
  Lock();
  const int32_t nSlot = PopRequest();
  if (nSlot < 0) {
    // Nothing queued: a record left queued, loading or cancelled goes back to idle.
    for (int32_t i = 0; i <= kSelf; ++i) {
      Record* p = GetRecord(i);
      if (p->nState == kQueued || p->nState == kLoading || p->nState == kCancelled) p->nState = kIdle;
    }
    Unlock();
    return false;
  }
  Record* pRecord = GetRecord(nSlot);
  if (pRecord == nullptr) {
    if (m_pCurrent != nullptr) {
      m_pCurrent->nState = kIdle;
      m_pCurrent->nError = kErrBadSlot;
    }
    Unlock();
    return true;
  }
  // Copied under the section because the id source is called after the section is left.
  const int32_t bFixed = pRecord->bFixedId;
  Unlock();
  // The sources are the profile's and the session's; they are not called under the section.
  uint64_t uId = 0;
  if (nSlot == kSelf) {
    const SelfIdSource pfn = g_pfnSelfId.load();
    uId = pfn ? pfn() : DefaultSelfId();
  } else if (const PlayerIdSource pfn = g_pfnPlayerId.load()) {
    uId = pfn(nSlot, bFixed);
  }
  Lock();
  if (pRecord->nState != kQueued) {
    // Withdrawn while its id was looked up.
    Unlock();
    return true;
  }
  m_uCurrentId = uId;
  m_nCurrentSlot = nSlot;
  m_pCurrent = pRecord;
  pRecord->nState = kLoading;
  // A hit needs both the flag and the same id; the textures then already show this user and no
  // Steam call is made.
  const bool bSame = pRecord->bLoaded != 0 && m_auLoadedIds[nSlot] == uId;
  if (uId == 0) {
    pRecord->nState = kIdle;
    pRecord->nError = kErrNoId;
  } else if (bSame) {
    pRecord->nState = kDone;
    pRecord->nError = kErrNone;
  } else {
    // Dropped before any pixel is overwritten, so after a failed copy the next request for the old
    // id does not pass as a hit.
    pRecord->bLoaded = 0;
    if (m_bCancelRequested) pRecord->nState = kIdle;
  }
  const bool bLoad = uId != 0 && !bSame && pRecord->nState == kLoading;
  Unlock();
  if (!bLoad) return true;

  ISteamFriends* pFriends = SteamFriends();
  bool bInfo = pFriends != nullptr;
  // RequestUserInformation answers true while the data is still on its way and false once it is
  // there. With kInfoPolls at 333 there are at most 333 sleeps of 30 ms, 9.99 s, before the next
  // true answer gives up.
  for (int32_t n = 0; bInfo && pFriends->RequestUserInformation(uId, false); ++n) {
    if (n >= kInfoPolls || m_bQuit) {
      bInfo = false;
      break;
    }
    Sleep(30);
  }
  // A stop during the polling ends here too, with the same error as a timeout.
  if (!bInfo) {
    Lock();
    pRecord->nState = kIdle;
    pRecord->nError = kErrNoInfo;
    Unlock();
    return true;
  }
  const int nMedium = pFriends->GetMediumFriendAvatar(uId);
  const int nSmall = pFriends->GetSmallFriendAvatar(uId);
  m_nMediumAvatar = nMedium;
  m_nSmallAvatar = nSmall;
  // The copy runs only when both textures exist. Whichever step fails has already stored its
  // error, so the failure branch below sets the state alone.
  const bool bDone = CreateRecordTextures(*pRecord) && CopyAvatars(*pRecord, nMedium, nSmall);
  Lock();
  if (bDone) {
    pRecord->nState = kDone;
    pRecord->nError = kErrNone;
    pRecord->bLoaded = 1;
    m_auLoadedIds[nSlot] = uId;
  } else {
    pRecord->nState = kIdle;
  }
  Unlock();
  return true;
}

// Locks both textures, converts both images, then unlocks whatever was locked. One failure fails
// the pair, and the caller then leaves bLoaded at 0.
bool CGamerIconManagerSteam::CopyAvatars(Record& r, int nMedium, int nSmall) {
  const SGamerIconTextureCalls* pCalls = g_pTextureCalls.load();
  ISteamUtils* pUtils = SteamUtils();
  auto fail = [&](int32_t nError) {
    Lock();
    r.nError = nError;
    Unlock();
    return false;
  };
  if (pCalls == nullptr || pCalls->pfnLock == nullptr || pCalls->pfnUnlock == nullptr) return fail(kErrCopy);
  Lock();
  const uint32_t auIds[2] = {uint32_t(r.anTexture[0]), uint32_t(r.anTexture[1])};
  Unlock();
  void* apBits[2] = {};
  uint32_t auPitch[2] = {};
  uint32_t auBytes[2] = {};
  bool abLocked[2] = {};
  bool bOk = true;
  for (int32_t i = 0; i < 2 && bOk; ++i) {
    abLocked[i] = pCalls->pfnLock(auIds[i], 0, 0, &apBits[i], &auPitch[i], &auBytes[i]) != 0 && apBits[i] != nullptr;
    bOk = abLocked[i];
  }
  const int aImages[2] = {nMedium, nSmall};
  std::vector<uint8_t> pixels;
  for (int32_t i = 0; i < 2 && bOk; ++i) {
    const uint32_t uSize = uint32_t(GetIconSize(i));
    // For the 64-pixel icon a row is 256 bytes. With a pitch of 512 the lock must hold 512 * 63 +
    // 256 = 32512 bytes, as the last row needs no padding; the sum is done in 64 bits so it cannot
    // wrap.
    const uint32_t uRow = uSize * 4u;
    uint32_t uWidth = 0, uHeight = 0;
    // The image must be the texture's size, and the lock must hold every row at its pitch.
    if (pUtils == nullptr || !pUtils->GetImageSize(aImages[i], &uWidth, &uHeight) || uWidth != uSize ||
        uHeight != uSize || auPitch[i] < uRow || uint64_t(auPitch[i]) * (uSize - 1) + uRow > auBytes[i]) {
      bOk = false;
      break;
    }
    pixels.assign(size_t(uRow) * uSize, 0);
    if (!pUtils->GetImageRGBA(aImages[i], pixels.data(), int(pixels.size()))) {
      bOk = false;
      break;
    }
    auto* pDest = static_cast<uint8_t*>(apBits[i]);
    for (uint32_t y = 0; y < uSize; ++y) {
      const uint8_t* s = &pixels[size_t(y) * uRow];
      // Source rows are packed while destination rows are a pitch apart, so any padding between
      // them is left untouched.
      uint8_t* d = pDest + size_t(y) * auPitch[i];
      for (uint32_t x = 0; x < uSize; ++x, s += 4, d += 4) {
        // R, G, B, A to B, G, A, R.
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[3];
        d[3] = s[0];
      }
    }
  }
  // Reached on failure as well, so a lock that was obtained is always given back.
  for (int32_t i = 0; i < 2; ++i)
    if (abLocked[i]) pCalls->pfnUnlock(auIds[i], 0, 0);
  return bOk ? true : fail(kErrCopy);
}
