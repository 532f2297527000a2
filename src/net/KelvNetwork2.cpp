/*
 * Gives the game one object through which it creates, finds, runs and leaves a session, and which
 * holds the state objects that do the work. Most calls are forwarded to the core or to the state
 * of the current phase; when that object is absent they do nothing or answer a neutral value,
 * commonly 2 for failed. Creating, searching and leaving follow one order: start, update
 * repeatedly, read the result. Their states are made on demand through the library's allocator and
 * are given the core, so they are destroyed before it. The Steam facade at the end supplies the
 * concrete classes.
 */
#include "net/KelvNetwork2.h"

#include "net/KelvVoiceChat.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "net/KelvNetContext.h"
#include "net/KelvNetworkLeave.h"
#include "net/KelvNetworkState.h"
#include "net/KelvSteamNetwork2.h"
#include "win32/misc.h"

using namespace KELV;

namespace KELV {

// Kind 3 is level 1 whatever the figures say; other kinds get 2 to 5. A total of 0 counts as a
// perfect ratio, while a ratio below 0.98, such as 97 of 100, gives 2 before the rate matters.
int32_t GetConnectionQualityLevel(uint32_t nRate, int32_t nKind, uint32_t nTotal, uint32_t nGood, int32_t nMode) {
  if (nKind == 3) return 1;
  const float fRatio = nTotal == 0 ? 1.0f : float(nGood) / float(nTotal);
  // Multiplies by 8192 in 32 bits, so the rate must stay below 524288 or its high bits are lost. A
  // rate of 100 gives 819200, which is level 5 in mode 3 and level 4 in the other modes, whose
  // thresholds are higher.
  const uint32_t nBits = nRate << 13;
  if (fRatio < 0.98f) return 2;
  if (nMode == 3) return nBits >= 400000u ? 5 : nBits >= 300000u ? 4 : nBits >= 150000u ? 3 : 2;
  return nBits >= 1000000u ? 5 : nBits >= 800000u ? 4 : nBits >= 500000u ? 3 : 2;
}

}  // namespace KELV

namespace {
// Null both for a null core and for a core of another type, so one test at the caller covers the
// two cases.
CKelvSteamNetwork0* AsSteam(CKelvNetwork0* p) { return dynamic_cast<CKelvSteamNetwork0*>(p); }

// Calls the destructor explicitly because the storage came from KelvAlloc, which delete must not
// free. Taking the pointer by reference lets it be nulled, so a second call does nothing.
template <class T>
void DestroyObject(T*& p) {
  if (p == nullptr) return;
  p->~T();
  KelvFree(p);
  p = nullptr;
}

// A failed allocation gives null and runs no constructor, so callers test the result. Destroy the
// object with DestroyObject while the same allocator is installed, since KelvFree goes through the
// current one.
template <class T, class... A>
T* MakeObject(A&&... a) {
  void* p = KelvAlloc(sizeof(T));
  return p != nullptr ? new (p) T(static_cast<A&&>(a)...) : nullptr;
}
}  // namespace

// ---- lifetime and per-frame

void CKelvNetwork2::Initialize() {
  // The system state lives only for this call: it is created, started on the core and deleted
  // again. The object counts as initialised even without a core, which is why the per-frame
  // methods test their pointers themselves.
  if (m_pCore != nullptr) {
    CreateSystemState();
    if (m_pSystem != nullptr) {
      m_pSystem->Start(m_pCore);
      DeleteSystemState();
    }
  }
  m_bInitialized = 1;
}

void CKelvNetwork2::PreUpdate() {
  if (m_bInitialized && m_pStatic != nullptr && m_pStatic->Core() != nullptr) m_pStatic->Core()->PreUpdate();
}

void CKelvNetwork2::Update() {
  if (!m_bInitialized) return;
  if (m_pStatic != nullptr && m_pStatic->Core() != nullptr) m_pStatic->Core()->Update();
  // The room state steps after the core, so it works on the result of the core's update from the
  // same frame.
  if (m_pRoomState != nullptr) m_pRoomState->Step();
}

