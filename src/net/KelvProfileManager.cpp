/*
 * Keeps one local user's record current by comparing it with Steam's sign-in state on every
 * update. A difference is first captured in a scratch record, and the live record is overwritten
 * only if a difference remains when a countdown ends. A replacement raises the change word for
 * that update and sends the name-ready flag through a short series of stages. The manager, its
 * arrays and its records all draw their memory from one replaceable allocator.
 */
#include "net/KelvProfileManager.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "steam/apps.h"
#include "steam/content.h"
#include "steam/matchmaking.h"

namespace {
KELV::IAllocator* g_pProfileAllocator = nullptr;

KELV::SKelvProfile* NewProfile() {
  void* p = KelvProfileAlloc(sizeof(KELV::SKelvProfile));
  return p != nullptr ? new (p) KELV::SKelvProfile() : nullptr;
}
// The record was built by placement new in a raw block, so its destructor is called by hand before
// the block goes back to the allocator.
void DeleteProfile(KELV::SKelvProfile* p) {
  if (p == nullptr) return;
  p->~SKelvProfile();
  KelvProfileFree(p);
}
// The memset pads short names with zeros. A name of 128 bytes or more fills the buffer without a
// terminator, so readers must stop at 128.
void CopyName(char* pOut, const char* pszName) {
  std::memset(pOut, 0, 128);
  if (pszName != nullptr) std::strncpy(pOut, pszName, 128);
}
}  // namespace

// Change the allocator only while no block is outstanding: KelvProfileFree gives a block to
// whichever allocator is installed at that moment, not to the one it came from.
void KelvSetProfileAllocator(KELV::IAllocator* pAllocator) { g_pProfileAllocator = pAllocator; }
void* KelvProfileAlloc(size_t nBytes) {
  return g_pProfileAllocator != nullptr ? g_pProfileAllocator->Allocate(nBytes) : std::malloc(nBytes);
}
void KelvProfileFree(void* p) {
  if (p == nullptr) return;
  if (g_pProfileAllocator != nullptr) g_pProfileAllocator->Release(p);
  else std::free(p);
}

KELV::CKelvProfileManager* KelvCreateProfileManager() {
  void* p = KelvProfileAlloc(sizeof(KELV::CKelvSteamProfileManager));
  return p != nullptr ? new (p) KELV::CKelvSteamProfileManager() : nullptr;
}
// The virtual destructor runs the Steam class's clean-up through the base pointer; a plain delete
// would bypass the profile allocator.
void KelvDestroyProfileManager(KELV::CKelvProfileManager* p) {
  if (p == nullptr) return;
  p->~CKelvProfileManager();
  KelvProfileFree(p);
}

