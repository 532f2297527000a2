/*
 * Joins the save library to the game's tables, dialogs, replay checks and platform services.
 * InstallSaveHooks registers plain functions and tables of lambdas, which look up the UI manager
 * and information tables when called, so most of them tolerate a table or dialog controller that
 * does not exist yet. Dialog requests go to the UI manager's controller, and a newly queued one
 * may be answered at once from a script. That script, its position and its flags are shared by the
 * functions here, and a new script resets them all.
 */
#include "app/SaveHooks.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Language.h"
#include "app/ModeInit.h"
#include "app/info/InfoTables.h"
#include "app/modes/ModeGame.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/input/ControllerManager.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/SuspensionManager.h"
#include "game/world/ObjReplayWorld.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/platform/AchievementManager.h"
#include "save/ReplayViewerInfo.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/ProgressionWorld.h"
#include "ui/UICtrlDlg.h"
#include "win32/misc.h"
#include "ui/UIManager.h"

namespace {
// An unknown mission returns false before either output is written. The aircraft number has to be
// found first, because the arms lookup takes it as its key.
bool MissionDefaults(int32_t nMissionId, int32_t* pnAircraftNumber, int32_t* pnArmsId) {
  const ORV::COrv7MissionInformation& info = ORV::COrv7MissionInformation::GetInstance();
  if (info.FindRecord(nMissionId) == nullptr) return false;
  *pnAircraftNumber = info.GetDefaultAircraftNumber(nMissionId);
  *pnArmsId = info.GetAircraftEntryValue(nMissionId, *pnAircraftNumber);
  return true;
}

int32_t AircraftNameText(int32_t nAircraftId) {
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  return pInfo ? pInfo->GetNameTextNumber(static_cast<uint32_t>(nAircraftId)) : 0;
}
int32_t AircraftRating(int32_t nAircraftId, int32_t nIndex) {
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  return pInfo ? pInfo->GetSpecRating(static_cast<uint32_t>(nAircraftId), nIndex) : 0;
}
bool ReplayAircraftAvailable(uint32_t uAircraftId) {
  return !COrv7ModeGame::IsAircraftUnavailable(static_cast<int32_t>(uAircraftId));
}

// The campaign's checkpoint as the save record stored it goes to the checkpoint store, from
// which a suspended campaign mission resumes.
void CampaignCheckpointLoaded() {
  const ORV::SuspensionRecord& stored = GetSaveRecord().GetCampaign().GetCheckpoint();
  // Hands over the stored record by address and size, with no copy made here.
  COrv7SuspensionManager::GetInstance().LoadFromSave(&stored, sizeof(stored));
}

// The save-load jobs' dialogs, status icon and texts: the UI manager's dialog controller.
COrv7UICtrlDlg* Dialogs() { return COrv7UIManager::GetInstance().GetDlgCtrl(); }

// One script entry: the message number of a dialog and the answer to give it.
struct DialogAnswer {
  int32_t nMessage;
  int32_t nAnswer;
};
std::vector<DialogAnswer> g_dialogScript;
// Index of the entry that is due next; entries are used strictly in order.
size_t g_nDialogPos = 0;
bool g_bDialogScriptRead = false;
// Set while the built-in script is in force; its single entry is then never used up and answers
// each matching request.
bool g_bDefaultDialogScript = false;
constexpr size_t kMostDialogAnswers = 64;

// A null script selects the built-in one, which gives answer 1 to message 203. An empty string is
// different: it leaves no entries, so nothing is answered.
void ReadDialogScript(const char* pszScript) {
  g_dialogScript.clear();
  g_nDialogPos = 0;
  g_bDialogScriptRead = true;
  g_bDefaultDialogScript = pszScript == nullptr;
  if (g_bDefaultDialogScript) {
    g_dialogScript.push_back({203, 1});
    return;
  }
  // Entries are MSG=ANSWER separated by commas: "203=1,310=2" gives two. A bad entry is reported
  // and skipped up to its comma, so "203=x,310=2" still yields the second. Each pass moves at
  // least one character on, which ends the loop even for empty entries.
  for (const char* p = pszScript; *p != 0 && g_dialogScript.size() < kMostDialogAnswers;) {
    char* pEnd = nullptr;
    const long nMessage = std::strtol(p, &pEnd, 10);
    long nAnswer = 0;
    // When no digits are read, strtol leaves pEnd at the start, which tells a missing number from
    // a real 0.
    bool bOk = pEnd != p && *pEnd == '=';
    if (bOk) {
      const char* pAnswer = pEnd + 1;
      nAnswer = std::strtol(pAnswer, &pEnd, 10);
      // The answer must run up to a comma or the end, so "203=1x" is refused. Messages from 1 to
      // 99999 and answers from 1 to 99 are accepted.
      bOk = pEnd != pAnswer && (*pEnd == ',' || *pEnd == 0) && nMessage > 0 && nMessage < 100000 && nAnswer > 0 &&
            nAnswer < 100;
    }
    if (bOk) {
      g_dialogScript.push_back({static_cast<int32_t>(nMessage), static_cast<int32_t>(nAnswer)});
    } else {
      OutputDebugStringA("save-load: a dialog script entry that is not MSG=ANSWER is ignored\n");
    }
    while (*p != 0 && *p != ',') ++p;
    if (*p == ',') ++p;
  }
}

// True while the dialog movie has no movie data: no player can see or answer a dialog.
bool DialogMovieWithoutData(COrv7UICtrlDlg& dlg) {
  // The control is opened before its movie is looked up; a movie that is not found and one with an
  // id of 0 or less both count as having no data.
  dlg.Open();
  const COrv7UIMovie* pMovie = COrv7UIManager::GetInstance().FindMovie(dlg.GetDialogMovie());
  return !pMovie || pMovie->nVexilId <= 0;
}

// Answers a request just queued when the script's next entry names it.
void AnswerFromScript(COrv7UICtrlDlg& dlg, int32_t nMessage) {
  // The environment is read at most once, at the first queued dialog. A script set earlier through
  // SetSaveDialogScript has already raised the flag and stays in force.
  if (!g_bDialogScriptRead) ReadDialogScript(std::getenv("ORV_DIALOG_SCRIPT"));
  // Only the entry that is due is compared, with no search ahead: with "310=2,203=1", a request
  // for 203 gets no answer until 310 has been queued.
  if (g_nDialogPos >= g_dialogScript.size() || g_dialogScript[g_nDialogPos].nMessage != nMessage) return;
  const DialogAnswer a = g_dialogScript[g_nDialogPos];
  // The position moves on before the answer is tried, so an entry is used up even if the dialog
  // refuses it.
  if (!g_bDefaultDialogScript) ++g_nDialogPos;
  if (!dlg.AnswerDlg(nMessage, a.nAnswer)) return;
  char szLine[80];
  std::snprintf(szLine, sizeof(szLine), "save-load: dialog %d answered %d\n", nMessage, a.nAnswer);
  OutputDebugStringA(szLine);
}
// Builds the table that the save-load jobs use; the profile manager's dialogs go through the same
// one, so a change here affects both.
COrv7SaveLoadManager::SUi SaveLoadUi() {
  COrv7SaveLoadManager::SUi ui;
  ui.pfnIsInitialized = [] { return COrv7UIManager::GetInstance().IsInitialized(); };
  ui.pfnHasDlgCtrl = [] { return COrv7UIManager::GetInstance().HasDlgCtrl() && Dialogs() != nullptr; };
  ui.pfnIsDlgQueued = [](int32_t n) { return Dialogs() && Dialogs()->IsDlgQueued(n); };
  ui.pfnOpenDlg = [](int32_t n, int32_t t, int32_t p, int32_t v) {
    COrv7UICtrlDlg* pDlg = Dialogs();
    if (!pDlg) return -1;
    const int32_t r = pDlg->OpenDlg(n, t, p, v);
    // Only a result of 0 leads to the script; other results go straight back to the caller, and -1
    // also stands for no controller.
    if (r == 0) AnswerFromScript(*pDlg, n);
    return r;
  };
  ui.pfnGetDlgResult = [](int32_t n) { return Dialogs() ? Dialogs()->GetDlgResult(n) : -1; };
  ui.pfnRemoveDlg = [](int32_t n) {
    if (Dialogs()) Dialogs()->RemoveDlg(n);
  };
  ui.pfnCloseWorkingDlg = [](int32_t n) {
    COrv7UICtrlDlg* pDlg = Dialogs();
    if (!pDlg) return;
    pDlg->CloseWorkingDlg(n);
    // The dialog movie closes a working dialog; without its movie data nothing would.
    if (DialogMovieWithoutData(*pDlg)) pDlg->RemoveDlg(n);
  };
  ui.pfnShowIcon = [](int32_t n) {
    if (Dialogs()) Dialogs()->ShowIcon(n);
  };
  ui.pfnCloseIcon = [](int32_t n) {
    if (Dialogs()) Dialogs()->CloseIcon(n);
  };
  ui.pfnIsIconShown = [](int32_t n) { return Dialogs() ? Dialogs()->IsIconShown(n) : 0; };
  ui.pfnGetText = [](const char* pszLabel, char16_t* pszOut, uint32_t uBytes) {
    return COrv7UIManager::GetInstance().GetText(pszLabel, pszOut, uBytes) > 0 ? 1 : 0;
  };
  return ui;
}
// The progression rules read the mission and aircraft tables through these.
const ORV::COrv7MissionInformation& Missions() { return ORV::COrv7MissionInformation::GetInstance(); }

// Returns the first variant 1 record whose sort key matches, or -1. Other variants are passed
// over, so one that shares the key cannot be returned.
int32_t AircraftByUnlockOrder(int32_t nOrder) {
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  if (!pInfo) return -1;
  for (int32_t i = 0; i < pInfo->GetCount(); ++i) {
    const ORV::SAircraftInfoRecord* r = pInfo->GetRecordAt(i);
    if (r && ORV::COrv7AircraftInformation::GetVariant(static_cast<uint32_t>(r->nAircraftId)) == 1 &&
        r->nSortKey == nOrder)
      return r->nAircraftId;
  }
  return -1;
}

SOrv7ProgressionWorld ProgressionWorld() {
  SOrv7ProgressionWorld w;
  w.pfnMissionCount = [] { return Missions().GetRecordCount(); };
  w.pfnMissionIdAt = [](int32_t i) { return Missions().GetMissionIdAt(i); };
  // The record is looked up first so that an unknown mission gives -1 rather than whatever the
  // category getter returns for it.
  w.pfnMissionCategory = [](int32_t n) { return Missions().FindRecord(n) ? Missions().GetCategory(n) : -1; };
  w.pfnMissionFlag = [](int32_t n, int32_t nBit) {
    // Bits outside 0 to 31 read as not set, and the range test also keeps a negative bit from
    // becoming a huge unsigned number.
    return nBit >= 0 && nBit < 32 && Missions().IsFlag(n, static_cast<uint32_t>(nBit));
  };
  w.pfnMissionNext = [](int32_t n) { return Missions().FindRecord(n) ? Missions().GetNextMission(n) : -1; };
  w.pfnMissionPlayType = [](int32_t n) { return Missions().GetPlayType(n); };
  w.pfnMissionKey = [](int32_t n) { return Missions().GetField2C(n); };
  w.pfnMissionInGroup = [](int32_t g, int32_t n) {
    const int32_t nId = Missions().FindMissionInGroup(g, n);
    // The table reports 0 for no such mission, while the progression rules are given -1, as in the
    // other lookups.
    return nId != 0 ? nId : -1;
  };
  w.pfnAircraftByUnlockOrder = AircraftByUnlockOrder;
  w.pfnAircraftFlagB8 = [](int32_t id) {
    const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
    return p && p->GetFlagB8(static_cast<uint32_t>(id)) != 0;
  };
  w.pfnAircraftVariant = [](int32_t id) {
    return static_cast<int32_t>(ORV::COrv7AircraftInformation::GetVariant(static_cast<uint32_t>(id)));
  };
  w.pfnAircraftCategory = [](int32_t id) {
    const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
    return p ? p->GetParam(static_cast<uint32_t>(id), 0) : 0;
  };
  w.pfnAircraftOfBase = [](int32_t nBase) {
    const ORV::COrv7AircraftInformation* p = ORV::COrv7AircraftInformation::GetInstance();
    // Builds the id of the base aircraft's variant 1; it is returned only if the table holds that
    // aircraft, otherwise -1.
    const uint32_t u = ORV::COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(nBase), 1);
    return p && p->Exists(u) ? static_cast<int32_t>(u) : -1;
  };
  return w;
}
}  // namespace