// Removes the states of the single phases but leaves the static state and the core alone; the
// destructor takes those down afterwards.
void CKelvNetwork2::Terminate() {
  DeleteRoomState();
  DeleteCreateState();
  DeleteSearchState();
  DestroyObject(m_pLeave);
}

// ---- session-wide forwarders

#define KELV_STATIC_CORE(def)                                                    \
  CKelvNetwork0* c = m_pStatic != nullptr ? m_pStatic->Core() : nullptr;        \
  if (c == nullptr) return def

void CKelvNetwork2::StartSetup() {
  if (m_pStatic != nullptr) m_pStatic->ResetSetup();
}
void CKelvNetwork2::UpdateSetup() {
  if (m_pStatic != nullptr) m_pStatic->StepSetup();
}
int32_t CKelvNetwork2::GetSetupResult() { return m_pStatic != nullptr ? m_pStatic->GetSetupResult() : 2; }
void CKelvNetwork2::RunPlatformHook() {
  // The macro declares c and leaves the function at once when there is no static state or no core.
  // Its argument is the value answered then, left empty in void functions.
  KELV_STATIC_CORE();
  c->ReservedHookB();
}
int32_t CKelvNetwork2::GetPlatformHookResult() {
  KELV_STATIC_CORE(2);
  return c->ReservedHookC();
}
const SKelvLastError* CKelvNetwork2::GetLastError() {
  KELV_STATIC_CORE(nullptr);
  // Points into the core, so it shows later errors as well and must not be used once the core is
  // destroyed.
  return &c->LastError();
}
int32_t CKelvNetwork2::GetReservedCounter() {
  KELV_STATIC_CORE(0);
  return c->GetReservedCounter();
}
void CKelvNetwork2::GetLinkInfo(uint64_t* pOut) {
  KELV_STATIC_CORE();
  // Writes 24 bytes, so the caller's array needs room for three elements.
  if (pOut != nullptr) std::memcpy(pOut, c->GetLinkFigures(), 3 * sizeof(uint64_t));
}
void CKelvNetwork2::SetLocalUserState(int32_t nState, int32_t nUser) {
  // An index outside 0 to kLocalUsers - 1 is ignored here, and the getter answers it with -1.
  if (nUser >= 0 && nUser < kLocalUsers) m_anLocalUserState[nUser] = nState;
}
int32_t CKelvNetwork2::GetLocalUserState(int32_t nUser) const {
  return nUser >= 0 && nUser < kLocalUsers ? m_anLocalUserState[nUser] : -1;
}
CKelvRoomParam* CKelvNetwork2::GetRoom() {
  KELV_STATIC_CORE(nullptr);
  return c->Room();
}
void CKelvNetwork2::SetUserIndex(int32_t n) {
  KELV_STATIC_CORE();
  c->SetOwnerValue(n);
}
int32_t CKelvNetwork2::GetUserIndex() {
  KELV_STATIC_CORE(-1);
  return c->GetOwnerValue();
}
int32_t CKelvNetwork2::GetCompatibilityValue() {
  KELV_STATIC_CORE(0);
  return c->GetCompatibility();
}
void CKelvNetwork2::SetJoinTarget(const SLobbyJoinRecord* pRecord) {
  KELV_STATIC_CORE();
  if (pRecord == nullptr) return;
  // The target is a local of this call, so a core that needs it later has to copy it and not keep
  // the pointer.
  const SKelvJoinTarget t{pRecord->nFlag, pRecord->nLobbyId, 0};
  c->SetJoinTarget(&t);
}
bool CKelvNetwork2::HasJoinTarget() {
  KELV_STATIC_CORE(false);
  return c->HasJoinTarget();
}
bool CKelvNetwork2::ShowInviteDialog(const int32_t* p) {
  KELV_STATIC_CORE(false);
  return c->ShowInviteDialog(p);
}
int32_t CKelvNetwork2::GetInviteDialogResult() {
  KELV_STATIC_CORE(2);
  return c->ReservedHookG();
}
bool CKelvNetwork2::ShowSystemDialog(const int32_t* pUserIndex) {
  KELV_STATIC_CORE(false);
  // Without a user index the dialog is asked for user 0.
  return c->ReservedHookI(pUserIndex != nullptr ? *pUserIndex : 0);
}
int32_t CKelvNetwork2::GetSystemDialogResult() {
  KELV_STATIC_CORE(2);
  return c->ReservedHookJ();
}
bool CKelvNetwork2::ShowUserProfile(const CKelvUserParam* pUser) {
  KELV_STATIC_CORE(false);
  return c->ShowUserProfile(pUser);
}
void CKelvNetwork2::SetSessionRunning(uint8_t b) {
  KELV_STATIC_CORE();
  c->SetSessionRunning(b);
}
CKelvEventTable* CKelvNetwork2::GetEventTable() {
  KELV_STATIC_CORE(nullptr);
  return &c->Timers();
}
CKelvEventQueue* CKelvNetwork2::GetEventQueue() {
  KELV_STATIC_CORE(nullptr);
  return &c->Events();
}
void CKelvNetwork2::UpdateLinkCheck() {
  KELV_STATIC_CORE();
  c->UpdateLinkCheck();
}
int32_t CKelvNetwork2::GetLinkCheckResult() {
  KELV_STATIC_CORE(2);
  return c->GetLinkCheckResult();
}
bool CKelvNetwork2::CancelLinkCheck() {
  KELV_STATIC_CORE(false);
  return c->CancelLinkCheck();
}
bool CKelvNetwork2::SendUserDataToHost(const void* p, uint32_t n) {
  KELV_STATIC_CORE(false);
  return c->SendUserDataToHost(p, n);
}
bool CKelvNetwork2::SendUserDataToMember(const void* p, uint32_t n, int32_t nMember) {
  KELV_STATIC_CORE(false);
  return c->SendUserDataToMember(p, n, nMember);
}
void CKelvNetwork2::ResetStartSync() {
  KELV_STATIC_CORE();
  // Start synchronisation belongs to the Steam core; with another core this call has no effect.
  if (CKelvSteamNetwork0* s = AsSteam(c)) s->ResetStartSync();
}

