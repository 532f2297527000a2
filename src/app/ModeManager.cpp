/*
 * Runs the game's modes one at a time from three process-wide tables of modes, transitions and
 * interrupts, whose names are hashed once at registration and searched by hash afterwards. Start
 * creates and enters row 0; Update then ticks the current mode each frame and calls Switch once
 * that mode has marked itself finished. A Finish call only records the next row and a flag, so the
 * object is destroyed later, in Switch. Requests from outside wait in one pending value, which
 * Switch can use to replace the mode's own choice. The tables must be registered before Start,
 * since an empty mode table leaves no current mode.
 */
#include "app/ModeManager.h"

#include <new>
#include <string>

#include "app/ModeBase.h"
#include "app/ModeTable.h"
#include "app/framework/BaseFramework.h"
#include "core/ProgramHeap.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/SaveLoadManager.h"
#include "win32/misc.h"

namespace {

// Process-wide table state.
SModeDescriptor* g_pModeTable = nullptr;
uint32_t g_nModeCount = 0;
SModeTransitions* g_pTransitions = nullptr;
uint32_t g_nTransitionCount = 0;
SModeTransitions* g_pInterrupts = nullptr;

constexpr uint32_t kDrawSlot = 79;

// A null name gives 0, the value FindRow rejects, so FinishTo(nullptr) takes the fallback.
NameHash HashOf(const char* pszName) { return pszName ? CalcCrc32(pszName) : 0; }

// Writes hashes into the caller's own record, so it must be writable. Counting stops at the first
// null name: a gap at index 2 gives nCount 2 and hides every later link. For the interrupt record,
// request 3 therefore needs links 0 to 3 all named.
void FillLinks(SModeTransitions& record) {
  if (record.nHash == 0) record.nHash = HashOf(record.pszName);
  uint32_t n = 0;
  for (; n < SModeTransitions::kMaxLinks && record.aLinks[n].pszName; ++n) {
    if (record.aLinks[n].nHash == 0) record.aLinks[n].nHash = HashOf(record.aLinks[n].pszName);
  }
  record.nCount = n;
}

const SModeDescriptor* FindRow(NameHash nHash) {
  if (nHash == 0) return nullptr;
  for (uint32_t i = 0; i < g_nModeCount; ++i)
    if (g_pModeTable[i].nHash == nHash) return &g_pModeTable[i];
  return nullptr;
}

const SModeTransitions* FindRecord(NameHash nHash) {
  for (uint32_t i = 0; i < g_nTransitionCount; ++i)
    if (g_pTransitions[i].nHash == nHash) return &g_pTransitions[i];
  return nullptr;
}

const SModeDescriptor* FirstRow() { return g_nModeCount ? &g_pModeTable[0] : nullptr; }

void ReportEntered(const SModeDescriptor* pRow) {
  std::string line = "CModeManager: entered mode \"";
  line += pRow->pszName ? pRow->pszName : "";
  line += "\"\n";
  OutputDebugStringA(line.c_str());
}

}  // namespace

void* AllocModeObject(size_t nSize) { return GetProgramHeap().AllocAligned(nSize, 16); }
void FreeModeObject(void* p) { GetProgramHeap().Free(p); }

const SModeDescriptor* GetModeTable() { return g_pModeTable; }
uint32_t GetModeTableCount() { return g_nModeCount; }
const SModeTransitions* GetTransitionTable() { return g_pTransitions; }
uint32_t GetTransitionTableCount() { return g_nTransitionCount; }
const SModeTransitions* GetInterruptRecord() { return g_pInterrupts; }

// COrv7Mode

void COrv7Mode::Finish(int32_t nIndex) {
  const SModeDescriptor* pNext = nullptr;
  if (m_pDescriptor && nIndex >= 0) {
    const SModeTransitions* pRecord = FindRecord(m_pDescriptor->nHash);
    // nCount never exceeds kMaxLinks, so this test also keeps the index inside aLinks.
    if (pRecord && static_cast<uint32_t>(nIndex) < pRecord->nCount) pNext = FindRow(pRecord->aLinks[nIndex].nHash);
  }
  // The first mode has no previous row, so an unresolved link there leads back to row 0 itself.
  m_pNextDescriptor = pNext ? pNext : (m_pPrevDescriptor ? m_pPrevDescriptor : FirstRow());
  m_bFinished = 1;
}

