// The save-load manager's base: the job queue and dispatcher, the text slots and the hooks the
// jobs reach above the save records.
#include <cstring>

#include "core/Clock.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"

namespace {
// Copies a NUL-terminated UTF-16 text from nAt, never past the last unit, which stays 0.
uint32_t Append(char16_t* pDst, uint32_t nAt, uint32_t nUnits, const char16_t* pszSrc) {
  // A null pszSrc adds nothing but still terminates, so setting a null text clears its slot. nAt
  // must be below nUnits on entry, because the terminator is written even when no unit fits.
  if (pszSrc) {
    while (*pszSrc && nAt + 1 < nUnits) pDst[nAt++] = *pszSrc++;
  }
  pDst[nAt] = 0;
  // The position of the terminator is returned so that a second call can go on from there: after
  // "AB" at 0 it is 2, and a suffix "C" then lands at 2 with its NUL at 3.
  return nAt;
}

// Fills all kNameBytes of pDst, so no tail of a longer earlier name stays behind the new one. pDst
// must be that large, and pszSrc must not point into it, since it is cleared before the copy. Null
// gives an empty name; a long one is cut to kNameBytes - 1 characters.
void CopyName(char* pDst, const char* pszSrc) {
  std::memset(pDst, 0, COrv7SaveLoadManager::kNameBytes);
  const size_t n = pszSrc ? strnlen(pszSrc, COrv7SaveLoadManager::kNameBytes - 1) : 0;
  if (n) std::memcpy(pDst, pszSrc, n);
}

// These hooks are shared by all managers in the process, not kept per object, so Reset leaves them
// as they are.
COrv7SaveLoadManager::SUi g_ui;
COrv7SaveLoadManager::SReplaySource g_replaySource;
COrv7SaveLoadManager::SReplayAircraft g_replayAircraft;
void (*g_pfnSaveDataLoaded)() = nullptr;
double (*g_pfnNow)() = nullptr;
void (*g_pfnLocalTime)(std::tm*) = nullptr;
}  // namespace

// During construction this call runs the Reset of this class, not one of a derived class.
COrv7SaveLoadManager::COrv7SaveLoadManager() { Reset(); }
COrv7SaveLoadManager::~COrv7SaveLoadManager() = default;

void COrv7SaveLoadManager::Reset() {
  m_nJob = m_nPendingJob = m_bBusy = m_nResult = m_bCancel = m_bSaveErrorShown = 0;
  std::memset(m_aszSaveFileText, 0, sizeof(m_aszSaveFileText));
  std::memset(m_szReplayName, 0, sizeof(m_szReplayName));
  std::memset(m_szSecondName, 0, sizeof(m_szSecondName));
  m_pReplayNames = nullptr;
  m_nReplayNameCapacity = 0;
  m_nReplayCount = 0;
  m_nSelectedReplay = 0;
}

// Returns 1 when the job takes the slot at once and 0 when it has to wait behind the running one.
// There is a single waiting place: if job 2 runs and 4 and then 6 are asked for, 6 replaces 4.
// Nothing runs here; the work starts with the next Update.
int32_t COrv7SaveLoadManager::RequestJob(int32_t nKind) {
  m_nLastRequest = nKind;
  if (m_nJob != 0) {
    m_nPendingJob = nKind;
    return 0;
  }
  m_nResult = 0;
  m_bCancel = 0;
  m_bSaveErrorShown = 0;
  m_nJob = nKind;
  m_bBusy = 1;
  return 1;
}

// The reload flag is the console's m_bSaveEnabled itself. The load and save jobs clear it when the
// player goes on without saving, and Update then refuses the kinds that IsJobAllowedWithoutSaving
// does not name.
bool COrv7SaveLoadManager::IsReloadFlagSet() const { return COrv7Property::GetInstance().m_console.m_bSaveEnabled != 0; }
void COrv7SaveLoadManager::SetReloadFlag() { COrv7Property::GetInstance().m_console.m_bSaveEnabled = 1; }

int32_t COrv7SaveLoadManager::IsJobAllowedWithoutSaving(int32_t nKind) const {
  return nKind == kJobReplayLoad || nKind == kJobReplayDelete || nKind == kJobReplayList ||
                 nKind == kJobContentRefresh
             ? 1
             : 0;
}