// ---- room creation

bool CKelvNetwork2::StartCreateRoom(const CKelvCreateRequest& r) {
  // A create state that still exists blocks a new start, whether it is running, done or failed.
  // DeleteCreateState or Terminate has to remove it first.
  if (m_pCreate != nullptr) return false;
  CreateCreateState();
  // CreateCreateState returns nothing, so the pointer tells whether it worked: it stays null
  // without a core, without a static state or when memory runs out.
  if (m_pCreate == nullptr) return false;
  m_pCreate->SetParams(r);
  return m_pCreate->Reset();
}
void CKelvNetwork2::UpdateCreateRoom() {
  if (m_pCreate != nullptr) m_pCreate->Step();
}
int32_t CKelvNetwork2::GetCreateRoomResult() { return m_pCreate != nullptr ? m_pCreate->GetResult() : 2; }

// ---- search and join

bool CKelvNetwork2::StartSearch(const CKelvSearchCriteria& crit) {
  if (m_pSearch != nullptr) return false;
  CreateSearchState();
  if (m_pSearch == nullptr) return false;
  // The criteria go in before Reset, so the request does not begin with those of a fresh state.
  m_pSearch->Criteria() = crit;
  return m_pSearch->Reset();
}
void CKelvNetwork2::UpdateSearch() {
  if (m_pSearch != nullptr) m_pSearch->StepRequest();
}
int32_t CKelvNetwork2::GetSearchResult() { return m_pSearch != nullptr ? m_pSearch->GetRequestResult() : 2; }
uint32_t CKelvNetwork2::GetSearchResultCount() { return m_pSearch != nullptr ? m_pSearch->GetResultCount() : 0; }
void CKelvNetwork2::StartSearchRefresh() {
  if (m_pSearch != nullptr) m_pSearch->StartRefresh();
}
void CKelvNetwork2::RunSearch() {
  if (m_pSearch != nullptr) m_pSearch->StepRefresh();
}
bool CKelvNetwork2::IsSearchRefreshed() { return m_pSearch != nullptr && m_pSearch->IsRefreshed(); }
// Tells only whether a search state exists (0) or not (2); it does not answer 1 when a refresh
// ends, so ask IsSearchRefreshed for that.
int32_t CKelvNetwork2::GetSearchRefreshState() { return m_pSearch != nullptr ? 0 : 2; }
void CKelvNetwork2::StopSearch(int32_t n) {
  if (m_pSearch != nullptr) m_pSearch->StopRefresh(n);
}
// The join runs inside the search state, so that state must be kept until the join has ended.
bool CKelvNetwork2::StartJoin() { return m_pSearch != nullptr && m_pSearch->ResetJoin(); }
void CKelvNetwork2::UpdateJoin() {
  if (m_pSearch != nullptr) m_pSearch->StepJoin();
}
int32_t CKelvNetwork2::GetJoinResult() { return m_pSearch != nullptr ? m_pSearch->GetJoinResult() : 2; }