namespace KELV {

CKelvProfileManager::CKelvProfileManager(int32_t nUsers) : m_nUsers(nUsers) {
  m_ppProfiles = static_cast<SKelvProfile**>(KelvProfileAlloc(sizeof(SKelvProfile*) * size_t(nUsers)));
  m_pnChange = static_cast<int32_t*>(KelvProfileAlloc(sizeof(int32_t) * size_t(nUsers)));
  for (int32_t i = 0; i < nUsers; ++i) {
    if (m_ppProfiles != nullptr) m_ppProfiles[i] = nullptr;
    if (m_pnChange != nullptr) m_pnChange[i] = 0;
  }
}

// Frees the arrays only. The records they point to belong to the derived class, whose destructor
// has already run by now.
CKelvProfileManager::~CKelvProfileManager() {
  KelvProfileFree(m_ppProfiles);
  KelvProfileFree(m_pnChange);
}

SKelvProfile* CKelvProfileManager::GetProfile(int32_t i) const {
  if (i < 0 || i >= GetProfileCount() || m_ppProfiles == nullptr) return nullptr;
  return m_ppProfiles[i];
}

int32_t CKelvProfileManager::GetProfileState(int32_t i) const {
  if (i < 0 || i >= GetProfileCount() || m_pnChange == nullptr) return 1;
  return m_pnChange[i];
}

int32_t CKelvProfileManager::SetActiveIndex(int32_t i) {
  const int32_t n = GetProfileCount();
  if (i >= 0 && i < n) m_nActiveIndex = i;
  return n;
}

void CKelvSteamProfileManager::Fill(SKelvProfile* p, int32_t nUser) {
  if (p == nullptr) return;
  *p = SKelvProfile();
  // The assignment above cleared this pointer, so it must be set again, to the record's own info.
  p->pUserInfo = &p->info;
  p->nUserIndex = nUser;
  ISteamUser* pUser = SteamUser();
  // Without a sign-in the record stays cleared apart from its state and user index: id 0, empty
  // name, nFilled 0.
  if (pUser == nullptr || !pUser->BLoggedOn()) {
    p->nState = 1;
    return;
  }
  p->info.nPlatformId = pUser->GetSteamID();
  ISteamUtils* pUtils = SteamUtils();
  const char* pszCountry = pUtils != nullptr ? pUtils->GetIPCountry() : nullptr;
  p->info.nCountry = pszCountry != nullptr ? KelvCountryIndex(pszCountry) : 0;
  CopyName(p->info.szName, SteamFriends() != nullptr ? SteamFriends()->GetPersonaName() : nullptr);
  p->nState = 2;
  p->nFilled = 1;
}

CKelvSteamProfileManager::CKelvSteamProfileManager() : CKelvProfileManager(1) {
  m_pLive = NewProfile();
  m_pScratch = NewProfile();
  if (m_pLive != nullptr) {
    Fill(m_pLive, 0);
    m_pLive->nMask = kFullMask;
  }
  // The entry refers to the live record itself. Later changes overwrite that record in place, so a
  // pointer from GetProfile(0) stays good until the manager is destroyed.
  if (m_ppProfiles != nullptr) m_ppProfiles[0] = m_pLive;
  // The first record's name goes through the name stages like a replaced one, so it becomes ready.
  m_bNameRequest = 1;
}

CKelvSteamProfileManager::~CKelvSteamProfileManager() {
  DeleteProfile(m_pLive);
  DeleteProfile(m_pScratch);
}

void CKelvSteamProfileManager::StepRefresher() {
  m_bChanged = 0;
  if (m_pLive == nullptr || m_pScratch == nullptr) return;
  ISteamUser* pUser = SteamUser();
  const bool bOn = pUser != nullptr && pUser->BLoggedOn();
  // Zero when Steam and the live record agree. Live state 1 with a logged-on user gives 2, live
  // state 2 without one gives 1; below, only zero or not matters.
  const int32_t d = bOn ? (m_pLive->nState != 2 ? 2 : 0) : (m_pLive->nState == 2 ? 1 : 0);
  if (m_nCountdown > 0) {
    // With an interval of 60, a change seen in update 1 is decided in update 61. If the sign-in
    // state has flipped back by then, d is 0 and the scratch record is ignored.
    if (--m_nCountdown == 0) {
      m_bForced = 0;
      if (d != 0) {
        // The copy replaces the whole record, so the country, tail and ready flag are saved and
        // put back. The mask is not; Update sets it again.
        const SKelvProfileUserInfo keep = m_pLive->info;
        *m_pLive = *m_pScratch;
        m_pLive->info.nCountry = keep.nCountry;
        std::memcpy(m_pLive->info.anTail, keep.anTail, sizeof(keep.anTail));
        m_pLive->info.nNameReady = keep.nNameReady;
        // The copy brought along the scratch record's pointer; left so, the live record would show
        // the scratch record's info.
        m_pLive->pUserInfo = &m_pLive->info;
        m_bChanged = 1;
      }
    }
    return;
  }
  if (d != 0) {
    Fill(m_pScratch, m_pLive->nUserIndex);
    // The interval has to be at least 1, since the replacement happens only where the countdown
    // drops to 0.
    m_nCountdown = m_nInterval;
  }
}

void CKelvSteamProfileManager::Update() {
  StepRefresher();
  // The change word tells the application of a confirmed sign-in change for this frame.
  if (m_pnChange != nullptr) m_pnChange[0] = m_bChanged;
  if (m_pLive == nullptr) return;
  if (m_bChanged) {
    m_pLive->nMask = kFullMask;
    m_bNameRequest = 1;
    m_pLive->info.nNameReady = 0;
  }
  // A request taken in update 1 sets stage 1, updates 2 and 3 move to stages 2 and 3, and update 4
  // sets the name ready. A request made meanwhile waits until the stage is 0 again.
  if (m_nNameStage == 0) {
    if (m_bNameRequest) {
      if (m_pLive->nState != 0) m_nNameStage = 1;
      else m_pLive->info.nNameReady = 1;
      m_bNameRequest = 0;
    }
  } else if (m_nNameStage < 3) {
    ++m_nNameStage;
  } else {
    m_pLive->info.nNameReady = 1;
    m_nNameStage = 0;
  }
}

// Captures the platform's state at once and restarts a running countdown. The live record is still
// replaced only if the sign-in state differs when the countdown ends.
void CKelvSteamProfileManager::ForceRefresh() {
  m_bForced = 1;
  if (m_pLive != nullptr && m_pScratch != nullptr) Fill(m_pScratch, m_pLive->nUserIndex);
  m_nCountdown = m_nInterval;
}

// Writes the name straight into the live record, without the countdown and without touching the
// ready flag or the name stage.
void CKelvSteamProfileManager::RefreshName(int32_t i) {
  if (i != 0 || m_pLive == nullptr) return;
  CopyName(m_pLive->info.szName, SteamFriends() != nullptr ? SteamFriends()->GetPersonaName() : nullptr);
}

}  // namespace KELV