// Looks in the whole mode table, so the target need not be among this mode's links.
void COrv7Mode::FinishTo(const char* pszName) {
  const SModeDescriptor* pNext = FindRow(HashOf(pszName));
  m_pNextDescriptor = pNext ? pNext : (m_pPrevDescriptor ? m_pPrevDescriptor : FirstRow());
  m_bFinished = 1;
}

void COrv7Mode::FinishToPrevious() {
  m_pNextDescriptor = m_pPrevDescriptor ? m_pPrevDescriptor : FirstRow();
  m_bFinished = 1;
}

// COrv7ModeManager

COrv7ModeManager::~COrv7ModeManager() = default;

void COrv7ModeManager::RegisterModeTable(SModeDescriptor* pTable) {
  uint32_t n = 0;
  // The table is kept by pointer and must outlive its use; a null create function ends it, not a
  // null name.
  for (; pTable && pTable[n].pfnCreate; ++n) {
    if (pTable[n].nHash == 0) pTable[n].nHash = HashOf(pTable[n].pszName);
  }
  g_pModeTable = pTable;
  g_nModeCount = n;
}

void COrv7ModeManager::RegisterTransitionTable(SModeTransitions* pTable) {
  uint32_t n = 0;
  for (; pTable && pTable[n].pszName; ++n) FillLinks(pTable[n]);
  g_pTransitions = pTable;
  g_nTransitionCount = n;
}

void COrv7ModeManager::RegisterInterruptTable(SModeTransitions* pRecord) {
  if (pRecord) FillLinks(*pRecord);
  g_pInterrupts = pRecord;
}

const SModeDescriptor* COrv7ModeManager::FindModeByHash(NameHash nHash) const { return FindRow(nHash); }

const SModeDescriptor* COrv7ModeManager::FindModeByName(const char* pszName) const { return FindRow(HashOf(pszName)); }

const SModeTransitions* COrv7ModeManager::FindTransitions(NameHash nHash) const { return FindRecord(nHash); }

void COrv7ModeManager::Start() {
  const SModeDescriptor* pFirst = FirstRow();
  if (!pFirst) return;
  m_pCurrentMode = pFirst->pfnCreate(&m_pCurrentModeObject);
  if (!m_pCurrentMode) return;
  m_pCurrentMode->m_pPrevDescriptor = nullptr;
  m_pCurrentMode->m_pDescriptor = pFirst;
  m_pCurrentMode->Enter();
  ReportEntered(pFirst);
  m_nInitHash = CalcCrc32("Init");
  m_bCurrentIsInit = 1;
  m_bInTitle = 0;
}

void COrv7ModeManager::Update() {
  if (!m_pCurrentMode) return;
  // Repeated every frame while a request is pending, and before Tick, so the mode can react in
  // that same tick. The mode still has to finish itself before the request is served.
  if (m_nPendingRequest != 0) m_pCurrentMode->RequestInterrupt();
  m_pCurrentMode->Tick();
  if (m_pCurrentMode->m_bFinished) Switch();
}

void COrv7ModeManager::Draw() {
  if (m_pCurrentMode) m_pCurrentMode->Draw();
}

void COrv7ModeManager::Switch() {
  // A new mode that has finished after its enter and first tick is switched away at once.
  while (m_pCurrentMode) {
    COrv7Mode* pOld = m_pCurrentMode;
    // Both rows are read now because the mode object is gone after pfnDestroy; the rows themselves
    // belong to the table.
    const SModeDescriptor* pOldDescriptor = pOld->m_pDescriptor;
    const SModeDescriptor* pNext = pOld->m_pNextDescriptor;
    if (m_nPendingRequest != 0) {
      if (pOld->MayBeInterrupted()) {
        // An interrupt discards the mode's own choice. If its link resolves to no row, pNext stays
        // null and the manager is left without a mode.
        pNext = nullptr;
        if (g_pInterrupts && static_cast<uint32_t>(m_nPendingRequest) < g_pInterrupts->nCount)
          pNext = FindRow(g_pInterrupts->aLinks[m_nPendingRequest].nHash);
      }
      // Termination stays in force through its switch; any other request is consumed,
      // served or not.
      m_nPendingRequest = m_nPendingRequest == 1 ? 2 : 0;
    }
    pOld->Leave();
    // Destroy gets the pointer that create stored in the slot, not the interface pointer.
    // DestroyModeObject casts from void* to the mode class, and the COrv7Mode base may lie at a
    // different address within the object.
    if (pOldDescriptor && pOldDescriptor->pfnDestroy) pOldDescriptor->pfnDestroy(m_pCurrentModeObject);
    m_pCurrentMode = nullptr;
    m_pCurrentModeObject = nullptr;
    OnModeDestroyed();
    if (!pNext || !pNext->pfnCreate) return;
    OnBeforeModeCreate();
    COrv7Mode* pMode = pNext->pfnCreate(&m_pCurrentModeObject);
    if (!pMode) {
      m_pCurrentModeObject = nullptr;
      return;
    }
    m_pCurrentMode = pMode;
    // Set before Enter, because a Finish call made there already reads both descriptors.
    pMode->m_pPrevDescriptor = pOldDescriptor;
    pMode->m_pDescriptor = pNext;
    pMode->m_nArgument = pNext->nArgument;
    pMode->Enter();
    ReportEntered(pNext);
    // The new mode gets its first tick in the same frame as the switch, without a RequestInterrupt
    // call before it.
    pMode->Tick();
    if (!pMode->m_bFinished) return;
  }
}