// ---- the room

#define KELV_ROOM_CORE(def)                                    \
  if (m_pRoomState == nullptr || m_pCore == nullptr) return def; \
  CKelvNetwork0* c = m_pCore

bool CKelvNetwork2::IsInRoom() { return m_pRoomState != nullptr && m_pRoomState->GetMainStep() == 5; }
void CKelvNetwork2::NotifyMembers() {
  // The room macro asks for a room state as well as a core, so these calls have no effect outside
  // a room even though the core is there. It reads m_pCore directly and not through the static
  // state.
  KELV_ROOM_CORE();
  c->SendMemberTables();
}
void CKelvNetwork2::SendRoomClosed() {
  KELV_ROOM_CORE();
  c->SendRoomClosed();
}
bool CKelvNetwork2::SendRoomData() {
  KELV_ROOM_CORE(false);
  return c->SendRoomData();
}
bool CKelvNetwork2::StartRoomRequest(const CKelvRoomSettings* p) {
  KELV_ROOM_CORE(false);
  return c->StartRoomSettings(p);
}
void CKelvNetwork2::UpdateRoomRequest() {
  KELV_ROOM_CORE();
  c->UpdateRoomSettings();
}
int32_t CKelvNetwork2::GetRoomRequestResult() {
  KELV_ROOM_CORE(2);
  return c->GetRoomSettingsResult();
}
void CKelvNetwork2::SetOwnGameParam(const uint8_t* pBlock) {
  KELV_ROOM_CORE();
  c->SetOwnGameParam(pBlock);
}
void CKelvNetwork2::UpdateOwnGameParam() {
  KELV_ROOM_CORE();
  c->UpdateOwnGameParam();
}
int32_t CKelvNetwork2::GetOwnGameParamResult() {
  KELV_ROOM_CORE(2);
  return c->GetOwnGameParamResult();
}
bool CKelvNetwork2::IsOwnGameParamAccepted() {
  KELV_ROOM_CORE(false);
  return c->IsOwnGameParamAccepted();
}
void CKelvNetwork2::SetOwnAttribute(int32_t n) {
  KELV_ROOM_CORE();
  c->SetOwnAttribute(n);
}
void CKelvNetwork2::UpdateOwnAttribute() {
  KELV_ROOM_CORE();
  c->UpdateOwnAttribute();
}
int32_t CKelvNetwork2::GetOwnAttributeResult() {
  KELV_ROOM_CORE(2);
  return c->GetOwnAttributeResult();
}
bool CKelvNetwork2::IsOwnAttributeAccepted() {
  KELV_ROOM_CORE(false);
  return c->IsOwnAttributeAccepted();
}
void CKelvNetwork2::StartReadyChange() {
  KELV_ROOM_CORE();
  c->StartReadyChange();
}
void CKelvNetwork2::UpdateReadyChange() {
  KELV_ROOM_CORE();
  c->UpdateReadyChange();
}
int32_t CKelvNetwork2::GetReadyChangeResult() {
  KELV_ROOM_CORE(2);
  return c->GetReadyChangeResult();
}
bool CKelvNetwork2::IsReadyChangeAccepted() {
  KELV_ROOM_CORE(false);
  // The ready change result is 1 for steps 3 and 4 alike, so this test is needed to tell an
  // accepted change from one that merely finished.
  return c->GetReadyChangeStep() == 3;
}
void CKelvNetwork2::ClearReadyChangeTimer() {
  KELV_ROOM_CORE();
  c->ClearReadyChangeTimer();
}
void CKelvNetwork2::StartReadyToggle() {
  KELV_ROOM_CORE();
  if (CKelvSteamNetwork0* s = AsSteam(c)) s->StartReadyToggleLocal();
}
void CKelvNetwork2::UpdateReadyToggle() {
  KELV_ROOM_CORE();
  // The toggle has no update of its own: it advances with the core's ready table.
  if (CKelvSteamNetwork0* s = AsSteam(c)) s->UpdateReadyTable();
}
int32_t CKelvNetwork2::GetReadyToggleResult() {
  KELV_ROOM_CORE(2);
  CKelvSteamNetwork0* s = AsSteam(c);
  return s != nullptr ? s->GetReadyToggleResult() : 2;
}
void CKelvNetwork2::ClearReadyToggleTimer() {
  KELV_ROOM_CORE();
  // Timer 20 is freed straight in the shared table, unlike timer 19 of the ready change, which has
  // its own core method.
  c->Timers().Release(20);
}
bool CKelvNetwork2::StartStartSync(bool a, bool b) {
  KELV_ROOM_CORE(false);
  CKelvSteamNetwork0* s = AsSteam(c);
  if (s == nullptr) return false;
  s->StartStartSync(a, b);
  // True says only that the start was handed to the Steam core; the outcome comes from
  // GetStartSyncResult.
  return true;
}
void CKelvNetwork2::UpdateStartSync() {
  KELV_ROOM_CORE();
  if (CKelvSteamNetwork0* s = AsSteam(c)) s->UpdateStartSync();
}
int32_t CKelvNetwork2::GetStartSyncResult() {
  KELV_ROOM_CORE(2);
  CKelvSteamNetwork0* s = AsSteam(c);
  return s != nullptr ? s->GetStartSyncResult() : 2;
}
bool CKelvNetwork2::StartLoadSync(const uint8_t* pSelection) {
  // Load synchronisation, sync rounds and the room hook are kept by the room state, so these
  // forwarders test that pointer and not the core.
  return m_pRoomState != nullptr && m_pRoomState->StartLoadSync(pSelection);
}
void CKelvNetwork2::UpdateLoadSync() {
  if (m_pRoomState != nullptr) m_pRoomState->UpdateLoadSync();
}
int32_t CKelvNetwork2::GetLoadSyncResult() { return m_pRoomState != nullptr ? m_pRoomState->GetLoadSyncResult() : 2; }
bool CKelvNetwork2::StartSyncRound() { return m_pRoomState != nullptr && m_pRoomState->StartSyncRound(); }
void CKelvNetwork2::UpdateSyncRound() {
  if (m_pRoomState != nullptr) m_pRoomState->UpdateSyncRound();
}
int32_t CKelvNetwork2::GetSyncRoundResult() {
  return m_pRoomState != nullptr ? m_pRoomState->GetSyncRoundResult() : 2;
}
void CKelvNetwork2::EndSyncRound() {
  if (m_pRoomState != nullptr) m_pRoomState->EndSyncRound();
}
bool CKelvNetwork2::RunRoomHook() { return m_pRoomState != nullptr && m_pRoomState->RunRoomHook(); }
void CKelvNetwork2::StepRoomHook() {
  if (m_pRoomState != nullptr) m_pRoomState->StepRoomHook();
}
int32_t CKelvNetwork2::GetRoomHookResult() { return m_pRoomState != nullptr ? m_pRoomState->GetRoomHookResult() : 2; }
bool CKelvNetwork2::SendTimingProbe(int32_t n) {
  KELV_ROOM_CORE(false);
  return c->SendTimingProbe(n);
}
void CKelvNetwork2::ComputeAverageLatency() {
  KELV_ROOM_CORE();
  if (CKelvSteamNetwork0* s = AsSteam(c)) s->ComputeAverageLatency();
}
float CKelvNetwork2::GetAverageLatency() {
  KELV_ROOM_CORE(0.0f);
  CKelvSteamNetwork0* s = AsSteam(c);
  // 0 is also the answer without a room or a Steam core, so it does not prove a measured latency.
  // ComputeAverageLatency is the separate step to call first.
  return s != nullptr ? s->GetAverageLatency() : 0.0f;
}
void CKelvNetwork2::RemoveMember(int32_t n) {
  KELV_ROOM_CORE();
  c->RemoveMember(n);
}
bool CKelvNetwork2::KickMember(int32_t n) {
  KELV_ROOM_CORE(false);
  return c->KickMember(n);
}
void CKelvNetwork2::SetVoiceMode(const int32_t* p) {
  KELV_ROOM_CORE();
  c->SetVoiceMode(p);
}
void CKelvNetwork2::SetVoiceUserSetting(int32_t n, const int32_t* pUserIndex) {
  // No room state is required here, so voice settings can be applied before a room is entered, as
  // long as a voice chat exists.
  if (m_pCore == nullptr || m_pCore->GetVoiceChat() == nullptr || pUserIndex == nullptr) return;
  m_pCore->GetVoiceChat()->SetUserSetting(n, *pUserIndex);
}
void CKelvNetwork2::EnableVoice() {
  if (m_pCore != nullptr && m_pCore->GetVoiceChat() != nullptr) m_pCore->GetVoiceChat()->RequestEnable();
}