// Starts the script over from its first entry. Null falls back to the environment variable, and if
// that is unset too, to the built-in entry for message 203.
void SetSaveDialogScript(const char* pszScript) {
  ReadDialogScript(pszScript ? pszScript : std::getenv("ORV_DIALOG_SCRIPT"));
}

// Both routines are set or cleared together, so names and ratings come from the same table or from
// none.
void InstallAircraftTableRoutines(bool bOn) {
  SetAircraftNameTextRoutine(bOn ? AircraftNameText : nullptr);
  SetAircraftRatingsRoutine(bOn ? AircraftRating : nullptr);
}

void InstallSaveHooks() {
  SetProgressionWorld(ProgressionWorld());
  COrv7SavePropertySetting::SetDisplayGammaRoutine(VirtualGPU::SetGamma);
  // The device kind is asked for at each call, so a controller change after installation is seen.
  COrv7SavePropertySetting::SetDeviceKindSource([] { return CControllerManagerX360::GetInstance().m_nDeviceKind; });
  // An older save's achievements count for the run and go to the platform.
  COrv7SaveProperty::SetAchievementUnlockRoutine([](int32_t n) {
    UnlockAchievement(n);
    GetAchievementManager().Unlock(n);
  });
  COrv7SavePropertyCampaign::SetMissionDefaultsRoutine(MissionDefaults);
  InstallAircraftTableRoutines(true);
  COrv7Property::SetTextLanguageAvailability(IsCaptionLanguageAvailable);
  // Replay files are checked whole by the replay, over the game's objects when a mission runs.
  ORV::InstallReplayWorld();
  COrv7ReplayViewerInfo::SetImageCheck(CheckReplayImage);
  COrv7SaveLoadManager::SReplayAircraft aircraft;
  aircraft.pfnAvailable = ReplayAircraftAvailable;
  COrv7SaveLoadManager::SetReplayAircraft(aircraft);
  COrv7SaveLoadManager::SetUi(SaveLoadUi());
  COrv7SaveLoadManager::SetSaveDataLoadedRoutine(CampaignCheckpointLoaded);
  InstallPlatformServiceHooks();
  InstallContentReload();
}
