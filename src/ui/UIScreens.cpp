// Screens, controllers, texts and menu results of the UI manager while no UI player exists.
//
// What a movie reports is scripted for headless runs: ORV_UI_SCRIPT holds comma-separated
// entries, taken strictly in order, each by the next load of its movie:
//   ID=R     movie ID reports result R as soon as it is loaded
//   ID/K=R   loading movie ID posts the menu result R of kind K
// Without the variable the script is "101=0": the start-up screen reports at once, and
// every other screen waits, as a screen with no player behind it does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/input/Orv7Input.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/VexilData.h"
#include "ui/VexilListener.h"


namespace {

struct ScriptEntry {
  int32_t nMovieId;
  int32_t nMenuKind;  // 0: the movie's own result
  int32_t nValue;
};

std::vector<ScriptEntry> g_script;
size_t g_nScriptPos = 0;
bool g_bScriptRead = false;

constexpr int32_t kStartupMovieId = 101;

// Malformed entries are skipped with a message; numbers must fit 32 bits.
void ParseScript(const char* pszScript) {
  g_script.clear();
  g_nScriptPos = 0;
  g_bScriptRead = true;
  if (pszScript == nullptr) {
    g_script.push_back({kStartupMovieId, 0, 0});
    return;
  }
  std::string text(pszScript);
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(at, end - at);
    at = end + 1;
    if (entry.empty()) continue;
    long nId = 0, nKind = 0, nValue = 0;
    int nUsed = 0;
    if (std::sscanf(entry.c_str(), "%ld/%ld=%ld%n", &nId, &nKind, &nValue, &nUsed) == 3 &&
        nUsed == static_cast<int>(entry.size()) && nKind > 0 && nKind < 100) {
    } else if (nKind = 0, nUsed = 0, std::sscanf(entry.c_str(), "%ld=%ld%n", &nId, &nValue, &nUsed) == 2 &&
                                         nUsed == static_cast<int>(entry.size())) {
    } else {
      std::fputs(("COrv7UIManager: ignoring UI script entry \"" + entry + "\"\n").c_str(), stderr);
      continue;
    }
    if (nId < 0 || nId > 0x7FFFFFFF || nValue < -0x7FFFFFFF || nValue > 0x7FFFFFFF) continue;
    g_script.push_back({static_cast<int32_t>(nId), static_cast<int32_t>(nKind), static_cast<int32_t>(nValue)});
  }
}

// Movie messages go to the live controllers as integers; an integer answer returns.
void DeliverMovieMessage(void* pUser, COrv7VexilMovie* pMovie, int32_t nMessageId, COrv7VexilListenerValue* pAnswer,
                         int32_t nGroups, COrv7VexilListenerValue* pArgs) {
  auto* pCtrls = static_cast<COrv7UICtrl**>(pUser);
  SUIMovieValue answer{pAnswer->GetInt()};
  SUIMovieValue args[10];
  for (int32_t i = 0; i < 10; ++i) args[i].nValue = pArgs[i].GetInt();
  for (int32_t i = 0; i < 8; ++i)
    if (pCtrls[i]) pCtrls[i]->OnMovieMessage(pMovie, nMessageId, &answer, nGroups, args);
  if (pAnswer->GetKind() == COrv7VexilListenerValue::kInteger) pAnswer->SetInt(answer.nValue);
}

struct MenuResult {
  int32_t nKind;
  int32_t nValue;
};
std::vector<MenuResult> g_menuResults;

}  // namespace

void COrv7UIManager::SetScript(const char* pszScript) {
  if (pszScript == nullptr) pszScript = std::getenv("ORV_UI_SCRIPT");
  ParseScript(pszScript);
}

void COrv7UIManager::ApplyScript(COrv7UIMovie& movie) {
  if (!g_bScriptRead) ParseScript(std::getenv("ORV_UI_SCRIPT"));
  if (g_nScriptPos >= g_script.size() || g_script[g_nScriptPos].nMovieId != movie.nMovieId) return;
  const ScriptEntry e = g_script[g_nScriptPos++];
  char line[96];
  if (e.nMenuKind == 0) {
    movie.bResultReported = 1;
    movie.nResult = e.nValue;
    std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d reports %d\n", e.nMovieId, e.nValue);
  } else {
    PostMenuResult(e.nMenuKind, e.nValue);
    std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d gives menu result %d of kind %d\n", e.nMovieId,
                  e.nValue, e.nMenuKind);
  }
  std::fputs(line, stderr);
}