// ---- leave

bool CKelvNetwork2::StartLeave() {
  // An existing leave object refuses a second start. It also stays in place when Begin answers
  // false, so its result can still be read.
  if (m_pLeave != nullptr || m_pCore == nullptr) return false;
  m_pLeave = MakeObject<CKelvNetworkLeave>(m_pCore);
  return m_pLeave != nullptr && m_pLeave->Begin();
}
void CKelvNetwork2::UpdateLeave() {
  if (m_pLeave != nullptr) m_pLeave->Step();
}
int32_t CKelvNetwork2::GetLeaveResult() { return m_pLeave != nullptr ? m_pLeave->GetResult() : 2; }

// ---- the process shell's part

void CKelvNetwork2::JoinLobbyById(const SLobbyJoinRecord* pRecord) {
  if (!pRecord) return;
  // The request is stored here before it is passed on, because SetJoinTarget does nothing while
  // there is no static state or core.
  m_bJoinRequested = pRecord->nFlag != 0;
  m_nJoinLobbyId = pRecord->nLobbyId;
  SetJoinTarget(pRecord);
  // The text needs at most 60 bytes: 38 fixed characters, up to 20 digits for a 64-bit id, the
  // newline and the terminator.
  char buf[96];
  std::snprintf(buf, sizeof(buf), "CKelvNetwork2::JoinLobbyById(): lobby %" PRIu64 "\n",
                static_cast<uint64_t>(pRecord->nLobbyId));
  OutputDebugStringA(buf);
}