// Called repeatedly, it moves the current job on by one call of its Run routine. A routine returns
// 0 to be called again in the next Update and anything else when it has ended; its outcome is in
// m_nResult, not in that return value.
void COrv7SaveLoadManager::Update() {
  if (m_nJob == 0) {
    if (m_nPendingJob == 0) return;
    m_nJob = m_nPendingJob;
    m_nPendingJob = 0;
    // The pending job starts with a result of its own, not its predecessor's.
    m_nResult = 0;
    m_bSaveErrorShown = 0;
  }
  if (!COrv7Property::GetInstance().m_console.m_bSaveEnabled && !IsJobAllowedWithoutSaving(m_nJob)) {
    // Dropped while saving is off: the caller reads a refusal.
    m_nJob = 0;
    m_nPendingJob = 0;
    m_bBusy = 0;
    m_nResult = -1;
    return;
  }
  // Until the user interface is ready the job keeps its slot and is tried again in the next
  // Update. The refusal above comes first, so a job that is not allowed is dropped without waiting
  // for the interface.
  if (!g_ui.pfnIsInitialized || !g_ui.pfnIsInitialized()) return;
  int32_t nDone = 1;
  switch (m_nJob) {
    case 1: nDone = RunLoadAtStart(); break;
    case 2: nDone = RunSave(); break;
    case 3: nDone = RunReplayLoad(); break;
    case 4: nDone = RunReplaySave(); break;
    case 5: nDone = RunReplayDelete(); break;
    case 6: nDone = RunReplayList(); break;
    case 7: nDone = RunContentRefresh(); break;
    case 8: nDone = RunJob8(); break;
    case 9: nDone = RunJob9(); break;
    case 10: nDone = RunJob10(); break;
    // An unknown kind leaves nDone at 1, so it is cleared at once instead of blocking the slot.
    default: break;
  }
  if (nDone == 0) return;
  m_nJob = 0;
  // With a job waiting, the busy flag stays up between the two, so a caller that polls it sees one
  // unbroken stretch of work. The waiting job moves into the slot in the next Update.
  if (m_nPendingJob == 0) m_bBusy = 0;
}

void COrv7SaveLoadManager::SetTitleText(const char16_t* pszTitle, const char16_t* pszSuffix) {
  Append(m_aszSaveFileText[0], Append(m_aszSaveFileText[0], 0, kTextChars, pszTitle), kTextChars, pszSuffix);
}
void COrv7SaveLoadManager::SetSubtitleText(const char16_t* p) { Append(m_aszSaveFileText[1], 0, kTextChars, p); }
void COrv7SaveLoadManager::SetDetailText(const char16_t* p) { Append(m_aszSaveFileText[2], 0, kTextChars, p); }
void COrv7SaveLoadManager::SetReplaySubtitleText(const char16_t* p) { Append(m_aszSaveFileText[3], 0, kTextChars, p); }
void COrv7SaveLoadManager::SetReplayDetailText(const char16_t* p) { Append(m_aszSaveFileText[4], 0, kTextChars, p); }
const char16_t* COrv7SaveLoadManager::GetSaveFileText(int32_t nIndex) const {
  // Any index outside 0 to 4 gives null, so callers have to test the pointer.
  return nIndex >= 0 && nIndex < 5 ? m_aszSaveFileText[nIndex] : nullptr;
}
// The two overloads fill different members: a narrow name goes to m_szReplayName, a UTF-16 one to
// m_szSaveName. The type of the argument alone decides.
void COrv7SaveLoadManager::SetSaveName(const char* pszName) { CopyName(m_szReplayName, pszName); }
void COrv7SaveLoadManager::SetSecondName(const char* pszName) { CopyName(m_szSecondName, pszName); }
void COrv7SaveLoadManager::SetSaveName(const char16_t* pszName) { Append(m_szSaveName, 0, kTextChars, pszName); }

void COrv7SaveLoadManager::SetUi(const SUi& ui) { g_ui = ui; }
const COrv7SaveLoadManager::SUi& COrv7SaveLoadManager::GetUi() { return g_ui; }
void COrv7SaveLoadManager::SetReplaySource(const SReplaySource& source) { g_replaySource = source; }
const COrv7SaveLoadManager::SReplaySource& COrv7SaveLoadManager::GetReplaySource() { return g_replaySource; }
void COrv7SaveLoadManager::SetReplayAircraft(const SReplayAircraft& aircraft) { g_replayAircraft = aircraft; }
const COrv7SaveLoadManager::SReplayAircraft& COrv7SaveLoadManager::GetReplayAircraft() { return g_replayAircraft; }
void COrv7SaveLoadManager::SetSaveDataLoadedRoutine(void (*pfn)()) { g_pfnSaveDataLoaded = pfn; }
void (*COrv7SaveLoadManager::GetSaveDataLoadedRoutine())() { return g_pfnSaveDataLoaded; }
void COrv7SaveLoadManager::SetClock(double (*pfnNow)()) { g_pfnNow = pfnNow; }
double COrv7SaveLoadManager::Now() {
  return g_pfnNow ? g_pfnNow() : ORV::CGlobalTimer::GetInstance().GetTime();
}

// The slack keeps a rounding error in the clock from costing one more frame: for 3 seconds since
// 10.0, a clock at 12.9999995 already counts as elapsed.
bool COrv7SaveLoadManager::HasElapsed(double dSince, double dSeconds) {
  constexpr double kClockSlack = 1e-6;
  return Now() - dSince >= dSeconds - kClockSlack;
}
void COrv7SaveLoadManager::SetLocalTimeSource(void (*pfnLocalTime)(std::tm*)) { g_pfnLocalTime = pfnLocalTime; }
std::tm COrv7SaveLoadManager::LocalTime() {
  std::tm tm{};
  if (g_pfnLocalTime) {
    // The installed source gets a zeroed structure, so fields it does not fill read as 0.
    g_pfnLocalTime(&tm);
    return tm;
  }
  const std::time_t t = std::time(nullptr);
  localtime_r(&t, &tm);
  return tm;
}