void COrv7UIManager::Initialize(int32_t nMode) {
  if (m_bInitialized) return;
  m_bInitialized = 1;
  m_nMode = nMode;
  m_hudRenderer.Initialize();
  // The UI heap holds the UI data items; it lives while the manager that reserved it is set up.
  if (!COrv7UIMemory::IsReserved()) {
    COrv7UIMemory::Initialize();
    m_bOwnsUIHeap = COrv7UIMemory::IsReserved() ? 1 : 0;
  }
  m_data.SetOwner(this);
  static_assert(kMaxCtrls == 8);
  m_movieList.SetMemory(GetUIMemoryBinding());
  m_movieList.SetMessageHandler(&DeliverMovieMessage, m_apCtrl);
  // The menu map's repeat: 0.4 s, then every 0.1 s, accelerating on the directions.
  ORV::COrv7Input& input = ORV::COrv7Input::GetInstance();
  zylib::CZyUserInput& menu = input.m_aMap[ORV::COrv7Input::kMenu];
  menu.m_fRepeatDelay = 0.4f;
  menu.m_fRepeatInterval = 0.1f;
  menu.m_fAccelRate = 0.0625f;
  menu.m_fAccelCap = 6.0f;
  menu.SetAccelerate(true, {0, 1, 2, 3, 8, 9, 10, 11});
  input.SetupMenuMap(1);
}

void COrv7UIManager::Finalize() {
  m_movieList.DestroyAll();
  m_movieList.SetMemory(nullptr);
  for (COrv7UIMovie& m : m_aMovies) m = COrv7UIMovie{};
  for (COrv7UICtrl*& p : m_apCtrl) {
    delete p;
    p = nullptr;
  }
  m_loading = COrv7UICtrlLoading{};
  m_dlg.Clear();
  UnbindHudEvent();
  m_data.Finalize();
  m_drawContext.Clear();
  m_hudRenderer.Finalize();
  if (m_bOwnsUIHeap) COrv7UIMemory::Release();
  m_bOwnsUIHeap = 0;
  m_bInitialized = 0;
}

void COrv7UIManager::DetachRenderEvents() {
  // No rendering event of the UI is ever placed in the render pass without a player.
  if (!m_bInitialized) return;
  m_anRenderState[0] = 1;
  m_anRenderState[1] = 2;
}

int32_t COrv7UIManager::GetText(const char*, char16_t*, uint32_t) { return 0; }

int32_t COrv7UIManager::GetNumberedText(int32_t nNumber, char16_t* pBuffer, uint32_t uBytes, int32_t nIndex,
                                        int32_t nTight) {
  if (pBuffer == nullptr || uBytes < sizeof(char16_t)) return 0;
  char szLabel[16];
  std::snprintf(szLabel, sizeof(szLabel), "C04400_%d", nNumber);
  char16_t aText[64] = {};
  if (GetText(szLabel, aText, sizeof(aText) - sizeof(char16_t)) == 0) return 0;
  const size_t nCapacity = uBytes / sizeof(char16_t);
  char16_t aOut[96];
  size_t n = 0;
  for (size_t i = 0; i < 63 && aText[i] != 0; ++i) aOut[n++] = aText[i];
  if (nIndex >= 0) {
    const int32_t nShown = nIndex + 1;
    if (!(nTight != 0 && nShown >= 10)) aOut[n++] = u' ';
    char szDigits[16];
    const int nDigits = std::snprintf(szDigits, sizeof(szDigits), "%d", nShown);
    for (int i = 0; i < nDigits; ++i) aOut[n++] = static_cast<char16_t>(szDigits[i]);
  }
  if (n + 1 > nCapacity) return 0;
  std::memcpy(pBuffer, aOut, n * sizeof(char16_t));
  pBuffer[n] = 0;
  return 1;
}

int32_t COrv7UIManager::LoadUIData(const CDplPackage* pPackage, int32_t nGroup) {
  if (!pPackage || !m_bInitialized) return 0;
  return m_data.LoadPackage(pPackage, nGroup, -1);
}
void COrv7UIManager::UnloadUIData(int32_t nGroup) { m_data.ReleaseGroup(false, nGroup); }

int32_t COrv7UIManager::GetMovieId(int32_t nScreenKind) const {
  return nScreenKind >= 1 && nScreenKind <= 19 ? 100 + nScreenKind : 0;
}