int32_t CKelvNetwork2::GetRoomState() const {
  // The room's own state wins while a room object exists, for example 6 after StartCloseRoom; the
  // stored value is the fallback.
  if (m_pCore != nullptr && m_pCore->Room() != nullptr) return m_pCore->Room()->m_nState;
  return m_nRoomState;
}

// ---- the Steam facade

CKelvSteamNetwork2* CKelvSteamNetwork2::Create(const SKelvNetworkSettings& settings) {
  CKelvSteamNetwork2* p = MakeObject<CKelvSteamNetwork2>();
  if (p == nullptr) return nullptr;
  // The facade is returned even when its core could not be made; its forwarders then give their
  // neutral answers.
  if (p->m_pCore != nullptr) {
    if (settings.pCallbacks != nullptr) p->m_pCore->SetCallbacks(*settings.pCallbacks);
    // Passed on without a test, unlike the callbacks, because a null factory is valid and leaves
    // the core without an instance.
    p->m_pCore->SetGameParamFactory(settings.pFactory);
    p->m_pCore->SetCompatibility(settings.nCompatibility);
    // Comes last, when callbacks, factory and compatibility value are already in place. Its answer
    // is not used: without a voice chat the voice procedures report 2.
    p->m_pCore->CreateVoiceChat();
  }
  return p;
}