// Maps a request kind to the pending value that later indexes the interrupt links. A newer request
// overwrites a waiting one, except that nothing replaces termination (1 or 2). Unknown kinds
// change nothing, and the result is 0 in every case.
int32_t COrv7ModeManager::Request(int32_t nKind) {
  if (m_nPendingRequest == 1 || m_nPendingRequest == 2) return 0;
  switch (nKind) {
    case 1: m_nPendingRequest = 1; break;
    case 2:
    case 4: {
      const COrv7SaveLoadManager& saveLoad = GetSaveLoadManager();
      // With saving on, an invitation outside the title is taken only over usable save data.
      const bool bReloading = saveLoad.IsReloadFlagSet() && !saveLoad.IsSaveDataUsable();
      // Kinds 2 and 4 share this choice: in the title either becomes 4, and elsewhere 3 unless
      // bReloading holds. Kind 2 is never stored as 2, which means termination under way.
      m_nPendingRequest = (m_bInTitle || bReloading) ? 4 : 3;
      break;
    }
    case 3:
    case 5: m_nPendingRequest = 5; break;
    case 6:
    case 7:
    case 8:
    case 9: m_nPendingRequest = nKind; break;
    default: break;
  }
  return 0;
}

// False while termination is merely pending as 1; true once Switch has turned it into 2, until the
// next switch clears it.
bool COrv7ModeManager::IsTerminating() { return m_nPendingRequest == 2; }

void COrv7ModeManager::UpdateInitFlag() {
  // Compares against the hash that Start stores; with no current mode the flag becomes 0.
  m_bCurrentIsInit = (m_pCurrentMode && m_pCurrentMode->m_pDescriptor &&
                      m_pCurrentMode->m_pDescriptor->nHash == m_nInitHash)
                         ? 1
                         : 0;
}

// CModeManager

CModeManager::CModeManager() {
  RegisterModeTable(GetGameModeTable());
  RegisterTransitionTable(GetGameTransitionTable());
  RegisterInterruptTable(GetGameInterruptRecord());
  InstallPlayerSwitchHooks();
  // The manager is fetched when a request arrives, not captured. The forwarder must not run during
  // this constructor, as that would re-enter the initialisation of the static in GetModeManager.
  SetInterruptForwarder([](int32_t nKind) { GetModeManager().Request(nKind); });
}

CModeManager::~CModeManager() {
  // Destroys the object directly, without calling Leave first.
  if (m_pCurrentMode && m_pCurrentMode->m_pDescriptor && m_pCurrentMode->m_pDescriptor->pfnDestroy)
    m_pCurrentMode->m_pDescriptor->pfnDestroy(m_pCurrentModeObject);
  m_pCurrentMode = nullptr;
  m_pCurrentModeObject = nullptr;
}

void CModeManager::Start() {
  using Event = COrv7RenderingEvent<COrv7ModeManager>;
  static_assert(sizeof(Event) <= kRenderingEventStorage, "the draw event must fit a render-pass slot");
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    // Built in place in the slot's own storage, hence the size check above. The event holds this
    // manager's address, so the manager must outlive its use; Draw does nothing while no mode
    // exists.
    if (void* pSlot = pPass->GetEvent(kDrawSlot)) new (pSlot) Event(this, &COrv7ModeManager::Draw);
  }
  COrv7ModeManager::Start();
}

CModeManager& GetModeManager() {
  static CModeManager s_manager;
  return s_manager;
}