uint32_t COrv7UIManager::LoadMovie(int32_t nMovieId, const char*, COrv7UIMovie*) {
  for (COrv7UIMovie& m : m_aMovies) {
    if (m.uHandle != 0) continue;
    m = COrv7UIMovie{};
    m.uHandle = m_uNextHandle++;
    if (m_uNextHandle == 0) m_uNextHandle = 1;
    m.nMovieId = nMovieId;
    auto* pData = static_cast<COrv7VexilData*>(m_data.FindItem(COrv7VexilData::kType, nMovieId));
    if (pData && pData->GetMovieBytes()) m.nVexilId = m_movieList.Create(pData, nMovieId, 0, nullptr);
    char line[64];
    std::snprintf(line, sizeof(line), "COrv7UIManager: movie %d loaded\n", nMovieId);
    std::fputs(line, stderr);
    ApplyScript(m);
    return m.uHandle;
  }
  return 0;
}

void COrv7UIManager::UnloadMovie(uint32_t uHandle) {
  if (COrv7UIMovie* p = FindMovie(uHandle)) {
    if (p->nVexilId > 0) m_movieList.Close(p->nVexilId);
    *p = COrv7UIMovie{};
  }
}

COrv7UIMovie* COrv7UIManager::FindMovie(uint32_t uHandle) {
  if (uHandle == 0) return nullptr;
  for (COrv7UIMovie& m : m_aMovies)
    if (m.uHandle == uHandle) return &m;
  return nullptr;
}

COrv7UICtrl* COrv7UIManager::FindCtrl(int32_t nId) {
  for (COrv7UICtrl* p : m_apCtrl)
    if (p && p->m_nId == nId) return p;
  return nullptr;
}

COrv7UICtrl* COrv7UIManager::CreateCtrl(int32_t nId) {
  if (COrv7UICtrl* p = FindCtrl(nId)) return p;
  for (COrv7UICtrl*& p : m_apCtrl) {
    if (p) continue;
    p = nId == 4 ? new COrv7UICtrlACSelect() : new COrv7UICtrl(nId);
    return p;
  }
  return nullptr;
}

const COrv7UICtrlDlg::Request* COrv7UICtrlDlg::Find(int32_t nMessageId) const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_aRequest[i].nMessageId == nMessageId) return &m_aRequest[i];
  return nullptr;
}

void COrv7UICtrlDlg::OpenDlg(int32_t nMessageId, int32_t nType, int32_t nPriority, int32_t nValue) {
  if (Find(nMessageId) || m_nCount >= kMaxRequests) return;
  m_aRequest[m_nCount++] = Request{nMessageId, nType, nPriority, nValue, 0};
}

bool COrv7UICtrlDlg::IsDlgQueued(int32_t nMessageId) const { return Find(nMessageId) != nullptr; }

int32_t COrv7UICtrlDlg::GetDlgResult(int32_t nMessageId) {
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_aRequest[i].nMessageId != nMessageId) continue;
    const int32_t nAnswer = m_aRequest[i].nAnswer;
    if (nAnswer != 0) {
      for (int32_t k = i + 1; k < m_nCount; ++k) m_aRequest[k - 1] = m_aRequest[k];
      --m_nCount;
    }
    return nAnswer;
  }
  return -1;
}

bool COrv7UICtrlDlg::AnswerDlg(int32_t nMessageId, int32_t nAnswer) {
  if (nAnswer == 0) return false;
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_aRequest[i].nMessageId != nMessageId) continue;
    m_aRequest[i].nAnswer = nAnswer;
    return true;
  }
  return false;
}

COrv7UICtrlLoading* COrv7UIManager::GetLoadingCtrl() { return m_bInitialized ? &m_loading : nullptr; }

int32_t TakeMenuResult(int32_t nKind, int32_t nDefault) {
  for (auto it = g_menuResults.begin(); it != g_menuResults.end(); ++it) {
    if (it->nKind != nKind) continue;
    const int32_t v = it->nValue;
    g_menuResults.erase(it);
    return v;
  }
  return nDefault;
}

void PostMenuResult(int32_t nKind, int32_t nValue) {
  if (g_menuResults.size() < 16) g_menuResults.push_back({nKind, nValue});
}

void ClearMenuResults() { g_menuResults.clear(); }