// The pointer arrives by value, so only the local copy is nulled and the caller must drop its own.
void CKelvSteamNetwork2::Destroy(CKelvSteamNetwork2* p) { DestroyObject(p); }

CKelvSteamNetwork2::CKelvSteamNetwork2() {
  m_pCore = MakeObject<CKelvSteamNetwork0>();
  // The core has to exist first because the static state is built on it. m_pStatic below is a
  // second pointer to the same object, not another owner.
  if (m_pCore != nullptr) m_pSteamStatic = MakeObject<CKelvSteamNetworkStatic1>(m_pCore);
  m_pStatic = m_pSteamStatic;
}

CKelvSteamNetwork2::~CKelvSteamNetwork2() {
  // The states were handed the core's address, so they go first and the core last.
  Terminate();
  DestroyObject(m_pSystem);
  DestroyObject(m_pSteamStatic);
  m_pStatic = nullptr;
  DestroyObject(m_pCore);
}

const CKelvSearchEntry* CKelvSteamNetwork2::GetSearchResultEntry(int32_t n) {
  CKelvSteamNetwork0* s = AsSteam(m_pCore);
  if (m_pSearch == nullptr || s == nullptr || s->SearchResults() == nullptr) return nullptr;
  if (n < 0 || uint32_t(n) >= GetSearchResultCount()) return nullptr;
  // Points into the core's result list, so it should not be kept across a new search or after the
  // core is gone.
  return &s->SearchResults()->aEntry[n];
}

void CKelvSteamNetwork2::CreateSystemState() {
  if (m_pCore != nullptr && m_pSystem == nullptr) m_pSystem = MakeObject<CKelvSteamNetworkSystem1>();
}
void CKelvSteamNetwork2::CreateCreateState() {
  // Needs the static state as well as the core because Start takes both; an existing state is
  // kept, not replaced.
  if (m_pCore == nullptr || m_pStatic == nullptr || m_pCreate != nullptr) return;
  m_pCreate = MakeObject<CKelvSteamNetworkCreate1>();
  if (m_pCreate != nullptr) m_pCreate->Start(m_pCore, m_pStatic);
}
void CKelvSteamNetwork2::CreateSearchState() {
  if (m_pCore == nullptr || m_pStatic == nullptr || m_pSearch != nullptr) return;
  m_pSearch = MakeObject<CKelvSteamNetworkSearch1>();
  if (m_pSearch != nullptr) m_pSearch->Start(m_pCore, m_pStatic);
}
void CKelvSteamNetwork2::CreateRoomState() {
  // The room state is started on the core alone, so unlike the create and search states it needs
  // no static state.
  if (m_pCore == nullptr || m_pRoomState != nullptr) return;
  m_pRoomState = MakeObject<CKelvSteamNetworkRoom1>();
  if (m_pRoomState != nullptr) m_pRoomState->Start(m_pCore);
}
void CKelvSteamNetwork2::DeleteSystemState() { DestroyObject(m_pSystem); }
void CKelvSteamNetwork2::DeleteStaticState() {
  // Both pointers name the same object, so m_pStatic must be cleared too or the forwarders would
  // reach a destroyed state.
  DestroyObject(m_pSteamStatic);
  m_pStatic = nullptr;
}
void CKelvSteamNetwork2::DeleteCreateState() { DestroyObject(m_pCreate); }
void CKelvSteamNetwork2::DeleteSearchState() { DestroyObject(m_pSearch); }
void CKelvSteamNetwork2::DeleteRoomState() { DestroyObject(m_pRoomState); }
