#include "app/ModeManager.h"

#include <new>
#include <string>

#include "render/RenderPass.h"
#include "win32/misc.h"

namespace {

// The first mode. It loads nothing yet and never finishes, so the game stays in it until
// the window is closed.
class CModeInit : public COrv7Mode {
public:
  void Tick() override {}
  void Draw() override {}
  void Enter() override {}
  void Leave() override {}
  void RequestInterrupt() override { m_bInterruptRequested = 1; }
  bool MayBeInterrupted() override { return m_bMayBeInterrupted != 0; }

  uint8_t m_bInterruptRequested = 0;
  uint8_t m_bMayBeInterrupted = 1;
};

COrv7Mode* CreateModeInit(void** ppSlot) {
  auto* pMode = new CModeInit();
  *ppSlot = pMode;
  return pMode;
}
void DestroyModeInit(void* pMode) { delete static_cast<CModeInit*>(pMode); }

SModeDescriptor g_aModeTable[] = {
    {"Init", 0, CreateModeInit, DestroyModeInit, 0},
    {"ExitApp", 0, nullptr, nullptr, 0},
};

constexpr uint32_t kDrawSlot = 79;

void ReportEntered(const SModeDescriptor* pRow) {
  std::string line = "CModeManager: entered mode \"";
  line += pRow->pszName ? pRow->pszName : "";
  line += "\"\n";
  OutputDebugStringA(line.c_str());
}

}  // namespace

COrv7ModeManager::~COrv7ModeManager() = default;

void COrv7ModeManager::RegisterModeTable(SModeDescriptor* pTable) {
  uint32_t n = 0;
  for (; pTable[n].pfnCreate; ++n) {
    if (pTable[n].nHash == 0) pTable[n].nHash = CalcCrc32(pTable[n].pszName);
  }
  m_pModeTable = pTable;
  m_nModeCount = n;
}

const SModeDescriptor* COrv7ModeManager::FindModeByHash(NameHash nHash) const {
  if (nHash == 0) return nullptr;
  for (uint32_t i = 0; i < m_nModeCount; ++i)
    if (m_pModeTable[i].nHash == nHash) return &m_pModeTable[i];
  return nullptr;
}

const SModeDescriptor* COrv7ModeManager::FindModeByName(const char* pszName) const {
  return FindModeByHash(CalcCrc32(pszName));
}

void COrv7ModeManager::Start() {
  if (!m_pModeTable || m_nModeCount == 0) return;
  const SModeDescriptor* pFirst = &m_pModeTable[0];
  m_pCurrentMode = pFirst->pfnCreate(&m_pCurrentModeObject);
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
  if (m_nPendingRequest != 0) m_pCurrentMode->RequestInterrupt();
  m_pCurrentMode->Tick();
  if (m_pCurrentMode->m_bFinished) Switch();
}

void COrv7ModeManager::Draw() {
  if (m_pCurrentMode) m_pCurrentMode->Draw();
}

void COrv7ModeManager::Switch() {
  while (m_pCurrentMode) {
    COrv7Mode* pOld = m_pCurrentMode;
    const SModeDescriptor* pOldDescriptor = pOld->m_pDescriptor;
    const SModeDescriptor* pNext = pOld->m_pNextDescriptor;
    if (m_nPendingRequest != 0) {
      // Interrupt modes come with the full mode table; until then a request only ends
      // the mode towards nothing when it is the termination request.
      if (pOld->MayBeInterrupted() && m_nPendingRequest == 1) pNext = nullptr;
      m_nPendingRequest = m_nPendingRequest == 1 ? 2 : 0;
    }
    pOld->Leave();
    if (pOldDescriptor && pOldDescriptor->pfnDestroy) pOldDescriptor->pfnDestroy(m_pCurrentModeObject);
    m_pCurrentMode = nullptr;
    m_pCurrentModeObject = nullptr;
    OnModeDestroyed();
    if (!pNext || !pNext->pfnCreate) return;
    OnBeforeModeCreate();
    m_pCurrentMode = pNext->pfnCreate(&m_pCurrentModeObject);
    m_pCurrentMode->m_pPrevDescriptor = pOldDescriptor;
    m_pCurrentMode->m_pDescriptor = pNext;
    m_pCurrentMode->m_nArgument = pNext->nArgument;
    m_pCurrentMode->Enter();
    ReportEntered(pNext);
    m_pCurrentMode->Tick();
    if (!m_pCurrentMode->m_bFinished) return;
  }
}

int32_t COrv7ModeManager::Request(int32_t nKind) {
  if (m_nPendingRequest == 1 || m_nPendingRequest == 2) return 0;
  switch (nKind) {
    case 1: m_nPendingRequest = 1; break;
    case 2:
    case 4: m_nPendingRequest = m_bInTitle ? 4 : 3; break;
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

bool COrv7ModeManager::IsTerminating() { return m_nPendingRequest == 2; }

void COrv7ModeManager::UpdateInitFlag() {
  m_bCurrentIsInit = (m_pCurrentMode && m_pCurrentMode->m_pDescriptor &&
                      m_pCurrentMode->m_pDescriptor->nHash == m_nInitHash)
                         ? 1
                         : 0;
}

CModeManager::CModeManager() { RegisterModeTable(g_aModeTable); }

CModeManager::~CModeManager() {
  if (m_pCurrentMode && m_pCurrentMode->m_pDescriptor && m_pCurrentMode->m_pDescriptor->pfnDestroy)
    m_pCurrentMode->m_pDescriptor->pfnDestroy(m_pCurrentModeObject);
}

void CModeManager::Start() {
  using Event = COrv7RenderingEvent<COrv7ModeManager>;
  static_assert(sizeof(Event) <= kRenderingEventStorage, "the draw event must fit a render-pass slot");
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    if (void* pSlot = pPass->GetEvent(kDrawSlot)) new (pSlot) Event(this, &COrv7ModeManager::Draw);
  }
  COrv7ModeManager::Start();
}

CModeManager& GetModeManager() {
  static CModeManager s_manager;
  return s_manager;
}
